/*
 * Gives the code below the shell one access point to the main window and to a few guards and log
 * writers. Calls go through MainFormServices, which falls back to a do-nothing object while no
 * main window is installed, so callers need no null test. The installed pointer and the kiosk flag
 * are plain globals without a lock.
 */
#include "datawindow/KVWMainFormServices.h"

#include "foundation/KVWEventLog.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/kwmessage.h"
#include "settings/ProgramSettings.h"

namespace kvw {

namespace {

class TNoMainForm : public IKVMainFormServices {
public:
    void UpdateGraphMouseCursorDateTimePanel(const QString&) override {}
    void UpdateGraphMouseCursorParameterAPanel(const QString&) override {}
    void UpdateGraphMouseCursorParameterBPanel(const QString&) override {}
    void UpdateGraphMouseCursorSamplePanel(const QString&) override {}
    void ClearGraphMouseCursorInfo() override {}
    void UpdateCOMPortPanel() override {}
    void UpdateCommandStates() override {}
    // The top of the interface's range of 2 to 254, held constant, so nothing pulses without a
    // main window.
    std::uint8_t AlertFlashIntensity() const override { return 254; }
    QRect GetMDIClientRect() const override { return {}; }
    void ShowGotoSampleDialog() override {}
};

TNoMainForm GNoMainForm;
// Not owned: whoever installs an object must install another or null before destroying it.
IKVMainFormServices* GServices = nullptr;
bool GKioskMode = false;

}  // namespace

IKVMainFormServices& MainFormServices()
{
    return GServices ? *GServices : GNoMainForm;
}

// Passing null brings the do-nothing object back.
void SetMainFormServices(IKVMainFormServices* services)
{
    GServices = services;
}

void RefreshEmailQueueDisplay()
{
    MainFormServices().RefreshEmailQueueDisplay();
}

void SetKioskMode(bool kiosk)
{
    GKioskMode = kiosk;
}

bool KioskMode()
{
    return GKioskMode;
}

bool KioskCheckOK()
{
    if (!GKioskMode)
        return true;
    ShowInformationPanelMessage(Translate(QStringLiteral("Function not available in Kiosk operation")));
    return false;
}

bool WebUsernameCheckOK()
{
    // Tests only that a name is present, not whether it is valid.
    if (!GlobalSettings().Web.Username.isEmpty())
        return true;
    ShowInformationPanelMessage(Translate(QStringLiteral("No Kelvanorix Web Username entered in options")));
    return false;
}

void LogEventNote(const QString& text)
{
    EventLogNote(text);
}

void LogEventSuccess(const QString& text)
{
    EventLogOK(text);
}

void LogEventInfo(const QString& text)
{
    EventLogInfo(text);
}

void LogEventError(const QString& text)
{
    EventLogError(text);
}

}  // namespace kvw
