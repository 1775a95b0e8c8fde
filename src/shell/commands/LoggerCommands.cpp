// The main window's commands of logger operations: query, read, start, stop and re-use, and the
// services the operations take from the shell (the COM-port choice with the port panel, help).

#include "shell/commands/CommandBinders.h"

#include "datawindow/KV6DataWindowHost.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "datawindow/KVWMainFormServices.h"
#include "foundation/ui/WindowsUtilitiesKeys.h"
#include "loggerops/KV6LoggerOperations.h"
#include "loggerops/KV6LoggerPasswordCheckingRoutines.h"
#include "loggerops/KV6LoggerQueryRead.h"
#include "loggerops/KV6ParametersDialog.h"
#include "loggerops/KV6LoggerStartStopReuse.h"
#include "platform/ComPortMapping.h"
#include "settings/ProgramSettings.h"
#include "settings/ProgramState.h"
#include "shell/HtmlHelp.h"
#include "shell/KVWGlobalDeclarations.h"
#include "shell/KVWMainActions.h"
#include "shell/KVWMainForm.h"

#include <QMdiArea>

namespace kvw {

namespace {

// The port of the next operation: every serial device the computer has keeps its COM number in
// [Serial Ports] (a new one gets the next free number), the USB reader's port when wanted and
// found, else [General Options] COM Port; the status bar shows it.
int ChooseLoggerCOMPort(TKVMainForm& mainForm)
{
    ProgramSettings& settings = GlobalSettings();
    TComPortMap& map = GlobalComPortMap();
    map.Load(settings.SerialPorts.Devices);
    map.Refresh(EnumerateSerialDevices());
    settings.SerialPorts.Devices = map.Remembered();
    ChooseWorkingCOMPort(settings, GlobalProgramState());
    map.Load(settings.SerialPorts.Devices);
    mainForm.UpdateCOMPortPanel();
    return GlobalProgramState().WorkingCOMPort;
}

// A query takes current readings when the setting asks for them or Shift is held; the window of
// the live logger then comes to the front.
void QueryLoggerCommand(TKVMainForm& mainForm)
{
    DoQueryLogger(GlobalSettings().Preferences.ReadTemperatureOnLoggerQuery || IsShiftKeyDown());
    if (TKV6MDIChildDataForm* live = FindLiveLoggerKV6MDIChild()) {
        mainForm.MDIArea()->setActiveSubWindow(live);
        live->raise();
        live->setFocus();
    }
}

}  // namespace

void BindLoggerCommands(const TCommandContext& context)
{
    TKVMainForm& mainForm = context.MainForm;
    TLoggerOperationServices services;
    services.chooseCOMPort = [&mainForm] { return ChooseLoggerCOMPort(mainForm); };
    SetLoggerOperationServices(services);
    SetPasswordDialogHelpHandler([](int helpContext) { HtmlHelpShowContext(helpContext); });
    SetParametersDialogHelpHandler([](int helpContext) { HtmlHelpShowContext(helpContext); });
    DataWindowHost().ReadLogger = [](TKV6MDIChildDataForm& window) { DoReadLogger(&window, false); };

    TKVWMainActions& actions = context.Actions;
    actions.Bind(QStringLiteral("QueryLogger"), [&mainForm] { QueryLoggerCommand(mainForm); });
    actions.Bind(QStringLiteral("ReadLogger"), [] { DoReadLogger(nullptr, false); });
    // Kiosk operation keeps loggers from being programmed, started or re-used, from the toolbar as
    // from the menu; stopping one stays open to everyone.
    const auto notKiosk = [] { return !KioskMode(); };
    actions.Bind(QStringLiteral("ProgramParameters"), [] {
        if (KioskCheckOK())
            DoProgramParametersDialog();
    }, notKiosk);
    actions.Bind(QStringLiteral("StartLogger"), [] {
        if (KioskCheckOK())
            DoStartLogger();
    }, notKiosk);
    actions.Bind(QStringLiteral("StopLogger"), [] { DoStopLogger(); });
    actions.Bind(QStringLiteral("ReuseLogger"), [] {
        if (KioskCheckOK())
            DoReuseLogger();
    }, notKiosk);
}

}  // namespace kvw
