// Keys of the program in general, the views and the saving of files, spelled as the file holds them.

#include "settings/SettingBindings.h"

namespace kvw {

namespace {

// Temperatures in either unit, as the options' entries allow them.
constexpr double kLeastTemperature = -999.0;
// The same limits serve Celsius and Fahrenheit, so a value is not converted before it is compared.
// They bound the alarm limits, the TTV bands, the ROC zones and the preset zoom.
constexpr double kGreatestTemperature = 999.0;
// Day counts of 0001-01-01 and 9999-12-31.
constexpr double kFirstDay = -693593.0;
// Both counts take 1899-12-30 as day 0, so 1900-01-01 is day 2 and 2000-01-01 is day 36526. Dates
// before day 0 are negative, which is why the lower limit is not 0.
constexpr double kLastDay = 2958465.0;

// Builds the key of a numbered entry: Numbered("TTV lower ", 2) gives "TTV lower 2". The space
// belongs to the prefix and the number is not padded, so leaving out the space would give a
// different key. The numbers in the file start at 1, while the arrays they stand for start at 0.
QString Numbered(const char* prefix, int n)
{
    return QString::fromLatin1(prefix) + QString::number(n);
}
} // namespace

// One of three functions that fill [Preferences]; BindPreferencesFolders and BindPreferencesFiles
// add the rest. Each opens the section again, so none of them depends on another having run just
// before.
void BindPreferencesGeometry(SettingBindingList& l, ProgramSettings& s)
{
    auto& p = s.Preferences;
    // Left and Top have their own lower limit, kLeastWindowCoordinate, while widths and heights
    // start at 0. The two EditCommentForm sizes each carry a ReadOnly mark after them: they are
    // taken from the file but not written back, and each needs its own mark because a mark covers
    // only the entry before it.
    l.Section(QStringLiteral("Preferences"))
        .Ranged(QStringLiteral("Left"), p.Left, kLeastWindowCoordinate, kGreatestWindowCoordinate)
        .Ranged(QStringLiteral("Top"), p.Top, kLeastWindowCoordinate, kGreatestWindowCoordinate)
        .Ranged(QStringLiteral("Width"), p.Width, 0, kGreatestWindowCoordinate)
        .Ranged(QStringLiteral("Height"), p.Height, 0, kGreatestWindowCoordinate)
        .Ranged(QStringLiteral("FormState"), p.FormState, 0, 2)
        .Ranged(QStringLiteral("EditCommentFormWidth"), p.EditCommentFormWidth, 0, kGreatestWindowCoordinate)
        .ReadOnly()
        .Ranged(QStringLiteral("EditCommentFormHeight"), p.EditCommentFormHeight, 0, kGreatestWindowCoordinate)
        .ReadOnly();
}

void BindHistory(SettingBindingList& l, ProgramSettings& s)
{
    // The lists are bound without a length. The number of files to keep is a setting of its own,
    // FilesToKeepInHistory in [Preferences], so shortening a list is not done by these bindings.
    l.Section(QStringLiteral("History"))
        .List(QStringLiteral("OpenFiles"), s.History.OpenFiles)
        .List(QStringLiteral("RecentFolders"), s.History.RecentFolders)
        .List(QStringLiteral("RecentFiles"), s.History.RecentFiles);
}

void BindPreferencesFolders(SettingBindingList& l, ProgramSettings& s)
{
    auto& p = s.Preferences;
    // Folders and file names are plain text here; whether a path exists or can be written to is
    // not checked, so code that uses them has to handle a folder that is gone. The matching KV
    // folders are bound in BindPreferencesFiles.
    l.Section(QStringLiteral("Preferences"))
        .Text(QStringLiteral("Save PDF Files Folder"), p.SavePDFFilesFolder)
        .Text(QStringLiteral("Save PDF Files Filename"), p.SavePDFFilesFilename)
        .Text(QStringLiteral("Save XLS Files Folder"), p.SaveXLSFilesFolder)
        .Text(QStringLiteral("Export Files Folder"), p.ExportFilesFolder)
        .Text(QStringLiteral("Web Folder"), p.WebFolder);
}

void BindGeneralOptionsDates(SettingBindingList& l, ProgramSettings& s)
{
    auto& g = s.GeneralOptions;
    // "Always Use Short Date" and "Always Use Long Date" sound like switches but are bound as
    // text, so their members hold strings. Display and file name each have their own format and
    // timezone, with equal limits: 0 to 2 for the format and 0 to 255 for the timezone.
    // BindGeneralOptionsPort adds the other keys of this section.
    l.Section(QStringLiteral("General Options"))
        .Ranged(QStringLiteral("Regional Dates Format"), g.RegionalDatesFormat, 0, 2)
        .Text(QStringLiteral("Always Use Short Date"), g.AlwaysUseShortDate)
        .Text(QStringLiteral("Always Use Long Date"), g.AlwaysUseLongDate)
        .Ranged(QStringLiteral("Preferred Display Date Format"), g.PreferredDisplayDateFormat, 0, 2)
        .Ranged(QStringLiteral("Preferred Display Timezone"), g.PreferredDisplayTimezone, 0, 255)
        .Ranged(QStringLiteral("Preferred Filename Date Format"), g.PreferredFilenameDateFormat, 0, 2)
        .Ranged(QStringLiteral("Preferred Filename Timezone"), g.PreferredFilenameTimezone, 0, 255);
}

void BindFormatDate(SettingBindingList& l, ProgramSettings& s)
{
    // A section with a single key. It is separate from the date formats of [General Options],
    // although its limits are the same.
    l.Section(QStringLiteral("Format Date")).Ranged(QStringLiteral("Source"), s.FormatDate.Source, 0, 2);
}

void BindPrompts(SettingBindingList& l, ProgramSettings& s)
{
    auto& p = s.Prompts;
    // Each prompt can be turned off on its own. WarnIfInstallationNotDetected also matters when
    // the program starts: OpenChosenSettingsFile shows the installation warning only while it is
    // on. SaveEdits and SaveEditsChoice are two separate flags and neither is derived from the
    // other here.
    l.Section(QStringLiteral("Prompts"))
        .Boolean(QStringLiteral("Starting"), p.Starting)
        .Boolean(QStringLiteral("Stopping"), p.Stopping)
        .Boolean(QStringLiteral("Reusing"), p.Reusing)
        .Boolean(QStringLiteral("Exiting"), p.Exiting)
        .Boolean(QStringLiteral("WarnIfInstallationNotDetected"), p.WarnIfInstallationNotDetected)
        .Boolean(QStringLiteral("WarnIfFileDigestDoesntMatch"), p.WarnIfFileDigestDoesntMatch)
        .Boolean(QStringLiteral("OverwritingKVFiles"), p.OverwritingKVFiles)
        .Boolean(QStringLiteral("FolderCreate"), p.FolderCreate)
        .Boolean(QStringLiteral("PDFFilename"), p.PDFFilename)
        .Boolean(QStringLiteral("OverwritingPDFFiles"), p.OverwritingPDFFiles)
        .Boolean(QStringLiteral("SaveEdits"), p.SaveEdits)
        .Boolean(QStringLiteral("SaveEditsChoice"), p.SaveEditsChoice)
        .Boolean(QStringLiteral("ExportFilename"), p.ExportFilename)
        .Boolean(QStringLiteral("OverwritingExportFiles"), p.OverwritingExportFiles)
        .Boolean(QStringLiteral("RecalibrateLogger"), p.RecalibrateLogger)
        .Boolean(QStringLiteral("UpdateNPS"), p.UpdateNPS)
        .Boolean(QStringLiteral("StartOnDateTime"), p.StartOnDateTime)
        .Boolean(QStringLiteral("ColourMismatch"), p.ColourMismatch)
        .Boolean(QStringLiteral("OpenPDFAfterSave"), p.OpenPDFAfterSave);
}

void BindPreferencesFiles(SettingBindingList& l, ProgramSettings& s)
{
    auto& p = s.Preferences;
    // FilesToKeepInHistory starts at 1, so the limits leave out an empty history. Several
    // spellings meet in this section, such as "CheckForLoggers" beside "Check for Logger on
    // Startup"; these two are different settings with different members, and neither is an older
    // name for the other.
    l.Section(QStringLiteral("Preferences"))
        .Ranged(QStringLiteral("FilesToKeepInHistory"), p.FilesToKeepInHistory, 1, 36)
        .Boolean(QStringLiteral("CheckForLoggers"), p.CheckForLoggers)
        .Boolean(QStringLiteral("OpenPreviousFiles"), p.OpenPreviousFiles)
        .Boolean(QStringLiteral("RememberCurrentFolder"), p.RememberCurrentFolder)
        .Text(QStringLiteral("StartDatafileFolder"), p.StartDatafileFolder)
        .Text(QStringLiteral("Open KV Files Folder"), p.OpenKVFilesFolder)
        .Text(QStringLiteral("Save KV Files Folder"), p.SaveKVFilesFolder)
        .Text(QStringLiteral("Save KV Files Filename"), p.SaveKVFilesFilename)
        .Boolean(QStringLiteral("Check for Logger on Startup"), p.CheckForLoggerOnStartup)
        .Boolean(QStringLiteral("High speed download"), p.HighSpeedDownload)
        .Boolean(QStringLiteral("BlueTooth Compatibility"), p.BlueToothCompatibility)
        .Boolean(QStringLiteral("LockToolbars"), p.LockToolbars)
        .Boolean(QStringLiteral("ReadTemperatureOnLoggerQuery"), p.ReadTemperatureOnLoggerQuery);
}

void BindSounds(SettingBindingList& l, ProgramSettings& s)
{
    // "OnwarningMessage" has a small w in both the key and the member. Correcting the key alone
    // would make the program look for a name that existing files do not hold.
    l.Section(QStringLiteral("Sounds"))
        .Boolean(QStringLiteral("OnInformationMessage"), s.Sounds.OnInformationMessage)
        .Boolean(QStringLiteral("OnwarningMessage"), s.Sounds.OnwarningMessage)
        .Boolean(QStringLiteral("OnErrorMessage"), s.Sounds.OnErrorMessage);
}

// Read only; "SamplePeriod" and "StartDelay" and their older forms follow the migration rule.
void BindParameterDefaults(SettingBindingList& l, ProgramSettings& s)
{
    // The two periods are missing from this list on purpose: ReadParameterDefaultPeriods handles
    // them, as it has to weigh the new form against the old one and may rewrite the file. Binding
    // them here as well would give them two readers.
    auto& d = s.ParameterDefaults;
    // The access applies to the whole section, so it also covers the entries added by the loop and
    // by the chain below; none of them needs a mark.
    l.Section(QStringLiteral("Parameter Defaults"), SettingAccess::ReadOnly);
    // The number of lines follows the size of the array, so enlarging Info adds keys without a
    // change here. The brackets are part of the key: n = 1 binds "Info [1]" to Info[0]. The last
    // argument, 40, is one that most Text entries do without.
    for (int n = 1; n <= static_cast<int>(d.Info.size()); ++n)
        l.Text(QStringLiteral("Info [%1]").arg(n), d.Info[static_cast<size_t>(n - 1)], 40);
    // "Loop  Overwrite" has two spaces, which must be kept because the key is looked up as
    // spelled. Upper and lower limits are bound one by one against the same bounds, so no order
    // between the two is imposed here; code that uses the pair should not assume one. Humidity is
    // limited to 0 to 100, and Pavo Resolution starts at 0.05, which leaves out zero.
    l.Boolean(QStringLiteral("Enable Start on Date"), d.EnableStartOnDate)
        .Float(QStringLiteral("Start Time and Date"), d.StartTimeAndDate, kFirstDay, kLastDay)
        .Float(QStringLiteral("Upper Limit"), d.UpperLimit, kLeastTemperature, kGreatestTemperature)
        .Float(QStringLiteral("Lower Limit"), d.LowerLimit, kLeastTemperature, kGreatestTemperature)
        .Float(QStringLiteral("Humidity Upper Limit"), d.HumidityUpperLimit, 0.0, 100.0)
        .Float(QStringLiteral("Humidity Lower Limit"), d.HumidityLowerLimit, 0.0, 100.0)
        .Ranged(QStringLiteral("Limit Count Threshold"), d.LimitCountThreshold, 0, 255)
        .Boolean(QStringLiteral("Loop  Overwrite"), d.LoopOverwrite)
        .Boolean(QStringLiteral("Start with Button"), d.StartWithButton)
        .Boolean(QStringLiteral("Stop with Button"), d.StopWithButton)
        .Boolean(QStringLiteral("Allow Markers"), d.AllowMarkers)
        .Boolean(QStringLiteral("Reuse with Button"), d.ReuseWithButton)
        .Boolean(QStringLiteral("Mark with Event"), d.MarkWithEvent)
        .Boolean(QStringLiteral("EnableLED"), d.EnableLED)
        .Boolean(QStringLiteral("Enable Safe Range Entry"), d.EnableSafeRangeEntry)
        .Float(QStringLiteral("Pavo Min Temperature"), d.PavoMinTemperature, kLeastTemperature, kGreatestTemperature)
        .Float(QStringLiteral("Pavo Resolution"), d.PavoResolution, 0.05, 1.0)
        .Boolean(QStringLiteral("Pavo Units Fahrenheit"), d.PavoUnitsFahrenheit)
        .Ranged(QStringLiteral("Logging Mode"), d.LoggingMode, 0, 6);
}

void BindGeneralOptionsPort(SettingBindingList& l, ProgramSettings& s)
{
    auto& g = s.GeneralOptions;
    // "COM Port Delay After Opening" is the switch and the key ending in "mS" is the length of the
    // delay, so the longer name must not be mistaken for a copy. Units is bound as a number from 0
    // to 1 and not as a Boolean, in line with the selectors around it. A longer language list
    // needs its upper limit of 8 raised too.
    l.Section(QStringLiteral("General Options"))
        .Ranged(QStringLiteral("COM Port"), g.COMPort, 0, 65535)
        .Boolean(QStringLiteral("Look for USB Reader"), g.LookForUSBReader)
        .Boolean(QStringLiteral("COM Port Delay After Opening"), g.COMPortDelayAfterOpening)
        .Ranged(QStringLiteral("COM Port Delay After Opening mS"), g.COMPortDelayAfterOpeningmS, 0, 10000)
        .Ranged(QStringLiteral("Logger Class"), g.LoggerClass, 0, 5)
        .Ranged(QStringLiteral("Units"), g.Units, 0, 1)
        .Ranged(QStringLiteral("Language"), g.Language, 0, 8)
        .Text(QStringLiteral("Missing Help Told"), g.MissingHelpTold);
}

void BindExportOptions(SettingBindingList& l, ProgramSettings& s)
{
    auto& e = s.ExportOptions;
    // The selectors are stored as plain numbers, so the order of the choices behind them is part
    // of the file format: inserting a choice in the middle would change the meaning of values
    // already saved. Columns and Averaging start at 1, which leaves out zero. "Sample Range" is
    // also a key of [Printing] with the same limits, but it sets a different member.
    l.Section(QStringLiteral("Export Options"))
        .Ranged(QStringLiteral("Field Delimiter"), e.FieldDelimiter, 0, 3)
        .Ranged(QStringLiteral("Date Format"), e.DateFormat, 0, 5)
        .Ranged(QStringLiteral("Sample Range"), e.SampleRange, 0, 2)
        .Boolean(QStringLiteral("Annotation"), e.Annotation)
        .Boolean(QStringLiteral("Quoted Text"), e.QuotedText)
        .Boolean(QStringLiteral("Export Summary"), e.ExportSummary)
        .Boolean(QStringLiteral("Export Values"), e.ExportValues)
        .Boolean(QStringLiteral("Export Stats"), e.ExportStats)
        .Boolean(QStringLiteral("Export MS Access TTV"), e.ExportMSAccessTTV)
        .Boolean(QStringLiteral("Include MS Access Header Row"), e.IncludeMSAccessHeaderRow)
        .Text(QStringLiteral("ASCII Filetype"), e.ASCIIFiletype)
        .Ranged(QStringLiteral("Columns"), e.Columns, 1, 99999)
        .Ranged(QStringLiteral("Averaging"), e.Averaging, 1, 99999)
        .Ranged(QStringLiteral("Exported Data"), e.ExportedData, 0, 6);
}

void BindSummaryDisplay(SettingBindingList& l, ProgramSettings& s)
{
    // The display sections spell their keys "Color", whereas the [Printing] keys use "Colour".
    // Both spellings are fixed by the file. [Summary Display] holds only the look of the view;
    // which items it shows is bound under [Summary].
    l.Section(QStringLiteral("Summary Display"))
        .Font(QStringLiteral("Text"), s.SummaryDisplay.Text)
        .Colour(QStringLiteral("Annotation Color"), s.SummaryDisplay.AnnotationColor)
        .Colour(QStringLiteral("Data Color"), s.SummaryDisplay.DataColor);
}

void BindValuesDisplay(SettingBindingList& l, ProgramSettings& s)
{
    auto& v = s.ValuesDisplay;
    // The T1, T2 and H colours come in threes: above, within and below the limits. Columns goes up
    // to 99 here, but the column counts in [Printing] go up to 100. The four ValuesShow flags have
    // the same key names as in [Printing], yet they set members of ValuesDisplay, so screen and
    // paper can differ.
    l.Section(QStringLiteral("Values Display"))
        .Font(QStringLiteral("Text"), v.Text)
        .Boolean(QStringLiteral("Auto-wrap columns"), v.AutoWrapColumns)
        .Ranged(QStringLiteral("Columns"), v.Columns, 1, 99)
        .Boolean(QStringLiteral("ShowDateTime"), v.ShowDateTime)
        .Boolean(QStringLiteral("ShowDayTransitions"), v.ShowDayTransitions)
        .Colour(QStringLiteral("Date/Time Color"), v.DateTimeColor)
        .Colour(QStringLiteral("T1 Above Limit Color"), v.T1AboveLimitColor)
        .Colour(QStringLiteral("T1 In Range Color"), v.T1InRangeColor)
        .Colour(QStringLiteral("T1 Below Limit Color"), v.T1BelowLimitColor)
        .Colour(QStringLiteral("T2 Above Limit Color"), v.T2AboveLimitColor)
        .Colour(QStringLiteral("T2 In Range Color"), v.T2InRangeColor)
        .Colour(QStringLiteral("T2 Below Limit Color"), v.T2BelowLimitColor)
        .Colour(QStringLiteral("H Above Limit Color"), v.HAboveLimitColor)
        .Colour(QStringLiteral("H In Range Color"), v.HInRangeColor)
        .Colour(QStringLiteral("H Below Limit Color"), v.HBelowLimitColor)
        .Colour(QStringLiteral("Marker Sample Color"), v.MarkerSampleColor)
        .Boolean(QStringLiteral("ValuesShowParentheses"), v.ValuesShowParentheses)
        .Boolean(QStringLiteral("ValuesShowUnits"), v.ValuesShowUnits)
        .Boolean(QStringLiteral("ValuesShowComma"), v.ValuesShowComma)
        .Boolean(QStringLiteral("ValuesShowDegrees"), v.ValuesShowDegrees);
}

// Binds the font and colours of [Statistics Display]; BindStatisticsDisplayRest reopens the
// section for everything else. The two can be called with other sections in between.
void BindStatisticsDisplayFont(SettingBindingList& l, ProgramSettings& s)
{
    l.Section(QStringLiteral("Statistics Display"))
        .Font(QStringLiteral("Text"), s.StatisticsDisplay.Text)
        .Colour(QStringLiteral("Annotation Color"), s.StatisticsDisplay.AnnotationColor)
        .Colour(QStringLiteral("Data Color"), s.StatisticsDisplay.DataColor);
}

void BindViewHowAfterRead(SettingBindingList& l, ProgramSettings& s)
{
    // Kept apart from the flags of [View], which BindViewFlags adds. The number selects one of
    // five choices, 0 to 4.
    l.Section(QStringLiteral("View"))
        .Ranged(QStringLiteral("ViewHowAfterRead"), s.View.ViewHowAfterRead, 0, 4);
}

void BindStatisticsDisplayRest(SettingBindingList& l, ProgramSettings& s)
{
    auto& t = s.StatisticsDisplay;
    // Each group of statistics has its own switch. "Show Brief TTV Statistics" is not tied here to
    // "Show TTV Statistics", and the limit "Max Product Cooling Rise" is bound whether or not the
    // cooling alerts are shown.
    l.Section(QStringLiteral("Statistics Display"))
        .Boolean(QStringLiteral("Show General Statistics"), t.ShowGeneralStatistics)
        .Boolean(QStringLiteral("Show Growth Statistics"), t.ShowGrowthStatistics)
        .Boolean(QStringLiteral("Show TTV Statistics"), t.ShowTTVStatistics)
        .Boolean(QStringLiteral("Show Brief TTV Statistics"), t.ShowBriefTTVStatistics)
        .Boolean(QStringLiteral("Show ROC Statistics"), t.ShowROCStatistics)
        .Boolean(QStringLiteral("Show Product Cooling Alerts"), t.ShowProductCoolingAlerts)
        .Float(QStringLiteral("Max Product Cooling Rise"), t.MaxProductCoolingRise, 0.0, 99.0)
        .Boolean(QStringLiteral("Show RI Statistics"), t.ShowRIStatistics)
        .Boolean(QStringLiteral("Show MKT Statistics"), t.ShowMKTStatistics)
        .Float(QStringLiteral("MKTDeltaH"), t.MKTDeltaH, 0.0, 1.0e6)
        .Boolean(QStringLiteral("ShowOrvoLoggerStatistics"), t.ShowOrvoLoggerStatistics)
        .Boolean(QStringLiteral("Show Product Integrity Statistics"), t.ShowProductIntegrityStatistics);
    // Binds the limits of each band as a pair, so the keys run "TTV lower 1", "TTV upper 1", "TTV
    // lower 2" and so on. Both arrays must hold at least kTTVBandCount elements, because the index
    // n - 1 is not checked. Nothing here requires a lower limit to be below its upper one.
    for (int n = 1; n <= kTTVBandCount; ++n) {
        l.Float(Numbered("TTV lower ", n), t.TTVLower[static_cast<size_t>(n - 1)], kLeastTemperature,
                kGreatestTemperature);
        l.Float(Numbered("TTV upper ", n), t.TTVUpper[static_cast<size_t>(n - 1)], kLeastTemperature,
                kGreatestTemperature);
    }
    // Duration and Multiplier are two separate entries and are not combined here. "ROC zones to
    // Show" goes from 1 to kROCZoneCount, so its limits do not let it ask for more zones than the
    // loop below binds; "TTV Periods to Show" may be 0.
    l.Float(QStringLiteral("TTV Duration"), t.TTVDuration, 0.0, 999.0)
        .Ranged(QStringLiteral("TTV Multiplier"), t.TTVMultiplier, 0, 3)
        .Ranged(QStringLiteral("TTV Periods to Show"), t.TTVPeriodsToShow, 0, 65535)
        .Ranged(QStringLiteral("ROC zones to Show"), t.ROCZonesToShow, 1, kROCZoneCount);
    // All zones are bound, whatever number is to be shown, so hiding a zone does not lose its
    // temperature. "ROC temperature 1" belongs to element 0, and the array must have kROCZoneCount
    // elements.
    for (int n = 1; n <= kROCZoneCount; ++n)
        l.Float(Numbered("ROC temperature ", n), t.ROCTemperature[static_cast<size_t>(n - 1)], kLeastTemperature,
                kGreatestTemperature);
}

void BindGraphDisplayView(SettingBindingList& l, ProgramSettings& s)
{
    auto& g = s.GraphDisplay;
    // The three flag keys in this section set members of View, not of GraphDisplay. BindViewFlags
    // binds the same members under [View] with other key names, so each of these values stands in
    // the file twice, and the order in which the two functions are called matters when the copies
    // differ. A renamed or added flag has to be considered in both places.
    l.Section(QStringLiteral("Graph Display"))
        .Font(QStringLiteral("Axis"), g.Axis)
        .Boolean(QStringLiteral("Show Min and Max Flags"), s.View.ShowMinAndMax)
        .Boolean(QStringLiteral("Show Start and End Flags"), s.View.ShowStartAndEnd)
        .Boolean(QStringLiteral("Show User Marker Flags"), s.View.ShowMarkers)
        .Boolean(QStringLiteral("Allow Hinting"), g.AllowHinting)
        .Boolean(QStringLiteral("AllowHintingOnComments"), g.AllowHintingOnComments)
        .Boolean(QStringLiteral("ShowTemperatureInCommentTitle"), g.ShowTemperatureInCommentTitle)
        .Boolean(QStringLiteral("ShowDateInCommentTitle"), g.ShowDateInCommentTitle)
        .Boolean(QStringLiteral("ShowCommentAuthorAndLastEditor"), g.ShowCommentAuthorAndLastEditor)
        .Ranged(QStringLiteral("CommentOpacity"), g.CommentOpacity, 0, 100)
        .Ranged(QStringLiteral("CommentMaxDisplayWidth"), g.CommentMaxDisplayWidth, 32, 1024)
        .Text(QStringLiteral("CommentEditor"), g.CommentEditor);
}

void BindCopyToExcel(SettingBindingList& l, ProgramSettings& s)
{
    auto& c = s.CopyToExcel;
    // One flag for each item that can be copied. The temperature and humidity flags run in
    // parallel (limits, mean, minimum, maximum), so an item added for one is likely to need its
    // counterpart. All flags are independent; none of them switches a group on or off.
    l.Section(QStringLiteral("Copy to Excel"))
        .Boolean(QStringLiteral("IncludeSerialNumber"), c.IncludeSerialNumber)
        .Boolean(QStringLiteral("IncludeShippingData"), c.IncludeShippingData)
        .Boolean(QStringLiteral("IncludeDate"), c.IncludeDate)
        .Boolean(QStringLiteral("IncludeSamplePeriod"), c.IncludeSamplePeriod)
        .Boolean(QStringLiteral("IncludeTLimits"), c.IncludeTLimits)
        .Boolean(QStringLiteral("IncludeTMean"), c.IncludeTMean)
        .Boolean(QStringLiteral("IncludeTMin"), c.IncludeTMin)
        .Boolean(QStringLiteral("IncludeTMax"), c.IncludeTMax)
        .Boolean(QStringLiteral("IncludeHLimits"), c.IncludeHLimits)
        .Boolean(QStringLiteral("IncludeHMean"), c.IncludeHMean)
        .Boolean(QStringLiteral("IncludeHMin"), c.IncludeHMin)
        .Boolean(QStringLiteral("IncludeHMax"), c.IncludeHMax)
        .Boolean(QStringLiteral("IncludeBriefTTV"), c.IncludeBriefTTV)
        .Boolean(QStringLiteral("IncludeDetailedTTV"), c.IncludeDetailedTTV)
        .Boolean(QStringLiteral("IncludeRI"), c.IncludeRI)
        .Boolean(QStringLiteral("IncludeROC"), c.IncludeROC)
        .Boolean(QStringLiteral("IncludePHI"), c.IncludePHI)
        .Boolean(QStringLiteral("IncludeBC"), c.IncludeBC)
        .Boolean(QStringLiteral("IncludeMKT"), c.IncludeMKT)
        .Boolean(QStringLiteral("IncludePI"), c.IncludePI);
}

void BindCopyToClipboard(SettingBindingList& l, ProgramSettings& s)
{
    // IncludeDate has the same name as a key of [Copy to Excel] but a member of its own, so the
    // two kinds of copy can differ.
    l.Section(QStringLiteral("Copy to Clipboard"))
        .Boolean(QStringLiteral("IncludeDate"), s.CopyToClipboard.IncludeDate);
}

// "Axis Color" is also the colour key of the font "Axis" bound above: the font's colour is written
// first and this one after it, so the file keeps the axis colour and both read that value.
void BindGraphDisplayColours(SettingBindingList& l, ProgramSettings& s)
{
    // BindGraphDisplayView has to be called before this function for the rule above to hold: if
    // the font were bound later, its colour would be written last and would replace the axis
    // colour in the file.
    auto& g = s.GraphDisplay;
    // The first temperature channel is called "T" here but "T1" in [Values Display], so keys
    // cannot be carried over between the sections. The zoom dates use the day count whose limits
    // stand at the top, and start and end are not compared with each other. "Cursor Color" is
    // written but not read, so changing it in the file has no effect on the program; the mark
    // covers that entry only.
    l.Section(QStringLiteral("Graph Display"))
        .Boolean(QStringLiteral("PromptForExcelFilename"), g.PromptForExcelFilename)
        .Boolean(QStringLiteral("PromptBeforeOverwritingExcelFile"), g.PromptBeforeOverwritingExcelFile)
        .Boolean(QStringLiteral("OpenSpreadsheetAfterCopy"), g.OpenSpreadsheetAfterCopy)
        .Colour(QStringLiteral("T Above Limit Color"), g.TAboveLimitColor)
        .Colour(QStringLiteral("T In Range Color"), g.TInRangeColor)
        .Colour(QStringLiteral("T Below Limit Color"), g.TBelowLimitColor)
        .Colour(QStringLiteral("T2 Above Limit Color"), g.T2AboveLimitColor)
        .Colour(QStringLiteral("T2 In Range Color"), g.T2InRangeColor)
        .Colour(QStringLiteral("T2 Below Limit Color"), g.T2BelowLimitColor)
        .Colour(QStringLiteral("H Above Limit Color"), g.HAboveLimitColor)
        .Colour(QStringLiteral("H In Range Color"), g.HInRangeColor)
        .Colour(QStringLiteral("H Below Limit Color"), g.HBelowLimitColor)
        .Colour(QStringLiteral("Axis Color"), g.AxisColor)
        .Colour(QStringLiteral("Graticule Color"), g.GraticuleColor)
        .Colour(QStringLiteral("RI Axis Color"), g.RIAxisColor)
        .Colour(QStringLiteral("RI Trace Color"), g.RITraceColor)
        .Float(QStringLiteral("Preset Zoom Start Date"), g.PresetZoomStartDate, kFirstDay, kLastDay)
        .Float(QStringLiteral("Preset Zoom End Date"), g.PresetZoomEndDate, kFirstDay, kLastDay)
        .Float(QStringLiteral("Preset Zoom Upper Temperature"), g.PresetZoomUpperTemperature, kLeastTemperature, kGreatestTemperature)
        .Float(QStringLiteral("Preset Zoom Lower Temperature"), g.PresetZoomLowerTemperature, kLeastTemperature, kGreatestTemperature)
        .Boolean(QStringLiteral("Preset Zoom X Enable"), g.PresetZoomXEnable)
        .Boolean(QStringLiteral("Preset Zoom Y Enable"), g.PresetZoomYEnable)
        .Colour(QStringLiteral("Cursor Color"), g.CursorColor)
        .WriteOnly();
}

void BindViewFlags(SettingBindingList& l, ProgramSettings& s)
{
    auto& v = s.View;
    // The first three flags are the members that BindGraphDisplayView also binds, there as "Show
    // Min and Max Flags" and so on. ShowMean, ShowLimits and ShowCommentFields are bound only
    // here.
    l.Section(QStringLiteral("View"))
        .Boolean(QStringLiteral("ShowMinAndMax"), v.ShowMinAndMax)
        .Boolean(QStringLiteral("ShowStartAndEnd"), v.ShowStartAndEnd)
        .Boolean(QStringLiteral("ShowMarkers"), v.ShowMarkers)
        .Boolean(QStringLiteral("ShowMean"), v.ShowMean)
        .Boolean(QStringLiteral("ShowLimits"), v.ShowLimits)
        .Boolean(QStringLiteral("Show Comment Fields"), v.ShowCommentFields);
}

void BindComments(SettingBindingList& l, ProgramSettings& s)
{
    l.Section(QStringLiteral("Comments"));
    // Binds "Field Label 1" to element 0 and goes on up to kCommentFieldCount. The array must be
    // at least that long, since the index is not checked. The final argument is 16 here, against
    // 40 for the Info lines of [Parameter Defaults].
    for (int n = 1; n <= kCommentFieldCount; ++n)
        l.Text(Numbered("Field Label ", n), s.Comments.FieldLabel[static_cast<size_t>(n - 1)], 16);
}

void BindSummary(SettingBindingList& l, ProgramSettings& s)
{
    auto& m = s.Summary;
    // Not to be confused with [Summary Display], which holds the font and colours. "Warn When
    // Battery Exhausted" is separate from "Show Battery Status": a warning can be wanted while the
    // status is hidden, and the bindings allow that.
    l.Section(QStringLiteral("Summary"))
        .Boolean(QStringLiteral("Show Manufacture Date"), m.ShowManufactureDate)
        .Boolean(QStringLiteral("Show Battery Status"), m.ShowBatteryStatus)
        .Boolean(QStringLiteral("Warn When Battery Exhausted"), m.WarnWhenBatteryExhausted)
        .Boolean(QStringLiteral("Show Yolt Settings"), m.ShowYoltSettings)
        .Boolean(QStringLiteral("Show Yolt Controls"), m.ShowYoltControls)
        .Boolean(QStringLiteral("Show Owner Name"), m.ShowOwnerName)
        .Boolean(QStringLiteral("Show External Alarm Enables"), m.ShowExternalAlarmEnables);
}

void BindFiles(SettingBindingList& l, ProgramSettings& s)
{
    auto& f = s.Files;
    // Names and folders exist twice, for local files and for web files, each with a history list
    // beside its current text. The digest keys are bound through Secret and the flags that choose
    // them through Boolean; a provided key can thus be stored while its flag is off. Both encoding
    // formats run from 2 to 4, so they are not zero-based and must not be used directly as an
    // index. Encrypt and SaveAsPlainText are bound independently for each side.
    l.Section(QStringLiteral("Files"))
        .Text(QStringLiteral("DefaultKVFilename"), f.DefaultKVFilename)
        .Text(QStringLiteral("DefaultPDFFilename"), f.DefaultPDFFilename)
        .Text(QStringLiteral("DefaultKVFolder"), f.DefaultKVFolder)
        .Text(QStringLiteral("DefaultPDFFolder"), f.DefaultPDFFolder)
        .List(QStringLiteral("DefaultKVFilenameHistory"), f.DefaultKVFilenameHistory)
        .List(QStringLiteral("DefaultPDFFilenameHistory"), f.DefaultPDFFilenameHistory)
        .List(QStringLiteral("DefaultKVFolderHistory"), f.DefaultKVFolderHistory)
        .List(QStringLiteral("DefaultPDFFolderHistory"), f.DefaultPDFFolderHistory)
        .Text(QStringLiteral("DefaultWebKVFilename"), f.DefaultWebKVFilename)
        .Text(QStringLiteral("DefaultWebPDFFilename"), f.DefaultWebPDFFilename)
        .Text(QStringLiteral("DefaultWebKVFolder"), f.DefaultWebKVFolder)
        .Text(QStringLiteral("DefaultWebPDFFolder"), f.DefaultWebPDFFolder)
        .List(QStringLiteral("DefaultWebKVFilenameHistory"), f.DefaultWebKVFilenameHistory)
        .List(QStringLiteral("DefaultWebPDFFilenameHistory"), f.DefaultWebPDFFilenameHistory)
        .List(QStringLiteral("DefaultWebKVFolderHistory"), f.DefaultWebKVFolderHistory)
        .List(QStringLiteral("DefaultWebPDFFolderHistory"), f.DefaultWebPDFFolderHistory)
        .List(QStringLiteral("WebFilesHistory"), f.WebFilesHistory)
        .Text(QStringLiteral("LastWebFile"), f.LastWebFile)
        .Boolean(QStringLiteral("UseTheseSaveSettingsKVXFiles"), f.UseTheseSaveSettingsKVXFiles)
        .Boolean(QStringLiteral("UseTheseSaveSettingsKVXFolder"), f.UseTheseSaveSettingsKVXFolder)
        .Boolean(QStringLiteral("UseTheseSaveSettingsPDFFiles"), f.UseTheseSaveSettingsPDFFiles)
        .Boolean(QStringLiteral("UseTheseSaveSettingsPDFFolder"), f.UseTheseSaveSettingsPDFFolder)
        .Boolean(QStringLiteral("LocalFilesUseProvidedKey"), f.LocalFilesUseProvidedKey)
        .Secret(QStringLiteral("LocalFilesDigestKey"), f.LocalFilesDigestKey)
        .Boolean(QStringLiteral("LocalFilesSaveAsPlainText"), f.LocalFilesSaveAsPlainText)
        .Boolean(QStringLiteral("LocalFilesEncrypt"), f.LocalFilesEncrypt)
        .Ranged(QStringLiteral("LocalFilesKVXEncodingFormat"), f.LocalFilesKVXEncodingFormat, 2, 4)
        .Boolean(QStringLiteral("WebFilesUseProvidedKey"), f.WebFilesUseProvidedKey)
        .Secret(QStringLiteral("WebFilesDigestKey"), f.WebFilesDigestKey)
        .Boolean(QStringLiteral("WebFilesSaveAsPlainText"), f.WebFilesSaveAsPlainText)
        .Boolean(QStringLiteral("WebFilesEncrypt"), f.WebFilesEncrypt)
        .Ranged(QStringLiteral("WebFilesKVXEncodingFormat"), f.WebFilesKVXEncodingFormat, 2, 4);
}

void BindStatistics(SettingBindingList& l, ProgramSettings& s)
{
    // [Statistics] is a different section from [Statistics Display]; the switch that shows the RI
    // figures is in the latter, the product type they refer to is here.
    l.Section(QStringLiteral("Statistics"))
        .Ranged(QStringLiteral("RI Product Type"), s.Statistics.RIProductType, 0, 5)
        .Boolean(QStringLiteral("RI Starting Temperature Is Hot"), s.Statistics.RIStartingTemperatureIsHot);
}

void BindEditComments(SettingBindingList& l, ProgramSettings& s)
{
    // The column widths are kept together as one text, not as a key per column, so the code that
    // uses ColWidths has to split it and cope with a text that holds fewer columns than expected.
    l.Section(QStringLiteral("Edit Comments"))
        .Text(QStringLiteral("ColWidths"), s.EditComments.ColWidths)
        .Ranged(QStringLiteral("Width"), s.EditComments.Width, 0, kGreatestWindowCoordinate)
        .Ranged(QStringLiteral("Height"), s.EditComments.Height, 0, kGreatestWindowCoordinate);
}

void BindInfo(SettingBindingList& l, ProgramSettings& s)
{
    auto& i = s.Info;
    // The section stores the layout of the panel: sizes start at 0 and share the window limit.
    // Visible is separate from Panel Width, so the width is kept while the panel is hidden.
    // ActivePage allows 0 and 1; a third page would need a higher limit.
    l.Section(QStringLiteral("Info"))
        .Text(QStringLiteral("Event Detail ColWidths"), i.EventDetailColWidths)
        .Text(QStringLiteral("Event Log ColWidths"), i.EventLogColWidths)
        .Ranged(QStringLiteral("Event Log Splitter"), i.EventLogSplitter, 0, kGreatestWindowCoordinate)
        .Ranged(QStringLiteral("Panel Width"), i.PanelWidth, 0, kGreatestWindowCoordinate)
        .Boolean(QStringLiteral("Visible"), i.Visible)
        .Ranged(QStringLiteral("ActivePage"), i.ActivePage, 0, 1);
}

void BindGeneral(SettingBindingList& l, ProgramSettings& s)
{
    // [General] is a section of its own and not a short form of [General Options].
    l.Section(QStringLiteral("General"))
        .Text(QStringLiteral("Email Queue ColWidths"), s.General.EmailQueueColWidths);
}

void BindNPS(SettingBindingList& l, ProgramSettings& s)
{
    l.Section(QStringLiteral("NPS")).List(QStringLiteral("History"), s.NPS.History);
}

void BindToolbars(SettingBindingList& l, ProgramSettings& s)
{
    // Gives each toolbar its own section, named "Toolbars" followed directly by the toolbar's
    // name, without a space. Position i in s.Toolbars and in ToolbarNames() must mean the same
    // toolbar, and there must be at least as many names as toolbars. Reordering only one of the
    // two would hand settings to the wrong toolbar.
    for (size_t i = 0; i < s.Toolbars.size(); ++i) {
        l.Section(QStringLiteral("Toolbars") + ToolbarNames()[i])
            .Boolean(QStringLiteral("Locked"), s.Toolbars[i].Locked)
            .Ranged(QStringLiteral("ButtonSize"), s.Toolbars[i].ButtonSize, 0, 3);
    }
    // The dock state covers all toolbars together, so it is bound once, after the loop. Its
    // section name has the same form as those above, so a toolbar must not be named "Docks".
    l.Section(QStringLiteral("ToolbarsDocks")).Text(QStringLiteral("State"), s.ToolbarDockState);
}

} // namespace kvw
