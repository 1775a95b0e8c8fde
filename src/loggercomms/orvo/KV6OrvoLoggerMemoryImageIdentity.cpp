// Identity, recalibration and channel-record values of the Orvo image.

#include "loggercomms/orvo/KV6OrvoLoggerMemoryImage.h"

#include "loggermodel/KV6LoggerInterfaceDeclarations.h"
#include "loggermodel/KV6LoggerNumberEncodings.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "loggermodel/KV6ValueEncodings.h"

namespace kvw {

namespace {

// Offsets within the configuration block, to be used with ConfigValue, except kRecalTimeRAM, which
// is a RAM address for RAMValue.
constexpr int kBuildDate = 4;
constexpr int kOptions = 27;
constexpr int kLoggingMode = 36;
// The base is that of an imaginary channel 0, because channels count from 1 and a record has 11
// bytes. Channel 1 starts at 329, and the bytes from 318 to 328 hold other fields such as the
// memory size. The base of the channel limits works the same way with 9 bytes.
constexpr int kChannelRecords = 318;
constexpr int kGracePeriod = 431;
constexpr int kRecalPeriod = 435;
constexpr int kManufactureDate = 439;
constexpr int kProgrammedExpiry = 442;
constexpr int kChannelLimits = 472;
constexpr int kRecalTimeRAM = 0x79;
constexpr std::uint32_t kRecalExpiryEnabled = 0x02;
// Bits of the 16-bit status flag word in RAM. More than one can be set, so the order in which they
// are tested decides the state reported.
constexpr std::uint32_t kInGracePeriod = 0x1000, kInRecalPeriod = 0x2000, kRecalExpired = 0x4000;
constexpr double kOKWarningDays = 21;
// Slightly more than a second, in days, so that a stored period of exactly one second falls below
// it in spite of rounding.
constexpr double kOneSecondAndABit = 1.001 / 86400.0;

// Recalibration states reported (names in the logger declarations).
constexpr std::uint8_t kRecalDisabled = 3, kRecalExpiredState = 4, kRecalWarning = 5, kRecalOK = 6, kRecalGrace = 7;

}  // namespace

QString TKV6OrvoLoggerMemoryImage::GetSerialNumberText() const {
    return LoggerSerialNumberText(ConfigValue(0, 4));
}

TDateTime TKV6OrvoLoggerMemoryImage::GetUTCDateOfBuild() const { return Seconds2000ToDateTime(ConfigValue(kBuildDate, 4)); }

TDateTime TKV6OrvoLoggerMemoryImage::GetManufactureUTCDate() const {
    return Minutes2010ToDateTime(ConfigValue(kManufactureDate, 3));
}

TDateTime TKV6OrvoLoggerMemoryImage::GetProgrammedRecalExpiryUTCDate() const {
    return Minutes2010ToDateTime(ConfigValue(kProgrammedExpiry, 3));
}

// A period of one second or less, or a negative one, counts as no grace period. One second gives
// 0, two seconds are kept.
double TKV6OrvoLoggerMemoryImage::GetGracePeriod() const {
    const double days = SignedNegatedSeconds32ToDateTime(ConfigValue(kGracePeriod, 4));
    return days < kOneSecondAndABit ? 0.0 : days;
}

double TKV6OrvoLoggerMemoryImage::GetRecalExpiryPeriod() const {
    return SignedNegatedSeconds32ToDateTime(ConfigValue(kRecalPeriod, 4));
}

bool TKV6OrvoLoggerMemoryImage::GetRecalExpiryEnable() const {
    return (ConfigValue(kOptions, 1) & kRecalExpiryEnabled) != 0;
}

TDateTime TKV6OrvoLoggerMemoryImage::RecalibrationTime() const {
    return SignedNegatedSeconds32ToDateTime(RAMValue(kRecalTimeRAM, 4));
}

// The enable bit comes first: without it the flags are ignored. Then expired wins over the
// recalibration period, and that wins over the grace period. Within the recalibration period
// exactly 21 days still counts as OK and less gives the warning. An enabled logger with none of
// the three flags is reported as disabled.
std::uint8_t TKV6OrvoLoggerMemoryImage::GetRecalExpiryStatus() const {
    if (!GetRecalExpiryEnable())
        return kRecalDisabled;
    const std::uint32_t flags = RAMValue(kOrvoStatusFlagsRAM, 2);
    if (flags & kRecalExpired)
        return kRecalExpiredState;
    if (flags & kInRecalPeriod)
        return RecalibrationTime() >= kOKWarningDays ? kRecalOK : kRecalWarning;
    if (flags & kInGracePeriod)
        return kRecalGrace;
    return kRecalDisabled;
}

TDateTime TKV6OrvoLoggerMemoryImage::GetRecalExpiryDate(TDateTime nowUTC) const {
    switch (GetRecalExpiryStatus()) {
    case kRecalExpiredState:
    case kRecalWarning:
    case kRecalOK: {
        // A programmed date, when one is set, takes precedence over the value worked out from the
        // RAM counter.
        const std::uint32_t programmed = ConfigValue(kProgrammedExpiry, 3);
        return IsSetMinutes2010(programmed) ? Minutes2010ToDateTime(programmed) : nowUTC - RecalibrationTime();
    }
    case kRecalGrace:
        // During the grace period the full recalibration period is counted from now, so the date
        // moves on with each call.
        return nowUTC + GetRecalExpiryPeriod();
    default:
        return 0;
    }
}

// Looks at the flags directly and not at the enable bit, so it can give a date while
// GetRecalExpiryStatus says disabled. Flags 1000h give a date; 3000h give 0 because the
// recalibration period has begun.
TDateTime TKV6OrvoLoggerMemoryImage::GetGracePeriodExpiryDate() const {
    const std::uint32_t flags = RAMValue(kOrvoStatusFlagsRAM, 2);
    if ((flags & kInGracePeriod) && !(flags & (kInRecalPeriod | kRecalExpired)))
        return GetManufactureUTCDate() + GetGracePeriod();
    return 0;
}

std::uint8_t TKV6OrvoLoggerMemoryImage::ChannelRecordByte(int channel, int at) const {
    if (channel < 1 || channel > kOrvoImagePhysicalChannels)
        return 0;
    // Byte 6 of channel 2 is at offset 318 + 22 + 6 = 346.
    return std::uint8_t(ConfigValue(kChannelRecords + 11 * channel + at, 1));
}

// 13 stands both for a channel that does not measure temperature and for a sensor code above the
// known range. GetHumiditySensor uses 4 in the same way.
std::uint8_t TKV6OrvoLoggerMemoryImage::GetTemperatureSensor(int channel) const {
    return ChannelType(channel) == 1 ? std::min<std::uint8_t>(ChannelRecordByte(channel, 6), 13) : 13;
}

std::uint8_t TKV6OrvoLoggerMemoryImage::GetHumiditySensor(int channel) const {
    return ChannelType(channel) == 2 ? std::min<std::uint8_t>(ChannelRecordByte(channel, 6), 4) : 4;
}

// Codes above 4 become 4, but a channel outside 1 to 8 gives 0, because ChannelRecordByte returns
// 0 for it.
std::uint8_t TKV6OrvoLoggerMemoryImage::GetSensorLocation(int channel) const {
    return std::min<std::uint8_t>(ChannelRecordByte(channel, 7), 4);
}

// Mode 3 combines kinds 1 and 2, and mode 5 combines kinds 1 and 3. Modes 0, 6 and above include
// no kind.
bool TKV6OrvoLoggerMemoryImage::LoggingModeIncludes(int kind) const {
    const std::uint32_t mode = ConfigValue(kLoggingMode, 1);
    switch (kind) {
    case 1: return mode == 1 || mode == 3 || mode == 5;
    case 2: return mode == 2 || mode == 3;
    case 3: return mode == 4 || mode == 5;
    default: return false;
    }
}

// Passing true changes nothing; the delay has to be set through SetSREDelay. Passing false zeroes
// byte 7 of the limit record, the delay itself, with the kind used as channel number: kind 2
// writes offset 472 + 18 + 7 = 497.
void TKV6OrvoLoggerMemoryImage::SetSREEnable(int kind, bool on) {
    if (!on && LoggingModeIncludes(kind))
        PutConfigValue(kChannelLimits + 9 * kind + 7, 1, 0);
}

}  // namespace kvw
