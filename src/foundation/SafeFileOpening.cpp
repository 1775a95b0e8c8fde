#include "foundation/SafeFileOpening.h"
#include "foundation/AtomicFileSave.h"
#include "foundation/KVWStartupLog.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvw {

namespace {

// Non-blocking, so a FIFO without a writer cannot hold the open; the flag is dropped once the
// descriptor is known to be a regular file.
TDescriptor OpenChecked(const QString& fileName, qint64 maxBytes, QString* failure)
{
    TDescriptor fd(::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!fd.Valid() || ::fstat(fd.Get(), &status) != 0) {
        *failure = FileFailureText(QStringLiteral("Cannot open"), fileName, errno);
        return {};
    }
    if (!S_ISREG(status.st_mode)) {
        *failure = QStringLiteral("Not a regular file: %1").arg(fileName);
        return {};
    }
    if (status.st_size > maxBytes) {
        *failure = QStringLiteral("File too large: %1 (%2 bytes, at most %3)").arg(fileName).arg(status.st_size).arg(maxBytes);
        return {};
    }
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

} // namespace

QString FileFailureText(const QString& what, const QString& fileName, int error)
{
    return QStringLiteral("%1 %2: %3").arg(what, fileName, ErrnoText(error));
}

bool OpenRegularFileForReading(const QString& fileName, qint64 maxBytes, QFile& file, QString* failure)
{
    QString reason;
    TDescriptor fd = OpenChecked(fileName, maxBytes, &reason);
    if (fd.Valid()) {
        file.setFileName(fileName);
        if (file.open(fd.Get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            fd.Release();
            return true;
        }
        reason = QStringLiteral("Cannot open %1: %2").arg(fileName, file.errorString());
    }
    if (failure != nullptr)
        *failure = reason;
    return false;
}

bool ReadRegularFile(const QString& fileName, qint64 maxBytes, QByteArray* bytes, QString* failure)
{
    QString reason;
    const TDescriptor fd = OpenChecked(fileName, maxBytes, &reason);
    if (fd.Valid()) {
        struct stat status {};
        ::fstat(fd.Get(), &status);
        // One buffer of the file's size, one byte more to see a file that grew past the limit.
        QByteArray read(qsizetype(status.st_size) + 1, Qt::Uninitialized);
        qsizetype done = 0;
        for (;;) {
            if (done == read.size()) {
                if (read.size() > maxBytes)
                    break;
                read.resize(std::min<qsizetype>(read.size() * 2, qsizetype(maxBytes) + 1));
            }
            const ssize_t got = ::read(fd.Get(), read.data() + done, size_t(read.size() - done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                reason = FileFailureText(QStringLiteral("Cannot read"), fileName, errno);
                break;
            }
            if (got == 0)
                break;
            done += got;
        }
        if (reason.isEmpty() && done > maxBytes)
            reason = QStringLiteral("File too large: %1 (more than %2 bytes)").arg(fileName).arg(maxBytes);
        if (reason.isEmpty()) {
            read.truncate(done);
            *bytes = std::move(read);
            return true;
        }
    }
    if (failure != nullptr)
        *failure = reason;
    return false;
}

bool FolderOthersCanWrite(const QString& folder)
{
    struct stat status {};
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0)
        return true;
    // The system's own folders belong to root, who could do anything anyway.
    const bool trustedOwner = status.st_uid == ::geteuid() || status.st_uid == 0;
    return !trustedOwner || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

namespace {

// Why an existing file takes no appended line; empty when it does.
QString AppendRefusal(const struct stat& status)
{
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
        return QStringLiteral("it is not a regular file of this user");
    // Root may write a file its owner marked read-only: the mark holds all the same.
    if ((status.st_mode & S_IWUSR) == 0)
        return QStringLiteral("it is read-only");
    return {};
}

} // namespace

QString AppendRefusal(const QString& fileName)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(fileName).constData(), &status) != 0)
        return {};
    return AppendRefusal(status);
}

TDescriptor OpenPrivateFileForAppend(const QString& fileName, QString* failure)
{
    TDescriptor fd(::open(QFile::encodeName(fileName).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
    struct stat status {};
    if (!fd.Valid() || ::fstat(fd.Get(), &status) != 0) {
        *failure = FileFailureText(QStringLiteral("Cannot open"), fileName, errno);
        return {};
    }
    if (const QString refusal = AppendRefusal(status); !refusal.isEmpty()) {
        *failure = QStringLiteral("Not appending to %1: %2").arg(fileName, refusal);
        return {};
    }
    if ((status.st_mode & 077) != 0 && ::fchmod(fd.Get(), status.st_mode & 0700) != 0) {
        *failure = FileFailureText(QStringLiteral("Cannot make private"), fileName, errno);
        return {};
    }
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

namespace {

// What the owner may do stays as it is; the others lose every right.
mode_t Narrowed(mode_t mode)
{
    return mode & 0700;
}

// Narrows the entry `name` of the open folder `dir` when it is this user's and open to others. A
// file its owner marked read-only is never written by the program and keeps its mode as the owner
// set it.
void Narrow(int dir, const char* name, bool folder)
{
    const int fd = ::openat(dir, name, (folder ? O_DIRECTORY : 0) | O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && status.st_uid == ::geteuid() &&
        (folder ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode) && (status.st_mode & S_IWUSR) != 0) &&
        (status.st_mode & 077) != 0) {
        [[maybe_unused]] const int narrowed = ::fchmod(fd, Narrowed(status.st_mode));
    }
    ::close(fd);
}

} // namespace

bool TightenPrivateFolder(const QString& folder, bool files)
{
    const QByteArray encoded = QFile::encodeName(folder);
    const int dir = ::open(encoded.constData(), O_DIRECTORY | O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return false;
    struct stat status {};
    const bool own = ::fstat(dir, &status) == 0 && status.st_uid == ::geteuid();
    if (own) {
        if ((status.st_mode & 077) != 0) {
            [[maybe_unused]] const int narrowed = ::fchmod(dir, Narrowed(status.st_mode));
        }
        if (files) {
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
                Narrow(dir, QFile::encodeName(name).constData(), false);
        }
        // Told here, as the start's own clean-up of the other folders tells it.
        if (const int removed = RemoveStaleSaveTemporariesIn(folder); removed > 0)
            LogStartupInfo(QStringLiteral("Unfinished save files deleted = %1").arg(removed));
    }
    ::close(dir);
    return own;
}

} // namespace kvw
