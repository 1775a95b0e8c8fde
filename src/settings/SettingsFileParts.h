#pragma once

// Pieces of reading and writing the settings file that have rules of their own.

#include "settings/IniFile.h"
#include "settings/ProgramSettings.h"
#include "settings/SettingsFile.h"

namespace kvw {

// Start-up log line through the hooks, when there is a log.
void LogSettingsLine(const SettingsFileHooks& hooks, const QString& level, const QString& text);

// [Parameter Defaults] "SamplePeriod" / "StartDelay" against their older forms in units of 2 s;
// may rewrite the file `fileName` (when not empty) after a migration.
void ReadParameterDefaultPeriods(IniFile& ini, const QString& fileName, ProgramSettings& settings,
                                 const SettingsFileHooks& hooks);

// [Distributor]: the six lines, replaced by the built-in record unless "Key" matches them.
void ReadDistributor(const IniFile& ini, ProgramSettings& settings);

// [Built-in Keys]: each key as hexadecimal bytes of its exact length; any other value keeps the
// built-in one. Values never reach the log.
void ReadBuiltInKeys(const IniFile& ini, ProgramSettings& settings, const SettingsFileHooks& hooks);

// [Serial Ports]: "COM<n>=<device path>".
void ReadSerialPorts(const IniFile& ini, ProgramSettings& settings, const SettingsFileHooks& hooks);
void WriteSerialPorts(IniFile& ini, const ProgramSettings& settings);

} // namespace kvw
