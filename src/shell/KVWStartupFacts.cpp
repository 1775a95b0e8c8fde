/*
 * Collects build and environment facts for the start-up log. The loader's list of loaded objects
 * decides what is said of each shared library: a match on its file name leads to version, path,
 * date and size, no match to a line saying it is not open yet. Nothing here opens a library, so
 * logging does not slow a start or change what is loaded.
 */
#include "shell/KVWStartupFacts.h"

#include "datafiles/GsfOnDemand.h"
#include "foundation/CryptoOnDemand.h"
#include "foundation/KV6VersionReporting.h"
#include "foundation/KVWStartupLog.h"
#include "shell/ReportMail.h"
#include "shell/ZipOnDemand.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <link.h>

namespace kvw {

namespace {

// Called by dl_iterate_phdr once for each loaded object; data is the caller's QStringList.
int CollectLibrary(dl_phdr_info* info, size_t, void* data)
{
    auto* names = static_cast<QStringList*>(data);
    // The main program is listed with an empty name, and a list of libraries has no use for it.
    if (info->dlpi_name && *info->dlpi_name)
        names->append(QString::fromLocal8Bit(info->dlpi_name));
    // Any value other than zero would end the walk at this object.
    return 0;
}

// The sanitizers of a test build check memory where a release build has no checks.
constexpr bool kMemoryChecks =
#if defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

QString OpenSSLVersionText()
{
    return QString::fromLatin1(CryptoLibraryVersion());
}

struct TSharedLibrary
{
    // Compared with the start of the file name, so "libcrypto" finds "libcrypto.so.3" whatever its
    // version suffix.
    const char* Prefix;
    // A function, not a text, so that the version is asked only after the library was found
    // loaded.
    QString (*Version)();
};

// libssl comes with libcurl; both OpenSSL libraries carry one version.
const TSharedLibrary kSharedLibraries[] = {
    {"libcrypto", OpenSSLVersionText}, {"libssl", OpenSSLVersionText},   {"libcurl", IndyVersionText},
    {"libgsf", GsfLibraryVersionText}, {"libzip", ZipLibraryVersionText},
};

}  // namespace

QStringList LoadedLibraries(const QString& prefix)
{
    QStringList all;
    dl_iterate_phdr(CollectLibrary, &all);
    QStringList matching;
    for (const QString& name : all) {
        // The folder part is cut off first: a full path would never start with the prefix.
        if (QFileInfo(name).fileName().startsWith(prefix))
            matching << name;
    }
    return matching;
}

void LogBuildFacts()
{
    LogStartup(QStringLiteral("Compiler: %1, C library: %2, Qt: %3")
                   .arg(CompilerVersionText(), RunTimeLibraryVersionText(), QString::fromLatin1(qVersion())));
    LogStartup(kMemoryChecks ? QStringLiteral("Memory manager: address sanitizer")
                             : QStringLiteral("Memory manager: C library"));
}

void LogSharedLibraries()
{
    // Each library is opened when first used, which a start seldom needs: not loaded yet is no fault.
    for (const TSharedLibrary& library : kSharedLibraries) {
        const QString prefix = QString::fromLatin1(library.Prefix);
        const QStringList loaded = LoadedLibraries(prefix);
        if (loaded.isEmpty()) {
            LogStartup(QStringLiteral("Shared library %1: opened when first used").arg(prefix));
            continue;
        }
        // Loaded already, so asking its version loads nothing.
        const QFileInfo file(QFileInfo(loaded.first()).canonicalFilePath());
        // The canonical path follows symbolic links, so the log names the real file behind a link.
        // When several files match the prefix, the first one loaded is reported.
        LogStartup(QStringLiteral("Shared library: %1 (%2), datestamp: %3, size: %4")
                       .arg(file.absoluteFilePath(), library.Version(),
                            file.lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                            QLocale().toString(file.size())));
    }
}

void LogCrashReporterSettings()
{
    LogStartup(QStringLiteral("Diagnostics mail: %1").arg(ReportMailOptions().DiagnosticsAddress));
    if (kMemoryChecks)
        LogStartupInfo(QStringLiteral("Memory checks (leaks, overruns, underruns): enabled"));
    else
        LogStartup(QStringLiteral("Memory checks (leaks, overruns, underruns): none in this build"));
}

}  // namespace kvw
