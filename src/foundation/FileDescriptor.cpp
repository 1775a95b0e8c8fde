/*
 * Turns errno values into text and writes a whole buffer in as many write calls as that takes.
 */
#include "foundation/FileDescriptor.h"

#include <cerrno>
#include <cstring>

namespace kvw {

QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool WriteAll(int descriptor, const QByteArray& bytes, QString* failure)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        // A result of 0 ends the loop too, as retrying might never finish; errno is read only
        // after a negative result.
        if (written <= 0) {
            *failure = written < 0 ? ErrnoText(errno) : QStringLiteral("write incomplete");
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

} // namespace kvw
