#pragma once

#include "foundation/DateTimeType.h"

#include <QString>

#include <cstdint>

namespace kvw {

// What the crash handling and the error dialog know of one exception.
struct TExceptionInfo {
    QString tag;            // what was happening
    QString exceptionText;  // empty: no exception recorded
    TDateTime time = 0.0;   // UTC
    std::uintptr_t address = 0;
    QString unitName;       // the module holding the address
    QString routineName;
    int lineNumber = 0;     // 0: not known
    QString stackTrace;     // indented
};

// Fills a record from an exception's text and the address it was raised at.
TExceptionInfo FillExceptionInfo(const QString& tag, const QString& exceptionText, std::uintptr_t address);
// The crash reporter's form: tag "Unexpected exception".
void ExceptionInfoFromMadException(const QString& exceptionText, std::uintptr_t address, TExceptionInfo& info);

// The report text: tab-aligned fields, lines ended by CR alone; the one line
// "Exception:   <tab>None" when no exception is recorded.
QString ExceptionInfoToText(const TExceptionInfo& info);

// CR LF, then the text with four blanks after each of its CR LF.
QString IndentStackTrace(const QString& text);

}  // namespace kvw
