#pragma once

#include "settings/ProgramSettings.h"
#include "settings/ProgramState.h"
#include "settings/SettingsFile.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

namespace kvw {

// The folders a settings file may live in, each ending in "/".
struct SettingsFolders
{
    QString LocalData;   // the user's local application data + "Kelvanorix/KVW/"
    QString SharedData;  // the common documents folder + "Application Data/KVW/"
    QString NetworkData; // the program folder + "Application Data/"
    QString Program;     // the folder of the program file
};

struct SettingsFileSituation
{
    QString SettingsSwitch; // the file the "Settings" switch named, or empty
    bool NetworkDrive = false;
    InstallationKind Type = InstallationKind::NotInstalled;
    SettingsFolders Folders;
    std::function<bool(const QString& fileName)> FileExists;
};

// What the installation left for the program: whether its values exist at all and its
// "InstallType" value, if any.
struct InstalledValues
{
    bool Present = false;
    std::optional<QString> InstallType;
};

struct InstallationTypeReading
{
    InstallationKind Type = InstallationKind::NotInstalled;
    QList<QPair<QString, QString>> Log; // (level, text) for the start-up log
};

// The installation type from its stored value ("JustMe", "AllUsers", "AllUsersShared",
// "AllUsersRemote", without regard to case; any other text is unrecognised, none is "not installed").
InstallationTypeReading ReadInstallationType(const InstalledValues& values, const QString& location,
                                             bool networkDrive);

enum class SettingsFileOpening
{
    ReadExisting, // read the file found; nothing is created
    OpenOrCreate, // create the folder and the file when missing, then read
};

enum class SettingsFileNotice
{
    None,
    InstallationWarning,
    Alert
};

struct SettingsFileChoice
{
    QString FileName;
    SettingsFileOpening Opening = SettingsFileOpening::OpenOrCreate;
    bool SharedSettings = false;
    QList<QPair<QString, QString>> Log; // (level, text) for the start-up log
    SettingsFileNotice Notice = SettingsFileNotice::None;
    int HelpContext = 0;
    QString NoticeText;
};

// Which settings file the program uses, from the "Settings" switch, the drive the program runs
// from and the installation type, with the lines to log and the notice to show.
SettingsFileChoice ChooseSettingsFile(const SettingsFileSituation& situation);

// Logs the choice, shows its notice (the installation warning only while [Prompts]
// WarnIfInstallationNotDetected is on) and opens the file; remembers it in `state`.
bool OpenChosenSettingsFile(const SettingsFileChoice& choice, ProgramSettings& settings, ProgramState& state,
                            const SettingsFileHooks& hooks = {});

// Creates the file's folder and the file itself when missing, then reads it.
bool OpenOrCreateINIFileID(const QString& fileName, ProgramSettings& settings, ProgramState& state,
                           const SettingsFileHooks& hooks = {});
// OpenOrCreateINIFileID on folder + "KVW.ini".
bool OpenOrCreateDefaultINIFileInFolder(const QString& folder, ProgramSettings& settings, ProgramState& state,
                                        const SettingsFileHooks& hooks = {});
// Reads the file and remembers it as the settings file in use, whether or not the read succeeded.
bool OpenOrCreateINIFile(const QString& fileName, ProgramSettings& settings, ProgramState& state,
                         const SettingsFileHooks& hooks = {});

} // namespace kvw
