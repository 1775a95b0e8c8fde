#pragma once

#include "foundation/DateTimeType.h"

#include <QString>
#include <QStringList>

class QDateTime;

namespace kvw {

// File, folder and path routines the program calls instead of the platform. Folder names that
// these routines return end with "/" (the separator on this platform); masks such as "*.*" and
// "KVW Startup Log*.log" match file names without regard to case.

// Path texts.
bool IsAbsolutePath(const QString& path);
QString IncludeTrailingSlash(const QString& path);
QString ExcludeLeadingSlash(const QString& path);
QString ExcludeLeadingBackslash(const QString& path);
QString FileNameWithoutExt(const QString& path);
QString AddDefaultExtension(const QString& name, const QString& extension);
QString EnsureExtension(const QString& name, const QString& extension);
QString BackslashesToSlashes(const QString& path);
QString SlashesToBackslashes(const QString& path);
QString SlashPathFileName(const QString& path);
QString SlashPathFolder(const QString& path);
QString SlashPathParentFolder(const QString& path);
QString ParentFolderOf(const QString& path);
QString StripFolderPrefix(const QString& path, const QString& folder);
// The date-time in the pattern's tokens ("----" when it cannot be formatted), made fit for a file
// name; empty for a blank pattern.
QString DateTimeFileName(const QString& pattern, TDateTime dateTime);

// Forbidden characters become "_". The file-name set is * / : < > ? \ |. The path set keeps "/"
// as the separator (and a drive colon in the second position); a "\" from a stored path is taken
// as a separator too. The web-name set keeps both slashes.
QString SanitiseFileName(const QString& name);
QString SanitisePathName(const QString& path);
QString SanitiseWebName(const QString& name);

// A value from outside (a logger, a data file, a web listing, the command line) that becomes part
// of a path: one component, with every separator replaced and "." or ".." turned into "_", so it
// can never climb out of or step across the folder it is put in. Empty stays empty.
QString SanitisePathComponent(const QString& value);
// True when `path`, made absolute and cleaned of "." and "..", lies inside `baseFolder` (or is it).
bool PathStaysInside(const QString& path, const QString& baseFolder);

// Files.
quint32 FileSizeByName(const QString& path);  // 0 when absent; sizes from 4 GiB up report 0xFFFFFFFF
bool GetFileTimes(const QString& path, qint64* size, TDateTime* created, TDateTime* modified);
bool GetFileDateTime(const QString& path, TDateTime* dateTime);
bool GetFileCreationTime(const QString& path, TDateTime* dateTime);
bool GetFileLastWriteTime(const QString& path, TDateTime* dateTime);
TDateTime FileTimeToLocalDateTime(const QDateTime& fileTime);
bool SetFileDateTime(const QString& name, TDateTime dateTime);
bool IsFileReadOnly(const QString& name);
bool SetFileReadOnly(const QString& name, bool readOnly, QString* errorText, QString* details);
bool IsFileInUse(const QString& name);
QString UniqueWritableFileName(const QString& name, int tries);
QString RandomLetterName();
// The lines of a text file (UTF-8, or Windows-1252 when the bytes are not UTF-8); false when it
// cannot be opened, the list then unchanged.
bool LoadStringsFromFile(const QString& name, QStringList* strings);
// Replaces the file with `bytes` in one step: on any failure, a short write on a full disk included,
// the file stays as it was and `error` (when given) receives the reason.
bool SaveFileAtomically(const QString& name, const QByteArray& bytes, QString* error = nullptr);
// The same for a file only its owner may read (mode 0600): settings, logs, reports.
bool SavePrivateFileAtomically(const QString& name, const QByteArray& bytes, QString* error = nullptr);
// The same, leaving the file as it is when it holds `bytes` already (settings saved at each exit).
bool SaveFileUnlessUnchanged(const QString& name, const QByteArray& bytes, QString* error = nullptr);
bool SavePrivateFileUnlessUnchanged(const QString& name, const QByteArray& bytes, QString* error = nullptr);
// True for an existing target that is neither a plain file nor a folder (a device, a pipe):
// such a target is written in place, never replaced.
bool IsDeviceOrPipe(const QString& name);

// Folders. `lastError` receives the errno of a failed test and 0 after a successful one.
bool FolderExists(const QString& folder, int* lastError);
bool FolderExists(const QString& folder);
bool EnsureFolderExists(const QString& folder);
// Creates the folder with its missing parents, each new one the owner's alone (0700); folders that
// exist keep their mode. True when the folder exists afterwards.
bool ForcePrivateDirectories(const QString& folder);
bool HasWildcards(const QString& text);
bool MatchesFileMask(const QString& fileName, const QString& mask);
int CountFiles(const QString& folder, const QString& mask, bool recursive);
void AppendFileList(const QString& folder, const QString& mask, bool recursive, QStringList* list);
void ListFiles(const QString& folder, const QString& mask, bool recursive, QStringList* list);
int DeleteMatchingFiles(const QString& folder, const QString& mask);  // the number actually deleted
int DeleteOldestFiles(const QString& folder, const QString& mask, int keep);
bool CopyFileKeepDate(const QString& source, const QString& destination, bool keepDate);

// Drive types as the program knows them: 0 unknown, 1 no root folder, 2 removable, 3 fixed,
// 4 network, 5 CD-ROM, 6 RAM disk.
enum TDriveType : int {
    dtUnknown = 0,
    dtNoRootFolder = 1,
    dtRemovable = 2,
    dtFixed = 3,
    dtNetwork = 4,
    dtCDROM = 5,
    dtRAMDisk = 6,
};
int DriveTypeOf(const QString& path);
int DriveTypeOfFileSystem(unsigned long fileSystemMagic, bool removableDevice);

// Special folders (each ending with "/"). A place the system does not tell falls back to the
// home folder, never to the root.
enum TSpecialFolder : int {
    sfPersonal = 5,
    sfDesktopDirectory = 16,
    sfLocalAppData = 28,
    sfCommonDocuments = 46,
};
QString SpecialFolderPath(int folderId);
QString MyDocumentsFolder();
QString DesktopFolder();
QString LocalAppDataFolder();
QString CommonDocumentsFolder();
QString TempFolder();  // the private per-user temporary folder
QString CurrentFolder();
QString ProgramFileName();
QString ProgramFolder();
QString MemoryManagerEventLogFileName();
// Hand a folder or a file to the desktop's opener (xdg-open); failures are ignored.
void ExploreFolder(const QString& path);
void ShellOpen(const QString& name);

}  // namespace kvw
