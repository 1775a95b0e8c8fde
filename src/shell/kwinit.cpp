#include "shell/kwinit.h"

#include "foundation/KVWEventLog.h"
#include "foundation/KVWStartupLog.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/ODShell.h"
#include "foundation/ProgramFolders.h"
#include "foundation/TimingUtilities.h"
#include "foundation/kwmessage.h"
#include "platform/RegistryValues.h"
#include "shell/KVWGlobalDeclarations.h"

#include <QFileInfo>

namespace kvw {

namespace {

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
    const InstallationTypeReading reading = ReadInstallationType(values, key, networkDrive);
    for (const auto& [level, text] : reading.Log) {
        if (hooks.Log)
            hooks.Log(level, text);
    }
    return reading.Type;
}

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
        bool tell = true;
        ShowWarningDialog(QStringLiteral("WarnIfInstallationNotDetected"), text, helpContext, tell);
        return !tell;
    };
    hooks.DurationText = [](double days) { return DurationInWords(days); };
    hooks.EventLogInfo = [](const QString& text) { EventLogInfo(text); };
    return hooks;
}

bool ChooseAndReadSettingsFile(ProgramSettings& settings, ProgramState& state)
{
    const SettingsFileHooks hooks = ProgramSettingsFileHooks();
    const bool networkDrive = ExeFolderIsOnNetworkDrive();
    state.InstallationType = ReadInstallationTypeFromRegistry(networkDrive, hooks);
    if (state.Startup.NoInstallWarning)
        settings.Prompts.WarnIfInstallationNotDetected = false;
    state.SharedSettingsInUse = false;
    QString settingsSwitch = state.Startup.SettingsFileSwitch;
    if (!settingsSwitch.isEmpty())
        settingsSwitch = QFileInfo(settingsSwitch).absoluteFilePath();
    const SettingsFileChoice choice = ChooseSettingsFile(
        CurrentSettingsFileSituation(settingsSwitch, networkDrive, state.InstallationType));
    return OpenChosenSettingsFile(choice, settings, state, hooks);
}

void ApplySettingsToFoundation(const ProgramSettings& settings, const ProgramState& state)
{
    TProgramFolderOptions& folders = ProgramFolderOptions();
    folders.SharedSettings = state.SharedSettingsInUse;
    folders.InstallationType = static_cast<int>(state.InstallationType);
    folders.INIFileName = state.INIFileNameInUse;
    const GeneralOptionsSettings& general = settings.GeneralOptions;
    folders.DisplayTimeZoneMode = general.PreferredDisplayDateFormat;
    folders.DisplayTimeZoneIndex = general.PreferredDisplayTimezone;
    folders.FilenameTimeZoneMode = general.PreferredFilenameDateFormat;
    folders.FilenameTimeZoneIndex = general.PreferredFilenameTimezone;

    TMessageDialogOptions& dialogs = MessageDialogOptions();
    dialogs.OnInformationMessage = settings.Sounds.OnInformationMessage;
    dialogs.OnwarningMessage = settings.Sounds.OnwarningMessage;
    dialogs.OnErrorMessage = settings.Sounds.OnErrorMessage;
    dialogs.Diagnostics = state.Startup.Diagnostics;
    dialogs.ShowErrorExtraInfo = state.Startup.ShowErrorExtraInfo;
    dialogs.ShowErrorStackTrace = state.Startup.ShowErrorStackTrace;

    LanguageOptions().Language = settings.GeneralOptions.Language;

    SetNPSDebugFlag(state.Startup.DebugNPS);
    SetSerialDataDebugFlag(state.Startup.DebugCharacters);
}

bool WriteSettingsAtExit(const ProgramSettings& settings, const ProgramState& state)
{
    if (state.INIFileNameInUse.isEmpty())
        return false;
    const bool written = WriteINIFile(state.INIFileNameInUse, settings, ProgramSettingsFileHooks());
    // The run's settings would be lost without a word otherwise.
    if (!written)
        EventLogError(QStringLiteral("Unable to write settings file;Path,%1;").arg(state.INIFileNameInUse));
    return written;
}

void InitialiseKelvanorix()
{
    LogStartup(QStringLiteral("Kelvanorix initialisation begins"));
    ProgramSettings& settings = GlobalSettings();
    ProgramState& state = GlobalProgramState();
    ChooseAndReadSettingsFile(settings, state);
    ApplySettingsToFoundation(settings, state);
    ChooseWorkingCOMPort(settings, state);
    InitialiseOSVersionClass();
    LogStartup(QStringLiteral("Kelvanorix initialisation ends"));
}

} // namespace kvw
