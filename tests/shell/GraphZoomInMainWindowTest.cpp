// The graph's zoom commands and zoom presets as the user reaches them, through the real main
// window's actions and keys, and the pointer shapes the graph shows while the user hovers, pans and
// zooms with the mouse.

#include "shell/ApplicationForms.h"
#include "support/TestSupport.h"
#include "shell/KVWMainActions.h"
#include "shell/KVWMainWindowSetUp.h"

#include "datafiles/KV6SaveDatafiles.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "datawindow/graph/GraphPictures.h"
#include "datawindow/graph/KV6GraphImage.h"
#include "datawindow/graph/KV6GraphTab.h"
#include "foundation/ProgramFolders.h"
#include "foundation/ui/QtUserInterfacePresenter.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "settings/ProgramSettings.h"
#include "settings/ProgramState.h"

#include "support/QStringPrinter.h"
#include "support/TestPaths.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace kvw {
namespace {

constexpr TDateTime kTripStart = 44927.0;  // 1 January 2023, 00:00 UTC
constexpr double kTenMinutes = 10.0 / 1440;
constexpr int kSamples = 1000;

// What a test compares of a view: the four numbers the data set keeps.
struct View {
    TDateTime Left;
    double PixelsPerDay;
    double Top;
    double PixelsPerValue;
};

class GraphZoomInMainWindow : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Data.isValid());
        qputenv("XDG_DATA_HOME", Data.path().toUtf8());
        ProgramFolderOptions().DisplayTimeZoneMode = 1;  // UTC
        SetUserInterfacePresenter(&Presenter);
        Forms = std::make_unique<TApplicationForms>();
        CreateApplicationForms(*Forms, Presenter.ProgressForm());
        SetUpMainWindow(*Forms, &Presenter);
        Form().resize(1200, 800);
        Form().show();
    }
    void TearDown() override
    {
        TearDownMainWindow(&Presenter);
        Forms.reset();
        SetUserInterfacePresenter(nullptr);
        GlobalSettings() = {};
        GlobalProgramState() = {};
        ProgramFolderOptions() = {};
        qunsetenv("XDG_DATA_HOME");
    }
    TKVMainForm& Form() { return *Forms->MainForm; }

    // A temperature trip of ten-minute samples, dropped on the main window and shown on its graph.
    TKV6MDIChildDataForm& OpenTrip(const QString& name)
    {
        TKV6LoggerDataSet d;
        d.DataSource = KV6DataSetSource::Logger;
        d.LoggerType = 0;
        d.LoggingMode = 1;
        d.SerialNumber = 1234567;
        d.SamplesLogged = kSamples;
        d.SamplePeriod = kTenMinutes;
        d.LDSDateOfFirstSample = kTripStart;
        d.LDSDateOfLastSample = kTripStart + (kSamples - 1) * kTenMinutes;
        TKV6LoggerChannel& ch = d.Channel(1);
        ch.LoggedParameter = 1;
        ch.Samples.resize(kSamples);
        for (int i = 1; i <= kSamples; ++i)
            ch.Samples[static_cast<std::size_t>(i - 1)] = 4.0 + 3.0 * std::sin(i / 50.0);
        ch.DisplayUpperLimit = ch.UpperLimit = 8;
        ch.DisplayLowerLimit = ch.LowerLimit = 2;
        d.StartSample = 1;
        d.EndSample = d.CursorSample = kSamples;
        const QString path = Data.filePath(name);
        TKV6InterfaceResult result = KV6Result::Exception;
        SaveDatasetToKVXFile(d, path, result);
        EXPECT_EQ(result, KV6Result::OK);
        const std::size_t before = KV6DataWindows().size();
        Form().OpenDroppedFiles({path});
        EXPECT_EQ(KV6DataWindows().size(), before + 1);
        TKV6MDIChildDataForm& window = *GetActiveKV6MDIChild();
        window.SetChildActiveTab(ChildTab::Graph);
        QCoreApplication::processEvents();
        return window;
    }

    // Two pixels a sample from sample 301, 50 pixels a degree under 9 degrees, the cursor on 500.
    static void SetKnownView(TKV6MDIChildDataForm& window)
    {
        window.SetChildGraphPixelsPerDay(2 * 144);
        window.SetChildGraphLDSDateTimeAtLeft(kTripStart + 300 * kTenMinutes);
        window.SetChildGraphPixelsPerLoggedValue(50);
        window.SetChildGraphValueAtTop(9);
        window.SetChildCursorSample(500);
        window.RefreshChildViews();
    }
    static View ViewOf(const TKV6MDIChildDataForm& window)
    {
        const TKV6LoggerDataSet& d = window.DataSet();
        return {d.GraphLDSDateTimeAtLeft, d.GraphPixelsPerDay, d.GraphLoggedValueAtTop, d.GraphPixelsPerLoggedValue};
    }
    static double XOf(const TKV6MDIChildDataForm& window, TDateTime t)
    {
        const TKV6LoggerDataSet& d = window.DataSet();
        return (t - d.GraphLDSDateTimeAtLeft) * d.GraphPixelsPerDay;
    }
    static double YOf(const TKV6MDIChildDataForm& window, double v)
    {
        const TKV6LoggerDataSet& d = window.DataSet();
        return (d.GraphLoggedValueAtTop - v) * d.GraphPixelsPerLoggedValue;
    }
    static double CentreValue(const TKV6MDIChildDataForm& window)
    {
        const TKV6LoggerDataSet& d = window.DataSet();
        return d.GraphLoggedValueAtTop - d.GraphHeightPixels / d.GraphPixelsPerLoggedValue / 2;
    }
    // A menu command as the user chooses it: the menu first sets what is enabled.
    void Trigger(const char* name)
    {
        TKVWMainActions& actions = Form().Actions();
        actions.UpdateCommandStates();
        QAction* action = actions.Action(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
        QCoreApplication::processEvents();
    }

    QTemporaryDir Data;
    TQtUserInterfacePresenter Presenter;
    std::unique_ptr<TApplicationForms> Forms;
};

TEST_F(GraphZoomInMainWindow, MenuZoomsScaleAboutTheCursorAndTheCentre)
{
    TKV6MDIChildDataForm& window = OpenTrip(QStringLiteral("trip.kvx"));
    const TKV6LoggerDataSet& d = window.DataSet();
    ASSERT_GT(d.GraphWidthPixels, 100);
    ASSERT_GT(d.GraphHeightPixels, 100);
    const TDateTime cursor = d.SampleTime(500);
    const struct {
        const char* command;
        double xScale, yScale;
    } cases[] = {
        {"ZoomInX", 1.5, 1}, {"ZoomOutX", 1 / 1.5, 1}, {"ZoomInY", 1, 1.5}, {"ZoomOutY", 1, 1 / 1.5},
    };
    for (const auto& c : cases) {
        SetKnownView(window);
        const View before = ViewOf(window);
        const double cursorX = XOf(window, cursor);
        const double centre = CentreValue(window);
        Trigger(c.command);
        const View after = ViewOf(window);
        EXPECT_NEAR(after.PixelsPerDay, before.PixelsPerDay * c.xScale, 1e-9) << c.command;
        EXPECT_NEAR(after.PixelsPerValue, before.PixelsPerValue * c.yScale, 1e-9) << c.command;
        // Horizontally the cursor keeps its place on the screen; vertically the centre value does.
        EXPECT_NEAR(XOf(window, cursor), cursorX, 1e-6) << c.command;
        EXPECT_NEAR(CentreValue(window), centre, 1e-9) << c.command;
        if (c.xScale == 1) {
            EXPECT_DOUBLE_EQ(after.Left, before.Left) << c.command;
        }
    }

    // Repeated, the zoom stops at the scale limits with the cursor still in its place.
    SetKnownView(window);
    const double cursorX = XOf(window, cursor);
    for (int i = 0; i < 30; ++i)
        Trigger("ZoomInX");
    EXPECT_DOUBLE_EQ(d.GraphPixelsPerDay, 1474560);
    EXPECT_NEAR(XOf(window, cursor), cursorX, 1e-3);
    for (int i = 0; i < 40; ++i)
        Trigger("ZoomOutX");
    EXPECT_NEAR(d.GraphPixelsPerDay, 1024.0 / 365, 1e-12);
    for (int i = 0; i < 40; ++i)
        Trigger("ZoomOutY");
    EXPECT_NEAR(d.GraphPixelsPerLoggedValue, 1.536, 1e-12);
    for (int i = 0; i < 40; ++i)
        Trigger("ZoomInY");
    EXPECT_NEAR(d.GraphPixelsPerLoggedValue, 7680, 1e-9);
}

TEST_F(GraphZoomInMainWindow, ZoomBetweenStartAndEndFillsTheWidthWithTheMarkedSamples)
{
    TKV6MDIChildDataForm& window = OpenTrip(QStringLiteral("trip.kvx"));
    const TKV6LoggerDataSet& d = window.DataSet();
    SetKnownView(window);
    // The start and end markers set as the user sets them, on the cursor.
    window.SetChildCursorSample(200);
    Trigger("SetStartSample");
    window.SetChildCursorSample(800);
    Trigger("SetEndSample");
    ASSERT_EQ(d.StartSample, 200);
    ASSERT_EQ(d.EndSample, 800);
    const View before = ViewOf(window);
    QTest::keyClick(&Form(), Qt::Key_F9);
    QCoreApplication::processEvents();
    EXPECT_NEAR(XOf(window, d.SampleTime(200)), 0, 1e-6);
    EXPECT_NEAR(XOf(window, d.SampleTime(800)), d.GraphWidthPixels - 1, 1e-6);
    EXPECT_EQ(d.GraphLoggedValueAtTop, before.Top);
    EXPECT_EQ(d.GraphPixelsPerLoggedValue, before.PixelsPerValue);
}

// Off the Graph tab the zoom commands are not offered, and their keys move nothing.
TEST_F(GraphZoomInMainWindow, ZoomCommandsActOnTheGraphTabOnly)
{
    TKV6MDIChildDataForm& window = OpenTrip(QStringLiteral("trip.kvx"));
    SetKnownView(window);
    const char* const commands[] = {"ZoomAll", "ZoomInX", "ZoomOutX", "ZoomInY", "ZoomOutY",
                                    "ZoomBetweenStartAndEndSamples", "ZoomWindowToPresets"};
    TKVWMainActions& actions = Form().Actions();
    window.SetChildActiveTab(ChildTab::Summary);
    actions.UpdateCommandStates();
    for (const char* command : commands)
        EXPECT_FALSE(actions.Action(QString::fromLatin1(command))->isEnabled()) << command;
    const View before = ViewOf(window);
    QTest::keyClick(&Form(), Qt::Key_F9);
    QTest::keyClick(&Form(), Qt::Key_F4);
    const View after = ViewOf(window);
    EXPECT_EQ(after.Left, before.Left);
    EXPECT_EQ(after.PixelsPerDay, before.PixelsPerDay);
    EXPECT_EQ(after.Top, before.Top);
    EXPECT_EQ(after.PixelsPerValue, before.PixelsPerValue);

    window.SetChildActiveTab(ChildTab::Graph);
    actions.UpdateCommandStates();
    for (const char* command : commands)
        EXPECT_TRUE(actions.Action(QString::fromLatin1(command))->isEnabled()) << command;
}

TEST_F(GraphZoomInMainWindow, PresetsZoomEachAxisTheyEnableAndAllWindowsFollowOne)
{
    TKV6MDIChildDataForm& first = OpenTrip(QStringLiteral("first.kvx"));
    SetKnownView(first);
    TKV6MDIChildDataForm& second = OpenTrip(QStringLiteral("second.kvx"));
    SetKnownView(second);
    ASSERT_EQ(GetActiveKV6MDIChild(), &second);
    GraphDisplaySettings& presets = GlobalSettings().GraphDisplay;

    // Neither axis enabled: told once, for all windows as for one, and nothing moves.
    presets.PresetZoomXEnable = presets.PresetZoomYEnable = false;
    const View unmoved = ViewOf(second);
    Trigger("ZoomAllWindowsToPresets");
    EXPECT_EQ(Form().InformationPanelText().trimmed(), QStringLiteral("Preset X or Y not enabled in options"));
    EXPECT_EQ(ViewOf(first).Left, unmoved.Left);
    EXPECT_EQ(ViewOf(second).PixelsPerDay, unmoved.PixelsPerDay);

    // X only: the preset times at the left and right edges, the values untouched.
    presets.PresetZoomXEnable = true;
    presets.PresetZoomStartDate = kTripStart + 100 * kTenMinutes;
    presets.PresetZoomEndDate = kTripStart + 400 * kTenMinutes;
    Trigger("ZoomWindowToPresets");
    const TKV6LoggerDataSet& d = second.DataSet();
    EXPECT_NEAR(XOf(second, presets.PresetZoomStartDate), 0, 1e-6);
    EXPECT_NEAR(XOf(second, presets.PresetZoomEndDate), d.GraphWidthPixels - 1, 1e-6);
    EXPECT_EQ(d.GraphLoggedValueAtTop, unmoved.Top);
    EXPECT_EQ(d.GraphPixelsPerLoggedValue, unmoved.PixelsPerValue);

    // Y only: the upper value at the top edge and the lower one at the bottom edge.
    presets.PresetZoomXEnable = false;
    presets.PresetZoomYEnable = true;
    presets.PresetZoomUpperTemperature = 12;
    presets.PresetZoomLowerTemperature = -3;
    const View xOnly = ViewOf(second);
    Trigger("ZoomWindowToPresets");
    EXPECT_NEAR(YOf(second, 12), 0, 1e-6);
    EXPECT_NEAR(YOf(second, -3), d.GraphHeightPixels, 1e-6);
    EXPECT_EQ(d.GraphLDSDateTimeAtLeft, xOnly.Left);
    EXPECT_EQ(d.GraphPixelsPerDay, xOnly.PixelsPerDay);
    EXPECT_NEAR(first.DataSet().GraphLoggedValueAtTop, 9, 1e-12) << "only the active window moves";

    // "Zoom all Windows to this one" (F10): the presets taken from the active window, every
    // window shows what it shows.
    presets.PresetZoomXEnable = true;
    second.SetChildGraphPixelsPerDay(3 * 144);
    second.SetChildGraphLDSDateTimeAtLeft(kTripStart + 600 * kTenMinutes);
    second.SetChildGraphValueAtTop(6);
    second.RefreshChildViews();
    const View shown = ViewOf(second);
    for (int press = 0; press < 3; ++press)
        QTest::keyClick(&Form(), Qt::Key_F10);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(presets.PresetZoomStartDate, kTripStart + 600 * kTenMinutes);
    EXPECT_DOUBLE_EQ(presets.PresetZoomUpperTemperature, 6);
    // This one keeps its view, however often it is asked.
    EXPECT_NEAR(ViewOf(second).Left, shown.Left, 1e-9);
    EXPECT_NEAR(ViewOf(second).PixelsPerDay, shown.PixelsPerDay, 1e-6);
    EXPECT_NEAR(ViewOf(second).Top, shown.Top, 1e-9);
    EXPECT_NEAR(ViewOf(second).PixelsPerValue, shown.PixelsPerValue, 1e-9);
    for (const TKV6MDIChildDataForm* window : {&first, &second}) {
        EXPECT_NEAR(XOf(*window, presets.PresetZoomStartDate), 0, 1e-6);
        EXPECT_NEAR(XOf(*window, presets.PresetZoomEndDate), XOf(second, presets.PresetZoomEndDate), 1e-6);
        EXPECT_NEAR(YOf(*window, presets.PresetZoomUpperTemperature), 0, 1e-6);
        EXPECT_NEAR(YOf(*window, presets.PresetZoomLowerTemperature), d.GraphHeightPixels, 1e-6);
    }
    Form().grab().save(kvw::test::ArtefactPath(QStringLiteral("main-window-zoom-all-to-this-one.png")));
}

// The pointer shape a user sees on the graph: the cross while hovering, the program's own
// pictures while panning, drawing a zoom area, wheel-zooming and over a movable or locked comment.
TEST_F(GraphZoomInMainWindow, PointerShapesFollowWhatTheMouseDoes)
{
    TKV6MDIChildDataForm& window = OpenTrip(QStringLiteral("trip.kvx"));
    SetKnownView(window);
    QWidget* image = &window.Graph().GraphImage();
    const auto send = [image](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
                              Qt::KeyboardModifiers modifiers) {
        QMouseEvent event(type, at, image->mapToGlobal(at), button, buttons, modifiers);
        QCoreApplication::sendEvent(image, &event);
    };
    const auto hover = [&send](QPoint at) { send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier); };
    // The shape on the screen, not only the graph's own note of it.
    const auto shows = [image](int shape) {
        const QCursor cursor = image->cursor();
        if (shape == GraphPointer::Default)
            return cursor.shape() == Qt::CrossCursor;
        const QCursor expected = GraphPointerCursor(shape);
        return cursor.shape() == Qt::BitmapCursor && cursor.hotSpot() == expected.hotSpot() &&
               cursor.pixmap().toImage() == expected.pixmap().toImage();
    };
    const QPoint from(300, 150);
    const QPoint to(420, 260);

    hover(from);
    EXPECT_TRUE(shows(GraphPointer::Default));

    // Panning: from the press to the release; the view follows the drag.
    const View before = ViewOf(window);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(shows(GraphPointer::Pan));
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(shows(GraphPointer::Pan));
    EXPECT_NE(ViewOf(window).Left, before.Left);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_TRUE(shows(GraphPointer::Default));

    // A zoom area with Ctrl: the area becomes the view.
    const View panned = ViewOf(window);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(shows(GraphPointer::ZoomArea));
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(shows(GraphPointer::ZoomArea));
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    EXPECT_TRUE(shows(GraphPointer::Default));
    EXPECT_GT(ViewOf(window).PixelsPerDay, panned.PixelsPerDay);

    // Ctrl and the wheel; the next move over the graph brings the cross back.
    QWheelEvent wheel(from, image->mapToGlobal(from), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(image, &wheel);
    EXPECT_TRUE(shows(GraphPointer::WheelZoom));
    hover(to);
    EXPECT_TRUE(shows(GraphPointer::Default));

    // Over a comment's label: it can be dragged, or, locked, it cannot.
    hover(from);
    QTest::keyClick(image, Qt::Key_F2);
    const TKV6LoggerDataSet& d = window.DataSet();
    ASSERT_EQ(d.Comments.size(), 1U);
    const QPoint onLabel(d.Comments[0].LabelLeft + 20, d.Comments[0].LabelTop + 10);
    hover(onLabel);
    EXPECT_TRUE(shows(GraphPointer::DragComment));
    window.Graph().DoToggleCommentLocked(0);
    hover(onLabel + QPoint(1, 0));
    EXPECT_TRUE(shows(GraphPointer::LockedComment));
    hover(to);
    EXPECT_TRUE(shows(GraphPointer::Default));
}

}  // namespace
}  // namespace kvw
