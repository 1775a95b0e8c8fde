// Setters of the Jov memory images: they change the images only; the engine writes them.

#include "foundation/Rounding.h"
#include "foundation/StringUtilities.h"
#include "foundation/TimingUtilities.h"
#include "foundation/Windows1252.h"
#include "loggercomms/jov/KV6Jov1Jov3LoggerMemoryImages.h"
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

constexpr int kUserDataLines = 5;
constexpr int kUserDataLineLength = 40;
constexpr std::int64_t kShortestSpanSeconds = 2;
// 131070 seconds are 65535 units of two seconds, the most a 16-bit field can hold. The same span
// in days, 131070 / 86400, is written out below for the range text and must change with it.
constexpr std::int64_t kLongestSpanSeconds = 131070;
constexpr TDateTime kLongestSpanDays = 1.5170139;

bool IsValidTwoSecondSpan(TDateTime span)
{
    // Rejects NaN, infinity and huge values before rounding, so that the conversion to whole
    // seconds cannot overflow.
    if (!std::isfinite(span) || std::abs(span) > 1.0e6)
        return false;
    const std::int64_t seconds = Round(span * kSecondsPerDay);
    // The span is rounded to whole seconds first: 60.4 seconds passes as 60, while 61 is refused
    // because the logger counts in steps of two.
    return seconds >= kShortestSpanSeconds && seconds <= kLongestSpanSeconds && seconds % 2 == 0;
}

QString SpanRangeText(TDateTime span, bool multipleNote)
{
    QString text =
        QStringLiteral("%1: Valid range is %2 to %3")
            .arg(CompactDurationText(span), CompactDurationText(kShortestSpanSeconds / kSecondsPerDay),
                 CompactDurationText(kLongestSpanDays));
    if (multipleNote)
        text += QStringLiteral(", and value must be a multiple of 2 seconds");
    return text;
}

} // namespace

bool IsValidJovSamplePeriod(TDateTime span)
{
    return IsValidTwoSecondSpan(span);
}

bool IsValidJovStartDelay(TDateTime span)
{
    return IsValidTwoSecondSpan(span);
}

QString JovSpanRangeText(TDateTime span, bool multipleNote)
{
    return SpanRangeText(span, multipleNote);
}

void TKV6Jov1Jov3LoggerMemoryImages::ClearControlFlags()
{
    SetFieldValue(JovField::ControlFlags, 0);
}

void TKV6Jov1Jov3LoggerMemoryImages::SetControlFlag(std::uint8_t mask, int on)
{
    const std::uint32_t flags = FieldValue(JovField::ControlFlags);
    // Only the value 1 sets the flag; any other value clears it. The other flags in the byte are
    // kept.
    SetFieldValue(JovField::ControlFlags, on == 1 ? flags | mask : flags & ~static_cast<std::uint32_t>(mask));
}

void TKV6Jov1Jov3LoggerMemoryImages::SetSREEnable(int channel, int on)
{
    const std::uint8_t mode = GetLoggingMode();
    // Both channels share one flag, and the logging mode decides which of them may set it: channel
    // 1 in modes 1 and 3, channel 2 in mode 2. Other calls are ignored, so the mode must be set
    // first.
    if ((channel == 1 && (mode == 1 || mode == 3)) || (channel == 2 && mode == 2))
        SetControlFlag(JovControl::SREEnable, on);
}

void TKV6Jov1Jov3LoggerMemoryImages::SetAlarmDelay(int channel, int value)
{
    if (channel == 1)
        SetFieldValue(JovField::AlarmDelay, static_cast<std::uint8_t>(value));
}

void TKV6Jov1Jov3LoggerMemoryImages::SetLoggingMode(int mode)
{
    std::uint32_t bits = 0;
    switch (mode) {
    case 1:
        bits = 0x00;
        break;
    case 2:
        bits = 0x02;
        break;
    case 3:
        bits = 0x03;
        break;
    default:
        // An unknown mode leaves the image as it was, without an error for the caller.
        return;
    }
    // The mode takes the lowest two bits and the rest of the field must survive: 0x41 with mode 2
    // becomes 0x42.
    SetFieldValue(JovField::LoggingMode, (FieldValue(JovField::LoggingMode) & ~0x03u) | bits);
}

void TKV6Jov1Jov3LoggerMemoryImages::SetFactoryResetNeeded(std::uint8_t value)
{
    SetFieldValue(JovField::FactoryResetNeeded, value);
}

void TKV6Jov1Jov3LoggerMemoryImages::SetRefurbishCount(int count)
{
    // The count is stored as one ASCII digit, so it is held within 0 to 9; a count of 12 is stored
    // as '9'.
    SetFieldValue(JovField::RefurbishCount, static_cast<std::uint32_t>('0' + std::clamp(count, 0, 9)));
}

void TKV6Jov1Jov3LoggerMemoryImages::SetProgrammedRecalExpiryUTCDate(TDateTime date)
{
    SetFieldValue(JovField::ProgrammedRecalExpiry, DateTimeToMinutes2010(date));
}

void TKV6Jov1Jov3LoggerMemoryImages::SetUserData(const QString& commaText)
{
    for (int line = 1; line <= kUserDataLines; ++line) {
        // Windows-1252 uses one byte per character, so a line padded to 40 characters fills its 40
        // bytes. The copy below reads exactly 40 bytes, so the padding must not be dropped.
        const QByteArray bytes = ToWindows1252(PadText40(GetCommaTextField(commaText, line)));
        auto field = External().subspan(JovField::UserData.offset +
                                            static_cast<std::size_t>((line - 1) * kUserDataLineLength),
                                        kUserDataLineLength);
        std::copy_n(bytes.constData(), kUserDataLineLength, field.begin());
    }
}

bool TKV6Jov1Jov3LoggerMemoryImages::SetSamplePeriod(TDateTime span)
{
    // A refused span leaves the image unchanged and the reason in the result, so the caller should
    // test the return value before the engine writes the images.
    if (!IsValidJovSamplePeriod(span)) {
        SetResultWithText(QStringLiteral("SetSamplePeriod"), 84, SpanRangeText(span, true));
        return false;
    }
    SetFieldValue(JovField::SamplePeriod, DateTimeToTwoSecondUnits16(span));
    ClearResult();
    return true;
}

bool TKV6Jov1Jov3LoggerMemoryImages::SetStartDelayOK(TDateTime span)
{
    if (!IsValidJovStartDelay(span)) {
        SetResultWithText(QStringLiteral("SetStartDelay"), 83, SpanRangeText(span, true));
        return false;
    }
    const std::uint16_t units = DateTimeToTwoSecondUnits16(span);
    // Both fields get the full delay, 150 units for 5 minutes. GetStartDelay reads the first in
    // Ready mode and the saved copy once the first is counting down.
    SetFieldValue(JovField::StartDelay, units);
    SetFieldValue(JovField::SavedStartDelay, units);
    // A delay and a start date exclude each other, so setting the delay turns the start date off.
    SetControlFlag(JovControl::StartOnDateTime, 0);
    SetResultOK(QStringLiteral("SetStartDelayOK"));
    return true;
}

void TKV6Jov1Jov3LoggerMemoryImages::SetStartOnUTCDateTimeEx(TDateTime date)
{
    // The date is stored relative to activation, so it is right only for the activation date of
    // the current image.
    SetFieldValue(JovField::StartOnDateTime,
                  DateTimeToByteNegatedTwoSecondUnits32(date - GetLDSDateOfActivation()));
    SetControlFlag(JovControl::StartOnDateTime, 1);
}

bool TKV6Jov1Jov3LoggerMemoryImages::SetStartOnDateTimeParametersOK(bool enable, TDateTime date,
                                                                    TDateTime delay)
{
    if (enable) {
        SetControlFlag(JovControl::StartOnDateTime, 1);
        SetStartOnUTCDateTimeEx(date);
        SetResultOK(QStringLiteral("SetStartOnDateTimeParametersOK (SATAD=on)"));
        return true;
    }
    // The start date is switched off before the delay is checked, so it stays off even if the
    // delay is then refused.
    SetControlFlag(JovControl::StartOnDateTime, 0);
    return SetStartDelayOK(delay);
}

void TKV6Jov1Jov3LoggerMemoryImages::SetUpperLimit(int channel, double value)
{
    if (channel == 1) {
        // The limit is kept in two forms: a bridge count to compare with the sensor and the
        // temperature in hundredths. The correction is undone first because the count describes
        // the uncorrected sensor. Set the sensor type and correction beforehand, since a later
        // change does not update the stored count.
        const double ohms = TemperatureToResistance(GetTemperatureSensor(1), UncorrectTemperature(value));
        SetFieldValue(JovField::UpperTLimitCount,
                      static_cast<std::uint16_t>(JovResistanceToBridgeCount(ohms)));
        // The cast keeps the bits of a negative value: -5.25 degrees is -525 hundredths and is
        // stored as 65011.
        SetFieldValue(JovField::UpperTLimit, static_cast<std::uint16_t>(RealToInt16Hundredths(value)));
    } else if (channel == 2) {
        SetFieldValue(JovField::UpperHLimit, RealToHalfUnitsByte(UncorrectHumidity(value)));
    }
}

void TKV6Jov1Jov3LoggerMemoryImages::SetLowerLimit(int channel, double value)
{
    if (channel == 1) {
        const double ohms = TemperatureToResistance(GetTemperatureSensor(1), UncorrectTemperature(value));
        SetFieldValue(JovField::LowerTLimitCount,
                      static_cast<std::uint16_t>(JovResistanceToBridgeCount(ohms)));
        SetFieldValue(JovField::LowerTLimit, static_cast<std::uint16_t>(RealToInt16Hundredths(value)));
    } else if (channel == 2) {
        // Humidity has a single form in half units, so 45.5 is stored as 91.
        SetFieldValue(JovField::LowerHLimit, RealToHalfUnitsByte(UncorrectHumidity(value)));
    }
}

void TKV6Jov1Jov3LoggerMemoryImages::SetJov1Jov3PassPhrase(const QString& text)
{
    // The phrase and its digest stay out of the debug log: only the outcome and the length show.
    const QString who = QStringLiteral("SetJov1Jov3PassPhrase (%1 characters)").arg(text.size());
    // Blank is tested before validity because it is a request to clear the digest, while an
    // invalid phrase must leave the present digest in place.
    if (PassPhraseIsBlank(text)) {
        SetFieldValue(JovField::Digest, 0);
        JovDebugLine(who + QStringLiteral(": Passphrase is blank. Digest set to 0000h"));
        return;
    }
    std::uint32_t digest = 0;
    if (ValidatePassPhrase(text) != QStringLiteral("OK")) {
        JovDebugLine(who + QStringLiteral(": Passphrase is invalid. Digest not assigned"));
        return;
    }
    // The digest is computed into a local variable and stored only on success, so a failure does
    // not overwrite the field. The caller gets no return value; the outcome shows in the debug
    // log.
    if (!PassPhraseDigest32(text, digest)) {
        JovDebugLine(who + QStringLiteral(": Digest could not be computed. Digest not assigned"));
        return;
    }
    SetFieldValue(JovField::Digest, digest);
    JovDebugLine(who + QStringLiteral(": Passphrase is valid. Digest set"));
}

} // namespace kvw
