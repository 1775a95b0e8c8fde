/*
 * Builds a small imitation of the sysfs tty class tree in a temporary folder, checks which entries
 * are reported as serial devices, and then checks how COM numbers are given to devices. The
 * fixture writes attribute files and symbolic links, and EnumerateSerialDevices turns the tree
 * into the list that the map searches. Calls on a map build on one another: an expectation depends
 * on the numbers that earlier calls in the same test have taken or freed.
 */
#include "platform/ComPortMapping.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kvw {
namespace {

// The parent folders are made first because opening a file for writing does not create them. A
// failed ASSERT_TRUE leaves only this helper, so the caller goes on with the failure recorded.
void WriteText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// A sysfs tty class folder: a USB adapter whose ids sit two levels above the tty's device, a
// legacy 8250 port of an older kernel (no "type"), a UART port where no chip answered (type 0)
// and one with a 16550A (type 4), a pseudo-terminal without device and an on-board UART on
// another driver.
class FakeSysfs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        const QString devices = root.filePath(QStringLiteral("devices"));
        const QString usb = devices + QStringLiteral("/usb1/1-1");
        WriteText(usb + QStringLiteral("/idVendor"), "0403\n");
        WriteText(usb + QStringLiteral("/idProduct"), "6001\n");
        // Two steps up from this folder (past ttyUSB0 and 1-1:1.0) lies 1-1, which holds idVendor
        // and idProduct.
        QDir().mkpath(usb + QStringLiteral("/1-1:1.0/ttyUSB0"));
        QDir().mkpath(devices + QStringLiteral("/platform/serial8250/tty/ttyS0"));
        QDir().mkpath(devices + QStringLiteral("/drivers/serial8250"));
        QDir().mkpath(devices + QStringLiteral("/drivers/uart-pl011"));
        QDir().mkpath(devices + QStringLiteral("/platform/uart0"));
        const QString tty = root.filePath(QStringLiteral("class/tty"));
        QDir().mkpath(tty + QStringLiteral("/ttyUSB0"));
        QDir().mkpath(tty + QStringLiteral("/ttyS0"));
        QDir().mkpath(tty + QStringLiteral("/ttyAMA0"));
        QDir().mkpath(tty + QStringLiteral("/pts"));
        for (const auto& [name, type] : {std::pair{"ttyS1", "0\n"}, std::pair{"ttyS2", "4\n"}}) {
            const QString port = devices + QStringLiteral("/serial-base/") + QString::fromLatin1(name);
            QDir().mkpath(port);
            // Writing type also creates the port's class folder, which must exist before the
            // device link can be placed in it.
            WriteText(tty + u'/' + QString::fromLatin1(name) + QStringLiteral("/type"), type);
            QFile::link(port, tty + u'/' + QString::fromLatin1(name) + QStringLiteral("/device"));
        }
        QFile::link(usb + QStringLiteral("/1-1:1.0/ttyUSB0"), tty + QStringLiteral("/ttyUSB0/device"));
        QFile::link(devices + QStringLiteral("/platform/serial8250/tty/ttyS0"), tty + QStringLiteral("/ttyS0/device"));
        QFile::link(devices + QStringLiteral("/drivers/serial8250"),
                    devices + QStringLiteral("/platform/serial8250/tty/ttyS0/driver"));
        QFile::link(devices + QStringLiteral("/platform/uart0"), tty + QStringLiteral("/ttyAMA0/device"));
        QFile::link(devices + QStringLiteral("/drivers/uart-pl011"), devices + QStringLiteral("/platform/uart0/driver"));
        // Neither a hidden entry nor a plain file is a port, whatever lies beneath the name.
        QDir().mkpath(tty + QStringLiteral("/.ttyAMA1"));
        QFile::link(devices + QStringLiteral("/platform/uart0"), tty + QStringLiteral("/.ttyAMA1/device"));
        WriteText(tty + QStringLiteral("/ttyAMA2"), "ttyAMA2\n");
        sysClassTty = tty;
    }
    QTemporaryDir root;
    QString sysClassTty;
};

TEST_F(FakeSysfs, EnumeratesRealSerialDevicesWithTheirUSBIds) {
    const auto devices = EnumerateSerialDevices(sysClassTty, QStringLiteral("/dev"));
    // ttyAMA0, ttyS2 and ttyUSB0 remain, in name order. Neither ttyS0 nor ttyAMA0 has a type file,
    // so the driver tells them apart: serial8250 is left out and uart-pl011 is kept. The assert
    // guards the indexing below.
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].name, QStringLiteral("ttyAMA0"));
    EXPECT_FALSE(devices[0].usb);
    EXPECT_EQ(devices[1].devicePath, QStringLiteral("/dev/ttyS2"));
    EXPECT_EQ(SerialDeviceDescription(devices[1]), QStringLiteral("serial port"));
    EXPECT_EQ(devices[2].devicePath, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_TRUE(devices[2].usb);
    EXPECT_EQ(devices[2].vendorId, 0x0403);
    EXPECT_EQ(devices[2].productId, 0x6001);
    EXPECT_EQ(SerialDeviceDescription(devices[2]), QStringLiteral("USB 0403:6001"));

    TComPortMap map({{1, QStringLiteral("/dev/ttyAMA0")}});
    // ttyAMA0 holds COM1, so the matching adapter gets 2, and gets it again after the release. An
    // id pair that no device has yields 0 and leaves COM2 as it was.
    EXPECT_EQ(map.FindUSBReader(devices, 0x0403, 0x6001), 2);
    map.Release(2);
    EXPECT_EQ(map.FindUSBReader(devices, 0x0403, 0x6001), 2);
    EXPECT_EQ(map.FindUSBReader(devices, 0x0403, 0x6015), 0);
    EXPECT_EQ(map.DeviceForCOM(2), QStringLiteral("/dev/ttyUSB0"));
}

TEST(ComPortMapTest, RememberedPairsStayAndNewDevicesTakeTheNextFreeNumber) {
    // Numbers 1 and 3 are remembered from the settings; 2 is free.
    TComPortMap map({{1, QStringLiteral("/dev/ttyS4")}, {3, QStringLiteral("/dev/ttyUSB0")}, {0, QStringLiteral("/dev/x")},
                     {7, QString()}});
    // ttyUSB0 keeps its remembered 3. ttyUSB1 is next in the list and takes the gap at 2, then
    // ttyACM0 finds 1 to 3 taken and gets 4. ttyS4 stays at 1 although it is not in the list,
    // while the pairs with number 0 and with an empty path are dropped.
    map.Refresh({{QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0")},
                 {QStringLiteral("ttyUSB1"), QStringLiteral("/dev/ttyUSB1")},
                 {QStringLiteral("ttyACM0"), QStringLiteral("/dev/ttyACM0")}});
    const QMap<int, QString> expected{{1, QStringLiteral("/dev/ttyS4")},
                                      {2, QStringLiteral("/dev/ttyUSB1")},
                                      {3, QStringLiteral("/dev/ttyUSB0")},
                                      {4, QStringLiteral("/dev/ttyACM0")}};
    EXPECT_EQ(map.Remembered(), expected);
    EXPECT_EQ(map.COMForDevice(QStringLiteral("/dev/ttyACM0")), 4);
    EXPECT_EQ(map.COMForDevice(QStringLiteral("/dev/none")), 0);

    map.Assign(9, QStringLiteral("/dev/ttyUSB1"));  // a device moves to a pinned number
    EXPECT_EQ(map.DeviceForCOM(2), QString());
    EXPECT_EQ(map.DeviceForCOM(9), QStringLiteral("/dev/ttyUSB1"));
    // The move to 9 freed 2, so with 1, 3, 4 and 9 in use the lowest free number is 2.
    EXPECT_EQ(map.AssignNextFree(QStringLiteral("/dev/pts/7")), 2);
}

}  // namespace
}  // namespace kvw
