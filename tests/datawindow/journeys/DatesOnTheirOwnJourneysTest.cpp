// A user reads a trip whose calibration expires, and whose comment was written, in the other
// season than the trip's. The pages label their times by the zone the trip's times stand in; a
// date on its own stands at the offset in force at that date, so the Summary, the PDF and the text
// export name its zone where that zone is not the label's, and say nothing more where it is.

#include "datawindow/journeys/MainWindowFixture.h"

#include "foundation/DateTimeValue.h"
#include "foundation/ScopedTimeZone.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTimeZone>

namespace kvw {
namespace {

class DatesOnTheirOwn : public test::LocalTimeJourney {};

// How the zone database shows an instant in a zone: its wall clock and the zone's name then, or
// its offset where the database has only a number for it.
struct TShownDate {
    QString Date, Time, Zone;
};

TShownDate ShownInZone(const QTimeZone& zone, const QDateTime& utc)
{
    const QDateTime local = utc.toTimeZone(zone);
    const QString abbreviation = zone.abbreviation(utc);
    const int minutes = zone.offsetFromUtc(utc) / 60;
    const QString offset = QStringLiteral("%1%2%3")
                               .arg(minutes < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                               .arg(std::abs(minutes) / 60, 2, 10, QChar(u'0'))
                               .arg(std::abs(minutes) % 60, 2, 10, QChar(u'0'));
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    return {british.toString(local.date(), QStringLiteral("d MMMM yyyy")), local.toString(QStringLiteral("HH:mm:ss")),
            !abbreviation.isEmpty() && abbreviation.front().isLetter() ? abbreviation : offset};
}

QString SeasonsPdfText(const QString& pdf)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(60000));
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
}

// London, where a July date read in December was printed an hour late under a "GMT +0000" label,
// and Lord Howe, whose summer adds half an hour.
TEST_F(DatesOnTheirOwn, ADateInTheOtherSeasonNamesItsZoneOnTheSummaryThePDFAndTheExport)
{
    for (const char* zoneId : {"Europe/London", "Australia/Lord_Howe"}) {
        SCOPED_TRACE(zoneId);
        const QString stem = QString::fromLatin1(zoneId).replace(u'/', u'-');
        const test::ScopedTimeZone scoped(zoneId);
        const QTimeZone zone(zoneId);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Of a date in January and one in July, one is at the trip's offset and one is not.
        const QDateTime tripStart(QDate(2026, 11, 2), QTime(9, 0), Qt::UTC);
        const QDateTime january(QDate(2027, 1, 2), QTime(19, 34), Qt::UTC);
        const QDateTime july(QDate(2027, 7, 2), QTime(19, 34), Qt::UTC);
        const bool julyIsOther = zone.offsetFromUtc(july) != zone.offsetFromUtc(tripStart);
        const QDateTime other = julyIsOther ? july : january;
        const QDateTime same = julyIsOther ? january : july;
        const TShownDate otherShown = ShownInZone(zone, other);
        const TShownDate sameShown = ShownInZone(zone, same);

        TKV6LoggerDataSet d = test::TemperatureTrip(QDateTimeToDateTime(tripStart), 1.0 / 1440,
                                                    std::vector<double>(10, 4.5));
        d.LoggerClass = 4;
        d.TimeZoneOffsetSamplesRead = zone.offsetFromUtc(now) / 86400.0;
        d.RecalExpiryStatus = 6;  // within its period
        d.DisplayedRecalExpiryUTCDate = QDateTimeToDateTime(other);
        d.ManufactureUTCDate = QDateTimeToDateTime(same);
        TKV6CommentEntry comment;
        comment.Title = QStringLiteral("Checked");
        comment.Author = QStringLiteral("Ann");
        comment.UTCDateTimeCreated = QDateTimeToDateTime(other);
        comment.LDSDateTimePosition = d.LDSDateOfFirstSample;
        comment.DateTimeEnable = true;
        d.Comments.push_back(comment);
        GlobalSettings().Summary.ShowManufactureDate = true;
        TKV6MDIChildDataForm& window = OpenTrip(test::SaveTrip(d, Home.filePath(stem + QStringLiteral(".kvx"))));

        ASSERT_TRUE(Actions().Trigger(QStringLiteral("ViewSummary")));
        const QString summary = test::PaintPage(*window.SummaryPage(), {1000, 1400}).Strings().join(u'|');
        EXPECT_TRUE(summary.contains(QStringLiteral("%1 %2 %3").arg(otherShown.Date, otherShown.Time.left(5), otherShown.Zone)))
            << summary.toStdString();
        EXPECT_TRUE(summary.contains(QStringLiteral("Manufactured:|")) &&
                    summary.section(QStringLiteral("Manufactured:|"), 1).section(u'|', 0, 0).endsWith(
                        QStringLiteral("%1 %2").arg(sameShown.Date, sameShown.Time)))
            << summary.toStdString();

        PrintingSettings& printing = GlobalSettings().Printing;
        printing.Summary = printing.Comments = true;
        printing.Statistics = printing.Graph = printing.Values = false;
        const QString pdf = Home.filePath(stem + QStringLiteral(".pdf"));
        ASSERT_TRUE(DataWindowHost().RenderPDFReport(window, pdf));
        const QString printed = SeasonsPdfText(pdf);
        const QString otherPrinted = QStringLiteral("%1 %2 %3").arg(otherShown.Date, otherShown.Time, otherShown.Zone);
        const QRegularExpression expires(QStringLiteral("expires [A-Za-z]+,? ") + QRegularExpression::escape(otherPrinted));
        EXPECT_TRUE(printed.contains(expires)) << printed.toStdString();
        // The manufacture date stands in the label's zone: it needs no zone of its own.
        const QString samePrinted = QStringLiteral("%1 %2").arg(sameShown.Date, sameShown.Time);
        EXPECT_TRUE(printed.contains(samePrinted)) << printed.toStdString();
        EXPECT_FALSE(printed.contains(samePrinted + u' ' + sameShown.Zone)) << printed.toStdString();

        GlobalSettings().ExportOptions.ExportSummary = true;
        GlobalSettings().ExportOptions.QuotedText = false;
        const QString exportFile = Home.filePath(stem + QStringLiteral(".prn"));
        AnswerFileDialog({exportFile});
        ASSERT_TRUE(Actions().Trigger(QStringLiteral("Export")));
        const QStringList lines = QString::fromUtf8(test::ReadFileBytes(exportFile)).split(QStringLiteral("\r\n"));
        const QString created = lines.filter(QStringLiteral("Comment1 Created")).value(0).simplified();
        EXPECT_TRUE(created.endsWith(QStringLiteral(" %1 %2").arg(otherShown.Time, otherShown.Zone))) << created.toStdString();
        window.DiscardChild();
    }
    EXPECT_TRUE(Presenter.Requests.empty()) << DialogTexts().join(u'|').toStdString();
}

}  // namespace
}  // namespace kvw
