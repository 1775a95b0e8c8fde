/*
 * Checks which texts the statistics page writes for given settings, by painting the page and
 * searching the recorded texts. The order matters: a test opens its scope, sets the global display
 * settings, fills the window with a trip, fixes the graph range or channel, calculates the
 * statistics and then paints. The page is painted anew after a change, so one window can show the
 * effect of a setting or of moved markers.
 */
#include "datawindow/DataWindowTestScope.h"
#include "datawindow/views/PageTexts.h"

#include "settings/ProgramSettings.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(StatisticsView, NoDataShowsTheInformationNote)
{
    test::DataWindowTestScope scope;
    TKV6MDIChildDataForm* window = CreateKV6MDIChildDataForm();
    // The window has a data source but no samples, so the note takes the place of the tables and
    // the End rule is left out.
    window->DataSet().DataSource = KV6DataSetSource::Kernel;
    const test::TPageRecord page = test::PaintPage(*window->StatisticsPage());
    EXPECT_NE(page.Find(QStringLiteral("Information")), nullptr);
    EXPECT_EQ(page.Find(QStringLiteral("End")), nullptr);
}

// With every option on but general statistics off, only the time-zone line and the End rule show;
// on, each table shows once when the markers and the graph cover the whole record.
TEST(StatisticsView, GeneralStatisticsTablesAndTheirSwitch)
{
    test::DataWindowTestScope scope;
    StatisticsDisplaySettings& settings = GlobalSettings().StatisticsDisplay;
    settings.ShowGeneralStatistics = false;
    // The MKT table has its own switch on here, yet it must vanish as long as general statistics
    // are off.
    settings.ShowMKTStatistics = true;
    TKV6MDIChildDataForm* window = CreateKV6MDIChildDataForm();
    window->resize(983, 609);
    test::FillTrip(*window, 3, 24, 10.0);
    // Zooming to all before the calculation makes the graph cover the same 24 samples as the
    // record, so no separate table for a part of it is due.
    window->ZoomKV6MDIChildToAll();
    CalculateAllStatistics(*window);
    const test::TPageRecord off = test::PaintPage(*window->StatisticsPage());
    // The first text is taken from the page itself because its time zone can differ between
    // machines; its fixed beginning is checked next. Comparing the whole list proves that nothing
    // else was written.
    EXPECT_EQ(off.Strings(),
              (QStringList{off.Texts.front().Text, QStringLiteral("End")}));
    EXPECT_TRUE(off.Texts.front().Text.startsWith(QStringLiteral("Dates and times are shown in ")));

    // Nothing is recalculated after this change: the switch takes effect when the page is painted.
    settings.ShowGeneralStatistics = true;
    const test::TPageRecord on = test::PaintPage(*window->StatisticsPage());
    EXPECT_EQ(on.Count(QStringLiteral("Temperature - Statistics for All Samples")), 1);
    EXPECT_EQ(on.Count(QStringLiteral("Humidity - Statistics for All Samples")), 1);
    EXPECT_EQ(on.Find(QStringLiteral("Temperature - Statistics for Samples Between Start and End Markers")), nullptr);
    EXPECT_NE(on.Find(QStringLiteral("Mean Kinetic Temperature (MKT) Statistics")), nullptr);
    EXPECT_NE(on.Find(QStringLiteral("       0.0")), nullptr); // "%10.1f"
    // The time counts a full period for each sample, 24 x 1 hour, not the 23 hours from the first
    // sample to the last.
    EXPECT_NE(on.Find(QStringLiteral("  24:00:00")), nullptr); // 24 hourly samples, right-aligned in 10
    // Sample numbers count from 1: the record starts at sample 1 with its first value.
    const QStringList texts = on.Strings();
    // Label, sample number and details are painted as three texts in a row, so they are read at
    // start, start + 1 and start + 2. The assertion stops the test if the label is absent and
    // indexOf gives -1.
    const qsizetype start = texts.indexOf(QStringLiteral("Record starts at sample"));
    ASSERT_GE(start, 0);
    EXPECT_EQ(texts.at(start + 1), QStringLiteral("1"));
    EXPECT_TRUE(texts.at(start + 2).endsWith(QStringLiteral(", 10.00 \u00B0C)"))) << texts.at(start + 2).toStdString();
    EXPECT_EQ(on.Find(QStringLiteral("Mean"))->Colour, WinColourToQColor(settings.AnnotationColor));

    // Samples 3 to 10 are less than the record's 1 to 24, so the table between the markers, absent
    // above, now has to appear.
    window->SetChildStartAndEndSamples(3, 10);
    const test::TPageRecord marked = test::PaintPage(*window->StatisticsPage());
    EXPECT_NE(marked.Find(QStringLiteral("Temperature - Statistics for Samples Between Start and End Markers")), nullptr);
}

// Both TTV options show the brief table only; the second temperature's sections use channel 3.
TEST(StatisticsView, AncillarySectionsFollowTheirSettingsAndChannel)
{
    test::DataWindowTestScope scope;
    StatisticsDisplaySettings& settings = GlobalSettings().StatisticsDisplay;
    settings.ShowTTVStatistics = true;
    settings.ShowBriefTTVStatistics = true;
    settings.ShowROCStatistics = true;
    settings.ShowProductCoolingAlerts = true;
    settings.ShowGrowthStatistics = true;
    settings.ShowRIStatistics = true;
    settings.ShowProductIntegrityStatistics = true;
    TKV6MDIChildDataForm* window = CreateKV6MDIChildDataForm();
    test::FillTrip(*window, 5, 24, 30.0);
    // The selection comes before the calculation, so the statistics are worked out for the chosen
    // temperature.
    window->SetChildGraphParameterSelection(4);
    CalculateAllStatistics(*window);
    const test::TPageRecord page = test::PaintPage(*window->StatisticsPage());
    const QStringList texts = page.Strings();
    EXPECT_TRUE(texts.contains(QStringLiteral("Period   Below   Above")));
    // This text stands for the full TTV table, which must give way to the brief one.
    EXPECT_FALSE(texts.contains(QStringLiteral("Outside")));
    for (const char* heading : {"Total Temperature Value (TTV) Statistics", "Bacterial Growth Statistics",
                                "Rate of Cooling Statistics", "Product Cooling Alerts", "RefrigerationIndex Statistics",
                                "Product Integrity Profile"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(heading))) << heading;
    const QString caption = window->DataSet().ChannelCaption(3);
    // The count is a lower bound, as the caption may also stand elsewhere on the page. Channel 1's
    // caption must be absent altogether, which shows that no section fell back to the first
    // temperature.
    EXPECT_GE(page.Count(caption), 7); // the general table and six sections
    EXPECT_EQ(page.Count(window->DataSet().ChannelCaption(1)), 0);
}

}  // namespace
}  // namespace kvw
