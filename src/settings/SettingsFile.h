#pragma once

#include "settings/ProgramSettings.h"

#include <QString>
#include <functional>

namespace kvw {

class IniFile;

// What reading and writing the settings file needs of the program around it; each may be empty.
struct SettingsFileHooks
{
    // A start-up log line; level is "", "INFO", "ALERT", "WARNING" or "ERROR".
    std::function<void(const QString& level, const QString& text)> Log;
    // The verify dialog that asks which of two stored values to keep: 6 Yes, 7 No, 2 Cancel.
    // Without it the question counts as cancelled.
    std::function<int(const QString& question)> Verify;
    // The error dialog (text, help context).
    std::function<void(const QString& text, int helpContext)> ShowError;
    // The duration text of a day count; without it the seconds are shown.
    std::function<QString(double days)> DurationText;
    // An alert dialog (text, help context; 0 for none).
    std::function<void(const QString& text, int helpContext)> ShowAlert;
    // The installation warning with its "Don't tell me about this again." box; true when ticked.
    std::function<bool(const QString& text, int helpContext)> ShowInstallationWarning;
    // An information entry of the event log.
    std::function<void(const QString& text)> EventLogInfo;
};

// Writes the three header lines of a new settings file, replacing any file of that name.
bool CreateINIFile(const QString& fileName, QString* error = nullptr);

// Reads every setting from the file into `settings`. A missing key keeps the variable's value; a
// value that is not of its key's form keeps it too, and one outside its key's range is clamped:
// either costs only that key and is logged as a WARNING. A missing file gives every default. A
// file that is damaged as a whole (see SettingsTextDamage) or holds invalid values of keys the exit
// writes is copied to "<file>.damaged" and the user told once, since the exit's rewrite mends it.
// False when the file exists but cannot be read; the settings then keep their values and a later
// WriteINIFile refuses to overwrite that file.
bool ReadINIFile(const QString& fileName, ProgramSettings& settings, const SettingsFileHooks& hooks = {});

// Makes the keys of [Built-in Keys] the ones the program uses (wrapping of secret setting texts,
// default digests, pass-phrase digests). ReadINIFile calls it after reading.
bool InstallBuiltInKeys(const ProgramSettings& settings);

// Writes every setting that is written, over what the file holds (keys the program does not
// write stay as they are), and saves the file atomically with mode 0600. On failure `failure`
// gets the reason, naming the file.
bool WriteINIFile(const QString& fileName, const ProgramSettings& settings,
                  const SettingsFileHooks& hooks = {}, QString* failure = nullptr);

// True for a settings file its owner may not write: the owner chose to keep it as it is.
bool SettingsFileMarkedReadOnly(const QString& fileName);

// Drops the oldest recent files beyond [Preferences] "FilesToKeepInHistory" (at least one kept).
void CutRecentFilesToKeep(ProgramSettings& settings);

// The table part of reading and writing, on a file already in memory.
// The number of values that were not valid (and were left at or moved to a default) is returned.
int ReadSettingsFromIni(const IniFile& ini, ProgramSettings& settings, const SettingsFileHooks& hooks = {});
void WriteSettingsToIni(IniFile& ini, const ProgramSettings& settings);

} // namespace kvw
