#pragma once

// The two text forms of a logger's 32-bit serial number.

#include <QString>

#include <cstdint>

namespace kvw {

class TSerialInterface2;

// Printed form: a one- or two-letter prefix from the top bits, then the number with leading zeros.
QString LoggerSerialNumberText(std::uint32_t value);
// Plain eight-digit form, with words for the special values.
QString SerialNumberText(std::uint32_t value);

// A holder of a serial link and two time-outs that the shell creates at start-up and frees at exit.
// Nothing uses it to talk to a logger: it never opens the link it refers to.
class TKelvanorixSerialInterface {
public:
    static constexpr int kFirstTimeoutMilliseconds = 700;
    static constexpr int kSecondTimeoutMilliseconds = 400;

    void SetSerialInterface(TSerialInterface2* serialInterface) { FSerialInterface = serialInterface; }
    TSerialInterface2* SerialInterface() const { return FSerialInterface; }
    int FirstTimeout() const { return FFirstTimeout; }
    int SecondTimeout() const { return FSecondTimeout; }

private:
    TSerialInterface2* FSerialInterface = nullptr;  // not owned
    int FFirstTimeout = kFirstTimeoutMilliseconds;
    int FSecondTimeout = kSecondTimeoutMilliseconds;
};

}  // namespace kvw
