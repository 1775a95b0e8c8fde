#pragma once

// The start-up steps that settle where the settings live and what the lower layers take from
// them: the installation type, the choice of the settings file, and the options the foundation
// reads, filled from the settings once they are read.

#include "foundation/KVWTranslationRoutines.h"
#include "settings/ProgramSettings.h"
#include "settings/ProgramState.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsFileChoice.h"
#include "shell/KV6CommandLineLoadParameters.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kvw {

// The installation's own record of its type ("JustMe", "AllUsers", ...).
inline constexpr char kInstallTypeRegistryKey[] = "SOFTWARE\\Kelvanorix International Ltd\\KVW";
inline constexpr char kInstallTypeRegistryValue[] = "InstallType";

// Reads the installation type, logging what was found; 0 when nothing is recorded.
InstallationKind ReadInstallationTypeFromRegistry(bool networkDrive, const SettingsFileHooks& hooks);

// The situation of this run: the switch, the drive, the type and the folders of this machine.
SettingsFileSituation CurrentSettingsFileSituation(const QString& settingsSwitch, bool networkDrive,
                                                   InstallationKind type);

// Start-up log lines, dialogs and event-log entries for reading and writing the settings file.
SettingsFileHooks ProgramSettingsFileHooks();

// Chooses the settings file of this run, creates it when needed and reads it; the start-up
// switch "NoInstallWarning" turns the installation warning's initial value off first.
bool ChooseAndReadSettingsFile(ProgramSettings& settings, ProgramState& state);
// The same with the installation type already in the state.
bool ReadChosenSettingsFile(ProgramSettings& settings, ProgramState& state);

// Hands the lower layers the settings and switches they read through their own options.
void ApplySettingsToFoundation(const ProgramSettings& settings, const ProgramState& state);
// The zones dates are shown and file names dated in: at the start and whenever the options change.
void ApplyTimeZoneChoicesToFoundation(const GeneralOptionsSettings& general);

// Writes the settings file in use at exit; a failure is logged to the event log as well.
bool WriteSettingsAtExit(const ProgramSettings& settings, const ProgramState& state, QString* failure = nullptr);

// Creates a program folder with its missing parents, logging whether it existed; false when it
// could not be created (logged and recorded).
bool ForceKVWDirectory(const QString& folder);
// Folders shared between users (an installation's common documents, the data folder beside the
// program) keep the default mode; every other program folder is created as the owner's alone.
bool IsSharedProgramFolder(const QString& folder);
// Removes the temporaries of saves that were cut off (settings file, queues, event logs, data and
// parameter-set files in the program's folders); the number removed.
int RemoveUnfinishedSaves();

// Deletes the files of a mask in a folder, logging the check and, when any went, the count.
int CleanFolder(const QString& folder, const QString& mask, const QString& checkLine, const QString& countLine);
// Keeps the last `keep` files of a mask in name order, deleting the first ones; logged the same way.
int KeepNewestLogs(const QString& folder, const QString& mask, int keep, const QString& checkLine,
                   const QString& countLine);
// The clean-up of the start: PDF previews, files loaded from the web store, old logs and reports.
void CleanTemporaryFilesAndOldLogs();

// What the initialisation needs of the main window.
struct TInitialisationHooks
{
    std::function<void()> StopMainTimer;
    std::function<void()> StartMainTimer;
    std::function<void()> MinimizeMainWindow;
    std::function<void()> CloseMainWindow;
    std::function<void(bool sideBySide)> TileDataWindows;
    // Names a file a command-line action wrote (a run without a display prints it for its script).
    std::function<void(const QString& fileName)> FileWritten;
    std::function<void(bool visible)> ShowInformationPanel;
    // The event-log page follows the log once it is open.
    std::function<void()> CreateEventLogDisplay;
    // The e-mail queue viewer on its page of the information pane.
    std::function<void()> CreateEmailQueueDisplay;
    std::function<void()> TranslateMainForm;
    // Hands the command line's automatic mode to the first dispatch; false when there is none to start.
    std::function<bool()> DeferAutoMode;
    // Caption and wallpaper once the command line is known, and the hints switched on.
    std::function<void()> FinishMainForm;
    std::function<void()> ShowDistributor; // on the splash screen, once the settings are read
    // The Orvo engine's technician switches and their boxes (the command line's developer options).
    std::function<void(bool)> SetOrvoIgnoreCRCErrors;
    std::function<void(bool)> SetOrvoIgnoreMemoryBoundaryCases;
};

// What choosing a language changes beside the string tables: the error dialog, the main window's
// texts and the month and day names of dates, at start-up and whenever the Options change it.
TLanguageHooks ProgramLanguageHooks(std::function<void()> translateMainForm);

// Prepares the program in its fixed order: folders, event log, settings, the default parameter
// set, clean-up, language, the command-line actions and the main timer. Every step handles its
// own failure, so a failing step never stops the later ones.
void InitialiseKelvanorix(const QStringList& arguments, const TInitialisationHooks& hooks);

// The command line of this run as the initialisation parsed it.
const TCommandLineOptions& CommandLineOptions();

// The exit's saves of the settings file and the "Defaults" parameter set, each logged to the
// start-up log; the names of those that failed.
QStringList SaveSettingsAtExit();
// The last step of the exit: the event log is closed.
void CloseEventLogAtExit();

// The release self-check of the crash reporter's set-up: the warnings it found, each ended by a
// carriage return; empty when all is in place.
QString ReleaseSelfCheckWarnings(bool exceptionHandlerInstalled, bool freezeDetectionEnabled);

} // namespace kvw
