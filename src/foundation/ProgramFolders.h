#pragma once

#include "foundation/DateTimeType.h"

#include <QString>

#include <functional>

namespace kvw {

// Every folder and fixed file name of the program, so that the layout on disk is decided here.
// Folder names end with "/". Nothing here creates a folder.
//
// On this platform the bases are: the user's documents and desktop from the desktop's standard
// places, local application data from the user's data folder (~/.local/share), the common
// documents from the installation's "CommonDocuments" value (else the user's data folder), the
// private per-user temporary folder, and the program file's folder. The program folder is only
// read: an installed program's folder is not the user's to write.

// Filled by the shell at start-up.
struct TProgramFolderOptions {
    bool SharedSettings = false;  // the settings file in use lies in a shared place
    int InstallationType = 0;     // 0..5, from the installation's values
    QString ExeFolder;            // empty: the program file's folder
    QString INIFileName;          // the settings file in use
    QString CHMHelpFileName;      // set by the language choice
    QString PDFHelpFileName;
    int DisplayTimeZoneMode = 0;  // 0 local time, 1 UTC, 2 a zone of the zone table
    int DisplayTimeZoneIndex = 0;
    int FilenameTimeZoneMode = 0;
    int FilenameTimeZoneIndex = 0;
};
TProgramFolderOptions& ProgramFolderOptions();

// The installation type recorded by the installer; 0 when there is none (running from the build tree).
int ReadInstallationType();

QString GetUserDocumentsBaseFolder();
QString GetCommonDocumentsBaseFolder();
QString GetDocumentsFolder();
QString SelectDocumentsFolder();
QString GetSharedReportsFolder();
QString GetUserReportsFolder();
QString GetDefaultReportsFolder();
QString GetSharedApplicationDataBaseFolder();
QString GetLocalApplicationDataBaseFolder();
QString GetLocalDataFolder();
QString GetSharedDataFolder();
// The network data folder beside the program file: only a remote-users installation or a program
// run from a network drive keeps data there.
QString GetExeApplicationDataFolder();
QString GetArchiveFolder();
QString GetArchiveKVFolder();
QString GetArchiveReportsFolder();
QString GetEmailFilesFolder();
QString GetWebSaveFilesFolder();
QString GetEventLogFolder();
QString GetErrorLogsFolder();
QString GetInstallationLogsFolder();
QString GetStartupLogsFolder();
QString GetTempBaseFolder();
QString GetTempProgramFolder();
QString GetPreviewFolder();
QString GetWebFilesFolder();
QString GetUserNPSFolder();
QString GetSharedDataNPSFolder();
QString GetExeApplicationDataNPSFolder();
QString GetDUFRNPSFolder();

QString GetExeFileName();
QString GetExeFolder();
bool ExeFolderIsOnNetworkDrive();
QString GetExeFolderINIFileName();
QString GetExeApplicationDataINIFileName();
QString GetSharedDataINIFileName();
QString GetLocalDataINIFileName();
QString GetINIFileName();
QString GetPreviousFilesListFileName();
// The activations of the loggers read, a file per family, kept so that the next run dates their
// trips the same.
QString GetJovActivationsFileName();
QString GetOrvoActivationsFileName();
QString GetPavoActivationsFileName();
QString GetEmailQueueFileName();
QString GetWebSaveQueueFileName();
QString GetWebTransactionQueueFileName();
QString GetEmailDebugLogFileName();
// "KVW Exception Report yyyy-mm-dd hh-nn-ss" of the local time (no folder, no extension).
QString GetExceptionReportFileName();
QString GetExceptionReportFileName(TDateTime localTime);
QString GetDiagnosticsReportFileName();
QString GetDiagnosticsReportFileName(TDateTime localTime);
QString GetExceptionReportPreviewFileName();
QString GetDiagnosticsReportPreviewFileName();

// The installation's read-only share folder (<program folder>/../share/kelvanorix/): the
// installation values, string tables and help. Absent when running from the build tree.
QString GetInstalledDataFolder();

// Help: a folder of HTML pages per language, "help/<code>" (lower case), and the printable
// manual "help/KVW_<code>.PDF", both relative to the folder searched (normally the installed one).
QString HelpFileNameForCode(const QString& code);
QString ManualFileNameForCode(const QString& code);
QString GetDefaultCHMHelpFileName();
QString GetDefaultPDFHelpFileName();
QString GetCHMHelpFileName();
QString GetPDFHelpFileName();

QString GetInstallationTypeText();
QString GetEditionBuildText();

TDateTime UTCToFilenameDateTime(TDateTime utc);
// A trip's instant (a real UTC time) in the file-name zone: in local time at the offset in force at
// it, as the pages show it; in UTC or a zone of the table as above.
TDateTime TripUTCToFilenameDateTime(TDateTime utc);
QString GetFilenameTimeZoneOffsetText();
QString GetDisplayTimeZoneName();
QString GetDisplayTimeZoneDescription();

// Installed by the layers that own them: the logger facade's error texts and the crash
// reporter's freeze detection. Without them the texts are empty and the calls do nothing.
struct TProgramServiceHooks {
    std::function<QString()> LoggerInterfaceLastErrorCodeText;
    std::function<QString()> LoggerInterfaceLastErrorText;
    std::function<void()> PauseFreezeDetection;
    std::function<void()> ResumeFreezeDetection;
    std::function<void(int milliseconds)> SetFreezeDetectionTimeout;
};
TProgramServiceHooks& ProgramServiceHooks();
QString GetLoggerInterfaceLastErrorCodeText();
QString GetLoggerInterfaceLastErrorText();
void PauseFreezeDetection();
void ResumeFreezeDetection();
void SetFreezeDetectionTimeout(int seconds);
// The time-out last set, or the crash reporter's own until one is set: what a passing change of it
// restores afterwards.
inline constexpr int kDefaultFreezeTimeoutSeconds = 60;
int FreezeDetectionTimeout();

}  // namespace kvw
