// A new user's first steps through the real main window: the logger's device chosen on the COM
// Port page (reached from the status bar), Query Logger with Space straight after the start, the
// save question of an unsaved read, a start-up dialog over the splash screen and a window that
// fits a small screen. The logger is the simulator on a pseudo-terminal; pictures of the COM
// Port page and the main window are kept in the build folder.

#include "loggerops/mainwindow/LoggerJourneyFixture.h"

#include "shell/KVWMainStatusBar.h"
#include "shell/SplashScreen.h"
#include "shell/options/OptionsForm.h"
#include "shell/options/OptionsPage.h"

#include "datafiles/KV6FormattedFoldersAndFilenames.h"
#include "foundation/kwmessage.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include "support/ProgramOnLineClock.h"
#include "support/QStringPrinter.h"
#include "support/TestPaths.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

namespace kvw::test {
namespace {

constexpr int kCOMPortPanel = 5;
constexpr int kChosenCOM = 9;

QString GrabPath(const QString& name)
{
    return kvw::test::ArtefactPath(QStringLiteral("shell/") + name + QStringLiteral(".png"));
}

// What closing the window of a read not yet saved asks, as its message form shows it, with the line
// that names its logger.
QString UnsavedReadQuestion(const QString& serial, const QString& description)
{
    return QStringLiteral("Data read from logger has not yet been saved.  Save first ?\n\nLogger %1 (%2)")
        .arg(serial, description);
}

class FirstHour : public MainWindowRun {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        qputenv("XDG_DATA_HOME", Home.filePath(QStringLiteral("data")).toUtf8());
        // A fresh home: COM1 stands for no device yet.
        StartProgram(1);
        GlobalSettings().SerialPorts.Devices.clear();
        GlobalSettings().Preferences.SaveKVFilesFolder = Home.filePath(QStringLiteral("Documents"));
        ChooseWorkingCOMPort(GlobalSettings(), GlobalProgramState());
        OpenMainWindow();
        Form().UpdateCOMPortPanel();  // as the start-up does once the settings are read
        Form().show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
    }

    QString COMPortPanel() { return Form().StatusPanels().PanelText(kCOMPortPanel); }

    // The loggers on a line that shares a virtual clock with the program: the families the program
    // tries before it finds theirs cost it no wall time.
    void MakeLine(const std::vector<sim::TSimLoggerSetup>& loggers)
    {
        const auto clock = std::make_shared<sim::TSimLineClock>();
        PutProgramOnLineClock(*GlobalObjects().LoggerInterface, clock);
        Line = std::make_unique<sim::TSimLine>(loggers, clock);
        ASSERT_TRUE(Line->Start()) << Line->Pump().LastError().toStdString();
    }

    // A double click on the status bar's COM-port panel; `steps` run on the options dialog it opens.
    void OpenCOMPortPageFromStatusBar(const std::function<void(Toptions_form&)>& steps)
    {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<Toptions_form*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = true;
            steps(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        QWidget* panel = Form().StatusPanels().Panel(kCOMPortPanel);
        QTest::mouseDClick(panel, Qt::LeftButton, {}, panel->rect().center());
        EXPECT_TRUE(shown);
    }

    // A key as the user presses it in the main window, wherever its keyboard focus is.
    void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        Form().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &Form();
        ASSERT_EQ(focus->window(), &Form());
        QTest::keyClick(focus, key, modifiers);
    }

    QTemporaryDir Home;
};

// The user never edits a file: the page reached from the status bar maps COM9 to the logger's
// device, the status bar names it, and Space queries the logger at once.
TEST_F(FirstHour, TheLoggerIsReachedThroughTheCOMPortPageAndSpaceQueriesIt)
{
    sim::TSimLoggerSetup setup;
    setup.model = sim::TSimModel::Pavo;
    setup.trip = sim::SimWaveTrip(60, false, setup.serialNumber);
    setup.trip.stopped = true;
    MakeLine({setup});
    const QString device = Line->DevicePath();

    EXPECT_EQ(COMPortPanel(), QStringLiteral("COM1 (no device)"));
    EXPECT_NE(QApplication::focusWidget(), Form().findChild<QLineEdit*>(QStringLiteral("GoToSampleBox")))
        << "Space would be typed into the go-to-sample box";

    OpenCOMPortPageFromStatusBar([&](Toptions_form& options) {
        EXPECT_EQ(options.ActivePage()->objectName(), QStringLiteral("taCOMPort"));
        TOptionsPage* page = options.Page(QStringLiteral("taCOMPort"));
        auto* port = page->Get<QComboBox>("COMPortCombo");
        auto* deviceBox = page->Get<QComboBox>("COMPortDeviceCombo");
        ASSERT_TRUE(port && deviceBox);
        EXPECT_TRUE(deviceBox->isEnabled());
        port->setCurrentIndex(kChosenCOM - 1);
        EXPECT_EQ(deviceBox->currentText(), QString());
        // A typed path that is no device is refused on OK, and the dialog stays.
        deviceBox->lineEdit()->clear();
        QTest::keyClicks(deviceBox->lineEdit(), Home.path());
        options.OKBtn()->click();
        EXPECT_TRUE(options.isVisible());
        EXPECT_EQ(Shown.size(), 1);
        EXPECT_TRUE(Shown.value(0).contains(QStringLiteral("is not a serial device"))) << Shown.value(0).toStdString();

        deviceBox->lineEdit()->clear();
        QTest::keyClicks(deviceBox->lineEdit(), device);
        QTest::keyClick(deviceBox->lineEdit(), Qt::Key_Return);
        if (options.isVisible())
            options.OKBtn()->click();
        EXPECT_FALSE(options.isVisible());
    });
    EXPECT_EQ(GlobalSettings().SerialPorts.Devices.value(kChosenCOM), device);
    EXPECT_EQ(GlobalProgramState().WorkingCOMPort, kChosenCOM);
    EXPECT_EQ(COMPortPanel(), QStringLiteral("COM9 (") + device.mid(5) + u')');
    EXPECT_EQ(Form().StatusPanels().Panel(kCOMPortPanel)->toolTip(), device);

    // Back in the main window, Space goes to Query Logger from where the keyboard focus starts.
    Form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &Form();
    EXPECT_EQ(focus->window(), &Form());
    QTest::keyClick(focus, Qt::Key_Space);
    ASSERT_EQ(KV6DataWindows().size(), 1u) << Shown.join('|').toStdString();
    TKV6MDIChildDataForm& window = *KV6DataWindows().front();
    EXPECT_EQ(window.DataSet().DataSource, KV6DataSetSource::Kernel);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Logger ") + window.DataSet().FormattedSerialNumber);
    Form().grab().save(GrabPath(QStringLiteral("first-query-through-com9")));

    // The page shows the pair again, with the device the number stands for.
    OpenCOMPortPageFromStatusBar([&](Toptions_form& options) {
        TOptionsPage* page = options.Page(QStringLiteral("taCOMPort"));
        auto* port = page->Get<QComboBox>("COMPortCombo");
        EXPECT_EQ(port->currentIndex(), kChosenCOM - 1);
        EXPECT_TRUE(port->currentText().endsWith(device)) << port->currentText().toStdString();
        EXPECT_EQ(page->Get<QComboBox>("COMPortDeviceCombo")->currentText(), device);
        const QString memo = page->Get<QPlainTextEdit>("COMPortListMemo")->toPlainText();
        EXPECT_TRUE(memo.contains(QStringLiteral("COM9\t") + device)) << memo.toStdString();
        options.grab().save(GrabPath(QStringLiteral("options-com-port")));
    });
}

// An unsaved read asks before its window closes; Yes opens the save dialog in the data folder
// with the formatted name, as Save File As does, even before anything was saved.
TEST_F(FirstHour, SavingAnUnsavedReadProposesTheDataFolderAndTheFormattedName)
{
    sim::TSimLoggerSetup setup;
    setup.model = sim::TSimModel::Orvo;
    setup.trip = sim::SimWaveTrip(40, true, setup.serialNumber);
    setup.trip.stopped = true;
    MakeLine({setup});
    GlobalSettings().SerialPorts.Devices[1] = Line->DevicePath();
    GlobalSettings().Prompts.RecalibrateLogger = false;
    // Names dated by the trip's last sample, not by the clock: proposals a second apart stay alike.
    GlobalSettings().FormatDate.Source = 2;

    ASSERT_TRUE(Form().Actions().Trigger(QStringLiteral("QueryLogger")));
    ASSERT_TRUE(Form().Actions().Trigger(QStringLiteral("ReadLogger")));
    ASSERT_EQ(KV6DataWindows().size(), 1u) << Shown.join('|').toStdString();
    TKV6MDIChildDataForm& window = *KV6DataWindows().front();
    ASSERT_EQ(window.DataSet().DataSource, KV6DataSetSource::Logger) << Shown.join('|').toStdString();

    std::vector<TFileDialogRequest> requests;
    SetFileChooser([&](const TFileDialogRequest& request, QStringList&) {
        requests.push_back(request);
        return false;
    });
    Shown.clear();
    Answers = {mbYes};
    ASSERT_TRUE(Form().Actions().Trigger(QStringLiteral("CloseFile")));
    EXPECT_EQ(Shown, QStringList{UnsavedReadQuestion(window.DataSet().FormattedSerialNumber, window.DataSet().LoggerDescription)});
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(QDir(requests[0].InitialFolder), QDir(GlobalSettings().Preferences.SaveKVFilesFolder));
    EXPECT_EQ(requests[0].FileName, FormattedKVXFileName(window.DataSet()));
    EXPECT_TRUE(requests[0].FileName.endsWith(QStringLiteral(".kvx"))) << requests[0].FileName.toStdString();
    EXPECT_EQ(KV6DataWindows().size(), 1u) << "a cancelled save keeps the window";

    ASSERT_TRUE(Form().Actions().Trigger(QStringLiteral("SaveFileAs")));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].InitialFolder, requests[0].InitialFolder);
    EXPECT_EQ(requests[1].FileName, requests[0].FileName);
}

// A save under a name of one's own is not proposed for the next trip: each trip read, from Ctrl+S
// and from the question before its window closes, proposes its own formatted name.
TEST_F(FirstHour, EachTripReadProposesItsOwnName)
{
    std::vector<sim::TSimLoggerSetup> loggers(2);
    for (std::size_t i = 0; i < loggers.size(); ++i) {
        loggers[i].model = sim::TSimModel::Jov3a;
        loggers[i].serialNumber = 1300401 + std::uint32_t(i);
        loggers[i].trip = sim::SimWaveTrip(30, false, loggers[i].serialNumber);
        loggers[i].trip.stopped = true;
    }
    MakeLine(loggers);
    GlobalSettings().SerialPorts.Devices[1] = Line->DevicePath();
    GlobalSettings().Prompts.RecalibrateLogger = false;
    // Names dated by the trip's last sample, not by the clock: proposals a second apart stay alike.
    GlobalSettings().FormatDate.Source = 2;
    std::vector<TFileDialogRequest> requests;
    QString chosen;  // empty: the dialog is cancelled
    SetFileChooser([&](const TFileDialogRequest& request, QStringList& files) {
        requests.push_back(request);
        if (chosen.isEmpty())
            return false;
        files = QStringList{chosen};
        return true;
    });
    const auto readUnit = [&](int unit) -> TKV6MDIChildDataForm& {
        Line->Present(unit);
        EXPECT_TRUE(Form().Actions().Trigger(QStringLiteral("ReadLogger")));
        TKV6MDIChildDataForm* window = GetActiveKV6MDIChild();
        EXPECT_NE(window, nullptr) << Shown.join('|').toStdString();
        EXPECT_EQ(window->DataSet().DataSource, KV6DataSetSource::Logger) << Shown.join('|').toStdString();
        // The toolbar's commands follow the window's state on their refresh.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Form().Actions().Action(QStringLiteral("SaveFile"))->isEnabled(); }));
        return *window;
    };
    const QString ownName = Home.filePath(QStringLiteral("Documents/jov1-trip.kvx"));

    TKV6MDIChildDataForm& first = readUnit(0);
    ASSERT_EQ(first.DataSet().DataSource, KV6DataSetSource::Logger);
    chosen = ownName;
    PressKey(Qt::Key_S, Qt::ControlModifier);

    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].FileName, FormattedKVXFileName(first.DataSet()));
    ASSERT_TRUE(QFileInfo::exists(ownName));
    const QByteArray firstTrip = [&] {
        QFile f(ownName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    TKV6MDIChildDataForm& second = readUnit(1);
    ASSERT_EQ(second.DataSet().DataSource, KV6DataSetSource::Logger);
    const QString secondName = FormattedKVXFileName(second.DataSet());
    EXPECT_NE(secondName, QStringLiteral("jov1-trip.kvx"));
    chosen.clear();
    Answers = {mbYes};
    ASSERT_TRUE(Form().Actions().Trigger(QStringLiteral("CloseFile")));
    PressKey(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(requests.size(), 3u);
    for (std::size_t i = 1; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].FileName, secondName) << i;
        EXPECT_EQ(QDir(requests[i].InitialFolder), QDir(Home.filePath(QStringLiteral("Documents")))) << i;
    }
    QFile f(ownName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), firstTrip) << "the first trip's file is untouched";
}

// Closing the last data window with Ctrl+F4 gives the keys back to the main window: Space queries
// the logger again rather than typing a blank into the go-to-sample box.
TEST_F(FirstHour, SpaceQueriesTheLoggerAfterTheLastWindowCloses)
{
    sim::TSimLoggerSetup setup;
    setup.model = sim::TSimModel::Jov3a;
    setup.trip = sim::SimWaveTrip(30, false, setup.serialNumber);
    setup.trip.stopped = true;
    MakeLine({setup});
    GlobalSettings().SerialPorts.Devices[1] = Line->DevicePath();
    GlobalSettings().Prompts.RecalibrateLogger = false;
    ASSERT_TRUE(Form().Actions().Trigger(QStringLiteral("ReadLogger")));
    ASSERT_EQ(KV6DataWindows().size(), 1u) << Shown.join('|').toStdString();
    // Only a trip read asks to be saved before its window closes.
    ASSERT_EQ(KV6DataWindows().front()->DataSet().DataSource, KV6DataSetSource::Logger)
        << Shown.join('|').toStdString();
    const TKV6LoggerDataSet& read = KV6DataWindows().front()->DataSet();
    const QString question = UnsavedReadQuestion(read.FormattedSerialNumber, read.LoggerDescription);
    // The user works in the window, then closes it and drops the unsaved read.
    Form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
    QWidget* inside = KV6DataWindows().front()->widget();
    QTest::mouseClick(inside, Qt::LeftButton, {}, inside->rect().center());
    Shown.clear();
    Answers = {mbNo};
    PressKey(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(Shown, QStringList{question});
    ASSERT_TRUE(KV6DataWindows().empty());
    QCoreApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), Form().GoToSampleBox());
    PressKey(Qt::Key_Space);
    EXPECT_EQ(KV6DataWindows().size(), 1u) << Shown.join('|').toStdString();
    EXPECT_TRUE(Form().GoToSampleBox()->text().isEmpty());
}

// A question asked while the splash screen shows comes in front of it: the splash goes.
TEST_F(FirstHour, AStartUpDialogComesInFrontOfTheSplashScreen)
{
    Tsplash_screen splash;
    splash.ShowSplash();
    ASSERT_TRUE(splash.isVisible());
    bool splashShownWithDialog = true;
    Presenter.SetFormShownHook([&](TMessageForm& form) {
        QTimer::singleShot(0, &form, [&] {
            splashShownWithDialog = splash.isVisible() && form.isVisible();
            form.Button(mbOK)->click();
        });
    });
    ShowErrorDialog(QStringLiteral("Command line error"), 0);
    EXPECT_FALSE(splashShownWithDialog);
    EXPECT_FALSE(splash.Timer1().isActive());

    // The main window itself does not put the splash away.
    splash.ShowSplash();
    Form().hide();
    Form().show();
    EXPECT_TRUE(splash.isVisible());
}

// The least size leaves room for the window's frame on a 1366 x 768 laptop; a large screen keeps
// the design size.
TEST(MainFormMinimum, FitsTheScreensFreeAreaWithItsFrame)
{
    struct Case {
        QSize available;
        QMargins frame;
        QSize least;
    } const cases[] = {
        {{1920, 1050}, {1, 30, 1, 1}, {1200, 800}},
        {{1366, 740}, {1, 30, 1, 1}, {1200, 709}},
        {{1366, 768}, {}, {1200, 768}},
        {{1024, 600}, {4, 24, 4, 4}, {1016, 572}},
        {{10, 10}, {20, 20, 20, 20}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainFormMinimumSize(c.available, c.frame), c.least) << c.available.width() << 'x' << c.available.height();
}

TEST_F(FirstHour, TheMainWindowMayBeAsSmallAsTheScreenAllows)
{
    const QScreen* screen = Form().screen();
    ASSERT_NE(screen, nullptr);
    const QMargins frame = Form().windowHandle()->frameMargins();
    EXPECT_EQ(Form().minimumSize(), MainFormMinimumSize(screen->availableSize(), frame));
    const QSize room = screen->availableSize().shrunkBy(frame);
    Form().resize(room);
    EXPECT_LE(Form().frameGeometry().width(), screen->availableSize().width());
    EXPECT_LE(Form().frameGeometry().height(), screen->availableSize().height());
}

}  // namespace
}  // namespace kvw::test
