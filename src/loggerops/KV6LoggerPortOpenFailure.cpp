// Why a serial port did not open, in words a user can act on. The port layer keeps only its own
// text, so the device is looked at again here: whether it exists, may be opened, or is held.

#include "loggerops/KV6LoggerOperations.h"

#include "platform/ComPortMapping.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvw {

namespace {

QString OwningGroupName(const QString& devicePath)
{
    struct stat info {};
    if (::stat(devicePath.toLocal8Bit().constData(), &info) != 0)
        return {};
    const group* entry = ::getgrgid(info.st_gid);
    return entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(info.st_gid);
}

// The error a fresh open of the device gives now (0 when it opens).
int ProbeOpenError(const QString& devicePath)
{
    const int fd = ::open(devicePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

}  // namespace

QString PortOpenFailureDetailFor(const QString& devicePath, int error)
{
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return QStringLiteral("The device %1 does not exist. Check that the reader is plugged in and that the "
                              "COM port is the right one.")
            .arg(devicePath);
    case EACCES:
    case EPERM: {
        const QString group = OwningGroupName(devicePath);
        return QStringLiteral("You may not open the device %1. Your account must be a member of the group \"%2\" "
                              "that owns it (for example: sudo adduser $USER %2, then log in again).")
            .arg(devicePath, group.isEmpty() ? QStringLiteral("dialout") : group);
    }
    case EBUSY:
        return QStringLiteral("The device %1 is in use by another program.").arg(devicePath);
    default:
        return QStringLiteral("The device %1 could not be opened: %2")
            .arg(devicePath, QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString PortOpenFailureDetail(int comNumber, const QString& portReason)
{
    const QString devicePath = GlobalComPortMap().DeviceForCOM(comNumber);
    if (devicePath.isEmpty())
        return QStringLiteral("COM%1 is not connected to any serial device of this computer.").arg(comNumber);
    if (!QFileInfo::exists(devicePath))
        return PortOpenFailureDetailFor(devicePath, ENOENT);
    const int error = ProbeOpenError(devicePath);
    if (error != 0)
        return PortOpenFailureDetailFor(devicePath, error);
    // It opens now: what went wrong lay in setting the line up.
    return QStringLiteral("The device %1 could not be opened: %2").arg(devicePath, portReason);
}

}  // namespace kvw
