/*
 * Decodes the logger's settings, logging state, user text, battery and limits from the image
 * block, and writes settings back in the same encodings. Channel limits depend on ChannelType, so
 * the channel records must be in the block before limits are read or set. The setters for sample
 * period and start delay also store a result, so their caller can fetch the reason for a refusal.
 * The free functions at the end restore a block from saved text and print one as hex.
 */
#include "loggercomms/orvo/KV6OrvoLoggerMemoryImage.h"

#include "foundation/KV6DataFileMetaDataRoutines.h"
#include "foundation/Rounding.h"
#include "foundation/StringUtilities.h"
#include "foundation/TimingUtilities.h"
#include "foundation/Windows1252.h"
#include "foundation/bitmasks.h"
#include "loggermodel/KV6LoggerNumberEncodings.h"
#include "loggermodel/KV6ValueEncodings.h"

namespace kvw {

namespace {

// Offsets within the configuration block, not within the whole image.
constexpr int kStateFlags = 293;
constexpr int kControlFlags = 28;
constexpr int kStartDelay = 30;
constexpr int kSamplePeriod = 34;
constexpr int kLoggingMode = 36;
constexpr int kUserData = 37;
// The largest length that the one-byte count can hold. Text from offset 38 then ends at 292,
// directly before the state flags at 293.
constexpr int kUserDataMax = 255;
constexpr int kStartTime = 294;
constexpr int kTimeZoneOffset = 298;
constexpr int kBatteryType = 300;
constexpr int kBatteryCapacity = 301;
constexpr int kBatteryRemaining = 303;
constexpr int kSensorConfiguration = 327;
constexpr int kChannelRecords = 318;
constexpr int kOwner = 422;
constexpr int kChannelLimits = 472;
constexpr int kPhysicalChannels = 8;
// Stored battery units per ampere-hour; a raw value of about 2146 is 1 Ah.
constexpr double kBatteryScale = 2145.7672119140625;
constexpr double kSecondsPerDayOrvo = 86400.0;

}  // namespace

QString TKV6OrvoLoggerMemoryImage::GetMetaData() const { return PackMemoryImageToText(Block.data(), kOrvoImageBlockSize); }
QString TKV6OrvoLoggerMemoryImage::GetMetaDataDump() const { return FormatOrvoImagesHexDump(Block); }

// Codes above 10 become 10. The methods below treat everything from 3 up as an unknown model.
std::uint8_t TKV6OrvoLoggerMemoryImage::GetSensorConfiguration() const {
    return std::uint8_t(std::min<std::uint32_t>(ConfigValue(kSensorConfiguration, 1), 10));
}

QString TKV6OrvoLoggerMemoryImage::GetLoggerDescription() const {
    static const char* const kNames[] = {"Orvo LCD T", "Orvo LCD TH", "Orvo LCD TT"};
    const std::uint8_t configuration = GetSensorConfiguration();
    return QLatin1String(configuration < 3 ? kNames[configuration] : "Orvo LCD U");
}

// Asks by kind, where 3 is the second temperature. GetLoggedParameter asks by channel and returns
// the type of measurement, so channel 3 gives 1, temperature, in configuration 2.
bool TKV6OrvoLoggerMemoryImage::LoggerHasParameter(int kind) const {
    switch (GetSensorConfiguration()) {
    case 0:
        return kind == 1;
    case 1:
        return kind == 1 || kind == 2;
    case 2:
        return kind == 1 || kind == 3;
    default:
        return false;
    }
}

std::uint8_t TKV6OrvoLoggerMemoryImage::GetLoggedParameter(int channel) const {
    const std::uint8_t configuration = GetSensorConfiguration();
    if (channel == 1)
        return configuration < 3 ? 1 : 0;
    if (channel == 2)
        return configuration == 1 ? 2 : 0;
    if (channel == 3)
        return configuration == 2 ? 1 : 0;
    return 0;
}

// RAM holds 0 to 3 and the mode constants start at 1, hence the shift by one. Larger bytes become
// Unknown and are not cast.
TKV6LoggerMode TKV6OrvoLoggerMemoryImage::GetLoggerMode() const {
    const std::uint8_t mode = RAMByte(0x34);
    return mode <= 3 ? TKV6LoggerMode(mode + 1) : KV6LoggerMode::Unknown;
}

// Needs both bit 0 of the status flags and a mode from 1 to 4, so the flag alone is not enough.
bool TKV6OrvoLoggerMemoryImage::LoggerIsConfigured() const {
    const TKV6LoggerMode mode = GetLoggerMode();
    return (RAMValue(kOrvoStatusFlagsRAM, 2) & 0x0001) != 0 && mode >= 1 && mode <= 4;
}

std::uint8_t TKV6OrvoLoggerMemoryImage::GetLoggingMode() const {
    return std::uint8_t(std::min<std::uint32_t>(ConfigValue(kLoggingMode, 1), 6));
}

// Accepts 1 to 5 and turns anything else into 1. GetLoggingMode can still return 0 or 6 if the
// block came with such a byte.
void TKV6OrvoLoggerMemoryImage::SetLoggingMode(int mode) {
    PutConfigValue(kLoggingMode, 1, (mode >= 2 && mode <= 5) ? std::uint32_t(mode) : 1);
}

bool TKV6OrvoLoggerMemoryImage::GetFull() const {
    // The mode byte has one bit per logged parameter, so mode 3 counts two channels and mode 4
    // counts one.
    const int channels = BitCount8(std::uint8_t(ConfigValue(kLoggingMode, 1)));
    // Memory that has begun to overwrite is full by definition. Otherwise it counts as full once
    // the position in RAM at 63h plus one value per channel reaches the memory size.
    return GetOverwriting() || int(RAMValue(0x63, 2)) + channels >= GetMemorySize();
}

int TKV6OrvoLoggerMemoryImage::GetSampleCapacityForLoggingMode(int mode) const {
    const int channels = BitCount8(std::uint8_t(ConfigValue(kLoggingMode, 1)));
    const int capacity = GetMemorySize() - (6 * channels + 4);
    if (mode == 1 || mode == 2 || mode == 4)
        return capacity;
    // Two parameters share the memory in these modes, so the number of samples is half the number
    // of values. Modes outside 1 to 5 give 0.
    if (mode == 3 || mode == 5)
        return capacity / 2;
    return 0;
}

// The counter counts only while logging or after a stop; in other modes the result is 0, whatever
// RAM holds. A stopped logger that has overwritten although LoopOverwrite is off reports one less
// than its counter, 999 for 1000.
int TKV6OrvoLoggerMemoryImage::GetAllSamplesLogged() const {
    const int logged = int(RAMValue(0x70, 3));
    switch (GetLoggerMode()) {
    case KV6LoggerMode::Logging:
        return logged;
    case KV6LoggerMode::Stopped:
        return (GetOverwriting() && !GetControlFlag(OrvoControl::LoopOverwrite)) ? logged - 1 : logged;
    default:
        return 0;
    }
}

QString TKV6OrvoLoggerMemoryImage::GetUserData() const {
    const int length = int(ConfigValue(kUserData, 1));
    // The length is a single byte, so at most 255 bytes are taken and the span stays inside the
    // configuration block.
    const auto bytes = std::span(Block).subspan(std::size_t(kOrvoBlockConfig + kUserData + 1), std::size_t(length));
    QString text = FromWindows1252(QByteArray(reinterpret_cast<const char*>(bytes.data()), length));
    // SetUserData ends its lines with a carriage return. Without this step the split would add an
    // empty line at the end.
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return TCommaTextStringList(text.split(QLatin1Char('\r'))).CommaText();
}

// The comma text "a,b" is stored as a, CR, b, CR with length 4. The text is cut after the
// conversion to Windows-1252, because the limit is in bytes of that encoding. A cut can remove the
// last CR, which GetUserData accepts.
void TKV6OrvoLoggerMemoryImage::SetUserData(const QString& commaText) {
    TCommaTextStringList lines;
    lines.SetCommaText(commaText);
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1Char('\r');
    const QByteArray bytes = ToWindows1252(text).left(kUserDataMax);
    PutConfigValue(kUserData, 1, std::uint32_t(bytes.size()));
    // Runs over the whole field and not just the new text, so the rest of a longer earlier text is
    // overwritten with zeros.
    for (int i = 0; i < kUserDataMax; ++i)
        Block[std::size_t(kOrvoBlockConfig + kUserData + 1 + i)] = i < bytes.size() ? std::uint8_t(bytes[i]) : 0;
}

TDateTime TKV6OrvoLoggerMemoryImage::GetSamplePeriod() const {
    return NegatedSeconds16ToDateTime(std::uint16_t(ConfigValue(kSamplePeriod, 2)));
}

TDateTime TKV6OrvoLoggerMemoryImage::GetStartDelay() const { return NegatedSeconds32ToDateTime(ConfigValue(kStartDelay, 4)); }

namespace {
// The lower bound shown is one second, the same minimum that both setters test.
QString RangeText(TDateTime value, double maxSeconds) {
    return QStringLiteral("%1: Valid range is %2 to %3")
        .arg(CompactDurationText(value), CompactDurationText(1 / kSecondsPerDayOrvo),
             CompactDurationText(maxSeconds / kSecondsPerDayOrvo));
}
}  // namespace

bool TKV6OrvoLoggerMemoryImage::SetSamplePeriod(TDateTime days) {
    // Rounds to whole seconds before the test, so 0.4 seconds becomes 0 and is refused. The
    // rounded value is what gets stored, not the original fraction.
    const double seconds = double(Round(days * kSecondsPerDayOrvo));
    if (!(seconds >= 1 && seconds <= 65535)) {
        // On refusal the old period stays in the block and only the result changes.
        StoreOrvoResult(84, RangeText(days, 65535));
        return false;
    }
    PutConfigValue(kSamplePeriod, 2, DateTimeToNegatedSeconds16(seconds / kSecondsPerDayOrvo));
    ClearResult();
    return true;
}

// Works like SetSamplePeriod with a 32-bit range. A refused delay leaves both the stored delay and
// the start-on-date flag as they were.
bool TKV6OrvoLoggerMemoryImage::SetStartDelay(TDateTime days) {
    const double seconds = double(Round(days * kSecondsPerDayOrvo));
    if (!(seconds >= 1 && seconds <= 4294967295.0)) {
        StoreOrvoResult(83, RangeText(days, 4294967295.0));
        return false;
    }
    PutConfigValue(kStartDelay, 4, DateTimeToNegatedSeconds32(seconds / kSecondsPerDayOrvo));
    // Done only after the delay has been accepted, so the new delay is not left beside an active
    // start on a date.
    SetControlFlag(OrvoControl::StartOnDateTimeEnable, false);
    ClearResult();
    return true;
}

void TKV6OrvoLoggerMemoryImage::SetControlFlag(std::uint16_t flag, bool on) {
    const std::uint32_t flags = ConfigValue(kControlFlags, 2);
    // The other bits of the word are kept. The complement sets the upper half of the 32-bit value
    // when clearing, but only two bytes are written.
    PutConfigValue(kControlFlags, 2, on ? flags | flag : flags & ~std::uint32_t(flag));
}

// A count that does not fit in one byte is ignored without a result, so the old count remains.
void TKV6OrvoLoggerMemoryImage::SetRefurbishCount(int count) {
    if (count >= 0 && count <= 255)
        PutConfigValue(420, 1, std::uint32_t(count));
}

QString TKV6OrvoLoggerMemoryImage::GetOwner() const {
    return ShortTextFromBytes8(std::span<const std::uint8_t, 8>(Block.data() + kOrvoBlockConfig + kOwner, 8)).left(8);
}

// Types above 11 are reported as type 1.
std::uint8_t TKV6OrvoLoggerMemoryImage::GetBatteryType() const {
    const std::uint32_t type = ConfigValue(kBatteryType, 1);
    return type > 11 ? 1 : std::uint8_t(type);
}

double TKV6OrvoLoggerMemoryImage::GetBatteryCapacityAH() const { return ConfigValue(kBatteryCapacity, 2) / kBatteryScale; }
double TKV6OrvoLoggerMemoryImage::GetBatteryRemainingAH() const { return ConfigValue(kBatteryRemaining, 2) / kBatteryScale; }

// The scale would cancel out, so the raw values are divided directly: 1500 of 2000 gives 75. A
// capacity of zero gives 0 and avoids the division.
double TKV6OrvoLoggerMemoryImage::GetBatteryRemainingPercent() const {
    const std::uint32_t capacity = ConfigValue(kBatteryCapacity, 2);
    return capacity == 0 ? 0.0 : ConfigValue(kBatteryRemaining, 2) * 100.0 / capacity;
}

// Byte 0 of the channel record: 1 is temperature, 2 is humidity. A channel outside 1 to 8 gives 0,
// which matches neither.
std::uint8_t TKV6OrvoLoggerMemoryImage::ChannelType(int channel) const { return ChannelRecordByte(channel, 0); }

double TKV6OrvoLoggerMemoryImage::LimitValue(int channel, int at) const {
    if (channel < 1 || channel > kPhysicalChannels)
        return 0;
    // The upper limit of channel 2, at position 3, is read from offsets 493 to 495.
    const std::uint32_t raw = ConfigValue(kChannelLimits + 9 * channel + at, 3);
    switch (ChannelType(channel)) {
    case 1:
        return KelvinHundredthsToCelsiusExact(raw);
    case 2:
        return raw / 100.0;
    default:
        return 0;
    }
}

// Encodes by channel type, so a type that is changed later would make the stored limit decode
// differently. Channels of an unknown type get zeros and the value is dropped.
void TKV6OrvoLoggerMemoryImage::SetLimitValue(int channel, int at, double value) {
    if (channel < 1 || channel > kPhysicalChannels)
        return;
    const std::span<std::uint8_t, 3> field(Block.data() + kOrvoBlockConfig + kChannelLimits + 9 * channel + at, 3);
    switch (ChannelType(channel)) {
    case 1:
        PutCelsiusAsKelvin24(value, field);
        break;
    case 2:
        PutHundredths24(value, field);
        break;
    default:
        std::fill(field.begin(), field.end(), 0);
    }
}

int TKV6OrvoLoggerMemoryImage::LimitByte(int channel, int at) const {
    return (channel < 1 || channel > kPhysicalChannels) ? 0 : int(ConfigValue(kChannelLimits + 9 * channel + at, 1));
}

// Keeps the low eight bits, so 256 is stored as 0; callers must keep the value within 0 to 255. An
// invalid channel is ignored.
void TKV6OrvoLoggerMemoryImage::SetLimitByte(int channel, int at, int value) {
    if (channel >= 1 && channel <= kPhysicalChannels)
        PutConfigValue(kChannelLimits + 9 * channel + at, 1, std::uint8_t(value));
}

bool TKV6OrvoLoggerMemoryImage::ChannelBit(int address, int channel) const {
    return channel >= 1 && channel <= kPhysicalChannels && ((RAMByte(address) >> (channel - 1)) & 1) != 0;
}

// The stored offset is a signed byte in quarter hours and counts only with a start time: -20 is
// minus five hours. Without a start time the result is a marker, -22 hours if the logger is
// configured and -24 if not. Both lie outside real zone offsets, so callers should not apply them
// to a time.
double TKV6OrvoLoggerMemoryImage::GetTimeZoneOffsetStarted() const {
    if (ConfigValue(kStartTime, 4) != 0)
        return QuarterHoursToDays(std::int8_t(ConfigValue(kTimeZoneOffset, 1)));
    return (LoggerIsConfigured() ? -22.0 : -24.0) / 24.0;
}

// The block is zeroed first, so text that unpacks to fewer than 670 bytes leaves zeros at the end.
// Extra bytes are cut off.
TOrvoImageBlock UnpackOrvoImagesFromText(const QString& text) {
    const QByteArray bytes = UnpackMemoryImageFromText(text);
    TOrvoImageBlock block{};
    std::copy_n(bytes.begin(), std::min<qsizetype>(bytes.size(), kOrvoImageBlockSize), block.begin());
    return block;
}

QString FormatOrvoImagesHexDump(const TOrvoImageBlock& block) {
    QString out;
    AppendMemoryImageDumpLines(out, 0x20, 0x7F, 0x20, 0x7F, block.data());
    out += QStringLiteral("\r\n");
    // The 553 configuration bytes are labelled 30DEh to 3306h. The wider pair, 30D0h to 330Fh,
    // lies on 16-byte boundaries. These labels are fixed and do not follow ConfigAddressB.
    AppendMemoryImageDumpLines(out, 0x30D0, 0x330F, 0x30DE, 0x3306, block.data() + kOrvoBlockConfig);
    out += QStringLiteral("\r\n");
    out += QStringLiteral("      ");
    // The status header has no addresses of its own, so its bytes are printed as one row of
    // two-digit hex, indented by six spaces.
    for (int i = 0; i < kOrvoStatusHeaderSize; ++i)
        out += QStringLiteral("%1 ").arg(block[std::size_t(kOrvoBlockStatus + i)], 2, 16, QLatin1Char('0'));
    out += QStringLiteral("\r\n");
    return out;
}

}  // namespace kvw
