#pragma once

// The built program run by a script on a line of simulated loggers (in this process), with its
// standard error, exit status and logs, and the loggers queried afterwards from this process.

#include "datafiles/KV6LoadDataSetFromJSONKVXFile.h"
#include "datafiles/KV6SaveDatafiles.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggersim/JovSimFirmware.h"
#include "loggersim/PacketSimFirmware.h"
#include "loggersim/SimLogger.h"
#include "platform/ComPortMapping.h"
#include "shell/ProgramRunFixture.h"
#include "support/Deadline.h"
#include "support/LoggerAccountChecks.h"
#include "support/PlantedFiles.h"
#include "support/TestSupport.h"
#include "support/WireTrace.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace kvw {

class CommandLineLoggerRun : public test::ProgramRunFixture
{
public:
    static constexpr int kCOMNumber = 66;
    static constexpr int kReady = 0;
    static constexpr int kStopped = 3;
    static constexpr std::uint8_t kGetStorageInfo = 11;  // the packet families' command

    static sim::TSimLoggerSetup StoppedLogger(sim::TSimModel model, std::uint32_t serial, int samples)
    {
        sim::TSimLoggerSetup setup;
        setup.model = model;
        setup.serialNumber = serial;
        setup.trip = sim::SimWaveTrip(samples, false, setup.serialNumber);
        setup.trip.stopped = true;
        return setup;
    }

    void SetUp() override
    {
        ProgramRunFixture::SetUp();
        WithoutDisplay();
    }
    void TearDown() override
    {
        Reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        GlobalComPortMap().Load({});
        ProgramRunFixture::TearDown();
        if (Line) {
            ExpectNoPauseMissed();
            test::ShowWireTraceOfFailedTest(Line->Pump());
            Line->Stop();
        }
    }

    // The loggers need the settle after a start, stop or re-use the program gives them on the wall
    // clock, the first Orvo of the line on the last firmware that settles.
    void StartLine(std::vector<sim::TSimLoggerSetup> loggers)
    {
        if (Line)
            ExpectNoPauseMissed();
        for (sim::TSimLoggerSetup& setup : loggers)
            setup.pauses = sim::TSimPauses::Settles;
        if (!loggers.empty())
            loggers.front().orvoFirmware = sim::kOrvoLastSettlingFirmware;
        Line = std::make_unique<sim::TSimLine>(loggers);
        ASSERT_TRUE(Line->Start());
    }
    // The line's loggers heard every byte the program sent them: none came while one settled.
    void ExpectNoPauseMissed() const
    {
        EXPECT_EQ(Line->PausesMissed(), 0) << "the program left out a pause a logger needs";
    }

    // Runs the program on the line's port, without questions, with `arguments` after the settings.
    void Start(const QStringList& arguments)
    {
        const QString settings = Path(QStringLiteral("run.ini"));
        test::WriteFileBytes(settings, QStringLiteral("[General Options]\nCOM Port=%1\nLook for USB Reader=0\n\n"
                                                      "[Serial Ports]\nCOM%1=%2\n\n[Prompts]\nStarting=0\n"
                                                      "Reusing=0\nRecalibrateLogger=0\n")
                                           .arg(kCOMNumber)
                                           .arg(Line->DevicePath())
                                           .toUtf8());
        ProgramRunFixture::Start(QStringList{QStringLiteral("-Settings"), settings} + arguments);
    }
    using ProgramRunFixture::Output;
    // A run that exchanges with the line is at work too.
    std::int64_t Progress() override { return ProgramRunFixture::Progress() + (Line ? Line->ExchangeCount() : 0); }
    int Mode(int unit) const { return Line->Mode(unit); }
    QString StartupLog() const { return test::TextOfFiles(Home(), QStringLiteral("KVW Startup Log*.log")); }
    // Waits until `done` holds or the run ended or stood still; true when it held.
    bool WaitFor(const std::function<bool()>& done)
    {
        return test::HoldsWhileProgressing([&] { return done() || Process.state() == QProcess::NotRunning; },
                                           [this] { return Progress(); }, test::kQuietLimit,
                                           [this] { Process.waitForReadyRead(5); }) &&
               done();
    }
    // Sample reads logger `unit` answered, without the reads of its serial number between them.
    int SampleReads(int unit)
    {
        int reads = 0;
        Line->WithJov(unit, [&reads](sim::TJovSimFirmware& f) { reads = f.MemoryReads() - f.SerialNumberReads(); });
        Line->WithPacket(unit, [&reads](sim::TPacketSimFirmware& f) { reads = f.MemoryReads() - f.SerialNumberReads(); });
        return reads;
    }
    // Whether logger `unit` was asked for its samples: an Orvo's sample read begins by asking where
    // its ring stands; a Jov's kernel read is a few reads, which the counts allow for.
    bool SampleReadBegun(int unit)
    {
        bool begun = true;
        Line->WithPacket(unit, [&begun](sim::TPacketSimFirmware& f) {
            const auto& commands = f.Commands();
            begun = std::any_of(commands.begin(), commands.end(),
                                [](const sim::TPacketSimCommand& c) { return c.command == kGetStorageInfo; });
        });
        return begun;
    }
    void RemoveEventLogs() const
    {
        QDirIterator files(Home(), {QStringLiteral("KVW Event Log*")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            QFile::remove(files.next());
    }
    // Logger `unit` as a query from this process reads it.
    TKV6LoggerInterface& Query(int unit)
    {
        Reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        Line->Present(unit);
        GlobalComPortMap().Assign(kCOMNumber, Line->DevicePath());
        Reader.OpenPort(kCOMNumber);
        Reader.SetLoggerClass(KV6LoggerClass::NotIdentified);
        Reader.IDLoggerClassTypeVersionSerialNumberLocked();
        Reader.ReadKernelInformation();
        EXPECT_EQ(Reader.LastResultCode(), 0) << Reader.LastResultText().toStdString();
        return Reader;
    }

    // Logger `unit` after a run, as a query reads it, with the mode it had before the run.
    test::TLoggerHeld Held(int unit, TKV6LoggerMode before)
    {
        test::TLoggerHeld held;
        held.serialNumber = Line->Setup(unit).serialNumber;
        held.before = before;
        EXPECT_TRUE(Query(unit).CopyLoggerInformationToDataSet(QStringLiteral("test"), held.queried));
        return held;
    }

    static TKV6LoggerDataSet LoadSaved(const QString& fileName)
    {
        TKV6LoggerDataSet loaded;
        QString text;
        TKV6InterfaceResult result = KV6Result::UnknownError;
        LoadDataSetFromJSONKVXFile(fileName, PadDigestKeyTo32(GetDefaultDigestKeyText().trimmed()), false, text, result,
                                   loaded, {});
        EXPECT_EQ(result, KV6Result::OK) << text.toStdString();
        return loaded;
    }

    std::unique_ptr<sim::TSimLine> Line;
    TKV6LoggerInterface Reader;
};

}  // namespace kvw
