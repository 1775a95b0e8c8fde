// The graph of a trip file dropped on the real main window, set up as the program sets it up: the
// pointer over a sample fills the main window's status panels and the hint, leaving clears them.

#include "shell/ApplicationForms.h"
#include "support/TestSupport.h"
#include "shell/KVWMainActions.h"
#include "shell/KVWMainStatusBar.h"
#include "shell/KVWMainWindowSetUp.h"

#include "datafiles/KV6SaveDatafiles.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "datawindow/graph/KV6GraphImage.h"
#include "datawindow/graph/KV6GraphTab.h"
#include "foundation/FormatSettings.h"
#include "foundation/ProgramFolders.h"
#include "foundation/ui/QtUserInterfacePresenter.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "settings/ProgramSettings.h"
#include "settings/ProgramState.h"

#include "support/QStringPrinter.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

namespace kvw {
namespace {

constexpr TDateTime kTripStart = 44927.0;  // 1 January 2023, 00:00 UTC
// Times count in days, so a day holds 144 samples.
constexpr double kTenMinutes = 10.0 / 1440;
constexpr int kSamples = 1500;

// A steady slope gives each sample its own value, so a neighbour's reading would differ: sample
// 1234 has 3.0 + 2.468 = 5.468. Samples count from 1.
double Temperature(int sample)
{
    return 3.0 + 0.002 * sample;
}

// Sample 1234 has 40.0 + 12.34 = 52.34.
double Humidity(int sample)
{
    return 40.0 + 0.01 * sample;
}

class GraphInMainWindow : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Data.isValid());
        // Set before any form exists, so that data the program stores under this folder goes to
        // the temporary one.
        qputenv("XDG_DATA_HOME", Data.path().toUtf8());
        ProgramFolderOptions().DisplayTimeZoneMode = 1;  // UTC
        SetUserInterfacePresenter(&Presenter);
        Forms = std::make_unique<TApplicationForms>();
        CreateApplicationForms(*Forms, Presenter.ProgressForm());
        SetUpMainWindow(*Forms, &Presenter);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the window is taken down while its forms exist, and the forms
        // go while the presenter is still set. The settings, state and folder options are shared
        // by the whole process, so they return to their defaults for the next test.
        TearDownMainWindow(&Presenter);
        Forms.reset();
        SetUserInterfacePresenter(nullptr);
        GlobalSettings() = {};
        GlobalProgramState() = {};
        ProgramFolderOptions() = {};
        qunsetenv("XDG_DATA_HOME");
    }
    TKVMainForm& Form() { return *Forms->MainForm; }

    // A temperature and humidity trip of ten-minute samples, saved as a data file.
    QString WriteTrip()
    {
        TKV6LoggerDataSet d;
        d.DataSource = KV6DataSetSource::Logger;
        d.LoggerType = 1;
        d.LoggingMode = 3;
        d.SerialNumber = 1234567;
        d.SamplesLogged = kSamples;
        d.SamplePeriod = kTenMinutes;
        d.LDSDateOfFirstSample = kTripStart;
        // The first sample lies at the start itself, so the last is 1499 periods later, not 1500.
        d.LDSDateOfLastSample = kTripStart + (kSamples - 1) * kTenMinutes;
        for (int c : {1, 2}) {
            TKV6LoggerChannel& ch = d.Channel(c);
            ch.LoggedParameter = static_cast<std::uint8_t>(c);
            ch.Samples.resize(kSamples);
            // Sample numbers start at 1 but the storage at 0, so sample 1 goes into element 0.
            for (int i = 1; i <= kSamples; ++i)
                ch.Samples[static_cast<std::size_t>(i - 1)] = c == 1 ? Temperature(i) : Humidity(i);
            // Both ramps stay inside their limits: temperature runs from 3.002 to 6 within 2 to 8,
            // humidity from 40.01 to 55 within 30 to 70.
            ch.DisplayUpperLimit = ch.UpperLimit = c == 1 ? 8 : 70;
            ch.DisplayLowerLimit = ch.LowerLimit = c == 1 ? 2 : 30;
        }
        d.StartSample = 1;
        d.EndSample = d.CursorSample = kSamples;
        const QString path = Data.filePath(QStringLiteral("trip.kvx"));
        // Starts as a failure, so OK can only come from the save itself.
        TKV6InterfaceResult result = KV6Result::Exception;
        SaveDatasetToKVXFile(d, path, result);
        // An ASSERT would not compile here, because it returns without a value.
        EXPECT_EQ(result, KV6Result::OK);
        return path;
    }

    QTemporaryDir Data;
    TQtUserInterfacePresenter Presenter;
    std::unique_ptr<TApplicationForms> Forms;
};

TEST_F(GraphInMainWindow, HoverOverASampleFillsTheStatusPanelsAndLeavingClearsThem)
{
    const QString path = WriteTrip();
    Form().resize(1200, 800);
    Form().show();
    Form().OpenDroppedFiles({path});
    // Stops the test before front() is called on an empty list.
    ASSERT_EQ(KV6DataWindows().size(), 1U);
    TKV6MDIChildDataForm& window = *KV6DataWindows().front();
    window.SetChildActiveTab(ChildTab::Graph);
    // Four pixels a sample, sample 1200 at the left edge.
    window.SetChildGraphPixelsPerDay(4 * 144);
    // At 576 pixels a day, sample 1234 falls 34 samples or about 136 pixels right of this edge,
    // well inside the window.
    window.SetChildGraphLDSDateTimeAtLeft(kTripStart + 1199 * kTenMinutes);
    window.RefreshChildViews();
    QCoreApplication::processEvents();
    const TKV6LoggerDataSet& d = window.DataSet();
    ASSERT_EQ(window.GetChildDisplayedParameter(), 3);

    constexpr int kSample = 1234;
    QWidget* image = &window.Graph().GraphImage();
    // The window's own conversions place the pointer on the temperature trace, which the hint
    // checked below depends on.
    const QPoint at(window.GetGraphXAtLDSDateTime(d.SampleTime(kSample)),
                    window.GetGraphYAtLoggedValue(Temperature(kSample)));
    // An event sent straight to the widget arrives even for a point outside it, so the position is
    // checked first.
    ASSERT_TRUE(image->rect().contains(at));
    QMouseEvent move(QEvent::MouseMove, at, image->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(image, &move);

    const TKVMainStatusBar& bar = Form().StatusPanels();
    // Sample 1234 is 1233 periods after the start, which is 8.5625 days: 9 January 2023, 13:30
    // UTC.
    EXPECT_EQ(bar.PanelText(1), DataSetLongDateLongTimeZoneText(d, kTripStart + (kSample - 1) * kTenMinutes));
    // The expected text above comes from the program's own formatter; a fixed year also catches an
    // error shared by both sides.
    EXPECT_TRUE(bar.PanelText(1).contains(QStringLiteral("2023")));
    EXPECT_EQ(bar.PanelText(2), DisplayTemperatureWithUnit(Temperature(kSample)));
    EXPECT_EQ(bar.PanelText(3), FormatHumidity(Humidity(kSample)));
    // The sample number is grouped with the locale's thousands separator.
    const QString sampleNumber = QStringLiteral("1") + CurrentFormatSettings()->ThousandSeparator + QStringLiteral("234");
    EXPECT_EQ(bar.PanelText(4), QStringLiteral("Sample ") + sampleNumber);
    // On the temperature trace the hint names the sample.
    const QString hint = window.Graph().GraphHint();
    EXPECT_TRUE(hint.startsWith(QStringLiteral("Temperature\r"))) << hint.toStdString();
    // The closing carriage return makes sure the number ends there and is not the beginning of a
    // longer one.
    EXPECT_TRUE(hint.contains(QStringLiteral("Sample = ") + sampleNumber + u'\r')) << hint.toStdString();
    EXPECT_TRUE(QToolTip::isVisible());
    // The hint separates its lines with carriage returns, the tooltip with line feeds. The copy is
    // needed because replace() changes the string in place.
    EXPECT_EQ(QToolTip::text(), QString(hint).replace(u'\r', u'\n'));
    Form().grab().save(kvw::test::ArtefactPath(QStringLiteral("main-window-graph-hover.png")));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(image, &leave);
    for (int panel = 1; panel <= 4; ++panel)
        EXPECT_TRUE(bar.PanelText(panel).isEmpty()) << panel;
}

// The menus' comment commands act on the graph of the active window, and only there.
TEST_F(GraphInMainWindow, TheCommentCommandsWorkOnTheGraphTabOnly)
{
    Form().show();
    Form().OpenDroppedFiles({WriteTrip()});
    ASSERT_EQ(KV6DataWindows().size(), 1U);
    TKV6MDIChildDataForm& window = *KV6DataWindows().front();
    TKVWMainActions& actions = Form().Actions();
    // The states are refreshed before each query; otherwise isEnabled() could still tell of the
    // tab shown earlier.
    const auto enabled = [&actions](const char* name) {
        actions.UpdateCommandStates();
        return actions.Action(QString::fromLatin1(name))->isEnabled();
    };
    window.SetChildActiveTab(ChildTab::Summary);
    for (const char* name : {"AddComment", "EditComments"})
        EXPECT_FALSE(enabled(name)) << name;
    window.SetChildActiveTab(ChildTab::Graph);
    for (const char* name : {"AddComment", "EditComments"})
        EXPECT_TRUE(enabled(name)) << name;

    QString opened;
    // Queued before the trigger because a modal dialog runs its own event loop inside it, and that
    // loop fires the timer which closes the dialog. Without it the test would wait there for a
    // user.
    QTimer::singleShot(0, [&opened] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            opened = dialog->windowTitle();
            dialog->close();
        }
    });
    actions.Action(QStringLiteral("EditComments"))->trigger();
    // Stays empty when no modal dialog came up, so this is the proof that the command opened one.
    EXPECT_FALSE(opened.isEmpty());
}

}  // namespace
}  // namespace kvw
