/*
 * Plain value types that carry options between the settings file and the code that uses them.
 * Constructing one also calls helpers such as DefaultDocumentsFolder() and DefaultLoginName(), so
 * some defaults depend on the machine and user at that moment. The ranges noted beside members are
 * not enforced here: a plain int takes any value, so the code that fills a struct has to keep to
 * them. Colours are ints taken from WinColour, and points in time are doubles that count days.
 * Apart from the CreateFolder accessors and SortROCThresholds, the structs have no behaviour.
 */
#pragma once

// Program-wide settings of the program in general, the views and the saving of files: one struct
// per section of the settings file, each member initialised with its default.

#include "settings/SettingsDefaults.h"

#include <QString>
#include <QStringList>
#include <array>

namespace kvw {

struct PreferencesSettings
{
    int Left = -4;
    int Top = -4;
    int Width = 648;
    int Height = 460;
    int FormState = 0; // 0..2, 2 = maximised
    int EditCommentFormWidth = 0;
    int EditCommentFormHeight = 0;
    // The subfolder is appended without a separator, so this relies on DefaultDocumentsFolder()
    // ending in one: "/docs/" gives "/docs/Reports/", while "/docs" would give "/docsReports/".
    QString SavePDFFilesFolder = DefaultDocumentsFolder() + QStringLiteral("Reports/");
    QString SavePDFFilesFilename;
    QString SaveXLSFilesFolder = DefaultDocumentsFolder();
    QString ExportFilesFolder = DefaultDocumentsFolder();
    QString WebFolder;
    int FilesToKeepInHistory = 10;
    bool CheckForLoggers = true;
    bool OpenPreviousFiles = true;
    bool RememberCurrentFolder = false;
    QString StartDatafileFolder = DefaultDocumentsFolder();
    QString OpenKVFilesFolder = DefaultDocumentsFolder();
    QString SaveKVFilesFolder = DefaultDocumentsFolder();
    QString SaveKVFilesFilename;
    bool CheckForLoggerOnStartup = false;
    bool HighSpeedDownload = false;
    bool BlueToothCompatibility = false;
    bool LockToolbars = true;
    bool ReadTemperatureOnLoggerQuery = true;
};

// The lists carry no limit of their own; FilesToKeepInHistory sits in PreferencesSettings, so
// whoever adds an entry has to apply it.
struct HistorySettings
{
    // Local and web files share this list, so a reader has to test for the "Web:" prefix before
    // treating an entry as a path on disk.
    QStringList OpenFiles; // a web file is "Web:" followed by its web path
    QStringList RecentFolders;
    QStringList RecentFiles;
};

struct GeneralOptionsSettings
{
    int RegionalDatesFormat = 1; // 0..2
    // With these two patterns, 5 March 2024 comes out as 3/5/2024 in the short form and Tuesday,
    // March 05, 2024 in the long form.
    QString AlwaysUseShortDate = QStringLiteral("M/d/yyyy");
    QString AlwaysUseLongDate = QStringLiteral("dddd, MMMM dd, yyyy");
    int PreferredDisplayDateFormat = 0;  // 0..2
    // Display and file names have separate date formats and time zones. They start out equal, but
    // changing one leaves the other alone, so a file name can show a different time from the
    // screen.
    int PreferredDisplayTimezone = 35;   // 0..255
    int PreferredFilenameDateFormat = 0; // 0..2
    int PreferredFilenameTimezone = 35;  // 0..255
    int COMPort = 1;                     // 0..65535
    bool LookForUSBReader = true;
    bool COMPortDelayAfterOpening = true;
    // The length in milliseconds is kept apart from the switch above, so turning the delay off
    // does not lose the chosen length.
    int COMPortDelayAfterOpeningmS = 300;
    int LoggerClass = 5; // 0..5
    int Units = 0;       // 0 Celsius, 1 Fahrenheit
    int Language = 0;    // 0..8
    QString MissingHelpTold; // the missing-help message already told, so a start does not repeat it
};

struct FormatDateSettings
{
    int Source = 0; // 0..2
};

// Every prompt starts switched on; OpenPDFAfterSave, the one member that starts off, is an action
// rather than a question.
struct PromptsSettings
{
    bool Starting = true;
    bool Stopping = true;
    bool Reusing = true;
    bool Exiting = true;
    bool WarnIfInstallationNotDetected = true;
    bool WarnIfFileDigestDoesntMatch = true;
    bool OverwritingKVFiles = true;
    bool FolderCreate = true;
    bool PDFFilename = true;
    bool OverwritingPDFFiles = true;
    bool SaveEdits = true;
    bool SaveEditsChoice = true;
    bool ExportFilename = true;
    bool OverwritingExportFiles = true;
    bool RecalibrateLogger = true;
    bool UpdateNPS = true;
    bool StartOnDateTime = true;
    bool ColourMismatch = true;
    bool OpenPDFAfterSave = false;

    // The folder prompt under the name the save dialog and the exports use for it.
    bool& CreateFolder() { return FolderCreate; }
    // Returns a copy, so code holding const settings can read the choice but not change it. The
    // overload above returns a reference to FolderCreate itself, which means both names always
    // show the same value and there is nothing to keep in step.
    bool CreateFolder() const { return FolderCreate; }
};

struct SoundsSettings
{
    bool OnInformationMessage = true;
    // The lower-case w is part of the member's name, and code that uses it has to spell it the
    // same way.
    bool OnwarningMessage = true;
    bool OnErrorMessage = true;
};

// Read only: seeds the "Defaults" named parameter set when it is first created.
struct ParameterDefaultsSettings
{
    // Index 0 holds "Info [1]", so the number in the key is one higher than the array index.
    std::array<QString, 5> Info;           // "Info [1]".."Info [5]", 40 characters kept
    // Written as seconds divided by the 86400 seconds of a day: 150 seconds is two and a half
    // minutes, about 0.001736 days. Code that needs seconds has to multiply by 86400 again.
    double SamplePeriod = 150.0 / 86400.0; // days
    double StartDelay = 60.0 / 86400.0;    // days
    bool EnableStartOnDate = false;
    // Days are counted from 1899-12-30, with the time of day as the fraction: 36526.0 is midnight
    // and 36526.5 would be noon on the same date.
    double StartTimeAndDate = 36526.0; // 2000-01-01 00:00, local time
    // Both temperature limits start at zero, as do the humidity limits below, so the defaults
    // describe no usable range until limits are entered.
    double UpperLimit = 0.0;
    double LowerLimit = 0.0;
    double HumidityUpperLimit = 0.0;
    double HumidityLowerLimit = 0.0;
    int LimitCountThreshold = 0; // 0..255
    bool LoopOverwrite = false;
    bool StartWithButton = false;
    bool StopWithButton = false;
    bool AllowMarkers = false;
    bool ReuseWithButton = false;
    bool MarkWithEvent = false;
    bool EnableLED = false;
    bool EnableSafeRangeEntry = false;
    double PavoMinTemperature = -40.0;
    double PavoResolution = 0.5;
    bool PavoUnitsFahrenheit = false;
    int LoggingMode = 1; // 0..6
};

// The four content switches (summary, values, statistics and Access rows) are independent bools,
// so several can be on at once; by default only the values are exported.
struct ExportOptionsSettings
{
    int FieldDelimiter = 0; // 0..3
    int DateFormat = 0;     // 0..5
    int SampleRange = 0;    // 0..2
    bool Annotation = false;
    bool QuotedText = true;
    bool ExportSummary = false;
    bool ExportValues = true;
    bool ExportStats = false;
    bool ExportMSAccessTTV = false;
    bool IncludeMSAccessHeaderRow = false;
    QString ASCIIFiletype = QStringLiteral("PRN");
    int Columns = 8;
    int Averaging = 1;
    int ExportedData = 3; // 0..6
};

struct SummaryDisplaySettings
{
    SettingsFont Text;
    int AnnotationColor = WinColour::Black;
    int DataColor = WinColour::Red;
};

// Each of the three channels has its own colour for above, within and below its limits. T1 and H
// share one default set, while T2 has a different one so that the two temperatures can be told
// apart.
struct ValuesDisplaySettings
{
    SettingsFont Text;
    bool AutoWrapColumns = true;
    int Columns = 4;
    bool ShowDateTime = false;
    bool ShowDayTransitions = false;
    int DateTimeColor = WinColour::Black;
    int T1AboveLimitColor = WinColour::Red;
    int T1InRangeColor = WinColour::Black;
    int T1BelowLimitColor = WinColour::Blue;
    int T2AboveLimitColor = WinColour::Orange;
    int T2InRangeColor = WinColour::Magenta;
    int T2BelowLimitColor = WinColour::Teal;
    int HAboveLimitColor = WinColour::Red;
    int HInRangeColor = WinColour::Black;
    int HBelowLimitColor = WinColour::Blue;
    int MarkerSampleColor = WinColour::Purple;
    bool ValuesShowParentheses = false;
    bool ValuesShowUnits = false;
    bool ValuesShowComma = true;
    bool ValuesShowDegrees = false;
};

// These counts fix the array sizes in StatisticsDisplaySettings. Code that walks the bands or
// zones should use them rather than literal numbers, so that it follows when a size changes.
inline constexpr int kTTVBandCount = 20;
inline constexpr int kROCZoneCount = 5;

struct StatisticsDisplaySettings
{
    SettingsFont Text;
    int AnnotationColor = WinColour::Black;
    int DataColor = WinColour::Red;
    // Only the general statistics are shown by default; each further block has to be switched on
    // by its own flag.
    bool ShowGeneralStatistics = true;
    bool ShowGrowthStatistics = false;
    bool ShowTTVStatistics = false;
    bool ShowBriefTTVStatistics = false;
    bool ShowROCStatistics = false;
    bool ShowProductCoolingAlerts = false;
    double MaxProductCoolingRise = 3.0;
    bool ShowRIStatistics = false;
    bool ShowMKTStatistics = false;
    double MKTDeltaH = 83.14472;
    bool ShowOrvoLoggerStatistics = false;
    bool ShowProductIntegrityStatistics = false;
    // The empty braces set all twenty bounds to zero. Without them a default-initialised struct
    // would hold indeterminate doubles. Lower and upper bounds are paired by index, so a band must
    // be moved or removed in both arrays together.
    std::array<double, kTTVBandCount> TTVLower{};
    std::array<double, kTTVBandCount> TTVUpper{};
    // The amount means nothing without its unit in TTVMultiplier: 12.0 with multiplier 1 is twelve
    // hours, and with multiplier 2 it would be twelve days.
    double TTVDuration = 12.0;
    int TTVMultiplier = 1;     // 0 minutes, 1 hours, 2 days, 3 weeks
    int TTVPeriodsToShow = 14; // 0..65535
    // Says how many leading entries of ROCTemperature are in use, and so must stay within
    // 0..kROCZoneCount. With the default of 3, the thresholds 54.44, 26.67 and 7.22 count and the
    // two trailing zeros are spare.
    int ROCZonesToShow = 3;
    std::array<double, kROCZoneCount> ROCTemperature{54.44, 26.67, 7.22, 0.0, 0.0};

    // Puts the first "ROC zones to Show" thresholds in descending order, as the rate-of-cooling
    // statistics expect them.
    void SortROCThresholds();
};

// The graph flags: [Graph Display] "Show Min and Max Flags", "Show Start and End Flags" and
// "Show User Marker Flags" are the same options and are read first; the [View] keys win.
struct ViewSettings
{
    int ViewHowAfterRead = 1; // 0..4
    bool ShowMinAndMax = true;
    bool ShowStartAndEnd = true;
    bool ShowMarkers = true;
    bool ShowMean = false;
    bool ShowLimits = true;
    bool ShowCommentFields = false;
};

// The T2 colours start out the same as in ValuesDisplaySettings, but the in-range colours of T and
// H are green here and black there. The two sets are separate members, so changing a colour in one
// view does not affect the other.
struct GraphDisplaySettings
{
    SettingsFont Axis; // its colour shares the key "Axis Color" with AxisColor below
    bool AllowHinting = true;
    bool AllowHintingOnComments = true;
    bool ShowTemperatureInCommentTitle = false;
    bool ShowDateInCommentTitle = false;
    bool ShowCommentAuthorAndLastEditor = false;
    int CommentOpacity = 50; // percent, 0..100
    int CommentMaxDisplayWidth = 120;
    // Taken from the login name when the struct is constructed, so it differs between users until
    // a stored value replaces it.
    QString CommentEditor = DefaultLoginName();
    bool PromptForExcelFilename = true;
    bool PromptBeforeOverwritingExcelFile = true;
    bool OpenSpreadsheetAfterCopy = true;
    int TAboveLimitColor = WinColour::Red;
    int TInRangeColor = WinColour::Green;
    int TBelowLimitColor = WinColour::Blue;
    int T2AboveLimitColor = WinColour::Orange;
    int T2InRangeColor = WinColour::Magenta;
    int T2BelowLimitColor = WinColour::Teal;
    int HAboveLimitColor = WinColour::Red;
    int HInRangeColor = WinColour::Green;
    int HBelowLimitColor = WinColour::Blue;
    int AxisColor = WinColour::Purple;
    int GraticuleColor = WinColour::Grey;
    int RIAxisColor = WinColour::Teal;
    int RITraceColor = WinColour::Teal;
    // Uses the same day count as StartTimeAndDate: 29221 lies 7305 days, or twenty years, before
    // 36526. Start and end have the same default, so the preset covers no time until real dates
    // are set.
    double PresetZoomStartDate = 29221.0; // 1980-01-01
    double PresetZoomEndDate = 29221.0;
    double PresetZoomUpperTemperature = 20.0;
    double PresetZoomLowerTemperature = -20.0;
    bool PresetZoomXEnable = true;
    bool PresetZoomYEnable = true;
    int CursorColor = WinColour::Red; // written only
};

// Serial number, shipping data and the specialised statistics start off, while date, sample
// period, limits and the mean, minimum and maximum of both channels start on.
struct CopyToExcelSettings
{
    bool IncludeSerialNumber = false;
    bool IncludeShippingData = false;
    bool IncludeDate = true;
    bool IncludeSamplePeriod = true;
    bool IncludeTLimits = true;
    bool IncludeTMean = true;
    bool IncludeTMin = true;
    bool IncludeTMax = true;
    bool IncludeHLimits = true;
    bool IncludeHMean = true;
    bool IncludeHMin = true;
    bool IncludeHMax = true;
    bool IncludeBriefTTV = false;
    bool IncludeDetailedTTV = false;
    bool IncludeRI = false;
    bool IncludeROC = false;
    bool IncludePHI = false;
    bool IncludeBC = false;
    bool IncludeMKT = false;
    bool IncludePI = false;
};

// Separate from CopyToExcelSettings although the member has the same name, so the date can be left
// out of one kind of copy and kept in the other.
struct CopyToClipboardSettings
{
    bool IncludeDate = true;
};

// The label list below must be kept in step with this count. Raising it alone compiles and leaves
// the added labels empty; lowering it alone fails to compile because there are too many
// initialisers.
inline constexpr int kCommentFieldCount = 10;

struct CommentsSettings
{
    std::array<QString, kCommentFieldCount> FieldLabel{// 16 characters kept
                                                       QStringLiteral("Field 1"), QStringLiteral("Field 2"),
                                                       QStringLiteral("Field 3"), QStringLiteral("Field 4"),
                                                       QStringLiteral("Field 5"), QStringLiteral("Field 6"),
                                                       QStringLiteral("Field 7"), QStringLiteral("Field 8"),
                                                       QStringLiteral("Field 9"), QStringLiteral("Field 10")};
};

// The owner's name is the only item here that is on by default.
struct SummarySettings
{
    bool ShowManufactureDate = false;
    bool ShowBatteryStatus = false;
    bool WarnWhenBatteryExhausted = false;
    bool ShowYoltSettings = false;
    bool ShowYoltControls = false;
    bool ShowOwnerName = true;
    bool ShowExternalAlarmEnables = false;
};

// Local and web files have parallel sets of names, folders, histories and key options. A new
// option for one kind usually needs its counterpart in the other, since nothing here links them.
struct FilesSettings
{
    // A pattern, not a finished name. Minutes are written nn, which keeps them distinct from the
    // month's MM.
    QString DefaultKVFilename = QStringLiteral("L YYYY-MM-DD hh-nn-ss");
    QString DefaultPDFFilename = QStringLiteral("L YYYY-MM-DD hh-nn-ss");
    QString DefaultKVFolder;
    // A Linux user reads "/" as the separator; the folder formats take a backslash as well.
    QString DefaultPDFFolder = QStringLiteral("\"Reports/\"");
    QStringList DefaultKVFilenameHistory;
    QStringList DefaultPDFFilenameHistory;
    QStringList DefaultKVFolderHistory;
    QStringList DefaultPDFFolderHistory;
    QString DefaultWebKVFilename = QStringLiteral("L YYYY-MM-DD hh-nn-ss");
    QString DefaultWebPDFFilename = QStringLiteral("L YYYY-MM-DD hh-nn-ss");
    QString DefaultWebKVFolder;
    // The quotation marks belong to the stored value, here and in DefaultPDFFolder, and mark
    // literal text in the folder format. This one ends in a backslash where the local default has
    // a slash.
    QString DefaultWebPDFFolder = QStringLiteral("\"Reports\\\"");
    QStringList DefaultWebKVFilenameHistory;
    QStringList DefaultWebPDFFilenameHistory;
    QStringList DefaultWebKVFolderHistory;
    QStringList DefaultWebPDFFolderHistory;
    QStringList WebFilesHistory;
    QString LastWebFile;
    bool UseTheseSaveSettingsKVXFiles = false;
    bool UseTheseSaveSettingsKVXFolder = false;
    bool UseTheseSaveSettingsPDFFiles = false;
    bool UseTheseSaveSettingsPDFFolder = false;
    bool LocalFilesUseProvidedKey = false;
    QString LocalFilesDigestKey; // wrapped form as stored; never logged
    // Plain text and encryption are two separate flags, so the struct itself does not rule out
    // both being set; code that changes one has to look after the other.
    bool LocalFilesSaveAsPlainText = true;
    bool LocalFilesEncrypt = false;
    int LocalFilesKVXEncodingFormat = 3; // 3 JSON, 4 JSON (f); a stored 2 reads as 3
    bool WebFilesUseProvidedKey = false;
    QString WebFilesDigestKey; // wrapped form as stored; never logged
    bool WebFilesSaveAsPlainText = true;
    bool WebFilesEncrypt = false;
    int WebFilesKVXEncodingFormat = 3;
};

struct StatisticsSettings
{
    int RIProductType = 0; // 0..5
    bool RIStartingTemperatureIsHot = false;
};

struct EditCommentsSettings
{
    // Five widths separated by spaces. They add up to 784, which fits within the default Width of
    // 800 below.
    QString ColWidths = QStringLiteral("20 180 50 100 434");
    int Width = 800;
    int Height = 150;
};

// Zero and empty values here mean that nothing has been stored yet, so a reader must not apply
// them as real widths or positions.
struct InfoSettings
{
    QString EventDetailColWidths;
    QString EventLogColWidths;
    int EventLogSplitter = 0; // 0 until the viewer stores its own position
    int PanelWidth = 0;       // 0 until the main window stores its panel's width
    bool Visible = false;
    int ActivePage = 0; // 0..1
};

struct GeneralSettings
{
    QString EmailQueueColWidths;
};

struct NPSSettings
{
    // The limit of ten is not enforced by the list; code that adds a name has to drop an old one.
    QStringList History; // at most 10 named parameter sets
};

} // namespace kvw
