/*
 * Takes the program from launch to a ready main window, and saves its state again at exit.
 * InitialiseKelvanorix runs the steps in a fixed order: folders, event log, settings, parameter
 * defaults, queues, clean-up, language, earlier files and command line. Later steps read what
 * earlier ones put into the global settings and program state, so a moved step may work with
 * values not yet loaded. A guarded step that throws is logged and the start goes on. The main
 * window is reached through hooks, which may be empty. SaveSettingsAtExit and CloseEventLogAtExit
 * form the closing half.
 */
#include "shell/kwinit.h"

#include "foundation/AtomicFileSave.h"

#include "foundation/ExceptionRecorder.h"
#include "foundation/FormatSettings.h"
#include "foundation/SafeFileOpening.h"
#include "foundation/FileUtilities.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "foundation/KV6VersionReporting.h"
#include "loggercomms/jov/SENSLIB2.h"
#include "foundation/KVWEventLog.h"
#include "foundation/WindowsUtilities.h"
#include "foundation/KVWStartupLog.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/ODShell.h"
#include "foundation/ProgramFolders.h"
#include "foundation/TimingUtilities.h"
#include "foundation/kwmessage.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"
#include "distribution/SMTPEmailQueue.h"
#include "loggerops/KV6LoggerPasswordCheckingRoutines.h"
#include "loggerops/KV6LoggerQueryRead.h"
#include "reports/KV6ReportOptions.h"
#include "platform/RegistryValues.h"
#include "datawindow/KV6DataWindowSession.h"
#include "datawindow/KVWMainFormServices.h"
#include "shell/CommandLineActions.h"
#include "shell/ExceptionReports.h"
#include "shell/FreezeWatchdog.h"
#include "shell/HtmlHelp.h"
#include "shell/KVWQueueStartup.h"
#include "shell/KVWGlobalDeclarations.h"
#include "shell/KVWMainProgram.h"

#include <QDir>
#include <QLocale>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <stdexcept>

namespace kvw {

namespace {

// Level names are compared exactly, capitals included. A name not listed here still gets its text
// into the start-up log, through the plain LogStartup at the end.
void LogAtLevel(const QString& level, const QString& text)
{
    if (level == QStringLiteral("INFO"))
        LogStartupInfo(text);
    else if (level == QStringLiteral("ALERT"))
        LogStartupAlert(text);
    else if (level == QStringLiteral("WARNING"))
        LogStartupWarning(text);
    else if (level == QStringLiteral("ERROR"))
        LogStartupError(text);
    else
        LogStartup(text);
}

} // namespace

InstallationKind ReadInstallationTypeFromRegistry(bool networkDrive, const SettingsFileHooks& hooks)
{
    const QString key = QString::fromLatin1(kInstallTypeRegistryKey);
    InstalledValues values;
    QString value;
    // The store cannot tell a missing key from a missing value: both read as the key missing.
    if (ReadRegistryValue(TRegistryRoot::LocalMachine, key, QString::fromLatin1(kInstallTypeRegistryValue),
                          &value)) {
        values.Present = true;
        values.InstallType = value;
    }
    // The decision is made from the values gathered above, and its log lines come back as data.
    // They are passed on here, so a caller without a Log hook still gets the type, just without
    // the lines.
    const InstallationTypeReading reading = ReadInstallationType(values, key, networkDrive);
    for (const auto& [level, text] : reading.Log) {
        if (hooks.Log)
            hooks.Log(level, text);
    }
    return reading.Type;
}

// Gathers what the choice of a settings file depends on into one value, the test for a file's
// existence included. ChooseSettingsFile can then decide from its argument. A folder that happens
// to bear the file's name does not count as existing, since isFile is false for it.
SettingsFileSituation CurrentSettingsFileSituation(const QString& settingsSwitch, bool networkDrive,
                                                   InstallationKind type)
{
    SettingsFileSituation situation;
    situation.SettingsSwitch = settingsSwitch;
    situation.NetworkDrive = networkDrive;
    situation.Type = type;
    situation.Folders.LocalData = GetLocalDataFolder();
    situation.Folders.SharedData = GetSharedDataFolder();
    situation.Folders.NetworkData = GetExeApplicationDataFolder();
    situation.Folders.Program = GetExeFolder();
    situation.FileExists = [](const QString& fileName) { return QFileInfo(fileName).isFile(); };
    return situation;
}

SettingsFileHooks ProgramSettingsFileHooks()
{
    SettingsFileHooks hooks;
    hooks.Log = LogAtLevel;
    hooks.Verify = [](const QString& question) {
        int response = 0;
        ShowVerifyDialog(question, response, 0);
        return response;
    };
    hooks.ShowError = [](const QString& text, int helpContext) { ShowErrorDialog(text, helpContext); };
    hooks.ShowAlert = [](const QString& text, int helpContext) { ShowAlertDialog(text, helpContext); };
    hooks.ShowInstallationWarning = [](const QString& text, int helpContext) {
        // The dialog may clear tell through the reference. The hook's result is the reverse of it:
        // true means that the warning is not to be shown again. The setting itself is not changed
        // here.
        bool tell = true;
        ShowWarningDialog(QStringLiteral("WarnIfInstallationNotDetected"), text, helpContext, tell);
        return !tell;
    };
    hooks.DurationText = [](double days) { return DurationInWords(days); };
    hooks.EventLogInfo = [](const QString& text) { EventLogInfo(text); };
    return hooks;
}

// Does in one call what InitialiseKelvanorix does in two, with the folders and the event log made
// in between. The installation type has to be in the state first, because ReadChosenSettingsFile
// takes it from there.
bool ChooseAndReadSettingsFile(ProgramSettings& settings, ProgramState& state)
{
    const SettingsFileHooks hooks = ProgramSettingsFileHooks();
    const bool networkDrive = ExeFolderIsOnNetworkDrive();
    state.InstallationType = ReadInstallationTypeFromRegistry(networkDrive, hooks);
    return ReadChosenSettingsFile(settings, state);
}


bool ReadChosenSettingsFile(ProgramSettings& settings, ProgramState& state)
{
    const SettingsFileHooks hooks = ProgramSettingsFileHooks();
    const bool networkDrive = ExeFolderIsOnNetworkDrive();
    if (state.Startup.NoInstallWarning)
        settings.Prompts.WarnIfInstallationNotDetected = false;
    // Cleared before the file is chosen, so that a second reading does not start with the answer
    // of the first. ApplySettingsToFoundation later copies this flag to the folder options.
    state.SharedSettingsInUse = false;
    QString settingsSwitch = state.Startup.SettingsFileSwitch;
    // A relative switch is fixed to the current directory as it is now, so a later change of
    // directory cannot make it mean another file. With "my.ini" given in "D:/Work", the choice is
    // made with "D:/Work/my.ini". An empty switch stays empty.
    if (!settingsSwitch.isEmpty())
        settingsSwitch = QFileInfo(settingsSwitch).absoluteFilePath();
    const SettingsFileChoice choice = ChooseSettingsFile(
        CurrentSettingsFileSituation(settingsSwitch, networkDrive, state.InstallationType));
    return OpenChosenSettingsFile(choice, settings, state, hooks);
}

// The foundation holds its own copies of these four values. A change in the general options
// therefore has no effect on the folder options until this is called again.
void ApplyTimeZoneChoicesToFoundation(const GeneralOptionsSettings& general)
{
    TProgramFolderOptions& folders = ProgramFolderOptions();
    folders.DisplayTimeZoneMode = general.PreferredDisplayDateFormat;
    folders.DisplayTimeZoneIndex = general.PreferredDisplayTimezone;
    folders.FilenameTimeZoneMode = general.PreferredFilenameDateFormat;
    folders.FilenameTimeZoneIndex = general.PreferredFilenameTimezone;
}

// Pushes the settings and start-up flags down into the foundation's global options, which are
// copies. It has to follow the reading of the settings file, and has to be called again when the
// copied values change.
void ApplySettingsToFoundation(const ProgramSettings& settings, const ProgramState& state)
{
    TProgramFolderOptions& folders = ProgramFolderOptions();
    folders.SharedSettings = state.SharedSettingsInUse;
    folders.InstallationType = static_cast<int>(state.InstallationType);
    folders.INIFileName = state.INIFileNameInUse;
    ApplyTimeZoneChoicesToFoundation(settings.GeneralOptions);

    TMessageDialogOptions& dialogs = MessageDialogOptions();
    dialogs.OnInformationMessage = settings.Sounds.OnInformationMessage;
    dialogs.OnwarningMessage = settings.Sounds.OnwarningMessage;
    dialogs.OnErrorMessage = settings.Sounds.OnErrorMessage;
    dialogs.Diagnostics = state.Startup.Diagnostics;
    dialogs.ShowErrorExtraInfo = state.Startup.ShowErrorExtraInfo;
    dialogs.ShowErrorStackTrace = state.Startup.ShowErrorStackTrace;

    LanguageOptions().Language = settings.GeneralOptions.Language;
    // This flag travels both ways: it is handed down here, and ChooseLanguage and
    // SaveSettingsAtExit copy it back so that the settings file keeps it.
    LanguageOptions().MissingHelpTold = settings.GeneralOptions.MissingHelpTold;

    SetNPSDebugFlag(state.Startup.DebugNPS);
    SetSerialDataDebugFlag(state.Startup.DebugCharacters);
}

// False means that nothing was written, either because no settings file is in use or because the
// writing failed. A read-only file counts as success. The reason is stored in failure just when a
// write was attempted, so a caller should pass an empty string to begin with; a null pointer is
// accepted.
bool WriteSettingsAtExit(const ProgramSettings& settings, const ProgramState& state, QString* failure)
{
    if (state.INIFileNameInUse.isEmpty())
        return false;
    // A settings file its owner made read-only is kept as it is: that is a choice, not a failure.
    if (SettingsFileMarkedReadOnly(state.INIFileNameInUse)) {
        LogStartup(QStringLiteral("INI file is read-only, not saved: %1").arg(state.INIFileNameInUse));
        EventLogInfo(QStringLiteral("Settings file is read-only: this run's settings were not saved;Path,%1;")
                         .arg(state.INIFileNameInUse));
        return true;
    }
    QString why;
    const bool written = WriteINIFile(state.INIFileNameInUse, settings, ProgramSettingsFileHooks(), &why);
    // The run's settings would be lost without a word otherwise.
    if (!written)
        EventLogError(QStringLiteral("Unable to write settings file;Path,%1;Error,%2;").arg(state.INIFileNameInUse, why));
    if (failure)
        *failure = why;
    return written;
}

namespace {

// Counts for one mask, not for one folder. The installation logs folder is listed with two masks,
// so it is trimmed with a limit of 20 for each of them, 40 files together.
constexpr int kLogsKept = 20;

// One row of the log clean-up. The folder is a function rather than a string, so it is asked for
// when the clean-up runs and not while static data is being set up. In both lines %1 is filled in
// later: by the folder in CheckLine, by the number deleted in CountLine.
struct TOldLogRow
{
    QString (*Folder)();
    const char* Mask;
    const char* CheckLine;
    const char* CountLine;
};

const TOldLogRow kOldLogs[] = {
    {GetStartupLogsFolder, "KVW Startup Log*.log", "Checking for older startup log files in %1",
     "Older startup log files deleted = %1"},
    {GetInstallationLogsFolder, "KVW Installation Log*.log", "Checking for older installation log files in %1",
     "Older installation log files deleted = %1"},
    {GetInstallationLogsFolder, "KVW Reader Installation Log*.log",
     "Checking for older reader installation log files in %1", "Older reader installation log files deleted = %1"},
    {GetErrorLogsFolder, "KVW Diagnostics Report*.log", "Checking for older diagnostics reports in %1",
     "Older diagnostics reports deleted = %1"},
    {GetErrorLogsFolder, "KVW Exception Report*.log", "Checking for older exception reports in %1",
     "Older exception reports deleted = %1"},
};

// The program folders in the order they are created.
QStringList ProgramFolderList()
{
    return {GetUserDocumentsBaseFolder(), GetUserReportsFolder(),        GetLocalApplicationDataBaseFolder(),
            GetLocalDataFolder(),         GetEmailFilesFolder(),         GetWebSaveFilesFolder(),
            GetEventLogFolder(),          GetArchiveKVFolder(),          GetArchiveReportsFolder(),
            GetStartupLogsFolder(),       GetInstallationLogsFolder(),   GetErrorLogsFolder(),
            GetCommonDocumentsBaseFolder(), GetSharedReportsFolder(),    GetUserNPSFolder(),
            GetSharedApplicationDataBaseFolder(), GetSharedDataFolder(), GetTempProgramFolder(),
            GetPreviewFolder(),           GetWebFilesFolder()};
}

void CreateProgramFolders(InstallationKind type)
{
    // One folder that cannot be made does not stop the others: ForceKVWDirectory logs the failure
    // and returns false, which is ignored here. The catch below is for what is thrown outside it,
    // such as by the folder lookups.
    try {
        for (const QString& folder : ProgramFolderList())
            ForceKVWDirectory(folder);
        // The network data folder lies beside the program file, so it is made only where it is used:
        // for a remote-users installation and for a program run from a network drive. An installed
        // program's folder is read-only and never the user's data place.
        const bool network = ExeFolderIsOnNetworkDrive();
        if (type == InstallationKind::AllUsersRemote || network)
            ForceKVWDirectory(GetExeApplicationDataFolder());
        // This choice looks at the drive alone. A remote-users installation run from a local drive
        // gets the network data folder from the line above, but its NPS folder among the shared
        // data.
        ForceKVWDirectory(network ? GetExeApplicationDataNPSFolder() : GetSharedDataNPSFolder());
    } catch (const std::exception& e) {
        const QString message = QString::fromLocal8Bit(e.what());
        LogStartupError(QStringLiteral("Exception %1 creating folders.").arg(message));
        RecordException(QStringLiteral("InitialiseKelvanorix"), message);
    }
}

// The one owner of the event log. It is a static inside a function, so it exists from the first
// call on, whichever code makes it. Others get a bare pointer through SetProgramEventLog, which
// has to be withdrawn before the log is destroyed.
std::unique_ptr<TEventLogFile>& EventLogHolder()
{
    static std::unique_ptr<TEventLogFile> log;
    return log;
}

TCommandLineOptions& CommandLineState()
{
    static TCommandLineOptions options;
    return options;
}

void OpenEventLog()
{
    LogStartup(QStringLiteral("Initialising event log file in %1.").arg(GetEventLogFolder()));
    EventLogHolder() = OpenProgramEventLog();
    // Done before the test for null: if the opening failed, null is handed over and no pointer to
    // an earlier log, destroyed by the assignment above, stays behind.
    SetProgramEventLog(EventLogHolder().get());
    if (!EventLogHolder()) {
        LogStartupError(QStringLiteral("Unable to open the event log in %1").arg(GetEventLogFolder()));
        return;
    }
    // These problems do not close the log. They go to the start-up log, and for a file that cannot
    // be written the line also names the file that takes this run's events instead.
    for (const TEventLogFileProblem& problem : EventLogHolder()->Problems()) {
        if (problem.State == TEventLogFileState::Damaged)
            LogStartupAlert(QStringLiteral("Event log file damaged: %1 (%2; %3 lines read)")
                                .arg(problem.FileName, problem.Reason)
                                .arg(problem.LinesRead));
        else if (problem.State == TEventLogFileState::NotWritable)
            LogStartupAlert(QStringLiteral("Event log file not written: %1 (%2); this run's events go to %3")
                                .arg(problem.FileName, problem.Reason, EventLogHolder()->CurrentFileName()));
        else
            LogStartupAlert(QStringLiteral("Event log file skipped: %1 (%2)").arg(problem.FileName, problem.Reason));
    }
}

QString Cut255(const QString& text)
{
    return text.left(255);
}

// All seven values go into one arg call, which fills the places in a single pass. With chained
// calls a user or computer name containing "%7" would be taken for a place still to be filled.
void LogProgramStarted()
{
    const QString entry =
        QStringLiteral("Kelvanorix started;Version,%1;Build Date,%2;Sensors,%3;Platform,%4;User,%5;Computer,%6;"
                       "Workgroup,%7")
            .arg(GetEditionBuildText(), BuildDateText(), SensorLibraryVersionText(),
                 WindowsVersionText(), Cut255(GetLoggedOnUserName()), Cut255(GetLocalComputerName()),
                 Cut255(GetUserDomainName()));
    EventLogNote(entry);
}

void DeleteMemoryManagerLog()
{
    // The name is built from the program file's own: "D:/App/Prog.exe" gives
    // "D:/App/Prog_MemoryManager_EventLog.txt". completeBaseName cuts at the last dot, so
    // "Prog.2.exe" keeps "Prog.2". A file that is not there is no error.
    const QFileInfo exe(GetExeFileName());
    const QString name = exe.absolutePath() + QLatin1Char('/') + exe.completeBaseName() +
                         QStringLiteral("_MemoryManager_EventLog.txt");
    if (QFileInfo::exists(name) && !QFile::remove(name))
        LogStartupError(QStringLiteral("Unable to delete %1").arg(name));
}

// The "Defaults" named parameter set: loaded, or made from the settings and saved, at start-up;
// saved again at exit. Each step writes its own start-up log lines.
void LoadOrCreateDefaultsParameterSet()
{
    InitialiseDefaultsNPS();
}

bool SaveDefaultsParameterSet()
{
    return SaveDefaultsNPSAtExit();
}

// Needs the settings applied first, since the chosen language is handed down by
// ApplySettingsToFoundation. The string tables are loaded before the language is initialised, and
// the help comes last because its file goes with the language.
void ChooseLanguage(const TInitialisationHooks& initialisation)
{
    LogStartup(QStringLiteral("Initialising foreign language support"));
    LoadInstalledStringTables();
    InitialiseLanguage(ProgramLanguageHooks(initialisation.TranslateMainForm));
    GlobalSettings().GeneralOptions.MissingHelpTold = LanguageOptions().MissingHelpTold;
    // The help of the language just chosen is what F1 and the Help buttons open.
    if (!LoadHtmlHelp())
        LogStartup(QStringLiteral("Help unavailable: %1").arg(GetCHMHelpFileName()));
}

void CheckReleaseSetUp(const TCommandLineOptions& options)
{
    const QString warnings = ReleaseSelfCheckWarnings(ExceptionHandlerInstalled(), FreezeDetectionEnabled());
    if (warnings.isEmpty())
        return;
    // With this option two beeps stand in for the dialog, so the start does not wait for an
    // answer. The warnings are in the start-up log by then, as ReleaseSelfCheckWarnings writes
    // them while it builds the text.
    if (options.NoDebugSnag) {
        Presenter().Beep();
        Presenter().Beep();
        return;
    }
    ShowAlertDialog(warnings + QStringLiteral("\r*********** NOT FOR RELEASE! ***********\r\r"), 0);
}

void SetOrvoSwitches(const TInitialisationHooks& hooks, bool ignoreCRCErrors, bool ignoreMemoryBoundaryCases)
{
    if (hooks.SetOrvoIgnoreCRCErrors)
        hooks.SetOrvoIgnoreCRCErrors(ignoreCRCErrors);
    if (hooks.SetOrvoIgnoreMemoryBoundaryCases)
        hooks.SetOrvoIgnoreMemoryBoundaryCases(ignoreMemoryBoundaryCases);
}

// What the options switch on holds even when a later option was an error: the parser stops there.
void ApplyCommandLineSwitches(const TCommandLineOptions& options, const TInitialisationHooks& hooks)
{
    // A debug flag is on if either the start-up flags or the command line ask for it, so leaving
    // an option out does not turn off a flag already set. The values from the pass phrase on come
    // from the options alone and replace what was there.
    StartupFlags& flags = GlobalProgramState().Startup;
    SetSerialDataDebugFlag(flags.DebugCharacters || options.DebugCharacter);
    SetNPSDebugFlag(flags.DebugNPS || options.DebugNPS);
    // The main window's debug boxes take these flags when it first shows.
    flags.DebugParametersDialog = flags.DebugParametersDialog || options.DebugParametersDialog;
    flags.DebugPackets = flags.DebugPackets || options.DebugPacket;
    flags.DebugCommands = flags.DebugCommands || options.DebugCommand;
    flags.DebugGraphics = flags.DebugGraphics || options.DebugGraphics;
    SetCommandLinePassPhrase(options.Password);
    ReportOptions().DebugPrint = options.DebugPrint;
    EmailDebugLogEnabled() = options.DebugEmail;
    SetOrvoSwitches(hooks, options.IgnoreOrvoCRC, options.OrvoIgnoreMemoryBoundaryCases);
    SetFreezeDetectionTimeout(options.FrozenThreadTimeoutSeconds);
}

void RunCommandLine(const QStringList& arguments, const TInitialisationHooks& hooks)
{
    LogStartup(QStringLiteral("Processing command-line parameters"));
    // A reference to the stored options, not a copy: what is parsed here is what
    // CommandLineOptions returns afterwards, to the release self-check among others.
    TCommandLineOptions& options = CommandLineState();
    // The pass phrase and the two switches are reset before parsing. If the parser throws, Guarded
    // ends this step, and nothing from an earlier run remains in force.
    SetCommandLinePassPhrase(QString());
    SetOrvoSwitches(hooks, false, false);
    options = ParseCommandLineOptions(arguments, [] { RequestHelp(HtmlHelpShowContents); });
    ApplyCommandLineSwitches(options, hooks);
    SetKioskMode(options.Kiosk);
    // The automatic mode starts with the first dispatch, once there is one to start.
    if (options.Auto && !options.ErrorShown && !(hooks.DeferAutoMode && hooks.DeferAutoMode()))
        ReportCommandLineActionNotAvailable(QStringLiteral("AUTO"));
    // Without an action, or after an error was shown, no action is run. An ordinary start then
    // queries the logger, if the preferences ask for it. A start with an action skips that query
    // and leaves the logger to the action.
    if (!options.Action || options.ErrorShown) {
        if (GlobalSettings().Preferences.CheckForLoggerOnStartup)
            DoQueryLogger(true);
        return;
    }
    TCommandLineActionHooks actionHooks;
    actionHooks.MinimizeMainWindow = hooks.MinimizeMainWindow;
    actionHooks.CloseMainWindow = hooks.CloseMainWindow;
    actionHooks.TileDataWindows = hooks.TileDataWindows;
    actionHooks.FileWritten = hooks.FileWritten;
    actionHooks.DefaultKey = PadDigestKeyTo32(GetDefaultDigestKeyText().trimmed());
    TCommandLineActions actions(options, actionHooks);
    actions.Run();
    // The outcome is kept in the options after the run, and Action is cleared so that a later
    // reader does not find the action still waiting.
    options.ActionFailed = actions.AnyFailed();
    options.Action = false;
}

// Runs one step; an exception it lets out is logged and recorded under its name.
template <typename Step> void Guarded(const char* name, Step step)
{
    // Catches what derives from std::exception and then returns normally, so the next step runs
    // even though this one was cut short. A step must therefore not count on an earlier one having
    // finished. The step's name goes into the start-up log line, while the recorder gets the same
    // heading for each step.
    try {
        step();
    } catch (const std::exception& e) {
        const QString message = QString::fromLocal8Bit(e.what());
        LogStartupError(QStringLiteral("Exception %1 in %2").arg(message, QString::fromLatin1(name)));
        RecordException(QStringLiteral("InitialiseKelvanorix"), message);
    }
}

} // namespace

TLanguageHooks ProgramLanguageHooks(std::function<void()> translateMainForm)
{
    TLanguageHooks hooks;
    hooks.ShowError = [](const QString& text, int helpContext) { ShowErrorDialog(text, helpContext); };
    hooks.ShowNotice = [](const QString& text) { ShowInformationPanelMessage(text); };
    hooks.TranslateMainForm = std::move(translateMainForm);
    // The names are read when the hook is called, not when it is made, so they follow the default
    // locale of that moment. SetDateNames below passes on its four lists in the same order: long
    // months, short months, long days, short days.
    hooks.CurrentDateNames = [] {
        const TFormatSettings locale = FormatSettingsFromLocale(QLocale());
        return TTranslatedDateNames{locale.LongMonthNames, locale.ShortMonthNames, locale.LongDayNames,
                                    locale.ShortDayNames};
    };
    hooks.SetDateNames = [](const TTranslatedDateNames& names) {
        SetDateNameOverrides({names.LongMonthNames, names.ShortMonthNames, names.LongDayNames, names.ShortDayNames});
    };
    return hooks;
}

bool IsSharedProgramFolder(const QString& folder)
{
    const QString common = CommonDocumentsFolder();
    // Where the common documents folder is the same as the local application data folder, it
    // belongs to one user and is not treated as shared. The program's own folder counts as shared
    // in either case. ForceKVWDirectory uses the answer to decide whether a folder is made
    // private.
    const bool commonIsShared = common != LocalAppDataFolder();
    return (commonIsShared && folder.startsWith(common)) || folder.startsWith(GetExeFolder());
}

// Folders whose files are all the program's own (logs, settings, queues, its temporaries), as
// against the user's data and reports.
bool HoldsProgramFilesOnly(const QString& folder)
{
    // Both sides are cleaned before they are compared, so "D:/Logs/" and "D:/Logs" are equal. The
    // match is on the whole path: a folder inside a listed one gives false, as do the archive and
    // report folders, which are left out of the list.
    const QString cleaned = QDir::cleanPath(folder);
    for (const QString& own : {GetEventLogFolder(), GetStartupLogsFolder(), GetInstallationLogsFolder(),
                               GetErrorLogsFolder(), GetLocalDataFolder(), GetLocalApplicationDataBaseFolder(),
                               GetUserNPSFolder(), GetTempProgramFolder(), GetPreviewFolder(), GetEmailFilesFolder(),
                               GetWebSaveFilesFolder(), GetWebFilesFolder()}) {
        if (QDir::cleanPath(own) == cleaned)
            return true;
    }
    return false;
}

// Makes sure that a folder exists and reports failure by its result instead of throwing. Private
// folders are tightened even when they are already there. A plain file in the folder's place is
// not a folder, so creation is tried, fails and is logged.
bool ForceKVWDirectory(const QString& folder)
{
    try {
        if (QFileInfo(folder).isDir()) {
            LogStartup(QStringLiteral("Folder %1 already exists.").arg(folder));
            // A folder made by an earlier version may be open to others, and a kill may have left
            // a save's temporary in it.
            if (!IsSharedProgramFolder(folder))
                TightenPrivateFolder(folder, HoldsProgramFilesOnly(folder));
            return true;
        }
        LogStartupAlert(QStringLiteral("Creating folder %1.").arg(folder));
        const bool created = IsSharedProgramFolder(folder) ? QDir().mkpath(folder) : ForcePrivateDirectories(folder);
        // Thrown to reach the catch below, so that a refused creation is logged and recorded in
        // the same way as an exception from the calls above.
        if (!created)
            throw std::runtime_error("mkpath failed");
        return true;
    } catch (const std::exception& e) {
        const QString message = QString::fromLocal8Bit(e.what());
        LogStartupError(QStringLiteral("Exception %1 creating folder %2").arg(message, folder));
        RecordException(QStringLiteral("ForceKVWDirectory (%1)").arg(folder), message);
        return false;
    }
}

// Deletes what matches the mask, whatever its age, where KeepNewestLogs spares a number of files.
// The check line is logged even if nothing is found; the count line needs at least one deletion.
// Both texts must contain %1.
int CleanFolder(const QString& folder, const QString& mask, const QString& checkLine, const QString& countLine)
{
    LogStartup(checkLine.arg(folder));
    const int deleted = DeleteMatchingFiles(folder, mask);
    if (deleted > 0)
        LogStartupInfo(countLine.arg(deleted));
    return deleted;
}

int KeepNewestLogs(const QString& folder, const QString& mask, int keep, const QString& checkLine,
                   const QString& countLine)
{
    LogStartup(checkLine.arg(folder));
    const int deleted = DeleteOldestFiles(folder, mask, keep);
    if (deleted > 0)
        LogStartupInfo(countLine.arg(deleted));
    return deleted;
}

void CleanTemporaryFilesAndOldLogs()
{
    CleanFolder(GetPreviewFolder(), QStringLiteral("*.pdf"),
                QStringLiteral("Checking for temporary PDF preview files in %1"),
                QStringLiteral("Temporary PDF preview files deleted = %1"));
    CleanFolder(GetWebFilesFolder(), QStringLiteral("*.*"),
                QStringLiteral("Checking for temporary web save files in %1"),
                QStringLiteral("Temporary web save files deleted = %1"));
    for (const TOldLogRow& row : kOldLogs)
        KeepNewestLogs(row.Folder(), QString::fromLatin1(row.Mask), kLogsKept, QString::fromLatin1(row.CheckLine),
                       QString::fromLatin1(row.CountLine));
    // Has to come after the settings have been read, because the user's folders to be searched are
    // taken from them.
    RemoveUnfinishedSaves();
}

namespace {

// The folders the user keeps data files, reports and exports in, as the settings name them.
QStringList UserDataFolders(const ProgramSettings& settings)
{
    const PreferencesSettings& p = settings.Preferences;
    QStringList folders = settings.History.RecentFolders;
    folders << p.StartDatafileFolder << p.OpenKVFilesFolder << p.SaveKVFilesFolder << p.SavePDFFilesFolder
            << p.SaveXLSFilesFolder << p.ExportFilesFolder << settings.Files.DefaultKVFolder
            << settings.Files.DefaultPDFFolder;
    // Empty and relative entries are left out, as they would lead to the current directory rather
    // than a folder the user chose. Cleaning comes before the duplicates are removed, so
    // "D:/Data/" and "D:/Data" become one entry.
    QStringList cleaned;
    for (const QString& folder : std::as_const(folders)) {
        if (!folder.isEmpty() && QDir::isAbsolutePath(folder))
            cleaned << QDir::cleanPath(folder);
    }
    cleaned.removeDuplicates();
    return cleaned;
}

} // namespace

int RemoveUnfinishedSaves()
{
    // A save cut off in its last instant leaves its complete temporary beside the file; the
    // settings file's may hold wrapped secrets. The folders of the user's data files and reports
    // are cleaned too, or a temporary there would stay until that same file is saved again.
    int removed = GetINIFileName().isEmpty() ? 0 : RemoveStaleSaveTemporaries(GetINIFileName());
    QStringList folders = {GetLocalDataFolder(), GetEventLogFolder(), GetArchiveKVFolder(), GetSharedDataFolder(),
                           GetUserNPSFolder(), GetDUFRNPSFolder()};
    folders += UserDataFolders(GlobalSettings());
    // The user may keep data in one of the program's own folders. Removing duplicates once more
    // keeps a folder with the same spelling in both lists from being searched twice.
    folders.removeDuplicates();
    for (const QString& folder : std::as_const(folders))
        removed += RemoveStaleSaveTemporariesIn(folder);
    if (removed > 0)
        LogStartupInfo(QStringLiteral("Unfinished save files deleted = %1").arg(removed));
    return removed;
}

const TCommandLineOptions& CommandLineOptions()
{
    return CommandLineState();
}

void InitialiseKelvanorix(const QStringList& arguments, const TInitialisationHooks& hooks)
{
    // The timer stands still for the whole initialisation, so its work does not meet half-loaded
    // settings. It is started again as the last hook, after the main form is finished.
    if (hooks.StopMainTimer)
        hooks.StopMainTimer();
    LogStartup(QStringLiteral("Kelvanorix initialisation begins"));
    ProgramSettings& settings = GlobalSettings();
    ProgramState& state = GlobalProgramState();
    state.InstallationType = ReadInstallationTypeFromRegistry(ExeFolderIsOnNetworkDrive(), ProgramSettingsFileHooks());
    // The folders come before the event log, which is opened in one of them, and they need the
    // installation type just read. The settings file is not yet read at this point.
    CreateProgramFolders(state.InstallationType);
    Guarded("event log", OpenEventLog);
    Guarded("event log display", [&] {
        LogStartup(QStringLiteral("Creating event log display"));
        if (hooks.CreateEventLogDisplay)
            hooks.CreateEventLogDisplay();
        LogStartup(QStringLiteral("Creating email queue display"));
        if (hooks.CreateEmailQueueDisplay)
            hooks.CreateEmailQueueDisplay();
    });
    Guarded("event log entry", LogProgramStarted);
    Guarded("memory manager log", DeleteMemoryManagerLog);
    // The order inside counts: the file is read, the history lists are limited, and then the
    // values are copied to the foundation. An exception from one of these calls skips the rest of
    // this block, but not the steps after it.
    Guarded("settings", [&] {
        ReadChosenSettingsFile(settings, state);
        LimitGlobalHistoryLists(settings);
        ApplySettingsToFoundation(settings, state);
        ChooseWorkingCOMPort(settings, state);
        InitialiseOSVersionClass();
    });
    Guarded("defaults parameter set", LoadOrCreateDefaultsParameterSet);
    Guarded("previous files list", InitialisePreviousFilesList);
    Guarded("job queues", ReadJobQueuesAtStartup);
    Guarded("clean-up", CleanTemporaryFilesAndOldLogs);
    if (hooks.ShowDistributor)
        hooks.ShowDistributor();
    Guarded("language", [&] { ChooseLanguage(hooks); });
    Guarded("previous files", ReopenPreviousFiles);
    // Comes after the language and the reopened files, so that messages are translated and data
    // windows are in place before an action runs. The release self-check below needs the options
    // parsed here.
    Guarded("command line", [&] { RunCommandLine(arguments, hooks); });
    if (hooks.ShowInformationPanel)
        hooks.ShowInformationPanel(settings.Info.Visible);
    Guarded("release self-check", [] { CheckReleaseSetUp(CommandLineOptions()); });
    if (hooks.FinishMainForm)
        hooks.FinishMainForm();
    if (hooks.StartMainTimer)
        hooks.StartMainTimer();
    LogStartup(QStringLiteral("Kelvanorix initialisation ends"));
}

namespace {

// The system's reason after what failed, so that "No space left on device" reaches the user.
QString Reason(const QString& why)
{
    return why.isEmpty() ? QString() : QStringLiteral(": ") + why;
}

} // namespace

// Returns a text for each save that failed, with the system's reason where there is one; an empty
// list means no failure. The two saves are independent: if the settings cannot be written, the
// parameter defaults are still tried. Having no settings file in use is not counted as a failure.
QStringList SaveSettingsAtExit()
{
    QStringList failed;
    const ProgramState& state = GlobalProgramState();
    // The language may have been chosen again since the start (options dialog).
    GlobalSettings().GeneralOptions.MissingHelpTold = LanguageOptions().MissingHelpTold;
    if (!state.INIFileNameInUse.isEmpty()) {
        LogStartup(QStringLiteral("Saving INI file: %1").arg(state.INIFileNameInUse));
        QString why;
        if (!WriteSettingsAtExit(GlobalSettings(), state, &why)) {
            LogStartupError(QStringLiteral("Error saving INI file: %1 (%2)").arg(state.INIFileNameInUse, why));
            failed << QStringLiteral("settings (%1)").arg(state.INIFileNameInUse) + Reason(why);
        }
    }
    const QString defaults = QString::fromLatin1(kDefaultsNPSName);
    LogStartup(QStringLiteral("Saving parameter defaults NPS file: %1").arg(defaults));
    // The last failure is kept globally. Clearing it first makes sure that a reason read after the
    // save below does not come from the settings file or an earlier save.
    ClearLastFileSaveFailure();
    if (!SaveDefaultsParameterSet()) {
        const QString why = LastFileSaveFailure();
        LogStartupError(QStringLiteral("Error saving parameter defaults NPS file: %1 (%2)").arg(defaults, why));
        failed << QStringLiteral("parameter defaults (%1)").arg(defaults) + Reason(why);
    }
    return failed;
}

void CloseEventLogAtExit()
{
    // The pointer is withdrawn before the log is destroyed; in the other order, an event logged in
    // between would go to a deleted object.
    SetProgramEventLog(nullptr);
    EventLogHolder().reset();
}

// Writes a warning to the start-up log for each protection that is off, and returns the same
// warnings as one text for the dialog, with "\r" ending each line. An empty result means that both
// are on, which is what CheckReleaseSetUp tests for.
QString ReleaseSelfCheckWarnings(bool exceptionHandlerInstalled, bool freezeDetectionEnabled)
{
    QString warnings;
    if (!exceptionHandlerInstalled) {
        LogStartupWarning(QStringLiteral("WARNING: Exception handler not installed"));
        warnings += QStringLiteral("WARNING.  Exception handler not installed\r");
    }
    if (!freezeDetectionEnabled) {
        LogStartupWarning(QStringLiteral("WARNING: Frozen thread detection is turned off"));
        warnings += QStringLiteral("WARNING. Frozen thread detection is turned off\r");
    }
    return warnings;
}

} // namespace kvw
