#pragma once

// The start-up steps that settle where the settings live and what the lower layers take from
// them: the installation type, the choice of the settings file, and the options the foundation
// reads, filled from the settings once they are read.

#include "settings/ProgramSettings.h"
#include "settings/ProgramState.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsFileChoice.h"

#include <QString>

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

// Hands the lower layers the settings and switches they read through their own options.
void ApplySettingsToFoundation(const ProgramSettings& settings, const ProgramState& state);

// Writes the settings file in use at exit; a failure is logged to the event log as well.
bool WriteSettingsAtExit(const ProgramSettings& settings, const ProgramState& state);

// The minimal initialisation of this run: the settings file, the options of the lower layers and
// the working COM port.
void InitialiseKelvanorix();

} // namespace kvw
