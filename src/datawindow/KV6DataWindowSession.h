#pragma once

// The data windows across program runs: the previous-files list "KVW.pfl" read at start-up and
// written at exit, the files open at the last exit opened again, and the data windows asked about
// their unsaved changes when the main window closes.

namespace kvw {

// Creates an empty "KVW.pfl" when there is none, then reads it; each step logged to the start-up log.
// A file that cannot be read or is damaged is copied to "KVW.pfl.damaged" and the user told; when
// no copy can be kept of a file that could not be read, the exit leaves that file as it is.
void InitialisePreviousFilesList();
// With [Preferences] OpenPreviousFiles on: the files of [History] OpenFiles, last to first; a file
// already shown is brought to the front, a missing local file is only logged. Each window opened or
// found takes the placement, graph view and markers remembered for its own file.
void ReopenPreviousFiles();
// The main window's close query for its data windows, last to first: each is asked about its
// unsaved changes, its file goes to the files open at exit and its state to the previous-files
// list. False when the user cancelled (the windows before it are neither asked nor recorded).
bool QueryCloseKV6MDIChildrenAtExit();
// Writes "KVW.pfl" at exit; a failure is logged to the start-up log.
void SavePreviousFilesListAtExit();

}  // namespace kvw
