#pragma once

// Faults the developer key chords of the main window cause on purpose, to try the exception
// and freeze handling.

namespace kvw {

// Reads past the end of a vector without catching: the exception reaches the event dispatch.
void ForceUntrappedException();
// The same error, caught and recorded under "ForceTrappedException".
void ForceTrappedException();
// Throws "Forced raise of exception".
void ForceRaiseException();
// Keeps the calling thread busy for the given time.
void ForceBusyWait(int milliseconds);

}  // namespace kvw
