#pragma once

// The program's real main window as the journeys drive it: its objects and settings made afresh,
// every message form answered from the test's list, loggers played by the simulator on a
// pseudo-terminal behind a COM port, and an ending that leaves the next test a fresh start.

#include "shell/ApplicationForms.h"
#include "shell/KVWGlobalDeclarations.h"
#include "shell/KVWMainActions.h"
#include "shell/KVWMainForm.h"
#include "shell/KVWMainWindowSetUp.h"

#include "controls/FileChooser.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "foundation/EventLogFile.h"
#include "foundation/KVWEventLog.h"
#include "foundation/ui/KV6ProgressForm.h"
#include "foundation/ui/QtUserInterfacePresenter.h"
#include "foundation/ui/kwmsgdlg.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggerops/KV6LoggerOperations.h"
#include "loggerops/KV6LoggerPasswordCheckingRoutines.h"
#include "loggersim/SimLogger.h"
#include "platform/ComPortMapping.h"
#include "settings/ProgramSettings.h"
#include "settings/ProgramState.h"

#include "support/MessageAnswers.h"
#include "support/ProgramOnLineClock.h"
#include "support/WireTrace.h"

#include <QAction>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace kvw::test {

// The program with its main window and the simulated line it talks to. A test's own set-up
// chooses the home folder and how the window shows; the ending is the same for all.
class MainWindowRun : public ::testing::Test {
protected:
    // The program's objects and settings, messages answered from `Answers`, the logger on COM
    // `comPort` with no USB reader looked for and no wait after opening the port.
    void StartProgram(int comPort)
    {
        Globals = std::make_unique<TGlobalObjectsScope>();
        ProgramLog = std::make_unique<TProgramLineLog>();
        SetUserInterfacePresenter(&Presenter);
        Presenter.SetFormShownHook([this, answer = AnswerInTurn(Shown, Answers)](TMessageForm& form) {
            if (Presenter.ProgressForm() != nullptr && Presenter.ProgressForm()->isVisible())
                ShownUnderProgress << form.MessageLabel()->text();
            answer(form);
        });
        GeneralOptionsSettings& options = GlobalSettings().GeneralOptions;
        options.COMPort = comPort;
        options.LookForUSBReader = false;
        options.COMPortDelayAfterOpening = false;
    }

    // The main window, set up as the program sets it up; not shown yet.
    void OpenMainWindow()
    {
        Forms = std::make_unique<TApplicationForms>();
        CreateApplicationForms(*Forms, Presenter.ProgressForm());
        SetUpMainWindow(*Forms, &Presenter);
    }

    void TearDown() override
    {
        SetFileChooser({});
        SetPasswordDialogShownHook({});
        SetProgramEventLog(nullptr);
        CloseEventLogFile(Log);
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->DiscardChild();
        TearDownMainWindow(&Presenter);
        Forms.reset();
        if (Line) {
            ExpectNoPauseMissed();
            ShowWireTraceOfFailedTest(Line->Pump(), ProgramLog.get());
            Line->Stop();
        }
        ProgramLog.reset();
        // A test's own clocks and waits end with it.
        SetLoggerOperationServices({});
        SetUserInterfacePresenter(nullptr);
        Globals.reset();
        GlobalComPortMap().Load({});
        GlobalSettings() = {};
        GlobalProgramState() = {};
        qunsetenv("XDG_DATA_HOME");
    }

    // The line's loggers heard every byte the program sent them: none came while a logger settled
    // after a mode command, woke or stored the last byte of a write.
    void ExpectNoPauseMissed()
    {
        EXPECT_EQ(Line->PausesMissed(), 0) << "the program left out a pause a logger needs";
    }

    TKVMainForm& Form() { return *Forms->MainForm; }
    std::string ShownText() const { return Shown.join(QLatin1Char('|')).toStdString(); }
    // The first line of each message shown: a question without the logger it names below.
    QStringList ShownFirstLines() const
    {
        QStringList lines;
        for (const QString& text : Shown)
            lines << text.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('\r'), 0, 0);
        return lines;
    }

    std::unique_ptr<TGlobalObjectsScope> Globals;
    std::unique_ptr<TProgramLineLog> ProgramLog;
    TQtUserInterfacePresenter Presenter;
    std::unique_ptr<TApplicationForms> Forms;
    std::unique_ptr<TEventLogFile> Log;
    std::unique_ptr<sim::TSimLine> Line;
    std::deque<TMsgDlgBtn> Answers;
    QStringList Shown;
    QStringList ShownUnderProgress;  // dialogs the always-on-top progress window would hide
};

// A journey with loggers the simulator plays: a fresh home in `Data` holding the event log, the
// window shown at 1100 x 800, no recalibration reminder.
class LoggerJourney : public MainWindowRun {
protected:
    explicit LoggerJourney(int comPort) : COMPort(comPort) {}

    void SetUp() override
    {
        ASSERT_TRUE(Data.isValid());
        qputenv("XDG_DATA_HOME", Data.path().toUtf8());
        RunProgram();
        Log = OpenEventLogFile(Data.path(), QStringLiteral("Test Event Log "), 1000, false);
        SetProgramEventLog(Log.get());
    }

    // The program's objects and its main window, shown.
    void RunProgram()
    {
        StartProgram(COMPort);
        GlobalSettings().Prompts.RecalibrateLogger = false;
        if (JourneyClock)  // a new run of the program on the same line
            PutOnJourneyClock();
        else
            SkipLoggersPauses();
        OpenMainWindow();
        Form().resize(1100, 800);
        Form().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form()));
    }

    // The program ended and run again in the same home, the loggers left on their line: the new run
    // keeps nothing of the last but its files and settings.
    void RunProgramAgain()
    {
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->DiscardChild();
        TearDownMainWindow(&Presenter);
        Forms.reset();
        Globals.reset();
        RunProgram();
    }

    // The loggers on a fresh line behind the COM port, in place of the line before. The line and
    // the program share a fresh virtual clock: an answer's wire time, a time-out and a pause of
    // the engines cost no wall time, and no time-out falls early however busy the machine.
    void Attach(const std::vector<sim::TSimLoggerSetup>& loggers)
    {
        if (Line) {
            ExpectNoPauseMissed();
            Line->Stop();
        }
        JourneyClock = std::make_shared<sim::TSimLineClock>();
        PutOnJourneyClock();
        Line = std::make_unique<sim::TSimLine>(loggers, JourneyClock);
        ASSERT_TRUE(Line->Start()) << Line->Pump().LastError().toStdString();
        GlobalSettings().SerialPorts.Devices[COMPort] = Line->DevicePath();
    }
    void Attach(const sim::TSimLoggerSetup& logger) { Attach(std::vector{logger}); }
    // The same on a line that runs in real time, the program on the steady clock; for every line
    // of a test, as the program keeps the clock it was given.
    void AttachInRealTime(const sim::TSimLoggerSetup& logger)
    {
        if (Line) {
            ExpectNoPauseMissed();
            Line->Stop();
        }
        JourneyClock.reset();
        SkipLoggersPauses();
        Line = std::make_unique<sim::TSimLine>(std::vector{logger});
        ASSERT_TRUE(Line->Start()) << Line->Pump().LastError().toStdString();
        GlobalSettings().SerialPorts.Devices[COMPort] = Line->DevicePath();
    }

    // A command as the menu triggers it: it is there, shown and enabled.
    void Command(const char* name)
    {
        QAction* action = Form().Actions().Action(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        ASSERT_TRUE(action->isVisible() && action->isEnabled()) << name;
        action->trigger();
    }

    // The one data window.
    TKV6MDIChildDataForm& Window()
    {
        const std::vector<TKV6MDIChildDataForm*> windows = KV6DataWindows();
        EXPECT_EQ(windows.size(), 1u);
        return *windows.front();
    }

    // The event log's lines, or those holding `containing`.
    QStringList EventLines(const QString& containing = {}) const
    {
        QStringList lines;
        for (std::int64_t i = 1; i <= Log->GetTotalLines(); ++i)
            if (const QString line = Log->GetLine(i); containing.isEmpty() || line.contains(containing))
                lines << line;
        return lines;
    }

    QTemporaryDir Data;
    const int COMPort;
    std::shared_ptr<sim::TSimLineClock> JourneyClock;  // the line's since the last Attach

private:
    // The loggers' own pauses (a settle after a mode command, a Jov's external write pace) on the
    // line's clock cost no wall time, and its loggers check them.
    void PutOnJourneyClock()
    {
        TKV6LoggerInterface& facade = *GlobalObjects().LoggerInterface;
        facade.SetSettleDelay({});
        facade.JovEngine().SetExternalWritePace(std::nullopt);
        PutProgramOnLineClock(facade, JourneyClock);
    }

    // A line in real time here checks none of the loggers' pauses, and the tests do not wait them
    // out on the wall clock.
    void SkipLoggersPauses()
    {
        TKV6LoggerInterface& facade = *GlobalObjects().LoggerInterface;
        facade.SetSettleDelay([](std::uint32_t) {});
        facade.JovEngine().SetExternalWritePace(0);
    }
};

}  // namespace kvw::test
