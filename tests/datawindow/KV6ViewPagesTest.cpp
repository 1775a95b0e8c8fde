/*
 * Checks the text views of a data window without opening one. Pages are built from a data set as
 * lines of items, each with a text and a colour, and the tests read those back. The values tests
 * go from the column layout to the page and on to the paging keys and the scroll bar, which work
 * on sample numbers counted from 1. The summary and statistics tests vary the source, state and
 * settings and check the titles and texts that follow.
 */
#include "datawindow/KV6StatisticsView.h"
#include "datawindow/KV6SummaryView.h"
#include "datawindow/KV6ValuesView.h"

#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

// Flattens a page to one string per line with '|' between items, so that it can be compared as a
// list; colours are left out.
QStringList Texts(const TTextPage& page)
{
    QStringList texts;
    for (const TPageLine& line : page) {
        QStringList items;
        for (const TPageItem& item : line.Items)
            items.append(item.Text);
        texts.append(items.join(QLatin1Char('|')));
    }
    return texts;
}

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
    // Fit is the whole number of columns in the available width: 596 / 60 gives 9. With wrapping
    // on, the page takes that many but at least one; with it off, it takes the setting, even 12
    // where 9 fit. A column width of 0 gives a fit of 0 instead of a division by zero.
    const Case cases[] = {{596, 60, true, 4, 9, 9}, {596, 60, false, 12, 9, 12}, {30, 60, true, 4, 0, 1},
                          {596, 0, true, 4, 0, 1}};
    for (const Case& c : cases) {
        const TValuesLayout l = ValuesColumnLayout(c.available, c.column, c.autoWrap, c.setting);
        EXPECT_EQ(l.Fit, c.fit);
        EXPECT_EQ(l.Columns, c.columns);
    }
}

TEST(ValuesView, LinesWriteTheColumnsThatFitAndFlagMarkedSamples)
{
    TKV6LoggerDataSet d;
    d.DataSource = KV6DataSetSource::File;
    d.LoggingMode = 2;
    d.SamplesLogged = 30;
    // Periods are in days, so this is one minute.
    d.SamplePeriod = 1.0 / 1440;
    d.Channel(2).Samples.assign(30, 55.5);
    d.Markers.push_back({2, 2});
    struct Case {
        TValuesLayout layout;
        std::size_t itemsPerLine;
        bool ellipsis;
    };
    // Twelve columns where nine fit give nine values and a closing " ..." item, hence ten. Where
    // all columns fit there is no such item.
    const Case cases[] = {{{9, 12}, 10, true}, {{9, 9}, 9, false}, {{3, 3}, 3, false}};
    for (const Case& c : cases) {
        const TTextPage page = BuildValuesPage(d, 2, 1, c.layout, 2);
        ASSERT_EQ(page.size(), 4U); // header, blank, two rows
        const TPageLine& row = page.at(2);
        EXPECT_EQ(row.Items.size(), c.itemsPerLine);
        EXPECT_EQ(row.Items.back().Text == QStringLiteral(" ..."), c.ellipsis);
        EXPECT_EQ(row.Items.front().Text, QStringLiteral("55.50"));
        EXPECT_EQ(row.Items.at(1).Text, QStringLiteral("55.50*2")); // two markers on sample 2
        EXPECT_NE(row.Items.at(1).Colour, row.Items.front().Colour);
    }
}

TEST(ValuesView, PagingKeysStayWithinTheRecord)
{
    // A page is 5 * 10 = 50 samples: PageDown from 1 gives 51, and from 101 it would give 151 but
    // stops at 120. Up and Down move by a row of 5, or by a single sample with ctrl. Moves past
    // the start end at 1.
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
}

TEST(ValuesView, ScrollBarCountsSamplesOnTheColumnGrid)
{
    struct Case {
        std::int32_t samples;
        int columns;
        int rows;
        int maximum;
        int large;
    };
    // The maximum is the number of samples but at least 100. The large change is columns times
    // rows, 4 * 10 = 40, with zeros counted as 1. The last case would make 400 * 100 = 40000;
    // there the 77 passed in is kept.
    const Case cases[] = {{40, 4, 10, 100, 40}, {5000, 0, 0, 5000, 1}, {200000, 400, 100, 200000, 77}};
    for (const Case& c : cases) {
        const TValuesScrollMetrics m = ValuesScrollMetrics(c.samples, c.columns, c.rows, 77);
        EXPECT_EQ(m.Maximum, c.maximum);
        EXPECT_EQ(m.LargeChange, c.large) << c.samples;
        EXPECT_EQ(m.SmallChange, std::max(c.columns, 1));
    }
    EXPECT_EQ(ValuesScrollPosition(500, 1000, 1000), 500);
    EXPECT_EQ(ValuesScrollPosition(1, 0, 100), 100);
    // From first sample 3 with 4 columns, position 50 of 100 over 100 samples lands on 47 (3 + 4 * 11).
    EXPECT_EQ(ValuesFirstSampleAtPosition(50, 100, 100, 3, 4), 47);
    EXPECT_EQ(ValuesFirstSampleAtPosition(0, 100, 100, 3, 4), 3);
    // Counting from 1 in steps of 4, the last row start within 100 samples is 1 + 4 * 24 = 97.
    EXPECT_EQ(ValuesFirstSampleAtPosition(100, 100, 100, 1, 4), 97);
}

TEST(ValuesView, LimitColouringKeepsValuesOnTheLimitInRange)
{
    // Above, within and below the limits, in that order. With the colouring switched off, even 30
    // against a limit of 8 stays black.
    const TValuesColours colours{Qt::red, Qt::black, Qt::blue};
    struct Case {
        double value;
        bool show;
        QColor expected;
    };
    const Case cases[] = {{8.0, true, Qt::black}, {8.01, true, Qt::red}, {1.99, true, Qt::blue},
                          {2.0, true, Qt::black}, {30, false, Qt::black}};
    for (const Case& c : cases)
        EXPECT_EQ(TemperatureLimitColour(c.value, 2.0, 8.0, c.show, colours), c.expected) << c.value;
}

TEST(SummaryView, HeaderBySourceAndState)
{
    struct Case {
        std::uint8_t source;
        bool configured;
        std::uint8_t mode;
        std::uint8_t loggerClass;
        bool startAtTime;
        const char* title;
        QColor colour;
    };
    // The source is looked at first: no data and files get their title whatever the mode, and a
    // file does so even when unconfigured. For a logger a missing configuration hides the mode, so
    // mode 3 reads "Unconfigured" and not "Logging...". A timed start changes the title for logger
    // class 1 but not for class 4.
    const Case cases[] = {
        {0, true, 1, 1, false, "no data loaded", QColor(128, 128, 128)},
        {2, true, 1, 1, true, "Start at time and date", QColor(255, 165, 0)},
        {2, true, 1, 4, true, "Ready", QColor(0, 128, 0)},
        {1, true, 3, 4, false, "Logging...", QColor(0, 0, 255)},
        {2, true, 4, 4, false, "Stopped", QColor(128, 0, 0)},
        {2, true, 9, 4, false, "Unknown", QColor(128, 128, 128)},
        {2, false, 3, 4, false, "Unconfigured", QColor(128, 128, 128)},
        {3, false, 3, 4, false, "File", QColor(255, 140, 0)},
        {5, true, 3, 4, false, "File", QColor(0, 0, 255)},
    };
    for (const Case& c : cases) {
        TKV6LoggerDataSet d;
        d.DataSource = c.source;
        d.FactoryConfigOK = c.configured;
        d.LoggerMode = c.mode;
        d.LoggerClass = c.loggerClass;
        d.StartOnDateTimeAvailable = c.startAtTime;
        d.StartOnDateTimeEnable = c.startAtTime;
        const TSummaryHeader h = SummaryHeader(d);
        EXPECT_EQ(h.Title, QString::fromUtf8(c.title)) << int(c.source) << "/" << int(c.mode);
        EXPECT_EQ(h.Colour, c.colour) << c.title;
    }
}

TEST(SummaryView, UnconfiguredLoggerCautionAndMemoryText)
{
    struct Case {
        std::uint8_t source;
        bool recoverable;
        const char* start;
    };
    // Recoverable samples change the text for the logger, source 2, but not for the file, source
    // 3. The caution is a single item with its line breaks inside, so the page has one line.
    const Case cases[] = {{2, true, "This logger has lost its configuration but still contains logged data."},
                          {3, true, "This logger has lost its configuration.\r\rYou will not"},
                          {1, false, "This logger has lost its configuration.\r\rYou will not"}};
    for (const Case& c : cases) {
        TKV6LoggerDataSet d;
        d.DataSource = c.source;
        d.LoggedSamplesRecoverable = c.recoverable;
        const QStringList texts = Texts(BuildSummaryPage(d, {}));
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts.front().startsWith(QString::fromUtf8(c.start))) << texts.front().toStdString();
    }
    EXPECT_EQ(SummaryMemoryText(32768), QStringLiteral("32.0k"));
    // This is 2048.5k; the larger size is written without a decimal.
    EXPECT_EQ(SummaryMemoryText(2 * 1024 * 1024 + 512), QStringLiteral("2048k"));
}

TEST(StatisticsView, NoDataAndGeneralStatisticsSwitch)
{
    TKV6LoggerDataSet kernel;
    kernel.DataSource = KV6DataSetSource::Kernel;
    // The switch for general statistics is on, yet a kernel data set yields just the notice.
    const QStringList none = Texts(BuildStatisticsPage(kernel, 1, true));
    ASSERT_EQ(none.size(), 1);
    EXPECT_TRUE(none.front().startsWith("Statistical data cannot be displayed"));

    TKV6LoggerDataSet file;
    file.DataSource = KV6DataSetSource::File;
    file.SamplesLogged = 3;
    file.SamplePeriod = 1.0 / 1440;
    file.Channel(1).Samples = {1.0, 2.0, 3.0};
    const QStringList off = Texts(BuildStatisticsPage(file, 1, false));
    ASSERT_EQ(off.size(), 2); // the time-zone line and "End"
    EXPECT_EQ(off.back(), QStringLiteral("End"));
    const QStringList on = Texts(BuildStatisticsPage(file, 1, true));
    EXPECT_TRUE(on.contains(QStringLiteral("Temperature - Statistics for All Samples")));
    // Durations are given in days and written in hours that run on past 24, padded on the left to
    // ten characters so that they line up.
    EXPECT_EQ(StatisticsDurationText(1.5 / 24), QStringLiteral("   1:30:00"));
    EXPECT_EQ(StatisticsDurationText(5.0), QStringLiteral(" 120:00:00"));
}

}  // namespace
}  // namespace kvw
