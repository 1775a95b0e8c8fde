// A user's settings meet the data windows in the real main window: the zoom presets, the recent
// files and their count, tiled windows and a comment near the graph's left edge.

#include "datawindow/journeys/MainWindowFixture.h"

#include "datawindow/KV6OpenDataFiles.h"
#include "datawindow/graph/GraphComments.h"
#include "datawindow/graph/GraphPainters.h"
#include "datawindow/graph/GraphTrip.h"
#include "settings/SettingsFile.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QMdiArea>

namespace kvw {
namespace {

using test::MainWindowJourney;

constexpr TDateTime kFirstSample = 45444.0;  // 1 June 2024
constexpr double kMinute = 1.0 / 1440;

// A temperature trip of one-minute samples saved by the program into `folder`.
QString SaveMinuteTrip(const QString& folder, const QString& name, int samples)
{
    std::vector<double> values;
    for (int i = 0; i < samples; ++i)
        values.push_back(4.0 + (i % 60) * 0.05);
    TKV6LoggerDataSet d = test::TemperatureTrip(kFirstSample, kMinute, std::move(values));
    d.LoggerDescription = QStringLiteral("Jov1 T");
    d.SerialNumber = 1234567;
    d.FormattedSerialNumber = QStringLiteral("S1234567");
    return test::SaveTrip(d, folder + QLatin1Char('/') + name);
}

using test::InkBox;

class WindowSettings : public MainWindowJourney {
protected:
    void Trigger(const char* command) { ASSERT_TRUE(Actions().Trigger(QString::fromLatin1(command))); }
    QStringList VisibleRecentFiles()
    {
        Actions().UpdateCommandStates();
        QStringList shown;
        for (int i = 1; i <= 36; ++i)
            if (QAction* item = Actions().Action(QStringLiteral("RecentFile%1").arg(i)); item->isVisible())
                shown << item->text();
        return shown;
    }
};

// The shipped presets (time From = Until = 1 January 1980, 20 to -20 °C) hold no sample of a
// trip: the graph stays as it was and the user is told, once for all windows. Presets that hold
// samples zoom every window to them.
TEST_F(WindowSettings, ZoomPresetsThatHoldNoSampleLeaveTheGraphAndAreTold)
{
    const QString trip = SaveMinuteTrip(Home.path(), QStringLiteral("trip.kvx"), 600);
    ASSERT_NE(LoadKelvanorixLocalDataFileIntoNewChild(trip), nullptr);
    ASSERT_NE(LoadKelvanorixLocalDataFileIntoNewChild(SaveMinuteTrip(Home.path(), QStringLiteral("second.kvx"), 60)),
              nullptr);
    Trigger("SelectGraphView");
    const GraphDisplaySettings shipped;
    ASSERT_TRUE(shipped.PresetZoomXEnable && shipped.PresetZoomYEnable);
    ASSERT_EQ(shipped.PresetZoomStartDate, shipped.PresetZoomEndDate);
    GlobalSettings().GraphDisplay = shipped;
    std::vector<TGraphView> before;
    for (TKV6MDIChildDataForm* window : KV6DataWindows())
        before.push_back(GraphViewOf(window->DataSet()));

    Trigger("ZoomWindowToPresets");
    Trigger("ZoomAllWindowsToPresets");
    for (std::size_t i = 0; i < KV6DataWindows().size(); ++i)
        EXPECT_EQ(GraphViewOf(KV6DataWindows()[i]->DataSet()), before[i]) << i;
    ASSERT_EQ(Presenter.PanelMessages.size(), 2) << Presenter.PanelMessages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Presenter.PanelMessages[0],
              QStringLiteral("The zoom presets hold no sample of File second.kvx: its graph is left as it was"));
    EXPECT_EQ(Presenter.PanelMessages[1], QStringLiteral("The zoom presets hold no sample of File second.kvx, File "
                                                         "trip.kvx: their graphs are left as they were"));

    // Samples 121..240 of the long trip, between 3 and 6 °C: only the short trip holds none of them.
    Presenter.PanelMessages.clear();
    GraphDisplaySettings& presets = GlobalSettings().GraphDisplay;
    presets.PresetZoomStartDate = kFirstSample + 120 * kMinute;
    presets.PresetZoomEndDate = kFirstSample + 239 * kMinute;
    presets.PresetZoomUpperTemperature = 6;
    presets.PresetZoomLowerTemperature = 3;
    Trigger("ZoomAllWindowsToPresets");
    EXPECT_EQ(Presenter.PanelMessages, QStringList{QStringLiteral(
                                           "The zoom presets hold no sample of File second.kvx: its graph is left "
                                           "as it was")});
    const TKV6MDIChildDataForm* zoomed = KV6DataWindows()[1];
    ASSERT_EQ(zoomed->DataSet().DataFileID, trip);
    const TGraphView view = GraphViewOf(zoomed->DataSet());
    EXPECT_NEAR(view.LeftTime, presets.PresetZoomStartDate, kMinute);
    EXPECT_NEAR(view.TimeAtRight(), presets.PresetZoomEndDate, kMinute);
    EXPECT_NEAR(view.TopValue, 6, 0.05);

    // A value range alone that holds no value of a trip is told just the same.
    Presenter.PanelMessages.clear();
    presets.PresetZoomXEnable = false;
    presets.PresetZoomUpperTemperature = 40;
    presets.PresetZoomLowerTemperature = 30;
    Trigger("ZoomWindowToPresets");
    EXPECT_EQ(Presenter.PanelMessages.size(), 1);
}

// "Recent files to keep" lowered since the list was written: the next start keeps that many. A
// recent file deleted meanwhile is told once, with where it was looked for, and leaves the list.
TEST_F(WindowSettings, RecentFilesKeepTheSetCountAndDropAFileThatIsGone)
{
    const QString settingsFile = Home.filePath(QStringLiteral("KVW.ini"));
    QString written = QStringLiteral("[Preferences]\r\nFilesToKeepInHistory=5\r\n[History]\r\nRecentFiles=");
    QStringList files;
    for (int i = 1; i <= 7; ++i)
        files << SaveMinuteTrip(Home.path(), QStringLiteral("trip%1.kvx").arg(i), 10);
    written += files.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    test::WriteFileBytes(settingsFile, written.toUtf8());
    ASSERT_TRUE(ReadINIFile(settingsFile, GlobalSettings()));
    EXPECT_EQ(GlobalSettings().History.RecentFiles, files.mid(0, 5));
    EXPECT_EQ(VisibleRecentFiles().size(), 5);

    ASSERT_TRUE(QFile::remove(files[0]));
    Trigger("RecentFile1");
    ASSERT_EQ(Presenter.Requests.size(), 1U);
    EXPECT_EQ(Presenter.Requests[0].Text,
              QStringLiteral("Unable to load file\r\r  File: trip1.kvx\r  Error: File not found\r  Detail: There is no "
                             "such file in %1. It has been removed from the recent files.")
                  .arg(Home.path()));
    EXPECT_TRUE(KV6DataWindows().empty());
    EXPECT_EQ(GlobalSettings().History.RecentFiles, files.mid(1, 4));
    const QStringList shown = VisibleRecentFiles();
    ASSERT_EQ(shown.size(), 4);
    EXPECT_TRUE(shown[0].endsWith(QStringLiteral("trip2.kvx"))) << shown[0].toStdString();

    // The next file of the list opens as before.
    Trigger("RecentFile1");
    EXPECT_EQ(Presenter.Requests.size(), 1U);
    ASSERT_EQ(KV6DataWindows().size(), 1U);
    EXPECT_EQ(KV6DataWindows()[0]->DataSet().DataFileID, files[1]);
}

// Seven trips tiled side by side: each window takes its own slice, and a window the user has not
// zoomed fits its whole trip into it; the one the user zoomed into keeps the zoom. Cascading and
// tiling one above the other refit them as well.
TEST_F(WindowSettings, TiledAndCascadedWindowsShowTheirWholeTrip)
{
    constexpr int kWindows = 7;
    constexpr int kSamples = 8 * 60;
    for (int i = 1; i <= kWindows; ++i)
        ASSERT_NE(LoadKelvanorixLocalDataFileIntoNewChild(
                      SaveMinuteTrip(Home.path(), QStringLiteral("trip%1.kvx").arg(i), kSamples)),
                  nullptr);
    TKV6MDIChildDataForm* zoomedIn = KV6DataWindows().front();  // the active one
    zoomedIn->SetChildActiveTab(ChildTab::Graph);
    Trigger("ZoomInX");
    const double userScale = zoomedIn->DataSet().GraphPixelsPerDay;

    const auto expectWholeTrips = [&](const char* how) {
        QCoreApplication::processEvents();
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->SetChildActiveTab(ChildTab::Graph);
        QCoreApplication::processEvents();
        for (TKV6MDIChildDataForm* window : KV6DataWindows()) {
            const TKV6LoggerDataSet& d = window->DataSet();
            if (window == zoomedIn) {
                EXPECT_EQ(d.GraphPixelsPerDay, userScale) << how;
                continue;
            }
            // What the graph shows on the screen, whatever the data set holds.
            const int shown = window->Graph().GraphImage().width();
            ASSERT_EQ(GraphViewOf(d).Width, shown) << how;
            const TGraphView view = GraphViewOf(d);
            const std::string name = d.DataFileID.toStdString();
            EXPECT_GE(view.XAtTime(d.LDSDateOfFirstSample), 0) << how << " " << name;
            EXPECT_LT(view.XAtTime(d.LDSDateOfLastSample), shown) << how << " " << name;
            EXPECT_GT(view.XAtTime(d.LDSDateOfLastSample), shown / 2) << how << " " << name;
        }
    };
    Trigger("TileVertically");
    const int slice = Form().MDIArea()->viewport()->width() / kWindows;
    for (const TKV6MDIChildDataForm* window : KV6DataWindows())
        EXPECT_LE(window->width(), slice + 1) << "each window keeps to its own slice";
    SaveGrab("tiled-seven-windows");
    expectWholeTrips("tiled");
    Trigger("Cascade");
    expectWholeTrips("cascaded");
    Trigger("TileHorizontally");
    expectWholeTrips("tiled horizontally");
}

// fixture-plain.kvx holds the comment 'Door "open"', anchored in value only at x 12: after Zoom
// All its label stands right of the value labels and clear of the first sample.
TEST_F(WindowSettings, ACommentAtTheGraphsLeftEdgeStaysInsideThePlot)
{
    const QString copy = Home.filePath(QStringLiteral("fixture-plain.kvx"));
    ASSERT_TRUE(QFile::copy(test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx")), copy));
    TKV6MDIChildDataForm* window = LoadKelvanorixLocalDataFileIntoNewChild(copy);
    ASSERT_NE(window, nullptr);
    Trigger("SelectGraphView");
    Trigger("ZoomAll");
    test::SaveGraphArtefact(*window, QStringLiteral("comment-at-left-edge"));

    const TKV6LoggerDataSet& d = window->DataSet();
    const TGraphView view = GraphViewOf(d);
    const QRect valueLabels =
        InkBox(window->Graph().GraphImage().Layers().Fixed(GraphLayer::ValueLabels), QSize(view.Width, view.Height));
    ASSERT_FALSE(valueLabels.isEmpty());
    const auto door = std::find_if(d.Comments.begin(), d.Comments.end(), [](const TKV6CommentEntry& e) {
        return e.Title == QStringLiteral("Door \"open\"");
    });
    ASSERT_NE(door, d.Comments.end());
    const QRect label(QPoint(door->LabelLeft, door->LabelTop), QPoint(door->LabelRight - 1, door->LabelBottom - 1));
    EXPECT_GT(label.left(), valueLabels.right()) << "the label leaves the value labels readable";
    EXPECT_LE(label.right(), view.Width);
    const QPoint first(view.XAtTime(d.SampleTime(1)), view.YAtValue(d.GetSampleValue(1, 1)));
    EXPECT_GT(label.left(), first.x() + 2) << "the first sample stays in sight";
}

}  // namespace
}  // namespace kvw
