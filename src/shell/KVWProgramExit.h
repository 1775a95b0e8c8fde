#pragma once

// The saves of the exit, in their order: the e-mail, web-transaction and web-save queues, the
// main window's placement and toolbars, the settings file, the "Defaults" parameter set and the
// previous-files list. A failed save does not stop the close, but the user is told in one
// message what could not be saved, rather than losing queued jobs or settings unseen.

namespace kvw {

class TKVMainForm;

void SaveProgramAtExit(TKVMainForm& form);
// True when the last exit's saves left something unsaved: the run's exit status tells a script.
bool ExitSavesFailed();

}  // namespace kvw
