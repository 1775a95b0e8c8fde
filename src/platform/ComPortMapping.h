#pragma once

#include <QMap>
#include <QString>

#include <cstdint>
#include <mutex>
#include <vector>

namespace kvw {

// A serial device seen in sysfs.
struct TSerialDeviceInfo {
    QString name;        // "ttyUSB0"
    QString devicePath;  // "/dev/ttyUSB0"
    bool usb = false;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

// "USB 0403:6001" for a USB adapter, "serial port" for any other.
QString SerialDeviceDescription(const TSerialDeviceInfo& device);

// Serial devices under a sysfs tty class folder, sorted by name. UART ports where no chip
// answered (the legacy ports every PC kernel registers) are left out.
std::vector<TSerialDeviceInfo> EnumerateSerialDevices(const QString& sysClassTty = QStringLiteral("/sys/class/tty"),
                                                      const QString& deviceFolder = QStringLiteral("/dev"));

// "COM n" stays the user's word: each number names one device path. The remembered pairs come
// in from the settings and go back out to them; devices seen for the first time get the next
// free number.
class TComPortMap {
public:
    TComPortMap() = default;
    explicit TComPortMap(const QMap<int, QString>& remembered);

    QMap<int, QString> Remembered() const;
    void Load(const QMap<int, QString>& remembered);

    QString DeviceForCOM(int number) const;
    int COMForDevice(const QString& devicePath) const;  // 0 when unmapped

    // Pins a number to a device (tests map a number to a pseudo-terminal); an earlier pair of
    // either the number or the device is replaced.
    void Assign(int number, const QString& devicePath);
    int AssignNextFree(const QString& devicePath);  // the device's number, new or existing
    void Release(int number);                       // the number stands for no device any more

    // Gives every device not yet mapped the next free number.
    void Refresh(const std::vector<TSerialDeviceInfo>& devices);

    // The COM number of the first device with these USB ids, mapping it when new; 0 when absent.
    int FindUSBReader(const std::vector<TSerialDeviceInfo>& devices, std::uint16_t vendorId,
                      std::uint16_t productId);

private:
    mutable std::mutex lock_;
    QMap<int, QString> pairs_;
};

// The map every ComPort resolves its COM number through; the shell loads and saves it.
TComPortMap& GlobalComPortMap();

}  // namespace kvw
