#pragma once

// What the windows and operations below the shell ask of the main window: its guards, the event
// log writers, the status panels, the command states and the queue viewer's refresh. The main window installs itself at
// start-up; until then (and in tests without one) the panels show nothing and the guards pass.

#include <QRect>
#include <QString>

#include <cstdint>

namespace kvw {

class IKVMainFormServices {
public:
    virtual ~IKVMainFormServices() = default;
    // Status panels 1 to 4: the graph cursor's date and time, first and second value, sample.
    virtual void UpdateGraphMouseCursorDateTimePanel(const QString& text) = 0;
    virtual void UpdateGraphMouseCursorParameterAPanel(const QString& text) = 0;
    virtual void UpdateGraphMouseCursorParameterBPanel(const QString& text) = 0;
    virtual void UpdateGraphMouseCursorSamplePanel(const QString& text) = 0;
    virtual void ClearGraphMouseCursorInfo() = 0;
    // Status panel 5: the COM port in use.
    virtual void UpdateCOMPortPanel() = 0;
    // Sets every main-window command's enabled state; an operation calls it when it starts and ends.
    virtual void UpdateCommandStates() = 0;
    // 2..254, pulsing every 100 ms: the opacity of alert pictures.
    virtual std::uint8_t AlertFlashIntensity() const = 0;
    // The free area the data windows live in, from (0, 0).
    virtual QRect GetMDIClientRect() const = 0;
    // The go-to-sample box, floating and focused (Ctrl+G).
    virtual void ShowGotoSampleDialog() = 0;
    // The e-mail queue viewer on the information pane shows its queue afresh; called after every
    // change of the e-mail queue. A main window without the viewer has nothing to refresh.
    virtual void RefreshEmailQueueDisplay() {}
};

// The main window in use, or one that does nothing; not owned.
IKVMainFormServices& MainFormServices();
void SetMainFormServices(IKVMainFormServices* services);

// The main window's refresh of the e-mail queue viewer, for the queue's routines.
void RefreshEmailQueueDisplay();

// Kiosk operation (the command line's "Kiosk"): functions that change files or loggers refuse.
void SetKioskMode(bool kiosk);
bool KioskMode();

// False, after telling the user in the information panel, in kiosk operation.
bool KioskCheckOK();
// False, after telling the user in the information panel, while no web-store user name is set.
bool WebUsernameCheckOK();

// One event-log entry each of kind blank, "v", "I" and "E": the text, then "name,value;" fields.
void LogEventNote(const QString& text);
void LogEventSuccess(const QString& text);
void LogEventInfo(const QString& text);
void LogEventError(const QString& text);

}  // namespace kvw
