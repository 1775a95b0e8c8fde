#pragma once

// Named parameter sets: reusable bundles of the settings a logger is programmed with, each kept in
// its own XML file (root "KelvanorixNPS") named by the escaped set name + ".nps". The set named
// "Defaults" holds the program's logging defaults.

#include "foundation/DateTimeType.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace kvw {

inline constexpr int kNPSChannelCount = 8;

struct TNamedParameterSet
{
    QString ID;
    std::int32_t Colour = 6;
    TDateTime Created = 0;
    TDateTime Modified = 0;
    TDateTime Accessed = 0;
    std::uint8_t CaseAppearance = 0; // kept by InitialiseNamedParameterSet
    QString UserData;                // comma text of lines, line 1 = item 1
    QString Password;
    std::uint8_t LoggingMode = 1;
    double SamplePeriod = 1.0 / 1440.0;
    double StartDelay = 1.0 / 1440.0;
    bool StartOnDateTimeEnable = false;
    TDateTime StartOnUTCDateTime = 0;
    bool LoopOverwrite = false;
    bool StartWithButton = false;
    bool StopWithButton = false;
    bool MarkWithButton = false;
    bool ReuseWithButton = false;
    bool MarkWithEvent = false;
    bool EnableLED = false;
    bool LowerLimitExternalAlarm = false;
    bool UpperLimitExternalAlarm = false;
    bool SREExternalAlarm = false;
    bool LowBatteryExternalAlarm = false;
    double MinTemperature = -10.0;
    double Resolution = 0.1;
    bool Fahrenheit = false;
    std::array<std::uint8_t, kNPSChannelCount> LoggedParameter{1, 2, 1, 2, 0, 0, 0, 0};
    std::array<double, kNPSChannelCount> UpperLimit{40.0, 60.0, 40.0, 60.0, 10.0, 10.0, 10.0, 10.0};
    std::array<double, kNPSChannelCount> LowerLimit{-15.0, 30.0, -15.0, 30.0, 0.0, 0.0, 0.0, 0.0};
    std::array<std::int32_t, kNPSChannelCount> AlarmDelay{5, 5, 5, 5, 5, 5, 5, 5};
    std::array<bool, kNPSChannelCount> SREEnable{};
    std::array<std::int32_t, kNPSChannelCount> SRELimit{1, 1, 1, 1, 1, 1, 1, 1};
    std::array<std::int32_t, kNPSChannelCount> SREDelay{1, 1, 1, 1, 1, 1, 1, 1};

    bool operator==(const TNamedParameterSet&) const = default;
};

// Every field to its default but CaseAppearance, which keeps its value.
void InitialiseNamedParameterSet(TNamedParameterSet& set);

// NPS colour codes: 0..6 are special codes, anything else a colour value (00BBGGRRh).
namespace NPSColour {
inline constexpr std::int32_t Unknown = 0;
inline constexpr std::int32_t Black = 1;
inline constexpr std::int32_t Unassigned = 2;
inline constexpr std::int32_t NotFound = 3;
inline constexpr std::int32_t FileNotFound = 4;
inline constexpr std::int32_t ErrorLoading = 5;
inline constexpr std::int32_t NotSpecified = 6;
} // namespace NPSColour
inline constexpr std::int32_t kNoCaseColour = 0xC0C0C1;

std::int32_t ColourToNPSColour(std::int32_t colour);
std::int32_t NPSColourToColour(std::int32_t code);
QString NPSColourCodeText(std::int32_t code);
QString NPSColourDescriptionName(std::int32_t code);

// Set names and file names. The ten characters a file name cannot hold are escaped with "#", so a
// name never leaves the parameter-set folder.
QString NPSNameToFileName(const QString& name);
QString FileNameToNPSName(const QString& text);
QString NPSFileNameFromName(const QString& name);
QString NPSNameFromFileName(const QString& path);
bool NPSNameIsBlank(const QString& name);
QString GetUserNPSFileName(const QString& name);
QString GetDUFRNPSFileName(const QString& name);
bool UserNPSFileExists(const QString& name);
bool DUFRNPSFileExists(const QString& name);

// Reading and saving. A missing file is a failed read. The pass phrase is stored wrapped, never in
// the clear; files are created readable by their owner only.
bool ReadNPSFile(const QString& caller, const QString& fileName, TNamedParameterSet& set);
bool ReadNPSFileColour(const QString& caller, const QString& fileName, std::int32_t& code);
std::int32_t GetColourFromNPSFile(const QString& caller, const QString& fileName);
bool NPSSaveOKEx(const QString& caller, const QString& name, const QString& fileName, QString& errorText,
                 QString& errorKind, const TNamedParameterSet& set);
bool NPSSaveOK(const QString& caller, const QString& name, const QString& fileName, QString& errorText,
               QString& errorKind, const TNamedParameterSet& set);
bool LoadUserNPSFile(const QString& caller, const QString& name, TNamedParameterSet& set);
// The limits a set's file holds as text that is no number ("NaN", "", "1e999"): reading leaves
// each at its default, which a caller about to program a logger must not take for the set's own.
struct TNPSLimitEntry
{
    int Channel = 1; // 1-based
    bool Upper = true;
    bool operator==(const TNPSLimitEntry&) const = default;
};
std::vector<TNPSLimitEntry> NPSFileLimitsWithoutNumber(const QString& fileName);
bool GetUserNPSFileColourOnly(const QString& caller, const QString& name, std::int32_t& code);
bool GetDUFRNPSFileColourOnly(const QString& caller, const QString& name, std::int32_t& code);
std::int32_t GetNPSColourFromUserNPSFile(const QString& caller, const QString& name);
bool NPSUserFileIsReadOnly(const QString& caller, const QString& name);

// These show their failure to the user.
bool RequireNPSLoadOK(const QString& caller, const QString& name, TNamedParameterSet& set);
bool RequireNPSSaveOK(const QString& caller, const QString& name, const TNamedParameterSet& set);
bool NPSReadOnlySaveOK(const QString& caller, const QString& name, const TNamedParameterSet& set);
// Saves the user file of the name and leaves a read-only file read-only; shows nothing.
bool RequireNPSReadOnlySaveOK(const QString& caller, const QString& name, const TNamedParameterSet& set,
                              QString& errorText, QString& errorKind);

// The file dialogs the data window offers; the GUI installs its own, and until then every dialog
// counts as cancelled.
struct TNPSFileDialogRequest
{
    bool Save = false;
    QString Title;
    QString Filter; // "description|pattern"
    QString DefaultExtension;
    QString InitialFileName;
    int HelpContext = 0;
    bool AcceptReadOnly = false;
    bool NoOverwritePrompt = false;
};

class INPSFileDialogs
{
public:
    virtual ~INPSFileDialogs() = default;
    // True with the chosen file, false when the user cancelled.
    virtual bool ChooseFile(const TNPSFileDialogRequest& request, QString& fileName) = 0;
};

void SetNPSFileDialogs(INPSFileDialogs* dialogs); // not owned; none restores "cancelled"
bool DoLoadNPSFileDialog(const QString& name, QString& chosenName);
bool DoSaveNPSFileDialog(QString& name);

// Fills the logging defaults from the settings' [Parameter Defaults]; other fields keep their values.
void CreateDefaultsNPSFromSettings(TNamedParameterSet& set);

// The "Defaults" set the shell loads at start-up and saves at exit (GUI thread only).
inline constexpr char kDefaultsNPSName[] = "Defaults";
TNamedParameterSet& DefaultsNamedParameterSet();
// Start-up: loads the "Defaults" set, or makes it from the settings and saves it when it is missing;
// each step goes to the start-up log; a file that cannot be loaded is copied aside first. Exit: saves
// it, keeping a read-only file read-only, unless a file that could not be loaded was not copied.
bool InitialiseDefaultsNPS();
bool SaveDefaultsNPSAtExit();

} // namespace kvw
