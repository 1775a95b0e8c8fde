// Every command of the main window's menus, toolbars and popup, walked on the real main window as
// the program sets it up: enabled as its rules say with no data window, a logger's window, a file's
// window on the Graph and Values tabs, while a logger operation runs and in kiosk operation; then
// each command run once from the file's window and its result spot-checked (a dialog it opens is
// cancelled). The logger is the simulator on a pseudo-terminal.

#include "shell/ApplicationForms.h"
#include "shell/KVWDebugPage.h"
#include "shell/KVWGlobalDeclarations.h"
#include "shell/KVWInfoPane.h"
#include "shell/KVWMainActions.h"
#include "shell/KVWMainForm.h"
#include "shell/KVWMainCommandTable.h"
#include "shell/KVWMainWindowSetUp.h"
#include "shell/kwinit.h"
#include "shell/KVWToolbarPopup.h"
#include "shell/KVWToolbars.h"
#include "shell/ScreenFit.h"
#include "shell/options/OptionsForm.h"
#include "shell/options/OptionsPage.h"

#include "datafiles/KV6SaveDatafiles.h"
#include "datawindow/KV6DataWindowHost.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "datawindow/KV6OpenDataFiles.h"
#include "datawindow/KV6PreviousFilesListRoutines.h"
#include "datawindow/KVWMainFormServices.h"
#include "distribution/SMTPEmailQueue.h"
#include "reports/KV6ReportOptions.h"
#include "foundation/ProgramFolders.h"
#include "foundation/ScriptedPresenter.h"
#include "foundation/ui/KV6ProgressForm.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggerops/KV6LoggerOperations.h"
#include "loggersim/SimLogger.h"
#include "platform/ComPortMapping.h"
#include "settings/ProgramSettings.h"
#include "settings/ProgramState.h"

#include "support/ProgramOnLineClock.h"
#include "support/QStringPrinter.h"
#include "UrlCatcher.h"
#include "support/ScopedLocale.h"
#include "support/TestSupport.h"
#include "support/TestPaths.h"
#include "support/WireTrace.h"

#include <QCheckBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QScreen>
#include <QWindow>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace kvw {
namespace {

// The port number the program is told to use. It leads to the simulator only once AttachLogger has
// entered a device for this same number in the serial port settings.
constexpr int kCOMNumber = 61;
constexpr int kSamples = 400;
constexpr TDateTime kTripStart = 44927.0;
// Times are counted in days, so ten minutes are 10 of a day's 1440. The 400 samples span 399 such
// steps, 3990 minutes or just under 2.8 days.
constexpr double kTenMinutes = 10.0 / 1440;

// The states a command's rules look at, in the order of the expectation strings below.
enum TContext { kNoWindow, kLoggerWindow, kFileOnGraph, kFileOnValues, kOperation, kKiosk, kContextCount };
// Read with a TContext as the index, so the names have to stay in the order of the enumeration.
const char* const kContextNames[] = {"no window",       "logger window", "file on Graph",
                                     "file on Values", "operation",     "kiosk"};

struct TRule {
    const char* Command;
    // Indexed with a TContext. "001011" for ZoomAll means closed without a window, on the logger's
    // window and on the Values tab, but open on the Graph tab, during an operation and in kiosk
    // operation. A new context needs one more character in each row.
    const char* Enabled;  // one '1' or '0' per context
};

// clang-format off
const TRule kRules[] = {
    // File menu
    {"QueryLogger", "111111"}, {"ReadLogger", "111111"}, {"OpenFile", "111110"},
    {"ClearRecentFiles", "111110"}, {"RecentFile1", "111110"}, {"RecentFile2", "111110"},
    {"SaveFile", "011110"}, {"SaveFileAs", "011110"}, {"SaveToPDF", "011111"}, {"Print", "011110"},
    {"CloseFile", "011111"}, {"CloseAll", "011111"}, {"DeleteFile", "111110"},
    {"AddComment", "001011"}, {"EditComments", "001011"},
    {"EmailKVFile", "011111"}, {"EmailPDFFile", "011111"}, {"EmailKVAndPDFFiles", "011111"},
    {"EmailAllKVFiles", "011111"}, {"EmailAllPDFFiles", "011111"}, {"EmailAllKVAndPDFFiles", "011111"},
    {"CopyToExcel", "011111"}, {"Export", "011111"}, {"ExportAll", "011111"}, {"Exit", "111111"},
    // File toolbar: their guards answer
    {"EmailDataFile", "111111"}, {"SaveToWeb", "111111"}, {"SavePDFToWeb", "111111"}, {"LoadFromWeb", "111111"},
    // Program menu and toolbar
    {"ProgramParameters", "111110"}, {"StartLogger", "111110"}, {"StopLogger", "111111"}, {"ReuseLogger", "111110"}, {"AutoMode", "111101"},
    // View menu
    {"ToolbarFile", "000000"}, {"ToolbarGoTo", "000000"},  // each toolbar is locked until its user frees it
    {"ViewSummary", "011111"}, {"ViewGraph", "011111"}, {"ViewStatistics", "011111"}, {"ViewValues", "011111"},
    {"Units", "111111"},
    // The logger records temperature only, the file temperature and humidity.
    {"ChannelTemperature", "001111"}, {"ChannelHumidity", "001111"}, {"ChannelTemperatureAndHumidity", "001111"},
    {"ChannelTemperature2", "000000"}, {"ChannelTemperatureAndTemperature2", "000000"},
    {"ViewAddComment", "001011"}, {"ViewEditComments", "001011"},
    {"GoToSample", "111111"}, {"GoToMaximum", "001111"}, {"GoToMinimum", "001111"}, {"FindTrace", "001011"},
    {"GoToFirstSample", "001111"}, {"GoToLastSample", "001111"}, {"GoToStartSample", "001111"},
    {"GoToEndSample", "001111"}, {"GoToNextMarker", "001111"}, {"GoToPreviousMarker", "001111"},
    {"ZoomAll", "001011"}, {"ZoomInX", "001011"}, {"ZoomOutX", "001011"}, {"ZoomInY", "001011"},
    {"ZoomOutY", "001011"}, {"ZoomBetweenStartAndEndSamples", "001011"}, {"ZoomWindowToPresets", "001011"},
    {"ZoomAllWindowsToThisOne", "001011"}, {"ZoomAllWindowsToPresets", "001011"}, {"AssignZoomPresets", "001011"},
    {"SetStartSample", "001011"}, {"SetEndSample", "001011"},
    {"Info", "111110"}, {"Cascade", "011111"}, {"TileVertically", "011111"}, {"TileHorizontally", "011111"},
    {"WindowNone", "000000"}, {"Window0", "011111"}, {"CloseWindow", "011111"},
    // Copy, Graph and Go to toolbars
    {"SelectAllSamples", "011111"}, {"CopyValuesToClipboard", "011111"}, {"SelectGraphView", "111111"},
    {"DoGoToSample", "111111"},
    // Options and Help menus
    {"OptionsGeneral", "111111"}, {"OptionsSystem", "111111"}, {"OptionsEmail", "111111"},
    {"HelpContents", "111111"}, {"HelpAsPDF", "111111"}, {"HelpOnTheWeb", "111111"}, {"About", "111111"},
};
// clang-format on

// What running a command showed: modal dialogs (cancelled at once), questions and notices.
struct TShown {
    QStringList Dialogs;  // class name, a blank and the title; the options dialog adds its page
    QStringList Questions;
    QStringList Notices;
};

// Runs the real main window in a temporary home folder. SetUp fills the global settings before
// NewProgram builds the forms, and TearDown takes the forms down before it empties those settings
// again, because they outlive a test. A test may call EndProgram and NewProgram in between to play
// a restart: the forms are new afterwards, while the settings in memory stay as they were left.
class MainWindowCommandWalk : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        // The folders are redirected before the global objects are made, so nothing looked up from
        // then on leads to the real home. The XDG variables are set as well, because they win over
        // HOME wherever they are present.
        qputenv("HOME", Home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", Home.filePath(QStringLiteral(".config")).toUtf8());
        qputenv("XDG_DATA_HOME", Home.filePath(QStringLiteral(".local/share")).toUtf8());
        QDir::setCurrent(Home.path());
        Globals = std::make_unique<TGlobalObjectsScope>();
        GeneralOptionsSettings& options = GlobalSettings().GeneralOptions;
        options.COMPort = kCOMNumber;
        options.LookForUSBReader = false;
        options.COMPortDelayAfterOpening = false;
        GlobalSettings().Email.UseMAPI = false;  // mails go to the queue, never to a mail client
        GlobalSettings().EmailAccount.Server = QStringLiteral("127.0.0.1");  // an account that can send
        GlobalSettings().Email.To = {QStringLiteral("cold.store@example.com")};
        GlobalSettings().Prompts.RecalibrateLogger = false;
        // A path in the fresh home folder, where the tests put no help files; the HelpContents
        // step further down counts on a notice because of it.
        ProgramFolderOptions().CHMHelpFileName = Home.filePath(QStringLiteral("help/EN"));
        PreviousFilesList().Clear();
        NewProgram();
    }
    // A run of the program's main window, shown.
    void NewProgram()
    {
        // The order matters: the forms are created first, then the main window is set up from
        // them, and only then is it shown.
        Forms = std::make_unique<TApplicationForms>();
        CreateApplicationForms(*Forms, &Progress);
        SetUpMainWindow(*Forms, nullptr);
        Form().resize(1280, 860);
        Form().show();
        // Later code asks the window for its frame, its place and its picture, so the window
        // system must have brought it up before a test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form()));
    }
    void EndProgram()
    {
        // Nothing to take down when SetUp stopped before the forms were made; TearDown calls this
        // in that case too.
        if (!Forms)
            return;
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->DiscardChild();
        // Objects released with deleteLater wait for an event loop, and none runs here. This
        // deletes them now, while the main window they belong to still stands.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TearDownMainWindow(nullptr);
        Forms.reset();
    }
    void TearDown() override
    {
        // An operation and kiosk mode are global states that can outlast a test: two of the tests
        // below end with kiosk mode still on, and one that fails midway could leave an operation
        // running.
        if (LoggerOperationBusy())
            EndLoggerOperation(QStringLiteral("test"));
        SetKioskMode(false);
        EndProgram();
        // There is a line only in the tests that called AttachLogger. Its wire trace is shown
        // before the line is stopped.
        if (Line) {
            EXPECT_EQ(Line->PausesMissed(), 0) << "the program left out a pause a logger needs";
            test::ShowWireTraceOfFailedTest(Line->Pump());
            Line->Stop();
        }
        SetLoggerOperationServices({});  // the line's clock ends with the test
        Globals.reset();
        SMTPEmailJobQueue().DeleteAllJobs();
        GlobalComPortMap().Load({});
        PreviousFilesList().Clear();
        // The settings and the program state are emptied after the forms have gone, so nothing
        // stored while they close carries over into the next test.
        GlobalSettings() = {};
        GlobalProgramState() = {};
        ProgramFolderOptions() = {};
        // The process has to step out of the temporary home, which is removed when the fixture is
        // destroyed.
        QDir::setCurrent(QDir::tempPath());
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
    }

    TKVMainForm& Form() { return *Forms->MainForm; }
    TKVWMainActions& Actions() { return Form().Actions(); }
    QAction* Action(const QString& name) { return Actions().Action(name); }

    // A stopped temperature logger with a short trip on the port the program uses.
    void AttachLogger()
    {
        sim::TSimLoggerSetup setup;
        setup.model = sim::TSimModel::Pavo;
        setup.trip = sim::SimWaveTrip(120, false, setup.serialNumber);
        setup.trip.stopped = true;
        // On a virtual clock the line and the program share: a command's settling costs no wall time.
        const auto clock = std::make_shared<sim::TSimLineClock>();
        // The program's logger interface and the simulated line must be given the same clock
        // object. With two clocks, a pause counted by one side would not have passed for the
        // other.
        test::PutProgramOnLineClock(*GlobalObjects().LoggerInterface, clock);
        Line = std::make_unique<sim::TSimLine>(std::vector<sim::TSimLoggerSetup>{setup}, clock);
        ASSERT_TRUE(Line->Start()) << Line->Pump().LastError().toStdString();
        // Ties the port number chosen in SetUp to the simulator's pseudo-terminal. The two places
        // must use the same number or the program finds no logger.
        GlobalSettings().SerialPorts.Devices[kCOMNumber] = Line->DevicePath();
    }

    // A temperature and humidity trip of ten-minute samples with two markers, saved as a data file.
    QString WriteTrip(const QString& name)
    {
        TKV6LoggerDataSet d;
        d.DataSource = KV6DataSetSource::Logger;
        d.LoggerType = 1;
        d.LoggingMode = 3;
        d.SerialNumber = 1234567;
        d.SamplesLogged = kSamples;
        d.SamplePeriod = kTenMinutes;
        d.LDSDateOfFirstSample = kTripStart;
        // One step fewer than there are samples: the first sample lies on the start time itself,
        // so the last is 399 steps after it.
        d.LDSDateOfLastSample = kTripStart + (kSamples - 1) * kTenMinutes;
        for (int c : {1, 2}) {
            // Channel 1 is the temperature: 5 throughout, 8 at index 300 and 2 at index 100.
            // Channel 2 is the humidity, with 50, 53 and 47. The array counts from 0 but the
            // program's sample numbers from 1, which is why the steps below look for the maximum
            // at sample 301 and the minimum at 101.
            TKV6LoggerChannel& ch = d.Channel(c);
            ch.LoggedParameter = static_cast<std::uint8_t>(c);
            ch.Samples.resize(kSamples);
            for (int i = 0; i < kSamples; ++i)  // one peak and one trough, far from the ends
                ch.Samples[static_cast<std::size_t>(i)] = (c == 1 ? 5.0 : 50.0) + (i == 300 ? 3 : 0) - (i == 100 ? 3 : 0);
            ch.DisplayUpperLimit = ch.UpperLimit = c == 1 ? 8 : 70;
            ch.DisplayLowerLimit = ch.LowerLimit = c == 1 ? 2 : 30;
        }
        // The markers stand at samples 50 and 250. The marker, start, end and clipboard steps of
        // the command walk are built on these two numbers.
        d.Markers = {{50, 1}, {250, 1}};
        d.StartSample = 1;
        d.EndSample = d.CursorSample = kSamples;
        const QString path = Home.filePath(name);
        // Starts as a failure, so a save that never sets its result is not taken for a good one.
        TKV6InterfaceResult result = KV6Result::Exception;
        SaveDatasetToKVXFile(d, path, result);
        EXPECT_EQ(result, KV6Result::OK);
        return path;
    }

    // Runs a command as its menu item would; every modal dialog it opens is noted and cancelled.
    TShown Run(const QString& name, const std::function<void(QDialog&)>& inspect = {})
    {
        // Trigger does not return while a modal dialog runs its own event loop. The timer keeps
        // ticking inside that loop, finds the dialog on top, notes it and rejects it, which lets
        // Trigger come back. A command that opens two dialogs in turn gets both noted, as
        // ExportAll does.
        TShown shown;
        // The presenter's lists keep growing through a test. Their lengths are taken here so that
        // only what this command added is returned.
        const std::size_t questions = Presenter.Requests.size();
        const qsizetype notices = Presenter.PanelMessages.size();
        QTimer watcher;
        watcher.setInterval(20);
        // Dialogs met in this run: an application form shows again on the next command, and a
        // new dialog may take the place of one just freed.
        QList<QPointer<QDialog>> noted;
        QObject::connect(&watcher, &QTimer::timeout, [&shown, &noted, &inspect] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || std::any_of(noted.begin(), noted.end(), [dialog](const QPointer<QDialog>& d) { return d == dialog; }))
                return;
            // Noted before it is rejected, so a later tick that still meets the same dialog
            // neither lists it twice nor rejects it again. The QPointer turns null when its dialog
            // is freed, so a new dialog at the same address counts as a new one.
            noted << QPointer<QDialog>(dialog);
            QString text = QString::fromLatin1(dialog->metaObject()->className()) + u' ' + dialog->windowTitle();
            if (auto* options = qobject_cast<Toptions_form*>(dialog); options && options->ActivePage())
                text += QStringLiteral(" page=") + options->ActivePage()->objectName();
            shown.Dialogs << text;
            // The caller's look at the dialog comes before the reject, while it is still on the
            // screen at its real size.
            if (inspect)
                inspect(*dialog);
            dialog->reject();
        });
        watcher.start();
        // Trigger returns false for a command that is unbound or closed by its rule, so a step
        // that starts from the wrong state is reported here and does not pass as one that showed
        // nothing.
        EXPECT_TRUE(Actions().Trigger(name)) << name.toStdString() << " did not run";
        watcher.stop();
        for (std::size_t i = questions; i < Presenter.Requests.size(); ++i)
            shown.Questions << Presenter.Requests[i].Text;
        shown.Notices = Presenter.PanelMessages.mid(notices);
        return shown;
    }

    // Builds one character for each row of kRules, in the order of the table. The rules are asked
    // anew first, as they would be for an opening menu. A command that is missing or hidden counts
    // as '0' just like a disabled one.
    QString EnabledStates()
    {
        Actions().UpdateCommandStates();
        QString states;
        for (const TRule& rule : kRules) {
            const QAction* action = Action(QString::fromLatin1(rule.Command));
            states += action && action->isVisible() && action->isEnabled() ? u'1' : u'0';
        }
        return states;
    }

    TKV6MDIChildDataForm* ActiveWindow() { return GetActiveKV6MDIChild(); }
    void Activate(TKV6MDIChildDataForm* window) { Form().MDIArea()->setActiveSubWindow(window); }

    // Members are destroyed in reverse order, so the folder, declared first, goes last, after the
    // objects that may still have files in it.
    QTemporaryDir Home;
    // Fixes the language and the country, so texts, dates and numbers do not follow the machine
    // the tests run on.
    test::ScopedLocale Locale{QLocale(QLocale::English, QLocale::UnitedKingdom)};
    std::unique_ptr<TGlobalObjectsScope> Globals;
    TScriptedPresenter Presenter;
    // CreateApplicationForms is given a pointer to this form, so it has to be declared above Forms
    // and outlive it.
    TfrmNonModalProgress Progress;
    std::unique_ptr<TApplicationForms> Forms;
    std::unique_ptr<sim::TSimLine> Line;
};

TEST_F(MainWindowCommandWalk, EveryCommandIsEnabledAsItsRulesSay)
{
    AttachLogger();
    GlobalSettings().History.RecentFiles = {Home.filePath(QStringLiteral("a.kvx")), Home.filePath(QStringLiteral("b.kvx"))};
    std::array<QString, kContextCount> states;
    std::array<bool, kContextCount> goTo{}, zoom{};
    // Only records: the command states go under the context's index, together with the state of
    // two submenus that have no row in kRules. The comparison follows once all six contexts are
    // filled.
    const auto take = [&](TContext context) {
        states[context] = EnabledStates();
        goTo[context] = Actions().Menu(QStringLiteral("GoTo"))->menuAction()->isEnabled();
        zoom[context] = Actions().Menu(QStringLiteral("Zoom"))->menuAction()->isEnabled();
    };
    // Has to come first, while no data window has been opened.
    take(kNoWindow);
    EXPECT_TRUE(Action(QStringLiteral("WindowNone"))->isVisible());
    EXPECT_EQ(Action(QStringLiteral("CloseWindow"))->text(), QStringLiteral("Cl&ose"));

    // The logger's window: queried, then read, as the user does it.
    Run(QStringLiteral("QueryLogger"));
    ASSERT_EQ(KV6DataWindows().size(), 1u) << Presenter.Requests.size();
    TKV6MDIChildDataForm* logger = KV6DataWindows().front();
    EXPECT_EQ(logger->DataSet().DataSource, KV6DataSetSource::Kernel);
    // The read goes into the window the query opened: the same pointer is looked at again, and its
    // data source changes from Kernel to Logger.
    const TShown read = Run(QStringLiteral("ReadLogger"));
    ASSERT_EQ(logger->DataSet().DataSource, KV6DataSetSource::Logger) << read.Questions.join(u'|').toStdString();
    // The tabs count from 0: Summary, Graph, Statistics, Values. The logger's column of the table
    // is therefore taken on the Summary tab, where the graph's commands are closed.
    logger->SetChildActiveTab(0);
    take(kLoggerWindow);

    // From here on two windows are open. The rules answer for the active one, so the file's window
    // is activated before its states are taken.
    TKV6MDIChildDataForm* file = LoadKelvanorixLocalDataFileIntoNewChild(WriteTrip(QStringLiteral("trip.kvx")));
    ASSERT_NE(file, nullptr);
    Activate(file);
    file->SetChildActiveTab(1);
    take(kFileOnGraph);
    EXPECT_EQ(Action(QStringLiteral("CloseWindow"))->text(), QStringLiteral("Cl&ose ") + file->GetChildDescription());
    file->SetChildActiveTab(3);
    take(kFileOnValues);
    // Back to the Graph tab for the last two columns. They differ from the third one only through
    // the running operation or kiosk mode: OpenFile, "111110", stays open in the first case and
    // closes in the second.
    file->SetChildActiveTab(1);
    ASSERT_TRUE(BeginLoggerOperation(QStringLiteral("Test"), QStringLiteral("test")));
    take(kOperation);
    // Commands stay open while a logger operation runs; the operation's guard turns a second one away.
    const TShown second = Run(QStringLiteral("StopLogger"));
    EXPECT_EQ(second.Notices, QStringList{QStringLiteral("Logger operation is already underway (Test)")});
    // The operation must end before kiosk mode begins, or the last column would show both states
    // at once.
    EndLoggerOperation(QStringLiteral("test"));
    SetKioskMode(true);
    take(kKiosk);

    // Character i of each string belongs to row i of kRules, because EnabledStates walked the same
    // table. One character is compared at a time, so a failure names its command and its context.
    for (int context = 0; context < kContextCount; ++context) {
        for (std::size_t i = 0; i < std::size(kRules); ++i)
            EXPECT_EQ(states[context].at(i), QLatin1Char(kRules[i].Enabled[context]))
                << kRules[i].Command << " with " << kContextNames[context];
    }
    // The Values tab tells the two submenus apart: Go to stays open there, since a sample can be
    // sought in the list, while Zoom is for the graph alone.
    EXPECT_EQ(goTo, (std::array<bool, kContextCount>{false, false, true, true, true, true}));
    EXPECT_EQ(zoom, (std::array<bool, kContextCount>{false, false, true, false, true, true}));

    // Kiosk operation refuses from the toolbar's routes as well, and says so.
    for (const char* refused : {"ProgramParameters", "StartLogger", "ReuseLogger", "Print", "OpenFile"}) {
        // The list keeps growing, and the check expects exactly one message for each command, so
        // it is emptied in every round.
        Presenter.PanelMessages.clear();
        Action(QString::fromLatin1(refused))->setEnabled(true);  // as a toolbar button left enabled would be
        Action(QString::fromLatin1(refused))->trigger();
        EXPECT_EQ(Presenter.PanelMessages, QStringList{QStringLiteral("Function not available in Kiosk operation")})
            << refused;
    }
}

// Each command run once from the file's window on its Graph tab, beside the logger's window.
TEST_F(MainWindowCommandWalk, EachCommandDoesItsJob)
{
    AttachLogger();
    // Addresses of these two schemes are collected here and not opened on the desktop. The
    // spreadsheet and web help steps read them back from Opened, so the catcher has to live
    // through the whole walk.
    TUrlCatcher urls({QStringLiteral("file"), QStringLiteral("https")});
    Run(QStringLiteral("ReadLogger"));
    ASSERT_EQ(KV6DataWindows().size(), 1u);
    TKV6MDIChildDataForm* logger = KV6DataWindows().front();
    const QString tripFile = WriteTrip(QStringLiteral("trip.kvx"));
    TKV6MDIChildDataForm* file = LoadKelvanorixLocalDataFileIntoNewChild(tripFile);
    ASSERT_NE(file, nullptr);
    // This reference and the file pointer lead into the window that the CloseFile step removes.
    // Steps placed after it must not use either of them; those that are there use only the
    // logger's window.
    const TKV6LoggerDataSet& d = file->DataSet();
    const auto onFile = [&](int tab) {
        Activate(file);
        file->SetChildActiveTab(tab);
    };
    onFile(1);
    const auto dialog = [](const TShown& shown) { return shown.Dialogs.join(u'|').toStdString(); };

    // An empty Before is skipped, but Check is called for every step, and calling an empty
    // std::function throws. That is why the zoom steps carry a lambda with nothing in it.
    struct Step {
        const char* Command;
        std::function<void()> Before;
        std::function<void(const TShown&)> Check;
    };
    // The order is part of the test, since each step starts from the state the one before left.
    // The cursor goes to sample 1, to marker 50, which becomes the start, and to marker 250, which
    // becomes the end; then back to 50, to the end at 250 and to the start at 50.
    const std::vector<Step> steps = {
        // Dialogs: each opens and is cancelled.
        {"OpenFile", {}, [&](const TShown& s) { EXPECT_EQ(dialog(s), "QFileDialog Open Kelvanorix Data File"); }},
        {"DeleteFile", {}, [&](const TShown& s) { EXPECT_EQ(dialog(s), "QFileDialog Delete File"); }},
        {"SaveFileAs", {}, [&](const TShown& s) { EXPECT_TRUE(dialog(s).starts_with("QFileDialog")) << dialog(s); }},
        {"SaveToPDF", {}, [&](const TShown& s) { EXPECT_EQ(s.Dialogs.size(), 1) << dialog(s); }},
        {"Print", {}, [&](const TShown& s) { EXPECT_EQ(s.Dialogs.size(), 1) << dialog(s); }},
        {"AddComment", {}, [&](const TShown& s) { EXPECT_EQ(s.Dialogs.size(), 1) << dialog(s); }},
        {"EditComments", {}, [&](const TShown& s) { EXPECT_EQ(s.Dialogs.size(), 1) << dialog(s); }},
        {"Export", {}, [&](const TShown& s) { EXPECT_NE(dialog(s).find("Export Kelvanorix Data"), std::string::npos) << dialog(s); }},
        {"ExportAll", {}, [&](const TShown& s) { EXPECT_EQ(s.Dialogs.size(), 2) << dialog(s); }},
        {"OptionsGeneral", {}, [&](const TShown& s) { EXPECT_TRUE(dialog(s).ends_with("page=taGeneral")) << dialog(s); }},
        {"OptionsCOMPort", {}, [&](const TShown& s) { EXPECT_TRUE(dialog(s).ends_with("page=taCOMPort")) << dialog(s); }},
        {"OptionsPrinting", {}, [&](const TShown& s) { EXPECT_TRUE(dialog(s).ends_with("page=taPrintPDF")) << dialog(s); }},
        {"OptionsSystem", {}, [&](const TShown& s) { EXPECT_TRUE(dialog(s).ends_with("page=taSystem")) << dialog(s); }},
        {"About", {}, [&](const TShown& s) { EXPECT_EQ(s.Dialogs.size(), 1) << dialog(s); }},
        {"AutoMode", {}, [&](const TShown& s) { EXPECT_NE(dialog(s).find("Auto"), std::string::npos) << dialog(s); }},
        // Loggers: the questions come from the operations themselves.
        {"StopLogger", [&] { Presenter.Answers = {{mrNo}}; },
         [&](const TShown& s) { EXPECT_TRUE(s.Questions.join(u'|').contains("logger")) << s.Questions.join(u'|').toStdString(); }},
        {"ReuseLogger", [&] { Presenter.Answers = {{mrNo}}; },
         [&](const TShown& s) { EXPECT_FALSE(s.Questions.isEmpty()); }},
        {"StartLogger", [&] { Presenter.Answers = {{mrNo}}; },
         [&](const TShown& s) { EXPECT_FALSE(s.Questions.isEmpty()); }},
        {"QueryLogger", {}, [&](const TShown&) { EXPECT_EQ(ActiveWindow(), logger); }},
        // Files and the web store.
        {"SaveFile", [&] { onFile(1); QFile::remove(tripFile); },
         [&](const TShown& s) { EXPECT_TRUE(QFileInfo::exists(tripFile)) << s.Questions.join(u'|').toStdString(); }},
        {"EmailKVFile", {}, [&](const TShown& s) {
             // Nothing is sent during the walk, so the jobs add up: this command queues the first
             // one, and the next step, which adds one more, expects 2.
             EXPECT_EQ(SMTPEmailJobQueue().Count(), 1) << s.Questions.join(u'|').toStdString(); }},
        {"EmailAllKVFiles", {}, [&](const TShown&) { EXPECT_EQ(SMTPEmailJobQueue().Count(), 2); }},
        {"CopyToExcel", [&] {
             // The copy takes its data from the active window, and the logger steps above have
             // brought the other one to the front.
             onFile(1);
             GlobalSettings().GraphDisplay.PromptForExcelFilename = false;
             // With a file name added, the path is the folder itself, whether or not the setting
             // ends in a slash. The folder has to exist, because the copy refuses a missing one,
             // as a test further down shows.
             QDir(Home.path()).mkpath(QFileInfo(GlobalSettings().Preferences.SaveXLSFilesFolder + "/x").path());
             GlobalSettings().GraphDisplay.OpenSpreadsheetAfterCopy = true;
         }, [&](const TShown& s) {
             // An assertion, because taking back() of an empty list in the next line is undefined.
             // The message lists everything the command showed instead.
             ASSERT_FALSE(urls.Opened.isEmpty()) << (s.Dialogs + s.Notices + s.Questions).join(u'|').toStdString();
             EXPECT_TRUE(urls.Opened.back().toLocalFile().endsWith(".xls", Qt::CaseInsensitive)); }},
        {"SaveToWeb", {}, [&](const TShown& s) {
             EXPECT_EQ(s.Notices, QStringList{"No Kelvanorix Web Username entered in options"}); }},
        {"SavePDFToWeb", {}, [&](const TShown& s) { EXPECT_EQ(s.Notices.size(), 1); }},
        {"LoadFromWeb", {}, [&](const TShown& s) { EXPECT_EQ(s.Notices.size(), 1); }},
        // The view of the data window.
        {"ViewValues", {}, [&](const TShown&) { EXPECT_EQ(file->GetChildActiveTab(), 3); }},
        {"ViewStatistics", {}, [&](const TShown&) { EXPECT_EQ(file->GetChildActiveTab(), 2); }},
        {"ViewSummary", {}, [&](const TShown&) { EXPECT_EQ(file->GetChildActiveTab(), 0); }},
        {"SelectGraphView", {}, [&](const TShown&) { EXPECT_EQ(file->GetChildActiveTab(), 1); }},
        {"ChannelHumidity", {}, [&](const TShown&) { EXPECT_EQ(file->GetChildGraphParameterSelection(), 2); }},
        {"ChannelTemperatureAndHumidity", {}, [&](const TShown&) { EXPECT_EQ(file->GetChildGraphParameterSelection(), 3); }},
        {"Units", {}, [&](const TShown&) {
             EXPECT_EQ(GlobalSettings().GeneralOptions.Units, 1);
             Actions().UpdateCommandStates();
             EXPECT_TRUE(Action("Units")->text().startsWith("Units (")) << Action("Units")->text().toStdString(); }},
        {"GoToMaximum", {}, [&](const TShown&) { EXPECT_EQ(d.CursorSample, 301); }},
        {"GoToMinimum", {}, [&](const TShown&) { EXPECT_EQ(d.CursorSample, 101); }},
        {"GoToLastSample", {}, [&](const TShown&) { EXPECT_EQ(d.CursorSample, kSamples); }},
        {"GoToFirstSample", {}, [&](const TShown&) { EXPECT_EQ(d.CursorSample, 1); }},
        {"GoToNextMarker", {}, [&](const TShown&) { EXPECT_EQ(d.CursorSample, 50); }},
        {"SetStartSample", {}, [&](const TShown&) { EXPECT_EQ(d.StartSample, 50); }},
        {"GoToNextMarker", {}, [&](const TShown&) { EXPECT_EQ(d.CursorSample, 250); }},
        {"SetEndSample", {}, [&](const TShown&) { EXPECT_EQ(d.EndSample, 250); }},
        {"GoToPreviousMarker", {}, [&](const TShown&) { EXPECT_EQ(d.CursorSample, 50); }},
        {"GoToEndSample", {}, [&](const TShown&) { EXPECT_EQ(d.CursorSample, 250); }},
        {"GoToStartSample", {}, [&](const TShown&) { EXPECT_EQ(d.CursorSample, 50); }},
        {"CopyValuesToClipboard", {}, [&](const TShown&) {
             // The start is at 50 and the end at 250, both included, so 250 - 50 + 1 = 201 samples
             // are copied, a line break for each.
             EXPECT_EQ(QGuiApplication::clipboard()->text().count(u'\n'), 201); }},
        {"SelectAllSamples", {}, [&](const TShown&) { EXPECT_EQ(d.EndSample - d.StartSample, kSamples - 1); }},
        {"ZoomInX", {}, [&](const TShown&) {}},
        {"ZoomAll", {}, [&](const TShown&) {}},
        {"FindTrace", {}, [&](const TShown&) {}},
        {"GoToSample", {}, [&](const TShown&) {
             // The command brings the Go to toolbar up as a window of its own, where the number
             // can be typed.
             EXPECT_TRUE(Actions().Toolbar("GotoSampleToolbar")->isWindow());
             // Prepares the next step: DoGoToSample reads this box and has to reach sample 77 in
             // spite of the blanks around the number.
             Form().GoToSampleBox()->setText(" 77 "); }},
        {"DoGoToSample", {}, [&](const TShown&) { EXPECT_EQ(d.CursorSample, 77); }},
        {"AssignZoomPresets", {}, [&](const TShown&) {
             EXPECT_DOUBLE_EQ(GlobalSettings().GraphDisplay.PresetZoomStartDate, d.GraphLDSDateTimeAtLeft); }},
        // The main window's own.
        {"Info", {}, [&](const TShown&) { EXPECT_TRUE(Form().InfoPaneVisible()); }},
        {"TileVertically", {}, [&](const TShown&) { EXPECT_EQ(file->height(), logger->height()); }},
        {"Window1", {}, [&](const TShown&) { EXPECT_NE(ActiveWindow(), nullptr); }},
        {"HelpContents", {}, [&](const TShown& s) { EXPECT_EQ(s.Notices.size(), 1); }},
        {"HelpOnTheWeb", {}, [&](const TShown&) { EXPECT_EQ(urls.Opened.back().scheme(), "https"); }},
        {"CloseFile", [&] { onFile(1); file->SetDataSaved(true); }, [&](const TShown&) {
             // The window was marked as saved beforehand, so it closes without a question and only
             // the logger's window is left.
             EXPECT_EQ(KV6DataWindows().size(), 1u); }},
        {"RecentFile1", [&] { GlobalSettings().History.RecentFiles = {tripFile}; }, [&](const TShown&) {
             // The file closed in the step before is opened again from the history, beside the
             // logger's window.
             EXPECT_EQ(KV6DataWindows().size(), 2u) << GlobalSettings().History.RecentFiles.join(u'|').toStdString(); }},
        {"ClearRecentFiles", {}, [&](const TShown&) { EXPECT_TRUE(GlobalSettings().History.RecentFiles.isEmpty()); }},
        // The user keeps the logger's unsaved read: asked once, it stays; the others close.
        {"CloseAll", [&] {
             // Marks each window as saved except the logger's, so one question is due and it can
             // only be about that one.
             for (TKV6MDIChildDataForm* w : KV6DataWindows())
                 w->SetDataSaved(w != logger);
             logger->DataSet().DataSource = KV6DataSetSource::Logger;  // a read not yet saved
             Presenter.Answers = {{mrCancel}};
         }, [&](const TShown& s) {
             // The single cancelled answer keeps its own window and does not stop the others from
             // closing. The second CloseAll marks the logger's data as saved too, and then nothing
             // stays open.
             EXPECT_EQ(s.Questions.size(), 1) << s.Questions.join(u'|').toStdString();
             EXPECT_EQ(KV6DataWindows(), std::vector<TKV6MDIChildDataForm*>{logger}); }},
        {"CloseAll", [&] { logger->SetDataSaved(true); }, [&](const TShown&) { EXPECT_TRUE(KV6DataWindows().empty()); }},
    };
    for (const Step& step : steps) {
        // Some commands appear twice, so a failure shows the command here and the expected value
        // at the check itself.
        SCOPED_TRACE(step.Command);
        if (step.Before)
            step.Before();
        const TShown shown = Run(QString::fromLatin1(step.Command));
        step.Check(shown);
        // An answer that a step supplied but its command did not use must not reply to a question
        // of the next step.
        Presenter.Answers.clear();
    }
    int closes = 0;
    // Exit runs after the loop, with no data window left to ask about, and has to reach the close
    // handler exactly once.
    Form().SetCloseHandler([&closes] { ++closes; });
    Run(QStringLiteral("Exit"));
    EXPECT_EQ(closes, 1);
}

// On a netbook's free area of 1024 x 600 the main window and every dialog its commands open fit
// whole; the dialogs whose content needs more scroll it.
TEST_F(MainWindowCommandWalk, TheWindowAndEveryDialogFitASmallScreen)
{
    const QSize available(1024, 600);
    TScreenFit fit;
    // The fit has to know the area before any dialog opens, since each one is measured as soon as
    // it appears.
    fit.SetAvailableArea(available);
    AttachLogger();
    Run(QStringLiteral("ReadLogger"));
    TKV6MDIChildDataForm* file = LoadKelvanorixLocalDataFileIntoNewChild(WriteTrip(QStringLiteral("trip.kvx")));
    ASSERT_NE(file, nullptr);
    Activate(file);
    file->SetChildActiveTab(1);

    const QMargins frame = Form().windowHandle()->frameMargins();
    // The free area less the title bar and borders. Sizes without a frame are compared with this
    // room, and sizes that include the frame with the whole area.
    const QSize room = available.shrunkBy(frame);
    const auto fits = [&room](const QSize& size) { return size.width() <= room.width() && size.height() <= room.height(); };
    EXPECT_TRUE(fits(Form().minimumSizeHint())) << Form().minimumSizeHint().width() << 'x' << Form().minimumSizeHint().height();
    // The least size the window takes on such a screen (this platform's own screen is another).
    const QSize least = MainFormMinimumSize(available, frame);
    EXPECT_TRUE(fits(least)) << least.width() << 'x' << least.height();
    // The minimum is set before the resize, because Qt does not make a widget smaller than its
    // minimum size; with a larger one still in force the window would stop short of the room.
    Form().setMinimumSize(least);
    Form().resize(room);
    QCoreApplication::processEvents();
    EXPECT_EQ(Form().size(), room);

    QStringList seen;
    const auto measure = [&](QDialog& dialog) {
        const QString name = QString::fromLatin1(dialog.metaObject()->className());
        seen << name;
        // The frame geometry includes the window's decoration, so it is held against the full 1024
        // x 600.
        const QSize outer = dialog.frameGeometry().size();
        EXPECT_TRUE(outer.width() <= available.width() && outer.height() <= available.height())
            << name.toStdString() << ' ' << outer.width() << 'x' << outer.height();
        // The least size leaves the frame out. If it were larger than the room, the user could not
        // shrink the dialog to the screen even when it opened small enough.
        EXPECT_TRUE(fits(dialog.minimumSize()))
            << name.toStdString() << " least " << dialog.minimumSize().width() << 'x' << dialog.minimumSize().height();
        dialog.grab().save(test::ArtefactPath(QStringLiteral("shell/small-screen-%1.png").arg(name)));
    };
    // Run hands each dialog to measure while it is open and cancels it afterwards. The file's
    // window is activated again in each round, because the commands need its Graph tab.
    for (const char* command : {"OpenFile", "SaveFileAs", "SaveToPDF", "Print", "AddComment", "EditComments", "Export",
                                "AssignZoomPresets", "OptionsGeneral", "OptionsCOMPort", "OptionsPrinting",
                                "OptionsSystem", "OptionsEmail", "About", "AutoMode"}) {
        SCOPED_TRACE(command);
        Activate(file);
        Presenter.Answers.clear();
        Run(QString::fromLatin1(command), measure);
    }
    // The parameters dialog, the largest, as a logger operation shows it.
    TProgramParametersForm& parameters = *Forms->ProgramParametersForm;
    // Shown directly and not through Run: show() returns at once and no timer is needed to cancel
    // it, so it is measured here and hidden again.
    parameters.show();
    measure(parameters);
    parameters.hide();
    // Proves that measure really met these dialogs, for a command that opened nothing would have
    // passed without a measurement. The names carry the namespace because the meta object reports
    // it.
    for (const char* dialog : {"kvw::Toptions_form", "kvw::TProgramParametersForm", "kvw::Tabout_box"})
        EXPECT_TRUE(seen.contains(QString::fromLatin1(dialog))) << dialog << " in " << seen.join(u'|').toStdString();
}

// Toolbars a user floated come back floating where they were at the next start, inside the
// screen's work area; the global lock keeps every toolbar where it is.
TEST_F(MainWindowCommandWalk, FloatingToolbarsComeBackWhereTheyWereInsideTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint place = screen.topLeft() + QPoint(120, 90);
    GlobalSettings().Preferences.LockToolbars = false;
    QToolBar* program = Actions().Toolbar(QStringLiteral("ProgramToolbar"));
    // A toolbar is locked until its user frees it, and the popup offers Floating only for a free
    // one. The global lock just above has to be off as well.
    SetToolbarLocked(*program, false);
    TKVWToolbarPopup& popup = Form().ToolbarPopup();
    popup.PrepareFor(*program);
    ASSERT_TRUE(popup.Item(QStringLiteral("Floating"))->isEnabled());
    popup.Item(QStringLiteral("Floating"))->trigger();
    ASSERT_TRUE(program->isWindow());
    program->move(place);
    SetToolbarIconSize(*Actions().Toolbar(QStringLiteral("CopyToolbar")), kIconLarge);
    Actions().Toolbar(QStringLiteral("GraphToolbar"))->hide();
    // One save holds four changes that the restart has to bring back: ProgramToolbar floating at
    // its place and unlocked, larger icons on CopyToolbar, and GraphToolbar hidden.
    SaveToolbars(Form(), Actions().Toolbars(), GlobalSettings());
    EXPECT_TRUE(program->isWindow()) << "saving leaves the toolbar floating";
    EXPECT_EQ(program->pos(), place);

    EndProgram();
    NewProgram();
    // The toolbars went with the old main window, so the earlier pointer is dangling and must be
    // fetched anew after every restart. The popup further down is fetched again for the same
    // reason.
    program = Actions().Toolbar(QStringLiteral("ProgramToolbar"));
    EXPECT_TRUE(program->isWindow());
    EXPECT_EQ(program->pos(), place);
    EXPECT_FALSE(ToolbarIsLocked(*program));
    EXPECT_EQ(Actions().Toolbar(QStringLiteral("CopyToolbar"))->iconSize(), QSize(55, 55));
    EXPECT_FALSE(Actions().Toolbar(QStringLiteral("GraphToolbar"))->isVisible());
    // The counterpart to the hidden GraphToolbar: a toolbar nobody touched still shows after the
    // restart.
    EXPECT_TRUE(Actions().Toolbar(QStringLiteral("FileToolbar"))->isVisible());
    // Docking it again from its popup puts it back into the top dock.
    TKVWToolbarPopup& again = Form().ToolbarPopup();
    again.PrepareFor(*program);
    EXPECT_TRUE(again.Item(QStringLiteral("Floating"))->isChecked());
    again.Item(QStringLiteral("Floating"))->trigger();
    EXPECT_FALSE(program->isWindow());
    EXPECT_EQ(Form().toolBarArea(program), Qt::TopToolBarArea);

    // A place off every screen (a monitor since unplugged) is brought inside the work area, and
    // under the global lock no toolbar may be dragged.
    TToolbarLayout layout = DecodeToolbarLayout(GlobalSettings().ToolbarDockState);
    // The settings still hold the layout saved before the restart. Docking the toolbar from its
    // popup has not rewritten it, so ProgramToolbar is the one floating entry here.
    ASSERT_EQ(layout.Floating.size(), 1u);
    // The saved place is moved 4000 pixels to the right of the screen's corner and 3000 below it,
    // far enough to lie outside any ordinary desktop.
    layout.Floating[0].Position = screen.bottomRight() + QPoint(4000, 3000);
    GlobalSettings().ToolbarDockState = EncodeToolbarLayout(layout);
    GlobalSettings().Preferences.LockToolbars = true;
    EndProgram();
    NewProgram();
    program = Actions().Toolbar(QStringLiteral("ProgramToolbar"));
    ASSERT_TRUE(program->isWindow());
    // QRect::right() is the last pixel inside, so a toolbar flush with the edge ends one past it:
    // on a screen from 0 to 799, one at 700 and 100 wide gives 800, which is allowed.
    EXPECT_LE(program->x() + program->width(), screen.right() + 1);
    EXPECT_TRUE(screen.contains(program->pos()));
    for (QToolBar* toolbar : Actions().Toolbars())
        EXPECT_FALSE(toolbar->isMovable()) << toolbar->objectName().toStdString();

    // A layout kept before floating toolbars were remembered still restores its docks.
    EXPECT_EQ(DecodeToolbarLayout(QString::fromLatin1(Form().saveState(1).toBase64())).DockState, Form().saveState(1));
    // Text that is no layout at all gives a result without floating toolbars and raises no error.
    EXPECT_TRUE(DecodeToolbarLayout(QStringLiteral("not a layout")).Floating.empty());
}

QString GrabPath(const QString& name)
{
    return kvw::test::ArtefactPath(QStringLiteral("shell/") + name + QStringLiteral(".png"));
}

// Pixels that are not the background: a picture was drawn.
int DrawnPixels(const QImage& image)
{
    // The corner pixel stands for the background, so the image needs at least one pixel and a
    // picture that fills its corner is counted against that colour. Fully transparent pixels do
    // not count, whatever colour they carry.
    int drawn = 0;
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += image.pixel(x, y) != background && qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return drawn;
}

// Every command with a picture shows one where the desktop has no icon theme, and pictures of the
// menus and toolbars as a user sees them are kept with the build.
TEST_F(MainWindowCommandWalk, EveryPictureShowsAndTheMenusAndToolbarsArePictured)
{
    for (const TCommandDef& setup : MainCommandDefs()) {
        if (!*setup.Picture)
            continue;
        const QString ours = QStringLiteral(":/kvw/icons/%1.svg").arg(QString::fromLatin1(setup.Picture));
        // The built-in picture is checked by itself first. The action's icon may come from the
        // desktop's theme, so a good result there would not show that the built-in one exists and
        // draws.
        EXPECT_TRUE(QFile::exists(ours)) << ours.toStdString();
        EXPECT_GT(DrawnPixels(QIcon(ours).pixmap(25, 25).toImage()), 20) << setup.Picture;
        const QIcon icon = Action(QString::fromLatin1(setup.Name))->icon();
        EXPECT_GT(DrawnPixels(icon.pixmap(25, 25).toImage()), 20) << setup.Name;
    }

    TKV6MDIChildDataForm* file = LoadKelvanorixLocalDataFileIntoNewChild(WriteTrip(QStringLiteral("trip.kvx")));
    ASSERT_NE(file, nullptr);
    Activate(file);
    file->SetChildActiveTab(1);
    GlobalSettings().History.RecentFiles = {Home.filePath(QStringLiteral("trip.kvx"))};
    // The menus take their visible and enabled entries from the rules, so the states are brought
    // up to date before anything is pictured, and the events are run to let the layout settle.
    Actions().UpdateCommandStates();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Form().grab().save(GrabPath(QStringLiteral("main-window"))));
    for (QToolBar* toolbar : Actions().Toolbars()) {
        // A hidden toolbar shows nothing to the user and is passed over.
        if (!toolbar->isVisible())
            continue;
        const QImage image = toolbar->grab().toImage();
        EXPECT_TRUE(image.save(GrabPath(QStringLiteral("toolbar-") + toolbar->objectName())));
        EXPECT_GT(DrawnPixels(image), 100) << toolbar->objectName().toStdString();
    }
    for (const char* name : {"File", "Program", "View", "Options", "Help", "RecentFiles", "Email", "GoTo", "Zoom",
                             "Toolbars", "Popup"}) {
        QMenu* menu = Actions().Menu(QString::fromLatin1(name));
        // Unlike exec(), popup() returns at once, so the menu can be grabbed from here, but only
        // after the wait below has seen it on the screen. It is closed again before the next one
        // opens.
        menu->popup(Form().mapToGlobal(QPoint(40, 40)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu)) << name;
        const QImage image = menu->grab().toImage();
        EXPECT_TRUE(image.save(GrabPath(QStringLiteral("menu-") + QString::fromLatin1(name))));
        EXPECT_GT(DrawnPixels(image), 200) << name;
        menu->close();
    }
}

// Copy to Excel into a folder that has gone since it was chosen says that the folder is missing and
// writes nothing; once the folder is back, the same command writes the workbook.
TEST_F(MainWindowCommandWalk, CopyToExcelIntoAMissingFolderSaysSo)
{
    TKV6MDIChildDataForm* file = LoadKelvanorixLocalDataFileIntoNewChild(WriteTrip(QStringLiteral("trip.kvx")));
    ASSERT_NE(file, nullptr);
    Activate(file);
    file->SetChildActiveTab(1);
    // Only named here and not created until the second half of the test, which gives the first
    // copy its missing folder.
    const QString folder = Home.filePath(QStringLiteral("Documents gone"));
    GlobalSettings().Preferences.SaveXLSFilesFolder = folder + QLatin1Char('/');
    // Without the prompt the workbook takes its name from the data file, trip.kvx becoming
    // trip.xls, and the expected path can be written down in advance.
    GlobalSettings().GraphDisplay.PromptForExcelFilename = false;
    GlobalSettings().GraphDisplay.OpenSpreadsheetAfterCopy = false;
    const QString workbook = QDir(folder).filePath(QStringLiteral("trip.xls"));

    const TShown missing = Run(QStringLiteral("CopyToExcel"));
    EXPECT_EQ(missing.Questions,
              QStringList{QStringLiteral("Unable to create spreadsheet file %1 (folder %2 does not exist)").arg(workbook, folder)});
    EXPECT_FALSE(QFileInfo::exists(workbook));

    // Nothing but the folder changes between the two runs, so the second result shows that the
    // failed copy left no state that blocks a later one.
    ASSERT_TRUE(QDir().mkpath(folder));
    const TShown written = Run(QStringLiteral("CopyToExcel"));
    EXPECT_TRUE(written.Questions.isEmpty()) << written.Questions.join(u'|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(workbook));
}

// The command line's "Kiosk" and "HELP" at start-up: kiosk operation shows in the caption and the
// wallpaper and closes the commands its rules name; the help opens on its contents, and an unknown
// option after it is still told.
TEST_F(MainWindowCommandWalk, KioskAndHelpFromTheCommandLine)
{
    // Must exist before the start-up call, because the help option opens its page during that
    // call.
    TUrlCatcher urls;
    InitialiseKelvanorix({QStringLiteral("kelvanorix"), QStringLiteral("-Kiosk"), QStringLiteral("/HELP"), QStringLiteral("/Unheard")},
                         MainWindowInitialisationHooks(Form()));
    // The periodic work is stopped, so the state the start-up left does not change while the
    // checks below read it.
    Form().MainTimer()->stop();
    EXPECT_TRUE(KioskMode());
    EXPECT_EQ(Form().windowTitle(), QStringLiteral("Kelvanorix (Kiosk)"));
    // Either outcome will do, since it depends on whether help files are found: the contents page
    // is opened, or the user gets a message about the help.
    const bool contentsOpened = !urls.Opened.isEmpty() && urls.Opened.front().fileName() == QStringLiteral("index.html");
    const bool helpMissingTold = Presenter.PanelMessages.join(u'|').contains(QStringLiteral("help"), Qt::CaseInsensitive);
    EXPECT_TRUE(contentsOpened || helpMissingTold) << Presenter.PanelMessages.join(u'|').toStdString();
    QStringList shown;
    for (const TMessageRequest& request : Presenter.Requests)
        shown << request.Text;
    // The option is told in capitals although it was typed as "/Unheard", and exactly once, which
    // also shows that the help option before it did not end the reading of the command line.
    EXPECT_EQ(shown.filter(QStringLiteral("Unknown command option : /UNHEARD")).size(), 1) << shown.join(u'|').toStdString();
    Actions().UpdateCommandStates();
    for (const char* closed : {"OpenFile", "DeleteFile", "ProgramParameters", "StartLogger", "ReuseLogger", "Info"})
        EXPECT_FALSE(Action(QString::fromLatin1(closed))->isEnabled()) << closed;
    EXPECT_FALSE(Actions().Menu(QStringLiteral("RecentFiles"))->menuAction()->isEnabled());
    for (const char* open : {"StopLogger", "AutoMode", "QueryLogger", "ReadLogger"})
        EXPECT_TRUE(Action(QString::fromLatin1(open))->isEnabled()) << open;
    CloseEventLogAtExit();
}

// The command line's developer options reach the switches they name and the debug page's boxes;
// the debug channels' options need no developer switch.
TEST_F(MainWindowCommandWalk, DeveloperOptionsFromTheCommandLineReachTheirSwitchesAndBoxes)
{
    int freezeTimeoutMs = 0;
    // Has to be in place before the start-up that calls it. It writes to a local variable by
    // reference, so it is taken out again below, before that variable goes.
    ProgramServiceHooks().SetFreezeDetectionTimeout = [&freezeTimeoutMs](int milliseconds) {
        freezeTimeoutMs = milliseconds;
    };
    InitialiseKelvanorix({QStringLiteral("kelvanorix"), QStringLiteral("/DebugPacket"), QStringLiteral("/DebugGraphics"),
                          QStringLiteral("/Grevim"), QStringLiteral("/IGNOREOrvoCRC"),
                          QStringLiteral("/OrvoIGNOREMEMORYBOUNDARYCASES"), QStringLiteral("/DebugPrint"),
                          QStringLiteral("/DebugEmail")},
                         MainWindowInitialisationHooks(Form()));
    Form().MainTimer()->stop();
    const TKVWDebugPage& page = Form().DebugPage();
    EXPECT_TRUE(page.Box(3)->isChecked());  // Packet
    // The box between two ticked ones must stay clear: the options given are for packets and
    // graphics, and neither may tick its neighbour.
    EXPECT_FALSE(page.Box(4)->isChecked()); // Command
    EXPECT_TRUE(page.Box(5)->isChecked());  // Graphics
    EXPECT_TRUE(GlobalProgramState().Startup.DebugPackets);
    EXPECT_TRUE(page.IgnoreCRCErrorsBox()->isChecked());
    EXPECT_TRUE(page.IgnoreMemoryBoundaryCasesBox()->isChecked());
    // The engine belongs to the global objects, which are not rebuilt by the second start-up
    // below, so this reference stays good for the whole test.
    const TKV6OrvoLoggerEngine& orvo = GlobalObjects().LoggerInterface->OrvoEngine().Engine();
    EXPECT_TRUE(orvo.IgnoreCRCErrors);
    EXPECT_TRUE(orvo.IgnoreMemoryBoundaryCases);
    EXPECT_TRUE(ReportOptions().DebugPrint);
    EXPECT_TRUE(EmailDebugLogEnabled());
    EXPECT_EQ(freezeTimeoutMs, 120000);  // the freeze detection's time-out while the program runs
    ProgramServiceHooks().SetFreezeDetectionTimeout = {};
    CloseEventLogAtExit();

    // A start without them clears them; a box clicked by hand sets the engine's switch as well.
    InitialiseKelvanorix({QStringLiteral("kelvanorix")}, MainWindowInitialisationHooks(Form()));
    Form().MainTimer()->stop();
    // These switches live outside the main window and would keep their values from the first
    // start. The second one, given the program name alone, has to clear them actively.
    EXPECT_FALSE(orvo.IgnoreCRCErrors);
    EXPECT_FALSE(page.IgnoreMemoryBoundaryCasesBox()->isChecked());
    EXPECT_FALSE(ReportOptions().DebugPrint);
    EXPECT_FALSE(EmailDebugLogEnabled());
    // The second start left the box clear, so a single click ticks it and must reach the engine's
    // switch directly.
    page.IgnoreCRCErrorsBox()->click();
    EXPECT_TRUE(orvo.IgnoreCRCErrors);
    CloseEventLogAtExit();
}

// The recent files: at most 36 items, "&1 " to "&Z "; none gives a closed "No recent files"; a web
// file a window already shows is brought to the front, another is loaded from the store.
TEST_F(MainWindowCommandWalk, TheRecentFilesMenuShowsThirtySixAndFindsWebFilesAlreadyOpen)
{
    QStringList history;
    // Forty files, four more than the menu has items for, so the limit of 36 is really met.
    for (int i = 1; i <= 40; ++i)
        history << Home.filePath(QStringLiteral("trip%1.kvx").arg(i));
    GlobalSettings().History.RecentFiles = history;
    Actions().UpdateCommandStates();
    int shown = 0;
    for (int i = 1; i <= 36; ++i)
        shown += Action(QStringLiteral("RecentFile%1").arg(i))->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 36);
    EXPECT_EQ(Action(QStringLiteral("RecentFile1"))->text(), QStringLiteral("&1 trip1.kvx"));
    // The first nine items use their own digit and the tenth uses 0. Letters follow, and item 36
    // is the 26th of them: 36 - 10 = 26, the letter Z.
    EXPECT_EQ(Action(QStringLiteral("RecentFile10"))->text(), QStringLiteral("&0 trip10.kvx"));
    EXPECT_EQ(Action(QStringLiteral("RecentFile36"))->text(), QStringLiteral("&Z trip36.kvx"));

    QStringList loads;
    TKV6MDIChildDataForm* web = LoadKelvanorixLocalDataFileIntoNewChild(WriteTrip(QStringLiteral("web.kvx")));
    ASSERT_NE(web, nullptr);
    // A local file is passed off as one from the web store by changing its source and its ID. The
    // history entry below names the same ID after "Web:", and that is how the open window is
    // found.
    web->DataSet().DataSource = KV6DataSetSource::WebFile;
    web->DataSet().DataWebFileID = QStringLiteral("stores/north/web.kvx");
    TKV6MDIChildDataForm* other = LoadKelvanorixLocalDataFileIntoNewChild(WriteTrip(QStringLiteral("other.kvx")));
    ASSERT_NE(other, nullptr);
    // The other window is put in front first; otherwise the web window would already be active and
    // the check after RecentFile1 would prove nothing.
    Activate(other);
    // Takes the place of the real load and notes the path it is asked for, which comes without the
    // "Web:" of the history entry.
    DataWindowHost().StartWebFileLoad = [&loads](const QString& webPath) { loads << webPath; };
    GlobalSettings().History.RecentFiles = {QStringLiteral("Web:stores/north/web.kvx"), QStringLiteral("Web:stores/south/b.kvx")};
    Run(QStringLiteral("RecentFile1"));
    EXPECT_EQ(ActiveWindow(), web);
    EXPECT_TRUE(loads.isEmpty());
    Run(QStringLiteral("RecentFile2"));
    EXPECT_EQ(loads, QStringList{QStringLiteral("stores/south/b.kvx")});

    GlobalSettings().History.RecentFiles.clear();
    Actions().UpdateCommandStates();
    // With an empty history the item for clearing the list serves as the notice: it changes its
    // text and is closed, while the numbered items are hidden.
    EXPECT_EQ(Action(QStringLiteral("ClearRecentFiles"))->text(), QStringLiteral("No recent files"));
    EXPECT_FALSE(Action(QStringLiteral("ClearRecentFiles"))->isEnabled());
    EXPECT_FALSE(Action(QStringLiteral("RecentFile1"))->isVisible());
}

}  // namespace
}  // namespace kvw
