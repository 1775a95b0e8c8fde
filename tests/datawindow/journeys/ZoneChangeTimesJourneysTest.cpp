// A user prints and exports trips whose times pass a change of the local offset: the repeated
// autumn hour in Berlin, an Orvo programmed in winter to start in summer, a half-hour change at
// Lord Howe, a view kept from the day before the trip, and an edited file's comment dated before
// 30 December 1899. Each printed or exported time says which instant it is.

#include "datawindow/journeys/MainWindowFixture.h"
#include "datawindow/journeys/PdfWords.h"
#include "datawindow/graph/GraphComments.h"

#include "foundation/ScopedTimeZone.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace kvw {
namespace {

class ZoneChangeTimes : public test::LocalTimeJourney
{
protected:
    ZoneChangeTimes()
    {
        PrintingSettings& printing = GlobalSettings().Printing;
        printing.Summary = printing.Comments = printing.Values = true;
        printing.Statistics = printing.Graph = false;
        ExportOptionsSettings& options = GlobalSettings().ExportOptions;
        options.ExportSummary = true;
        options.QuotedText = false;
    }

    QString PdfText(TKV6MDIChildDataForm& window, const QString& name, bool layout = false)
    {
        const QString pdf = Home.filePath(name + QStringLiteral(".pdf"));
        EXPECT_TRUE(DataWindowHost().RenderPDFReport(window, pdf));
        QStringList arguments{pdf, QStringLiteral("-")};
        if (layout)
            arguments.prepend(QStringLiteral("-layout"));
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), arguments);
        EXPECT_TRUE(pdftotext.waitForFinished(60000));
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }

    QStringList ExportLines(const QString& name)
    {
        const QString file = Home.filePath(name + QStringLiteral(".prn"));
        AnswerFileDialog({file});
        EXPECT_TRUE(Actions().Trigger(QStringLiteral("Export")));
        QStringList lines;
        for (const QString& line : QString::fromUtf8(test::ReadFileBytes(file)).split(QStringLiteral("\r\n")))
            lines << line.simplified();
        return lines;
    }
};

// Days since 30 December 1899 of an instant on or after that day, counted from the Unix epoch.
TDateTime Days(const QDateTime& t)
{
    return t.toMSecsSinceEpoch() / 86400000.0 + 25569.0;
}

// How the zone database shows an instant: British long date, time, and the zone's letters (its
// offset where it has only a number).
struct TShown
{
    QString Weekday, Date, ShortDate, Time, Zone;
};

TShown ShownIn(const QTimeZone& zone, const QDateTime& utc)
{
    const QDateTime local = utc.toTimeZone(zone);
    const QString abbreviation = zone.abbreviation(utc);
    const int minutes = zone.offsetFromUtc(utc) / 60;
    const QString offset = QStringLiteral("%1%2%3")
                               .arg(minutes < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                               .arg(std::abs(minutes) / 60, 2, 10, QChar(u'0'))
                               .arg(std::abs(minutes) % 60, 2, 10, QChar(u'0'));
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    return {british.toString(local.date(), QStringLiteral("dddd")),
            british.toString(local.date(), QStringLiteral("d MMMM yyyy")),
            local.toString(QStringLiteral("dd/MM/yyyy")),
            local.toString(QStringLiteral("HH:mm:ss")),
            !abbreviation.isEmpty() && abbreviation.front().isLetter() ? abbreviation : offset};
}

QString LineOf(const QStringList& lines, const QString& label)
{
    return lines.filter(label).value(0);
}

// Berlin, 25 October 2026: samples every quarter hour from 01:49:37 CEST across 03:00 CEST, which
// is 02:00 CET, and two comments at 02:09:37, one in each of the two hours, that nobody edited.
TEST_F(ZoneChangeTimes, TimesOfTheRepeatedAutumnHourNameTheirZone)
{
    const test::ScopedTimeZone scoped("Europe/Berlin");
    const QTimeZone berlin("Europe/Berlin");
    const QDateTime first = QDateTime(QDate(2026, 10, 25), QTime(1, 49, 37), berlin).toUTC();
    constexpr int kSamples = 11;
    TKV6LoggerDataSet d = test::TemperatureTrip(Days(first), 15.0 / 1440, std::vector<double>(kSamples, 4.5));
    d.LoggerDescription = QStringLiteral("Orvo T");
    d.FormattedSerialNumber = QStringLiteral("OV-000085");
    d.LoggerClass = 4;
    d.TimeZoneOffsetSamplesRead = 1.0 / 24;
    const QDateTime comments[] = {first.addSecs(20 * 60), first.addSecs(80 * 60)};
    for (const QDateTime& at : comments) {
        TKV6CommentEntry comment;
        comment.Title = QStringLiteral("Door open");
        comment.Author = QStringLiteral("Ann");
        comment.UTCDateTimeCreated = Days(first.addDays(1));
        comment.LDSDateTimePosition = Days(at);
        comment.DateTimeEnable = true;
        d.Comments.push_back(comment);
    }
    const TShown early = ShownIn(berlin, comments[0]), late = ShownIn(berlin, comments[1]);
    ASSERT_EQ(early.Time, late.Time);
    ASSERT_NE(early.Zone, late.Zone);
    TKV6MDIChildDataForm& window = OpenTrip(test::SaveTrip(d, Home.filePath(QStringLiteral("autumn.kvx"))));
    // One value a line, so that every sample's time is printed.
    GlobalSettings().Printing.AutoWrap = false;
    GlobalSettings().Printing.ValuesColumns = 1;

    const QString printed = PdfText(window, QStringLiteral("autumn"));
    const QString flat = printed.simplified();
    for (const TShown& shown : {early, late}) {
        const QString text =
            QStringLiteral("%1, %2 %3 %4").arg(shown.Weekday, shown.Date, shown.Time, shown.Zone);
        EXPECT_TRUE(flat.contains(text)) << text.toStdString() << "\n" << flat.toStdString();
    }
    // Every sample's time in the values table, with its zone.
    const QString values = printed.mid(printed.indexOf(QStringLiteral("Values (")));
    for (int i = 0; i < kSamples; ++i) {
        const TShown shown = ShownIn(berlin, first.addSecs(15 * 60 * i));
        EXPECT_TRUE(values.contains(shown.Time + u' ' + shown.Zone))
            << i << ": " << shown.Time.toStdString() << "\n"
            << values.toStdString();
    }

    const QStringList lines = ExportLines(QStringLiteral("autumn"));
    const TShown start = ShownIn(berlin, first);
    EXPECT_EQ(LineOf(lines, QStringLiteral("Started")),
              QStringLiteral("Started : %1 %2 %3").arg(start.Time, start.Zone, start.ShortDate));
    for (int k = 1; k <= 2; ++k) {
        const TShown& shown = k == 1 ? early : late;
        EXPECT_EQ(
            LineOf(lines, QStringLiteral("Comment%1 Date").arg(k)),
            QStringLiteral("Comment%1 Date : %2 %3 %4").arg(k).arg(shown.ShortDate, shown.Time, shown.Zone));
        // Nobody edited the comment: its date of editing is left empty, not 30 December 1899.
        EXPECT_EQ(LineOf(lines, QStringLiteral("Comment%1 Edited").arg(k)),
                  QStringLiteral("Comment%1 Edited :").arg(k));
    }
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("1899"))) << lines.join(u'\n').toStdString();
    window.DiscardChild();
}

// The window's tabs of a trip every five minutes across the hour the clocks go back (Berlin, 25
// October 2026) or the half hour (Lord Howe, 4 April 2027): each time a Values row shows names its
// zone, the maximum and the minimum, taken at the same wall-clock time an offset apart, say which
// is which, as do the Summary's first time above the limit and a comment's label.
struct TRepeatedHour
{
    const char* zone;
    QDate day;
    QTime first;  // local time before the change
};

void PrintTo(const TRepeatedHour& hour, std::ostream* os)
{
    *os << hour.zone;
}

class ZoneChangeScreens : public ZoneChangeTimes, public ::testing::WithParamInterface<TRepeatedHour>
{
};

TEST_P(ZoneChangeScreens, TheValuesAndStatisticsTabsNameEachTimesZone)
{
    const TRepeatedHour& hour = GetParam();
    const test::ScopedTimeZone scoped(hour.zone);
    const QTimeZone zone(hour.zone);
    const QDateTime first = QDateTime(hour.day, hour.first, zone).toUTC();
    constexpr int kSamples = 30;
    constexpr int kPeriod = 300;
    // The first two samples whose wall-clock times are the same.
    int early = -1, late = -1;
    for (int j = 1; j < kSamples && early < 0; ++j)
        for (int i = 0; i < j && early < 0; ++i)
            if (ShownIn(zone, first.addSecs(i * kPeriod)).Time == ShownIn(zone, first.addSecs(j * kPeriod)).Time)
                early = i, late = j;
    ASSERT_GE(early, 0);
    std::vector<double> values(kSamples, 5.0);
    values[std::size_t(early)] = 9.0;
    values[std::size_t(late)] = 1.0;
    TKV6LoggerDataSet d = test::TemperatureTrip(Days(first), kPeriod / 86400.0, std::move(values));
    d.LoggerDescription = QStringLiteral("Orvo T");
    d.FormattedSerialNumber = QStringLiteral("OV-000090");
    d.LoggerClass = 4;
    d.TimeZoneOffsetSamplesRead = zone.offsetFromUtc(first) / 86400.0;
    TKV6LoggerChannel& channel = d.Channel(1);
    channel.UpperLimit = channel.DisplayUpperLimit = 8.0;  // first exceeded by the maximum
    channel.UpperLimitExceeded = true;
    TKV6CommentEntry comment;
    comment.Title = QStringLiteral("Door open");
    comment.LDSDateTimePosition = Days(first.addSecs(late * kPeriod));
    comment.DateTimeEnable = true;
    d.Comments.push_back(comment);
    test::ShowOneValueARowWithItsTime();
    TKV6MDIChildDataForm& window = OpenTrip(test::SaveTrip(d, Home.filePath(QStringLiteral("repeated.kvx"))));

    ASSERT_TRUE(Actions().Trigger(QStringLiteral("ViewValues")));
    SaveGrab(QStringLiteral("zone-change-values-") + QString::fromLatin1(hour.zone).section(u'/', 1));
    const QStringList rows = test::PaintPage(*window.ValuesPage(), {900, 1400}).Strings();
    for (int i = 0; i < kSamples; ++i) {
        const TShown shown = ShownIn(zone, first.addSecs(i * kPeriod));
        EXPECT_EQ(rows.count(shown.Time + u' ' + shown.Zone + u' '), 1)
            << i << ": " << shown.Time.toStdString() << "\n" << rows.join(u'|').toStdString();
    }

    ASSERT_TRUE(Actions().Trigger(QStringLiteral("ViewStatistics")));
    SaveGrab(QStringLiteral("zone-change-statistics-") + QString::fromLatin1(hour.zone).section(u'/', 1));
    const QString statistics = test::PaintPage(*window.StatisticsPage(), {1000, 1400}).Strings().join(u'|');
    const auto line = [&](const char* value, int sample) {
        const TShown shown = ShownIn(zone, first.addSecs(sample * kPeriod));
        return QStringLiteral("%1 °C|(%2, %3 %4 %5, sample %6)")
            .arg(QLatin1String(value), shown.Weekday, shown.Date, shown.Time, shown.Zone)
            .arg(sample + 1);
    };
    for (const QString& expected : {line("9.00", early), line("1.00", late)})
        EXPECT_TRUE(statistics.contains(expected)) << expected.toStdString() << "\n" << statistics.toStdString();

    // The Summary's limit line and the graph's comment label.
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("ViewSummary")));
    const QString summary = test::PaintPage(*window.SummaryPage(), {1000, 1400}).Strings().join(u'|');
    const TShown exceeded = ShownIn(zone, first.addSecs(early * kPeriod));
    const QString when =
        QStringLiteral("(exceeded)|%1, %2 %3 %4|").arg(exceeded.Weekday, exceeded.Date, exceeded.Time, exceeded.Zone);
    EXPECT_TRUE(summary.contains(when)) << when.toStdString() << "\n" << summary.toStdString();
    const TShown commented = ShownIn(zone, first.addSecs(late * kPeriod));
    EXPECT_EQ(CommentLabelText(window.DataSet(), window.DataSet().Comments.front(), true, false),
              QStringLiteral("%1 %2 %3 Door open").arg(commented.ShortDate, commented.Time, commented.Zone));
    window.DiscardChild();
}

INSTANTIATE_TEST_SUITE_P(Zones, ZoneChangeScreens,
                         ::testing::Values(TRepeatedHour{"Europe/Berlin", QDate(2026, 10, 25), QTime(1, 49, 30)},
                                           TRepeatedHour{"Australia/Lord_Howe", QDate(2027, 4, 4), QTime(0, 49, 30)}),
                         [](const ::testing::TestParamInfo<TRepeatedHour>& info) {
                             return QString::fromLatin1(info.param.zone).section(u'/', 1).toStdString();
                         });

// An Orvo programmed on 16 December 2026 to start on 1 July 2027: its start is a winter reading,
// its samples summer ones, and each says so on the Summary and in the PDF.
TEST_F(ZoneChangeTimes, AnOrvoProgrammedInWinterForSummerLabelsEachTimeWithItsOwnZone)
{
    const test::ScopedTimeZone scoped("Europe/Berlin");
    const QTimeZone berlin("Europe/Berlin");
    const QDateTime programmed = QDateTime(QDate(2026, 12, 16), QTime(12, 0, 48), berlin).toUTC();
    const QDateTime first = QDateTime(QDate(2027, 7, 1), QTime(0, 0), berlin).toUTC();
    TKV6LoggerDataSet d = test::TemperatureTrip(Days(first), 1.0 / 24, std::vector<double>(12, 4.5));
    d.LoggerDescription = QStringLiteral("Orvo T");
    d.FormattedSerialNumber = QStringLiteral("OV-000086");
    d.LoggerClass = 4;
    d.LDSDateStarted = Days(programmed);
    d.TimeZoneOffsetStarted = berlin.offsetFromUtc(first) / 86400.0;
    d.TimeZoneOffsetSamplesRead = 1.0 / 24;
    d.TimeZoneNameSamplesRead = QStringLiteral("W. Europe Standard Time");
    TKV6MDIChildDataForm& window = OpenTrip(test::SaveTrip(d, Home.filePath(QStringLiteral("orvo.kvx"))));
    const TShown started = ShownIn(berlin, programmed), sampled = ShownIn(berlin, first);
    ASSERT_NE(started.Zone, sampled.Zone);

    ASSERT_TRUE(Actions().Trigger(QStringLiteral("ViewSummary")));
    SaveGrab("zone-change-orvo-summary");
    const QString summary = test::PaintPage(*window.SummaryPage(), {1000, 1400}).Strings().join(u'|');
    const auto labelled = [](const TShown& shown) {
        return QStringLiteral("%1 %2 %3").arg(shown.Date, shown.Time, shown.Zone);
    };
    EXPECT_TRUE(summary.contains(QRegularExpression(QStringLiteral("Logger started:\\|[A-Za-z]+,? ") +
                                                    QRegularExpression::escape(labelled(started)) + u'|')))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QRegularExpression(QStringLiteral("First sample:\\|[A-Za-z]+,? ") +
                                                    QRegularExpression::escape(labelled(sampled)) + u'|')))
        << summary.toStdString();

    const QString printed = PdfText(window, QStringLiteral("orvo")).simplified();
    for (const TShown& shown : {started, sampled})
        EXPECT_TRUE(printed.contains(labelled(shown))) << labelled(shown).toStdString() << "\n"
                                                       << printed.toStdString();
    window.DiscardChild();
}

// A comment an edited file dates 23:59:30 UTC on 29 December 1899 (the day before the base date:
// -1 and the time of day) is read in New York as 18:59:30 that Friday.
TEST_F(ZoneChangeTimes, ACommentBeforeTheBaseDateShowsItsLocalTime)
{
    const test::ScopedTimeZone scoped("America/New_York");
    const QTimeZone newYork("America/New_York");
    const QDateTime first = QDateTime(QDate(2027, 1, 12), QTime(9, 0), newYork).toUTC();
    TKV6LoggerDataSet d = test::TemperatureTrip(Days(first), 1.0 / 24, std::vector<double>(6, 4.5));
    d.LoggerDescription = QStringLiteral("Orvo T");
    d.FormattedSerialNumber = QStringLiteral("OV-000087");
    d.LoggerClass = 4;
    d.TimeZoneOffsetSamplesRead = -5.0 / 24;
    const QDateTime before(QDate(1899, 12, 29), QTime(23, 59, 30), QTimeZone::utc());
    TKV6CommentEntry comment;
    comment.Title = QStringLiteral("Edited");
    comment.Author = QStringLiteral("Ann");
    comment.UTCDateTimeCreated = Days(first);
    comment.LDSDateTimePosition = -1.0 - (23 * 3600 + 59 * 60 + 30) / 86400.0;
    comment.DateTimeEnable = true;
    d.Comments.push_back(comment);
    TKV6MDIChildDataForm& window = OpenTrip(test::SaveTrip(d, Home.filePath(QStringLiteral("before.kvx"))));
    const TShown shown = ShownIn(newYork, before);
    ASSERT_EQ(shown.Time, QStringLiteral("18:59:30"));

    const QString printed = PdfText(window, QStringLiteral("before")).simplified();
    const QString text = QStringLiteral("%1, %2 %3").arg(shown.Weekday, shown.Date, shown.Time);
    EXPECT_TRUE(printed.contains(text)) << text.toStdString() << "\n" << printed.toStdString();
    const QStringList lines = ExportLines(QStringLiteral("before"));
    EXPECT_TRUE(LineOf(lines, QStringLiteral("Comment1 Date"))
                    .startsWith(QStringLiteral("Comment1 Date : %1 %2").arg(shown.ShortDate, shown.Time)))
        << lines.join(u'\n').toStdString();
    window.DiscardChild();
}

// A file whose first sample an edit put at 19:00:30 EST on 29 December 1899 (00:00:30 UTC on the
// base date) in New York: the zone its times are shown in is named with the offset in force then,
// in the window's Values heading, the export and the PDF a script writes.
TEST_F(ZoneChangeTimes, AFileDatedIn1899NamesTheOffsetOfThatDay)
{
    const test::ScopedTimeZone scoped("America/New_York");
    const QTimeZone newYork("America/New_York");
    const QDateTime first = QDateTime(QDate(1899, 12, 29), QTime(19, 0, 30), newYork).toUTC();
    TKV6LoggerDataSet d = test::TemperatureTrip(Days(first), 1.0 / 24, std::vector<double>(6, 4.5));
    d.LoggerDescription = QStringLiteral("Orvo T");
    d.FormattedSerialNumber = QStringLiteral("OV-000092");
    d.LoggerClass = 4;
    d.TimeZoneOffsetSamplesRead = -5.0 / 24;
    const QString file = test::SaveTrip(d, Home.filePath(QStringLiteral("edited.kvx")));
    const TShown shown = ShownIn(newYork, first);
    const int minutes = newYork.offsetFromUtc(first) / 60;
    const QString zone = QStringLiteral("%1 %2%3%4")
                             .arg(shown.Zone, minutes < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                             .arg(std::abs(minutes) / 60, 2, 10, QChar(u'0'))
                             .arg(std::abs(minutes) % 60, 2, 10, QChar(u'0'));
    const QString label = QStringLiteral("local time (%1)").arg(zone);

    TKV6MDIChildDataForm& window = OpenTrip(file);
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("ViewValues")));
    const QStringList values = test::PaintPage(*window.ValuesPage()).Strings();
    EXPECT_TRUE(values.contains(QStringLiteral("Dates and times are shown in ") + label))
        << values.join(u'|').toStdString();
    EXPECT_EQ(LineOf(ExportLines(QStringLiteral("edited")), QStringLiteral("Start/Stop in")),
              QStringLiteral("Start/Stop in : ") + label);
    window.DiscardChild();

    const QString printed = test::PdfText(test::CommandLinePdf(QStringLiteral(KVW_PROGRAM_PATH), file)).simplified();
    EXPECT_TRUE(printed.contains(QStringLiteral("Date Timezone Format %1 %2").arg(shown.Zone, label)))
        << label.toStdString() << "\n" << printed.toStdString();
}

// Trips an edit moved to old dates: each is exported at the offset the zone database gives then,
// to the second, and its zone named so; the offset the computer keeps today plays no part.
// Expected values from Python's zoneinfo over the same database.
TEST_F(ZoneChangeTimes, AnOldTripIsShownAtTheOffsetOfItsDay)
{
    struct Case
    {
        const char* zone;
        const char* name;
        QDateTime first;
        double readOffsetHours;
        const char* started;  // time and short date of the first sample
        const char* stopped;  // and of the last, two hours on
        const char* label;
        const char* heading;  // the zone as the printed report's heading names it
    } const cases[] = {
        {"Asia/Kathmandu", "kathmandu", QDateTime(QDate(1960, 6, 1), QTime(0, 0, 30), Qt::UTC), 5.75,
         "05:30:30 01/06/1960", "07:30:30 01/06/1960", "+0530", "+0530"},
        {"Pacific/Chatham", "chatham", QDateTime(QDate(1905, 6, 1), QTime(0, 0, 30), Qt::UTC), 12.75,
         "12:15:30 01/06/1905", "14:15:30 01/06/1905", "+1215", "+1215"},
        {"America/St_Johns", "stjohns", QDateTime(QDate(1905, 6, 1), QTime(0, 0, 30), Qt::UTC), -3.5,
         "20:29:38 31/05/1905", "22:29:38 31/05/1905", "NST -033052", "NST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const test::ScopedTimeZone scoped(c.zone);
        const QString name = QString::fromLatin1(c.name);
        TKV6LoggerDataSet d = test::TemperatureTrip(Days(c.first), 1.0 / 24, std::vector<double>(3, 4.5));
        d.LoggerDescription = QStringLiteral("Orvo T");
        d.FormattedSerialNumber = QStringLiteral("OV-000093");
        d.LoggerClass = 4;
        d.TimeZoneOffsetSamplesRead = c.readOffsetHours / 24;
        const QString file = test::SaveTrip(d, Home.filePath(name + QStringLiteral(".kvx")));
        const QString label = QStringLiteral("local time (%1)").arg(QString::fromLatin1(c.label));
        TKV6MDIChildDataForm& window = OpenTrip(file);
        const QStringList lines = ExportLines(name);
        EXPECT_EQ(LineOf(lines, QStringLiteral("Started")), QStringLiteral("Started : ") + QString::fromLatin1(c.started));
        EXPECT_EQ(LineOf(lines, QStringLiteral("Stopped")), QStringLiteral("Stopped : ") + QString::fromLatin1(c.stopped));
        EXPECT_EQ(LineOf(lines, QStringLiteral("Start/Stop in")), QStringLiteral("Start/Stop in : ") + label);
        window.DiscardChild();

        const QString printed =
            test::PdfText(test::CommandLinePdf(QStringLiteral(KVW_PROGRAM_PATH), file)).simplified();
        const QString heading = QStringLiteral("Date Timezone Format %1 %2").arg(QString::fromLatin1(c.heading), label);
        EXPECT_TRUE(printed.contains(heading)) << heading.toStdString() << "\n" << printed.toStdString();
    }
}

// The dates under the printed graph, in the order they stand in the row below the time labels.
QStringList DateRow(const QString& layoutText)
{
    static const QRegularExpression date(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$"));
    QStringList row;
    for (const QString& line : layoutText.split(u'\n')) {
        const QStringList words = line.simplified().split(u' ', Qt::SkipEmptyParts);
        if (!words.isEmpty() && std::all_of(words.begin(), words.end(),
                                            [](const QString& w) { return date.match(w).hasMatch(); }))
            row = words;
    }
    return row;
}

// A view kept from the evening before a trip that starts at 08:00: the date row names that
// evening's day first and then each later day, left to right.
TEST_F(ZoneChangeTimes, ThePrintedDateRowOfAViewFromTheDayBeforeRunsInOrder)
{
    const test::ScopedTimeZone scoped("Europe/Berlin");
    const QTimeZone berlin("Europe/Berlin");
    GlobalSettings().Printing.Summary = GlobalSettings().Printing.Comments =
        GlobalSettings().Printing.Values = false;
    GlobalSettings().Printing.Graph = true;
    GlobalSettings().Printing.SampleRange = 1;  // the view the window keeps
    const QDateTime first = QDateTime(QDate(2026, 12, 15), QTime(8, 0), berlin).toUTC();
    for (const QTime& evening : {QTime(17, 40), QTime(19, 10), QTime(21, 10)}) {
        SCOPED_TRACE(evening.toString().toStdString());
        const QDateTime viewStart = QDateTime(QDate(2026, 12, 14), evening, berlin).toUTC();
        std::vector<double> samples;
        for (int i = 0; i < 180; ++i)
            samples.push_back(5.25 + 1.5 * std::sin(i / 12.0));
        TKV6LoggerDataSet d = test::TemperatureTrip(Days(first), 1.0 / 144, std::move(samples));
        d.LoggerDescription = QStringLiteral("Orvo T");
        d.FormattedSerialNumber = QStringLiteral("OV-000088");
        d.TimeZoneOffsetSamplesRead = 1.0 / 24;
        d.GraphLDSDateTimeAtLeft = Days(viewStart);
        d.GraphLDSDateTimeAtRight = d.LDSDateOfLastSample;
        d.GraphLoggedValueAtTop = 8;
        d.GraphLoggedValueAtBottom = 2;
        TKV6MDIChildDataForm& window = OpenTrip(test::SaveTrip(d, Home.filePath(QStringLiteral("kept.kvx"))));
        const QString keptText = PdfText(window, QStringLiteral("kept"), true);
        QStringList expected;
        for (QDate day = viewStart.toTimeZone(berlin).date();
             day <= first.addSecs(179 * 600).toTimeZone(berlin).date(); day = day.addDays(1))
            expected << day.toString(QStringLiteral("dd/MM/yyyy"));
        EXPECT_EQ(DateRow(keptText), expected);
        window.DiscardChild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Lord Howe's clocks go from 02:00 to 02:30 on 4 October 2026: the printed axis names the offset
// before the change and the new one after it, over a few hours and over days of labels close together.
TEST_F(ZoneChangeTimes, ThePrintedAxisNamesTheHalfHourChange)
{
    const test::ScopedTimeZone scoped("Australia/Lord_Howe");
    const QTimeZone lordHowe("Australia/Lord_Howe");
    GlobalSettings().Printing.Summary = GlobalSettings().Printing.Comments =
        GlobalSettings().Printing.Values = false;
    GlobalSettings().Printing.Graph = true;
    const QDateTime change = QDateTime(QDate(2026, 10, 4), QTime(2, 30), lordHowe).toUTC();
    for (const int hours : {8, 20, 30, 44, 60, 80}) {
        SCOPED_TRACE(hours);
        const QDateTime first = change.addSecs(-hours * 3600 / 3);
        const int samples = hours * 6;
        TKV6LoggerDataSet d =
            test::TemperatureTrip(Days(first), 10.0 / 1440, std::vector<double>(samples, 4.5));
        d.LoggerDescription = QStringLiteral("Orvo T");
        d.FormattedSerialNumber = QStringLiteral("OV-000089");
        d.TimeZoneOffsetSamplesRead = lordHowe.offsetFromUtc(QDateTime::currentDateTimeUtc()) / 86400.0;
        const QString name = QStringLiteral("lordhowe-%1").arg(hours);
        TKV6MDIChildDataForm& window =
            OpenTrip(test::SaveTrip(d, Home.filePath(name + QStringLiteral(".kvx"))));
        const QString text = PdfText(window, name, true);
        const TShown before = ShownIn(lordHowe, first),
                     after = ShownIn(lordHowe, first.addSecs((samples - 1) * 600));
        ASSERT_NE(before.Zone, after.Zone);
        for (const TShown& shown : {before, after}) {
            const QRegularExpression label(QStringLiteral("\\d\\d:\\d\\d ") +
                                           QRegularExpression::escape(shown.Zone));
            EXPECT_TRUE(text.contains(label)) << shown.Zone.toStdString() << "\n" << text.toStdString();
        }
        window.DiscardChild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace kvw
