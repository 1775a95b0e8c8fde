/*
 * Finds the serial ports listed in sysfs and keeps the table that gives each device path a COM
 * number. EnumerateSerialDevices() filters the tty entries and adds USB ids where there are any;
 * Refresh() and FindUSBReader() take its list and number the devices through AssignNextFree(). The
 * map's lock is not recursive: methods that touch pairs_ take it themselves, so they must not call
 * one another while holding it.
 */
#include "platform/ComPortMapping.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>

#include <dirent.h>

namespace kvw {

namespace {

// Numbering starts at 1 because 0 is the answer for no number.
constexpr int kFirstCOMNumber = 1;
constexpr int kMaxCOMNumber = 255;

// A file that cannot be opened gives an empty string, which the callers treat as an absent
// attribute.
QString ReadTrimmed(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).trimmed();
}

// Walks up from the tty's device folder to the USB device that carries the ids.
bool FindUSBIds(const QString& deviceFolder, TSerialDeviceInfo& info) {
    // The device entry is a symbolic link; it is resolved first so that cdUp() climbs the real
    // device tree and not the class folder.
    QDir dir(QFileInfo(deviceFolder).canonicalFilePath());
    for (int depth = 0; depth < 8 && !dir.isRoot(); ++depth) {
        const QString vendor = ReadTrimmed(dir.filePath(QStringLiteral("idVendor")));
        const QString product = ReadTrimmed(dir.filePath(QStringLiteral("idProduct")));
        bool vendorOK = false;
        bool productOK = false;
        const uint v = vendor.toUInt(&vendorOK, 16);
        const uint p = product.toUInt(&productOK, 16);
        // Both ids must be valid hexadecimal and fit 16 bits before they are narrowed; "0403"
        // becomes 0x0403. Until then info is left unchanged.
        if (vendorOK && productOK && v <= 0xFFFF && p <= 0xFFFF) {
            info.usb = true;
            info.vendorId = std::uint16_t(v);
            info.productId = std::uint16_t(p);
            return true;
        }
        if (!dir.cdUp())
            break;
    }
    return false;
}

// A UART port names the chip it found in "type"; 0 means nothing answered at its address, as
// for the legacy ports every PC kernel registers. Kernels without that file leave the legacy
// driver's ports out.
bool UARTAnswers(const QString& ttyFolder, const QString& deviceFolder) {
    const QString type = ReadTrimmed(ttyFolder + QStringLiteral("/type"));
    if (!type.isEmpty())
        return type != QLatin1String("0");
    // The link's target is named after the driver. Without a driver link the name is empty, and
    // the port is kept.
    const QString driver = QFileInfo(deviceFolder + QStringLiteral("/driver")).canonicalFilePath();
    return QFileInfo(driver).fileName() != QLatin1String("serial8250");
}

// The entries of the tty class folder by name, hidden ones left out, read without looking at each
// (dozens, most of them virtual terminals): only an entry with a device folder beneath it is a
// port, and that is asked of each name in turn.
QStringList TtyNames(const QString& sysClassTty) {
    QStringList names;
    // The smart pointer closes the folder on every return.
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(QFile::encodeName(sysClassTty).constData()),
                                                     ::closedir);
    if (!folder)
        return names;
    while (const dirent* entry = ::readdir(folder.get())) {
        if (entry->d_name[0] != '.')
            names << QFile::decodeName(entry->d_name);
    }
    // readdir() gives no fixed order. Sorting is by character, so ttyUSB10 comes before ttyUSB2,
    // and new devices get their numbers in that order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

QString SerialDeviceDescription(const TSerialDeviceInfo& device) {
    if (!device.usb)
        return QStringLiteral("serial port");
    return QStringLiteral("USB %1:%2")
        .arg(device.vendorId, 4, 16, QLatin1Char('0'))
        .arg(device.productId, 4, 16, QLatin1Char('0'));
}

std::vector<TSerialDeviceInfo> EnumerateSerialDevices(const QString& sysClassTty, const QString& deviceFolder) {
    std::vector<TSerialDeviceInfo> devices;
    const QDir ttyClass(sysClassTty);
    for (const QString& name : TtyNames(sysClassTty)) {
        const QString device = ttyClass.filePath(name + QStringLiteral("/device"));
        if (!QFileInfo::exists(device))
            continue;  // virtual terminals and pseudo-terminals have no device
        if (!UARTAnswers(ttyClass.filePath(name), device))
            continue;
        TSerialDeviceInfo info;
        info.name = name;
        info.devicePath = QDir(deviceFolder).filePath(name);
        // The result is ignored on purpose: a port without USB ids stays in the list with usb
        // false.
        FindUSBIds(device, info);
        devices.push_back(info);
    }
    return devices;
}

TComPortMap::TComPortMap(const QMap<int, QString>& remembered) { Load(remembered); }

// Replaces the whole map and does not merge. Pairs with an empty path or a number outside 1 to 255
// are dropped.
void TComPortMap::Load(const QMap<int, QString>& remembered) {
    std::lock_guard guard(lock_);
    pairs_.clear();
    for (auto it = remembered.begin(); it != remembered.end(); ++it) {
        if (it.key() >= kFirstCOMNumber && it.key() <= kMaxCOMNumber && !it.value().isEmpty())
            pairs_.insert(it.key(), it.value());
    }
}

QMap<int, QString> TComPortMap::Remembered() const {
    std::lock_guard guard(lock_);
    return pairs_;
}

// An unmapped number gives an empty string, which ComPort::Open() reports as not mapped.
QString TComPortMap::DeviceForCOM(int number) const {
    std::lock_guard guard(lock_);
    return pairs_.value(number);
}

// The map is ordered by number, so finding a path means searching through the values.
int TComPortMap::COMForDevice(const QString& devicePath) const {
    std::lock_guard guard(lock_);
    return pairs_.key(devicePath, 0);
}

void TComPortMap::Assign(int number, const QString& devicePath) {
    std::lock_guard guard(lock_);
    // The device's old number is removed first, so that it does not keep two: with 3 on ttyUSB0,
    // assigning 5 to ttyUSB0 leaves only 5. The insert then replaces whatever 5 stood for.
    const int old = pairs_.key(devicePath, 0);
    if (old != 0)
        pairs_.remove(old);
    pairs_.insert(number, devicePath);
}

void TComPortMap::Release(int number) {
    std::lock_guard guard(lock_);
    pairs_.remove(number);
}

// Search and insert happen under one lock, so two threads cannot be given the same free number.
// With 1 and 3 in use, a new device gets 2.
int TComPortMap::AssignNextFree(const QString& devicePath) {
    std::lock_guard guard(lock_);
    const int existing = pairs_.key(devicePath, 0);
    if (existing != 0)
        return existing;
    for (int number = kFirstCOMNumber; number <= kMaxCOMNumber; ++number) {
        if (!pairs_.contains(number)) {
            pairs_.insert(number, devicePath);
            return number;
        }
    }
    // All 255 numbers are in use, and the device stays unmapped.
    return 0;
}

// Takes no lock itself, since AssignNextFree() locks for each device. Pairs of devices that are
// absent from the list are kept.
void TComPortMap::Refresh(const std::vector<TSerialDeviceInfo>& devices) {
    for (const TSerialDeviceInfo& device : devices)
        AssignNextFree(device.devicePath);
}

int TComPortMap::FindUSBReader(const std::vector<TSerialDeviceInfo>& devices, std::uint16_t vendorId,
                               std::uint16_t productId) {
    const auto found = std::find_if(devices.begin(), devices.end(), [&](const TSerialDeviceInfo& d) {
        // Ports that are not USB carry ids of 0, so usb is tested as well.
        return d.usb && d.vendorId == vendorId && d.productId == productId;
    });
    return found == devices.end() ? 0 : AssignNextFree(found->devicePath);
}

// Created on the first call and empty until it is loaded or devices are assigned.
TComPortMap& GlobalComPortMap() {
    static TComPortMap map;
    return map;
}

}  // namespace kvw
