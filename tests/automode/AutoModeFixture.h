#pragma once

// The real main window and its automatic mode against a line of simulated loggers that an
// "operator" swaps: while the mode waits for a logger the next one of the script is put on the
// line, and a logger the mode has finished with is taken off. The operator acts on what the window
// shows (its status bar) and at each of the mode's waits. The mode's waits run on a clock of the
// test, which moves on by each wait, so its time-outs pass at once; the simulated loggers need no
// settling time after start, stop and re-use, nor the pacing of a Jov external write.

#include "automode/KV6AutoModeForm.h"
#include "datafiles/KV6LoadDataFileByExtension.h"
#include "datawindow/journeys/MainWindowFixture.h"
#include "foundation/KVWEventLog.h"
#include "foundation/EventLogFile.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggercomms/jov/SENSLIB2.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggerops/KV6LoggerOperations.h"
#include "loggersim/SimLogger.h"
#include "loggersim/SimPtyPump.h"
#include "platform/ComPortMapping.h"
#include "support/VirtualLineClock.h"
#include "support/WireTrace.h"

#include <QDir>
#include <QDirIterator>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryFile>
#include <QTest>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <functional>

namespace kvw::test {

inline sim::TSimLoggerSetup StoppedJov(std::uint32_t serial)
{
    sim::TSimLoggerSetup setup;
    setup.model = sim::TSimModel::Jov3a;
    setup.serialNumber = serial;
    setup.trip = sim::SimWaveTrip(120, false, setup.serialNumber);
    setup.trip.stopped = true;
    return setup;
}

inline sim::TSimLoggerSetup LoggingJov(std::uint32_t serial)
{
    sim::TSimLoggerSetup setup;
    setup.model = sim::TSimModel::Jov3a;
    setup.serialNumber = serial;
    setup.humiditySensor = true;
    setup.trip = sim::SimWaveTrip(90, true, setup.serialNumber);
    return setup;
}

// Standard error while it lives, written to a file of its own and kept; told again on the real one
// at the end, so that nothing the run wrote there is lost to the test's output.
class TCapturedStandardError {
public:
    TCapturedStandardError()
    {
        std::fflush(stderr);
        if (file_.open())
            saved_ = ::dup(STDERR_FILENO);
        if (saved_ >= 0)
            ::dup2(file_.handle(), STDERR_FILENO);
    }
    ~TCapturedStandardError() { Text(); }
    TCapturedStandardError(const TCapturedStandardError&) = delete;
    TCapturedStandardError& operator=(const TCapturedStandardError&) = delete;

    QString Text()
    {
        if (saved_ < 0)
            return text_;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
        file_.seek(0);
        const QByteArray bytes = file_.readAll();
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
        text_ = QString::fromLocal8Bit(bytes);
        return text_;
    }

private:
    QTemporaryFile file_;
    int saved_ = -1;
    QString text_;
};

inline QStringList FilesUnder(const QString& folder, const QString& pattern)
{
    QStringList files;
    QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// Whether qpdf finds the file a sound PDF file.
inline bool PDFChecks(const QString& file)
{
    QProcess qpdf;
    qpdf.setStandardOutputFile(QProcess::nullDevice());
    qpdf.setStandardErrorFile(QProcess::nullDevice());
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
    return qpdf.waitForFinished(30000) && qpdf.exitStatus() == QProcess::NormalExit && qpdf.exitCode() == 0;
}

class AutoModeJourney : public MainWindowJourney {
protected:
    static constexpr int kCOMNumber = 71;

    // Attaches logger `unit` of the line and reads its kernel, as a check from outside the mode.
    void QueryUnit(TKV6LoggerInterface& reader, int unit)
    {
        line->Present(unit);
        reader.OpenPort(kCOMNumber);
        reader.SetLoggerClass(KV6LoggerClass::NotIdentified);
        reader.IDLoggerClassTypeVersionSerialNumberLocked();
        reader.ReadKernelInformation();
    }

    // A reader of the test's own, on the line's clock when it has one; otherwise with the loggers'
    // pauses left out: a line in real time does not check them (its pump cannot place bytes finely
    // enough) and they would cost wall time.
    void OnLine(TKV6LoggerInterface& reader)
    {
        if (lineClock) {
            reader.SetServices(OnLineClock(lineClock));
        } else {
            reader.SetSettleDelay([](std::uint32_t) {});
            reader.JovEngine().SetExternalWritePace(0);
        }
    }

    // `clock`, when given, is the line's and the program's time, the mode's waits included: a lost
    // or held answer then costs no wall time.
    void StartLine(const std::vector<sim::TSimLoggerSetup>& loggers,
                   const std::shared_ptr<sim::TSimLineClock>& clock = nullptr)
    {
        SelectSensorTableColumn(2);
        lineClock = clock;
        line = clock ? std::make_unique<sim::TSimLine>(loggers, clock)
                     : std::make_unique<sim::TSimLine>(loggers, [this] { return sim::SteadyMs() + fakeMs.load(); });
        ASSERT_TRUE(line->Start());
        line->Present(-1);
        GlobalComPortMap().Assign(kCOMNumber, line->DevicePath());
        GlobalSettings().GeneralOptions.COMPortDelayAfterOpening = false;
        TLoggerOperationServices services;
        services.chooseCOMPort = [] { return kCOMNumber; };
        services.monotonicMs = [this, clock] { return clock ? clock->NowMs() : fakeMs.load(); };
        if (clock)
            services.nowUTC = [clock] { return LineClockUTC(*clock); };
        services.wait = [this, clock](std::uint32_t ms) {
            if (clock)
                clock->SleepMs(ms);
            else
                fakeMs += ms;
            QCoreApplication::processEvents();
            ActAsOperator();
        };
        SetLoggerOperationServices(services);
        facade = std::make_unique<TKV6LoggerInterface>();
        if (clock) {
            facade->SetServices(OnLineClock(clock));
        } else {
            facade->SetSettleDelay([](std::uint32_t) {});
            facade->JovEngine().SetExternalWritePace(0);
        }
        SetLoggerOperationsInterface(facade.get());
        eventLog = OpenEventLogFile(Home.path(), QStringLiteral("Test Event Log "), 1000, false);
        SetProgramEventLog(eventLog.get());
        // A logger goes on the line as soon as the window asks for it, before the mode polls.
        QObject::disconnect(statusWatch);
        statusWatch = QObject::connect(Mode().findChild<QStatusBar*>(QStringLiteral("AutoModeStatusBar")),
                                       &QStatusBar::messageChanged, [this] { ActAsOperator(); });
    }

    // Every option off but the time-out; the trips' files go to Documents/Kelvanorix/AutoKV and
    // AutoPDF under the names "S_<serial>".
    void UseTestFolders()
    {
        AutoModeSettings& a = GlobalSettings().AutoMode;
        a = AutoModeSettings{};
        a.LoadParameters = false;
        // The shortest wait for a logger: each poll of an empty line takes real time.
        a.Timeout = 1;
        GlobalSettings().Preferences.ReadTemperatureOnLoggerQuery = false;
        GlobalSettings().Files.DefaultKVFolder = QStringLiteral("\"AutoKV\\\"");
        GlobalSettings().Files.DefaultPDFFolder = QStringLiteral("\"AutoPDF\\\"");
        GlobalSettings().Files.DefaultKVFilename = QStringLiteral("\"S\"L");
        GlobalSettings().Files.DefaultPDFFilename = QStringLiteral("\"S\"L");
    }
    // E-mail through this system's own SMTP settings to a server on this machine.
    static EmailSettings& UseLocalSMTP(const QString& from, const QString& to)
    {
        EmailSettings& e = GlobalSettings().Email;
        e.UseMAPI = false;
        e.UseThisSMTP = true;
        e.SMTP = QStringLiteral("127.0.0.1");
        e.From = from;
        e.To = to;
        return e;
    }
    // The data file loads, verified, and holds the trip logger `unit` recorded.
    void ExpectTripFile(const QString& file, int unit)
    {
        SCOPED_TRACE(file.toStdString());
        TKV6LoggerDataSet loaded;
        QString text;
        TKV6InterfaceResult result = 99;
        LoadLocalDataFile(file, text, result, loaded);
        ASSERT_EQ(result, 0) << text.toStdString();
        EXPECT_EQ(std::uint32_t(loaded.SerialNumber), line->Setup(unit).serialNumber);
        EXPECT_EQ(loaded.SamplesLogged, int(line->Recorded(unit).temperatures.size()));
    }
    QString KVXFolder() const { return Home.path() + QStringLiteral("/Documents/Kelvanorix/AutoKV"); }
    QString PDFFolder() const { return Home.path() + QStringLiteral("/Documents/Kelvanorix/AutoPDF"); }

    void TearDown() override
    {
        QObject::disconnect(statusWatch);
        SetProgramEventLog(nullptr);
        CloseEventLogFile(eventLog);
        SetLoggerOperationServices({});
        SetLoggerOperationsInterface(nullptr);
        if (line) {
            // On a line clock the loggers heard every byte: none came while one settled after a
            // mode command, woke or stored the last byte of a write.
            EXPECT_EQ(line->PausesMissed(), 0) << "the program left out a pause a logger needs";
            test::ShowWireTraceOfFailedTest(line->Pump());
            line->Stop();
        }
        GlobalComPortMap().Load({});
    }

    // Presents the next logger of the script to a mode that waits for one, and takes a finished
    // logger off the line.
    void ActAsOperator()
    {
        const QString status = Mode().StatusText();
        if (onPoll)
            onPoll(status);
        if (status.startsWith(QStringLiteral("Completed")) && line->Presented() >= 0) {
            if (removesFinishedLoggers)
                line->Present(-1);
        }
        else if (status.startsWith(QStringLiteral("Ready")) && line->Presented() < 0 && !script.empty()) {
            line->Present(script.front());
            script.pop_front();
        } else if (stopWhenScriptDone && status.startsWith(QStringLiteral("Ready")) && line->Presented() < 0)
            QTest::mouseClick(&Button("StopButton"), Qt::LeftButton);
    }

    TfrmKV6AutoMode& Mode() { return *Forms.AutoModeForm; }
    QPushButton& Button(const char* name) { return *Mode().findChild<QPushButton*>(QString::fromLatin1(name)); }
    QString MemoText() { return Mode().Memo().toPlainText(); }

    // Opens the mode through `open` (which shows it modally), clicks Start when `clickStart`, and
    // closes the window with Exit once the mode has stopped, unless `restart` (asked each time the
    // mode stopped) says to click Start again in the same show.
    void RunAutoMode(const std::function<void()>& open, bool clickStart, std::function<bool()> restart = {})
    {
        QTimer closer;
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [this, &closer, &restart, clickStart, started = false]() mutable {
            if (!Mode().isVisible())
                return;
            if (!started) {
                Form().setUpdatesEnabled(painted);
                Mode().setUpdatesEnabled(painted);
            }
            if (clickStart && !started) {
                started = true;
                QTest::mouseClick(&Button("StartButton"), Qt::LeftButton);
                return;
            }
            if (!AutoModeRunning() && !Mode().InsideSequence() && restart && restart()) {
                QTest::mouseClick(&Button("StartButton"), Qt::LeftButton);
                return;
            }
            if (!AutoModeRunning() && !Mode().InsideSequence()) {
                if (painted)
                    grab = Mode().grab();
                closer.stop();
                QTest::mouseClick(&Button("ExitButton"), Qt::LeftButton);
            }
        });
        closer.start();
        open();
    }

    QStringList AutoEvents() const
    {
        QStringList lines;
        for (std::int64_t i = 1; i <= eventLog->GetTotalLines(); ++i) {
            const QString text = eventLog->GetLine(i);
            if (text.contains(QStringLiteral("[AUTO MODE]")))
                lines << text;
        }
        return lines;
    }

    QMetaObject::Connection statusWatch;
    std::atomic<std::int64_t> fakeMs{0};
    std::shared_ptr<sim::TSimLineClock> lineClock;
    std::unique_ptr<sim::TSimLine> line;
    std::unique_ptr<TKV6LoggerInterface> facade;
    std::deque<int> script;
    // The operator clicks Stop once the script's last logger is taken off, rather than letting
    // the wait for the next one time out.
    bool stopWhenScriptDone = false;
    // The operator takes a finished logger off the line; one who forgets leaves it there.
    bool removesFinishedLoggers = true;
    std::function<void(const QString& status)> onPoll;
    // Whether the windows paint as a user sees them; a run checked only on the loggers, the lines
    // and the files may spare it.
    bool painted = true;
    std::unique_ptr<TEventLogFile> eventLog;
    QPixmap grab;
};

}  // namespace kvw::test
