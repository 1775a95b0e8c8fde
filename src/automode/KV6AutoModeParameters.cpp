// The automatic mode's parameter set as it goes into one logger: a limit that is no number refuses
// the set, limits are held to the range the logger can use, what an unattended run would change
// without the operator expecting it is asked about once a show, and what was written is told.

#include "automode/KV6AutoModeForm.h"
#include "automode/KV6AutoModeSequence.h"
#include "automode/KV6AutoModeSteps.h"
#include "foundation/DateTimeValue.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWEventLog.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/TimingUtilities.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"
#include "loggermodel/Kwformat.h"
#include "loggerops/KV6ParameterValidation.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace kvw {

namespace {

const QString kSetCaller = QStringLiteral("AutoMode");
constexpr int kLimitChannels = 3;
// Limits are kept in single precision by the sets' editors.
constexpr double kSetLimitTolerance = 0.001;

double& Limit(TNamedParameterSet& set, int channel, bool upper)
{
    const auto i = std::size_t(channel - 1);
    return upper ? set.UpperLimit[i] : set.LowerLimit[i];
}

double Limit(const TNamedParameterSet& set, int channel, bool upper)
{
    const auto i = std::size_t(channel - 1);
    return upper ? set.UpperLimit[i] : set.LowerLimit[i];
}

QString LoggerText(const TKV6LoggerInterface& facade)
{
    return AutoModeLoggerClassName(facade.GetLoggerClass()) + QLatin1Char(' ') + facade.GetSerialNumberText();
}

QString LimitName(int channel, bool upper)
{
    return SafeFormat(upper ? Translate(QStringLiteral("the upper limit of %s"))
                            : Translate(QStringLiteral("the lower limit of %s")),
                      {LimitChannelName(channel)});
}

// The range each channel's limits may take on this logger, as the parameters dialog has it; a
// Pavo logger's follows the set's own Yolt minimum and resolution, which are written with it.
TParameterValues RangeValues(const TKV6LoggerInterface& facade, const TNamedParameterSet& set)
{
    TParameterValues v;
    v.LoggerClass = facade.GetLoggerClass();
    v.Fahrenheit = DisplayUnitIsFahrenheit();
    for (int channel = 1; channel <= 4; ++channel) {
        v.SensorMaximum.at(std::size_t(channel - 1)) = facade.GetSensorRangeMaximum(channel);
        v.SensorMinimum.at(std::size_t(channel - 1)) = facade.GetSensorRangeMinimum(channel);
    }
    v.YoltMinimum = set.MinTemperature;
    v.YoltMaximum = YoltMaximumTemperature(set.MinTemperature, set.Resolution, set.Fahrenheit);
    return v;
}

QString SensorName(int channel)
{
    switch (channel) {
    case 1:
        return Translate(QStringLiteral("temperature sensor"));
    case 2:
        return Translate(QStringLiteral("humidity sensor"));
    default:
        return Translate(QStringLiteral("second temperature sensor"));
    }
}

// A set whose logging mode needs a sensor the logger lacks is refused before anything changes,
// whatever the family: the logger's own write would refuse it only after a re-use had erased its
// trip, or program fewer channels than the set asks for without a word.
bool SensorsPresentOK(TAutoModeRun& run, const TNamedParameterSet& set, const QString& name)
{
    const TKV6LoggerInterface& facade = run.facade;
    QStringList missing;
    for (int channel = 1; channel <= kLimitChannels; ++channel)
        if (LoggingModeLogsChannel(set.LoggingMode, channel) && !facade.LoggerHasParameter(channel))
            missing << SensorName(channel);
    if (missing.isEmpty())
        return true;
    run.form.Error(SafeFormat(Translate(QStringLiteral("Parameter set \"%s\" not loaded into logger %s: this logger has "
                                                       "no %s")),
                              {name, LoggerText(facade), missing.join(Translate(QStringLiteral(" and no ")))}));
    run.FailTold(KV6Result::FunctionNotSupportedByLogger);
    return false;
}

// A start at a date already past, or too close for the write, is refused before the turn stops,
// reads or re-uses the logger: the write itself would refuse it only after the re-use had erased
// the logger's trip, leaving it re-used and not started.
bool StartDateAheadOK(TAutoModeRun& run, const TNamedParameterSet& set, const QString& name)
{
    if (!set.StartOnDateTimeEnable || !run.facade.StartTimeTooSoon(set.StartOnUTCDateTime))
        return true;
    run.form.Error(SafeFormat(Translate(QStringLiteral("Parameter set \"%s\" not loaded into logger %s: its start at "
                                                       "%s is not in the future. Logger %s is left as it was.")),
                              {name, LoggerText(run.facade), UTCToDisplayStampZoneText(set.StartOnUTCDateTime),
                               LoggerText(run.facade)}));
    run.FailTold(AutoModeResult::NamedSetNotLoaded);
    return false;
}

bool LimitsAreNumbersOK(TAutoModeRun& run, const TNamedParameterSet& set, const QString& name,
                        const QString& fileName)
{
    const std::vector<TNPSLimitEntry> noNumber =
        fileName.isEmpty() ? std::vector<TNPSLimitEntry>{} : NPSFileLimitsWithoutNumber(fileName);
    const int mode = LoggingModeWritten(run.facade, set);
    QStringList bad;
    for (int channel = 1; channel <= kLimitChannels; ++channel) {
        if (!LoggingModeLogsChannel(mode, channel))
            continue;
        for (const bool upper : {true, false}) {
            const double value = Limit(set, channel, upper);
            const bool inFile = std::find(noNumber.begin(), noNumber.end(), TNPSLimitEntry{channel, upper}) !=
                                noNumber.end();
            if (inFile || !std::isfinite(value))
                bad << LimitName(channel, upper);
        }
    }
    if (bad.isEmpty())
        return true;
    run.form.Error(SafeFormat(Translate(QStringLiteral("Parameter set \"%s\" not loaded into logger %s: %s is no number")),
                              {name, LoggerText(run.facade), bad.join(QStringLiteral(", "))}));
    run.FailTold(AutoModeResult::NamedSetNotLoaded);
    return false;
}

// A limit beyond what the logger can use is set to the nearest it can, and the log and the event
// log say so, as the parameters dialog's entry does.
void HoldLimitsToRange(TAutoModeRun& run, TNamedParameterSet& set)
{
    const TParameterValues values = RangeValues(run.facade, set);
    const int mode = LoggingModeWritten(run.facade, set);
    for (int channel = 1; channel <= kLimitChannels; ++channel) {
        if (!LoggingModeLogsChannel(mode, channel))
            continue;
        const TLimitRange range = ChannelLimitRange(values, channel);
        for (const bool upper : {true, false}) {
            double& limit = Limit(set, channel, upper);
            const double typed = limit;
            if (typed > range.Maximum + kSetLimitTolerance)
                limit = range.Maximum;
            else if (typed < range.Minimum - kSetLimitTolerance)
                limit = range.Minimum;
            else
                continue;
            const QString text = SafeFormat(Translate(QStringLiteral("Logger %s: %s")),
                                            {LoggerText(run.facade), LimitClampedText(values, channel, upper, typed, limit)});
            run.form.Progress(text);
            EventLogWarning(QStringLiteral("[AUTO MODE] ") + text);
        }
    }
}

// Limits that would make every sample alarm are asked about once a run, the question saying so;
// without an answer, or with No, the run stops with the logger as it was.
bool AlarmingLimitsAcceptedOK(TAutoModeRun& run, const TNamedParameterSet& set, const QString& name)
{
    const std::array<double, 4> upper{set.UpperLimit[0], set.UpperLimit[1], set.UpperLimit[2], set.UpperLimit[3]};
    const std::array<double, 4> lower{set.LowerLimit[0], set.LowerLimit[1], set.LowerLimit[2], set.LowerLimit[3]};
    QStringList lines = AlarmingLimitLines(LoggingModeWritten(run.facade, set), upper, lower, DisplayUnitIsFahrenheit());
    if (lines.isEmpty() || run.alarmingLimitsAccepted)
        return true;
    lines.prepend(SafeFormat(Translate(QStringLiteral("Parameter set \"%s\":")), {name}));
    const QString holds = Translate(QStringLiteral("Yes stands for this logger and every later one of this run, "
                                                   "until Stop."));
    if (!ConfirmAlarmingLimits(kSetCaller, lines, holds)) {
        run.StopAsChosen(SafeFormat(
            Translate(QStringLiteral("Parameters not loaded: with the limits of \"%s\" every sample would raise an "
                                     "alarm, and the answer was No. Logger %s is left as it was.")),
            {name, LoggerText(run.facade)}));
        return false;
    }
    run.alarmingLimitsAccepted = true;
    return true;
}

// A set that would stop a channel the logger logs is asked about for each logger, naming the
// logger and the channels; without an answer, or with No, the logger is left as it was.
bool ChannelStopsAcceptedOK(TAutoModeRun& run, const TNamedParameterSet& set, const QString& name)
{
    const int current = run.facade.GetLoggingMode();
    const int written = LoggingModeWritten(run.facade, set);
    QStringList stopped;
    for (int channel = 1; channel <= kLimitChannels; ++channel)
        if (LoggingModeLogsChannel(current, channel) && !LoggingModeLogsChannel(written, channel))
            stopped << LimitChannelName(channel);
    if (stopped.isEmpty())
        return true;
    const QString told =
        SafeFormat(Translate(QStringLiteral("Logger %s logs %s. Parameter set \"%s\" does not: with it the logger "
                                            "stops logging %s.")),
                   {LoggerText(run.facade), stopped.join(QStringLiteral(", ")), name,
                    stopped.join(QStringLiteral(", "))}) +
        QStringLiteral("\r\r");
    if (!ConfirmProgramming(kSetCaller, told, Translate(QStringLiteral("Program the logger with this set?")))) {
        run.StopAsChosen(SafeFormat(
            Translate(QStringLiteral("Parameters not loaded: the logger would stop logging %s, and the answer was No. "
                                     "Logger %s is left as it was.")),
            {stopped.join(QStringLiteral(", ")), LoggerText(run.facade)}));
        return false;
    }
    return true;
}

QString StartText(const TNamedParameterSet& set)
{
    if (set.StartOnDateTimeEnable)
        return SafeFormat(Translate(QStringLiteral("start at %s")),
                          {UTCToDisplayStampZoneText(set.StartOnUTCDateTime)});
    return SafeFormat(Translate(QStringLiteral("start delay %s")), {CompactDurationText(set.StartDelay)});
}

}  // namespace

int LoggingModeWritten(const TKV6LoggerInterface& facade, const TNamedParameterSet& set)
{
    // A Pavo logger logs temperature only, whatever the set asks.
    return facade.GetLoggerClass() == KV6LoggerClass::Pavo ? 1 : set.LoggingMode;
}

bool ParameterSetFitsOK(TAutoModeRun& run, TNamedParameterSet& set, const QString& name, const QString& fileName)
{
    if (!StartDateAheadOK(run, set, name) || !SensorsPresentOK(run, set, name) ||
        !LimitsAreNumbersOK(run, set, name, fileName))
        return false;
    HoldLimitsToRange(run, set);
    return AlarmingLimitsAcceptedOK(run, set, name) && ChannelStopsAcceptedOK(run, set, name);
}

void TellParametersWritten(TAutoModeRun& run, const TNamedParameterSet& set, const QString& name)
{
    const bool fahrenheit = DisplayUnitIsFahrenheit();
    const int mode = LoggingModeWritten(run.facade, set);
    QStringList parts{SafeFormat(Translate(QStringLiteral("sample period %s")), {CompactDurationText(set.SamplePeriod)}),
                      StartText(set)};
    for (int channel = 1; channel <= kLimitChannels; ++channel) {
        if (!LoggingModeLogsChannel(mode, channel))
            continue;
        const auto i = std::size_t(channel - 1);
        parts << SafeFormat(Translate(QStringLiteral("%s %s to %s, alarm delay %s samples")),
                            {LimitChannelName(channel), LimitValueText(channel, set.LowerLimit[i], fahrenheit),
                             LimitValueText(channel, set.UpperLimit[i], fahrenheit),
                             QString::number(set.AlarmDelay[i])});
    }
    const QString text = SafeFormat(Translate(QStringLiteral("Parameters written to logger %s from \"%s\": %s")),
                                    {LoggerText(run.facade), name, parts.join(QStringLiteral("; "))});
    run.form.Progress(text);
    run.form.SuccessEvent(text);
}

void TellSettingsChanged(TAutoModeRun& run, const QStringList& changes)
{
    if (changes.isEmpty())
        return;
    const QString text = SafeFormat(Translate(QStringLiteral("Settings changed in logger %s: %s")),
                                    {LoggerText(run.facade), changes.join(QStringLiteral("; "))});
    run.form.Progress(text);
    run.form.SuccessEvent(text);
}

}  // namespace kvw
