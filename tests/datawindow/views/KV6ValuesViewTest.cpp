/*
 * Checks how the text page of logged values lays out, scrolls, colours and paints samples, first
 * through functions that take plain numbers or a data set and then through a whole painted page.
 * FillTrip gives sample n the start value plus n - 1, so an expected text such as 49.00 names one
 * particular sample. PaintPage then records the texts the page writes with their colours, and the
 * tests search that record. Display settings are global and are changed before the page is
 * painted.
 */
#include "datawindow/DataWindowTestScope.h"
#include "datawindow/views/PageTexts.h"

#include "datawindow/views/KV6ValuesView.h"
#include "datawindow/views/KV6ViewCommon.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "settings/ProgramSettings.h"
#include "support/QStringPrinter.h"

#include <QFontMetrics>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(ValuesView, ColumnsThatFitAndFixedColumns)
{
    struct Case {
        int available;
        int column;
        bool autoWrap;
        int setting;
        int fit;
        int columns;
    };
    // Fit is the number of whole columns in the width, 596 / 60 = 9, and is 0 for a negative width
    // or a column width of 0. Columns follows Fit with auto wrap and the setting without it, but
    // is at least 1: 30 / 60 gives Fit 0 and Columns 1, and a setting of 0 also gives 1.
    const Case cases[] = {{596, 60, true, 4, 9, 9}, {596, 60, false, 12, 9, 12}, {30, 60, true, 4, 0, 1},
                          {596, 0, true, 4, 0, 1}, {-20, 60, false, 0, 0, 1}};
    for (const Case& c : cases) {
        const TValuesLayout l = ValuesColumnLayout(c.available, c.column, c.autoWrap, c.setting);
        EXPECT_EQ(l.Fit, c.fit);
        EXPECT_EQ(l.Columns, c.columns);
    }
}

// A page is 5 * 10 = 50 samples and a plain arrow moves one row of 5, while Ctrl with an arrow
// moves a single sample. Results are held between 1 and the sample count: 20 - 50 gives 1 and 101
// + 50 gives 120.
TEST(ValuesView, PagingKeysAndScrollBarCountSamples)
{
    struct Case {
        std::int32_t first;
        TValuesKey key;
        bool ctrl;
        std::int32_t expected;
    };
    // 5 columns, 10 rows, 120 samples.
    const Case cases[] = {{1, TValuesKey::PageDown, false, 51},  {101, TValuesKey::PageDown, false, 120},
                          {20, TValuesKey::PageUp, false, 1},    {20, TValuesKey::Up, true, 19},
                          {20, TValuesKey::Up, false, 15},       {20, TValuesKey::Down, false, 25},
                          {120, TValuesKey::Down, true, 120}};
    for (const Case& c : cases)
        EXPECT_EQ(ValuesFirstSampleAfterKey(c.first, c.key, c.ctrl, 5, 10, 120), c.expected) << c.first;
    EXPECT_EQ(ValuesClampFirstSample(0, 50), 1);
    EXPECT_EQ(ValuesClampFirstSample(80, 50), 50);

    const TValuesScrollMetrics big = ValuesScrollMetrics(200000, 400, 100, 77);
    EXPECT_EQ(big.Maximum, 200000);
    EXPECT_EQ(big.LargeChange, 77); // past the bar's limit the old large change stays
    // A short trip of 40 samples still gets a maximum of 100, the same value as a page without
    // data.
    EXPECT_EQ(ValuesScrollMetrics(40, 0, 0, 77).Maximum, 100);
    EXPECT_EQ(ValuesScrollPosition(500, 1000, 1000), 500);
    // From first sample 3 with 4 columns, position 50 of 100 over 100 samples lands on 47 (3 + 4 * 11).
    EXPECT_EQ(ValuesFirstSampleAtPosition(50, 100, 100, 3, 4), 47);
    // The result stays on the row grid that starts at the given first sample: 1 + 4 * 24 = 97, as
    // one more row would start at 101, past the last sample.
    EXPECT_EQ(ValuesFirstSampleAtPosition(100, 100, 100, 1, 4), 97);
}

// Temperatures take the TTV period limits while TTV statistics show, else the display limits;
// a sample before the start marker belongs to no period.
TEST(ValuesView, LimitAndPeriodColouring)
{
    test::DataWindowTestScope scope;
    TKV6MDIChildDataForm* window = CreateKV6MDIChildDataForm();
    test::FillTrip(*window, 1, 48, 0.0); // 0, 1, 2, ... degrees
    TKV6LoggerDataSet& d = window->DataSet();
    d.Channel(1).DisplayLowerLimit = 2.0;
    d.Channel(1).DisplayUpperLimit = 8.0;
    const TValuesColours colours{Qt::red, Qt::black, Qt::blue};
    struct Case {
        std::int32_t sample; // value = sample - 1
        QColor expected;
    };
    // Both limits belong to the permitted range: sample 9 holds 8.0 and sample 3 holds 2.0, and
    // both stay black. Sample 10 with 9.0 and sample 2 with 1.0 are the first ones outside.
    const Case limits[] = {{9, Qt::black}, {10, Qt::red}, {2, Qt::blue}, {3, Qt::black}};
    for (const Case& c : limits)
        EXPECT_EQ(TemperatureSampleColour(d, 1, c.sample, colours), c.expected) << c.sample;
    GlobalSettings().View.ShowLimits = false;
    EXPECT_EQ(TemperatureSampleColour(d, 1, 10, colours), QColor(Qt::black));

    StatisticsDisplaySettings& stats = GlobalSettings().StatisticsDisplay;
    // ShowLimits is still false from the check above, so the colours expected below show that
    // period limits apply without it.
    stats.ShowTTVStatistics = true;
    d.StartSample = 11;
    TTTVStatistics& ttv = d.Channel(1).ColdChain.TTVStatistics;
    // Counted from StartSample 11, period 1 covers samples 11 to 20 and period 2 samples 21 to 30;
    // index 0 of the limit arrays belongs to period 1. Sample 25 holds 24, which would be above
    // period 1's 15 but lies within period 2's 0 to 100.
    ttv.SamplesPerPeriod = 10;
    ttv.PeriodCount = 2;
    stats.TTVLower[0] = 12.0;
    stats.TTVUpper[0] = 15.0;
    stats.TTVLower[1] = 0.0;
    stats.TTVUpper[1] = 100.0;
    const Case periods[] = {{5, Qt::black},   // before the start marker
                            {12, Qt::blue},   // 11 below period 1's 12
                            {17, Qt::red},    // 16 above period 1's 15
                            {25, Qt::black},  // period 2
                            {31, Qt::black}}; // past the periods
    for (const Case& c : periods)
        EXPECT_EQ(TemperatureSampleColour(d, 1, c.sample, colours), c.expected) << c.sample;
}

TEST(ValuesView, PageWritesFittingColumnsMarkersAndTheEnd)
{
    test::DataWindowTestScope scope;
    ValuesDisplaySettings& settings = GlobalSettings().ValuesDisplay;
    settings.AutoWrapColumns = false;
    settings.Columns = 12;
    TKV6MDIChildDataForm* window = CreateKV6MDIChildDataForm();
    test::FillTrip(*window, 2, 30, 40.0);
    window->DataSet().Markers.push_back({2, 2});
    window->SetHighlightedSample(3);
    // The column width is measured in the font from the settings, because the expected count holds
    // only if test and page measure alike. The half column added to the page width leaves the
    // tenth column cut off.
    const QFontMetrics metrics(QFont(settings.Text.Name, settings.Text.Size));
    const int column = metrics.horizontalAdvance(QStringLiteral(" 000.00*"));
    const test::TPageRecord page = test::PaintPage(*window->ValuesPage(), {4 + 9 * column + column / 2, 600});

    ASSERT_FALSE(page.Texts.empty());
    EXPECT_TRUE(page.Texts.front().Text.startsWith(QStringLiteral("Dates and times are shown in ")));
    // The window reports the configured line length, not the number of columns that fit.
    EXPECT_EQ(window->ValuesColumns(), 12);
    // Nine of twelve columns fit: each full line of 12 samples writes 9 and " ...", the last 6 alone.
    EXPECT_EQ(page.Count(QStringLiteral(" ...")), 2);
    EXPECT_EQ(page.Find(QStringLiteral("49.00")), nullptr); // sample 10 is past the fitting columns
    EXPECT_NE(page.Find(QStringLiteral("52.00")), nullptr); // sample 13 starts the second line
    const TPaintedText* marker = page.Find(QStringLiteral("*2"));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->Colour, WinColourToQColor(settings.MarkerSampleColor));
    // With a first value of 40, 41.00 is the marked sample 2, which shares its colour with the
    // marker label. 42.00 is the highlighted sample 3, and 43.00 is its neighbour with the
    // ordinary background.
    EXPECT_EQ(page.Find(QStringLiteral("41.00"))->Colour, WinColourToQColor(settings.MarkerSampleColor));
    EXPECT_EQ(page.Find(QStringLiteral("42.00"))->Background, QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(page.Find(QStringLiteral("43.00"))->Background, TooltipBackgroundColour());
    EXPECT_EQ(page.Texts.back().Text, QStringLiteral("End"));
}

TEST(ValuesView, DayLinesAndDecorations)
{
    test::DataWindowTestScope scope;
    ValuesDisplaySettings& settings = GlobalSettings().ValuesDisplay;
    settings.ShowDateTime = true;
    settings.ShowDayTransitions = true;
    settings.ValuesShowUnits = true;
    settings.ValuesShowDegrees = true;
    settings.ValuesShowParentheses = true;
    TKV6MDIChildDataForm* window = CreateKV6MDIChildDataForm();
    test::FillTrip(*window, 5, 30, 5.0); // both temperatures, 30 hours over two days
    const test::TPageRecord page = test::PaintPage(*window->ValuesPage());
    ASSERT_GE(page.Texts.size(), 3U);
    // The first line after the header is a day line, and a second one comes at midnight.
    const QString firstDay = DataSetDisplayLongDateText(window->DataSet(), window->DataSet().SampleTime(1));
    EXPECT_EQ(page.Texts.at(1).Text, firstDay);
    // Sample 1 falls on midnight, so sample 25 starts the second day and sample 30 shares its
    // date. A count of 1 means the date is written at the change of day and not again for later
    // lines.
    EXPECT_EQ(page.Count(DataSetDisplayLongDateText(window->DataSet(), window->DataSet().SampleTime(30))), 1);
    // Parentheses and separators are recorded as texts of their own, while the degree sign and
    // unit are part of the value's text.
    EXPECT_NE(page.Find(QStringLiteral("(")), nullptr);
    EXPECT_NE(page.Find(QStringLiteral("5.00\u00B0C")), nullptr);
    EXPECT_NE(page.Find(QStringLiteral(", ")), nullptr);
}

TEST(ValuesView, NoDataShowsOnlyTheInformationNote)
{
    // No trip is filled in, so the page has no samples to write and the note takes the place of
    // the header.
    test::DataWindowTestScope scope;
    TKV6MDIChildDataForm* window = CreateKV6MDIChildDataForm();
    const test::TPageRecord page = test::PaintPage(*window->ValuesPage());
    EXPECT_EQ(page.Find(QStringLiteral("Dates and times are shown in "), true), nullptr);
    EXPECT_NE(page.Find(QStringLiteral("Information")), nullptr);
    EXPECT_NE(page.Find(QStringLiteral("loaded. ")), nullptr);
    EXPECT_EQ(window->ValuesPage()->YScrollbar()->maximum(), 100);
}

}  // namespace
}  // namespace kvw
