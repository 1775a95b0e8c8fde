/*
 * Checks how a platform and version pair becomes a class number, how small shared routines treat
 * zero, unit codes and reversed ranges, and which port number is settled on for a USB reader. The
 * first two tests compare return values and changed settings directly. The port tests lay out a
 * device tree in a temporary folder, pass its path to ChooseWorkingCOMPort, then read the chosen
 * number from the program state and, in the table test, the device behind it from the settings.
 * Settings and state are new for each case, so no port mapping carries over.
 */
#include "shell/KVWGlobalDeclarations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(OSVersionClass, FollowsThePlatformAndVersion)
{
    struct Case
    {
        TOSPlatform platform;
        int major, minor;
        int expected;
    };
    // Versions match exactly, without rounding to a neighbour: Win9x 4.3 gives 0 although 4.0 and
    // 4.10 have classes, and WinNT 10.0 gives 0 rather than the 8 of 6.3. The platform counts too,
    // as 4.0 is 1 on Win9x but 4 on WinNT.
    const Case cases[] = {
        {TOSPlatform::Win9x, 4, 0, 1},  {TOSPlatform::Win9x, 4, 10, 2}, {TOSPlatform::Win9x, 4, 90, 3},
        {TOSPlatform::Win9x, 4, 3, 0},  {TOSPlatform::Win9x, 5, 0, 0},  {TOSPlatform::WinNT, 4, 0, 4},
        {TOSPlatform::WinNT, 4, 1, 0},  {TOSPlatform::WinNT, 5, 0, 5},  {TOSPlatform::WinNT, 5, 1, 6},
        {TOSPlatform::WinNT, 5, 2, 7},  {TOSPlatform::WinNT, 5, 3, 0},  {TOSPlatform::WinNT, 6, 3, 8},
        {TOSPlatform::WinNT, 10, 0, 0}, {TOSPlatform::Other, 6, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectOSVersionClass(c.platform, c.major, c.minor), c.expected)
            << c.major << "." << c.minor;
    // This one takes no version from the test, so the expected 0 holds on a host outside the
    // classes above.
    EXPECT_EQ(InitialiseOSVersionClass(), 0);
    EXPECT_FALSE(IsWindows9x());
}

TEST(SharedRoutines, SmallCases)
{
    // Plain floating-point division would give NaN here and infinity in the next case.
    EXPECT_EQ(DivideOrZero(0.0, 0.0), 0.0);
    EXPECT_EQ(DivideOrZero(5.0, 0.0), 0.0);
    EXPECT_EQ(DivideOrZero(5.0, 2.0), 2.5);
    EXPECT_EQ(GetTemperatureUnitsText(0), QStringLiteral("\u00B0C"));
    EXPECT_EQ(GetTemperatureUnitsText(1), QStringLiteral("\u00B0F"));
    // The same 2 means Fahrenheit as a flag but not as a setting, so the two codes cannot be
    // interchanged.
    EXPECT_TRUE(UnitsFlagIsFahrenheit(2));
    EXPECT_FALSE(UnitsSettingIsFahrenheit(2));

    ProgramSettings settings;
    // Both pairs start out reversed. Sorting puts the smaller date at the start but the larger
    // temperature at the upper end.
    settings.GraphDisplay.PresetZoomStartDate = 45000.0;
    settings.GraphDisplay.PresetZoomEndDate = 44000.0;
    settings.GraphDisplay.PresetZoomUpperTemperature = -5.0;
    settings.GraphDisplay.PresetZoomLowerTemperature = 30.0;
    SortPresetZoomRanges(settings);
    EXPECT_EQ(settings.GraphDisplay.PresetZoomStartDate, 44000.0);
    EXPECT_EQ(settings.GraphDisplay.PresetZoomEndDate, 45000.0);
    EXPECT_EQ(settings.GraphDisplay.PresetZoomUpperTemperature, 30.0);
    EXPECT_EQ(settings.GraphDisplay.PresetZoomLowerTemperature, -5.0);
}

// A sysfs tree with USB serial ttys: class/tty/<name>/device -> the port, below its interface and device.
class FakeSysfs
{
public:
    // For ttyUSB1 the port is devices/usb1/1-ttyUSB1/1-1:1.0/ttyUSB1 and idVendor lies two levels
    // above it, so the vendor is reached by following the device link and climbing. Each name gets
    // its own device folder, which lets ttys differ in vendor.
    void AddUsbTty(const QString& name, const QString& vendor)
    {
        const QString device = Root.filePath(QStringLiteral("devices/usb1/1-%1").arg(name));
        const QString port = device + QStringLiteral("/1-1:1.0/") + name;
        QDir().mkpath(port);
        QFile id(device + QStringLiteral("/idVendor"));
        id.open(QIODevice::WriteOnly);
        // Sysfs attributes end in a newline, so comparing the whole content with the bare id would
        // fail.
        id.write(vendor.toLatin1() + "\n");
        const QString tty = Root.filePath(QStringLiteral("class/tty/") + name);
        QDir().mkpath(tty);
        QFile::link(port, tty + QStringLiteral("/device"));
    }
    void AddPlainTty(const QString& name)
    {
        // With no device link there is no vendor to reach, and the search must pass over the
        // entry.
        QDir().mkpath(Root.filePath(QStringLiteral("class/tty/") + name));
    }
    QString Path() const { return Root.path(); }

private:
    QTemporaryDir Root;
};

TEST(WorkingCOMPort, TheReaderWhenLookedForAndPresentElseTheConfiguredPort)
{
    struct Case
    {
        const char* name;
        bool lookForReader;
        QStringList readers; // ttys with the reader's vendor id
        QStringList others;  // USB serial ttys of another maker
        int expected;
    };
    // 7 is the configured port and 1 the number given to a found reader. The number does not
    // follow the tty's name: ttyUSB3 also becomes 1.
    const Case cases[] = {
        {"no reader", true, {}, {}, 7},
        {"reader present", true, {"ttyUSB1"}, {}, 1},
        {"another maker's device only", true, {}, {"ttyUSB0"}, 7},
        {"reader after another device", true, {"ttyUSB3"}, {"ttyUSB0"}, 1},
        {"not looked for", false, {"ttyUSB1"}, {}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSysfs sysfs;
        sysfs.AddPlainTty(QStringLiteral("ttyS0"));
        for (const QString& name : c.readers)
            sysfs.AddUsbTty(name, QStringLiteral("0403"));
        for (const QString& name : c.others)
            sysfs.AddUsbTty(name, QStringLiteral("067b"));
        ProgramSettings settings;
        ProgramState state;
        settings.GeneralOptions.COMPort = 7;
        settings.GeneralOptions.LookForUSBReader = c.lookForReader;
        ChooseWorkingCOMPort(settings, state, sysfs.Path());
        EXPECT_EQ(state.WorkingCOMPort, c.expected);
        // The chosen number must also lead back to the reader's device; the emptiness check keeps
        // readers[0] valid.
        if (!c.readers.isEmpty() && c.lookForReader) {
            EXPECT_EQ(settings.SerialPorts.DeviceForCOMPort(c.expected),
                      QStringLiteral("/dev/") + c.readers[0]);
        }
    }
}

TEST(WorkingCOMPort, AReaderAlreadyMappedKeepsItsNumber)
{
    FakeSysfs sysfs;
    sysfs.AddUsbTty(QStringLiteral("ttyUSB0"), QStringLiteral("0403"));
    ProgramSettings settings;
    ProgramState state;
    // Number 1 belongs to another device, so the reader has to be recognised by its path under 12
    // instead of being given a new number.
    settings.SerialPorts.Devices.insert(1, QStringLiteral("/dev/ttyS0"));
    settings.SerialPorts.Devices.insert(12, QStringLiteral("/dev/ttyUSB0"));
    ChooseWorkingCOMPort(settings, state, sysfs.Path());
    EXPECT_EQ(state.WorkingCOMPort, 12);
}

} // namespace
} // namespace kvw
