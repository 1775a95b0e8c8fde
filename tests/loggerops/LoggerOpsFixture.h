#pragma once

// Logger operations against a simulated logger on a pseudo-terminal, through the real serial
// link and the program's logger interface. Dialogs are answered by a scripted presenter.

#include "datawindow/KV6DataWindowHost.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "foundation/EventLogFile.h"
#include "foundation/KVWEventLog.h"
#include "foundation/ScriptedPresenter.h"
#include "support/QStringPrinter.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggercomms/jov/SENSLIB2.h"
#include "loggerops/KV6LoggerOperations.h"
#include "loggersim/JovSimFirmware.h"
#include "platform/ComPortMapping.h"
#include "settings/ProgramSettings.h"
#include "settings/ProgramState.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMdiArea>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace kvw::test {

// The recording progress window, telling the test each bar position it shows: a test acts at a
// chosen point of an operation (the abort button once the samples come in), not after a delay.
class TWatchedProgressWindow : public TRecordingProgressWindow {
public:
    void SetBar(bool visible, int position) override
    {
        TRecordingProgressWindow::SetBar(visible, position);
        if (OnBar)
            OnBar(position);
    }
    std::function<void(int position)> OnBar;
};

class TLoggerOpsPresenter : public TScriptedPresenter {
public:
    IProgressWindow* ProgressWindow() override { return &Watched; }
    TWatchedProgressWindow Watched;
};

// Every progress report of a read passes the throttle: the clock moves on a second each look.
inline void ReportAllReadProgress()
{
    TLoggerOperationServices services = LoggerOperationServices();
    services.monotonicMs = [now = std::int64_t(0)]() mutable { return now += 1000; };
    SetLoggerOperationServices(services);
}

class LoggerOpsTest : public ::testing::Test {
protected:
    static constexpr int kCOMNumber = 61;

    void SetUp() override
    {
        SelectSensorTableColumn(2);
        savedSettings = GlobalSettings();
        savedState = GlobalProgramState();  // a save made by an earlier test would skip a question
        GlobalSettings().GeneralOptions.COMPortDelayAfterOpening = false;
        TLoggerOperationServices services;
        services.chooseCOMPort = [this] { return comNumber; };
        services.capsLockOn = [this] { return capsLock; };
        SetLoggerOperationServices(services);
        facade = std::make_unique<TKV6LoggerInterface>();
        // The simulated loggers take start, stop and re-use at once, and store each written byte
        // at once.
        facade->SetSettleDelay([](std::uint32_t) {});
        facade->JovEngine().SetExternalWritePace(0);
        SetLoggerOperationsInterface(facade.get());
    }

    void TearDown() override
    {
        if (facade)
            facade->CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        SetLoggerOperationsInterface(nullptr);
        SetLoggerOperationServices({});
        if (jov)
            jov->Stop();
        GlobalComPortMap().Load({});
        GlobalSettings() = savedSettings;
        GlobalProgramState() = savedState;
        while (LoggerOperationBusy())
            EndLoggerOperation(QStringLiteral("test"));
    }

    void AttachJov(const sim::TJovSimIdentity& identity = {}, sim::TJovSimConfig config = {})
    {
        jov = std::make_unique<sim::TJovLoggerSimulator>(config);
        ASSERT_TRUE(jov->Start());
        GlobalComPortMap().Assign(kCOMNumber, jov->DevicePath());
        // A logger's clock runs: the trip start the program works out from it stays put between reads.
        jov->With([&](sim::TJovSimFirmware& f) {
            sim::JovSimProgramIdentity(f, identity);
            sim::JovSimInstallRunningClock(f);
        });
    }

    // The texts of the error dialogs shown so far.
    QStringList Errors() const
    {
        QStringList texts;
        for (const TMessageRequest& r : presenter.Requests)
            if (r.Kind == TMsgDlgType::mtError)
                texts << r.Text;
        return texts;
    }

    // The texts of the questions asked so far.
    QStringList Questions() const
    {
        QStringList texts;
        for (const TMessageRequest& r : presenter.Requests)
            if (r.Kind == TMsgDlgType::mtConfirmation)
                texts << r.Text;
        return texts;
    }

    TLoggerOpsPresenter presenter;
    ProgramSettings savedSettings;
    ProgramState savedState;
    int comNumber = kCOMNumber;
    bool capsLock = false;
    std::unique_ptr<TKV6LoggerInterface> facade;
    std::unique_ptr<sim::TJovLoggerSimulator> jov;
};

// The same with the data windows' area and the program's event log.
class LoggerWindowOpsTest : public LoggerOpsTest {
protected:
    void SetUp() override
    {
        LoggerOpsTest::SetUp();
        facade->SetPreferredLoggerClass(KV6LoggerClass::Jov3a);
        SetLoggerOperationsInterface(facade.get());
        mainWindow.setCentralWidget(area);
        mainWindow.resize(900, 700);
        DataWindowHost().MDIArea = area;
        eventLog = OpenEventLogFile(logFolder.path(), QStringLiteral("Test Event Log "), 1000, false);
        SetProgramEventLog(eventLog.get());
    }

    void TearDown() override
    {
        SetProgramEventLog(nullptr);
        CloseEventLogFile(eventLog);
        for (TKV6MDIChildDataForm* w : KV6DataWindows())
            w->DiscardChild();
        DataWindowHost().MDIArea = nullptr;
        LoggerOpsTest::TearDown();
    }

    // The event-log lines the logger operations wrote.
    QStringList EventLines() const
    {
        QStringList lines;
        for (std::int64_t i = 1; i <= eventLog->GetTotalLines(); ++i) {
            const QString line = eventLog->GetLine(i);
            if (line.contains(QStringLiteral("Logger ")))
                lines << line;
        }
        return lines;
    }

    // The Jov logger's mode byte: 0 Ready, 1 start delay, 2 logging, 3 stopped.
    int SimulatedJovMode()
    {
        int mode = -1;
        jov->With([&](sim::TJovSimFirmware& f) { mode = f.Internal()[33]; });
        return mode;
    }

    QMainWindow mainWindow;
    QMdiArea* area = new QMdiArea(&mainWindow);
    QTemporaryDir logFolder;
    std::unique_ptr<TEventLogFile> eventLog;
};

}  // namespace kvw::test
