#pragma once

// Start-up log lines of the main routine about the TLS libraries in use and the crash reporter's
// set-up.

#include <QString>
#include <QStringList>

namespace kvw {

// The loaded shared libraries whose file name starts with the prefix ("libcrypto"), full names.
QStringList LoadedLibraries(const QString& prefix);

// "Indy Lib DLL: ..." and "Indy SSL DLL: ..." for the crypto and the TLS library this process uses.
void LogTLSLibraries();
// The diagnostics mail address and the reporter's memory checks.
void LogCrashReporterSettings();

}  // namespace kvw
