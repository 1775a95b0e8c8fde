/*
 * Lists, counts, deletes and copies files, makes folders, and finds the folders and drive kinds
 * the system offers. Listing, counting and deleting all draw on MatchingEntries, which reads one
 * folder and filters it by a mask; recursion is added by the callers. The special folder functions
 * pass their result through WithSlash, which cleans the path and ends it with one "/". Drive kinds
 * are worked out from the file system's magic number, with the removable flag of the block device
 * as a second source. Apart from the process's current folder, which stands in for an empty folder
 * name, the calls share no state.
 */
#include "foundation/FileUtilities.h"
#include "foundation/AtomicFileSave.h"

#include "platform/PrivateTempFolder.h"
#include "platform/RegistryValues.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

namespace kvw {
namespace {

// Hidden brings in names that start with a dot, and System adds pipes, sockets and devices, so
// listing, counting and deleting see those as well.
constexpr QDir::Filters kAnyFile = QDir::Files | QDir::Hidden | QDir::System;

// Lets a bare mask work: the folder part of a path without a slash is empty and means the current
// folder.
QString FolderOrCurrent(const QString& folder)
{
    return folder.isEmpty() ? QDir::currentPath() : folder;
}

// A file mask as a pattern, made once for a whole folder: folders of logs hold many files.
class TFileMask {
public:
    // The converted pattern is anchored at both ends, so "*.log" matches "a.log" but not
    // "a.log.bak".
    explicit TFileMask(const QString& mask)
        : FEveryName(mask == QLatin1String("*.*") || mask == QLatin1String("*")),
          FPattern(FEveryName ? QString() : QRegularExpression::wildcardToRegularExpression(mask),
                   QRegularExpression::CaseInsensitiveOption)
    {
    }

    // "*.*" meant every name, with or without a dot.
    bool Matches(const QString& fileName) const { return FEveryName || FPattern.match(fileName).hasMatch(); }

private:
    // Must stay declared before FPattern: members are initialised in this order, and the pattern's
    // initialiser reads this flag.
    bool FEveryName;
    QRegularExpression FPattern;
};

QFileInfoList MatchingEntries(const QString& folder, const QString& mask, QDir::Filters filters)
{
    QDir dir(FolderOrCurrent(folder));
    const TFileMask pattern(mask);
    QFileInfoList matches;
    // Leaving out "." and ".." is what lets the recursive callers end, since they descend into
    // each folder returned here. A folder that cannot be read gives an empty list, not an error.
    for (const QFileInfo& entry : dir.entryInfoList(filters | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        if (pattern.Matches(entry.fileName())) {
            matches.append(entry);
        }
    }
    return matches;
}

// A file that will not go is made writable and tried once more.
bool DeleteWithRetry(const QString& path)
{
    if (QFile::remove(path)) {
        return true;
    }
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    return QFile::remove(path);
}

// An empty folder would come out as "/", the root, so callers whose place may be empty must choose
// another first, as StandardFolder and TempFolder do.
QString WithSlash(const QString& folder)
{
    return IncludeTrailingSlash(QDir::cleanPath(folder));
}

QString StandardFolder(QStandardPaths::StandardLocation location)
{
    const QString place = QStandardPaths::writableLocation(location);
    return WithSlash(place.isEmpty() ? QDir::homePath() : place);
}

bool IsRemovableDevice(dev_t device)
{
    const QString base = QStringLiteral("/sys/dev/block/%1:%2").arg(major(device)).arg(minor(device));
    // A partition has no "removable" entry of its own; its parent in sysfs is the whole disk,
    // which does. The first file that opens decides, and a device with neither counts as not
    // removable.
    for (const QString& candidate : {base + QStringLiteral("/removable"), base + QStringLiteral("/../removable")}) {
        QFile file(candidate);
        if (file.open(QIODevice::ReadOnly)) {
            return file.readAll().trimmed() == "1";
        }
    }
    return false;
}

void StartOpener(const QString& target)
{
    // The target is passed as a single argument without a shell, so spaces and quotes in it need
    // no escaping. The opener runs detached and is not waited for.
    QProcess::startDetached(QStringLiteral("xdg-open"), {target});
}

}  // namespace

bool FolderExists(const QString& folder, int* lastError)
{
    struct stat info {};
    const int result = ::stat(QFile::encodeName(folder).constData(), &info);
    // Only a failed test has an error to report; a stale one from an earlier call must not
    // turn an existing folder into a missing one.
    int error = 0;
    if (result != 0) {
        error = errno;
    } else if (!S_ISDIR(info.st_mode)) {
        // stat succeeded here, so errno holds nothing useful; a plain file of that name is
        // reported as "not a directory".
        error = ENOTDIR;
    }
    if (lastError != nullptr) {
        *lastError = error;
    }
    return !folder.isEmpty() && error == 0;
}

bool FolderExists(const QString& folder)
{
    return FolderExists(folder, nullptr);
}

bool EnsureFolderExists(const QString& folder)
{
    // An empty name stands for the current folder, so there is nothing to make.
    if (folder.isEmpty() || FolderExists(folder)) {
        return true;
    }
    return MakeFolderPath(folder);
}

bool ForcePrivateDirectories(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    // The path is made absolute and clean first, because the loop below rebuilds it from the root
    // and must not meet "..".
    const QString path = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    if (QFileInfo(path).isDir())
        return true;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString built;
    for (const QString& part : parts) {
        built += QLatin1Char('/') + part;
        const QByteArray encoded = QFile::encodeName(built);
        // For "/a/b/c" this tries "/a", "/a/b" and "/a/b/c" in turn. EEXIST is passed over, which
        // also covers another process making the folder at the same moment.
        if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is also returned for a plain file in the way, so only this last test shows that a
    // folder is there.
    return QFileInfo(path).isDir();
}

bool HasWildcards(const QString& text)
{
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'));
}

bool MatchesFileMask(const QString& fileName, const QString& mask)
{
    return TFileMask(mask).Matches(fileName);
}

int CountFiles(const QString& folder, const QString& mask, bool recursive)
{
    auto count = static_cast<int>(MatchingEntries(folder, mask, kAnyFile).size());
    if (recursive) {
        // Only folders the mask matches are counted into; links to folders are not followed.
        for (const QFileInfo& sub : MatchingEntries(folder, mask, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks)) {
            // The same mask applies at each level, unlike in AppendFileList: for "*.log", a file
            // "x.log" in the subfolder "old" is listed there but not counted here.
            count += CountFiles(sub.filePath(), mask, true);
        }
    }
    return count;
}

void AppendFileList(const QString& folder, const QString& mask, bool recursive, QStringList* list)
{
    for (const QFileInfo& entry : MatchingEntries(folder, mask, kAnyFile)) {
        list->append(entry.absoluteFilePath());
    }
    if (!recursive) {
        return;
    }
    // Descends with "*" so that the mask restricts files only. Links are left out, as a link to a
    // parent folder would make the recursion go round.
    for (const QFileInfo& sub : MatchingEntries(folder, QStringLiteral("*"), QDir::Dirs | QDir::Hidden | QDir::NoSymLinks)) {
        AppendFileList(sub.filePath(), mask, true, list);
    }
}

void ListFiles(const QString& folder, const QString& mask, bool recursive, QStringList* list)
{
    // AppendFileList adds to what the list holds; clearing it first is the only difference between
    // the two.
    list->clear();
    AppendFileList(folder, mask, recursive, list);
}

int DeleteMatchingFiles(const QString& folder, const QString& mask)
{
    int deleted = 0;
    for (const QFileInfo& entry : MatchingEntries(folder, mask, kAnyFile)) {
        deleted += DeleteWithRetry(entry.filePath()) ? 1 : 0;
    }
    return deleted;
}

int DeleteOldestFiles(const QString& folder, const QString& mask, int keep)
{
    QFileInfoList files = MatchingEntries(folder, mask, kAnyFile);
    // Age is taken from the name, not from the file's date, so the names must sort by time, for
    // example by holding year, month and day in that order.
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.fileName().compare(b.fileName(), Qt::CaseInsensitive) < 0;
    });
    int deleted = 0;
    // Five files with keep 3 give a surplus of 2, the first two in order. A negative keep counts
    // as 0, and fewer files than keep gives a negative surplus, so the loop does not run.
    const qsizetype surplus = files.size() - std::max(keep, 0);
    for (qsizetype i = 0; i < surplus; ++i) {
        deleted += DeleteWithRetry(files.at(i).filePath()) ? 1 : 0;
    }
    return deleted;
}

bool CopyFileKeepDate(const QString& source, const QString& destination, bool keepDate)
{
    const QFileInfo target(destination);
    if (!FolderExists(target.absolutePath())) {
        return false;
    }
    QFile in(source);
    QFile out(destination);
    // The source is opened first: if that fails, the destination has not yet been truncated.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    constexpr qint64 kChunk = 64 * 1024;
    bool ok = true;
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        // An empty read before the end of the file means a read error. Treating it as failure also
        // keeps the loop from running forever.
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    // Written bytes may still be buffered, so a full disk can first show at the flush or the
    // close; both are checked before the copy counts as good.
    ok = ok && out.flush();
    out.close();
    ok = ok && out.error() == QFileDevice::NoError;
    if (!ok) {
        // A half-written copy must not pass for a good one; only plain files are ours to remove.
        if (QFileInfo(destination).isFile()) {
            QFile::remove(destination);
        }
        return false;
    }
    if (keepDate) {
        // The date is set after the copy is closed, because writing would move it again. If this
        // fails the result is false, but the complete copy stays.
        QFile stamped(destination);
        const QDateTime modified = QFileInfo(source).lastModified();
        return stamped.open(QIODevice::ReadWrite) && stamped.setFileTime(modified, QFileDevice::FileModificationTime);
    }
    return true;
}

int DriveTypeOfFileSystem(unsigned long fileSystemMagic, bool removableDevice)
{
    // The file system decides before the device does: a disc image format on a removable stick is
    // still dtCDROM. The flag matters only for a magic number not listed here.
    switch (fileSystemMagic) {
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x65735546UL:  // FUSE (sshfs and the like)
    case 0x5346414FUL:  // AFS
    case 0x73757245UL:  // Coda
    case 0x564CUL:      // NCP
    case 0x00C36400UL:  // Ceph
        return dtNetwork;
    case 0x9660UL:      // ISO 9660
    case 0x15013346UL:  // UDF
        return dtCDROM;
    case 0x01021994UL:  // tmpfs
    case 0x858458F6UL:  // ramfs
        return dtRAMDisk;
    default:
        return removableDevice ? dtRemovable : dtFixed;
    }
}

int DriveTypeOf(const QString& path)
{
    QString place = QFileInfo(path.isEmpty() ? QDir::currentPath() : path).absoluteFilePath();
    struct statfs fs {};
    struct stat info {};
    // A path not yet created belongs to the drive of its nearest existing folder.
    while (::statfs(QFile::encodeName(place).constData(), &fs) != 0) {
        // The parent of "/" is "/" itself, which ends the climb. For "/mnt/usb/new/x" with only
        // "/mnt/usb" present, two steps up reach the folder that answers.
        const QString parent = QFileInfo(place).path();
        if (parent == place) {
            return dtNoRootFolder;
        }
        place = parent;
    }
    const bool removable = ::stat(QFile::encodeName(place).constData(), &info) == 0 && IsRemovableDevice(info.st_dev);
    return DriveTypeOfFileSystem(static_cast<unsigned long>(fs.f_type), removable);
}

QString SpecialFolderPath(int folderId)
{
    switch (folderId) {
    case sfPersonal:
        return StandardFolder(QStandardPaths::DocumentsLocation);
    case sfDesktopDirectory:
        return StandardFolder(QStandardPaths::DesktopLocation);
    case sfLocalAppData:
        return StandardFolder(QStandardPaths::GenericDataLocation);
    case sfCommonDocuments: {
        QString shared;
        // An installation can name its shared documents folder in this value; when it is absent or
        // empty, the user's own data folder is used.
        if (ReadRegistryValue(TRegistryRoot::LocalMachine, QString::fromLatin1(kInstallationRegistryKey),
                              QStringLiteral("CommonDocuments"), &shared) &&
            !shared.isEmpty()) {
            return WithSlash(shared);
        }
        return StandardFolder(QStandardPaths::GenericDataLocation);
    }
    default:
        return WithSlash(QDir::homePath());
    }
}

QString MyDocumentsFolder()
{
    return SpecialFolderPath(sfPersonal);
}

QString DesktopFolder()
{
    return SpecialFolderPath(sfDesktopDirectory);
}

QString LocalAppDataFolder()
{
    return SpecialFolderPath(sfLocalAppData);
}

QString CommonDocumentsFolder()
{
    return SpecialFolderPath(sfCommonDocuments);
}

QString TempFolder()
{
    const QString folder = PrivateTempFolder();
    // The home folder takes over when there is no private folder, so that WithSlash never gets an
    // empty text.
    return folder.isEmpty() ? WithSlash(QDir::homePath()) : WithSlash(folder);
}

QString CurrentFolder()
{
    return WithSlash(QDir::currentPath());
}

QString ProgramFileName()
{
    return QCoreApplication::applicationFilePath();
}

QString ProgramFolder()
{
    return WithSlash(QCoreApplication::applicationDirPath());
}

QString MemoryManagerEventLogFileName()
{
    // This is a bare name without a folder, so the caller decides where it goes. Only the last
    // extension of the program's name is dropped.
    return QFileInfo(ProgramFileName()).completeBaseName() + QStringLiteral("_MemoryManager_EventLog.txt");
}

void ExploreFolder(const QString& path)
{
    QFileInfo info(path.trimmed());
    QString folder = info.absoluteFilePath();
    // For a file, the folder that holds it is opened. A path that does not exist fails the test
    // below, and nothing is started.
    if (info.isFile()) {
        folder = info.absolutePath();
    }
    folder = IncludeTrailingSlash(folder);
    if (FolderExists(folder)) {
        StartOpener(folder);
    }
}

void ShellOpen(const QString& name)
{
    // A local file goes by its absolute path, so a name starting with "-" is never taken as an option.
    const QFileInfo info(name);
    // A name that is no existing file, such as a web address, goes to the opener as given.
    StartOpener(info.exists() ? info.absoluteFilePath() : name);
}

}  // namespace kvw
