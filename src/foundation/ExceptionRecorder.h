#pragma once

#include "foundation/DateTimeType.h"

#include <QString>

#include <cstdint>

namespace kvw {

// The most recent handled error of the run, as the diagnostics page shows it.
struct TLastHandledException {
    QString message;
    QString routine;
    std::uintptr_t address = 0;  // where the error was handled: C++ keeps no address of the throw
    QString stackTrace;
    QString typeName;
    TDateTime time = 0.0;  // local
    std::int32_t count = 0;  // handled errors since start
};

// Records one handled error: keeps it as the last one, counts it and writes a debug line.
// Safe from any thread; never throws.
void RecordException(const QString& routineName, const QString& message) noexcept;

TLastHandledException LastHandledException();  // a consistent copy

// Names of the message dialogs' results for their debug lines; "Unknown" for any other value.
QString DialogResultName(int result);

}  // namespace kvw
