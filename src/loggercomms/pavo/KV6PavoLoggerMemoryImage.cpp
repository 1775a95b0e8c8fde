/*
 * Keeps one 701-byte copy of a logger's memory and turns its raw bytes into mode, sample count,
 * temperatures, limits, periods and user text, and back. Numbers are read through RAMValue,
 * ParamValue and StatusByte and written through PutParamValue, so getters and setters share one
 * little-endian view of Image. The unit flag has to be set before temperatures and limits are
 * written, because their setters choose the unit from control bit 0 and flipping that bit converts
 * nothing already stored.
 */
#include "loggercomms/pavo/KV6PavoLoggerMemoryImage.h"

#include "foundation/FormattingUtilities.h"
#include "foundation/KV6DataFileMetaDataRoutines.h"
#include "foundation/ODShell.h"
#include "foundation/Rounding.h"
#include "foundation/StringUtilities.h"
#include "foundation/Windows1252.h"
#include "foundation/TimingUtilities.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6LoggerNumberEncodings.h"
#include "loggermodel/KV6ValueEncodings.h"

#include <algorithm>
#include <cmath>

namespace kvw {

namespace {

constexpr double kPavoSecondsPerDay = 86400.0;
// Largest count a 16-bit word can hold, 18 h 12 min 15 s.
constexpr int kMaxPeriodSeconds = 65535;

}  // namespace

// SetPort does not pass the options on, so a port attached later gets them with the next call
// here.
void TKV6PavoLoggerMemoryImage::SetDebugOptions(const TLoggerInterfaceDebugOptions& options) {
    debugOptions_ = options;
    if (port_)
        port_->SetDebugOptions(options);
}

// Unlike ClearResult and ResetResult, this also writes the new result to the debug log.
void TKV6PavoLoggerMemoryImage::SetPavoResult(TKV6InterfaceResult code, const QString& text) {
    result_ = code;
    resultText_ = text;
    if (text.isEmpty())
        PavoLine(QStringLiteral("Set Pavo interface result := %1").arg(ResultText(code)));
    else
        PavoLine(QStringLiteral("Set Pavo interface result := %1 (%2)").arg(ResultText(code), text));
}

void TKV6PavoLoggerMemoryImage::PavoLine(const QString& text) const {
    if (debugOptions_.Switches[2] == 0)
        return;
    // Without a port the line is logged under COM0.
    const int com = port_ ? port_->GetCOMNumber() : 0;
    ODSLogNamedText(QStringLiteral("Pavo"), QStringLiteral("(COM%1) %2").arg(com, -2).arg(text));
}

// Takes the logger's own RAM address, not an index. The low byte is stored first, so the loop runs
// from the top byte down: address 46h, width 2 reads Image[38] and Image[39], and bytes FFh, 1Fh
// give 1FFFh. The last byte must lie at or below 5Ch, or the read runs into the parameter block.
std::uint32_t TKV6PavoLoggerMemoryImage::RAMValue(int address, int width) const {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | Image[std::size_t(address - kPavoRAMFirst + i)];
    return value;
}

std::uint32_t TKV6PavoLoggerMemoryImage::ParamValue(int offset, int width) const {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | Image[std::size_t(kPavoRAMSize + offset + i)];
    return value;
}

// Bits above the given width are dropped, so callers bring the value into range first. Width 2
// with 1234h stores 34h, then 12h, the order ParamValue expects.
void TKV6PavoLoggerMemoryImage::PutParamValue(int offset, int width, std::uint32_t value) {
    for (int i = 0; i < width; ++i)
        Image[std::size_t(kPavoRAMSize + offset + i)] = std::uint8_t(value >> (8 * i));
}

namespace {
// The stored pass phrase never leaves the engine: files and dumps get zeros in its place.
TPavoImageBlock WithoutPassPhrase(const TPavoImageBlock& block) {
    // Working on a copy leaves the phrase in the live Image, where bytes 61 to 76 hold it.
    TPavoImageBlock copy = block;
    std::fill_n(copy.begin() + kPavoRAMSize + PavoParam::PassPhrase, 16, 0);
    return copy;
}
}  // namespace

QString TKV6PavoLoggerMemoryImage::GetMetaData() const {
    const TPavoImageBlock image = WithoutPassPhrase(Image);
    return PackMemoryImageToText(image.data(), kPavoImageSize);
}

QString TKV6PavoLoggerMemoryImage::GetMetaDataDump() const { return FormatPavoImagesHexDump(Image); }

// The RAM byte is one less than the matching enumeration value, so 2 becomes TKV6LoggerMode(3). A
// byte above 3 gives Unknown.
TKV6LoggerMode TKV6PavoLoggerMemoryImage::GetLoggerMode() const {
    const std::uint32_t mode = RAMValue(0x37, 1);
    return mode <= 3 ? TKV6LoggerMode(mode + 1) : KV6LoggerMode::Unknown;
}

int TKV6PavoLoggerMemoryImage::GetSamplesLogged() const {
    const TKV6LoggerMode mode = GetLoggerMode();
    if (mode != KV6LoggerMode::Logging && mode != KV6LoggerMode::Stopped)
        return 0;
    // Decoded samples, once present, outrank the counters in the image.
    if (!Samples.empty())
        return int(Samples.size());
    // After a wrap the write position no longer tells the count, so a full loop reports the whole
    // capacity.
    if (GetLoopOverwrite() && GetFull())
        return kPavoCapacity;
    // One byte per sample makes the address difference the count: with a start of 0DB6h (3510) and
    // a position of 1FFFh (8191) it is 4681, which equals kPavoCapacity.
    return int(RAMValue(0x46, 2)) - int(ParamValue(PavoParam::SampleStart, 2));
}

TDateTime TKV6PavoLoggerMemoryImage::GetSamplePeriod() const {
    return NegatedSeconds16ToDateTime(std::uint16_t(ParamValue(PavoParam::SamplePeriod, 2)));
}

TDateTime TKV6PavoLoggerMemoryImage::GetStartDelay() const {
    return NegatedSeconds16ToDateTime(std::uint16_t(ParamValue(PavoParam::StartDelay, 2)));
}

double TKV6PavoLoggerMemoryImage::GetMinimumTemperature() const {
    // Both words are signed hundredths in the logger's unit: -4000 and 1500 add up to -2500, or
    // -25.00 degrees. The unit conversion comes after the addition because it applies to an
    // absolute temperature, not to an offset.
    const auto sum = std::int16_t(std::int16_t(ParamValue(PavoParam::SensorMinimum, 2)) +
                                  std::int16_t(ParamValue(PavoParam::MinimumTemperature, 2)));
    const double value = sum / 100.0;
    return GetUnitsFahrenheit() ? LoggerFahrenheitToCelsius(value) : value;
}

double TKV6PavoLoggerMemoryImage::GetMaximumTemperature() const {
    const double step = GetResolution();
    // The range spans 253 resolution steps, so a step of 0.5 puts the maximum 126.5 above the
    // minimum. The step is a difference, hence the span conversion without the 32-degree shift.
    return GetMinimumTemperature() + 253 * (GetUnitsFahrenheit() ? FahrenheitSpanToCelsius(step) : step);
}

double TKV6PavoLoggerMemoryImage::LimitValue(int channel, int offset) const {
    if (channel != 1)
        return 0;
    // The sensor minimum is signed, but the limit above it is unsigned and reaches 655.35 degrees.
    const double value = std::int16_t(ParamValue(PavoParam::SensorMinimum, 2)) / 100.0 + ParamValue(offset, 2) / 100.0;
    return GetUnitsFahrenheit() ? LoggerFahrenheitToCelsius(value) : value;
}

void TKV6PavoLoggerMemoryImage::SetLimit(int channel, int offset, double celsius) {
    if (channel != 1)
        return;
    const double value = GetUnitsFahrenheit() ? LoggerCelsiusToFahrenheit(celsius) : celsius;
    const double d = value - std::int16_t(ParamValue(PavoParam::SensorMinimum, 2)) / 100.0;
    // Clamping keeps an out-of-range limit at the nearest end instead of wrapping. With a sensor
    // minimum of -40.00, a limit of 8 is stored as 4800 and anything below -40 as 0.
    const std::uint32_t word = d < 0 ? 0 : (d > 655.35 ? 0xFFFF : std::uint32_t(Round(d * 100)));
    PutParamValue(offset, 2, word);
}

void TKV6PavoLoggerMemoryImage::SetAlarmDelay(int channel, int delay) {
    if (channel == 1)
        PutParamValue(PavoParam::AlarmDelay, 1, std::uint8_t(delay));
}

double TKV6PavoLoggerMemoryImage::GetConversionValue(int kind) const {
    if (kind != 1)
        return 0;
    // Three status bytes, low byte first, hold hundredths of a kelvin: 29815 gives 25.00 degrees
    // Celsius.
    const std::uint32_t kelvin = StatusByte(13) | (StatusByte(14) << 8) | (StatusByte(15) << 16);
    return kelvin / 100.0 - 273.15;
}

QString TKV6PavoLoggerMemoryImage::GetUserData() const {
    // The length byte could claim up to 255, which would run past the text into the sensor words,
    // so it is capped at the field size.
    const int length = std::min<int>(int(ParamValue(PavoParam::UserData, 1)), PavoParam::UserDataMax);
    QByteArray bytes;
    for (int i = 0; i < length; ++i)
        bytes.append(char(Image[std::size_t(kPavoRAMSize + PavoParam::UserData + 1 + i)]));
    QString text = FromWindows1252(bytes);
    // A single closing carriage return is dropped so that it does not add an empty last line.
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    TCommaTextStringList lines(text.split(QLatin1Char('\r')));
    return lines.CommaText();
}

void TKV6PavoLoggerMemoryImage::SetUserData(const QString& commaText) {
    TCommaTextStringList lines;
    lines.SetCommaText(commaText);
    // The cut comes after encoding because the field limit counts bytes. Text beyond 159 bytes is
    // lost.
    const QByteArray bytes = ToWindows1252(lines.join(QLatin1Char('\r'))).left(PavoParam::UserDataMax);
    PutParamValue(PavoParam::UserData, 1, std::uint8_t(bytes.size()));
    // The loop covers the whole field, so a shorter text leaves nothing of the previous one
    // behind.
    for (int i = 0; i < PavoParam::UserDataMax; ++i)
        Image[std::size_t(kPavoRAMSize + PavoParam::UserData + 1 + i)] = i < bytes.size() ? std::uint8_t(bytes[i]) : 0;
}

std::uint8_t TKV6PavoLoggerMemoryImage::GetBatteryType() const {
    // Codes above 11 are read as type 1, which also decides the capacity used for the battery
    // estimate.
    const std::uint32_t type = ParamValue(PavoParam::BatteryType, 1);
    return type > 11 ? 1 : std::uint8_t(type);
}

void TKV6PavoLoggerMemoryImage::SetControlBit(int bit, bool on) {
    std::uint32_t flags = ParamValue(PavoParam::ControlFlags, 2);
    flags = on ? flags | (1u << bit) : flags & ~(1u << bit);
    PutParamValue(PavoParam::ControlFlags, 2, flags);
}

void TKV6PavoLoggerMemoryImage::SetResolution(double degrees) {
    const double hundredths = double(Round(degrees * 100));
    // The step is kept twice, times 100 and times 75: 0.4 is stored as 40 and 30. Both are checked
    // before either is written, so the pair cannot end up half updated. No unit conversion is
    // done, so the caller passes degrees in the logger's unit.
    const double times75 = double(Round(degrees * 75));
    if (hundredths < 0 || hundredths > 0xFFFF || times75 < 0 || times75 > 0xFFFF)
        return;  // does not fit the two words: the copy keeps its value
    PutParamValue(PavoParam::Resolution, 2, std::uint32_t(hundredths));
    PutParamValue(PavoParam::Resolution75, 2, std::uint32_t(times75));
}

void TKV6PavoLoggerMemoryImage::SetMinimumTemperature(double celsius) {
    const double value = GetUnitsFahrenheit() ? LoggerCelsiusToFahrenheit(celsius) : celsius;
    const double base = std::int16_t(ParamValue(PavoParam::SensorMinimum, 2)) / 100.0;
    // Stored relative to the sensor minimum, the reverse of the sum in GetMinimumTemperature.
    PutParamValue(PavoParam::MinimumTemperature, 2, std::uint16_t(RealToInt16HundredthsEx(value - base)));
}

// Shared by the sample period and the start delay, which differ in offset and failure code. Days
// are rounded to whole seconds first, so 300.2 seconds is kept as 300 and a zero period is
// refused. On failure the parameter keeps its old value and the result text names the valid range.
bool TKV6PavoLoggerMemoryImage::SetPeriod(TDateTime days, int offset, TKV6InterfaceResult failure) {
    const double seconds = double(Round(days * kPavoSecondsPerDay));
    if (!(seconds >= 1 && seconds <= kMaxPeriodSeconds)) {
        SetPavoResult(failure, QStringLiteral("%1: Valid range is %2 to %3")
                                   .arg(CompactDurationText(days), CompactDurationText(1 / kPavoSecondsPerDay),
                                        CompactDurationText(kMaxPeriodSeconds / kPavoSecondsPerDay)));
        return false;
    }
    PutParamValue(offset, 2, DateTimeToNegatedSeconds16(seconds / kPavoSecondsPerDay));
    ClearResult();
    return true;
}

bool TKV6PavoLoggerMemoryImage::SetStartOnDateTimeParameters(bool enable, TDateTime, TDateTime delay) {
    if (!enable)
        return SetStartDelay(delay);
    ClearResult();
    return true;
}

TPavoImageBlock UnpackPavoImagesFromText(const QString& text) {
    const QByteArray bytes = UnpackMemoryImageFromText(text);
    TPavoImageBlock block{};
    std::copy_n(bytes.begin(), std::min<qsizetype>(bytes.size(), kPavoImageSize), block.begin());
    return block;
}

QString FormatPavoImagesHexDump(const TPavoImageBlock& stored) {
    // Callers may pass the live Image, so the phrase is blanked here too.
    const TPavoImageBlock block = WithoutPassPhrase(stored);
    QString out;
    AppendMemoryImageDumpLines(out, 0x20, 0x5F, 0x20, 0x5C, block.data());
    out += QStringLiteral("\r\n");
    // The second address pair spans exactly the bytes held, 0C4Ah to 0DB5h being 364. These
    // addresses are fixed and do not follow status word 18.
    AppendMemoryImageDumpLines(out, 0x0C40, 0x0DBF, 0x0C4A, 0x0DB5, block.data() + kPavoRAMSize);
    out += QStringLiteral("\r\n");
    AppendMemoryImageDumpLines(out, 0x0DB0, 0x0EBF, 0x0DB6, 0x0EB5, block.data() + kPavoRAMSize + kPavoParameterSize);
    out += QStringLiteral("\r\n");
    out += QStringLiteral("      %1\r\n").arg(HexDump(block.data() + kPavoImageSize - kPavoStatusSize, kPavoStatusSize, 20));
    return out;
}

}  // namespace kvw
