// The pages of a known trip's report as any PDF reader sees them: the texts pdftotext finds.
#include "reports/KV6ReportGeneration.h"

#include "ReportTestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kvw {
namespace {

using test::PdfText;
using test::ReportSettingsScope;
using test::ReportTripWindow;

// The PDF's text as laid out, with every run of white space made one blank.
QString WrittenReportText(ReportTripWindow& window, const QString& file)
{
    // A failed rendering is reported with the program's own error text but does not stop the test,
    // so missing texts may follow from it.
    EXPECT_TRUE(RenderDataWindowReportToPDFFile(window, file)) << ReportState().LastErrorText.toStdString();
    // Page 0 reads the whole document. Joining white space lets a label and its value match as one
    // phrase whatever the gap between their columns, and also across line ends.
    return PdfText(file, 0, true).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
}

// QString::number ignores the locale and always writes a point, with trailing zeros kept: 5 with
// three decimals is "5.000".
QString Fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

void ExpectAll(const QString& text, const QStringList& expected)
{
    // Each text is looked for anywhere in the document, so neither order nor page is checked.
    // EXPECT rather than ASSERT lists all missing texts in one run.
    for (const QString& wanted : expected)
        EXPECT_TRUE(text.contains(wanted)) << "missing: " << wanted.toStdString();
}

// After a parameter write not read back the report claims no programming or user data of the logger.
TEST(ReportTexts, AProgrammingNotKnownPrintsNoneOfTheLastRead)
{
    ReportSettingsScope scope;
    PrintingSettings& p = scope.Printing();
    // The user data lines are asked for on the graph as well, so that page too must hold them
    // back.
    p.UserDataOnGraph = true;
    p.PrintUserDataLines = 2;
    ReportTripWindow window;
    // The window's constructor has already calculated with the programming known, so the
    // statistics are run again after the flag is set.
    window.dataSet.ProgrammingNotKnown = true;
    window.Calculate();
    QTemporaryDir folder;
    const QString text = WrittenReportText(window, folder.path() + QStringLiteral("/trip.pdf"));
    ExpectAll(text, {QStringLiteral("Programming not known: query the logger"),
                     QStringLiteral("User Data not known: query the logger")});
    // Both texts are still in the data set's UserData, so their absence shows that the report
    // itself suppresses them.
    for (const QString& stale : {QStringLiteral("Shipment 99"), QStringLiteral("Dock B")})
        EXPECT_FALSE(text.contains(stale)) << stale.toStdString() << "\n" << text.toStdString();
}

TEST(ReportTexts, EveryPageOfAKnownTripReadsBackFromThePdf)
{
    ReportSettingsScope scope;
    PrintingSettings& p = scope.Printing();
    // Range 0 takes all samples, whatever part is marked.
    p.SampleRange = 0;
    p.Values = true;
    StatisticsDisplaySettings& s = GlobalSettings().StatisticsDisplay;
    // The optional statistics blocks are switched on here, since their headings are expected
    // further down.
    s.ShowGrowthStatistics = s.ShowTTVStatistics = s.ShowROCStatistics = s.ShowProductCoolingAlerts = true;
    s.ShowRIStatistics = s.ShowMKTStatistics = s.ShowOrvoLoggerStatistics = s.ShowProductIntegrityStatistics = true;
    ReportTripWindow window;
    TKV6LoggerDataSet& d = window.dataSet;
    // Marker number 3 replaces the trip's 1, so that the "*3" expected behind a value shows the
    // number being printed and not a fixed sign.
    d.Markers = {{window.markerSample, 3}};
    window.Calculate();
    QTemporaryDir folder;
    const QString text = WrittenReportText(window, folder.path() + QStringLiteral("/trip.pdf"));

    // Summary and user data.
    ExpectAll(text, {QStringLiteral("Summary"), QStringLiteral("Data shown is from local file Trip 7.kvx"),
                     QStringLiteral("Logger Orvo temperature and humidity logger"),
                     QStringLiteral("Serial Number OV-004711"), QStringLiteral("Owner Name <none>"),
                     QStringLiteral("Logger Status Stopped"), QStringLiteral("Sample Period 0:01:00 (60.0 / hour)"),
                     QStringLiteral("Samples in Logger 240"),
                     QStringLiteral("First Sample Friday, 1 March 2024 08:00:00"),
                     QStringLiteral("User Data 1 Shipment 99"), QStringLiteral("User Data 2 Dock B")});

    // Every statistic of the general blocks, from the channels' records of all samples.
    for (const int channel : {1, 2}) {
        // The expected numbers come from the calculated record, so this compares what is printed
        // with what was calculated; it does not test the calculation itself.
        const TStatisticsRecord2& r = d.Channel(channel).Statistics[ChannelStatistics::AllSamples];
        const QString unit = channel == 1 ? QStringLiteral(" °C") : QStringLiteral(" %RH");
        const QString caption = d.ChannelCaption(channel);
        ExpectAll(text, {caption + QStringLiteral(" - Statistics for All Samples"),
                         QStringLiteral("Mean ") + Fixed(r.Mean, 3) + unit,
                         QStringLiteral("Standard Deviation ") + Fixed(r.StandardDeviation, 3) + unit,
                         QStringLiteral("Maximum ") + Fixed(r.Maximum, 2) + unit,
                         QStringLiteral("Minimum ") + Fixed(r.Minimum, 2) + unit,
                         QStringLiteral("Samples Above %1").arg(r.CountAbove),
                         QStringLiteral("Percentage Above %1").arg(Fixed(r.PercentAbove, 1)),
                         QStringLiteral("Samples Below %1").arg(r.CountBelow),
                         QStringLiteral("Percentage Below %1").arg(Fixed(r.PercentBelow, 1)),
                         QStringLiteral("Samples Inside %1").arg(r.CountWithin),
                         QStringLiteral("Samples Outside %1").arg(r.CountOutside),
                         QStringLiteral("Percentage Outside %1").arg(Fixed(r.PercentOutside, 1)),
                         caption + QStringLiteral(" - Statistics from Logger")});
    }
    // The duration gives each sample its full period: 240 samples of one minute make 4:00:00,
    // although only 239 minutes lie between the first and the last.
    ExpectAll(text, {QStringLiteral("Total Duration 4:00:00 (240 samples)"),
                     QStringLiteral("Total Temperature Value (TTV) Statistics"),
                     QStringLiteral("Bacterial Growth Statistics"), QStringLiteral("Rate of Cooling Statistics"),
                     QStringLiteral("Product Cooling Alerts"), QStringLiteral("Refrigeration Index (RI) Statistics"),
                     QStringLiteral("Mean Kinetic Temperature (MKT) Statistics"),
                     QStringLiteral("Mean Kinetic Temperature ") + Fixed(d.Channel(1).ColdChain.MKT, 3) + QStringLiteral(" °C"),
                     QStringLiteral("Product Integrity Statistics")});

    // Values with their markers, then the comment.
    const auto value = [&](int sample) {
        // Samples count from 1. The first holds 5 °C and 55 %RH, so its row reads "08:00:00 5.00,
        // 55.00".
        return Fixed(d.GetSampleValue(1, sample), 2) + QStringLiteral(", ") + Fixed(d.GetSampleValue(2, sample), 2);
    };
    // The marker is at sample 240 / 4 = 60. The comment is at sample 120, which is 119 minutes
    // after 08:00 and so 09:59.
    ExpectAll(text, {QStringLiteral("Values (°C, %RH)"), QStringLiteral("08:00:00 ") + value(1),
                     value(window.markerSample) + QStringLiteral("*3"),
                     QStringLiteral("Date and Time: Friday, 1 March 2024 09:59:00 Value: 5.00 °C")});
    // The comment's number stands beside its title, a line lower in a larger font.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Comments (1 Door opened|Door opened 1) Date and Time"))));
}

} // namespace
} // namespace kvw

namespace kvw {
namespace {

// Values (not times or axis labels) among a page stream's texts.
int CountValues(const QStringList& texts)
{
    // A text counts only if it is nothing but a number with exactly two decimals: "5.00" does,
    // "18:40:00  " and "12.5" do not.
    return static_cast<int>(texts.filter(QRegularExpression(QStringLiteral("^-?\\d+\\.\\d\\d$"))).size());
}

// A report written to a file keeps no pages: the texts are those of the same report kept.
QStringList StreamTexts(ReportTripWindow& window)
{
    // The range is worked out from the settings and window as they are now, so SampleRange must be
    // set before this call for the kept report to match the file.
    const TReportGraphRange r = GetReportGraphRange(window);
    EXPECT_TRUE(GenerateFinalPrintImage(window.dataSet, window.displayed, ReportSampleRangeSetting(), r.Start, r.End,
                                        r.Top, r.Bottom));
    QStringList texts;
    for (int p = 0; p < GetReportPageCount(); ++p)
        texts += ReportState().Stream.PageTexts(p);
    return texts;
}

TEST(ReportValueRanges, LongTripPrintsAndPlotsTheSamplesOfTheChosenRange)
{
    ReportSettingsScope scope;
    PrintingSettings& p = scope.Printing();
    // Without summary and statistics, no figures from those pages can be counted as values, and
    // the graph becomes page 1 of the PDF.
    p.Summary = p.Statistics = false;
    p.Values = true;
    ReportTripWindow window(131072);
    // With channel 1 alone displayed there is one value for each sample, so the count of values
    // can be compared with the count of samples.
    window.displayed = 1;
    TKV6LoggerDataSet& d = window.dataSet;
    d.StartSample = 100001; // Thursday, 9 May 2024 18:40, four hours
    d.EndSample = 100240;
    window.Calculate();
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/long.pdf");

    p.SampleRange = 2;
    ASSERT_TRUE(RenderDataWindowReportToPDFFile(window, file)) << ReportState().LastErrorText.toStdString();
    QStringList texts = StreamTexts(window);
    // Both ends of the marked range are printed: 100240 - 100001 + 1 = 240.
    EXPECT_EQ(CountValues(texts), 240);
    EXPECT_TRUE(texts.contains(QStringLiteral("Thursday, 9 May 2024")));
    // The stream keeps the text as it was printed, so the two blanks at the end belong to the
    // match.
    EXPECT_TRUE(texts.contains(QStringLiteral("18:40:00  ")));
    // The graph spans the marked hours only: its time labels are of that evening.
    const QString graph = PdfText(file, 1);
    // Dates are in British order, so this is 9 May. 9 March lies in the trip but outside the
    // marked hours, and would show up if the graph still spanned the whole trip.
    EXPECT_TRUE(graph.contains(QStringLiteral("09/05/2024"))) << graph.toStdString();
    EXPECT_FALSE(graph.contains(QStringLiteral("09/03/2024")));

    // The marked range stays set but no longer counts. The same file is written again, so page 1
    // has to be read anew.
    p.SampleRange = 0;
    ASSERT_TRUE(RenderDataWindowReportToPDFFile(window, file));
    texts = StreamTexts(window);
    EXPECT_EQ(CountValues(texts), 131072);
    const QString whole = PdfText(file, 1);
    // The trip runs for 131071 minutes, a little over 91 days, from 1 March to 31 May; one label
    // near each end shows that the graph covers it all.
    EXPECT_TRUE(whole.contains(QStringLiteral("09/03/2024")) && whole.contains(QStringLiteral("28/05/2024")));
}

} // namespace
} // namespace kvw
