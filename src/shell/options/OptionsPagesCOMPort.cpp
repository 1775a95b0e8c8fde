// COM Port page. A COM number stands for a device path here: the page shows each number with its
// device and lets the user give the chosen number another device, picked from those present or
// typed. The pairs change only on OK or Apply.

#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "platform/ComPortMapping.h"
#include "settings/ProgramSettings.h"
#include "settings/ProgramState.h"
#include "shell/KVWGlobalDeclarations.h"
#include "controls/ControlHelpers.h"
#include "shell/options/OptionsForm.h"
#include "shell/options/OptionsPage.h"
#include "shell/options/OptionsPages.h"
#include "shell/options/OptionsTexts.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

#include <sys/stat.h>

namespace kvw {

namespace {

constexpr int kCOMPortCount = 256;
constexpr int kDeviceHelpContext = 40100;

// The items of the port list and their stored values (port n is item n - 1), made once.
const QByteArray& COMPortItems()
{
    static const QByteArray items = [] {
        QStringList texts;
        for (int port = 1; port <= kCOMPortCount; ++port)
            texts << COMPortItemText(port);
        return texts.join(QLatin1Char('|')).toUtf8();
    }();
    return items;
}

const QByteArray& COMPortValues()
{
    static const QByteArray values = [] {
        QStringList numbers;
        for (int port = 1; port <= kCOMPortCount; ++port)
            numbers << QString::number(port);
        return numbers.join(QLatin1Char('|')).toLatin1();
    }();
    return values;
}

bool IsCharacterDevice(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISCHR(status.st_mode);
}

// Why a typed device cannot stand for a COM number; empty when it can. A device that is absent
// now may be plugged in later.
QString DeviceFault(const QString& path)
{
    if (path.isEmpty())
        return {};
    if (!QFileInfo(path).isAbsolute())
        return TranslateFormat(QStringLiteral("The device %s is not a full path (for example /dev/ttyUSB0)"), {path});
    if (QFileInfo::exists(path) && !IsCharacterDevice(path))
        return TranslateFormat(QStringLiteral("%s is not a serial device"), {path});
    return {};
}

class TCOMPortPage : public TOptionsPage
{
public:
    TCOMPortPage(IOptionsDialog& dialog, QWidget* parent) : TOptionsPage(dialog, parent, "taCOMPort", "COM Port", 40100)
    {
        AddRows({
            RadiosRow("UseThisCOMPortRadio", "", "Use this COM Port|Look for USB Reader", "General Options",
                      "Look for USB Reader", "0|1"),
            DropDownRow("COMPortCombo", "Port", COMPortItems().constData(), "General Options", "COM Port",
                        COMPortValues().constData()),
        });
        FDevice = new QComboBox(this);
        FDevice->setObjectName(QStringLiteral("COMPortDeviceCombo"));
        FDevice->setEditable(true);
        FDevice->setInsertPolicy(QComboBox::NoInsert);
        FDevice->setToolTip(QStringLiteral("The device this COM port stands for: choose one or type its path"));
        Layout()->addRow(QStringLiteral("Device"), FDevice);
        auto* status = new QLabel(this);
        status->setObjectName(QStringLiteral("USBCOMPortStatusPanel"));
        Layout()->addRow(status);
        auto* present = new QPlainTextEdit(this);
        present->setObjectName(QStringLiteral("COMPortListMemo"));
        present->setReadOnly(true);
        Layout()->addRow(QStringLiteral("Ports present"), present);
        auto* refresh = new QPushButton(QStringLiteral("Refresh"), this);
        refresh->setObjectName(QStringLiteral("COMPortListRefreshButton"));
        Layout()->addRow(refresh);

        FPortCombo = Get<QComboBox>("COMPortCombo");
        connect(refresh, &QPushButton::clicked, this, &TCOMPortPage::FillPresentPorts);
        connect(FPortCombo, &QComboBox::currentIndexChanged, this, [this] {
            TakeDevice();
            ShowDevice();
        });
        connect(FDevice, &QComboBox::activated, this, [this] { TakeDevice(); });
        connect(FDevice->lineEdit(), &QLineEdit::editingFinished, this, [this] { TakeDevice(); });
        RulesFollow({"UseThisCOMPortRadio"});
    }

    void Load(const TSettingTargets& targets) override
    {
        FPorts.Load(GlobalSettings().SerialPorts.Devices);
        FShownPort = 0;
        FEdited = false;
        TOptionsPage::Load(targets);
        FillPresentPorts();
        ShowDevice();
    }

    void Store(const TSettingTargets& targets) override
    {
        TakeDevice();
        TOptionsPage::Store(targets);
        // Devices merely numbered on sight are numbered alike by the next logger operation.
        if (!FEdited)
            return;
        SerialPortsSettings& ports = GlobalSettings().SerialPorts;
        const QMap<int, QString> pairs = FPorts.Remembered();
        // The port in use may keep its number and stand for another device now.
        const int working = GlobalProgramState().WorkingCOMPort;
        const bool workingDeviceChanged = ports.Devices.value(working) != pairs.value(working);
        ports.Devices = pairs;
        GlobalComPortMap().Load(pairs);
        if (workingDeviceChanged && OptionsDialogHooks().UpdateCOMPortPanel)
            OptionsDialogHooks().UpdateCOMPortPanel();
    }

    QList<TOptionsError> Validate() const override
    {
        QList<TOptionsError> errors;
        const QString fault = DeviceFault(FDevice->currentText().trimmed());
        if (!fault.isEmpty())
            errors << TOptionsError{fault, kDeviceHelpContext};
        return errors;
    }

    bool EnableRulesInKioskMode() const override { return true; }

    void UpdateEnables() override
    {
        if (FDialog.KioskMode())
            SetControlEnabledGreyed(this, true);
        const bool lookForReader = Checked("UseThisCOMPortRadio_1");
        Grey("COMPortCombo", !lookForReader);
        Grey("COMPortDeviceCombo", !lookForReader);
        QString status;
        if (lookForReader) {
            const int port = GetFTDICOMPortIndex(GlobalSettings().SerialPorts);
            status = QStringLiteral(" ") + (port != 0 ? TranslateFormat(QStringLiteral("USB COM Port on COM%d"), {port})
                                                      : Translate(QStringLiteral("No USB COM Port found")));
        }
        Get<QLabel>("USBCOMPortStatusPanel")->setText(status);
    }

private:
    int ChosenPort() const { return FPortCombo->currentIndex() + 1; }

    // The device typed or chosen becomes the shown port's; one a check would refuse waits for OK.
    void TakeDevice()
    {
        if (FShownPort == 0)
            return;
        const QString device = FDevice->currentText().trimmed();
        if (device == FPorts.DeviceForCOM(FShownPort) || !DeviceFault(device).isEmpty())
            return;
        FEdited = true;
        if (device.isEmpty())
            FPorts.Release(FShownPort);
        else
            FPorts.Assign(FShownPort, device);
        ShowPairs();
    }

    void ShowDevice()
    {
        FShownPort = ChosenPort();
        FDevice->setEditText(FPorts.DeviceForCOM(FShownPort));
    }

    // Devices seen now: each keeps its number, a new one gets the next free number.
    void FillPresentPorts()
    {
        TakeDevice();
        FPresent = EnumerateSerialDevices();
        FPorts.Refresh(FPresent);
        const QString typed = FDevice->currentText();
        FDevice->clear();
        for (const TSerialDeviceInfo& device : FPresent)
            FDevice->addItem(device.devicePath);
        FDevice->setEditText(typed);
        ShowPairs();
    }

    // One line per COM number: its device and what it is, or that it is not there now.
    void ShowPairs()
    {
        const QMap<int, QString> pairs = FPorts.Remembered();
        QStringList lines;
        for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
            const auto found = std::find_if(FPresent.cbegin(), FPresent.cend(),
                                            [&](const TSerialDeviceInfo& d) { return d.devicePath == it.value(); });
            QString what;
            if (found != FPresent.cend())
                what = SerialDeviceDescription(*found);
            else if (!QFileInfo::exists(it.value()))
                what = Translate(QStringLiteral("not present"));
            lines << SafeFormat(QStringLiteral("COM%d\t%s"), {it.key(), it.value()}) +
                         (what.isEmpty() ? QString() : QStringLiteral("  (") + what + u')');
        }
        Get<QPlainTextEdit>("COMPortListMemo")->setPlainText(lines.join(QLatin1Char('\n')));
        for (int port = 1; port <= kCOMPortCount && port <= FPortCombo->count(); ++port)
            FPortCombo->setItemText(port - 1, COMPortItemText(port) + pairs.value(port));
    }

    QComboBox* FPortCombo = nullptr;
    QComboBox* FDevice = nullptr;
    TComPortMap FPorts;
    std::vector<TSerialDeviceInfo> FPresent;
    int FShownPort = 0;
    bool FEdited = false;
};

}  // namespace

TOptionsPage* NewCOMPortPage(IOptionsDialog& dialog, QWidget* parent)
{
    return new TCOMPortPage(dialog, parent);
}

}  // namespace kvw
