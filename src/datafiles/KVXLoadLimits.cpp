#include "datafiles/KVXLoadLimits.h"

#include "platform/PrefaultPages.h"

namespace kvw {

std::optional<QByteArray> ReadKVXFileText(QFile& file, qint64 size, qint64 cap, QString* failure)
{
    const auto refuse = [&](const QString& reason) {
        if (failure != nullptr)
            *failure = reason;
        return std::nullopt;
    };
    const auto tooLarge = [&] {
        return refuse(QStringLiteral("File too large: %1 (more than %2 bytes)").arg(file.fileName()).arg(cap));
    };
    if (size < 0 || size > cap)
        return tooLarge();
    // One buffer of the file's size (a growing read would take steps well past it for a large
    // file), then at most one byte past the cap, to see a file that grew meanwhile.
    QByteArray bytes(size, Qt::Uninitialized);
    PrefaultPagesForWriting(bytes.data(), static_cast<std::size_t>(bytes.size()));
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 read = file.read(bytes.data() + done, bytes.size() - done);
        if (read <= 0)
            break;
        done += read;
    }
    bytes.truncate(done);
    if (done == size && !file.atEnd()) {
        bytes += file.read(cap + 1 - done);
        if (bytes.size() > cap)
            return tooLarge();
    }
    if (file.error() != QFileDevice::NoError)
        return refuse(QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
    return bytes;
}

}  // namespace kvw
