#pragma once

// The data window a logger operation fills: chosen, cleared and checked for a logger before the
// operation, filled with the kernel information or with a read trip after it.

#include "loggercomms/facade/KV6LoggerIdentityCheck.h"

#include <QString>

#include <optional>

namespace kvw {

class TKV6MDIChildDataForm;

// Chooses the window (never one holding a file), clears it, identifies the logger and reads its
// kernel information into it; false when the user cancelled the unsaved-data question or no
// logger answered (the window then shows that no logger was found). The port stays open. A write
// the kernel read calls for (the recalibration adjustment) reaches only `expected`, when given.
bool GetKV6MDIChildForLoggerOperation(const QString& caller, TKV6MDIChildDataForm*& window,
                                      const std::optional<TLoggerIdentity>& expected = {});
// A window that held a trip read from a logger gets it back when the operation that chose it ends
// (TLoggerOperationFinally) without having called KeepLoggerOperationWindow: only a read, or a
// logger operation that went through, replaces it.
void KeepLoggerOperationWindow();
void RestoreLoggerOperationWindowUnlessKept();
void LoadKernelInformationIntoChild(TKV6MDIChildDataForm& window, bool quiet);
// The kernel information the logger interface holds (just read) into the window.
void ShowKernelInformationInChild(TKV6MDIChildDataForm& window);
// A command whose outcome could not be read back: the logger's summary the window shows no longer
// tells its state, which is shown as not known.
void ShowLoggerStateNotKnownInChild(TKV6MDIChildDataForm& window);
// A parameter write that may have changed the logger and was not read back: its programming and
// state the window shows are shown as not known.
void ShowLoggerProgrammingNotKnownInChild(TKV6MDIChildDataForm& window);
// Completes the window after a sample read. A failed read leaves it as it was: what the interface
// holds of a read cut short is no account of the logger.
void FinishLoggerDataRead(TKV6MDIChildDataForm& window);

}  // namespace kvw
