#include "shell/KVWMainProgram.h"

#include "foundation/ExceptionRecorder.h"
#include "foundation/KV6VersionReporting.h"
#include "foundation/KVWEventLog.h"
#include "foundation/KVWStartupLog.h"
#include "foundation/ODShell.h"
#include "foundation/ProgramFolders.h"
#include "foundation/WindowsUtilities.h"
#include "foundation/kwmessage.h"
#include "foundation/ui/KVWStartupLogDisplay.h"
#include "foundation/ui/QtUserInterfacePresenter.h"
#include "loggerops/KV6LoggerPasswordCheckingRoutines.h"
#include "settings/ProgramSettings.h"
#include "settings/ProgramState.h"
#include "shell/AboutBox.h"
#include "shell/DesktopOpener.h"
#include "shell/ApplicationForms.h"
#include "shell/KVWEntry.h"
#include "shell/KV6CommandLineLoadParameters.h"
#include "shell/KVWGlobalDeclarations.h"
#include "shell/KVWMainWindowSetUp.h"
#include "shell/KVWProgramExit.h"
#include "shell/KVWStartupFacts.h"
#include "shell/ScreenFit.h"
#include "shell/SingleInstance.h"
#include "shell/SplashScreen.h"
#include "shell/TerminationSignals.h"
#include "controls/FileChooser.h"
#include "shell/kwinit.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTimeZone>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <optional>

namespace kvw {

namespace {

constexpr int kAlreadyRunningHelpContext = 50355;
constexpr int kCommandLineErrorExitCode = 1;

bool HasDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal");
}

void LogOpeningLines(const QStringList& arguments)
{
    LogStartup(QStringLiteral("Kelvanorix started."));
    LogStartup(QStringLiteral("Executable: %1").arg(GetExeFileName()));
    LogStartup(QStringLiteral("Command line: %1").arg(CommandLineLogText(arguments)));
    if (DebuggerPresent())
        LogStartupAlert(QStringLiteral("Executable invoked from debugger"));
    else
        LogStartup(QStringLiteral("Executable invoked from Linux"));
    const QString drive = GetExeFolder();
    LogStartup(ExeFolderIsOnNetworkDrive()
                   ? QStringLiteral("Executable invoked from network drive: %1").arg(drive)
                   : QStringLiteral("Executable invoked from local drive: %1").arg(drive));
    LogStartup(QStringLiteral("Version: %1").arg(GetEditionBuildText()));
    LogStartup(QStringLiteral("Build Date: %1").arg(BuildDateText()));
    LogStartup(QStringLiteral("Platform: %1").arg(WindowsVersionText()));
    LogBuildFacts();
    LogStartup(QStringLiteral("Strict float exception checking OFF"));
    LogSharedLibraries();
    LogStartup(QStringLiteral("User: %1").arg(GetLoggedOnUserName()));
    LogStartup(QStringLiteral("Computer: %1").arg(GetLocalComputerName()));
    LogStartup(QStringLiteral("Workgroup: %1").arg(GetUserDomainName()));
    LogCrashReporterSettings();
    QApplication::setApplicationDisplayName(QStringLiteral("Kelvanorix"));
    LogStartup(QStringLiteral("Assigning default English HTML help: %1").arg(GetDefaultCHMHelpFileName()));
    LogStartup(QStringLiteral("Assigning default English PDF help: %1").arg(GetDefaultPDFHelpFileName()));
}

bool ShiftHeld()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

// The second start: hands its file names, or a request to come to the front, to the running
// instance. Names that cannot be handed over are told to the user, never dropped in silence, and
// end the run with a failure.
int HandOverToRunningInstance(const QStringList& arguments, const QString& socketName,
                              const TSingleInstanceLock& lock)
{
    LogStartupAlert(QStringLiteral("Prior instance of KVW detected"));
    GlobalObjects().CommandLineFileList = CommandLinePreScan(arguments);
    const QStringList files = AbsoluteFileNames(GlobalObjects().CommandLineFileList);
    if (files.isEmpty()) {
        LogStartupAlert(QStringLiteral("KVW not starting because prior instance found"));
        SendToRunningInstance(socketName, kHandOverActivate, {});
        Presenter().Beep();
        ShowErrorDialog(QStringLiteral("Kelvanorix is already running"), kAlreadyRunningHelpContext);
        return 0;
    }
    LogStartup(QStringLiteral("Command line file parameters found"));
    TSecondInvocationDummyForm dummy;
    dummy.show();
    LogStartup(QStringLiteral("Passing file parameters to prior instance of KVW"));
    // The holder may still be starting: the names wait for it to listen while it lives, and for
    // its answer, which comes once its start is done (one that goes away closes the connection).
    const THandOverResult result = SendToRunningInstance(
        socketName, kHandOverFileNames, files,
        {.ConnectMs = kHandOverStartWaitMs,
         .AnswerMs = kHandOverStartWaitMs,
         .WorthWaiting = [&lock] { return lock.HolderAlive(); }});
    LogStartup(QStringLiteral("Closing second instance dummy form"));
    dummy.close();
    if (result == THandOverResult::Delivered)
        return 0;
    LogStartupError(QStringLiteral("Prior instance of KVW did not take the file parameters"));
    ShowErrorDialog(QStringLiteral("Kelvanorix is already running, but it did not take these files:\r\r") +
                        files.join(QLatin1Char('\r')),
                    kAlreadyRunningHelpContext);
    return kCommandLineErrorExitCode;
}

// The running instance's side: its lock and its listening socket.
struct TInstanceGuard
{
    std::optional<TSingleInstanceLock> Lock;
    std::unique_ptr<TSingleInstanceServer> Server;
    QString SocketName;
    // The lock that could not be made, and why: further starts will not find this one.
    QString UnmadeLock;
    QString UnmadeLockError;
};

// False when this process is a second start and must end with `exitCode`.
bool EnsureSingleInstance(const QStringList& arguments, TInstanceGuard& guard, int& exitCode)
{
    const QString folder = SingleInstanceFolder();
    guard.SocketName = SingleInstanceSocketName(folder);
    guard.Lock.emplace(folder);
    switch (guard.Lock->Acquire()) {
    case TInstanceLock::Acquired:
        guard.Server = std::make_unique<TSingleInstanceServer>();
        return true;
    case TInstanceLock::LockError: {
        // Refusing to start over a broken lock would lock the user out; this run goes on alone, and
        // the user hears that a further start will run beside it.
        LogStartupError(QStringLiteral("Unable to create the single instance lock %1 (%2)")
                            .arg(guard.Lock->FileName(), guard.Lock->ErrorText()));
        guard.UnmadeLock = guard.Lock->FileName().isEmpty() ? folder : guard.Lock->FileName();
        guard.UnmadeLockError = guard.Lock->ErrorText();
        std::fputs(QStringLiteral("Single-instance protection is off: the lock %1 could not be made (%2), so a "
                                  "further start of Kelvanorix runs beside this one.\n")
                       .arg(guard.UnmadeLock, guard.UnmadeLockError)
                       .toLocal8Bit()
                       .constData(),
                   stderr);
        std::fflush(stderr);
        return true;
    }
    case TInstanceLock::AlreadyRunning:
        break;
    }
    if (GlobalProgramState().Startup.AllowMultiple || ShiftHeld() || DebuggerPresent())
        return true;
    // Only file names can be handed over: a script's actions (saves, exports, reports, logger
    // operations) run here, beside the running instance, so that its exit status is theirs.
    if (CommandLineActsBeyondOpening(arguments)) {
        LogStartupAlert(QStringLiteral("Prior instance of KVW detected: the command-line actions run in this process"));
        return true;
    }
    exitCode = HandOverToRunningInstance(arguments, guard.SocketName, *guard.Lock);
    return false;
}

void Listen(TInstanceGuard& guard, TKVMainForm& mainForm)
{
    if (!guard.Server)
        return;
    LogStartup(QStringLiteral("Listening for further starts on %1").arg(guard.SocketName));
    QObject::connect(guard.Server.get(), &TSingleInstanceServer::FileNamesReceived, &mainForm,
                     [&mainForm](const QStringList& names) {
                         mainForm.ReceiveFileNames(names);
                         mainForm.BringToFront();
                     });
    QObject::connect(guard.Server.get(), &TSingleInstanceServer::ActivationRequested, &mainForm, [&mainForm] {
        ODSLogNamedText(QStringLiteral("SingleInstance"),
                        QStringLiteral("Activation requested by a further start"));
        mainForm.BringToFront();
    });
    if (!guard.Server->Listen(guard.SocketName))
        LogStartupError(QStringLiteral("Unable to listen for further starts on %1 (%2)")
                            .arg(guard.SocketName, guard.Server->ErrorText()));
}

// Without a display nobody can answer a question that keeps the main window open (unsaved data whose
// save found no name): a refused close ends the run with a failure instead of leaving a process that
// nobody could ever close.
void CloseWithoutDisplay(QWidget& mainForm)
{
    if (mainForm.close())
        return;
    LogStartupError(QStringLiteral("No display: the main window did not close; the run ends"));
    QApplication::exit(kCommandLineErrorExitCode);
}

// A run without a display whose command line was refused ends at once: nobody could ever close it.
int RunForms(const QStringList& arguments, TInstanceGuard& guard, TQtUserInterfacePresenter& qtPresenter,
             Tsplash_screen& splash)
{
    TApplicationForms forms;
    CreateApplicationForms(forms, qtPresenter.ProgressForm());
    TKVMainForm& mainForm = *forms.MainForm;
    LogStartup(QStringLiteral("Setting up main form"));
    SetUpMainWindow(forms, &qtPresenter);
    Listen(guard, mainForm);
    // A signal that comes while the command-line actions still run ends the run before they were
    // done: that run never tells success.
    bool acting = CommandLineNamesAction(arguments);
    bool cutShort = false;
    bool initialising = true;
    bool endRequested = false;
    const TTerminationSignals signals([&mainForm, &acting, &cutShort, &initialising, &endRequested] {
        cutShort = cutShort || acting;
        endRequested = endRequested || initialising;
        EndModalDialogsThen(mainForm, [&mainForm] { mainForm.CloseAtSystemRequest(); });
    });

    LogStartup(QStringLiteral("Calling initialise"));
    TInitialisationHooks hooks = MainWindowInitialisationHooks(mainForm);
    hooks.ShowDistributor = [&splash] { splash.ShowDistributor(AboutDistributorText(GlobalSettings().Distributor)); };
    if (!HasDisplay()) {
        hooks.CloseMainWindow = [&mainForm] {
            QTimer::singleShot(0, &mainForm, [&mainForm] { CloseWithoutDisplay(mainForm); });
        };
        // A script learns where its files went on standard output, one full name a line.
        hooks.FileWritten = [](const QString& fileName) {
            std::fputs((fileName + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
            std::fflush(stdout);
        };
    }
    InitialiseKelvanorix(arguments, hooks);
    acting = false;
    initialising = false;
    // The event log opens during the initialisation.
    if (!guard.UnmadeLock.isEmpty())
        EventLogWarning(QStringLiteral("Single-instance protection is off: a further start runs beside this one;"
                                       "Lock,%1;Error,%2;")
                            .arg(guard.UnmadeLock, guard.UnmadeLockError));
    CreateStartupLogDisplayWhenShown(*mainForm.StartupLogTab());
    ApplyMainFormPlacement(mainForm, GlobalSettings().Preferences);
    // A signal during the start (a question waiting for its click) closed a window not yet shown:
    // the close is made again once the loop runs, so the run ends as it was asked to.
    if (endRequested)
        QTimer::singleShot(0, &mainForm, [&mainForm] { mainForm.CloseAtSystemRequest(); });
    else
        mainForm.show();
    LogStartup(QStringLiteral("Application.Run"));
    // A refused command line ran none of its actions: with a display the window stays for the user,
    // but the run's status says so all the same.
    const bool refused = CommandLineOptions().ErrorShown;
    if (refused && !HasDisplay()) {
        LogStartupError(QStringLiteral("No display: the command-line error ends the run"));
        hooks.CloseMainWindow();
    }
    const int loopResult = QApplication::exec();
    TearDownMainWindow(&qtPresenter);
    if (cutShort)
        LogStartupError(QStringLiteral("Ended by a signal before the command-line actions were done"));
    // A script tells a failed command-line action by the status, as it does a refused command line.
    if (refused || cutShort || (loopResult == 0 && (CommandLineOptions().ActionFailed || ExitSavesFailed())))
        return kCommandLineErrorExitCode;
    return loopResult;
}

} // namespace

bool DebuggerPresent()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed() != "0";
    }
    return false;
}

// The build's own moment, as its build folder fixed it: the wall clock where it was built and the
// same instant in UTC. The compiler's date and time name no zone, and read in the zone the program
// runs in they would put the build hours away from where it was.
QString BuildDateText()
{
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(KVW_BUILD_EPOCH, QTimeZone::utc());
    return QStringLiteral("%1 (%2)").arg(QStringLiteral(KVW_BUILD_LOCAL),
                                         utc.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

int RunMainProgram(const QStringList& arguments)
{
    CreateStartupLog();
    LogOpeningLines(arguments);
    LogStartup(QStringLiteral("Creating splash screen"));
    Tsplash_screen splash;
    GlobalObjects().SplashUnderscoreExtraWidth =
        SplashTextWidth(QStringLiteral("__")) - SplashTextWidth(QStringLiteral("_"));

    // Each step of the start logs a line before it, so that a slow start shows where it waited.
    // Dialogs need someone to answer them: without a display every dialog takes its default answer.
    TQtUserInterfacePresenter qtPresenter;
    if (HasDisplay()) {
        LogStartup(QStringLiteral("Installing dialogs on the %1 display").arg(QGuiApplication::platformName()));
        SetUserInterfacePresenter(&qtPresenter);
    } else {
        LogStartup(QStringLiteral("No display (%1): every question takes its default answer")
                       .arg(QGuiApplication::platformName()));
        SetFileChooser(DefaultAnswerFileChooser);
        SetPassPhraseDialogUnanswerable(
            QStringLiteral("The logger is protected by a passphrase, and without a display nobody can enter it: "
                           "give it in the environment variable %1 (or with /PASSWORD)")
                .arg(QLatin1String(kPassPhraseVariable)));
    }

    // Help pages, PDF previews and spreadsheets open with the desktop's programs; a missing one is told.
    LogStartup(QStringLiteral("Installing desktop opener"));
    TDesktopOpener opener;
    opener.Install();
    // Dialogs larger than a small screen scroll instead of hanging over its edges.
    const TScreenFit screenFit;

    TInstanceGuard guard;
    int exitCode = 0;
    LogStartup(QStringLiteral("Checking for prior instance of KVW"));
    if (EnsureSingleInstance(arguments, guard, exitCode)) {
        try {
            if (!GlobalProgramState().Startup.NoSplash) {
                LogStartup(QStringLiteral("Showing splash screen"));
                splash.ShowSplash();
            }
            exitCode = RunForms(arguments, guard, qtPresenter, splash);
        } catch (const std::exception& e) {
            LogStartupError(
                QStringLiteral("Exception (Main Program): %1").arg(QString::fromLocal8Bit(e.what())));
            RecordException(QStringLiteral("Main Program"), QString::fromLocal8Bit(e.what()));
            exitCode = kCommandLineErrorExitCode;
        }
    }
    SetUserInterfacePresenter(nullptr);
    SetFileChooser({});
    SetPassPhraseDialogUnanswerable({});
    return exitCode;
}

} // namespace kvw
