/*
 * Turns code addresses into readable text by asking the dynamic linker which module and symbol
 * hold them. A stack trace gathers its addresses with backtrace, then passes each through
 * DescribeCodeAddress and FrameText; details that can't be found are left out of the line.
 */
#include "foundation/StackTraceText.h"

#include <QFileInfo>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace kvw {

namespace {

constexpr int kMaximumFrames = 64;

QString Demangled(const char* symbol)
{
    if (symbol == nullptr)
        return {};
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it must be released with free. For a
    // plain C name such as "main" it fails, and the symbol is shown as it stands.
    const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(symbol, nullptr, nullptr, &status),
                                                            &std::free);
    return QString::fromLocal8Bit(status == 0 && name ? name.get() : symbol);
}

QString FrameText(const TCodeAddressInfo& info)
{
    // Upper-casing happens before the names are appended, so those keep their case.
    QString text = QStringLiteral("%1").arg(static_cast<qulonglong>(info.address), 16, 16, QChar(u'0')).toUpper();
    if (!info.moduleName.isEmpty())
        text += u' ' + info.moduleName;
    if (!info.routineName.isEmpty())
        text += QStringLiteral(" %1+0x%2").arg(info.routineName, QString::number(info.routineOffset, 16));
    return text;
}

}  // namespace

QString CodeAddressText(std::uintptr_t address)
{
    return QStringLiteral("%1").arg(static_cast<qulonglong>(address), 8, 16, QChar(u'0')).toUpper();
}

TCodeAddressInfo DescribeCodeAddress(std::uintptr_t address)
{
    TCodeAddressInfo info;
    info.address = address;
    Dl_info symbol{};
    if (address == 0 || dladdr(reinterpret_cast<void*>(address), &symbol) == 0)
        return info;
    if (symbol.dli_fname != nullptr)
        info.moduleName = QFileInfo(QString::fromLocal8Bit(symbol.dli_fname)).fileName();
    // A module may be found without a symbol, for instance when the routine isn't exported; the
    // offset then stays 0.
    if (symbol.dli_sname != nullptr) {
        info.routineName = Demangled(symbol.dli_sname);
        info.routineOffset = address - reinterpret_cast<std::uintptr_t>(symbol.dli_saddr);
    }
    return info;
}

QString CurrentStackTraceText(int skipFrames)
{
    std::array<void*, kMaximumFrames> frames{};
    const int count = backtrace(frames.data(), kMaximumFrames);
    QStringList lines;
    // Frame 0 is this routine, hence the 1; skipFrames drops that many callers more.
    for (int i = 1 + skipFrames; i < count; ++i)
        lines.append(FrameText(DescribeCodeAddress(reinterpret_cast<std::uintptr_t>(frames[static_cast<std::size_t>(i)]))));
    return lines.join(QStringLiteral("\r\n"));
}

}  // namespace kvw
