/*
 * Turns one stat call into a stamp that can be compared field by field; each failure leaves the
 * default stamp, so two missing files compare equal.
 */
#include "foundation/FileStamp.h"

#include <QFile>

#include <sys/stat.h>

namespace kvw {

TFileStamp FileStampOf(const QString& fileName)
{
    TFileStamp stamp;
    struct stat info {};
    // The type test comes last because it reads what stat filled in.
    if (fileName.isEmpty() || ::stat(QFile::encodeName(fileName).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return stamp;
    stamp.Exists = true;
    stamp.Device = static_cast<std::uint64_t>(info.st_dev);
    stamp.Inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.Size = static_cast<std::int64_t>(info.st_size);
    stamp.ModifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    stamp.ModifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    return stamp;
}

}  // namespace kvw
