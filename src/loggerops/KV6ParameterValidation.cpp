/*
 * Judges one record of the dialog's values in two ways: ValidateParameters collects the failures
 * that stand against a write, while ParameterWarningFor picks a single text to show during
 * editing. Both take a channel's bounds from ChannelLimitRange, so a change there moves the
 * refusal, the warning and the clamp message together. The record is only read and no state is
 * kept between calls; the current time arrives as NowUTC instead of being fetched here.
 * ConfirmProgramming and ConfirmAlarmingLimits are the exception, as they put a question to the
 * user, the latter about limits that AlarmingLimitLines has listed.
 */
#include "loggerops/KV6ParameterValidation.h"

#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/TimingUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "foundation/UserInterfacePresenter.h"
#include "foundation/kwmessage.h"
#include "loggercomms/KV6PassPhraseRoutines.h"
#include "loggerops/KV6RecalibrationExpiryOperations.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/Kwformat.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kvw {

namespace {

// Periods are compared with a millisecond's tolerance: a period arrives as a fraction of a day.
constexpr double kPeriodToleranceSeconds = 0.001;
// Limits closer than this to a sensor's end cannot be told from the end by the logger.
constexpr double kSensorMargin = 5.0;
// Limits are kept in single precision by the entry controls.
constexpr double kLimitTolerance = 0.001;
// Resolution steps between the lowest and the highest temperature of a Yolt range; at 0.2 per step
// the range spans 50.6 degrees.
constexpr int kYoltSteps = 253;
// Stands in when the resolution text cannot be read as a number; it is given in the unit shown,
// not always in Celsius.
constexpr double kDefaultResolution = 0.2;
constexpr double kDaysAheadWarning = 365.0;
// Major and release must both match, and the class must be Jov1Jov3, before the limit delay notice
// is given.
constexpr int kLimitedFirmwareMajor = 3;
constexpr int kLimitedFirmwareRelease = 10;
// The entry's bounds where the logger declares no range for a temperature channel.
constexpr double kWidestTemperatureLimit = 1000.0;
constexpr double kHumidityMaximum = 100.0;

bool IsJov(TKV6LoggerClass c)
{
    return c == KV6LoggerClass::Jov1Jov3 || c == KV6LoggerClass::Jov3a;
}

// The tolerance widens both ends: with a minimum of 2, a period of 1.9995 s that lost a little as
// a fraction of a day still passes, while 1.998 s does not. A NaN fails both comparisons and so
// counts as outside.
bool Within(double value, const TPeriodRange& range)
{
    return value >= range.Minimum - kPeriodToleranceSeconds && value <= range.Maximum + kPeriodToleranceSeconds;
}

// Mode 5 belongs to this test and to the channel 3 test alike, because it logs both temperatures.
// A mode outside 1 to 5 matches neither.
bool LogsChannel1Temperature(int mode)
{
    return mode == 1 || mode == 3 || mode == 5;
}

bool LogsChannel3Temperature(int mode)
{
    return mode == 4 || mode == 5;
}

}  // namespace

// The one table of modes against channels, shared by the order check and by AlarmingLimitLines.
// Channel 4 falls to the default and is reported as not logged in every mode, although it has a
// name, a range and limit controls of its own.
bool LoggingModeLogsChannel(int mode, int channel)
{
    switch (channel) {
    case 1:
        return LogsChannel1Temperature(mode);
    case 2:
        return mode == 2 || mode == 3;
    case 3:
        return LogsChannel3Temperature(mode);
    default:
        return false;
    }
}

namespace {

// Adds at most one failure. The range is tested first, and the even rule is applied only to a
// period that is already in range, when the family asks for it.
void CheckSamplePeriod(const TParameterValues& v, bool even, std::vector<TValidationFailure>& out)
{
    if (!Within(v.SamplePeriodSeconds, SamplePeriodRange(v.LoggerClass))) {
        out.push_back({TranslateText(QStringLiteral("Invalid sample period"), 701), ParameterHelp::SamplePeriod,
                       TParameterControl::SamplePeriod});
        return;
    }
    if (!even)
        return;
    // The period is rounded before the remainder is taken, since fmod on the raw value would turn
    // 59.9999 into a remainder of 1.9999 and refuse it. As written, 59.9999 rounds to 60 and
    // passes, 61 leaves a remainder of 1 and is refused, and 60.5 is refused for lying half a
    // second from a whole number.
    const double whole = std::round(v.SamplePeriodSeconds);
    if (std::fabs(v.SamplePeriodSeconds - whole) > kPeriodToleranceSeconds || std::fmod(whole, 2.0) != 0.0)
        out.push_back({Translate(QStringLiteral("Sample period must be multiple of 2 seconds")),
                       ParameterHelp::SamplePeriod, TParameterControl::SamplePeriod});
}

void CheckStartDelay(const TParameterValues& v, std::vector<TValidationFailure>& out)
{
    // A start at a date uses no delay (its field is greyed): an Orvo counts the span to the date
    // where the delay goes, a Jov keeps the date apart.
    if (v.StartAtDateTime && v.LoggerClass != KV6LoggerClass::Pavo)
        return;
    // A Pavo logger gets here even with StartAtDateTime set, so its delay is always checked; the
    // other families get here only when they start by delay.
    if (!Within(v.StartDelaySeconds, StartDelayRange(v.LoggerClass)))
        out.push_back({Translate(QStringLiteral("Invalid start delay")), ParameterHelp::SamplePeriod,
                       TParameterControl::StartDelay});
}

// Compares instants on the logger clock and converts to local or display time only for the
// message. A start equal to NowUTC is accepted here, whereas StartWarning already warns about it.
void CheckStartDateAndTime(const TParameterValues& v, std::vector<TValidationFailure>& out)
{
    if (!v.StartAtDateTime)
        return;
    if (v.StartUTC < v.NowUTC) {
        // Named as the pickers read it in the display zone: a date typed other than meant shows.
        out.push_back({SafeFormat(QStringLiteral("%s (%s)"),
                                  {TranslateText(QStringLiteral("Start time and date has already passed"), 710),
                                   UTCToDisplayStampZoneText(v.StartUTC)}),
                       ParameterHelp::StartDate, TParameterControl::StartDate});
        // A start in the past is reported alone; the calibration expiry is not looked at as well.
        return;
    }
    // The expiry date is consulted only when RecalStatus is above 3; with a lower status
    // RecalExpiryUTC is ignored, so its default of 0 cannot make each start look too late.
    if (v.RecalStatus > 3 && v.StartUTC > v.RecalExpiryUTC)
        out.push_back({SafeFormat(Translate(QStringLiteral("Start time and date is past calibration expiry date of %s")),
                                  {LongDateTimeText(UTCToLocalDateTime(v.RecalExpiryUTC))}),
                       ParameterHelp::StartDate, TParameterControl::StartDate});
}

// Adds at most one failure, working from blank fields through invalid text to a difference between
// the two. The comparison comes last so that the user is first told of the field that needs
// correcting by itself.
void CheckPassPhrase(const TParameterValues& v, std::vector<TValidationFailure>& out)
{
    const bool blank1 = PassPhraseIsBlank(v.Passphrase);
    const bool blank2 = PassPhraseIsBlank(v.Confirm);
    // Two blank fields ask for no change to the logger's pass phrase, which is a valid request and
    // not an omission.
    if (blank1 && blank2)
        return;
    if (blank1 || blank2) {
        // The failure points at the blank field, as that is the one left to fill in.
        out.push_back({TranslateText(QStringLiteral("Password is not verified"), 703), ParameterHelp::NotVerified,
                       blank1 ? TParameterControl::Passphrase : TParameterControl::Confirm});
        return;
    }
    if (!PassPhraseIsValid(v.Passphrase)) {
        out.push_back({ValidatePassPhrase(v.Passphrase), ParameterHelp::PassphraseInvalid,
                       TParameterControl::Passphrase});
        return;
    }
    // Confirm is validated separately so that the failure carries its own help context and
    // control; a comparison alone could not tell which field is at fault.
    if (!PassPhraseIsValid(v.Confirm)) {
        out.push_back({ValidatePassPhrase(v.Confirm), ParameterHelp::ConfirmInvalid, TParameterControl::Confirm});
        return;
    }
    if (!SamePassPhrase(v.Passphrase, v.Confirm))
        out.push_back({TranslateText(QStringLiteral("Password and confirm are different"), 707),
                       ParameterHelp::PassphraseDifferent, TParameterControl::Confirm});
}

// Tests the upper limit against the top and the lower one against the bottom, and reports only the
// first that fails. An upper limit under the bottom is not caught here but by CheckLimitOrder:
// with bounds of -35 to 80, an upper limit of -50 lies under any lower limit that passes this
// check.
void CheckChannelLimits(const TParameterValues& v, int channel, std::vector<TValidationFailure>& out)
{
    // Channels count from 1 and the arrays from 0. The index is unchecked, so the caller must pass
    // 1 to 4.
    const auto i = std::size_t(channel - 1);
    const bool second = channel == 3;
    const TLimitRange range = ChannelLimitRange(v, channel);
    const double top = range.Maximum;
    const double bottom = range.Minimum;
    if (v.Upper[i] > top + kLimitTolerance) {
        const QString text = second ? QStringLiteral("Upper temperature (second channel) limit is above maximum range of logger (%s)")
                                    : QStringLiteral("Upper temperature limit is above maximum range of logger (%s)");
        out.push_back({SafeFormat(Translate(text), {ParameterTemperatureText(top, v.Fahrenheit)}),
                       ParameterHelp::UpperLimit,
                       second ? TParameterControl::UpperLimit3 : TParameterControl::UpperLimit1});
    } else if (v.Lower[i] < bottom - kLimitTolerance) {
        const QString text = second ? QStringLiteral("Lower temperature (second channel) limit is below minimum range of logger (%s)")
                                    : QStringLiteral("Lower temperature limit is below minimum range of logger (%s)");
        out.push_back({SafeFormat(Translate(text), {ParameterTemperatureText(bottom, v.Fahrenheit)}),
                       ParameterHelp::LowerLimit,
                       second ? TParameterControl::LowerLimit3 : TParameterControl::LowerLimit1});
    }
}

// A lower limit above the upper one would raise an alarm at every sample.
void CheckLimitOrder(const TParameterValues& v, int channel, std::vector<TValidationFailure>& out)
{
    const auto i = std::size_t(channel - 1);
    // Equal limits pass, and so does a lower limit above the upper one by no more than 0.001. Such
    // pairs are not refused but left to AlarmingLimitLines, where the user may still choose to go
    // on.
    if (v.Lower[i] <= v.Upper[i] + kLimitTolerance)
        return;
    static const TParameterControl kLowerControls[] = {TParameterControl::LowerLimit1, TParameterControl::LowerLimit2,
                                                      TParameterControl::LowerLimit3};
    // Values are worded through LimitValueText because this check also covers humidity channel 2,
    // which must not be shown as a temperature.
    out.push_back({SafeFormat(Translate(QStringLiteral("The lower limit of %s (%s) is above its upper limit (%s)")),
                              {LimitChannelName(channel), LimitValueText(channel, v.Lower[i], v.Fahrenheit),
                               LimitValueText(channel, v.Upper[i], v.Fahrenheit)}),
                   ParameterHelp::LowerLimit, kLowerControls[i]});
}

// The value arrives already formatted, so both sentences of a warning name the bound in exactly
// the same words.
QString SecondSentence(bool upper, const QString& value)
{
    return upper ? SafeFormat(Translate(QStringLiteral("The logger may not indicate if the upper limit has been exceeded, "
                                                       "and you will be unable to see temperature values above %s")),
                              {value})
                 : SafeFormat(Translate(QStringLiteral("The logger may not indicate if the lower limit has been exceeded, "
                                                       "and you will be unable to see temperature values below %s")),
                              {value});
}

// The sensor-range warning of channel 1 or 3; empty when its limits fit.
TParameterWarning ChannelWarning(const TParameterValues& v, int channel)
{
    const auto i = std::size_t(channel - 1);
    const bool second = channel == 3;
    // The bounds named are those the check before writing refuses beyond, not the sensor's ends.
    const TLimitRange range = ChannelLimitRange(v, channel);
    const QString max = ParameterTemperatureText(range.Maximum, v.Fahrenheit);
    const QString min = ParameterTemperatureText(range.Minimum, v.Fahrenheit);
    // The upper limit is looked at first and ends the search, so when both limits are out of range
    // the lower one is named only once the upper has been put right. The tolerance is the one
    // CheckChannelLimits uses, which keeps the panel and the refusal in agreement.
    if (v.Upper[i] > range.Maximum + kLimitTolerance) {
        const QString first =
            second ? QStringLiteral("WARNING: The upper temperature (second channel) is set to %s which is higher than the "
                                    "maximum temperature this logger can record (%s).")
                   : QStringLiteral("WARNING: The upper temperature limit is set to %s which is higher than the maximum "
                                    "temperature this logger can record (%s).");
        return {SafeFormat(Translate(first), {ParameterTemperatureText(v.Upper[i], v.Fahrenheit), max}) +
                    QLatin1Char(' ') + SecondSentence(true, max),
                second ? TParameterControl::UpperLimit3 : TParameterControl::UpperLimit1};
    }
    if (v.Lower[i] < range.Minimum - kLimitTolerance) {
        const QString first =
            second ? QStringLiteral("WARNING: The lower temperature (second channel) is set to %s which is less than the "
                                    "minimum temperature this logger can record (%s).")
                   : QStringLiteral("WARNING: The lower temperature limit is set to %s which is less than the minimum "
                                    "temperature this logger can record (%s).");
        return {SafeFormat(Translate(first), {ParameterTemperatureText(v.Lower[i], v.Fahrenheit), min}) +
                    QLatin1Char(' ') + SecondSentence(false, min),
                second ? TParameterControl::LowerLimit3 : TParameterControl::LowerLimit1};
    }
    // An empty Text is the sign for "nothing to say"; the caller tests it and goes on to its next
    // warning.
    return {};
}

// A Pavo logger's warning names its Yolt range, which is its one limit range.
TParameterWarning YoltWarning(const TParameterValues& v)
{
    // Channel 1 of a Pavo logger makes ChannelLimitRange return YoltMinimum and YoltMaximum as
    // they stand, without the sensor margin.
    const TLimitRange range = ChannelLimitRange(v, 1);
    const QString max = ParameterTemperatureText(range.Maximum, v.Fahrenheit);
    const QString min = ParameterTemperatureText(range.Minimum, v.Fahrenheit);
    if (v.Upper[0] > range.Maximum + kLimitTolerance)
        return {SafeFormat(Translate(QStringLiteral("WARNING: The upper temperature limit (%s) is set higher than the "
                                                    "maximum temperature this logger can record (%s).")),
                           {ParameterTemperatureText(v.Upper[0], v.Fahrenheit), max}) +
                    QLatin1Char(' ') + SecondSentence(true, max),
                TParameterControl::UpperLimit1};
    if (v.Lower[0] < range.Minimum - kLimitTolerance)
        return {SafeFormat(Translate(QStringLiteral("WARNING: The lower temperature limit (%s) is set to less than the "
                                                    "minimum temperature this logger can record (%s).")),
                           {ParameterTemperatureText(v.Lower[0], v.Fahrenheit), min}) +
                    QLatin1Char(' ') + SecondSentence(false, min),
                TParameterControl::LowerLimit1};
    return {};
}

// The tests run from the most to the least urgent and rely on that order: the Orvo countdown text
// is reached only for a start that lies in the future and no more than a year ahead.
TParameterWarning StartWarning(const TParameterValues& v)
{
    if (!v.StartAtDateTime)
        return {};
    if (v.StartUTC <= v.NowUTC)
        return {Translate(QStringLiteral("WARNING: The \"Start on Date\" option is enabled but the date specified is not in "
                                         "the future.")) +
                    QLatin1Char(' ') +
                    Translate(QStringLiteral("Either enter a date that is in the future or disable this option by "
                                             "unchecking the \"Enable\" checkbox.")),
                TParameterControl::StartDelay};
    // The difference is in days, so a start exactly 365 days away does not warn yet.
    if (v.StartUTC - v.NowUTC > kDaysAheadWarning)
        return {Translate(QStringLiteral("WARNING: The \"Start on Date\" option is enabled and the date specified is "
                                         "more than one year away.")) +
                    QLatin1Char(' ') + Translate(QStringLiteral("Check that the date you have entered is correct.")),
                TParameterControl::StartDelay};
    if (v.LoggerClass == KV6LoggerClass::Orvo)
        return {Translate(QStringLiteral("WARNING: You are using a Orvo logger and have enabled the \"Start on Date\" "
                                         "option.")) +
                    QLatin1Char(' ') +
                    Translate(QStringLiteral("The logger will start to count down to the start date when the "
                                             "parameters are saved.")) +
                    QLatin1Char(' ') +
                    Translate(QStringLiteral("You will not be able to alter the parameters once you have saved them.")),
                TParameterControl::StartDelay};
    return {};
}

}  // namespace

// Tells the dialog which page to bring forward before it points at a control. A new control on the
// limits page must be added to the cases, or it will be looked for on page 0, where None also ends
// up.
int ParameterControlPage(TParameterControl control)
{
    switch (control) {
    case TParameterControl::UpperLimit1:
    case TParameterControl::LowerLimit1:
    case TParameterControl::UpperLimit2:
    case TParameterControl::LowerLimit2:
    case TParameterControl::UpperLimit3:
    case TParameterControl::LowerLimit3:
    case TParameterControl::UpperLimit4:
    case TParameterControl::LowerLimit4:
    case TParameterControl::AlarmDelay1:
        return 1;
    default:
        return 0;
    }
}

TParameterControl LimitControl(int channel, bool upper)
{
    // Rows are channels, and within a row the lower control comes first, so that `upper` can serve
    // as the column. Channel 3 with upper true reads row 2, column 1, giving UpperLimit3. A
    // channel outside 1 to 4 is clamped to the nearest row.
    static const TParameterControl kControls[][2] = {
        {TParameterControl::LowerLimit1, TParameterControl::UpperLimit1},
        {TParameterControl::LowerLimit2, TParameterControl::UpperLimit2},
        {TParameterControl::LowerLimit3, TParameterControl::UpperLimit3},
        {TParameterControl::LowerLimit4, TParameterControl::UpperLimit4}};
    return kControls[std::clamp(channel, 1, 4) - 1][upper ? 1 : 0];
}

// The last range serves Orvo and also each class not named above it, NoLogger included, so a
// period can be judged before a logger is known.
TPeriodRange SamplePeriodRange(TKV6LoggerClass loggerClass)
{
    if (IsJov(loggerClass))
        return {2, 131070};
    if (loggerClass == KV6LoggerClass::Pavo)
        return {2, 65535};
    return {1, 65535};
}

TPeriodRange StartDelayRange(TKV6LoggerClass loggerClass)
{
    if (IsJov(loggerClass))
        return {10, 131070};
    if (loggerClass == KV6LoggerClass::Pavo)
        return {10, 65535};
    return {10, 16777215};
}

// Tests the range alone. For a Jov logger 61 seconds is valid here, yet ValidateParameters refuses
// it under the even rule.
bool SamplePeriodValidForClass(TKV6LoggerClass loggerClass, double seconds)
{
    return Within(seconds, SamplePeriodRange(loggerClass));
}

// The order of the calls decides what the user sees, since only the first failure is shown: timing
// comes first, then the pass phrase, then the limits. Orvo alone is spared the even rule, and Pavo
// has no start date check.
std::vector<TValidationFailure> ValidateParameters(const TParameterValues& v)
{
    std::vector<TValidationFailure> out;
    if (IsJov(v.LoggerClass)) {
        CheckSamplePeriod(v, true, out);
        CheckStartDelay(v, out);
        CheckStartDateAndTime(v, out);
        CheckPassPhrase(v, out);
        if (v.LoggingMode == 1 || v.LoggingMode == 3)
            CheckChannelLimits(v, 1, out);
    } else if (v.LoggerClass == KV6LoggerClass::Pavo) {
        CheckSamplePeriod(v, true, out);
        CheckStartDelay(v, out);
        CheckPassPhrase(v, out);
        CheckChannelLimits(v, 1, out);  // its range is the Yolt range
    } else if (v.LoggerClass == KV6LoggerClass::Orvo) {
        CheckSamplePeriod(v, false, out);
        CheckStartDelay(v, out);
        CheckStartDateAndTime(v, out);
        CheckPassPhrase(v, out);
        if (LogsChannel1Temperature(v.LoggingMode))
            CheckChannelLimits(v, 1, out);
        if (LogsChannel3Temperature(v.LoggingMode))
            CheckChannelLimits(v, 3, out);
    } else {
        // Classes outside the three families have no rules, so an empty result for them means that
        // nothing was checked.
        return out;
    }
    // Pavo loggers log channel 1 alone.
    const int mode = v.LoggerClass == KV6LoggerClass::Pavo ? 1 : v.LoggingMode;
    // The order of limits is checked after the ranges, so a limit beyond the sensor is reported
    // before a crossed pair. An Orvo logger in mode 3 has channel 1 checked against its range,
    // then channels 1 and 2 for order; humidity has no range check of its own here.
    for (int channel = 1; channel <= 3; ++channel)
        if (LoggingModeLogsChannel(mode, channel))
            CheckLimitOrder(v, channel, out);
    return out;
}

QString PendingPassPhraseOf(const QString& passphrase, const QString& confirm)
{
    // Blank, invalid and differing entries all give the same empty result as "leave it", so the
    // result alone cannot explain a rejected pair; CheckPassPhrase does that. Confirm needs no
    // validity test of its own because it must match a pass phrase that has passed.
    if (PassPhraseIsBlank(passphrase) || PassPhraseIsBlank(confirm) || !PassPhraseIsValid(passphrase) ||
        !SamePassPhrase(passphrase, confirm))
        return {};
    return SanitisePassPhrase(passphrase);
}

// Follows the same order as CheckPassPhrase, so the status line and the refusal name the same
// problem. Each test relies on the earlier ones having returned: once both fields are known to be
// filled and valid, only removal, update and mismatch remain.
TPassphraseStatus PassphraseStatusFor(const QString& passphrase, const QString& confirm)
{
    const bool blank1 = PassPhraseIsBlank(passphrase);
    const bool blank2 = PassPhraseIsBlank(confirm);
    // Each line of the hint is translated separately and then joined, so every piece must exist as
    // its own entry in the translations. The third line is optional.
    const auto lines = [](const char* a, const char* b, const char* c = nullptr) {
        QString hint = Translate(QString::fromUtf8(a)) + QLatin1Char('\n') + Translate(QString::fromUtf8(b));
        if (c)
            hint += QLatin1Char('\n') + Translate(QString::fromUtf8(c));
        return hint;
    };
    if (blank1 && blank2)
        return {Translate(QStringLiteral("Any existing passphrase in the logger will not be altered")),
                lines("Both the \"Passphrase\" and \"Confirm\" fields are blank, so any existing passphrase will be",
                      "left unchanged.")};
    if (blank1)
        return {Translate(QStringLiteral("\"Passphrase\" field is blank")),
                lines("The \"Passphrase\" field is blank but there is text in the \"Confirm\" field.  Enter the same",
                      "text into the \"Passphrase\" field.")};
    if (blank2)
        return {Translate(QStringLiteral("\"Confirm\" field is blank")),
                lines("The \"Confirm\" field is blank but there is text in the \"Passphrase\" field.  Enter the same",
                      "text into the \"Confirm\" field.")};
    if (!PassPhraseIsValid(passphrase))
        return {Translate(QStringLiteral("The \"Passphrase\" field is invalid")),
                lines("The \"Passphrase\" field contains an invalid passphrase.  Passphrases can contain only ASCII",
                      "printing characters (Space, 0-9, A-Z, a-z, `~!@#$%^&*()_+-={}[]|\\;:'\",.<>/?).")};
    if (!PassPhraseIsValid(confirm))
        return {Translate(QStringLiteral("The \"Confirm\" field is invalid")),
                lines("The \"Confirm\" field contains an invalid passphrase.  Passphrases can contain only ASCII",
                      "printing characters (0-9, A-Z, a-z, `~!@#$%^&*()_+-={}[]|\\;:'\",.<>/?).")};
    // Must come before the test for equal entries, as a matching pair of zeros would otherwise be
    // announced as an update instead of a removal.
    if (PassPhraseIsZero(passphrase) && PassPhraseIsZero(confirm))
        return {Translate(QStringLiteral("Any existing passphrase will be removed")),
                lines("Both the \"Passphrase\" and \"Confirm\" fields contain the number zero, so any existing",
                      "passphrase in the logger will be removed.  No passphrase will then be needed to stop,",
                      "reuse or program the logger.")};
    if (SamePassPhrase(passphrase, confirm))
        return {Translate(QStringLiteral("The passphrase in the logger will be updated")),
                lines("Any existing passphrase in the logger will be updated to the passphrase you have entered",
                      "into these fields.")};
    return {Translate(QStringLiteral("\"Passphrase\" and \"Confirm\" fields do not match")),
            lines("The text in the \"Passphrase\" field differs from the text in the \"Confirm\" field.  You",
                  "should retype both fields to be certain.")};
}

// Returns the first warning that applies, so the order is a ranking. A locked logger comes first
// because nothing can be saved to it; limits and start follow, and the notes on designated use and
// firmware appear only when the values themselves raise nothing.
TParameterWarning ParameterWarningFor(const TParameterValues& v)
{
    if (v.Locked)
        return {Translate(QStringLiteral("IMPORTANT: This logger is locked.  You will not be able to save the parameters.")),
                TParameterControl::None};
    // A Pavo logger's one range is its Yolt range, warned about below.
    if (v.LoggerClass != KV6LoggerClass::NoLogger && v.LoggerClass != KV6LoggerClass::Pavo &&
        LogsChannel1Temperature(v.LoggingMode))
        if (TParameterWarning w = ChannelWarning(v, 1); !w.Text.isEmpty())
            return w;
    // Channel 3 is examined on Orvo loggers only. In mode 5 the warning for channel 1 takes
    // precedence over this one.
    if (v.LoggerClass == KV6LoggerClass::Orvo && LogsChannel3Temperature(v.LoggingMode))
        if (TParameterWarning w = ChannelWarning(v, 3); !w.Text.isEmpty())
            return w;
    if (v.LoggerClass == KV6LoggerClass::Pavo)
        if (TParameterWarning w = YoltWarning(v); !w.Text.isEmpty())
            return w;
    if (TParameterWarning w = StartWarning(v); !w.Text.isEmpty())
        return w;
    if (v.DesignatedUse) {
        const QString first = SafeFormat(
            Translate(QStringLiteral("WARNING: This logger has been configured for designated use by its owner (%s).")),
            {v.Owner});
        // The mode only chooses the wording: 0 warns of what saving would lead to, any other value
        // says that the parameters have already been modified.
        const QString second =
            v.DesignatedUseMode == 0
                ? Translate(QStringLiteral("If you save the parameters to this logger by clicking on \"OK\" or \"Apply\" "
                                           "the logger will need to have the original settings restored before "
                                           "returning it to its designated use."))
                : Translate(QStringLiteral("The parameters have been modified and the logger will need to have the "
                                           "original settings restored before returning it to its designated use."));
        return {first + QLatin1Char(' ') + second, TParameterControl::None};
    }
    if (v.LoggerClass == KV6LoggerClass::Jov1Jov3 && v.FirmwareMajor == kLimitedFirmwareMajor &&
        v.FirmwareRelease == kLimitedFirmwareRelease)
        return {Translate(QStringLiteral("ATTENTION: There are some limitations to the functionality of the limit "
                                         "delay option with this particular logger.")) +
                    QLatin1Char(' ') +
                    Translate(QStringLiteral("If the use of this option is required please contact you distributor "
                                             "for additional information.")) +
                    QLatin1Char(' ') + Translate(QStringLiteral("Contact information is located in Help->About.")),
                TParameterControl::AlarmDelay1};
    return {};
}

TLimitRange ChannelLimitRange(const TParameterValues& v, int channel)
{
    // Humidity is settled before the class is looked at, so it gets the same range whichever
    // logger is connected.
    if (channel == 2 || channel == 4)
        return {0.0, kHumidityMaximum};
    if (v.LoggerClass == KV6LoggerClass::Pavo && channel == 1)
        return {v.YoltMinimum, v.YoltMaximum};
    const auto i = std::size_t(channel - 1);
    // A sensor range counts as declared only when it is wider than the two margins together. From
    // -40 to 85 the limits may run from -35 to 80. Arrays left at zero give a span of 0 and fall
    // back to the widest range; without this test they would yield 5 to -5, which no limit could
    // satisfy.
    const bool declared = (IsJov(v.LoggerClass) || v.LoggerClass == KV6LoggerClass::Orvo) &&
                          v.SensorMaximum[i] - v.SensorMinimum[i] > 2 * kSensorMargin;
    if (!declared)
        return {-kWidestTemperatureLimit, kWidestTemperatureLimit};
    return {v.SensorMinimum[i] + kSensorMargin, v.SensorMaximum[i] - kSensorMargin};
}

QString LimitChannelName(int channel)
{
    static const char* const kNames[] = {"Temperature [1]", "Humidity [2]", "Temperature [3]", "Humidity [4]"};
    return Translate(QString::fromLatin1(kNames[std::clamp(channel, 1, 4) - 1]));
}

QString LimitValueText(int channel, double value, bool fahrenheit)
{
    // The Fahrenheit flag has no effect on channels 2 and 4, whose values are percentages.
    return channel == 2 || channel == 4 ? HumidityWithUnitText(value) : ParameterTemperatureText(value, fahrenheit);
}

// Only words the event: the caller has already done the clamping and passes both the typed and the
// resulting value. The range is looked up again here so that the bounds named are the ones in
// force for this logger.
QString LimitClampedText(const TParameterValues& v, int channel, bool upper, double typed, double limited)
{
    const TLimitRange range = ChannelLimitRange(v, channel);
    const QString text =
        upper ? QStringLiteral("WARNING: The upper limit of %s (%s) lies outside the limits this logger can use "
                               "(%s to %s) and has been set to %s.")
              : QStringLiteral("WARNING: The lower limit of %s (%s) lies outside the limits this logger can use "
                               "(%s to %s) and has been set to %s.");
    return SafeFormat(Translate(text),
                      {LimitChannelName(channel), LimitValueText(channel, typed, v.Fahrenheit),
                       LimitValueText(channel, range.Minimum, v.Fahrenheit),
                       LimitValueText(channel, range.Maximum, v.Fahrenheit),
                       LimitValueText(channel, limited, v.Fahrenheit)});
}

QStringList AlarmingLimitLines(int loggingMode, const std::array<double, 4>& upper, const std::array<double, 4>& lower,
                               bool fahrenheit)
{
    QStringList lines;
    for (int channel = 1; channel <= 3; ++channel) {
        const auto i = std::size_t(channel - 1);
        // Skips a channel that is not logged or whose lower limit is clearly under its upper one.
        // With 2 and 8 nothing is listed; 5 and 5 gives the line for equal limits, and 8 and 2 the
        // line for crossed ones. A gap of 0.0005 counts as equal.
        if (!LoggingModeLogsChannel(loggingMode, channel) || lower[i] < upper[i] - kLimitTolerance)
            continue;
        if (std::fabs(upper[i] - lower[i]) <= kLimitTolerance)
            lines << SafeFormat(Translate(QStringLiteral("%s: the upper and the lower limit are both %s")),
                                {LimitChannelName(channel), LimitValueText(channel, upper[i], fahrenheit)});
        else
            lines << SafeFormat(Translate(QStringLiteral("%s: the lower limit %s is above the upper limit %s")),
                                {LimitChannelName(channel), LimitValueText(channel, lower[i], fahrenheit),
                                 LimitValueText(channel, upper[i], fahrenheit)});
    }
    return lines;
}

// Anything but an explicit Yes counts as a refusal, so callers must write to the logger only on
// true.
bool ConfirmProgramming(const QString& caller, const QString& told, const QString& question)
{
    // No leaves the logger as it was: it is what Enter, and a run without a display, answer.
    return ShowQuestionDefaultNoAfterProgress(caller, told + question, 0) == mrYes;
}

bool ConfirmAlarmingLimits(const QString& caller, const QStringList& lines, const QString& note)
{
    // No lines means no doubtful limits, so the caller may go on without a question and need not
    // test the list first.
    if (lines.isEmpty())
        return true;
    QString told = Translate(QStringLiteral("With these limits every sample of the next trip raises an alarm:")) +
                   QStringLiteral("\r\r") + lines.join(QStringLiteral("\r")) + QStringLiteral("\r\r");
    if (!note.isEmpty())
        told += note + QStringLiteral("\r\r");
    return ConfirmProgramming(caller, told, Translate(QStringLiteral("Program the logger with these limits?")));
}

QString ParameterTemperatureText(double celsius, bool fahrenheit)
{
    return FormatTemperatureWithUnit(fahrenheit ? 1U : 0U, celsius);
}

// The steps must be added in the unit in which the resolution is given. From -40 Celsius at 0.2,
// the maximum is -40 + 50.6 = 10.6 Celsius. In Fahrenheit the same start is also -40, the sum is
// 10.6 Fahrenheit, and the result is about -11.9 Celsius. Adding 50.6 directly to the Celsius
// value would make the range 1.8 times too wide.
double YoltMaximumTemperature(double minimumCelsius, double resolution, bool fahrenheit)
{
    if (!fahrenheit)
        return minimumCelsius + kYoltSteps * resolution;
    return LoggerFahrenheitToCelsius(LoggerCelsiusToFahrenheit(minimumCelsius) + kYoltSteps * resolution);
}

// These texts are read back by YoltResolutionFromText, so they keep a decimal point in every
// language and are not translated.
QStringList YoltResolutionTexts(bool fahrenheit)
{
    if (fahrenheit)
        return {QStringLiteral("0.10"), QStringLiteral("0.20"), QStringLiteral("0.50"), QStringLiteral("1.00")};
    return {QStringLiteral("0.05"), QStringLiteral("0.10"), QStringLiteral("0.20"), QStringLiteral("0.50")};
}

double YoltResolutionFromText(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : kDefaultResolution;
}

QString RecordDurationText(TKV6LoggerClass loggerClass, int capacity, double periodSeconds)
{
    // Without this test a period the family cannot log at would still produce a believable
    // duration.
    if (!SamplePeriodValidForClass(loggerClass, periodSeconds))
        return QStringLiteral("???");
    // The product is taken in floating point, so a large capacity cannot overflow an int. As an
    // example, 16000 samples at 60 s make 960000 s, which is about 11.1 days once divided by the
    // seconds of a day.
    return SafeFormat(Translate(QStringLiteral("%s samples in %s")),
                      {QLocale().toString(capacity), DurationInWords(capacity * periodSeconds / kSecondsPerDay)});
}

}  // namespace kvw
