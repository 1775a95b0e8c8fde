/*
 * Works on paths as plain text, and on files through Qt and direct system calls. The path helpers
 * split at the last "/" and build on one another, while the sanitisers share one replacement
 * routine and differ in the characters they give it. File dates pass through a common conversion
 * to local time. Saving ends in ReplaceFileContents, either directly or after a comparison that
 * skips the write when the contents are there already. No state of its own is kept between calls,
 * so an answer about a file, such as whether it is in use, holds only for the moment it was taken.
 */
#include "foundation/FileUtilities.h"

#include "foundation/AtomicFileSave.h"
#include "foundation/DateTimeValue.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvw {
namespace {

const QChar kSlash = QLatin1Char('/');
const QChar kBackslash = QLatin1Char('\\');

QString ReplaceChars(QString text, QStringView forbidden)
{
    for (QChar& c : text) {
        if (forbidden.contains(c)) {
            c = QLatin1Char('_');
        }
    }
    return text;
}

bool IsDriveLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool HasDrive(const QString& path)
{
    return path.size() >= 2 && IsDriveLetter(path.at(0)) && path.at(1) == QLatin1Char(':');
}

// The extension of the last path component, with its dot; empty when it has none.
QString ExtensionOf(const QString& path)
{
    // The dot counts only after the last slash: "/a.b/c" has its dot at 2 and its slash at 4, so
    // the result is empty. With neither present both are -1, which is empty too.
    const qsizetype slash = path.lastIndexOf(kSlash);
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? path.mid(dot) : QString();
}

QString WithDot(const QString& extension)
{
    // An empty extension stays empty, so a caller that passes none does not get a lone dot
    // appended.
    return extension.isEmpty() || extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension;
}

TDateTime ToLocalDateTime(const QDateTime& value)
{
    return QDateTimeToDateTime(value.toLocalTime());
}

}  // namespace

bool IsAbsolutePath(const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    return path.at(0) == kSlash || path.at(0) == kBackslash || HasDrive(path);
}

QString IncludeTrailingSlash(const QString& path)
{
    return path.endsWith(kSlash) ? path : path + kSlash;
}

QString ExcludeLeadingSlash(const QString& path)
{
    return path.startsWith(kSlash) ? path.mid(1) : path;
}

QString ExcludeLeadingBackslash(const QString& path)
{
    return path.startsWith(kBackslash) ? path.mid(1) : path;
}

QString FileNameWithoutExt(const QString& path)
{
    // Only the last extension goes: "/a/x.tar.gz" gives "x.tar". Without a slash lastIndexOf
    // returns -1, and the + 1 makes the name start at 0.
    const QString name = path.mid(path.lastIndexOf(kSlash) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString AddDefaultExtension(const QString& name, const QString& extension)
{
    return ExtensionOf(name).isEmpty() ? name + WithDot(extension) : name;
}

QString EnsureExtension(const QString& name, const QString& extension)
{
    const QString wanted = WithDot(extension);
    // A different extension is kept and the wanted one added after it: "report.txt" with "log"
    // becomes "report.txt.log", while "report.LOG" is left alone.
    return ExtensionOf(name).compare(wanted, Qt::CaseInsensitive) == 0 ? name : name + wanted;
}

QString BackslashesToSlashes(const QString& path)
{
    QString result = path;
    return result.replace(kBackslash, kSlash);
}

QString SlashesToBackslashes(const QString& path)
{
    QString result = path;
    return result.replace(kSlash, kBackslash);
}

QString SlashPathFileName(const QString& path)
{
    return path.mid(path.lastIndexOf(kSlash) + 1);
}

QString SlashPathFolder(const QString& path)
{
    // The slash is kept, and a bare file name gives an empty folder, because -1 + 1 takes no
    // characters.
    return path.left(path.lastIndexOf(kSlash) + 1);
}

QString SlashPathParentFolder(const QString& path)
{
    // One trailing slash is dropped first, so "/a/b/" and "/a/b" both give "/a/"; without that
    // step the first would return itself.
    return SlashPathFolder(path.endsWith(kSlash) ? path.chopped(1) : path);
}

QString ParentFolderOf(const QString& path)
{
    return SlashPathParentFolder(path);
}

QString StripFolderPrefix(const QString& path, const QString& folder)
{
    QString rest = path;
    QString folderRest = folder;
    // Only a real drive ("C:") is stripped on its own; on this platform a path's first two
    // characters are no drive, and stripping them would mangle paths outside the folder.
    if (HasDrive(folder) && rest.startsWith(folder.left(2))) {
        // The drive goes from both texts so that the rest can still be compared. With folder
        // "C:/data/", "C:/data/x.log" becomes "x.log", and "C:/other/x.log" loses only its drive
        // and becomes "/other/x.log".
        rest.remove(0, 2);
        folderRest.remove(0, 2);
    }
    if (!folderRest.isEmpty() && rest.startsWith(folderRest)) {
        rest.remove(0, folderRest.size());
    }
    return rest;
}

QString DateTimeFileName(const QString& pattern, TDateTime dateTime)
{
    if (pattern.trimmed().isEmpty()) {
        return {};
    }
    // Sanitising comes after formatting, since the separators of dates and times are themselves
    // forbidden in a file name: "12:30" turns into "12_30".
    return SanitiseFileName(SafeDateTimeToString(pattern, dateTime));
}

QString SanitiseFileName(const QString& name)
{
    return ReplaceChars(name, u"*/:<>?\\|");
}

QString SanitisePathName(const QString& path)
{
    QString result = BackslashesToSlashes(path);
    // The drive is noted before the replacement, which turns its colon into "_" like any other.
    // "C:\a:b" goes to "C:/a:b", then "C_/a_b", and ends as "C:/a_b".
    const bool keepDriveColon = HasDrive(result);
    result = ReplaceChars(result, u"*:<>?|");
    if (keepDriveColon) {
        result[1] = QLatin1Char(':');
    }
    return result;
}

QString SanitiseWebName(const QString& name)
{
    return ReplaceChars(name, u"*:<>?|");
}

QString SanitisePathComponent(const QString& value)
{
    QString result = SanitiseFileName(value);
    // A null character would end the name early once it is handed to the system as a C string.
    result.replace(QChar(0), QLatin1Char('_'));
    // Only the exact names "." and ".." have a meaning to the file system. Filling keeps the
    // length, so ".." becomes "__"; "..." passes unchanged.
    if (result == QLatin1String(".") || result == QLatin1String("..")) {
        result.fill(QLatin1Char('_'));
    }
    return result;
}

bool PathStaysInside(const QString& path, const QString& baseFolder)
{
    const QString base = QDir::cleanPath(QFileInfo(baseFolder).absoluteFilePath());
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (target == base) {
        return true;
    }
    // The slash after the base makes the match end at a whole component, so "/data2/x" does not
    // count as inside "/data". A base of "/" already ends with one.
    return target.startsWith(base.endsWith(kSlash) ? base : base + kSlash);
}

quint32 FileSizeByName(const QString& path)
{
    QString file = path;
    if (HasWildcards(SlashPathFileName(path))) {
        QStringList matches;
        ListFiles(SlashPathFolder(path), SlashPathFileName(path), false, &matches);
        // With wildcards the first match in name order is measured, not the sum of all. No match
        // gives an empty name, which GetFileTimes reports as not found, so the size is 0.
        file = matches.value(0);
    }
    qint64 size = 0;
    if (!GetFileTimes(file, &size, nullptr, nullptr)) {
        return 0;
    }
    return size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<quint32>(size);
}

bool GetFileTimes(const QString& path, qint64* size, TDateTime* created, TDateTime* modified)
{
    const QFileInfo info(path);
    const bool found = info.exists() && !info.isDir();
    // Not every file system records a creation time; the last modification stands in for it then.
    const QDateTime birth = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
    if (size != nullptr) {
        *size = found ? info.size() : 0;
    }
    if (created != nullptr) {
        *created = found ? ToLocalDateTime(birth) : 0.0;
    }
    if (modified != nullptr) {
        *modified = found ? ToLocalDateTime(info.lastModified()) : 0.0;
    }
    return found;
}

bool GetFileDateTime(const QString& path, TDateTime* dateTime)
{
    // Unlike GetFileTimes, this accepts a folder as well as a file.
    const QFileInfo info(path);
    if (!info.exists()) {
        *dateTime = 0.0;
        return false;
    }
    // The date stamp is whole seconds, as a file date was.
    const QDateTime stamp = QDateTime::fromSecsSinceEpoch(info.lastModified().toSecsSinceEpoch());
    *dateTime = ToLocalDateTime(stamp);
    return true;
}

bool GetFileCreationTime(const QString& path, TDateTime* dateTime)
{
    return GetFileTimes(path, nullptr, dateTime, nullptr);
}

bool GetFileLastWriteTime(const QString& path, TDateTime* dateTime)
{
    return GetFileTimes(path, nullptr, nullptr, dateTime);
}

TDateTime FileTimeToLocalDateTime(const QDateTime& fileTime)
{
    return ToLocalDateTime(fileTime);
}

bool SetFileDateTime(const QString& name, TDateTime dateTime)
{
    const QDateTime stamp = DateTimeToQDateTime(dateTime, Qt::LocalTime);
    if (!stamp.isValid()) {
        return false;
    }
    // The times are set through an open file. Opening it read-only is enough and leaves the
    // contents untouched.
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    return file.setFileTime(stamp, QFileDevice::FileModificationTime) &&
           file.setFileTime(stamp, QFileDevice::FileAccessTime);
}

bool IsFileReadOnly(const QString& name)
{
    struct stat info {};
    if (::stat(QFile::encodeName(name).constData(), &info) != 0) {
        return false;
    }
    // Tests the owner's write bit alone, not whether the current user could write. SetFileReadOnly
    // changes the same bit, so the two agree.
    return (info.st_mode & S_IWUSR) == 0;
}

bool SetFileReadOnly(const QString& name, bool readOnly, QString* errorText, QString* details)
{
    const QByteArray encoded = QFile::encodeName(name);
    struct stat info {};
    int error = 0;
    if (::stat(encoded.constData(), &info) != 0) {
        error = errno;
    } else {
        // Setting takes the write bit from everybody, but clearing gives it back to the owner
        // only: 0664 becomes 0444, then 0644. The mask at chmod drops the file type bits that
        // st_mode also carries.
        const mode_t mode = readOnly ? (info.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (info.st_mode | S_IWUSR);
        if (::chmod(encoded.constData(), mode & 07777) != 0) {
            error = errno;
        }
    }
    if (error == 0) {
        return true;
    }
    // From here on the saved error is used, as later calls may overwrite errno.
    const QString state = readOnly ? QStringLiteral("ON") : QStringLiteral("OFF");
    const QFileInfo fileInfo(name);
    if (errorText != nullptr) {
        *errorText = QStringLiteral("Error setting file %1 read-only attribute to %2").arg(name, state);
    }
    if (details != nullptr) {
        const QString errorName = QString::fromLocal8Bit(std::strerror(error));
        *details += QStringLiteral("File: %1\r").arg(fileInfo.fileName());
        *details += QStringLiteral("Path: %1\r").arg(IncludeTrailingSlash(fileInfo.path()));
        *details += QStringLiteral("State: %1\r").arg(state);
        *details += QStringLiteral("FileSetAttr: %1\r").arg(error);
        *details += QStringLiteral("LastError: %1 (%2)\r").arg(error).arg(errorName);
    }
    return false;
}

bool IsFileInUse(const QString& name)
{
    const QByteArray encoded = QFile::encodeName(name);
    struct stat info {};
    if (::stat(encoded.constData(), &info) != 0) {
        return false;
    }
    // A file that cannot be opened for both reading and writing counts as in use, one without
    // write permission included. O_NONBLOCK keeps the open from waiting on a device or pipe.
    const int fd = ::open(encoded.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return true;
    }
    // Exclusive use means no other open description holds a lock on it.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // The zeroed start and length cover the whole file, and this kind of lock requires the zeroed
    // l_pid. The lock belongs to this open description, so one held elsewhere in this same process
    // conflicts too. Closing the descriptor releases it.
    const bool inUse = ::fcntl(fd, F_OFD_SETLK, &lock) != 0 && (errno == EAGAIN || errno == EACCES);
    ::close(fd);
    return inUse;
}

QString UniqueWritableFileName(const QString& name, int tries)
{
    if (!QFileInfo::exists(name) || !IsFileInUse(name)) {
        return name;
    }
    if (tries <= 1) {
        return {};
    }
    const QString extension = ExtensionOf(name);
    const QString stem = name.left(name.size() - extension.size());
    QString candidate;
    // Numbering starts at 2 because the plain name was the first try: with 3 tries, "log.txt" is
    // followed by "log (2).txt" and "log (3).txt".
    for (int n = 2; n <= tries; ++n) {
        candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(extension);
        if (!QFileInfo::exists(candidate) || !IsFileInUse(candidate)) {
            break;
        }
    }
    return candidate;
}

QString RandomLetterName()
{
    QString name;
    for (int i = 0; i < 8; ++i) {
        // Nothing here looks at the disk, so a caller that needs an unused name must check for
        // itself.
        name += QChar(QLatin1Char('a').unicode() + QRandomGenerator::global()->bounded(26));
    }
    return name;
}

bool LoadStringsFromFile(const QString& name, QStringList* strings)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    QString text = DecodeUtf8OrWindows1252(bytes);
    // The pairs must be replaced before single carriage returns, or each "\r\n" would become two
    // line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // One final line end closes the last line rather than starting another: "a\nb\n" gives two
    // lines, while "a\n\n" gives "a" and an empty one.
    if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    *strings = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    return true;
}

bool IsDeviceOrPipe(const QString& name)
{
    const QFileInfo info(name);
    return info.exists() && !info.isFile() && !info.isDir();
}

bool SaveFileAtomically(const QString& name, const QByteArray& bytes, QString* error)
{
    return ReplaceFileContents(name, bytes, TFileAccess::Shared, error);
}

bool SavePrivateFileAtomically(const QString& name, const QByteArray& bytes, QString* error)
{
    return ReplaceFileContents(name, bytes, TFileAccess::Private, error);
}

namespace {

// The access goes to both the comparison and the write, and is the only thing in which the two
// public functions below differ.
bool SaveUnlessUnchanged(const QString& name, const QByteArray& bytes, TFileAccess access, QString* error)
{
    if (!FileHoldsAlready(name, bytes, access))
        return ReplaceFileContents(name, bytes, access, error);
    // Left as it is, but the temporaries of saves cut off before still go, as a save's would.
    RemoveStaleSaveTemporaries(name);
    if (error)
        error->clear();
    return true;
}

} // namespace

bool SaveFileUnlessUnchanged(const QString& name, const QByteArray& bytes, QString* error)
{
    return SaveUnlessUnchanged(name, bytes, TFileAccess::Shared, error);
}

bool SavePrivateFileUnlessUnchanged(const QString& name, const QByteArray& bytes, QString* error)
{
    return SaveUnlessUnchanged(name, bytes, TFileAccess::Private, error);
}

}  // namespace kvw
