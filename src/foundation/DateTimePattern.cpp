/*
 * Turns a date-time into text by walking a letter pattern once from left to right.
 * FormatDateTimePattern converts the value and throws when it is out of range; PatternWriter then
 * handles quoted text, letter runs and separators, taking names and separators from the format
 * settings. The meaning of "m" depends on the letters before it, so the order of the steps
 * matters. The Safe variants give "----" in place of an exception.
 */
#include "foundation/DateTimeValue.h"
#include "foundation/FormattingUtilities.h"

#include <exception>

namespace kvw {

namespace {

// Pads with zeros but never cuts: 7 in two digits is "07", 12 in one digit is still "12".
QString Number(int value, int digits)
{
    return QString::number(value).rightJustified(digits, u'0');
}

// Asked of the whole pattern before rendering starts, because the hour usually stands ahead of the
// marker that makes it a twelve-hour one.
bool HasAmPm(const QString& pattern)
{
    return pattern.contains(QStringLiteral("am/pm"), Qt::CaseInsensitive);
}

// Renders one pattern. The last letter seen (outside quotes) decides whether "m" means minutes.
class PatternWriter
{
public:
    PatternWriter(const QString& pattern, const QDateTime& moment, const TFormatSettings& settings)
        : pattern_(pattern), date_(moment.date()), time_(moment.time()), settings_(settings),
          twelveHour_(HasAmPm(pattern))
    {
    }

    QString run()
    {
        while (pos_ < pattern_.size()) {
            const QChar c = pattern_.at(pos_);
            if (c == u'"' || c == u'\'')
                copyQuoted(c);
            else if (c.unicode() < 128 && c.isLetter())
                writeElement(c.toLower().toLatin1());
            else {
                // Separators leave lastToken_ alone, so in "hh:mm" the "mm" still follows an hour
                // and means minutes.
                ++pos_;
                result_ += c == u'/' ? settings_.DateSeparator : c == u':' ? settings_.TimeSeparator : c;
            }
        }
        return result_;
    }

private:
    void copyQuoted(QChar quote)
    {
        // A quote that is never closed runs to the end of the pattern. The quotes themselves are
        // not written, and lastToken_ stays as it was.
        const qsizetype end = pattern_.indexOf(quote, pos_ + 1);
        const qsizetype stop = end < 0 ? pattern_.size() : end;
        result_ += pattern_.mid(pos_ + 1, stop - pos_ - 1);
        pos_ = end < 0 ? stop : end + 1;
    }

    // Length of the run of the same letter (any case) starting at the current position.
    int runLength(char letter) const
    {
        int n = 0;
        while (pos_ + n < pattern_.size() && pattern_.at(pos_ + n).toLower() == QLatin1Char(letter))
            ++n;
        return n;
    }

    void writeElement(char letter)
    {
        // Tried before the run is measured, since the marker is five mixed characters and not a
        // run. If it does not match, the "a" falls through and is copied like any unknown letter.
        if (letter == 'a' && writeAmPm()) {
            lastToken_ = 'a';
            return;
        }
        const int count = runLength(letter);
        // Only an "m" run directly after an hour becomes minutes. The token is then stored as 'n',
        // so in "hh:mm mm" the second "mm" is the month again.
        const char token = letter == 'm' && lastToken_ == 'h' ? 'n' : letter;
        switch (token) {
        case 'd':
            writeDay(count);
            break;
        case 'm':
            writeMonth(count);
            break;
        case 'y':
            // One or two letters give the year within its century, so 2024 becomes "24"; three or
            // more give "2024".
            result_ += count <= 2 ? Number(date_.year() % 100, 2) : Number(date_.year(), 4);
            break;
        case 'h':
            result_ += Number(hour(), count == 1 ? 1 : 2);
            break;
        case 'n':
            result_ += Number(time_.minute(), count == 1 ? 1 : 2);
            break;
        case 's':
            result_ += Number(time_.second(), count == 1 ? 1 : 2);
            break;
        case 'z':
            // Two letters already give three digits: 5 ms is "5" for "z" and "005" for "zz" or
            // longer.
            result_ += Number(time_.msec(), count == 1 ? 1 : 3);
            break;
        default:
            // Unknown letters are copied in their own case, yet they still become lastToken_: in
            // "hhTmm" the "mm" is therefore a month.
            result_ += pattern_.mid(pos_, count);
        }
        pos_ += count;
        lastToken_ = token;
    }

    void writeDay(int count)
    {
        const auto weekday = static_cast<size_t>(date_.dayOfWeek() % 7); // Sunday first
        if (count == 1 || count == 2)
            result_ += Number(date_.day(), count);
        else if (count == 3)
            result_ += settings_.ShortDayNames[weekday];
        else
            result_ += settings_.LongDayNames[weekday];
    }

    void writeMonth(int count)
    {
        const auto index = static_cast<size_t>(date_.month() - 1);
        if (count == 1 || count == 2)
            result_ += Number(date_.month(), count);
        else if (count == 3)
            result_ += settings_.ShortMonthNames[index];
        else
            result_ += settings_.LongMonthNames[index];
    }

    // "am/pm" keeps the case of its first letter: "AM/PM" gives "AM", "am/pm" gives "am".
    bool writeAmPm()
    {
        if (pattern_.mid(pos_, 5).compare(QStringLiteral("am/pm"), Qt::CaseInsensitive) != 0)
            return false;
        const bool pm = time_.hour() >= 12;
        const QString text = pm ? QStringLiteral("pm") : QStringLiteral("am");
        result_ += pattern_.at(pos_).isUpper() ? text.toUpper() : text;
        pos_ += 5;
        return true;
    }

    int hour() const
    {
        if (!twelveHour_)
            return time_.hour();
        // Midnight and noon both read 12, and 13 reads 1.
        const int h = time_.hour() % 12;
        return h == 0 ? 12 : h;
    }

    // This and settings_ are references, so both objects must outlive the writer.
    const QString& pattern_;
    const QDate date_;
    const QTime time_;
    const TFormatSettings& settings_;
    const bool twelveHour_;
    QString result_;
    qsizetype pos_ = 0;
    char lastToken_ = 0;
};

} // namespace

QString FormatDateTimePattern(const QString& pattern, TDateTime value, const TFormatSettings& settings)
{
    // UTC has no hours skipped by daylight saving, so no time of day is invalid there.
    const QDateTime moment = DateTimeToQDateTime(value, Qt::UTC);
    if (!moment.isValid())
        throw EFormatError("Date-time value out of range");
    return PatternWriter(pattern, moment, settings).run();
}

QString SafeDateTimeToStringFS(const QString& pattern, TDateTime value, const TFormatSettings& settings)
{
    try {
        return FormatDateTimePattern(pattern, value, settings);
    } catch (const std::exception&) {
        return QStringLiteral("----");
    }
}

QString SafeDateTimeToString(const QString& pattern, TDateTime value)
{
    return SafeDateTimeToStringFS(pattern, value, *CurrentFormatSettings());
}

} // namespace kvw
