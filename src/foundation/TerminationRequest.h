#pragma once

// A request to end from outside (a termination signal) as a flag that long work on the GUI thread
// looks at: the queued call that closes the program waits until that work returns. The signal
// handler sets it; the call that acts on the request clears it.

namespace kvw {

void NoteTerminationRequest() noexcept;  // async-signal-safe
bool TerminationRequested() noexcept;
void ClearTerminationRequest() noexcept;

}  // namespace kvw
