/*
 * Turns an exception's text and address into a record, and such a record into report text.
 * FillExceptionInfo looks the address up for the module and routine, but the stack trace is that
 * of its own call, not of the throw. ExceptionInfoToText looks nothing up and formats what the
 * record holds.
 */
#include "foundation/ExceptionReportingUtilities.h"

#include "foundation/FormattingUtilities.h"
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
    // lineNumber is not set here, so it keeps its 0 and the report prints 0.
    return info;
}

void ExceptionInfoFromMadException(const QString& exceptionText, std::uintptr_t address, TExceptionInfo& info)
{
    info = FillExceptionInfo(QStringLiteral("Unexpected exception"), exceptionText, address);
}

QString ExceptionInfoToText(const TExceptionInfo& info)
{
    // The text alone decides: with it empty, the other fields are ignored even when filled.
    if (info.exceptionText.isEmpty())
        return QStringLiteral("Exception:   \tNone\r");
    const QString time = SafeDateTimeToString(QStringLiteral("dd/mm/yyyy hh:nn:ss.zzz \"UTC\""), info.time);
    return SafeFormat(QStringLiteral("Date:        \t%s\rException:   \t%s\rAddress:     \t%8.8p\rTag:         \t%s\r"
                                     "Unit:        \t%s\rRoutine:     \t%s\rLine Number: \t%d\rStack Trace: \t%s\r"),
                      {time, info.exceptionText, reinterpret_cast<const void*>(info.address), info.tag, info.unitName,
                       info.routineName, info.lineNumber, info.stackTrace});
}

QString IndentStackTrace(const QString& text)
{
    QString indented = text;
    // "a", CR LF, "b" becomes CR LF, "a", CR LF, four blanks, "b".
    indented.replace(QStringLiteral("\r\n"), QStringLiteral("\r\n    "));
    return QStringLiteral("\r\n") + indented;
}

}  // namespace kvw
