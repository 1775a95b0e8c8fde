/*
 * Turns a QLocale into the separators, patterns and names that formatting reads, and keeps one
 * such record shared for the process's default locale. FormatSettingsFromLocale finds the
 * separators first and then rewrites the locale's patterns around them. CurrentFormatSettings
 * rebuilds its record when the default locale or a generation counter differs from what it last
 * saw; SetDateNameOverrides raises that counter, so new names show up at the next request. The
 * invariant settings are built once, apart from this cache, and take no name overrides.
 */
#include "foundation/FormatSettings.h"

#include <QLocale>
#include <memory>
#include <mutex>
#include <optional>

namespace kvw {

namespace {

QChar FirstCharOr(const QString& text, QChar fallback)
{
    return text.isEmpty() ? fallback : text.at(0);
}

// The first character between two letters of a locale pattern, outside quotes: its separator.
QChar SeparatorOf(const QString& qtPattern, QChar fallback)
{
    // Quoted text and spaces are passed over: "yyyy-MM-dd" gives "-", while "d MMM yyyy" has only
    // spaces between its letters and gives the fallback.
    bool quoted = false;
    bool seenLetter = false;
    for (const QChar c : qtPattern) {
        if (c == u'\'')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c.isLetter())
            seenLetter = true;
        else if (seenLetter && c != u' ')
            return c;
    }
    return fallback;
}

// A locale pattern in this system's tokens: M is the month, m the minutes (n), H the 24-hour
// clock, AP the am/pm element; the separators become "/" and ":".
QString ToSystemPattern(const QString& qtPattern, QChar dateSeparator, QChar timeSeparator)
{
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < qtPattern.size(); ++i) {
        const QChar c = qtPattern.at(i);
        if (c == u'\'') {
            quoted = !quoted;
            result += u'"';
        } else if (quoted) {
            result += c;
        } else if (c == u'M') {
            // Each source character is translated once, so the m written here for a month is not
            // turned into n as a minute would be.
            result += u'm';
        } else if (c == u'm') {
            result += u'n';
        } else if (c == u'H') {
            // H and h both end as h; in the result only an AM/PM token tells the 12-hour clock
            // from the 24-hour one.
            result += u'h';
        } else if (c == u't') {
            continue; // the time zone has no token here
        } else if ((c == u'A' || c == u'a') && i + 1 < qtPattern.size() &&
                   (qtPattern.at(i + 1) == u'P' || qtPattern.at(i + 1) == u'p')) {
            result += c == u'A' ? QStringLiteral("AM/PM") : QStringLiteral("am/pm");
            // Steps over the P, which would otherwise be copied after the token.
            ++i;
        } else if (c == dateSeparator && !dateSeparator.isLetterOrNumber()) {
            result += u'/';
        } else if (c == timeSeparator && !timeSeparator.isLetterOrNumber()) {
            result += u':';
        } else {
            result += c;
        }
    }
    // Dropping the time zone can leave a space at the end: "HH:mm:ss t" becomes "hh:nn:ss " and is
    // trimmed here.
    return result.trimmed();
}

} // namespace

TFormatSettings FormatSettingsFromLocale(const QLocale& locale)
{
    TFormatSettings s;
    s.DecimalSeparator = FirstCharOr(locale.decimalPoint(), u'.');
    // A locale without a group separator gets the null character, which turns grouping off.
    s.ThousandSeparator = FirstCharOr(locale.groupSeparator(), QChar());
    // Both separators must be known before the patterns below are converted, since ToSystemPattern
    // replaces them by "/" and ":".
    s.DateSeparator = SeparatorOf(locale.dateFormat(QLocale::ShortFormat), u'/');
    s.TimeSeparator = SeparatorOf(locale.timeFormat(QLocale::ShortFormat), u':');
    s.ShortDateFormat =
        ToSystemPattern(locale.dateFormat(QLocale::ShortFormat), s.DateSeparator, s.TimeSeparator);
    s.LongDateFormat =
        ToSystemPattern(locale.dateFormat(QLocale::LongFormat), s.DateSeparator, s.TimeSeparator);
    s.ShortTimeFormat =
        ToSystemPattern(locale.timeFormat(QLocale::ShortFormat), s.DateSeparator, s.TimeSeparator);
    s.LongTimeFormat =
        ToSystemPattern(locale.timeFormat(QLocale::LongFormat), s.DateSeparator, s.TimeSeparator);
    s.TimeAMString = locale.amText();
    s.TimePMString = locale.pmText();
    for (int month = 1; month <= 12; ++month) {
        s.ShortMonthNames[static_cast<size_t>(month - 1)] = locale.monthName(month, QLocale::ShortFormat);
        s.LongMonthNames[static_cast<size_t>(month - 1)] = locale.monthName(month, QLocale::LongFormat);
    }
    for (int day = 0; day < 7; ++day) {
        // QLocale counts days from Monday as 1 to Sunday as 7, so index 0 asks for day 7 and index
        // 6 for day 6, Saturday.
        const int qtDay = day == 0 ? 7 : day; // Sunday first
        s.ShortDayNames[static_cast<size_t>(day)] = locale.dayName(qtDay, QLocale::ShortFormat);
        s.LongDayNames[static_cast<size_t>(day)] = locale.dayName(qtDay, QLocale::LongFormat);
    }
    return s;
}

namespace {

// Only the month and day names survive from the C locale; the other fields are all set here.
TFormatSettings BuildInvariantFormatSettings()
{
    TFormatSettings s = FormatSettingsFromLocale(QLocale::c());
    s.DecimalSeparator = u'.';
    s.ThousandSeparator = u',';
    s.DateSeparator = u'/';
    s.TimeSeparator = u':';
    s.ShortDateFormat = QStringLiteral("mm/dd/yyyy");
    s.LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    s.ShortTimeFormat = QStringLiteral("hh:nn");
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    s.TimeAMString = QStringLiteral("AM");
    s.TimePMString = QStringLiteral("PM");
    return s;
}

} // namespace

TFormatSettings InvariantFormatSettings()
{
    static const TFormatSettings settings = BuildInvariantFormatSettings();
    return settings;
}

namespace {

// Guards the name overrides, their generation and the cached record together. Being a local
// static, it is created on first use, whatever the order of static initialization.
std::mutex& FormatSettingsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::optional<TDateNameOverrides>& DateNameOverrides()
{
    static std::optional<TDateNameOverrides> names;
    return names;
}

int& DateNameGeneration()
{
    static int generation = 0;
    return generation;
}

// Call with FormatSettingsMutex held: it reads the overrides without locking, and locking again
// here would deadlock. The four name lists are replaced together, empty names included.
TFormatSettings WithDateNames(TFormatSettings settings)
{
    if (const auto& names = DateNameOverrides()) {
        settings.LongMonthNames = names->LongMonthNames;
        settings.ShortMonthNames = names->ShortMonthNames;
        settings.LongDayNames = names->LongDayNames;
        settings.ShortDayNames = names->ShortDayNames;
    }
    return settings;
}

} // namespace

void SetDateNameOverrides(const TDateNameOverrides& names)
{
    const std::lock_guard lock(FormatSettingsMutex());
    // Names and generation change under one lock, so a reader cannot pair the new generation with
    // the old names.
    DateNameOverrides() = names;
    ++DateNameGeneration();
}

// Every SafeFormat call asks for these: build them once per default locale and language.
std::shared_ptr<const TFormatSettings> CurrentFormatSettings()
{
    static QLocale cachedLocale = QLocale::c();
    static int cachedGeneration = 0;
    static std::shared_ptr<const TFormatSettings> cached =
        std::make_shared<const TFormatSettings>(FormatSettingsFromLocale(QLocale::c()));
    const QLocale current;
    const std::lock_guard lock(FormatSettingsMutex());
    if (current != cachedLocale || cachedGeneration != DateNameGeneration()) {
        // A new record replaces the old one instead of being written into it, so callers still
        // holding the earlier pointer keep unchanged settings.
        cached = std::make_shared<const TFormatSettings>(WithDateNames(FormatSettingsFromLocale(current)));
        cachedLocale = current;
        cachedGeneration = DateNameGeneration();
    }
    // The pointer is copied for the caller before the lock is released.
    return cached;
}

TFormatSettings DefaultFormatSettings()
{
    return *CurrentFormatSettings();
}

} // namespace kvw
