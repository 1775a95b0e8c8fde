/*
 * Builds paths by chaining: a base folder gains the program's name, then a key, then a purpose, so
 * moving a base moves everything beneath it. The shared options choose between common and per-user
 * places and set the time zones for file names and display. They are read afresh on each call and
 * have no lock, so they must be filled before paths are asked for or other threads start reading.
 * Calls to the logger and the crash reporter go through the hooks, and an unset hook is passed
 * over.
 */
#include "foundation/ProgramFolders.h"

#include "foundation/DateTimeValue.h"
#include "foundation/FileUtilities.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/TimezoneUtilities.h"
#include "foundation/TimingUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "foundation/VersionUtilities.h"
#include "platform/RegistryValues.h"

#include <QDateTime>
#include <QDir>

#include <array>
#include <atomic>

namespace kvw {
namespace {

// Each part ends with its own slash, because paths are joined by plain concatenation:
// GetLocalDataFolder gives the base followed by "Kelvanorix/KVW/". A base must therefore end with
// a slash too.
const QString kProgramName = QStringLiteral("Kelvanorix/");
const QString kProgramKey = QStringLiteral("KVW/");
const QString kApplicationData = QStringLiteral("Application Data/");

// Indexed by installation type, so the order is fixed. GetInstallationTypeText answers types 0 and
// 1 before it reaches the table; their entries keep the later ones at their numbers.
constexpr std::array<const char*, 6> kInstallationTypeTexts = {
    "(not installed)",
    "unrecognised registry installation entry",
    "current user only",
    "all users, separate settings",
    "all users, shared settings",
    "remote users of this PC",
};

// The fields run from year to second, so names with one prefix sort by time. Two reports of the
// same second get the same name.
QString ReportName(const char* prefix, TDateTime localTime)
{
    return QString::fromLatin1(prefix) + DateTimeFileName(QStringLiteral("yyyy-mm-dd hh-nn-ss"), localTime);
}

}  // namespace

TProgramFolderOptions& ProgramFolderOptions()
{
    // Built on the first call and returned by reference, so a change made through it is seen by
    // every later caller.
    static TProgramFolderOptions options;
    return options;
}

int ReadInstallationType()
{
    QString value;
    if (!ReadRegistryValue(TRegistryRoot::LocalMachine, QString::fromLatin1(kInstallationRegistryKey),
                           QStringLiteral("InstallationType"), &value)) {
        return 0;
    }
    bool ok = false;
    const int type = value.toInt(&ok);
    // Text that is no number, or a number outside 0 to 255, becomes 1. "3" gives 3, and "200"
    // passes as 200; GetInstallationTypeText reports both 1 and 200 as unknown. The result is only
    // returned, so the caller has to store it in the options.
    return ok && type >= 0 && type <= 255 ? type : 1;
}

QString GetUserDocumentsBaseFolder() { return MyDocumentsFolder() + kProgramName; }
QString GetCommonDocumentsBaseFolder() { return CommonDocumentsFolder() + kProgramName; }

QString GetDocumentsFolder()
{
    return ProgramFolderOptions().SharedSettings ? GetCommonDocumentsBaseFolder() : GetUserDocumentsBaseFolder();
}

QString SelectDocumentsFolder() { return GetDocumentsFolder(); }
QString GetSharedReportsFolder() { return GetCommonDocumentsBaseFolder() + QStringLiteral("Reports/"); }
QString GetUserReportsFolder() { return GetUserDocumentsBaseFolder() + QStringLiteral("Reports/"); }
QString GetDefaultReportsFolder() { return GetDocumentsFolder() + QStringLiteral("Reports/"); }
// Shared data lies beneath the common documents, with an extra "Application Data/" level that the
// local data folder does not have.
QString GetSharedApplicationDataBaseFolder() { return GetCommonDocumentsBaseFolder() + kApplicationData; }
QString GetLocalApplicationDataBaseFolder() { return LocalAppDataFolder() + kProgramName; }
QString GetLocalDataFolder() { return GetLocalApplicationDataBaseFolder() + kProgramKey; }
QString GetSharedDataFolder() { return GetSharedApplicationDataBaseFolder() + kProgramKey; }
QString GetExeApplicationDataFolder() { return GetExeFolder() + kApplicationData; }

QString GetArchiveFolder()
{
    // The archive follows SharedSettings, unlike the e-mail, web save and log folders below, which
    // stay in the local data folder. Changing the option changes only where the archive is looked
    // for; no files are moved.
    return (ProgramFolderOptions().SharedSettings ? GetSharedDataFolder() : GetLocalDataFolder()) +
           QStringLiteral("Archive/");
}

QString GetArchiveKVFolder() { return GetArchiveFolder() + QStringLiteral("KV/"); }
QString GetArchiveReportsFolder() { return GetArchiveFolder() + QStringLiteral("Reports/"); }
QString GetEmailFilesFolder() { return GetLocalDataFolder() + QStringLiteral("Email Files/"); }
QString GetWebSaveFilesFolder() { return GetLocalDataFolder() + QStringLiteral("Web Save Files/"); }
QString GetEventLogFolder() { return GetLocalDataFolder() + QStringLiteral("Event Log/"); }
QString GetErrorLogsFolder() { return GetLocalDataFolder() + QStringLiteral("Error Logs/"); }
QString GetInstallationLogsFolder() { return GetLocalDataFolder() + QStringLiteral("Installation Logs/"); }
QString GetStartupLogsFolder() { return GetLocalDataFolder() + QStringLiteral("Startup Logs/"); }
QString GetTempBaseFolder() { return TempFolder() + kProgramName; }
QString GetTempProgramFolder() { return GetTempBaseFolder() + kProgramKey; }
QString GetPreviewFolder() { return GetTempProgramFolder() + QStringLiteral("Preview/"); }
QString GetWebFilesFolder() { return GetTempProgramFolder() + QStringLiteral("Web/"); }
// Lies in the common documents despite its name, so it does not differ between users who share
// that base.
QString GetUserNPSFolder() { return GetCommonDocumentsBaseFolder() + QStringLiteral("NPS/"); }
QString GetSharedDataNPSFolder() { return GetSharedDataFolder() + QStringLiteral("NPS/"); }
QString GetExeApplicationDataNPSFolder() { return GetExeApplicationDataFolder() + QStringLiteral("NPS/"); }

QString GetDUFRNPSFolder()
{
    return ExeFolderIsOnNetworkDrive() ? GetExeApplicationDataNPSFolder() : GetSharedDataNPSFolder();
}

QString GetExeFileName() { return ProgramFileName(); }

QString GetExeFolder()
{
    const QString& folder = ProgramFolderOptions().ExeFolder;
    // A folder set in the options may lack its final slash, so one is added; ProgramFolder's
    // result is used as it comes.
    return folder.isEmpty() ? ProgramFolder() : IncludeTrailingSlash(folder);
}

// Judged from GetExeFolder, so a folder set in the options decides the answer, and with it the
// choice in GetDUFRNPSFolder.
bool ExeFolderIsOnNetworkDrive() { return DriveTypeOf(GetExeFolder()) == dtNetwork; }

QString GetExeFolderINIFileName() { return GetExeFolder() + QStringLiteral("KVW.ini"); }
QString GetExeApplicationDataINIFileName() { return GetExeApplicationDataFolder() + QStringLiteral("KVW.ini"); }
QString GetSharedDataINIFileName() { return GetSharedDataFolder() + QStringLiteral("KVW.ini"); }
QString GetLocalDataINIFileName() { return GetLocalDataFolder() + QStringLiteral("KVW.ini"); }
QString GetINIFileName() { return ProgramFolderOptions().INIFileName; }
QString GetPreviousFilesListFileName() { return GetLocalDataFolder() + QStringLiteral("KVW.pfl"); }
QString GetJovActivationsFileName() { return GetLocalDataFolder() + QStringLiteral("KVW Jov Activations.txt"); }
QString GetOrvoActivationsFileName() { return GetLocalDataFolder() + QStringLiteral("KVW Orvo Activations.txt"); }
QString GetPavoActivationsFileName() { return GetLocalDataFolder() + QStringLiteral("KVW Pavo Activations.txt"); }
QString GetEmailQueueFileName() { return GetLocalDataFolder() + QStringLiteral("Email Queue.cfx"); }
QString GetWebSaveQueueFileName() { return GetLocalDataFolder() + QStringLiteral("Web Save Queue.cfx"); }
QString GetWebTransactionQueueFileName() { return GetLocalDataFolder() + QStringLiteral("Transaction Queue.cfx"); }
QString GetEmailDebugLogFileName() { return GetLocalDataFolder() + QStringLiteral("KVW Email Debug Log.log"); }
// The clock is read on each call, so a second call may give another name. To use one name for
// several files, keep the result or pass the same time to the overload.
QString GetExceptionReportFileName() { return GetExceptionReportFileName(LocalNow()); }
QString GetExceptionReportFileName(TDateTime localTime) { return ReportName("KVW Exception Report ", localTime); }
QString GetDiagnosticsReportFileName() { return GetDiagnosticsReportFileName(LocalNow()); }
QString GetDiagnosticsReportFileName(TDateTime localTime) { return ReportName("KVW Diagnostics Report ", localTime); }

QString GetExceptionReportPreviewFileName()
{
    return GetTempProgramFolder() + QStringLiteral("Exception Report Preview.txt");
}

QString GetDiagnosticsReportPreviewFileName()
{
    return GetTempProgramFolder() + QStringLiteral("Diagnostics Report Preview.txt");
}

QString GetInstalledDataFolder()
{
    // cleanPath resolves the ".." step in the text and drops the final slash, which is then put
    // back for the names appended to it.
    return IncludeTrailingSlash(QDir::cleanPath(GetExeFolder() + QLatin1String(kInstalledDataFolderFromProgram)));
}

// The help folder takes the code in lower case, while the manual keeps it as given: "EN" leads to
// "help/en" and "help/KVW_EN.PDF". The difference matters on a file system that tells case apart.
QString HelpFileNameForCode(const QString& code) { return QStringLiteral("help/") + code.toLower(); }
QString ManualFileNameForCode(const QString& code) { return QStringLiteral("help/KVW_%1.PDF").arg(code); }
QString GetDefaultCHMHelpFileName() { return GetInstalledDataFolder() + HelpFileNameForCode(QStringLiteral("EN")); }
QString GetDefaultPDFHelpFileName() { return GetInstalledDataFolder() + ManualFileNameForCode(QStringLiteral("EN")); }
QString GetCHMHelpFileName() { return ProgramFolderOptions().CHMHelpFileName; }
QString GetPDFHelpFileName() { return ProgramFolderOptions().PDFHelpFileName; }

QString GetInstallationTypeText()
{
    const int type = ProgramFolderOptions().InstallationType;
    if (type == 0) {
        return ExeFolderIsOnNetworkDrive() ? Translate(QStringLiteral("Not locally installed. Running remote network executable"))
                                           : Translate(QStringLiteral("Not locally installed."));
    }
    // Turns away 1, negative numbers and anything from 6 up, which also keeps the table index
    // below in range. Type 2 goes on to fill in "current user only".
    if (type < 2 || type >= static_cast<int>(kInstallationTypeTexts.size())) {
        return Translate(QStringLiteral("Unknown installation type"));
    }
    const QString kind = QString::fromLatin1(kInstallationTypeTexts[static_cast<std::size_t>(type)]);
    return TranslateFormat(QStringLiteral("Installed for %s"), {kind});
}

QString GetEditionBuildText()
{
    return SafeFormat(QStringLiteral("%s Build %s"), {QStringLiteral("Retail"), ProgramFullVersionText()});
}

TDateTime UTCToFilenameDateTime(TDateTime utc)
{
    const TProgramFolderOptions& options = ProgramFolderOptions();
    switch (options.FilenameTimeZoneMode) {
    case 1:
        return utc;
    case 2:
        // Times count in days, so an offset is added as a fraction: two hours ahead is 2/24, which
        // takes noon (.5) to 14:00 (.5833).
        return utc + TimezoneOffsetDays(options.FilenameTimeZoneIndex);
    default:
        // The offset is the one in force now, whatever the season of the time passed in.
        return utc + CurrentUTCOffsetDays();
    }
}

TDateTime TripUTCToFilenameDateTime(TDateTime utc)
{
    const int mode = ProgramFolderOptions().FilenameTimeZoneMode;
    // Any mode other than 1 and 2 counts as local, as in the default branches of the switches.
    // Where winter is +1 and summer +2, a winter trip at 12:00 UTC, named in summer, becomes 13:00
    // here but 14:00 through UTCToFilenameDateTime. An invalid date has no offset of its own and
    // takes that plainer way.
    const bool local = mode != 1 && mode != 2;
    return local && IsValidDate(utc) ? UTCToLocalDateTime(utc) : UTCToFilenameDateTime(utc);
}

QString GetFilenameTimeZoneOffsetText()
{
    const TProgramFolderOptions& options = ProgramFolderOptions();
    // The cases must stay in step with UTCToFilenameDateTime, so that the text names the offset
    // which that function adds.
    switch (options.FilenameTimeZoneMode) {
    case 1:
        return QStringLiteral("+0000");
    case 2:
        return TimezoneOffsetText(options.FilenameTimeZoneIndex);
    default:
        return CurrentUTCOffsetText();
    }
}

QString GetDisplayTimeZoneName()
{
    const TProgramFolderOptions& options = ProgramFolderOptions();
    // The display zone has its own mode and index, so screen times and file names may be in
    // different zones.
    switch (options.DisplayTimeZoneMode) {
    case 1:
        return QStringLiteral("UTC");
    case 2:
        return TimezoneAbbreviation(options.DisplayTimeZoneIndex);
    default:
        return CurrentTimezoneText();
    }
}

namespace {

// Times that are no real UTC instants (a trip in local time of an unknown zone) are all moved by
// the offset in force now: the label says so, since a sample taken in the other season was at
// another offset. A trip in real UTC times is labelled by the zones of its own times instead.
QString LocalTimeDescription()
{
    return QStringLiteral("local time at the current offset (%1), not each sample's own").arg(CurrentTimezoneAndOffsetText());
}

}  // namespace

QString GetDisplayTimeZoneDescription()
{
    const TProgramFolderOptions& options = ProgramFolderOptions();
    const int index = options.DisplayTimeZoneIndex;
    switch (options.DisplayTimeZoneMode) {
    case 1:
        return QStringLiteral("UTC time");
    case 2:
        // One arg call with three texts fills all the places in a single pass, so a "%" and digit
        // inside a zone name would not be taken for a place to fill.
        return QStringLiteral("%1 time (%2 %3)")
            .arg(TimezoneName(index), TimezoneAbbreviation(index), TimezoneOffsetText(index));
    default:
        return LocalTimeDescription();
    }
}

TProgramServiceHooks& ProgramServiceHooks()
{
    static TProgramServiceHooks hooks;
    return hooks;
}

QString GetLoggerInterfaceLastErrorCodeText()
{
    const auto& source = ProgramServiceHooks().LoggerInterfaceLastErrorCodeText;
    // Calling an empty std::function throws, so each hook is tested before use; here an unset one
    // gives an empty text.
    return source ? source() : QString();
}

QString GetLoggerInterfaceLastErrorText()
{
    const auto& source = ProgramServiceHooks().LoggerInterfaceLastErrorText;
    return source ? source() : QString();
}

void PauseFreezeDetection()
{
    // Pauses are not counted here: each call is handed straight to the hook, as each resume is.
    if (ProgramServiceHooks().PauseFreezeDetection) {
        ProgramServiceHooks().PauseFreezeDetection();
    }
}

void ResumeFreezeDetection()
{
    if (ProgramServiceHooks().ResumeFreezeDetection) {
        ProgramServiceHooks().ResumeFreezeDetection();
    }
}

namespace {

// Kept apart from the hook so that FreezeDetectionTimeout has an answer even when no crash
// reporter is installed, and atomic so that threads may read it while another sets it.
std::atomic<int> GFreezeTimeoutSeconds{kDefaultFreezeTimeoutSeconds};

}  // namespace

void SetFreezeDetectionTimeout(int seconds)
{
    GFreezeTimeoutSeconds = seconds;
    if (ProgramServiceHooks().SetFreezeDetectionTimeout) {
        // The hook takes milliseconds: 60 seconds is passed as 60000. The product is an int, so
        // seconds must not exceed 2147483. A hook installed later is not told the stored value
        // until this function is called again.
        ProgramServiceHooks().SetFreezeDetectionTimeout(seconds * 1000);
    }
}

int FreezeDetectionTimeout()
{
    return GFreezeTimeoutSeconds;
}

}  // namespace kvw
