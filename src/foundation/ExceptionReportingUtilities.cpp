#include "foundation/ExceptionReportingUtilities.h"

#include "foundation/StackTraceText.h"
#include "foundation/UTCDateAndTimeUtilities.h"

namespace kvw {

TExceptionInfo FillExceptionInfo(const QString& tag, const QString& exceptionText, std::uintptr_t address)
{
    TExceptionInfo info;
    info.tag = tag;
    info.exceptionText = exceptionText;
    info.time = NowUTC();
    const TCodeAddressInfo where = DescribeCodeAddress(address);
    info.address = address;
    info.unitName = where.moduleName;
    info.routineName = where.routineName;
    info.stackTrace = IndentStackTrace(CurrentStackTraceText(1));
    return info;
}

void ExceptionInfoFromMadException(const QString& exceptionText, std::uintptr_t address, TExceptionInfo& info)
{
    info = FillExceptionInfo(QStringLiteral("Unexpected exception"), exceptionText, address);
}

QString IndentStackTrace(const QString& text)
{
    QString indented = text;
    indented.replace(QStringLiteral("\r\n"), QStringLiteral("\r\n    "));
    return QStringLiteral("\r\n") + indented;
}

}  // namespace kvw
