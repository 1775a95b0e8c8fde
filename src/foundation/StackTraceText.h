#pragma once

#include <QString>

#include <cstdint>

namespace kvw {

// The calling thread's stack as text, one frame per line (CR LF between lines), innermost first,
// without the frames of this routine itself.
QString CurrentStackTraceText(int skipFrames = 0);

// What is known of a code address: its module, the routine holding it and its offset there.
struct TCodeAddressInfo {
    std::uintptr_t address = 0;
    QString moduleName;
    QString routineName;
    std::uintptr_t routineOffset = 0;
};

TCodeAddressInfo DescribeCodeAddress(std::uintptr_t address);

// A code address as upper-case hexadecimal of at least eight digits.
QString CodeAddressText(std::uintptr_t address);

}  // namespace kvw
