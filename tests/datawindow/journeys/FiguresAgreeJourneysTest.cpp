// A user opens trips whose figures could disagree between the pages: samples the logger marked as
// missing, and a file whose channel holds more values than its trip counts. The Summary, the
// Statistics page and the graph must tell the same story.

#include "datawindow/journeys/MainWindowFixture.h"

#include "foundation/ScopedTimeZone.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QRegularExpression>

namespace kvw {
namespace {

using test::MainWindowJourney;

constexpr double M = kMissingSampleValue;

// A temperature trip of hourly samples, saved by the program, `logged` of them counted by the trip.
QString SaveTemperatureTrip(const QString& fileName, const std::vector<double>& samples, std::int32_t logged)
{
    TKV6LoggerDataSet d = test::TemperatureTrip(45444.0, 1.0 / 24, samples);
    d.DigestStatus = 10;
    d.LoggerDescription = QStringLiteral("Jov1 T");
    d.SerialNumber = 1234567;
    d.FormattedSerialNumber = QStringLiteral("S1234567");
    d.SamplesLogged = d.EndSample = logged;
    d.LDSDateOfLastSample = 45444.0 + (logged - 1) / 24.0;
    test::SetLimits(d, 1, 3.0, 5.0);
    return test::SaveTrip(d, fileName);
}

class FiguresAgree : public MainWindowJourney {
protected:
    void Show(const char* command, const char* grab)
    {
        ASSERT_TRUE(Actions().Trigger(QString::fromLatin1(command)));
        SaveGrab(grab);
    }
    // The graph's visible value range lies around the present samples, with no room for the marker.
    static void ExpectRangeAround(const TKV6LoggerDataSet& d, double low, double high)
    {
        EXPECT_GE(d.GraphBottomValue(), low - 10) << "bottom";
        EXPECT_LE(d.GraphBottomValue(), low) << "bottom";
        EXPECT_GE(d.GraphLoggedValueAtTop, high) << "top";
        EXPECT_LE(d.GraphLoggedValueAtTop, high + 10) << "top";
    }
};

// Missing samples at the start, in the middle and at the end are no readings: the statistics are
// those of the present samples, and the graph opens and zooms to them.
TEST_F(FiguresAgree, MissingSamplesAreLeftOutOfStatisticsAndRanges)
{
    const test::ScopedTimeZone utc("UTC");  // the page shows the samples' times in local time
    const std::vector<double> samples{M, 2, 4, 6, M, 4, 2, 6, M};
    TKV6MDIChildDataForm& window =
        OpenTrip(SaveTemperatureTrip(Home.filePath(QStringLiteral("gaps.kvx")), samples, 9));
    const TStatisticsRecord2& all = window.DataSet().Channel(1).Statistics[ChannelStatistics::AllSamples];
    EXPECT_EQ(all.Count, 6);
    EXPECT_DOUBLE_EQ(all.Minimum, 2.0);
    EXPECT_DOUBLE_EQ(all.Mean, 4.0);

    Show("ViewStatistics", "missing-samples-statistics");
    const QString statistics = test::PaintPage(*window.StatisticsPage(), {1000, 1400}).Strings().join(u'|');
    EXPECT_FALSE(statistics.contains(QStringLiteral("-123456"))) << statistics.toStdString();
    EXPECT_TRUE(statistics.contains(QStringLiteral("4.000 °C"))) << statistics.toStdString();    // the mean
    EXPECT_TRUE(statistics.contains(QStringLiteral("1.789 °C"))) << statistics.toStdString();    // its spread
    EXPECT_TRUE(statistics.contains(QStringLiteral("2.00 °C|(Saturday, 1 June 2024 01:00:00, sample 2)")))
        << statistics.toStdString();  // the minimum

    Show("SelectGraphView", "missing-samples-graph-opened");
    ExpectRangeAround(window.DataSet(), 2.0, 6.0);
    window.DataSet().GraphLoggedValueAtTop = -5000;  // the user scrolled far away
    Show("ZoomAll", "missing-samples-graph-zoomed");
    ExpectRangeAround(window.DataSet(), 2.0, 6.0);

    Show("ViewSummary", "missing-samples-summary");
    const QString summary = test::PaintPage(*window.SummaryPage(), {1000, 1400}).Strings().join(u'|');
    EXPECT_TRUE(summary.contains(QStringLiteral("gaps.kvx (9 samples)"))) << summary.toStdString();
    EXPECT_TRUE(Presenter.Requests.empty()) << DialogTexts().join(u'|').toStdString();
}

// A file whose channel holds four values for a trip of three: every page counts three.
TEST_F(FiguresAgree, EveryPageCountsTheTripsSamples)
{
    TKV6MDIChildDataForm& window =
        OpenTrip(SaveTemperatureTrip(Home.filePath(QStringLiteral("three.kvx")), {4, 4.5, 5, 40}, 3));
    Show("ViewSummary", "three-samples-summary");
    const QString summary = test::PaintPage(*window.SummaryPage(), {1000, 1400}).Strings().join(u'|');
    EXPECT_TRUE(summary.contains(QStringLiteral("three.kvx (3 samples)"))) << summary.toStdString();

    Show("ViewStatistics", "three-samples-statistics");
    const QString statistics = test::PaintPage(*window.StatisticsPage(), {1000, 1400}).Strings().join(u'|');
    EXPECT_TRUE(statistics.contains(QStringLiteral("(3 samples)"))) << statistics.toStdString();
    EXPECT_FALSE(statistics.contains(QStringLiteral("4 samples"))) << statistics.toStdString();
    EXPECT_FALSE(statistics.contains(QStringLiteral("40.00"))) << statistics.toStdString();  // the value beyond the trip
    EXPECT_TRUE(statistics.contains(QStringLiteral("5.00 °C"))) << statistics.toStdString();  // the maximum
}

// Values on a decimal half print alike on the screen, in the text export and in the PDF report,
// and a missing sample prints nowhere as a number.
TEST_F(FiguresAgree, OneValuePrintsTheSameOnScreenInTheExportAndInThePDF)
{
    struct Value { double sample; const char* text; const char* otherRounding; };
    const Value values[] = {{6.075, "6.08", "6.07"},   {6.105, "6.11", "6.10"},  {6.165, "6.17", "6.16"},
                            {0.125, "0.13", "0.12"},   {20.125, "20.13", "20.12"}, {-3.335, "-3.33", "-3.34"},
                            {5.725, "5.72", "5.73"}};
    std::vector<double> samples;
    for (const Value& v : values)
        samples.push_back(v.sample);
    samples.push_back(M);  // no reading: nothing printed
    TKV6MDIChildDataForm& window = OpenTrip(
        SaveTemperatureTrip(Home.filePath(QStringLiteral("halves.kvx")), samples, int(samples.size())));
    Show("ViewValues", "halves-values");

    const QStringList screen = test::PaintPage(*window.ValuesPage(), {1000, 900}).Strings();
    const QString export_ = Home.filePath(QStringLiteral("halves.prn"));
    AnswerFileDialog({export_});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("Export")));
    const QStringList exported =
        QString::fromUtf8(test::ReadFileBytes(export_)).split(QRegularExpression(QStringLiteral("\\s+")));

    GlobalSettings().Printing.Values = true;
    const QString pdf = Home.filePath(QStringLiteral("halves.pdf"));
    ASSERT_TRUE(DataWindowHost().RenderPDFReport(window, pdf));
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(60000));
    const QStringList printed =
        QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QRegularExpression(QStringLiteral("[\\s,()]+")));

    for (const auto& [name, texts] : {std::pair{"screen", screen}, {"export", exported}, {"pdf", printed}}) {
        for (const Value& v : values) {
            EXPECT_TRUE(texts.contains(QString::fromLatin1(v.text))) << name << " " << v.text;
            EXPECT_FALSE(texts.contains(QString::fromLatin1(v.otherRounding))) << name << " " << v.otherRounding;
        }
        EXPECT_FALSE(texts.join(u' ').contains(QStringLiteral("-123456"))) << name;
    }
    Show("ViewSummary", "halves-summary");
}

}  // namespace
}  // namespace kvw
