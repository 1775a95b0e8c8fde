/*
 * Holds byte images of a logger's internal and external memory and turns their fields into
 * settings, limits, flags and texts. Getters read the images at the moment of the call, so a
 * changed field shows at once. Two results are derived ahead instead: PrepareCorrectionTables
 * builds the calibration state used by the correction methods, and DecodeJovSamples fills the
 * samples, markers and saturation flags. After new images arrive, prepare the tables before
 * decoding, because decoding calls back into the corrections. The image block carries the internal
 * image and the first kJovConfigurationSize bytes of the external one, for text packing and dumps.
 */
#include "loggercomms/jov/KV6Jov1Jov3LoggerMemoryImages.h"

#include "foundation/FormattingUtilities.h"
#include "foundation/KV6DataFileMetaDataRoutines.h"
#include "foundation/ODShell.h"
#include "foundation/Rounding.h"
#include "foundation/StringUtilities.h"
#include "foundation/TimingUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "foundation/Windows1252.h"
#include "loggercomms/jov/KV6Jov1Jov3SampleDecoding.h"
#include "loggercomms/KV6PassPhraseRoutines.h"
#include "loggercomms/jov/SENSLIB2.h"
#include "loggermodel/KV6CaseColours.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6LoggerNumberEncodings.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "loggermodel/KV6ValueEncodings.h"

#include <algorithm>
#include <cmath>

namespace kvw {

namespace {

// The user data field is read as five fixed lines of 40 bytes, 200 bytes in all, so GetUserData
// relies on that much room after the field's offset.
constexpr int kUserDataLines = 5;
constexpr int kUserDataLineLength = 40;
// Capacity calculations leave out the external memory below this offset, that is its first
// 256-byte page.
constexpr int kSampleMemoryStart = 256;
// Both humidity directions are held to -5..105 rather than 0..100, so a correction may carry a
// value slightly past the physical range without being cut.
constexpr double kHumidityCorrectedLow = -5.0;
constexpr double kHumidityCorrectedHigh = 105.0;

QString ResultLabel(TKV6InterfaceResult code)
{
    return ResultCodeText(code);
}

} // namespace

TKV6Jov1Jov3LoggerMemoryImages::TKV6Jov1Jov3LoggerMemoryImages() = default;
TKV6Jov1Jov3LoggerMemoryImages::~TKV6Jov1Jov3LoggerMemoryImages() = default;

// The options are kept here as well as handed on, because there may be no port: an object working
// from a file has none.
void TKV6Jov1Jov3LoggerMemoryImages::SetDebugOptions(const TLoggerInterfaceDebugOptions& options)
{
    debugOptions_ = options;
    if (port_)
        port_->SetDebugOptions(options);
}

void TKV6Jov1Jov3LoggerMemoryImages::SetTimeOfReading(TDateTime value)
{
    timeOfReading_ = value;
    // The counter reference follows the reading time, so a caller that needs a different reference
    // has to set it after this call.
    counterReference_ = value;
}

// --- images and fields -------------------------------------------------------------------------

std::span<std::uint8_t> TKV6Jov1Jov3LoggerMemoryImages::FieldBytes(const TJovField& field)
{
    // Any memory other than Internal selects the external image. The span points into the image
    // itself, so writing through it changes the image. subspan does not check its range: offset
    // plus size must lie within the chosen array.
    std::span<std::uint8_t> memory = field.memory == TJovMemory::Internal
                                         ? std::span<std::uint8_t>(internal_)
                                         : std::span<std::uint8_t>(external_);
    return memory.subspan(field.offset, field.size);
}

std::span<const std::uint8_t> TKV6Jov1Jov3LoggerMemoryImages::FieldBytes(const TJovField& field) const
{
    std::span<const std::uint8_t> memory = field.memory == TJovMemory::Internal
                                               ? std::span<const std::uint8_t>(internal_)
                                               : std::span<const std::uint8_t>(external_);
    return memory.subspan(field.offset, field.size);
}

std::uint32_t TKV6Jov1Jov3LoggerMemoryImages::FieldValue(const TJovField& field) const
{
    // Fields are stored low byte first. At most four bytes are taken, so a longer field, such as
    // the 12-byte TSN, yields only its beginning here and has to be read through FieldBytes.
    const auto bytes = FieldBytes(field).first(std::min<std::size_t>(field.size, 4));
    std::uint32_t value = 0;
    // Runs from the highest byte down, so that the first byte ends up lowest: bytes 34 12 (hex)
    // give 0x12, then 0x1234.
    for (std::size_t i = bytes.size(); i-- > 0;)
        value = (value << 8) | bytes[i];
    return value;
}

void TKV6Jov1Jov3LoggerMemoryImages::SetFieldValue(const TJovField& field, std::uint32_t value)
{
    // The mirror of FieldValue: 0x1234 in a two-byte field is stored as 34 12. Bits that do not
    // fit the field are dropped without notice, and bytes after the fourth keep their old content.
    // Only the image changes; nothing is sent to a logger here.
    for (std::uint8_t& b : FieldBytes(field).first(std::min<std::size_t>(field.size, 4))) {
        b = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

void TKV6Jov1Jov3LoggerMemoryImages::SetImagesFromBlock(const TJovImageBlock& block)
{
    // The block is the internal image followed directly by the configuration part of the external
    // one. External bytes past that part stay as they were, and neither the correction tables nor
    // decoded samples are refreshed, so the caller has to renew them.
    std::copy_n(block.begin(), kJovInternalSize, internal_.begin());
    std::copy_n(block.begin() + kJovInternalSize, kJovConfigurationSize, external_.begin());
}

TJovImageBlock TKV6Jov1Jov3LoggerMemoryImages::ImageBlock() const
{
    TJovImageBlock block{};
    std::copy(internal_.begin(), internal_.end(), block.begin());
    // Uses the same layout as SetImagesFromBlock, so a block taken here can be put back there
    // unchanged. It is a copy: callers may blank parts of it without touching the images.
    std::copy_n(external_.begin(), kJovConfigurationSize, block.begin() + kJovInternalSize);
    return block;
}

bool TKV6Jov1Jov3LoggerMemoryImages::ControlBit(std::uint8_t mask) const
{
    // A mask with several bits gives true as soon as one of them is set.
    return (FieldValue(JovField::ControlFlags) & mask) != 0;
}

bool TKV6Jov1Jov3LoggerMemoryImages::StatusBit(std::uint8_t mask) const
{
    return (FieldValue(JovField::StatusFlags) & mask) != 0;
}

// --- results and debug lines -------------------------------------------------------------------

void TKV6Jov1Jov3LoggerMemoryImages::SetResultCode(TKV6InterfaceResult code, const QString& text)
{
    resultCode_ = code;
    resultText_ = text;
}

void TKV6Jov1Jov3LoggerMemoryImages::SetResultWithName(const QString& name, TKV6InterfaceResult code)
{
    // Stores an empty text, so the detail of an earlier failure does not linger beside the new
    // code. This happens before the trace test, as the result must be kept whether or not tracing
    // is on.
    SetResultCode(code, QString());
    if (!CommandTraceOn())
        return;
    JovDebugLine(QStringLiteral("Set Jov1Jov3 interface result \"%1\" (%2)").arg(ResultLabel(code), name));
    // The two conversion codes report progress, not failure, so they get the plain trace line but
    // not the error line.
    if (code != KV6Result::OK && code != KV6Result::ConversionInProgress &&
        code != KV6Result::ConversionCompleted)
        JovDebugLine(QStringLiteral(" *** ERROR (%1) *** LI Error: %2").arg(name, ResultLabel(code)));
}

void TKV6Jov1Jov3LoggerMemoryImages::SetResultWithText(const QString& name, TKV6InterfaceResult code,
                                                       const QString& text)
{
    SetResultCode(code, text);
    if (!CommandTraceOn())
        return;
    JovDebugLine(
        QStringLiteral("Set Jov1Jov3 interface result \"%1-%2\" (%3)").arg(ResultLabel(code), text, name));
    // Unlike SetResultWithName, this makes no exception for the conversion codes: whatever is not
    // OK is traced as an error.
    if (code != KV6Result::OK)
        JovDebugLine(
            QStringLiteral(" *** ERROR (%1) *** LI Error: %2 (%3)").arg(name, ResultLabel(code), text));
}

void TKV6Jov1Jov3LoggerMemoryImages::ClearResult()
{
    SetResultCode(KV6Result::OK, QString());
}

void TKV6Jov1Jov3LoggerMemoryImages::SetResultOK(const QString& name)
{
    SetResultCode(KV6Result::OK, QString());
    if (CommandTraceOn())
        JovDebugLine(QStringLiteral("Set Jov1Jov3 interface result OK (%1)").arg(name));
}

void TKV6Jov1Jov3LoggerMemoryImages::ResetResult()
{
    // Starts from a failure code, so an operation that ends without setting a result is not taken
    // for a success.
    SetResultCode(KV6Result::UnknownError, QString());
}

QString TKV6Jov1Jov3LoggerMemoryImages::GetResultText() const
{
    // The wording comes from the code alone; the detail given to SetResultWithText is kept apart
    // in resultText_.
    return kvw::ResultText(resultCode_);
}

void TKV6Jov1Jov3LoggerMemoryImages::JovDebugLine(const QString& text) const
{
    // Without a port the data is labelled as coming from a file. The width of -2 pads the port
    // number on the right, so lines for COM3 and COM12 stay aligned.
    if (port_)
        ODSLogText(QStringLiteral("Jov3   : (COM%1) %2").arg(port_->GetCOMNumber(), -2).arg(text));
    else
        ODSLogText(QStringLiteral("Jov3   : (KV File) %1").arg(text));
}

void TKV6Jov1Jov3LoggerMemoryImages::JovDebugFormat(const QString& format, const FormatArgs& args) const
{
    JovDebugLine(SafeFormatFS(format, args, formatSettings_));
}

void TKV6Jov1Jov3LoggerMemoryImages::JovTimeoutLine(const QString& text) const
{
    JovDebugLine(QStringLiteral("Timeout: %1").arg(text));
}

// --- plain getters -----------------------------------------------------------------------------

std::uint32_t TKV6Jov1Jov3LoggerMemoryImages::GetSerialNumber() const
{
    return FieldValue(JovField::SerialNumber);
}

QString TKV6Jov1Jov3LoggerMemoryImages::GetSerialNumberText() const
{
    return LoggerSerialNumberText(GetSerialNumber());
}

QString TKV6Jov1Jov3LoggerMemoryImages::GetOwner() const
{
    return ShortTextFromBytes8(FieldBytes(JovField::Owner).first<8>());
}

bool TKV6Jov1Jov3LoggerMemoryImages::GetLoggerLocked() const
{
    // Only the exact value 1 means locked; other nonzero values count as unlocked.
    return FieldValue(JovField::Locked) == 1;
}

int TKV6Jov1Jov3LoggerMemoryImages::GetDesignatedUseMode() const
{
    return ClassifyKernelByte(static_cast<std::uint8_t>(FieldValue(JovField::FactoryResetNeeded)));
}

int TKV6Jov1Jov3LoggerMemoryImages::GetRefurbishCount() const
{
    // The field holds a character, not a number, so it has to be converted from its digit.
    return DigitCharToValue(QChar(static_cast<char16_t>(FieldValue(JovField::RefurbishCount))));
}

std::int32_t TKV6Jov1Jov3LoggerMemoryImages::GetTSN() const
{
    // Returned in place of a number when the digits cannot be read, so callers must test for it
    // before using the result as a serial.
    constexpr std::int32_t kUnreadable = 99999999;
    const QString text = TSNFieldToText(FieldBytes(JovField::TSN).first<12>());
    // Skips the first four characters of the field's text and takes up to eight after them:
    // "ABCD00012345" gives 12345. Eight digits reach at most 99999999, which fits an int32, so
    // toInt cannot overflow.
    const QString digits = text.mid(4, 8).trimmed();
    // Decimal digits only: no sign and no other number forms.
    if (digits.isEmpty() ||
        !std::all_of(digits.begin(), digits.end(), [](QChar c) { return IsDigitChar(c); }))
        return kUnreadable;
    return digits.toInt();
}

std::uint8_t TKV6Jov1Jov3LoggerMemoryImages::GetCaseID() const
{
    return static_cast<std::uint8_t>(FieldValue(JovField::CaseID));
}

std::uint8_t TKV6Jov1Jov3LoggerMemoryImages::GetSensorConfiguration() const
{
    const auto value = FieldValue(JovField::SensorConfiguration);
    // Values 0 to 2 pass through and anything higher becomes 10. GetLoggedParameter and
    // LoggerHasParameter know only 0 and 1, so 2 and 10 both leave a logger without a measured
    // parameter.
    return value > 2 ? 10 : static_cast<std::uint8_t>(value);
}

std::uint8_t TKV6Jov1Jov3LoggerMemoryImages::GetTemperatureSensor(int channel) const
{
    // Temperature belongs to channel 1 alone. Other channels report no sensor, and the cap below
    // folds stored values above kSensorTypeNone into that same answer.
    if (channel != 1)
        return kSensorTypeNone;
    return std::min<std::uint8_t>(static_cast<std::uint8_t>(FieldValue(JovField::TemperatureSensor)),
                                  kSensorTypeNone);
}

std::uint8_t TKV6Jov1Jov3LoggerMemoryImages::GetHumiditySensor(int channel) const
{
    // The counterpart of GetTemperatureSensor: humidity belongs to channel 2 alone, and both a
    // wrong channel and too high a stored value end as unknown.
    if (channel != 2)
        return kHumiditySensorUnknown;
    return std::min<std::uint8_t>(static_cast<std::uint8_t>(FieldValue(JovField::HumiditySensor)),
                                  kHumiditySensorUnknown);
}

std::uint8_t TKV6Jov1Jov3LoggerMemoryImages::GetLoggerGrade() const
{
    return std::min<std::uint8_t>(static_cast<std::uint8_t>(FieldValue(JovField::LoggerGrade)), 4);
}

std::uint8_t TKV6Jov1Jov3LoggerMemoryImages::GetVariant() const
{
    return std::min<std::uint8_t>(static_cast<std::uint8_t>(FieldValue(JovField::Variant)), 5);
}

TKV6LoggerMode TKV6Jov1Jov3LoggerMemoryImages::GetLoggerMode() const
{
    switch (FieldValue(JovField::LoggerMode)) {
    case 0:
        return KV6LoggerMode::Ready;
    case 1:
        return KV6LoggerMode::StartDelay;
    case 2:
        return KV6LoggerMode::Logging;
    case 3:
        return KV6LoggerMode::Stopped;
    default:
        return KV6LoggerMode::Unknown;
    }
}

std::uint8_t TKV6Jov1Jov3LoggerMemoryImages::GetLoggingMode() const
{
    const auto bits = FieldValue(JovField::LoggingMode) & 0x03;
    // Only the low two bits count, and 0 is read as 1, so the result is 1, 2 or 3. A stored 0x07
    // gives 3, and 0x04 gives 1.
    return bits == 2 || bits == 3 ? static_cast<std::uint8_t>(bits) : 1;
}

int TKV6Jov1Jov3LoggerMemoryImages::GetMemorySize() const
{
    // Up to 255 pages can be claimed; the image, like the largest logger, holds 128.
    return std::min(static_cast<int>(FieldValue(JovField::MemoryPages)) * 256, kJovExternalSize);
}

int TKV6Jov1Jov3LoggerMemoryImages::GetLoggerCapacity() const
{
    return std::max(GetMemorySize() - 255, 0);
}

int TKV6Jov1Jov3LoggerMemoryImages::GetSampleCapacityForLoggingMode(int mode) const
{
    const int size = GetMemorySize();
    // Without this test a size of 0 would give a negative capacity below. Memory that ends at or
    // before the sample area holds no samples.
    if (size <= kSampleMemoryStart)
        return 0;
    // Mode 3 spends two bytes per sample, other modes one, and each count has one sample beyond
    // the area itself. With 128 pages, 32768 bytes, mode 3 gives 32512 / 2 + 1 = 16257 and the
    // others 32768 - 255 = 32513.
    return mode == 3 ? (size - kSampleMemoryStart) / 2 + 1 : size - 255;
}

int TKV6Jov1Jov3LoggerMemoryImages::GetSampleCapacity() const
{
    return GetSampleCapacityForLoggingMode(GetLoggingMode());
}

int TKV6Jov1Jov3LoggerMemoryImages::GetTotalTrips() const
{
    return static_cast<int>(FieldValue(JovField::TotalTrips));
}

std::uint32_t TKV6Jov1Jov3LoggerMemoryImages::GetTotalSamples() const
{
    return NegateBytes32(FieldValue(JovField::LifetimeSamples));
}

TDateTime TKV6Jov1Jov3LoggerMemoryImages::GetSamplePeriod() const
{
    return TwoSecondUnits16ToDateTime(static_cast<std::uint16_t>(FieldValue(JovField::SamplePeriod)));
}

TDateTime TKV6Jov1Jov3LoggerMemoryImages::GetTimeTillNextSample() const
{
    return TwoSecondUnits16ToDateTime(static_cast<std::uint16_t>(FieldValue(JovField::TimeTillNextSample)));
}

int TKV6Jov1Jov3LoggerMemoryImages::GetAlarmDelay(int channel) const
{
    // Both channels share one stored delay, so they always report the same value.
    return channel == 1 || channel == 2 ? static_cast<int>(FieldValue(JovField::AlarmDelay)) : 0;
}

bool TKV6Jov1Jov3LoggerMemoryImages::GetSREEnable(int channel) const
{
    return (channel == 1 || channel == 2) && ControlBit(JovControl::SREEnable);
}

bool TKV6Jov1Jov3LoggerMemoryImages::GetUpperLimitExceeded(int channel) const
{
    return channel == 1 ? StatusBit(JovStatus::UpperTExceeded)
                        : channel == 2 && StatusBit(JovStatus::UpperHExceeded);
}

bool TKV6Jov1Jov3LoggerMemoryImages::GetLowerLimitExceeded(int channel) const
{
    return channel == 1 ? StatusBit(JovStatus::LowerTExceeded)
                        : channel == 2 && StatusBit(JovStatus::LowerHExceeded);
}

std::uint8_t TKV6Jov1Jov3LoggerMemoryImages::GetSafeRangeStatus(int channel) const
{
    constexpr std::uint8_t kNotYetEntered = 9;
    constexpr std::uint8_t kEntered = 10;
    if (channel != 1 && channel != 2)
        return 0;
    // One status bit serves both channels. The results 9 and 10 tell "not yet entered" from
    // "entered", while 0 is kept for a channel that does not exist.
    return StatusBit(JovStatus::SafeRangeEntered) ? kEntered : kNotYetEntered;
}

double TKV6Jov1Jov3LoggerMemoryImages::GetMinLoggedValue(int channel) const
{
    return channel == 1 ? SensorMinimumTemperature(GetTemperatureSensor(1)) : 0.0;
}

double TKV6Jov1Jov3LoggerMemoryImages::GetMaxLoggedValue(int channel) const
{
    if (channel == 1)
        return SensorMaximumTemperature(GetTemperatureSensor(1));
    return channel == 2 ? 100.0 : 0.0;
}

double TKV6Jov1Jov3LoggerMemoryImages::GetSensorRangeMaximum(int channel) const
{
    // Goes through GetTemperatureSensor, so a channel other than 1 gets the range belonging to
    // kSensorTypeNone. For humidity on channel 2 use GetMaxLoggedValue, which answers 100.
    return SensorMaximumTemperature(GetTemperatureSensor(channel));
}

double TKV6Jov1Jov3LoggerMemoryImages::GetSensorRangeMinimum(int channel) const
{
    return SensorMinimumTemperature(GetTemperatureSensor(channel));
}

std::uint8_t TKV6Jov1Jov3LoggerMemoryImages::GetLoggedParameter(int channel) const
{
    const std::uint8_t configuration = GetSensorConfiguration();
    // The result is the parameter kind, 1 for temperature and 2 for humidity, numbered as in
    // LoggerHasParameter and GetCalibrationPoints; 0 means the channel measures nothing.
    // Configuration 0 has temperature only, configuration 1 has both.
    if (channel == 1)
        return configuration == 0 || configuration == 1 ? 1 : 0;
    if (channel == 2)
        return configuration == 1 ? 2 : 0;
    return 0;
}

bool TKV6Jov1Jov3LoggerMemoryImages::LoggerHasParameter(int kind) const
{
    switch (GetSensorConfiguration()) {
    case 0:
        return kind == 1;
    case 1:
        return kind == 1 || kind == 2;
    default:
        return false;
    }
}

bool TKV6Jov1Jov3LoggerMemoryImages::GetInternalError(int channel) const
{
    // The saturation flags come from the last successful DecodeJovSamples and are cleared by
    // ClearSamples, so false may also mean that nothing has been decoded. The channel test comes
    // first because it guards the array index.
    return (channel == 1 || channel == 2) && saturation_[static_cast<std::size_t>(channel - 1)].internalError;
}

bool TKV6Jov1Jov3LoggerMemoryImages::GetMaximumSaturation(int channel) const
{
    return (channel == 1 || channel == 2) && saturation_[static_cast<std::size_t>(channel - 1)].maximum;
}

bool TKV6Jov1Jov3LoggerMemoryImages::GetMinimumSaturation(int channel) const
{
    return (channel == 1 || channel == 2) && saturation_[static_cast<std::size_t>(channel - 1)].minimum;
}

TDynamicArrayOfDouble TKV6Jov1Jov3LoggerMemoryImages::GetSamples(int channel) const
{
    if (channel != 1 && channel != 2)
        return {};
    TDynamicArrayOfDouble samples = channel == 1 ? temperatureSamples_ : humiditySamples_;
    // Works on a copy, so the stored series keeps its first sample and repeated calls do not
    // shorten it further. When the rule applies, index 0 of the result is the second decoded
    // sample.
    if (FirstSampleRuleApplies() && !samples.empty())
        samples.erase(samples.begin());
    return samples;
}

std::uint32_t TKV6Jov1Jov3LoggerMemoryImages::GetPassPhraseDigest() const
{
    return FieldValue(JovField::Digest);
}

QString TKV6Jov1Jov3LoggerMemoryImages::GetUserData() const
{
    QStringList lines;
    for (int line = 0; line < kUserDataLines; ++line) {
        const auto bytes = std::span<const std::uint8_t>(external_).subspan(
            JovField::UserData.offset + static_cast<std::size_t>(line * kUserDataLineLength),
            kUserDataLineLength);
        QString text =
            FromWindows1252(QByteArray(reinterpret_cast<const char*>(bytes.data()), kUserDataLineLength));
        // Strips trailing spaces, NULs and other control characters that fill up a line. Leading
        // blanks stay, and a line left empty is still added, so the position of each line is kept.
        while (!text.isEmpty() && text.back().unicode() <= 32)
            text.chop(1);
        lines << text;
    }
    return LinesToCommaText(lines.join(u'\r'));
}

double TKV6Jov1Jov3LoggerMemoryImages::GetUpperLimit(int channel) const
{
    // Temperature limits are signed hundredths of a degree: 0xFF38 is -200 and gives -2.0. The
    // cast to int16 is what keeps limits below zero negative.
    if (channel == 1)
        return static_cast<std::int16_t>(FieldValue(JovField::UpperTLimit)) / 100.0;
    // Humidity limits are stored in half percents, so 130 gives 65.0 before correction. Unlike the
    // temperature limit, this one passes through the calibration and therefore depends on
    // PrepareCorrectionTables.
    if (channel == 2)
        return CorrectHumidity(FieldValue(JovField::UpperHLimit) / 2.0);
    return 0.0;
}

double TKV6Jov1Jov3LoggerMemoryImages::GetLowerLimit(int channel) const
{
    if (channel == 1)
        return static_cast<std::int16_t>(FieldValue(JovField::LowerTLimit)) / 100.0;
    if (channel == 2)
        return CorrectHumidity(FieldValue(JovField::LowerHLimit) / 2.0);
    return 0.0;
}

void TKV6Jov1Jov3LoggerMemoryImages::GetCalibrationPoints(int kind, TKV6CalibrationPoints& points) const
{
    // Cleared before the kind is checked, so an unknown kind leaves an empty list rather than the
    // caller's old points.
    points.clear();
    const bool temperature = kind == 1;
    if (kind != 1 && kind != 2)
        return;
    const TJovField& field = temperature ? JovField::TemperaturePoints : JovField::HumidityPoints;
    for (std::size_t k = 0; k < field.size / 4u; ++k) {
        // Describes one four-byte slot inside the larger field, so that FieldValue can read it
        // like any other field.
        const TJovField one{field.memory, static_cast<std::uint16_t>(field.offset + 4 * k), 4, ""};
        const std::uint32_t point = FieldValue(one);
        const bool valid =
            temperature ? IsValidTemperatureCalibrationPoint(point) : IsValidHumidityCalibrationPoint(point);
        // A point packs two signed hundredths: 0x09C409D8 gives 25.20 from the low half and 25.00
        // from the high half. Invalid slots are skipped, so an index in the list need not match
        // the slot number.
        if (valid)
            points.push_back({0.0, static_cast<std::int16_t>(point & 0xFFFF) / 100.0,
                              static_cast<std::int16_t>(point >> 16) / 100.0});
    }
}

// --- calibration -------------------------------------------------------------------------------

void TKV6Jov1Jov3LoggerMemoryImages::PrepareCorrectionTables()
{
    TTemperatureCalibrationPoints temperature{};
    THumidityCalibrationPoints humidity{};
    for (std::size_t k = 0; k < temperature.size(); ++k)
        temperature[k] = FieldValue({TJovMemory::Internal, static_cast<std::uint16_t>(66 + 4 * k), 4, ""});
    for (std::size_t k = 0; k < humidity.size(); ++k)
        humidity[k] = FieldValue({TJovMemory::Internal, static_cast<std::uint16_t>(78 + 4 * k), 4, ""});
    // The check result decides whether the correction methods use the tables at all. It is a
    // snapshot like the tables: changing calibration fields or loading another block has no effect
    // on corrections until this method runs again.
    calibrationCheck_ = SumCalibrationPoints(temperature, humidity,
                                             static_cast<std::uint16_t>(FieldValue(JovField::CheckWord)));
    BuildTemperatureCorrectionTable(temperature, temperatureCorrection_);
    BuildHumidityCorrectionTable(humidity, humidityCorrection_);
}

double TKV6Jov1Jov3LoggerMemoryImages::CorrectTemperature(double value) const
{
    // With a failed check word or no temperature points the value passes unchanged, so
    // uncalibrated readings stay usable.
    if (!CalibrationCheckWordOK(calibrationCheck_) || !HasTemperatureCalibrationPoints(calibrationCheck_))
        return value;
    return value + TemperatureCorrectionAt(temperatureCorrection_, value);
}

double TKV6Jov1Jov3LoggerMemoryImages::UncorrectTemperature(double value) const
{
    if (!CalibrationCheckWordOK(calibrationCheck_) || !HasTemperatureCalibrationPoints(calibrationCheck_))
        return value;
    // Subtracts the correction found at the corrected value, since the raw one is not known. This
    // returns the exact raw value where the table gives the same correction at both points.
    return value - TemperatureCorrectionAt(temperatureCorrection_, value);
}

double TKV6Jov1Jov3LoggerMemoryImages::CorrectHumidity(double value) const
{
    if (CalibrationCheckWordOK(calibrationCheck_) && HasHumidityCalibrationPoints(calibrationCheck_))
        value += HumidityCorrectionAt(humidityCorrection_, value);
    // The clamp applies even without a usable calibration: an uncorrected limit byte of 255 means
    // 127.5 and comes out as 105.
    return std::clamp(value, kHumidityCorrectedLow, kHumidityCorrectedHigh);
}

double TKV6Jov1Jov3LoggerMemoryImages::UncorrectHumidity(double value) const
{
    if (CalibrationCheckWordOK(calibrationCheck_) && HasHumidityCalibrationPoints(calibrationCheck_))
        value -= HumidityCorrectionAt(humidityCorrection_, value);
    return std::clamp(value, kHumidityCorrectedLow, kHumidityCorrectedHigh);
}

// --- samples -----------------------------------------------------------------------------------

void TKV6Jov1Jov3LoggerMemoryImages::ClearSamples()
{
    temperatureSamples_.clear();
    humiditySamples_.clear();
    markers_.clear();
    runCounters_ = {};
    saturation_ = {};
}

TKV6InterfaceResult TKV6Jov1Jov3LoggerMemoryImages::DecodeJovSamples()
{
    // Cleared before any test, so a logger in the wrong mode or a failed decode cannot leave
    // samples of an earlier reading behind. The outcome is only returned; resultCode_ is left for
    // the caller to set.
    ClearSamples();
    if (!IsRunning())
        return kJovNoSamplesInThisMode;
    TJovSampleDecodeInput input;
    input.memory = external_;
    input.memorySize = static_cast<int>(FieldValue(JovField::MemoryPages)) * 256;
    input.writePointer = WritePointer();
    input.full = GetFull();
    input.loggingMode = GetLoggingMode();
    // The first temperature is a signed count and the first humidity an unsigned one, so the two
    // casts must not be exchanged.
    input.firstTemperatureCount = static_cast<std::int16_t>(FieldValue(JovField::FirstTemperature));
    input.firstHumidityCount = static_cast<std::uint16_t>(FieldValue(JovField::FirstHumidity));
    input.temperatureSensor = GetTemperatureSensor(1);
    // Version bytes from 213 upward select humidity kind 1, and 212 and below kind 0.
    input.humidityKind = versionByte_ > 212 ? 1 : 0;
    // The decoder applies calibration through these callbacks. They capture this object and read
    // its current tables, which must therefore belong to the images being decoded.
    input.correctTemperature = [this](double x) { return CorrectTemperature(x); };
    input.correctHumidity = [this](double x) { return CorrectHumidity(x); };
    TJovSampleDecodeResult result = DecodeJovSampleMemory(input);
    // Members are filled only after this test, so a failed decode gives no partial series.
    if (result.code != KV6Result::OK)
        return result.code;
    temperatureSamples_ = std::move(result.temperature);
    humiditySamples_ = std::move(result.humidity);
    markers_ = std::move(result.markers);
    runCounters_ = result.runCounters;
    for (std::size_t c = 0; c < saturation_.size(); ++c)
        saturation_[c] = {result.saturation[c].internalError, result.saturation[c].maximum,
                          result.saturation[c].minimum};
    return KV6Result::OK;
}

// --- packing and dumps -------------------------------------------------------------------------

QString TKV6Jov1Jov3LoggerMemoryImages::GetMetaData() const
{
    TJovImageBlock block = ImageBlock();
    // The digest lies in the external part, hence the added internal size. It is zeroed in the
    // copy only, so the packed text omits it while the image still holds it.
    std::fill_n(block.begin() + kJovInternalSize + JovField::Digest.offset, JovField::Digest.size, 0);
    return PackMemoryImageToText(block.data(), block.size());
}

QString TKV6Jov1Jov3LoggerMemoryImages::GetMetaDataDump() const
{
    QString dump;
    FormatJov1Jov3ImagesHexDump(ImageBlock(), dump);
    return dump;
}

void UnpackJov1Jov3ImagesFromText(const QString& text, TJovImageBlock& block)
{
    // Zeroed first because the text may unpack to fewer bytes than a block: the rest then reads as
    // 0 instead of old content. Surplus bytes are cut off by the copy below.
    block.fill(0);
    const QByteArray bytes = UnpackMemoryImageFromText(text);
    std::copy_n(bytes.constData(), std::min<qsizetype>(bytes.size(), kJovImageBlockSize), block.begin());
}

void FormatJov1Jov3ImagesHexDump(const TJovImageBlock& block, QString& text)
{
    // The pass-phrase digest never reaches a dump.
    TJovImageBlock shown = block;
    std::fill_n(shown.begin() + kJovInternalSize + JovField::Digest.offset, JovField::Digest.size, 0);
    auto lines = [&shown](int first, int count) {
        QString part;
        for (int line = 0; line < count; ++line) {
            // Addresses count from 0000 within each part, not through the whole block, so the
            // second line of either part starts with 0010.
            part += QStringLiteral("%1  ").arg(line * 16, 4, 16, QLatin1Char('0'));
            for (int k = 0; k < 16; ++k)
                part += QStringLiteral("%1 ").arg(shown[static_cast<std::size_t>(first + line * 16 + k)], 2,
                                                  16, QLatin1Char('0'));
            part += QStringLiteral("\r\n");
        }
        return part;
    };
    // The internal part comes first, then an empty line, then the configuration. Only full rows of
    // 16 bytes are printed, so both sizes need to be multiples of 16 for the dump to be complete.
    text = lines(0, kJovInternalSize / 16) + QStringLiteral("\r\n") +
           lines(kJovInternalSize, kJovConfigurationSize / 16);
}

} // namespace kvw
