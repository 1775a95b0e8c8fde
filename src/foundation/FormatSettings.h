#pragma once
// The formatter's settings (separators, patterns, names) and where they come from, apart from the
// formatter itself: a class that keeps settings needs this much.

#include <QChar>
#include <QString>
#include <array>
#include <memory>

class QLocale;

namespace kvw {

// Separators, names and patterns the formatter and the date-time patterns read. Date and time
// patterns use this system's own tokens (see FormatDateTimePattern). Day names start with Sunday.
struct TFormatSettings
{
    QChar DecimalSeparator = u'.';
    QChar ThousandSeparator = u','; // a null character means no grouping
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    QString ShortDateFormat = QStringLiteral("mm/dd/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    std::array<QString, 12> ShortMonthNames;
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 7> ShortDayNames;
    std::array<QString, 7> LongDayNames;
};

// Month and day names the program's language chose, over those of the locale (CurrentFormatSettings).
struct TDateNameOverrides
{
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 12> ShortMonthNames;
    std::array<QString, 7> LongDayNames;
    std::array<QString, 7> ShortDayNames;
};
void SetDateNameOverrides(const TDateNameOverrides& names);

// English names, "." decimals, "," thousands: the settings for texts that must not depend on the locale.
TFormatSettings InvariantFormatSettings();
// The settings of the process's default locale (QLocale()).
TFormatSettings DefaultFormatSettings();
// The same record shared, rebuilt only when the default locale changes: cheap enough for every format call.
std::shared_ptr<const TFormatSettings> CurrentFormatSettings();
TFormatSettings FormatSettingsFromLocale(const QLocale& locale);

} // namespace kvw
