/*
 * Turns durations and date-times, both held as doubles counted in days, into display text, and
 * answers when the program started and how long the user has been idle. The worded, compact and
 * precise durations share one path: values that are not finite or are too large become "None", the
 * sign is split off, the rest is nudged by a microsecond, and PartsOf cuts it into units from
 * which a style picks. Short spans go their own way, adding a rounding margin in place of the
 * nudge. Several date texts filter out sentinels before a pattern is applied. The shared state is
 * the run start, fixed at load, and the idle source, kept behind a mutex.
 */
#include "foundation/TimingUtilities.h"

#include "foundation/DateTimeValue.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/HiResTimers.h"
#include "foundation/StringUtilities.h"
#include "foundation/Rounding.h"
#include "foundation/UTCDateAndTimeUtilities.h"

#include <QStringList>

#include <cmath>
#include <mutex>

namespace kvw {

namespace {

constexpr double kMicrosecond = 1.0 / 86400000000.0;  // in days
constexpr double kMillisecond = 1.0 / kMillisecondsPerDay;
constexpr double kMinute = 1.0 / kMinutesPerDay;
constexpr double kHour = 1.0 / kHoursPerDay;
constexpr double kSecond = 1.0 / kSecondsPerDay;
// In days, so about 86 ms: the tolerance within which a stored value still counts as the sentinel
// 0 or -1.
constexpr double kSentinelLimit = 0.000001;
constexpr double kLastValidDate = 401768.0;

struct RunStart {
    TDateTime dateTime = QDateTimeToDateTime(QDateTime::currentDateTime());
    std::int64_t performanceMilliseconds = PerformanceCounterMilliseconds();
};

// A function-local static is built on first use, so a static initializer elsewhere that asks for
// the run start before this file's own initializers have run still gets a complete value.
const RunStart& TheRunStart()
{
    static const RunStart start;
    return start;
}

// Taken as the program starts rather than at the first report.
[[maybe_unused]] const RunStart& runStartAtLoad = TheRunStart();

// Guards idleSource both while it is replaced and while it is called.
std::mutex idleSourceLock;
std::function<std::int64_t()> idleSource;

// The parts of a duration as the original decoding gave them: the time of day rounded to the millisecond.
struct DurationParts {
    std::int64_t years = 0;
    double yearFraction = 0.0;
    std::int64_t weeks = 0;
    double weekFraction = 0.0;
    std::int64_t days = 0;
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};

// Expects a value that is not negative. Years count 365 days, and the fractions are kept so that
// callers can express the remainder in days or months.
DurationParts PartsOf(double a)
{
    DurationParts p;
    p.years = Trunc(a / 365.0);
    p.yearFraction = Frac(a / 365.0);
    p.weeks = Trunc(a / 7.0);
    p.weekFraction = Frac(a / 7.0);
    p.days = Trunc(a);
    // Rounding to whole milliseconds comes first, so that binary error cannot cost a second; the
    // modulo then drops the whole days. For 1.5 days, 129600000 % 86400000 leaves 43200000, which
    // is 12 hours. Below the second the divisions truncate: 59.9 s gives 59.
    const std::int64_t ms = Round(a * kMillisecondsPerDay) % 86400000;
    p.hours = static_cast<int>(ms / 3600000);
    p.minutes = static_cast<int>(ms / 60000 % 60);
    p.seconds = static_cast<int>(ms / 1000 % 60);
    return p;
}

struct Unit {
    const char* noun;
    std::int64_t count;
};

// The first unit always, each later one only when its count is not zero.
QString Join(std::initializer_list<Unit> units)
{
    QString text;
    bool first = true;
    for (const Unit& unit : units) {
        // Keeping the first unit even at zero means a tiny duration still yields text instead of
        // an empty string. Days 2, hours 0, minutes 5 gives just the day and minute parts.
        if (first || unit.count != 0)
            text += (first ? QString() : QStringLiteral(", ")) + CountText(QString::fromLatin1(unit.noun), unit.count);
        first = false;
    }
    return text;
}

enum class WordStyle { Standard, Minutes, Exact };

// The thresholds are tested in rising order, so each branch relies on the ones before it. Minutes
// differs from Standard only below an hour, where it leaves out the seconds; Exact keeps seconds
// at any length and stays with days instead of moving on to weeks or years.
QString Words(double a, WordStyle style)
{
    const DurationParts p = PartsOf(a);
    if (a < kMinute)
        return style == WordStyle::Minutes ? Join({{"minute", p.minutes}}) : Join({{"second", p.seconds}});
    if (a < kHour)
        return style == WordStyle::Minutes ? Join({{"minute", p.minutes}})
                                           : Join({{"minute", p.minutes}, {"second", p.seconds}});
    if (style == WordStyle::Exact) {
        if (a < 1.0)
            return Join({{"hour", p.hours}, {"minute", p.minutes}, {"second", p.seconds}});
        return Join({{"day", p.days}, {"hour", p.hours}, {"minute", p.minutes}, {"second", p.seconds}});
    }
    if (a < 1.0)
        return Join({{"hour", p.hours}, {"minute", p.minutes}});
    if (a < 90.0)
        return Join({{"day", p.days}, {"hour", p.hours}, {"minute", p.minutes}});
    // The remainder comes back from a fraction, so it is rounded: 100 days is 14 weeks and 2/7 of
    // a week, and a product a hair under 2 must not turn into 1.
    if (a < 365.0)
        return Join({{"week", p.weeks}, {"day", Round(p.weekFraction * 7.0)}});
    if (a < 1095.0)
        return Join({{"year", p.years}, {"day", Round(p.yearFraction * 365.0)}});
    // From three 365-day years on, the remainder is told in months: 1200 days is 3.288 years, and
    // 0.288 * 12 = 3.45 gives 3 months.
    return Join({{"year", p.years}, {"month", Round(p.yearFraction * 12.0)}});
}

QString DurationWords(double days, WordStyle style)
{
    // Beyond some ten million years the parts no longer fit their counters.
    if (!std::isfinite(days) || std::fabs(days) > 4e9)
        return QStringLiteral("None");
    const QString sign = days < 0 ? QStringLiteral("minus ") : QString();
    // The nudge lifts a value that subtraction left just under a unit. Doubles near 45000 days are
    // about 0.6 microseconds apart, so a difference of one minute can come out slightly short and
    // would otherwise fall into the seconds branch.
    return sign + Words(std::fabs(days) + kMicrosecond, style);
}

// The sign is spent on the choice between "in" and "ago", so DurationWords gets the magnitude and
// adds no "minus".
QString Relative(double days, WordStyle style)
{
    if (days >= 0)
        return QStringLiteral("in ") + DurationWords(days, style);
    return DurationWords(-days, style) + QStringLiteral(" ago");
}

// About half of the smallest unit ShortSpanText shows at that length, so that its truncation
// rounds to nearest; above 365 days it is a flat 3 days. The last return serves spans over an hour
// and up to a day.
double ShortSpanMargin(double span)
{
    if (span > 365.0)
        return 3.0;
    if (span > 7.0)
        return 12.0 * kHour;
    if (span > 1.0)
        return 30.0 * kMinute;
    if (span <= kHour)
        return 0.5 * kSecond;
    return 30.0 * kSecond;
}

// h"h "n"m "s"s" and its shorter forms: no leading zeros.
QString CompactText(double a)
{
    const DurationParts p = PartsOf(a);
    const QString seconds = QString::number(p.seconds) + u's';
    if (a < kMinute)
        return seconds;
    const QString minutes = QString::number(p.minutes) + QStringLiteral("m ") + seconds;
    if (a < kHour)
        return minutes;
    const QString hours = QString::number(p.hours) + QStringLiteral("h ") + minutes;
    if (a < 1.0)
        return hours;
    return QString::number(p.days) + QStringLiteral("d ") + hours;
}

// The unit follows the magnitude, and from 10 s on the text is the compact one in whole seconds.
// Only the "%1.1fs" pattern shows a decimal.
QString PreciseText(double a, const TFormatSettings& settings)
{
    if (a < kMillisecond)
        return SafeFormatFS(QStringLiteral("%1.0fus"), {a * 86400000000.0}, settings);
    if (a < kSecond)
        return SafeFormatFS(QStringLiteral("%1.0fms"), {a * kMillisecondsPerDay}, settings);
    if (a < 10 * kSecond)
        return SafeFormatFS(QStringLiteral("%1.1fs"), {a * kSecondsPerDay}, settings);
    return CompactText(a);
}

// The formatter sees only a nudged magnitude, so it needs no handling of negative or non-finite
// values.
QString SignedDuration(double days, const std::function<QString(double)>& format)
{
    if (!std::isfinite(days) || std::fabs(days) > 4e9)
        return QStringLiteral("None");
    return (days < 0 ? QStringLiteral("-") : QString()) + format(std::fabs(days) + kMicrosecond);
}

}  // namespace

QString CompactDurationText(double days)
{
    return SignedDuration(days, CompactText);
}

QString CompactDurationTextFS(const TFormatSettings& /*settings*/, double days)
{
    return SignedDuration(days, CompactText);  // its patterns hold no separator
}

QString PreciseDurationText(double days)
{
    return PreciseDurationTextFS(DefaultFormatSettings(), days);
}

QString PreciseDurationTextFS(const TFormatSettings& settings, double days)
{
    return SignedDuration(days, [&settings](double a) { return PreciseText(a, settings); });
}

QString CompactDurationShortString(double days)
{
    return CompactDurationText(std::max(days, 0.0)).left(255);
}

bool IsValidDate(TDateTime value)
{
    return value > kSentinelLimit && value < kLastValidDate;
}

// Meant for values already found to be at or below the limit, since any positive value would also
// read "Never". Around -1, and between -1 and 0, the text is "Unknown"; -2 gives "Invalid".
QString SentinelDateText(TDateTime value)
{
    if (value > -kSentinelLimit)
        return QStringLiteral("Never");
    if (value > -1.0 - kSentinelLimit)
        return QStringLiteral("Unknown");
    return QStringLiteral("Invalid");
}

std::int64_t PerformanceCounterMilliseconds()
{
    // Dividing the frequency first avoids scaling up the counter, which could overflow: at
    // 10000000 ticks a second the divisor is 10000. The frequency must be at least 1000.
    return ReadPerformanceCounter() / (PerformanceCounterFrequency() / 1000);
}

double UserIdleTime()
{
    const std::lock_guard guard(idleSourceLock);
    if (!idleSource)
        return 0.0;
    // The source runs with the lock held, so it must not call UserIdleTime or
    // SetUserIdleTimeSource itself. In return, once a replacement has been set, the previous
    // source is no longer running.
    const std::int64_t milliseconds = idleSource();
    return milliseconds > 0 ? static_cast<double>(milliseconds) / kMillisecondsPerDay : 0.0;
}

void SetUserIdleTimeSource(std::function<std::int64_t()> millisecondsSinceLastInput)
{
    const std::lock_guard guard(idleSourceLock);
    idleSource = std::move(millisecondsSinceLastInput);
}

TDateTime RunStartDateTime()
{
    return TheRunStart().dateTime;
}

std::int64_t RunStartPerformanceMilliseconds()
{
    return TheRunStart().performanceMilliseconds;
}

QString DurationInWords(double days)
{
    return DurationWords(days, WordStyle::Standard);
}

QString DurationInWordsMinutes(double days)
{
    return DurationWords(days, WordStyle::Minutes);
}

QString DurationInWordsExact(double days)
{
    return DurationWords(days, WordStyle::Exact);
}

QString RelativeTimeText(double days)
{
    return Relative(days, WordStyle::Standard);
}

QString RelativeTimeMinutesText(double days)
{
    return Relative(days, WordStyle::Minutes);
}

QString RelativeTimeExactText(double days)
{
    return Relative(days, WordStyle::Exact);
}

QString RelativeTimeOrNever(TDateTime from, TDateTime to)
{
    // Only the target is checked for a sentinel, and the test is strict, so 0 is still measured as
    // a date. From 100.0 to 99.5 gives "12 hours ago".
    return to < 0 ? QStringLiteral("Never") : RelativeTimeText(to - from);
}

QString RelativeTimeMinutesBetween(TDateTime from, TDateTime to)
{
    return RelativeTimeMinutesText(to - from);
}

QString RelativeTimeExactOrNever(TDateTime from, TDateTime to)
{
    return to < 0 ? QStringLiteral("Never") : RelativeTimeExactText(to - from);
}

QString TimeUntilText(TDateTime value)
{
    if (value < 0)
        return QStringLiteral("Never");
    // Read once, so the comparison and the difference use the same instant and the result reads
    // "in ...".
    const TDateTime now = LocalNow();
    if (value <= now)
        return QStringLiteral("Now");
    return RelativeTimeText(value - now);
}

QString RelativeToNowText(TDateTime value)
{
    return RelativeTimeOrNever(LocalNow(), value);
}

QString RelativeToNowMinutesText(TDateTime value)
{
    return RelativeTimeMinutesBetween(LocalNow(), value);
}

// Expects a UTC value, unlike the two above, which measure against the local clock; a local time
// passed here would be off by the zone's offset.
QString RelativeToUTCNowText(TDateTime value)
{
    return RelativeTimeExactOrNever(NowUTC(), value);
}

QString ShortSpanText(double days)
{
    if (!std::isfinite(days) || days > 4e9)
        return QStringLiteral("none");
    double span = std::max(days, 0.0);
    // The margin can carry into the next unit: 2.98 days plus 30 minutes passes 3 days and reads
    // "3 days". Zero gains half a second, which truncates to no seconds, hence "none".
    span += ShortSpanMargin(span);
    const DurationParts p = PartsOf(span);
    QStringList parts;
    const auto add = [&parts](std::int64_t count, const char* one, const char* many) {
        if (count != 0)
            parts.append(count == 1 ? QString::fromLatin1(one) : QString::number(count) + QString::fromLatin1(many));
    };
    // A year counts 366 days here, not the 365 of PartsOf. A span of 400 days becomes 403 with its
    // margin: 1 year, then 37 days left as 5 weeks and 2 days.
    add(p.days / 366, "1 year", " years");
    add(p.days % 366 / 7, "1 week", " weeks");
    add(p.days % 366 % 7, "1 day", " days");
    // Finer units drop out as the span grows, in step with the margin: no hours from 7 days, no
    // minutes from a day, no seconds from an hour.
    if (span < 7.0 && p.hours != 0)
        parts.append(QString::number(p.hours) + QStringLiteral(" hr"));
    if (span < 1.0 && p.minutes != 0)
        parts.append(QString::number(p.minutes) + QStringLiteral(" min"));
    if (span < kHour && p.seconds != 0)
        parts.append(QString::number(p.seconds) + QStringLiteral(" sec"));
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
}

QString LongDateText(TDateTime value)
{
    return SafeDateTimeToString(DefaultFormatSettings().LongDateFormat, value);
}

QString LongTimeText(TDateTime value)
{
    return SafeDateTimeToString(DefaultFormatSettings().LongTimeFormat, value);
}

QString ShortTimeText(TDateTime value)
{
    return SafeDateTimeToString(DefaultFormatSettings().ShortTimeFormat, value);
}

QString ShortDateText(TDateTime value)
{
    if (value <= kSentinelLimit)
        return SentinelDateText(value);
    return SafeDateTimeToString(DefaultFormatSettings().ShortDateFormat, value);
}

QString LongDateTimeText(TDateTime value)
{
    if (value <= kSentinelLimit)
        return SentinelDateText(value);
    // One copy of the settings supplies both patterns, so date and time come from the same locale
    // state.
    const TFormatSettings settings = DefaultFormatSettings();
    return SafeDateTimeToString(settings.LongDateFormat + u' ' + settings.LongTimeFormat, value);
}

QString ShortDateShortTimeText(TDateTime value)
{
    if (value <= kSentinelLimit)
        return SentinelDateText(value);
    const TFormatSettings settings = DefaultFormatSettings();
    return SafeDateTimeToString(settings.ShortDateFormat + u' ' + settings.ShortTimeFormat, value);
}

QString DateTimeOrNeverText(TDateTime value)
{
    if (value <= kSentinelLimit)
        return SentinelDateText(value);
    const TFormatSettings settings = DefaultFormatSettings();
    return SafeDateTimeToString(settings.ShortDateFormat + u' ' + settings.LongTimeFormat, value);
}

QString UTCDateTimeText(TDateTime value)
{
    // Nothing is converted, so the value must already be UTC. In the pattern "mm" is the month and
    // "nn" the minutes, and the quotes keep the letters of UTC literal.
    return SafeDateTimeToString(QStringLiteral("dd-mm-yyyy HH:nn:ss \"UTC\""), value);
}

QString UTCToLocalDateTimeText(TDateTime utc)
{
    // Tested before the shift, because an offset would disguise an empty value: 0 plus one hour is
    // 0.0417, well above the sentinel limit, and would print as a date.
    if (utc <= kMillisecond)
        return QStringLiteral("--");
    return DateTimeOrNeverText(utc + CurrentUTCOffsetDays());
}

QString UTCToLocalDateTimeTextFS(const TFormatSettings& settings, TDateTime utc)
{
    if (utc <= kMillisecond)
        return QStringLiteral("--");
    return SafeDateTimeToStringFS(settings.ShortDateFormat + QStringLiteral("  ") + settings.LongTimeFormat,
                                  utc + CurrentUTCOffsetDays(), settings);
}

QString RelativeShortSpanText(double days)
{
    // The magnitude is passed because ShortSpanText takes negatives as 0. "none" is returned bare;
    // -0.25 gives "6 hr ago".
    const QString span = ShortSpanText(std::fabs(days));
    if (span == QStringLiteral("none"))
        return span;
    return days < -kMillisecond ? span + QStringLiteral(" ago") : QStringLiteral("in ") + span;
}

}  // namespace kvw
