#pragma once

// Start-up log lines of the main routine about the build, the shared libraries in use and the
// crash layer's set-up.

#include <QString>
#include <QStringList>

namespace kvw {

// The loaded shared libraries whose file name starts with the prefix ("libcrypto"), full names.
QStringList LoadedLibraries(const QString& prefix);

// The compiler, C library and Qt of this build, and its memory manager.
void LogBuildFacts();
// The libraries the program opens when first used (crypto, TLS, transfers, workbooks, archives):
// file, version, date and size of each one loaded, or that it is not loaded yet.
void LogSharedLibraries();
// The diagnostics mail address and the build's memory checks.
void LogCrashReporterSettings();

}  // namespace kvw
