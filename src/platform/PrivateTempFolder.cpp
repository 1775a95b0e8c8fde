#include "platform/PrivateTempFolder.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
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

QString DefaultParent()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists()) {
        return runtime;
    }
    return QDir::tempPath();
}

}  // namespace

QString PrivateTempFolderIn(const QString& parent)
{
    const QString path = QDir::cleanPath(parent) + QStringLiteral("/kelvanorix-%1").arg(::geteuid());
    const QByteArray encoded = QFile::encodeName(path);
    if (::mkdir(encoded.constData(), kPrivateMode) != 0 && errno != EEXIST) {
        return FreshPrivateDirectory(path);
    }
    if (IsOwnPrivateDirectory(encoded)) {
        return path;
    }
    return FreshPrivateDirectory(path);
}

QString PrivateTempFolder()
{
    // Checked again on every call: a long session may outlive a clean-up of the temporary folder.
    static QMutex mutex;
    static QString folder;
    const QMutexLocker lock(&mutex);
    if (folder.isEmpty() || !IsOwnPrivateDirectory(QFile::encodeName(folder))) {
        folder = PrivateTempFolderIn(DefaultParent());
    }
    return folder;
}

}  // namespace kvw
