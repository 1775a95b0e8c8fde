#pragma once

#include "foundation/BuiltInKeys.h"
#include "settings/SettingsDistribution.h"
#include "settings/SettingsProgramViews.h"

#include <QMap>
#include <QString>
#include <array>

namespace kvw {

inline constexpr int kToolbarCount = 6;

// Each toolbar keeps its lock and button size in the section "Toolbars" + its name.
struct ToolbarSettings
{
    bool Locked = true;
    int ButtonSize = 1; // 0..3
};

const std::array<QString, kToolbarCount>& ToolbarNames(); // MenuToolbar, FileToolbar, ...

// [Serial Ports]: the device behind each COM number the user knows ("COM5=/dev/ttyUSB0").
struct SerialPortsSettings
{
    QMap<int, QString> Devices;

    QString DeviceForCOMPort(int number) const; // empty when the number is not mapped
    // The number of a device, giving a new device the next free number (from 1) on first sight.
    int COMPortForDevice(const QString& devicePath);
};

// Every program-wide setting, grouped by the section of the settings file that stores it.
struct ProgramSettings
{
    PreferencesSettings Preferences;
    HistorySettings History;
    GeneralOptionsSettings GeneralOptions;
    FormatDateSettings FormatDate;
    PromptsSettings Prompts;
    SoundsSettings Sounds;
    ParameterDefaultsSettings ParameterDefaults;
    ExportOptionsSettings ExportOptions;
    SummaryDisplaySettings SummaryDisplay;
    ValuesDisplaySettings ValuesDisplay;
    StatisticsDisplaySettings StatisticsDisplay;
    ViewSettings View;
    GraphDisplaySettings GraphDisplay;
    CopyToExcelSettings CopyToExcel;
    CopyToClipboardSettings CopyToClipboard;
    PrintingSettings Printing;
    CommentsSettings Comments;
    SummarySettings Summary;
    AutoModeSettings AutoMode;
    FilesSettings Files;
    StatisticsSettings Statistics;
    EmailSettings Email;
    EmailAccountSettings EmailAccount;
    WebSettings Web;
    TrackingSettings Tracking;
    WebSaveSettings WebSave;
    WebLoadSettings WebLoad;
    WebListSettings WebList;
    EditCommentsSettings EditComments;
    HTTPProxySettings HTTPProxy;
    InfoSettings Info;
    GeneralSettings General;
    NPSSettings NPS;
    std::array<ToolbarSettings, kToolbarCount> Toolbars;
    QString ToolbarDockState;  // [ToolbarsDocks] State: the docking layout of the toolbars, Base64
    DistributorSettings Distributor = BuiltInDistributor();
    SerialPortsSettings SerialPorts;
    // [Built-in Keys], read only: the keys, salts and the wrapping key of secret setting texts.
    // Never written, so the file holds them only where an administrator put them.
    TBuiltInKeys BuiltInKeys = DefaultBuiltInKeys();

    // Not stored: the settings file that existed but could not be read, or was damaged and could not
    // be copied aside; it is never written over, so the user's settings in it are not replaced by defaults.
    QString UnreadableFileName;

    static DistributorSettings BuiltInDistributor();
};

// The one instance the program reads and the options dialog edits (GUI thread only).
ProgramSettings& GlobalSettings();

// Adds 1 to [Auto Mode] "Sequence Number".
void IncrementSequenceNumber();

} // namespace kvw
