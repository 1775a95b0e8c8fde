#include "platform/PrivateTempFolder.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QtGlobal>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvw {
namespace {

constexpr mode_t kPrivateMode = 0700;

// Opens the directory itself (never a link to it) and makes sure it is ours and private.
bool IsOwnPrivateDirectory(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
    if (ok && (info.st_mode & 077) != 0) {
        ok = ::fchmod(fd, kPrivateMode) == 0;
    }
    ::close(fd);
    return ok;
}

QString FreshPrivateDirectory(const QString& stem)
{
    QByteArray pattern = QFile::encodeName(stem + QStringLiteral("-XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    return QFile::decodeName(pattern);
}

bool IsOwnDirectory(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid();
}

// The user's runtime folder; without one a folder in the user's own cache, since any name in a
// shared temporary folder can be taken first by another user (and a single instance found there
// by nobody). The shared folder is the last resort only.
}  // namespace

QString PrivateTempParentFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsOwnDirectory(runtime)) {
        return runtime;
    }
    // The login's runtime folder is there even when the environment does not name it.
    const QString userRuntime = QStringLiteral("/run/user/%1").arg(::geteuid());
    if (IsOwnDirectory(userRuntime) && ::access(QFile::encodeName(userRuntime).constData(), W_OK) == 0) {
        return userRuntime;
    }
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty() && QDir().mkpath(cache) && IsOwnDirectory(cache)) {
        return cache;
    }
    return QDir::tempPath();
}

QString PrivateFolderNameIn(const QString& parent)
{
    return QDir::cleanPath(parent) + QStringLiteral("/kelvanorix-%1").arg(::geteuid());
}

bool MakeOwnPrivateFolder(const QString& folder)
{
    const QByteArray encoded = QFile::encodeName(folder);
    if (::mkdir(encoded.constData(), kPrivateMode) != 0 && errno != EEXIST) {
        return false;
    }
    return IsOwnPrivateDirectory(encoded);
}

QString PrivateTempFolderIn(const QString& parent)
{
    const QString path = PrivateFolderNameIn(parent);
    return MakeOwnPrivateFolder(path) ? path : FreshPrivateDirectory(path);
}

QString PrivateTempFolder()
{
    // Checked again on every call: a long session may outlive a clean-up of the temporary folder.
    static QMutex mutex;
    static QString folder;
    const QMutexLocker lock(&mutex);
    if (folder.isEmpty() || !IsOwnPrivateDirectory(QFile::encodeName(folder))) {
        folder = PrivateTempFolderIn(PrivateTempParentFolder());
    }
    return folder;
}

}  // namespace kvw
