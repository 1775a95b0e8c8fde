#include "foundation/AtomicFileSave.h"
#include "foundation/FileDescriptor.h"
#include "foundation/SafeFileOpening.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <functional>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvw {

namespace {

const QString kTemporarySuffix = QStringLiteral(".kvwtmp");
constexpr int kRandomLetters = 6;
constexpr int kNameAttempts = 100;
// A temporary's name is the target's with 15 more bytes; longer names are cut to fit NAME_MAX.
constexpr qsizetype kLongestNameStem = 240;

QString NameStem(const QString& fileName)
{
    QString stem = fileName;
    while (QFile::encodeName(stem).size() > kLongestNameStem)
        stem.chop(1);
    return stem;
}

QString TemporaryPrefix(const QString& fileName)
{
    return QLatin1Char('.') + NameStem(fileName) + QLatin1Char('.');
}

QString RandomLetters()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString text;
    for (int i = 0; i < kRandomLetters; ++i)
        text += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return text;
}

// A device or pipe cannot be replaced by a rename (as root the rename would put a plain file in
// place of the device): such a target is written in place. A pipe nobody reads is refused at
// once instead of waiting for a reader.
bool WriteInPlace(const QString& name, const QByteArray& bytes, QString* failure)
{
    const TDescriptor fd(::open(QFile::encodeName(name).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0) {
        *failure = errno == ENXIO ? QStringLiteral("No reader on the pipe %1").arg(name) : ErrnoText(errno);
        return false;
    }
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
    return WriteAll(fd.Get(), bytes, failure);
}

// The new contents, locked from their creation on and named only for the rename.
class TTemporary
{
public:
    TTemporary(const QString& target, TFileAccess access) : FTarget(target), FAccess(access) {}
    ~TTemporary()
    {
        if (!FName.isEmpty())
            ::unlink(QFile::encodeName(FName).constData());
    }
    TTemporary(const TTemporary&) = delete;
    TTemporary& operator=(const TTemporary&) = delete;

    bool Save(const QByteArray& bytes, QString* failure)
    {
        if (!Create(failure) || !WriteAll(FFd.Get(), bytes, failure) || !Finish(failure) || !Name(failure))
            return false;
        const QByteArray from = QFile::encodeName(FName);
        if (std::rename(from.constData(), QFile::encodeName(FTarget).constData()) != 0) {
            *failure = ErrnoText(errno);
            return false;
        }
        FName.clear();
        return true;
    }

private:
    QString FTarget;
    TFileAccess FAccess;
    TDescriptor FFd;
    QString FName;     // set while the temporary has a name of its own
    bool FUnnamed = false;

    QString Folder() const { return QFileInfo(FTarget).absolutePath(); }

    QString NewName() const
    {
        return Folder() + QLatin1Char('/') + TemporaryPrefix(QFileInfo(FTarget).fileName()) + RandomLetters() +
               kTemporarySuffix;
    }

    mode_t CreationMode() const { return FAccess == TFileAccess::Private ? 0600 : 0666; }

    bool Lock(QString* failure)
    {
        if (::flock(FFd.Get(), LOCK_EX) == 0)
            return true;
        *failure = ErrnoText(errno);
        return false;
    }

    bool Create(QString* failure)
    {
        // An unnamed file is named through /proc, which a chroot may lack.
        if (::access("/proc/self/fd", F_OK) == 0)
            FFd.Reset(::open(QFile::encodeName(Folder()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, CreationMode()));
        if (FFd.Get() >= 0) {
            FUnnamed = true;
            return Lock(failure);
        }
        // File systems without unnamed files: a named temporary, locked at once. A cleaner that
        // took it in the instant between creation and lock has removed it: then take another.
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            const QString name = NewName();
            const QByteArray encoded = QFile::encodeName(name);
            FFd.Reset(::open(encoded.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, CreationMode()));
            if (FFd.Get() < 0) {
                if (errno == EEXIST)
                    continue;
                *failure = ErrnoText(errno);
                return false;
            }
            FName = name;
            if (!Lock(failure))
                return false;
            struct stat opened {};
            struct stat named {};
            if (::fstat(FFd.Get(), &opened) == 0 && ::lstat(encoded.constData(), &named) == 0 &&
                opened.st_ino == named.st_ino && opened.st_dev == named.st_dev)
                return true;
            FName.clear();
        }
        *failure = QStringLiteral("no temporary file name free beside %1").arg(FTarget);
        return false;
    }

    // Synced to disk, with the mode the target is to have, before any name points to it.
    bool Finish(QString* failure)
    {
        struct stat existing {};
        if (FAccess == TFileAccess::Private) {
            if (::fchmod(FFd.Get(), 0600) != 0) {
                *failure = ErrnoText(errno);
                return false;
            }
        } else if (::stat(QFile::encodeName(FTarget).constData(), &existing) == 0 && S_ISREG(existing.st_mode)) {
            // Keeping the replaced file's mode is best effort, as a copy would do.
            [[maybe_unused]] const int kept = ::fchmod(FFd.Get(), existing.st_mode & 07777);
        }
        if (::fsync(FFd.Get()) != 0) {
            *failure = ErrnoText(errno);
            return false;
        }
        return true;
    }

    bool Name(QString* failure)
    {
        if (!FUnnamed)
            return true;
        const QByteArray descriptor = "/proc/self/fd/" + QByteArray::number(FFd.Get());
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            const QString name = NewName();
            if (::linkat(AT_FDCWD, descriptor.constData(), AT_FDCWD, QFile::encodeName(name).constData(),
                         AT_SYMLINK_FOLLOW) == 0) {
                FName = name;
                return true;
            }
            if (errno != EEXIST) {
                *failure = ErrnoText(errno);
                return false;
            }
        }
        *failure = QStringLiteral("no temporary file name free beside %1").arg(FTarget);
        return false;
    }
};

bool IsDeviceOrPipeTarget(const QString& name)
{
    const QFileInfo info(name);
    return info.exists() && !info.isFile() && !info.isDir();
}

// Where a save of `fileName` goes. Anybody who can write to a folder can plant a link or a pipe
// there: a link is followed only in a folder nobody else writes to, and only to a file of this
// user's; a device or pipe of another user's in such a folder is refused.
bool ResolveWriteTarget(const QString& fileName, QString* target, QString* failure)
{
    const QFileInfo named(fileName);
    *target = named.absoluteFilePath();
    if (const QString link = SharedFolderLinkOnTheWay(*target, false); !link.isEmpty()) {
        *failure = QStringLiteral("Not following the link %1 in a folder other users can write to").arg(link);
        return false;
    }
    const QByteArray encoded = QFile::encodeName(*target);
    struct stat entry {};
    if (::lstat(encoded.constData(), &entry) != 0)
        return true;  // a new file
    const bool sharedFolder = FolderOthersCanWrite(named.absolutePath());
    if (S_ISLNK(entry.st_mode)) {
        struct stat linked {};
        if (sharedFolder) {
            *failure = QStringLiteral("Not following the link %1 in a folder other users can write to").arg(*target);
            return false;
        }
        if (::stat(encoded.constData(), &linked) != 0 || linked.st_uid != ::geteuid()) {
            *failure = QStringLiteral("Not following the link %1: it leads to no file of this user's").arg(*target);
            return false;
        }
        *target = named.canonicalFilePath();
        return true;
    }
    if (!S_ISREG(entry.st_mode) && !S_ISDIR(entry.st_mode) && sharedFolder && entry.st_uid != ::geteuid()) {
        *failure = QStringLiteral("Not a regular file: %1").arg(*target);
        return false;
    }
    return true;
}

// A file or folder whose owner may not write it is marked read-only: a rename would replace the
// file all the same (and root may write anywhere), so the mark is kept by refusing the save.
bool RespectsReadOnlyMarks(const QString& target, QString* failure)
{
    struct stat status {};
    if (::stat(QFile::encodeName(target).constData(), &status) == 0 && S_ISREG(status.st_mode) &&
        (status.st_mode & S_IWUSR) == 0) {
        *failure = QStringLiteral("The file %1 is read-only").arg(target);
        return false;
    }
    const QString folder = QFileInfo(target).absolutePath();
    if (::stat(QFile::encodeName(folder).constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
        (status.st_mode & S_IWUSR) == 0) {
        *failure = QStringLiteral("The folder %1 is read-only").arg(folder);
        return false;
    }
    return true;
}

// Removes the temporary unless a writer holds it; only the user's own files are touched.
bool RemoveIfStale(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    const TDescriptor fd(::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid())
        return false;
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    // The name must still be the file that was locked: a writer may have renamed it meanwhile.
    struct stat named {};
    if (::lstat(encoded.constData(), &named) != 0 || named.st_ino != opened.st_ino || named.st_dev != opened.st_dev)
        return false;
    return ::unlink(encoded.constData()) == 0;
}

int RemoveStaleMatching(const QString& folder, const std::function<bool(const QString&)>& matches)
{
    const QDir dir(folder);
    int removed = 0;
    for (const QString& name :
         dir.entryList({QLatin1Char('*') + kTemporarySuffix}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (matches(name) && RemoveIfStale(dir.filePath(name)))
            ++removed;
    }
    return removed;
}

} // namespace

QString SharedFolderLinkOnTheWay(const QString& path, bool pathIsFolder)
{
    const QStringList parts = QDir::cleanPath(QFileInfo(path).absoluteFilePath()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString real = QStringLiteral("/");
    const qsizetype folders = pathIsFolder ? parts.size() : parts.size() - 1;
    for (qsizetype i = 0; i < folders; ++i) {
        const QString next = (real.endsWith(QLatin1Char('/')) ? real : real + QLatin1Char('/')) + parts[i];
        struct stat entry {};
        if (::lstat(QFile::encodeName(next).constData(), &entry) != 0)
            return {};  // the rest is yet to be made
        if (!S_ISLNK(entry.st_mode)) {
            real = next;
            continue;
        }
        if (FolderOthersCanWrite(real))
            return next;
        real = QFileInfo(next).canonicalFilePath();
        if (real.isEmpty())
            return {};
    }
    return {};
}

bool MakeFolderPath(const QString& folder, QString* failure)
{
    if (const QString link = SharedFolderLinkOnTheWay(folder, true); !link.isEmpty()) {
        if (failure != nullptr)
            *failure = QStringLiteral("Not following the link %1 in a folder other users can write to").arg(link);
        return false;
    }
    if (QDir().mkpath(folder))
        return true;
    if (failure != nullptr)
        *failure = QStringLiteral("Cannot create the folder %1").arg(folder);
    return false;
}

QString KeepDamagedCopy(const QString& fileName)
{
    const QString kept = fileName + QStringLiteral(".damaged");
    QByteArray bytes;
    if (!ReadRegularFile(fileName, kMaxDataFileBytes, &bytes, nullptr) ||
        !ReplaceFileContents(kept, bytes, TFileAccess::Private, nullptr))
        return {};
    return kept;
}

bool IsSaveTemporaryName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.[A-Za-z0-9]{6}\\.kvwtmp$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(name).hasMatch();
}

int RemoveStaleSaveTemporaries(const QString& fileName)
{
    const QFileInfo target(fileName);
    const QString prefix = TemporaryPrefix(target.fileName());
    const qsizetype length = prefix.size() + kRandomLetters + kTemporarySuffix.size();
    return RemoveStaleMatching(target.absolutePath(), [&prefix, length](const QString& name) {
        return name.size() == length && name.startsWith(prefix) && IsSaveTemporaryName(name);
    });
}

int RemoveStaleSaveTemporariesIn(const QString& folder)
{
    return RemoveStaleMatching(folder, [](const QString& name) { return IsSaveTemporaryName(name); });
}

bool FileHoldsAlready(const QString& fileName, const QByteArray& bytes, TFileAccess access)
{
    struct stat status {};
    if (::stat(QFile::encodeName(fileName).constData(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size != bytes.size())
        return false;
    if (access == TFileAccess::Private && (status.st_uid != ::geteuid() || (status.st_mode & 077) != 0))
        return false;
    QFile file;
    return OpenRegularFileForReading(fileName, bytes.size(), file, nullptr) && file.readAll() == bytes;
}

namespace {
thread_local QString tLastFailure;
} // namespace

QString LastFileSaveFailure()
{
    return tLastFailure;
}

void ClearLastFileSaveFailure()
{
    tLastFailure.clear();
}

void NoteFileSaveFailure(const QString& fileName, const QString& reason)
{
    tLastFailure = QStringLiteral("Cannot save %1: %2").arg(fileName, reason);
}

bool ReplaceFileContents(const QString& fileName, const QByteArray& bytes, TFileAccess access, QString* error)
{
    QString failure;
    QString target;
    if (ResolveWriteTarget(fileName, &target, &failure)) {
        if (IsDeviceOrPipeTarget(target)) {
            WriteInPlace(target, bytes, &failure);
        } else if (QFileInfo(target).isDir()) {
            failure = QStringLiteral("Is a folder: %1").arg(fileName);
        } else if (RespectsReadOnlyMarks(target, &failure)) {
            RemoveStaleSaveTemporaries(target);
            TTemporary temporary(target, access);
            temporary.Save(bytes, &failure);
        }
        // The system's reason alone does not say which file it was about.
        if (!failure.isEmpty() && !failure.contains(fileName) && !failure.contains(target))
            failure = QStringLiteral("Cannot save %1: %2").arg(fileName, failure);
    }
    tLastFailure = failure;
    if (error != nullptr)
        *error = failure;
    return failure.isEmpty();
}

bool ReplaceFileAtName(const QString& fileName, const QByteArray& bytes, TFileAccess access, QString* error)
{
    const QString target = QFileInfo(fileName).absoluteFilePath();
    QString failure;
    struct stat entry {};
    if (::lstat(QFile::encodeName(target).constData(), &entry) == 0 && !S_ISREG(entry.st_mode) &&
        !S_ISLNK(entry.st_mode)) {
        failure = QStringLiteral("Not a regular file: %1").arg(target);
    } else if (RespectsReadOnlyMarks(target, &failure)) {
        RemoveStaleSaveTemporaries(target);
        TTemporary temporary(target, access);
        if (!temporary.Save(bytes, &failure) && !failure.contains(target))
            failure = QStringLiteral("Cannot save %1: %2").arg(target, failure);
    }
    tLastFailure = failure;
    if (error != nullptr)
        *error = failure;
    return failure.isEmpty();
}

} // namespace kvw
