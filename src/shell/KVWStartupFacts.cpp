#include "shell/KVWStartupFacts.h"

#include "foundation/CryptoOnDemand.h"
#include "foundation/KVWStartupLog.h"
#include "shell/ReportMail.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <link.h>

namespace kvw {

namespace {

int CollectLibrary(dl_phdr_info* info, size_t, void* data)
{
    auto* names = static_cast<QStringList*>(data);
    if (info->dlpi_name && *info->dlpi_name)
        names->append(QString::fromLocal8Bit(info->dlpi_name));
    return 0;
}

// The crash layer's own build: the sanitizers check memory where the original reporter did.
constexpr bool kLeakChecks =
#if defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

void LogLibrary(const QString& prefix, const char* found, const char* missing)
{
    const QStringList libraries = LoadedLibraries(prefix);
    if (libraries.isEmpty()) {
        LogStartupAlert(QString::fromLatin1(missing).arg(prefix + QStringLiteral(".so")));
        return;
    }
    const QFileInfo file(QFileInfo(libraries.first()).canonicalFilePath());
    LogStartup(QString::fromLatin1(found).arg(file.absoluteFilePath(),
                                              file.lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                                              QLocale().toString(file.size())));
}

}  // namespace

QStringList LoadedLibraries(const QString& prefix)
{
    QStringList all;
    dl_iterate_phdr(CollectLibrary, &all);
    QStringList matching;
    for (const QString& name : all) {
        if (QFileInfo(name).fileName().startsWith(prefix))
            matching << name;
    }
    return matching;
}

void LogTLSLibraries()
{
    // libcrypto is opened when first used, which a start seldom needs: not loaded yet is no fault.
    if (LoadedLibraries(QStringLiteral("libcrypto")).isEmpty())
        LogStartup(QStringLiteral("Indy Lib DLL: %1, opened when first used").arg(QLatin1String(CryptoLibraryName())));
    else
        LogLibrary(QStringLiteral("libcrypto"), "Indy Lib DLL: %1, datestamp: %2, size: %3",
                   "Indy Lib DLL: File %1 not found");
    LogLibrary(QStringLiteral("libssl"), "Indy SSL DLL: %1, datestamp: %2, size: %3", "Indy SSL DLL: File %1 not found");
}

void LogCrashReporterSettings()
{
    LogStartup(QStringLiteral("Diagnostics mail: %1").arg(ReportMailOptions().DiagnosticsAddress));
    if (kLeakChecks)
        LogStartupInfo(QStringLiteral("Report memory leaks: enabled"));
    else
        LogStartupAlert(QStringLiteral("Report memory leaks: DISABLED"));
    LogStartup(QStringLiteral("Crash on overrun: DISABLED"));
    LogStartup(QStringLiteral("Crash on underrun: DISABLED"));
}

}  // namespace kvw
