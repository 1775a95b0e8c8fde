// A user keeps a trip as evidence in a text export, a workbook, the clipboard and a printed
// report: each holds what was measured, no reading for a channel the trip lacks, no crossing of a
// cooling zone the product never reached, and times on the clock the screens use.

#include "datawindow/journeys/MainWindowFixture.h"

#include "foundation/DateTimeValue.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTimeZone>

namespace kvw {
namespace {

using test::MainWindowJourney;

constexpr int kColdTripSamples = 120;
constexpr double kColdTripPeriod = 1.0 / 96;

// A temperature logger's trip of quarter-hours, saved by the program, with the logging mode given.
QString SaveTemperatureTrip(const QString& file, std::uint8_t loggingMode, const std::vector<double>& values)
{
    TKV6LoggerDataSet d = test::TemperatureTrip(46000.0, kColdTripPeriod, values);
    d.DigestStatus = 10;
    d.LoggerDescription = QStringLiteral("Jov1 T");
    d.SerialNumber = 2345678;
    d.FormattedSerialNumber = QStringLiteral("S2345678");
    d.LoggingMode = loggingMode;
    test::SetLimits(d, 1, 2.0, 8.0);
    return test::SaveTrip(d, file);
}

// 4 °C, warming to the maximum of 7.00 °C at sample 91, then 6.5, 6.0, 5.5, 5.0 and below 5 °C
// from sample 96 on.
QString SaveColdTrip(const QString& file)
{
    std::vector<double> values(kColdTripSamples, 4.0);
    const double around[] = {4.5, 5.0, 5.5, 6.0, 6.5, 6.75, 7.0, 6.5, 6.0, 5.5, 5.0, 4.5, 4.0};
    for (std::size_t k = 0; k < std::size(around); ++k)
        values[84 + k] = around[k]; // samples 85..97
    return SaveTemperatureTrip(file, 1, values);
}

// The report's text as poppler lays it out.
QString PdfToText(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(60000));
    return QString::fromUtf8(process.readAllStandardOutput());
}

int LabelRow(const std::map<std::pair<int, int>, QJsonObject>& cells, const QString& label)
{
    for (const auto& [at, cell] : cells)
        if (at.second == 1 && cell.value(QStringLiteral("value")).toString() == label)
            return at.first;
    return 0;
}

class ExportJourney : public MainWindowJourney {
protected:
    QString Export(const QString& name)
    {
        const QString file = Home.filePath(name);
        AnswerFileDialog({file});
        EXPECT_TRUE(Actions().Trigger(QStringLiteral("Export")));
        return QString::fromUtf8(test::ReadFileBytes(file));
    }
    std::map<std::pair<int, int>, QJsonObject> CopyToExcel(TKV6MDIChildDataForm& window, const QString& name)
    {
        GlobalSettings().GraphDisplay.OpenSpreadsheetAfterCopy = false;
        window.SetChildActiveTab(ChildTab::Graph);
        Actions().UpdateCommandStates();
        const QString file = Home.filePath(name);
        AnswerFileDialog({file});
        EXPECT_TRUE(Actions().Trigger(QStringLiteral("CopyToExcel")));
        return test::WorkbookCells(file);
    }
};

// A trip of a temperature and humidity logger whose humidity was never recorded: the export
// (plain and averaged), the clipboard and the workbook give no humidity, where they wrote 0.0 for
// every sample and for its statistics.
TEST_F(ExportJourney, AChannelTheTripDoesNotHoldGetsNoNumbers)
{
    const std::vector<double> values{4.0, 4.5, 5.25, 6.0};
    TKV6MDIChildDataForm& window =
        OpenTrip(SaveTemperatureTrip(Home.filePath(QStringLiteral("dry.kvx")), 3, values));
    ASSERT_TRUE(window.DataSet().Channel(2).Samples.empty());
    ASSERT_EQ(window.GetChildDisplayedParameter(), 3); // temperature and humidity shown
    GlobalSettings().ExportOptions.ExportedData = 3;

    EXPECT_EQ(Export(QStringLiteral("dry.prn")).toStdString(), "4.00 4.50 5.25 6.00\r\n\r\n");
    GlobalSettings().ExportOptions.Averaging = 2;
    EXPECT_EQ(Export(QStringLiteral("averaged.prn")).toStdString(), "4.25 5.63\r\n\r\n");

    GlobalSettings().CopyToClipboard.IncludeDate = false;
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("CopyValuesToClipboard")));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "4.00\r\n4.50\r\n5.25\r\n6.00\r\n");

    CopyToExcelSettings& include = GlobalSettings().CopyToExcel;
    include.IncludeTMax = include.IncludeHLimits = include.IncludeHMean = include.IncludeHMax = include.IncludeHMin = true;
    const auto cells = CopyToExcel(window, QStringLiteral("dry.xls"));
    // The humidity rows and their names stay where sheets expect them, without a figure.
    for (const char* label : {"Upper Humidity Limit", "Lower Humidity Limit", "Mean Humidity", "Std Dev. Humidity",
                              "Maximum Humidity", "Minimum Humidity"}) {
        const int row = LabelRow(cells, QString::fromLatin1(label));
        ASSERT_GT(row, 0) << label;
        EXPECT_EQ(cells.count({row, 2}), 0U) << label;
    }
    const int maximum = LabelRow(cells, QStringLiteral("Maximum Temperature"));
    ASSERT_GT(maximum, 0);
    EXPECT_DOUBLE_EQ(cells.at({maximum, 2}).value(QStringLiteral("value")).toDouble(), 6.0);
}

// A trip that never warmed to the first cooling zones: the screen, the export, the workbook and
// the printed report all say those zones were not reached, give the zone it did enter its crossing,
// name every total, and show the TTV times as the screen does.
TEST_F(ExportJourney, CoolingZonesNeverReachedAreReportedAsSuch)
{
    StatisticsDisplaySettings& display = GlobalSettings().StatisticsDisplay;
    display.ShowROCStatistics = display.ShowTTVStatistics = true;
    display.ROCZonesToShow = 4;
    display.ROCTemperature = {54.44, 26.67, 7.22, 5.0, 0.0};
    TKV6MDIChildDataForm& window = OpenTrip(SaveColdTrip(Home.filePath(QStringLiteral("cold.kvx"))));
    const TROCStatistics& roc = window.DataSet().Channel(1).ColdChain.ROCStatistics;
    // Zones 4 (7.22 to 5 °C) and 5 (on to 0 °C) were entered, none above.
    EXPECT_EQ(roc.ROCStageReached, (std::array<bool, 5>{false, false, false, true, true}));

    ASSERT_TRUE(Actions().Trigger(QStringLiteral("ViewStatistics")));
    SaveGrab("cooling-zones-not-reached");
    const test::TPageRecord page = test::PaintPage(*window.StatisticsPage(), {1000, 2400});
    page.Image.save(test::ArtefactPath(QStringLiteral("datawindow-cooling-zones-statistics-page.png")));
    EXPECT_EQ(page.Count(QStringLiteral("Not reached")), 3) << page.Strings().join(u'|').toStdString();
    EXPECT_NE(page.Find(QStringLiteral("96")), nullptr); // zone 4 ends where the product fell below 5 °C
    EXPECT_NE(page.Find(QStringLiteral("12:00:00")), nullptr); // a TTV period's time

    ExportOptionsSettings& options = GlobalSettings().ExportOptions;
    options.ExportValues = false;
    options.QuotedText = false;
    const QStringList lines = Export(QStringLiteral("cold.prn")).split(QStringLiteral("\r\n"));
    for (const char* zone : {"1", "2", "3"})
        EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^%1 Not reached +\\d").arg(QLatin1String(zone)))).size(), 1)
            << zone << "\n" << lines.join(u'\n').toStdString();
    // Zone 4: five quarter-hours from 7.00 down to 5.00 °C, 2 degrees in 75 minutes.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^4 96 .+ 5\\.00 4500 0\\.027$"))).size(), 1)
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Zone Sample Date Time Temperature Seconds Rate (°C/min)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Total seconds from maximum to end of zone 4 : 4500")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Total seconds from zone 2 to end of zone 4 : 4500")));
    EXPECT_TRUE(lines.contains(QStringLiteral("TTV Period       : 12:00:00")));
    EXPECT_TRUE(lines.filter(QStringLiteral("0.500000")).isEmpty());

    GlobalSettings().CopyToExcel.IncludeROC = true;
    const auto cells = CopyToExcel(window, QStringLiteral("cold.xls"));
    const int heading = LabelRow(cells, QStringLiteral("ROC Zone"));
    ASSERT_GT(heading, 0);
    for (int zone = 1; zone <= 3; ++zone) {
        SCOPED_TRACE(zone);
        EXPECT_EQ(cells.at({heading + zone, 2}).value(QStringLiteral("value")).toString(), QStringLiteral("Not reached"));
        EXPECT_EQ(cells.count({heading + zone, 4}) + cells.count({heading + zone, 5}), 0U);
    }
    const QJsonObject crossed = cells.at({heading + 4, 2});
    EXPECT_DOUBLE_EQ(crossed.value(QStringLiteral("value")).toDouble(), window.DataSet().SampleTime(96));
    // The statistics' dates are the stored UTC times, and say so.
    EXPECT_EQ(crossed.value(QStringLiteral("format")).toString(), QStringLiteral("dd/mm/yyyy hh:mm:ss\" UTC\""));

    PrintingSettings& printing = GlobalSettings().Printing;
    printing.Summary = printing.Graph = printing.Comments = printing.Values = false;
    printing.Statistics = true;
    const QString pdf = Home.filePath(QStringLiteral("cold.pdf"));
    ASSERT_TRUE(DataWindowHost().RenderPDFReport(window, pdf));
    const QString printed = PdfToText(pdf);
    for (const char* zone : {"1", "2", "3"})
        EXPECT_TRUE(QRegularExpression(QStringLiteral("\\n +%1 +Not reached +\\S+ +- +-").arg(QLatin1String(zone)))
                        .match(printed)
                        .hasMatch())
            << zone << "\n" << printed.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\n +4 +96 .* 5\\.00 +0?1:15:00 +0\\.027")).match(printed).hasMatch())
        << printed.toStdString();
}

// The workbook's times use the clock every screen shows: 24 hours for a British or German user,
// so 14:20 is not written as 02:20 PM. The sample dates stand at the offset in force at them,
// which they name.
TEST_F(ExportJourney, WorkbookTimesFollowTheScreensClock)
{
    TKV6MDIChildDataForm& window = OpenTrip(SaveColdTrip(Home.filePath(QStringLiteral("clock.kvx"))));
    GlobalSettings().CopyToExcel.IncludeDate = true;
    const auto cells = CopyToExcel(window, QStringLiteral("clock.xls"));
    const int heading = LabelRow(cells, QStringLiteral("Date"));
    ASSERT_GT(heading, 0);
    const QString format = cells.at({heading + 1, 1}).value(QStringLiteral("format")).toString();
    EXPECT_FALSE(format.contains(QStringLiteral("am/pm"), Qt::CaseInsensitive)) << format.toStdString();
    const TKV6LoggerDataSet& d = window.DataSet();
    const int minutes = QTimeZone::systemTimeZone().offsetFromUtc(DateTimeToQDateTime(d.SampleTime(d.StartSample))) / 60;
    const QString offset = QStringLiteral("%1%2%3")
                               .arg(minutes < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                               .arg(std::abs(minutes) / 60, 2, 10, QChar(u'0'))
                               .arg(std::abs(minutes) % 60, 2, 10, QChar(u'0'));
    EXPECT_TRUE(format.contains(QStringLiteral(" hh:mm:ss\" "))) << format.toStdString();
    EXPECT_TRUE(format.endsWith(offset + u'"')) << format.toStdString();
}

} // namespace
} // namespace kvw
