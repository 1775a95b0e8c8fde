// A user in Berlin opens a trip read there in winter from an Orvo whose start zone was never
// written. The pages say at which offset its times stand, and that the zone it was recorded in is
// unknown but where it was read; a recalibration date in July shows at summer time;
// the text export names the zone of its Started line and of its sample times; the PDF tells the same.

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

class ZoneLabels : public test::CurrentOffsetJourney {};

// Ten minutes of a temperature trip read in Berlin, the first sample at 11:59 CET on the day
// before summer time begins; the calibration expires at 14:21 CEST on 2 July 2027.
QString SaveBerlinTrip(const QString& fileName)
{
    TKV6LoggerDataSet d = test::TemperatureTrip(EncodeDateTime(2026, 3, 28, 10, 59, 0, 0), 1.0 / 1440,
                                                std::vector<double>(10, 4.5));
    d.LoggerDescription = QStringLiteral("Orvo T");
    d.FormattedSerialNumber = QStringLiteral("OV-000042");
    d.LoggerClass = 4;
    d.TimeZoneOffsetSamplesRead = 1.0 / 24;
    d.TimeZoneNameSamplesRead = QStringLiteral("W. Europe Standard Time");
    d.RecalExpiryStatus = 6;  // within its period
    d.DisplayedRecalExpiryUTCDate = EncodeDateTime(2027, 7, 2, 12, 21, 0, 0);
    test::SetLimits(d, 1, 3.0, 5.0);
    return test::SaveTrip(d, fileName);
}

TEST_F(ZoneLabels, PagesExportAndReportSayWhichOffsetAndZoneTheirTimesAreIn)
{
    const test::ScopedTimeZone zone("Europe/Berlin");
    // Trip times stand at the offset in force now, which the labels name.
    const QTimeZone berlin("Europe/Berlin");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const int nowMinutes = berlin.offsetFromUtc(now) / 60;
    const QString nowZone = QStringLiteral("%1 %2").arg(nowMinutes == 60 ? "CET" : "CEST", nowMinutes == 60 ? "+0100" : "+0200");
    const QString description = QStringLiteral("local time at the current offset (%1), not each sample's own").arg(nowZone);

    TKV6MDIChildDataForm& window = OpenTrip(SaveBerlinTrip(Home.filePath(QStringLiteral("berlin.kvx"))));
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("ViewSummary")));
    SaveGrab("zone-labels-summary");
    const QString summary = test::PaintPage(*window.SummaryPage(), {1000, 1400}).Strings().join(u'|');
    EXPECT_TRUE(summary.contains(QStringLiteral("Dates and times are shown in ") + description)) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("Recorded in timezone:|Unknown - read in W. Europe Standard Time (+0100)")))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("Started in timezone:|Unknown|"))) << summary.toStdString();
    EXPECT_FALSE(summary.contains(QStringLiteral("probably"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("2 July 2027 14:21 CEST"))) << summary.toStdString();
    for (const char* other : {"WEST", "WEDT", "WET "})
        EXPECT_FALSE(summary.contains(QString::fromLatin1(other))) << other;

    ExportOptionsSettings& options = GlobalSettings().ExportOptions;
    options.ExportSummary = true;
    options.QuotedText = false;
    options.DateFormat = 3;  // the time of each line's first sample
    const QString exportFile = Home.filePath(QStringLiteral("berlin.prn"));
    AnswerFileDialog({exportFile});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("Export")));
    const QStringList lines = QString::fromUtf8(test::ReadFileBytes(exportFile)).split(QStringLiteral("\r\n"));
    const QString started = nowMinutes == 60 ? QStringLiteral("11:59:00") : QStringLiteral("12:59:00");
    EXPECT_EQ(lines.filter(QStringLiteral("Started")).value(0).simplified(),
              QStringLiteral("Started : %1 28/03/2026").arg(started));
    EXPECT_EQ(lines.filter(QStringLiteral("Start/Stop in")).value(0).simplified(),
              QStringLiteral("Start/Stop in : ") + description);
    EXPECT_EQ(lines.filter(QStringLiteral("Sample times in")).value(0).simplified(), QStringLiteral("Sample times in : UTC"));
    EXPECT_EQ(lines.filter(QStringLiteral("Recorded in")).value(0).simplified(),
              QStringLiteral("Recorded in : Unknown - read in W. Europe Standard Time (+0100)"));
    // The first sample line's time stamp is the stored UTC time the header names.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^10:59:00\\s+4\\.50"))).size(), 1)
        << lines.join(u'\n').toStdString();

    PrintingSettings& printing = GlobalSettings().Printing;
    printing.Summary = true;
    printing.Statistics = printing.Graph = printing.Values = printing.Comments = false;
    const QString pdf = Home.filePath(QStringLiteral("berlin.pdf"));
    ASSERT_TRUE(DataWindowHost().RenderPDFReport(window, pdf));
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(60000));
    const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    EXPECT_TRUE(printed.contains(QStringLiteral("Unknown - read in W. Europe Standard Time (+0100)"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("probably"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(nowZone)) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("WEST"))) << printed.toStdString();
    EXPECT_TRUE(Presenter.Requests.empty()) << DialogTexts().join(u'|').toStdString();
}

// The words of a PDF with their boxes, as poppler's own reader places them.
struct TZoneWordBox {
    QString Text;
    QRectF Box;
};

std::vector<TZoneWordBox> PdfWordBoxes(const QString& pdf)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(60000));
    const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>|<page "));
    std::vector<TZoneWordBox> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(5).isEmpty() && m.captured(1).isEmpty()) {
            words.push_back({QStringLiteral("<page>"), {}});
            continue;
        }
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        words.push_back({m.captured(5), QRectF(topLeft, bottomRight)});
    }
    return words;
}

// In St. John's (-03:30) a day's heading on the printed values stands clear of the marked values
// under it.
TEST_F(ZoneLabels, PrintedValuesKeepEveryTextApartInAHalfHourZone)
{
    const test::ScopedTimeZone zone("America/St_Johns");
    TKV6LoggerDataSet d = test::TemperatureTrip(EncodeDateTime(2024, 12, 30, 8, 0, 0, 0), 10.0 / 1440,
                                                std::vector<double>(600, 4.5));
    d.LoggerClass = 4;
    d.TimeZoneOffsetSamplesRead = -3.5 / 24;
    for (std::int32_t sample = 1; sample <= 600; sample += 5)
        d.Markers.push_back({sample, 2});
    TKV6MDIChildDataForm& window = OpenTrip(test::SaveTrip(d, Home.filePath(QStringLiteral("stjohns.kvx"))));

    PrintingSettings& printing = GlobalSettings().Printing;
    printing.Values = true;
    printing.Summary = printing.Statistics = printing.Graph = printing.Comments = false;
    printing.ShowDateTime = printing.ShowDayTransitions = true;
    const QString pdf = Home.filePath(QStringLiteral("stjohns.pdf"));
    ASSERT_TRUE(DataWindowHost().RenderPDFReport(window, pdf));
    const std::vector<TZoneWordBox> words = PdfWordBoxes(pdf);
    int headings = 0;
    for (std::size_t a = 0; a < words.size(); ++a) {
        headings += words[a].Text == QStringLiteral("2025") ? 1 : 0;
        for (std::size_t b = a + 1; b < words.size() && words[b].Text != QStringLiteral("<page>"); ++b) {
            const QRectF both = words[a].Box.intersected(words[b].Box);
            ASSERT_FALSE(both.width() > 0.1 && both.height() > 0.1)
                << words[a].Text.toStdString() << " and " << words[b].Text.toStdString();
        }
    }
    EXPECT_GE(headings, 2);  // the new year's days have their headings
}

}  // namespace
}  // namespace kvw
