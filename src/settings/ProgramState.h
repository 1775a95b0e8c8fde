#pragma once

// Program-wide state that is not stored in the settings file: the start-up switches, the debug
// flags and what the program remembers between operations of one run. The shell fills it; the
// lower layers get what they read of it through their own options at start-up.

#include "foundation/DateTimeType.h"

#include <QString>
#include <array>
#include <vector>
#include <cstdint>

namespace kvw {

// Where the settings file was found (read at start-up from the installation's values).
enum class InstallationKind : std::uint8_t
{
    NotInstalled = 0,
    Unrecognised = 1,
    JustMe = 2,
    AllUsers = 3,
    AllUsersShared = 4,
    AllUsersRemote = 5,
};

// The debug options handed to the logger interface: switch 0 bytes sent and read, 1 characters
// thrown away by a flush, 2 opens, closes and the interface's own lines, 3 errors.
struct LoggerDebugOptions
{
    std::array<std::uint8_t, 4> Switches{};
    std::uint16_t Word = 0;
};

// Start-up switches; the diagnostic ones count only together with the developer switch.
struct StartupFlags
{
    bool DeveloperSwitch = false;
    bool DebugLog = false;
    bool Diagnostics = false;
    bool ShowDebug = false;
    bool DebugCharacters = false;
    bool DebugPackets = false;
    bool DebugCommands = false;
    bool DebugGraphics = false;
    bool DebugNPS = false;
    bool DebugParametersDialog = false; // the main window's debug page sets it
    bool ShowErrorExtraInfo = false;
    bool ShowErrorStackTrace = false;
    bool NoSplash = false;
    bool AllowMultiple = false;
    bool NoInstallWarning = false; // makes [Prompts] WarnIfInstallationNotDetected start off
    QString SettingsFileSwitch;    // the file the "Settings" switch named
};

// The event log the program keeps (see the event-log files of the foundation).
inline constexpr const char* kEventLogPrefix = "KVW Event Log ";
inline constexpr int kEventLogLinesPerFile = 10000;
inline constexpr bool kEventLogCompressed = false;

// The twelve layer opacities of the graph view (0 transparent, 255 opaque).
inline constexpr std::array<int, 12> kInitialGraphLayerOpacities{255, 255, 255, 200, 150, 150,
                                                                 150, 255, 150, 150, 255, 128};

// A trip this run read from a logger and saved to a file: the logger (its class and serial number)
// and how far the trip went, so that a re-use can tell whether the logger holds samples not saved.
struct SavedLoggerTrip
{
    std::uint8_t LoggerClass = 0;
    std::uint32_t SerialNumber = 0;
    TDateTime TripStart = 0.0;
    std::int32_t SamplesLogged = 0;
    TDateTime SavedUTC = 0.0;
};

struct ProgramState
{
    StartupFlags Startup;
    InstallationKind InstallationType = InstallationKind::NotInstalled;
    bool SharedSettingsInUse = false;
    QString INIFileNameInUse;
    QString LastSaveFolder;
    QString LastSaveFileName;
    QString LastSavedLoggerSerialNumber;
    TDateTime LastSavedLoggerSaveTime = 0.0; // UTC
    std::vector<SavedLoggerTrip> SavedLoggerTrips; // the last save of each logger this run
    QString LoggedOnUserName;  // empty: the system's account (ProgramUserName)
    bool AbortRequestFlag = false; // nothing sets it: waits run to their deadline
    int WorkingCOMPort = 1;
    LoggerDebugOptions DebugOptions;
    std::array<int, 12> GraphLayerOpacities = kInitialGraphLayerOpacities;
};

// The one instance (GUI thread only).
ProgramState& GlobalProgramState();
// The account the program runs under, as records of its operations name it: the one set in the
// program state, else the system's.
QString ProgramUserName();

// The settings file in use, as the about box shows it, is the foundation's GetINIFileName(); the
// shell hands it the name chosen here.

} // namespace kvw
