/*
 * Turns the settings a logger interface holds into an ordered list of name and value texts, and
 * compares two such lists into sentences for the user. LoggerSettingsOf takes one list by reading
 * the interface. ChangedSettingTexts pairs the entries of two lists by their translated name and
 * compares the finished texts, not the raw values. Both lists therefore have to be taken under the
 * same language and display unit, or unchanged settings would fail to pair up or would look
 * changed.
 */
#include "loggerops/KV6LoggerSettingChanges.h"

#include "foundation/DateTimeValue.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/StringUtilities.h"
#include "foundation/TimingUtilities.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/Kwformat.h"
#include "loggerops/KV6ParameterValidation.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace kvw {

namespace {

// Channels count from 1, so this is also the last channel number LoggerSettingsOf asks about.
constexpr int kChannels = 3;

using TSwitchGetter = bool (TKV6LoggerInterface::*)() const;
// Pairs an on/off setting's untranslated name with the getter that reads it. The name goes through
// Translate each time a list is built, so the table itself holds no language.
struct TSwitch {
    const char* name;
    TSwitchGetter get;
};
const TSwitch kSwitches[] = {
    {"loop overwrite", &TKV6LoggerInterface::GetLoopOverwrite},
    {"start with button", &TKV6LoggerInterface::GetStartWithButton},
    {"stop with button", &TKV6LoggerInterface::GetStopWithButton},
    {"mark with button", &TKV6LoggerInterface::GetMarkWithButton},
    {"reuse with button", &TKV6LoggerInterface::GetReuseWithButton},
    {"mark with event", &TKV6LoggerInterface::GetMarkWithEvent},
    {"LED", &TKV6LoggerInterface::GetEnableLED},
    {"lower limit external alarm", &TKV6LoggerInterface::GetLowerLimitExternalAlarm},
    {"upper limit external alarm", &TKV6LoggerInterface::GetUpperLimitExternalAlarm},
    {"safe range external alarm", &TKV6LoggerInterface::GetSREExternalAlarm},
    {"low battery external alarm", &TKV6LoggerInterface::GetLowBatteryExternalAlarm},
};

QString OnOff(bool on)
{
    return on ? Translate(QStringLiteral("on")) : Translate(QStringLiteral("off"));
}

// While the start at a date and time is disabled, the stored moment is ignored and the text is
// just "off", so a change to a disabled date is not told as a change.
QString StartAtText(const TKV6LoggerInterface& f)
{
    if (!f.GetStartOnDateTimeEnable())
        return OnOff(false);
    return UTCToDisplayStampZoneText(f.GetStartOnUTCDateTime());
}

// The step of the logger's own scale, in the unit the logger keeps it.
QString ResolutionText(const TKV6LoggerInterface& f)
{
    // Six significant digits are shown in the user's number format, so 0.0625 stays 0.0625, while
    // two steps that differ only beyond the sixth digit give the same text and compare as equal.
    return QLocale().toString(f.GetResolution(), 'g', 6) +
           (f.GetUnitsFahrenheit() ? QStringLiteral(" \u00B0F") : QStringLiteral(" \u00B0C"));
}

// Appends the settings of one channel. The channel's name is part of each label, which keeps
// labels of different channels apart for the search by name in ChangedSettingTexts. Only the two
// limits depend on the display unit.
void AddChannel(TLoggerSettings& out, const TKV6LoggerInterface& f, int channel, bool fahrenheit)
{
    const QString channelName = LimitChannelName(channel);
    // The text is translated while it still holds its %s and filled in afterwards, so one
    // translation serves each channel.
    const auto add = [&](const char* what, const QString& value) {
        out.push_back({SafeFormat(Translate(QString::fromLatin1(what)), {channelName}), value});
    };
    add("upper limit of %s", LimitValueText(channel, f.GetUpperLimit(channel), fahrenheit));
    add("lower limit of %s", LimitValueText(channel, f.GetLowerLimit(channel), fahrenheit));
    add("alarm delay of %s", QString::number(f.GetAlarmDelay(channel)));
    add("safe range of %s", OnOff(f.GetSREEnable(channel)));
    add("safe range delay of %s", QString::number(f.GetSREDelay(channel)));
    add("safe range limit of %s", QString::number(f.GetSRELimit(channel)));
}

}  // namespace

TLoggerSettings LoggerSettingsOf(const TKV6LoggerInterface& f)
{
    const bool fahrenheit = DisplayUnitIsFahrenheit();
    TLoggerSettings out{
        {Translate(QStringLiteral("logging")), LoggingModeName(f.GetLoggingMode())},
        {Translate(QStringLiteral("sample period")), CompactDurationText(f.GetSamplePeriod())},
        {Translate(QStringLiteral("start delay")), CompactDurationText(f.GetStartDelay())},
        {Translate(QStringLiteral("start at a date and time")), StartAtText(f)},
        {Translate(QStringLiteral("units")),
         f.GetUnitsFahrenheit() ? Translate(QStringLiteral("Fahrenheit")) : Translate(QStringLiteral("Celsius"))},
        {Translate(QStringLiteral("resolution")), ResolutionText(f)},
        {Translate(QStringLiteral("temperature range")),
         ParameterTemperatureText(f.GetMinimumTemperature(), fahrenheit) + QStringLiteral("\u2026") +
             ParameterTemperatureText(f.GetMaximumTemperature(), fahrenheit)},
    };
    // The outer parentheses are needed: a call binds tighter than .*, so the member pointer must
    // be joined to the object before it is called.
    for (const TSwitch& s : kSwitches)
        out.push_back({Translate(QString::fromLatin1(s.name)), OnOff((f.*s.get)())});
    // A channel the logger does not log keeps values nobody sees: no line tells them.
    for (int channel = 1; channel <= kChannels; ++channel)
        if (f.LoggerHasParameter(channel) && LoggingModeLogsChannel(f.GetLoggingMode(), channel))
            AddChannel(out, f, channel, fahrenheit);
    // The third value sets Lines, which makes ChangedSettingTexts compare this entry line by line
    // instead of quoting the whole text twice.
    out.push_back({Translate(QStringLiteral("user data")), f.GetUserData(), true});
    return out;
}

namespace {

// A line as the logger keeps it may be padded with blanks to its full width: they tell nothing.
QString QuotedLine(QString text)
{
    // Works on its own copy of the text. Only blanks at the end go, so "ab  " becomes "ab" in
    // quotes, and a line of nothing but blanks reads the same as an empty or absent one.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Each line that differs, a line one side lacks read as empty.
void AddChangedLines(QStringList& changed, const TLoggerSetting& was, const TLoggerSetting& now)
{
    // The longer side sets the count, so that added and removed lines are both seen. With two
    // lines before and three after, index 2 is still compared, though the old side has no such
    // line.
    const int count = std::max(CommaTextCount(was.Value), CommaTextCount(now.Value));
    for (int line = 0; line < count; ++line) {
        const QString old = QuotedLine(CommaTextItem(was.Value, line));
        const QString next = QuotedLine(CommaTextItem(now.Value, line));
        // The trimmed and quoted forms are compared, so a difference in padding alone adds
        // nothing. The index counts from 0 and the user's line number from 1, hence line + 1.
        if (old != next)
            changed << SafeFormat(Translate(QStringLiteral("%s line %d from %s to %s")), {now.Name, line + 1, old, next});
    }
}

}  // namespace

// Follows the order of `after`. A setting present in only one of the lists is passed over: if a
// write makes the logger log a further channel, the "logging" entry tells it, while that channel's
// limits and delays have no old value to be compared with.
QStringList ChangedSettingTexts(const TLoggerSettings& before, const TLoggerSettings& after)
{
    QStringList changed;
    for (const TLoggerSetting& now : after) {
        const auto was = std::find_if(before.begin(), before.end(),
                                      [&now](const TLoggerSetting& s) { return s.Name == now.Name; });
        if (was == before.end() || was->Value == now.Value)
            continue;
        if (now.Lines)
            AddChangedLines(changed, *was, now);
        else
            changed << SafeFormat(Translate(QStringLiteral("%s from %s to %s")), {now.Name, was->Value, now.Value});
    }
    return changed;
}

}  // namespace kvw
