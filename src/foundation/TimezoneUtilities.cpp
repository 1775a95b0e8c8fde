/*
 * Describes time zones in the Windows manner, with a bias, two names and two yearly change rules,
 * derived from the zone data Qt provides. TimeZoneInformation does the derivation for a given zone
 * and moment, and SystemTimeZoneInformation keeps its answer for the system zone per thread; the
 * argument-free offset functions start from that answer. Biases have the opposite sign of the
 * offsets returned: bias is what is added to local time to reach UTC. The rest works on a fixed
 * table of zones addressed by row number, finds the row that fits a zone, and produces labels that
 * agree with a given offset.
 */
#include "foundation/TimezoneUtilities.h"

#include "foundation/DateTimeValue.h"
#include "foundation/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kvw {

// Offsets are minutes east of UTC in standard time, so 330 is +05:30. Callers address rows by
// position, and the searches take the first match, so reordering or inserting rows changes both
// stored meanings and results. Row 0 stands for no known zone, and the searches begin at row 1.
// The two blanks in names such as "Central  (Mexico)" are significant: RowWindowsName splits
// there.
const std::array<TTimezoneEntry, kTimezoneCount> kTimezoneTable = {{
    {"Unknown", "Unknown", "???", 0},
    {"Afghanistan", "Kabul", "AFT", 270},
    {"Alaskan", "Alaska", "AKST", -540},
    {"Arab", "Kuwait, Riyadh", "AST", 180},
    {"Arabian", "Abu Dhabi, Muscat", "GST", 240},
    {"Arabic", "Baghdad", "AST", 180},
    {"Atlantic", "Atlantic Time (Canada)", "AST", -240},
    {"AUS Central", "Darwin", "ACST", 570},
    {"AUS Eastern", "Canberra, Melbourne, Sydney", "AEST", 600},
    {"Azerbaijan", "Baku", "AZT", 240},
    {"Azores", "Azores", "AZOT", -60},
    {"Canada Central", "Saskatchewan", "CST", -360},
    {"Cape Verde", "Cape Verde Islands", "CVT", -60},
    {"Caucasus", "Yerevan", "AMT", 240},
    {"Cen. Australia", "Adelaide", "ACST", 570},
    {"Central America", "Central America", "CST", -360},
    {"Central Asia", "Astana, Dhaka", "QYZT", 360},
    {"Central Brazilian", "Manaus", "AMT", -240},
    {"Central Europe", "Belgrade, Bratislava, Budapest, Ljubljana, Prague", "CET", 60},
    {"Central European", "Sarajevo, Skopje, Warsaw, Zagreb", "CET", 60},
    {"Central Pacific", "Magadan, Solomon Islands, New Caledonia", "SBT", 660},
    {"Central", "Central Time (US and Canada)", "CST", -360},
    {"Central  (Mexico)", "Guadalajara, Mexico City, Monterrey", "CST", -360},
    {"China", "Beijing, Chongqing, Hong Kong SAR, Urumqi", "CST", 480},
    {"Dateline", "International Date Line West", "IDLW", -720},
    {"E. Africa", "Nairobi", "EAT", 180},
    {"E. Australia", "Brisbane", "AEST", 600},
    {"E. Europe", "Minsk", "EET", 120},
    {"E. South America", "Brasilia", "BRT", -180},
    {"Eastern", "Eastern Time (US and Canada)", "EST", -300},
    {"Egypt", "Cairo", "EET", 120},
    {"Ekaterinburg", "Ekaterinburg", "YEKT", 360},
    {"Fiji", "Fiji Islands, Kamchatka, Marshall Islands", "FJT", 720},
    {"FLE", "Helsinki, Kiev, Riga, Sofia, Tallinn, Vilnius", "EET", 120},
    {"Georgian", "Tblisi", "GET", 240},
    {"GMT", "Greenwich Mean Time : Dublin, Edinburgh, Lisbon, London", "GMT", 0},
    {"Greenland", "Greenland", "GMT", 0},
    {"Greenwich", "Casablanca, Monrovia", "WET", 0},
    {"GTB", "Athens, Bucharest, Istanbul", "EET", 120},
    {"Hawaiian", "Hawaii", "HST", -600},
    {"India", "Chennai, Kolkata, Mumbai, New Delhi", "IST", 330},
    {"Iran", "Tehran", "IRST", 210},
    {"Israel", "Jerusalem", "IST", 120},
    {"Korea", "Seoul", "KST", 540},
    {"Mid-Atlantic", "Mid-Atlantic", "???", -120},
    {"Mountain", "Mountain Time (US and Canada)", "MST", -420},
    {"Mountain  (Mexico)", "Chihuahua, La Paz, Mazatlan", "MST", -420},
    {"Myanmar", "Yangon (Rangoon)", "MMT", 390},
    {"N. Central Asia", "Almaty, Novosibirsk", "QYZT", 360},
    {"Namibia", "Windhoek", "WAT", 60},
    {"Nepal", "Kathmandu", "NPT", 345},
    {"New Zealand", "Auckland, Wellington", "NZST", 720},
    {"Newfoundland", "Newfoundland and Labrador", "NST", -210},
    {"North Asia East", "Irkutsk, Ulaanbaatar", "ULAT", 480},
    {"North Asia", "Krasnoyarsk", "KRAT", 420},
    {"Pacific SA", "Santiago", "CLT", -240},
    {"Pacific", "Pacific Time (US and Canada), Tijuana", "PST", -480},
    {"Romance", "Brussels, Copenhagen, Madrid, Paris", "CET", 60},
    {"Russian", "Moscow, St. Petersburg, Volgograd", "MSK", 180},
    {"SA Eastern", "Buenos Aires, Georgetown", "ART", -180},
    {"SA Pacific", "Bogota, Lima, Quito", "COT", -300},
    {"SA Western", "Caracas, La Paz", "VET", -270},
    {"Samoa", "Midway Island, Samoa", "SST", -660},
    {"SE Asia", "Bangkok, Hanoi, Jakarta", "ICT", 420},
    {"Singapore", "Kuala Lumpur, Singapore", "MYT", 480},
    {"South Africa", "Harare, Pretoria", "SAST", 120},
    {"Sri Lanka", "Sri Jayawardenepura", "IST", 330},
    {"Taipei", "Taipei", "CST", 480},
    {"Tasmania", "Hobart", "EST", 600},
    {"Tokyo", "Osaka, Sapporo, Tokyo", "JST", 540},
    {"Tonga", "Nukualofa", "TOT", 780},
    {"US Eastern", "Indiana (East)", "EST", -300},
    {"US Mountain", "Arizona", "MST", -420},
    {"Vladivostok", "Vladivostok", "VLAT", 600},
    {"W. Australia", "Perth", "WST", 480},
    {"W. Central Africa", "West Central Africa", "WAT", 60},
    {"W. Europe", "Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna", "CET", 60},
    {"West Asia", "Islamabad, Karachi, Tashkent", "PKT", 300},
    {"West Pacific", "Guam, Port Moresby", "PGT", 600},
    {"Yakutsk", "Yakutsk", "YAKT", 600},
}};

namespace {

constexpr int kZoneNameLimit = 32;
constexpr double kSecondsPerMinute = 60.0;

// Zones renamed in the time-zone database after the Windows name table was made.
struct ZoneAlias {
    const char* id;
    const char* formerId;
};
constexpr ZoneAlias kZoneAliases[] = {
    {"Asia/Kolkata", "Asia/Calcutta"},     {"Asia/Kathmandu", "Asia/Katmandu"},
    {"Asia/Yangon", "Asia/Rangoon"},       {"Asia/Ho_Chi_Minh", "Asia/Saigon"},
    {"Europe/Kyiv", "Europe/Kiev"},        {"America/Nuuk", "America/Godthab"},
    {"Atlantic/Faroe", "Atlantic/Faeroe"}, {"Pacific/Chuuk", "Pacific/Truk"},
    {"Pacific/Pohnpei", "Pacific/Ponape"}, {"Africa/Asmara", "Africa/Asmera"},
    {"UTC", "Etc/UTC"},                    {"Etc/UCT", "Etc/UTC"},
    {"Etc/Universal", "Etc/UTC"},          {"Etc/Zulu", "Etc/UTC"},
    {"Universal", "Etc/UTC"},              {"Zulu", "Etc/UTC"},
};

QDateTime UtcStartOfYear(int year)
{
    return QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::UTC);
}

// The rule whose instant, read on the local clock `local`, is this transition.
TZoneTransitionRule RuleAt(const QDateTime& local)
{
    const QDate date = local.date();
    const QTime time = local.time();
    TZoneTransitionRule rule;
    rule.month = date.month();
    // Qt numbers Monday 1 to Sunday 7, the Windows rules Sunday 0 to Saturday 6; the remainder
    // changes Sunday alone.
    rule.dayOfWeek = date.dayOfWeek() % 7;
    // Week 5 means the last such weekday of the month, and that test comes first. In a month of 31
    // days the 25th gives 32 > 31, hence 5, while the 24th gives 23 / 7 + 1 = 4. A rule for the
    // last Sunday therefore stays the same from year to year even when that Sunday is the fourth.
    rule.week = date.day() + 7 > date.daysInMonth() ? 5 : (date.day() - 1) / 7 + 1;
    rule.hour = time.hour();
    rule.minute = time.minute();
    rule.second = time.second();
    rule.millisecond = time.msec();
    return rule;
}

// The pointers refer to elements of the list given to FindYearRules, so they are valid only while
// that list lives unchanged.
struct YearRules {
    int standardSeconds = 0;  // the lower of the year's two offsets
    int daylightSeconds = 0;  // how much the higher one adds
    const QTimeZone::OffsetData* start = nullptr;  // first change to the higher offset
    const QTimeZone::OffsetData* end = nullptr;    // first change to the lower offset
};

// Daylight saving in the Windows sense: the lower of a year's two offsets is standard time, so a
// zone that keeps "negative" daylight saving in winter reads like every other.
bool FindYearRules(const QList<QTimeZone::OffsetData>& transitions, YearRules& rules)
{
    if (transitions.isEmpty())
        return false;
    bool seasonal = false;
    int low = transitions.front().offsetFromUtc;
    int high = low;
    for (const auto& transition : transitions) {
        // Two different offsets alone do not prove daylight saving, since a zone may also move its
        // standard time; at least one transition has to carry a daylight part.
        seasonal = seasonal || transition.daylightTimeOffset != 0;
        low = std::min(low, transition.offsetFromUtc);
        high = std::max(high, transition.offsetFromUtc);
    }
    // A year with a single transition has low equal to high and so counts as having no rules.
    if (!seasonal || low == high)
        return false;
    for (const auto& transition : transitions) {
        // A transition carries the offset that holds after it, so the first one with the high
        // offset begins daylight time. Start and end are looked up independently because south of
        // the equator the end comes earlier in the year than the start.
        if (transition.offsetFromUtc == high && rules.start == nullptr)
            rules.start = &transition;
        if (transition.offsetFromUtc == low && rules.end == nullptr)
            rules.end = &transition;
    }
    rules.standardSeconds = low;
    rules.daylightSeconds = high - low;
    return rules.start != nullptr && rules.end != nullptr;
}

// Fills the rules from the year's transitions; false when the zone keeps no daylight saving that year.
bool FillRules(const QTimeZone& zone, const QDateTime& at, TTimeZoneInformation& info)
{
    // The year is taken in UTC, matching the bounds below and the expiry used by
    // SystemTimeZoneInformation.
    const int year = at.toUTC().date().year();
    // The range stops a millisecond short so that a transition at the first instant of next year
    // is not counted twice. The list has to stay in a local variable, because the rules found
    // below point into it.
    const auto transitions = zone.transitions(UtcStartOfYear(year), UtcStartOfYear(year + 1).addMSecs(-1));
    YearRules rules;
    if (!FindYearRules(transitions, rules))
        return false;
    // For Berlin the offsets are 3600 and 7200 seconds, giving a bias of -60 and a daylight bias
    // of -60. Nothing is written to info before this point, so a false return leaves it as the
    // caller passed it.
    info.bias = -rules.standardSeconds / 60;
    info.daylightBias = -rules.daylightSeconds / 60;
    // A UTC date-time moved by an offset reads as the wall clock of that offset: the start is
    // given in standard time, the end in daylight time.
    info.daylightDate = RuleAt(rules.start->atUtc.addSecs(rules.standardSeconds));
    // Central European zones change at 01:00 UTC both times: the start reads 02:00 on the standard
    // clock, the end 03:00 on the daylight clock.
    info.standardDate = RuleAt(rules.end->atUtc.addSecs(rules.standardSeconds + rules.daylightSeconds));
    // Compared by offset and not by the database's daylight flag, so that the state follows the
    // same lower-is-standard reading as the biases.
    info.state = zone.offsetFromUtc(at) == rules.standardSeconds ? TZoneState::Standard : TZoneState::Daylight;
    return true;
}

}  // namespace

QString WindowsZoneName(const QTimeZone& zone)
{
    const QByteArray id = zone.id();
    QByteArray name = QTimeZone::ianaIdToWindowsId(id);
    // A former id is tried only while no Windows name has been found, so a direct answer for the
    // current id wins.
    for (const ZoneAlias& alias : kZoneAliases)
        if (name.isEmpty() && id == alias.id)
            name = QTimeZone::ianaIdToWindowsId(alias.formerId);
    // A zone without a Windows name is reported by its own id; ZoneNameOfOffset depends on this
    // when it reads such a name back.
    return QString::fromLatin1(name.isEmpty() ? id : name);
}

TTimeZoneInformation TimeZoneInformation(const QTimeZone& zone, const QDateTime& at)
{
    TTimeZoneInformation info;
    if (!zone.isValid())
        return info;
    info.standardName = WindowsZoneName(zone);
    info.daylightName = info.standardName;
    // "W. Europe Standard Time" becomes "W. Europe Daylight Time"; a plain zone id has nothing to
    // replace, so both names are then equal.
    info.daylightName.replace(QStringLiteral("Standard"), QStringLiteral("Daylight"));
    if (!FillRules(zone, at, info)) {
        info.state = TZoneState::NoDaylightRules;
        // Without yearly rules the whole offset of this moment goes into the bias, which
        // StandardOffsetMinutes then reports.
        info.bias = -zone.offsetFromUtc(at) / 60;
    }
    return info;
}

// Reading a zone's rules takes tens of microseconds, and a report asks for the offset at every day
// heading: the answer stands until the zone changes, its next transition passes or the year turns.
TTimeZoneInformation SystemTimeZoneInformation()
{
    struct TAnswer {
        QByteArray zoneId;
        qint64 fromMSecs = 0;
        qint64 untilMSecs = 0;
        TTimeZoneInformation info;
    };
    // One copy per thread, so no lock is needed. The zero limits make the first call compute the
    // answer.
    thread_local TAnswer kept;
    const QByteArray zoneId = QTimeZone::systemTimeZoneId();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const qint64 at = now.toMSecsSinceEpoch();
    // The lower limit matters when the clock is set back: an answer worked out for a later moment
    // must not serve an earlier one.
    if (zoneId != kept.zoneId || at < kept.fromMSecs || at >= kept.untilMSecs) {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        kept.info = TimeZoneInformation(zone, now);
        kept.zoneId = zoneId;
        kept.fromMSecs = at;
        // The rules belong to one UTC year, so the answer expires at the year's end even if no
        // transition comes before it.
        kept.untilMSecs = UtcStartOfYear(now.date().year() + 1).toMSecsSinceEpoch();
        // A zone with no further transition gives an invalid date here, and the end of the year
        // remains the limit.
        const QDateTime next = zone.isValid() ? zone.nextTransition(now).atUtc : QDateTime();
        if (next.isValid())
            kept.untilMSecs = std::min(kept.untilMSecs, next.toMSecsSinceEpoch());
    }
    return kept.info;
}

int StandardOffsetMinutes(const TTimeZoneInformation& zone)
{
    return -(zone.bias + zone.standardBias);
}

// A zone without seasonal rules has no daylight offset of its own, so its standard offset is
// returned and callers need not test the state.
int DaylightOffsetMinutes(const TTimeZoneInformation& zone)
{
    const bool hasRules = zone.state == TZoneState::Standard || zone.state == TZoneState::Daylight;
    return hasRules ? -(zone.bias + zone.daylightBias) : StandardOffsetMinutes(zone);
}

int CurrentUTCOffsetMinutes(const TTimeZoneInformation& zone)
{
    // Every state but Daylight uses the standard offset; for a zone without rules that is the
    // offset filled in for the moment asked about.
    return zone.state == TZoneState::Daylight ? -(zone.bias + zone.daylightBias) : StandardOffsetMinutes(zone);
}

int StandardOffsetMinutes()
{
    return StandardOffsetMinutes(SystemTimeZoneInformation());
}

double StandardOffsetDays()
{
    return StandardOffsetMinutes() / kMinutesPerDay;
}

int DaylightOffsetMinutes()
{
    return DaylightOffsetMinutes(SystemTimeZoneInformation());
}

double DaylightOffsetDays()
{
    return DaylightOffsetMinutes() / kMinutesPerDay;
}

int CurrentUTCOffsetMinutes()
{
    return CurrentUTCOffsetMinutes(SystemTimeZoneInformation());
}

double CurrentUTCOffsetDays()
{
    return CurrentUTCOffsetMinutes() / kMinutesPerDay;
}

// Asks for the offset at the given moment, not now: a July date looked up in January gets the
// summer offset. A value that makes no valid date falls back to the current offset.
double UTCOffsetDaysAt(TDateTime utc)
{
    const QDateTime at = DateTimeToQDateTime(utc, Qt::UTC);
    return at.isValid() ? QTimeZone::systemTimeZone().offsetFromUtc(at) / kSecondsPerDay : CurrentUTCOffsetDays();
}

QString CurrentTimezoneName(const TTimeZoneInformation& zone)
{
    switch (zone.state) {
    case TZoneState::Failed:
        return QStringLiteral("Invalid");
    case TZoneState::Daylight:
        return zone.daylightName.left(kZoneNameLimit);
    default:
        return zone.standardName.left(kZoneNameLimit);
    }
}

QString CurrentTimezoneName()
{
    return CurrentTimezoneName(SystemTimeZoneInformation());
}

QString TimezoneNameAbbreviation(const QString& name)
{
    // Short names and single words are returned whole, since their capitals would say too little;
    // "Tokyo Standard Time" becomes "TST".
    if (name.size() < 7 || !name.contains(u' '))
        return name;
    QString capitals;
    for (const QChar c : name)
        if (c >= u'A' && c <= u'Z')
            capitals.append(c);
    return capitals;
}

// The capitals of a Windows name are not a zone's abbreviation ("GMT Standard Time" gives GMTST,
// "W. Europe Standard Time" WEST, which names Western European Summer Time): labels take the zone
// database's abbreviation for the moment instead.
QString TimezoneAbbreviationAt(const QTimeZone& zone, const QDateTime& at, int shownOffsetMinutes)
{
    if (!zone.isValid() || !at.isValid())
        return SignedHHMMText(shownOffsetMinutes);
    // A shown offset is whole minutes; local mean time keeps seconds (-03:30:52), and a time shown
    // at it is still the zone's own.
    const int seconds = zone.offsetFromUtc(at);
    // An abbreviation is used only if it belongs to the offset shown, otherwise the label would
    // contradict the time beside it. For local mean time of -12652 seconds the quotient is
    // -210.87, which matches a shown offset of -211.
    if (std::lround(seconds / kSecondsPerMinute) != shownOffsetMinutes)
        return SignedHHMMText(shownOffsetMinutes);
    const QString abbreviation = zone.abbreviation(at);
    // Some zones have a number such as "+03" in place of letters. Those are written as an offset
    // instead, here "+0300", so that numeric labels share one form.
    const bool named = !abbreviation.isEmpty() && abbreviation.front().isLetter();
    return named ? abbreviation : SignedOffsetText(seconds);
}

QString LocalTimezoneAbbreviationAt(TDateTime utc, int shownOffsetMinutes)
{
    return TimezoneAbbreviationAt(QTimeZone::systemTimeZone(), DateTimeToQDateTime(utc), shownOffsetMinutes);
}

QString CurrentTimezoneAbbreviation()
{
    return TimezoneAbbreviationAt(QTimeZone::systemTimeZone(), QDateTime::currentDateTimeUtc(),
                                  CurrentUTCOffsetMinutes());
}

QString CurrentTimezoneText()
{
    return CurrentTimezoneAbbreviation();
}

QString CurrentTimezoneAndOffsetText()
{
    const QString abbreviation = CurrentTimezoneText();
    const QString offset = CurrentUTCOffsetHHMMText();
    // A zone without a lettered abbreviation already has its offset as label, and this test avoids
    // "+0300 +0300".
    return abbreviation == offset ? offset : abbreviation + QLatin1Char(' ') + offset;
}

QString UTCOffsetText(double days)
{
    // The sign is dropped before the time of day is taken and put back from the original value, so
    // hours and minutes are those of the magnitude. A value that yields no valid time gives
    // dashes.
    const QTime time = TimeOf(std::fabs(days));
    if (!time.isValid())
        return QStringLiteral("----");
    const QString sign = days < 0 ? QStringLiteral("-") : QStringLiteral("+");
    return QStringLiteral("%1%2%3").arg(sign).arg(time.hour(), 2, 10, QChar(u'0')).arg(time.minute(), 2, 10, QChar(u'0'));
}

QString UTCOffsetMinutesText(int minutes)
{
    return UTCOffsetText(minutes / kMinutesPerDay);
}

QString CurrentUTCOffsetText()
{
    return UTCOffsetText(CurrentUTCOffsetDays());
}

// Works on integers and does not wrap at a day, so -1440 gives "-2400". Widening before taking the
// magnitude covers the lowest int, whose negation would not fit.
QString SignedHHMMText(int minutes)
{
    const long long magnitude = std::llabs(static_cast<long long>(minutes));
    return QStringLiteral("%1%2%3")
        .arg(minutes < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(magnitude / 60, 2, 10, QChar(u'0'))
        .arg(magnitude % 60, 2, 10, QChar(u'0'));
}

QString SignedOffsetText(int seconds)
{
    const long long magnitude = std::llabs(static_cast<long long>(seconds));
    QString text = QStringLiteral("%1%2%3")
                       .arg(seconds < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                       .arg(magnitude / 3600, 2, 10, QChar(u'0'))
                       .arg(magnitude / 60 % 60, 2, 10, QChar(u'0'));
    // Seconds appear only when there are some: 7200 gives "+0200", while -12652 gives "-033052".
    if (magnitude % 60 != 0)
        text += QStringLiteral("%1").arg(magnitude % 60, 2, 10, QChar(u'0'));
    return text;
}

QString CurrentUTCOffsetHHMMText()
{
    return SignedHHMMText(CurrentUTCOffsetMinutes());
}

// The sign follows the value: a zone west of UTC must not read as east of it.
QString TimeOffsetHHNNText(double days)
{
    return UTCOffsetText(days);
}

QString TimezoneName(int index)
{
    if (index < 0 || index >= kTimezoneCount)
        return QStringLiteral("Unknown (%1)").arg(index);
    return QString::fromLatin1(kTimezoneTable[static_cast<std::size_t>(index)].name);
}

// An index outside the table gives 0.0, the same as row 0 and the zones at UTC, so the result
// alone does not show that the index was bad.
double TimezoneOffsetDays(int index)
{
    if (index < 0 || index >= kTimezoneCount)
        return 0.0;
    return kTimezoneTable[static_cast<std::size_t>(index)].offsetMinutes / kMinutesPerDay;
}

QString TimezoneOffsetText(int index)
{
    if (index < 0 || index >= kTimezoneCount)
        return QStringLiteral("+????");
    return UTCOffsetMinutesText(kTimezoneTable[static_cast<std::size_t>(index)].offsetMinutes);
}

QString TimezoneAbbreviation(int index)
{
    if (index < 0 || index >= kTimezoneCount)
        return QStringLiteral("???");
    return QString::fromLatin1(kTimezoneTable[static_cast<std::size_t>(index)].abbreviation);
}

namespace {

// The table's names are Windows zone names without "Standard Time": "Central  (Mexico)" is
// "Central Standard Time (Mexico)".
QString RowWindowsName(const TTimezoneEntry& row)
{
    const QString name = QString::fromLatin1(row.name);
    const qsizetype gap = name.indexOf(QStringLiteral("  "));
    if (gap >= 0)
        return name.left(gap) + QStringLiteral(" Standard Time ") + name.mid(gap + 2);
    return name + QStringLiteral(" Standard Time");
}

// Trimming touches the ends only. "Central Standard Time (Mexico)" keeps the two blanks left in
// its middle and so matches the table's spelling; collapsing them would break the comparison in
// GuessTimezoneIndex.
QString WithoutStandardTime(const QString& windowsName)
{
    QString name = windowsName;
    name.replace(QStringLiteral("Standard Time"), QString());
    return name.trimmed();
}

bool SameOffsetsAndRule(const TTimeZoneInformation& a, const TTimeZoneInformation& b)
{
    const auto seasonal = [](const TTimeZoneInformation& zone) {
        return zone.state == TZoneState::Standard || zone.state == TZoneState::Daylight;
    };
    if (a.state == TZoneState::Failed || b.state == TZoneState::Failed || seasonal(a) != seasonal(b))
        return false;
    if (StandardOffsetMinutes(a) != StandardOffsetMinutes(b) || DaylightOffsetMinutes(a) != DaylightOffsetMinutes(b))
        return false;
    // The change dates are compared only for zones that have them; without seasonal rules equal
    // offsets are enough.
    return !seasonal(a) || (a.daylightDate == b.daylightDate && a.standardDate == b.standardDate);
}

// The first row of an offset: a zone whose rules cannot be read is known by its offset alone.
int FirstRowOfOffset(int offsetMinutes)
{
    // Starting at row 1 lets an offset of 0 find the "GMT" row and not "Unknown". Among several
    // rows of one offset the table order decides: 60 gives "Central Europe".
    for (int index = 1; index < kTimezoneCount; ++index)
        if (kTimezoneTable[static_cast<std::size_t>(index)].offsetMinutes == offsetMinutes)
            return index;
    return 0;
}

}  // namespace

QString TimezoneAbbreviationOfOffset(int index, TDateTime utc, int offsetMinutes)
{
    if (index <= 0 || index >= kTimezoneCount)
        return {};
    const QTimeZone zone(
        QTimeZone::windowsIdToDefaultIanaId(RowWindowsName(kTimezoneTable[static_cast<std::size_t>(index)]).toLatin1()));
    const QDateTime at = DateTimeToQDateTime(utc, Qt::UTC);
    if (!zone.isValid() || !at.isValid())
        return {};
    constexpr int kHalfYearDays = 183;
    // The offset may belong to the zone's other season, so the moment itself is tried first and
    // then half a year later and earlier. For the "W. Europe" row, a January date and 120 minutes,
    // the first try gives 60 and the second, in July, matches.
    for (const QDateTime& when : {at, at.addDays(kHalfYearDays), at.addDays(-kHalfYearDays)}) {
        if (zone.offsetFromUtc(when) != offsetMinutes * 60)
            continue;
        const QString abbreviation = zone.abbreviation(when);
        if (!abbreviation.isEmpty() && abbreviation.front().isLetter())
            return abbreviation;
    }
    return {};
}

QString ZoneNameOfOffset(const QString& reportedName, TDateTime utc, int offsetMinutes)
{
    QString standardName = reportedName;
    // The lookup knows zones by their standard names, so a name reported in summer is turned back
    // first.
    standardName.replace(QStringLiteral("Daylight Time"), QStringLiteral("Standard Time"));
    QByteArray id = QTimeZone::windowsIdToDefaultIanaId(standardName.toLatin1());
    if (id.isEmpty())
        id = standardName.toLatin1();  // a zone without a Windows name is reported by its own id
    // Only a zone of the database: Qt reads any other text as a POSIX rule ("Unknown" as a zone of
    // that name at UTC).
    if (!QTimeZone::isTimeZoneIdAvailable(id))
        return {};
    const QTimeZone zone(id);
    const QDateTime at = DateTimeToQDateTime(utc, Qt::UTC);
    // The name is given only if the zone really had this offset at this moment; otherwise the
    // result is empty and the caller has no name to show.
    if (reportedName.isEmpty() || !zone.isValid() || !at.isValid() || zone.offsetFromUtc(at) != offsetMinutes * 60)
        return {};
    const QString abbreviation = zone.abbreviation(at);
    if (!abbreviation.isEmpty() && abbreviation.front().isLetter())
        return abbreviation;
    // With no lettered abbreviation the long name serves, and whether it says standard or daylight
    // follows the moment, not the wording reported. A zone id contains neither phrase and comes
    // back unchanged.
    if (!zone.isDaylightTime(at))
        return standardName;
    QString daylightName = standardName;
    return daylightName.replace(QStringLiteral("Standard Time"), QStringLiteral("Daylight Time"));
}

int GuessTimezoneIndex(const TTimeZoneInformation& zone, const QDateTime& at)
{
    // The row goes to the logger beside the offset the program tells it: the two must agree.
    if (zone.state == TZoneState::Failed)
        return FirstRowOfOffset(CurrentUTCOffsetMinutes(zone));
    const QString name = zone.standardName;
    // Both spellings are compared because the reported name may be a full Windows name, "Tokyo
    // Standard Time", while the row says "Tokyo".
    const QString shortName = WithoutStandardTime(name);
    for (int index = 1; index < kTimezoneCount; ++index) {
        const QString rowName = QString::fromLatin1(kTimezoneTable[static_cast<std::size_t>(index)].name);
        if (rowName == name || rowName == shortName)
            return index;
    }
    // Second pass, for zones whose name is not in the table: a row fits if its own zone has the
    // same offsets and change dates.
    const int standard = StandardOffsetMinutes(zone);
    for (int index = 1; index < kTimezoneCount; ++index) {
        const TTimezoneEntry& row = kTimezoneTable[static_cast<std::size_t>(index)];
        // The integer test comes first because building a zone and reading its rules for every row
        // would be far slower.
        if (row.offsetMinutes != standard)
            continue;
        const QTimeZone rowZone(QTimeZone::windowsIdToDefaultIanaId(RowWindowsName(row).toLatin1()));
        // The row's rules are worked out for `at`, so it should lie in the year `zone` was
        // described for; rules of different years may differ.
        if (rowZone.isValid() && SameOffsetsAndRule(TimeZoneInformation(rowZone, at), zone))
            return index;
    }
    // A spelling close to another row's name says nothing of the zone's offsets or rules.
    return 0;
}

int GuessTimezoneIndex()
{
    return GuessTimezoneIndex(SystemTimeZoneInformation(), QDateTime::currentDateTimeUtc());
}

std::uint8_t ClassifyUTCOffset(double days)
{
    constexpr double second = 1.0 / kSecondsPerDay;
    // NaN and infinities are turned away before rounding. The limits, one day below and 14 hours
    // above, are widened by a second so that a fraction slightly off from its intended value still
    // passes.
    if (!std::isfinite(days) || days < -(1.0 + second) || days > 14.0 / 24.0 + second)
        return kOffsetInvalid;
    // Rounding to whole minutes lets the markers be compared exactly: -0.958333 days becomes
    // -1380.
    const std::int64_t minutes = Round(days * kMinutesPerDay);
    // The special values -24, -23 and -22 hours lie below the lowest accepted offset of -12 hours,
    // so they cannot be mistaken for one. Whatever falls between them and that range, -1000
    // minutes for instance, is invalid.
    if (minutes == -1440)
        return kOffsetRelativeTimeBase;
    if (minutes == -1380)
        return kOffsetMarker;
    if (minutes == -1320)
        return kOffsetLocalTime;
    if (minutes >= -720 && minutes <= 840)
        return kOffsetValid;
    return kOffsetInvalid;
}

}  // namespace kvw
