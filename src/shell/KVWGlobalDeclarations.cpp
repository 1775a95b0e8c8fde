/*
 * Holds the program's shared object and the small routines around it. TGlobalObjectsScope fills
 * the single instance at the start and empties it at the end, and GlobalObjects() hands it out in
 * between. The history routines work on lists inside the settings through pointers, so a change
 * lands directly in the settings. The port routines look through the sysfs tree for the USB reader
 * and put the port to use into the program state.
 */
#include "shell/KVWGlobalDeclarations.h"

#include "foundation/history.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggercomms/jov/SENSLIB2.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <memory>
#include <utility>

namespace kvw {

namespace {

// The range column of the sensor tables the whole program works with.
constexpr int kProgramSensorTableColumn = 2;

// The USB serial reader's chip maker.
const QString kReaderVendorId = QStringLiteral("0403");
// From a tty's device folder up to its USB device folder: interface, then device.
constexpr int kUsbDeviceSearchDepth = 4;

// A function-local static is created on first use, so no order of start-up between source files
// matters.
std::unique_ptr<TGlobalObjects>& Instance()
{
    static std::unique_ptr<TGlobalObjects> instance;
    return instance;
}

// Climbs from the tty's real device folder and returns the first idVendor it can open, in small
// letters and without the line end. With .../1-2/1-2:1.0/ttyUSB0 the file is found at the third
// folder, 1-2. A missing device link gives an empty path and so an empty result.
QString UsbVendorOfTty(const QString& ttyFolder)
{
    QString folder = QFileInfo(ttyFolder + QStringLiteral("/device")).canonicalFilePath();
    for (int depth = 0; depth < kUsbDeviceSearchDepth && !folder.isEmpty(); ++depth) {
        QFile vendor(folder + QStringLiteral("/idVendor"));
        if (vendor.open(QIODevice::ReadOnly))
            return QString::fromLatin1(vendor.readAll()).trimmed().toLower();
        folder = QFileInfo(folder).path();
    }
    return {};
}

} // namespace

void TThreadSafeString::Set(const QString& text)
{
    const std::lock_guard guard(FLock);
    FText = text;
}

// Returns a copy made while the lock is held, so the caller can use it freely while the writer
// goes on.
QString TThreadSafeString::Get() const
{
    const std::lock_guard guard(FLock);
    return FText;
}

// Makes the object on demand if no scope has done so; LoggerInterface is then null, because only
// the scope fills it.
TGlobalObjects& GlobalObjects()
{
    if (!Instance())
        Instance() = std::make_unique<TGlobalObjects>();
    return *Instance();
}

// Defined here rather than in the header, where TKV6LoggerInterface is only declared: the
// unique_ptr member needs the complete type to delete it.
TGlobalObjects::TGlobalObjects() = default;
TGlobalObjects::~TGlobalObjects() = default;

TGlobalObjectsScope::TGlobalObjectsScope()
{
    SelectSensorTableColumn(kProgramSensorTableColumn);
    Instance() = std::make_unique<TGlobalObjects>();
    // Made once the instance is in place, so a call to GlobalObjects() during its construction
    // would find this same object.
    Instance()->LoggerInterface = std::make_unique<TKV6LoggerInterface>();
}

TGlobalObjectsScope::~TGlobalObjectsScope()
{
    // Goes first, while the instance still exists: a call to GlobalObjects() during the logger
    // interface's destruction still finds the object instead of making a new one.
    Instance()->LoggerInterface.reset();
    Instance().reset();
}

// The entries point into the settings passed in, so the returned list must not outlive them.
std::vector<THistoryList> GlobalHistoryLists(ProgramSettings& s)
{
    constexpr std::uint16_t kMost = 20;
    constexpr std::uint16_t kFew = 10;
    return {
        {"[Printing] HeaderAndFooterHistory", &s.Printing.HeaderAndFooterHistory, kMost},
        {"[Printing] PDFFilesHistory", &s.Printing.PDFFilesHistory, kMost},
        {"[Files] WebFilesHistory", &s.Files.WebFilesHistory, kMost},
        {"[Files] DefaultKVFilenameHistory", &s.Files.DefaultKVFilenameHistory, kMost},
        {"[Files] DefaultPDFFilenameHistory", &s.Files.DefaultPDFFilenameHistory, kMost},
        {"[Files] DefaultKVFolderHistory", &s.Files.DefaultKVFolderHistory, kMost},
        {"[Files] DefaultPDFFolderHistory", &s.Files.DefaultPDFFolderHistory, kMost},
        {"[Files] DefaultWebKVFilenameHistory", &s.Files.DefaultWebKVFilenameHistory, kMost},
        {"[Files] DefaultWebPDFFilenameHistory", &s.Files.DefaultWebPDFFilenameHistory, kMost},
        {"[Files] DefaultWebKVFolderHistory", &s.Files.DefaultWebKVFolderHistory, kMost},
        {"[Files] DefaultWebPDFFolderHistory", &s.Files.DefaultWebPDFFolderHistory, kMost},
        {"[Email] ToHistory", &s.Email.ToHistory, kMost},
        {"[Email] SubjectHistory", &s.Email.SubjectHistory, kMost},
        {"[Email] FromHistory", &s.Email.FromHistory, kMost},
        {"[Email] SMTPHistory", &s.Email.SMTPHistory, kMost},
        {"[HTTPProxy] ServerHistory", &s.HTTPProxy.ServerHistory, kMost},
        {"[Web] KelvanorixURLHistory", &s.Web.KelvanorixURLHistory, kFew},
        {"[NPS] History", &s.NPS.History, kFew},
    };
}

// Works on a copy in THistory, which applies the maximum and the order, and then writes the result
// back over the settings' list.
void AddHistoryEntry(const THistoryList& list, const QString& entry)
{
    THistory history(list.Maximum);
    history.Strings() = *list.Entries;
    history.AddEntry(entry);
    *list.Entries = history.Strings();
}

void LimitGlobalHistoryLists(ProgramSettings& settings)
{
    for (const THistoryList& list : GlobalHistoryLists(settings)) {
        // The test is needed because resize would pad a shorter list with empty texts. Of 25
        // entries with a maximum of 20, the first 20 stay, which are the newest.
        if (list.Entries->size() > list.Maximum)
            list.Entries->resize(list.Maximum);
    }
}

QString GetEditionName()
{
    return QStringLiteral("Retail");
}

// Only an exact zero is caught; a tiny denominator still divides and may give a very large result.
double DivideOrZero(double numerator, double denominator)
{
    return denominator == 0.0 ? 0.0 : numerator / denominator;
}

// Puts each pair in order on its own, so that start is not after end and lower not above upper: a
// lower limit of 30 with an upper of 10 becomes 10 to 30.
void SortPresetZoomRanges(ProgramSettings& settings)
{
    auto& graph = settings.GraphDisplay;
    if (graph.PresetZoomStartDate > graph.PresetZoomEndDate)
        std::swap(graph.PresetZoomStartDate, graph.PresetZoomEndDate);
    if (graph.PresetZoomUpperTemperature < graph.PresetZoomLowerTemperature)
        std::swap(graph.PresetZoomUpperTemperature, graph.PresetZoomLowerTemperature);
}

// Maps to 1 to 3 for Win9x 4.0, 4.10 and 4.90, to 4 for NT 4.0, to 5 to 7 for NT 5.0 to 5.2 and to
// 8 for NT 6 with any minor number. Everything else is 0.
std::uint8_t DetectOSVersionClass(TOSPlatform platform, int major, int minor)
{
    if (platform == TOSPlatform::Win9x) {
        if (major != 4)
            return 0;
        switch (minor) {
        case 0:
            return 1;
        case 10:
            return 2;
        case 90:
            return 3;
        default:
            return 0;
        }
    }
    if (platform != TOSPlatform::WinNT)
        return 0;
    switch (major) {
    case 4:
        return minor == 0 ? 4 : 0;
    case 5:
        return minor >= 0 && minor <= 2 ? static_cast<std::uint8_t>(5 + minor) : 0;
    case 6:
        return 8;
    default:
        return 0;
    }
}

std::uint8_t InitialiseOSVersionClass()
{
    GlobalObjects().OSVersionClass = DetectOSVersionClass(TOSPlatform::Other, 0, 0);
    return GlobalObjects().OSVersionClass;
}

bool IsWindows9x()
{
    return false;
}

// Any value but 0 counts here, while UnitsSettingIsFahrenheit accepts only 1: for 2 this one is
// true and the other false, so the two are not interchangeable.
bool UnitsFlagIsFahrenheit(std::uint8_t units)
{
    return units != 0;
}

bool UnitsSettingIsFahrenheit(std::uint8_t units)
{
    return units == 1;
}

QString GetTemperatureUnitsText(int unitsIndex)
{
    return unitsIndex == 1 ? QStringLiteral("\u00B0F") : QStringLiteral("\u00B0C");
}

// Needs the application object, since font metrics cannot be used before it exists.
int SplashTextWidth(const QString& text)
{
    return QFontMetrics(QApplication::font()).horizontalAdvance(text);
}

int GetFTDICOMPortIndex(SerialPortsSettings& ports, const QString& sysfsRoot)
{
    const QDir ttys(sysfsRoot + QStringLiteral("/class/tty"));
    // Sorted by name as text, so ttyUSB10 comes before ttyUSB2 when several readers are plugged
    // in; the first match is taken.
    const QStringList names = ttys.entryList({QStringLiteral("ttyUSB*")},
                                             QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        if (UsbVendorOfTty(ttys.filePath(name)) == kReaderVendorId)
            return ports.COMPortForDevice(QStringLiteral("/dev/") + name);
    }
    return 0;
}

// The reader's port wins over the configured one: configured 3 with a reader on 7 gives 7. A
// result of 0 means no reader and falls back to 3; with the option off the sysfs tree is not
// searched at all.
void ChooseWorkingCOMPort(ProgramSettings& settings, ProgramState& state, const QString& sysfsRoot)
{
    const int configured = settings.GeneralOptions.COMPort;
    const int reader =
        settings.GeneralOptions.LookForUSBReader ? GetFTDICOMPortIndex(settings.SerialPorts, sysfsRoot) : 0;
    state.WorkingCOMPort = reader != 0 ? reader : configured;
}

} // namespace kvw
