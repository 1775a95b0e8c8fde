/*
 * Collects descriptions of the system, processor, memory, libcurl, compiler and C library as
 * display texts. Each function stands alone and queries its source anew on every call; where a
 * source yields nothing, a substitute text is returned instead of an error.
 */
#include "foundation/KV6VersionReporting.h"

#include "foundation/HiResTimers.h"

#include <QFile>
#include <QSysInfo>

#include <curl/curl.h>
#include <gnu/libc-version.h>
#include <sys/sysinfo.h>

namespace kvw {

namespace {

constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;

QString NotAvailable()
{
    return QStringLiteral("Not available");
}

}  // namespace

QString WindowsVersionText()
{
    // The three texts go in by one arg call, so a percent sign inside one of them is not taken for
    // a placeholder.
    return QStringLiteral("%1 (%2 %3)").arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion());
}

QString OperatingSystemText()
{
    return WindowsVersionText();
}

QString IndyVersionText()
{
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info != nullptr && info->version != nullptr ? QString::fromLatin1(info->version) : NotAvailable();
}

QString CPUNameText()
{
    QFile cpuInfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuInfo.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!cpuInfo.atEnd()) {
            const QString line = QString::fromUtf8(cpuInfo.readLine());
            if (line.startsWith(QStringLiteral("model name")) && line.contains(u':'))
                return line.section(u':', 1).trimmed();
        }
    }
    // Without a model name the architecture stands in, such as "x86_64".
    return QSysInfo::currentCpuArchitecture();
}

int CPUCount()
{
    return GetProcessorCount();
}

QString MemoryStatusText()
{
    struct sysinfo memory {};
    if (sysinfo(&memory) != 0)
        return NotAvailable();
    // The kernel counts memory in blocks of mem_unit bytes; multiplying as double avoids integer
    // overflow.
    const double unit = static_cast<double>(memory.mem_unit);
    const double total = static_cast<double>(memory.totalram) * unit / kBytesPerMegabyte;
    const double free = static_cast<double>(memory.freeram) * unit / kBytesPerMegabyte;
    // 8192 MB in total with 2048 free gives 75. Memory used for the page cache is not free here,
    // so it raises the load.
    const int load = total > 0 ? static_cast<int>(100.0 * (total - free) / total) : 0;
    return QStringLiteral("Memory load %1%, physical %2 MB, free %3 MB")
        .arg(QString::number(load), QString::number(total, 'f', 0), QString::number(free, 'f', 0));
}

QString CompilerVersionText()
{
#if defined(__clang__)
    // Clang also defines __GNUC__, so it has to be tested first.
    return QStringLiteral("Clang " __clang_version__).trimmed();
#elif defined(__GNUC__)
    return QStringLiteral("GCC " __VERSION__);
#else
    return NotAvailable();
#endif
}

QString RunTimeLibraryVersionText()
{
    // Asked at run time, so it names the library in use, not the one built against.
    return QStringLiteral("glibc %1").arg(QString::fromLatin1(gnu_get_libc_version()));
}

}  // namespace kvw
