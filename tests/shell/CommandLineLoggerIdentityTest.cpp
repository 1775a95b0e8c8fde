// The built program's logger actions as a script runs them: they act only on the logger they
// read, and the exit status says whether the run did what it was asked.

#include "datafiles/KV6LoadDataSetFromJSONKVXFile.h"
#include "datafiles/KV6SaveDatafiles.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "loggersim/JovSimFirmware.h"
#include "loggersim/PacketSimFirmware.h"
#include "loggersim/SimLogger.h"
#include "shell/ProgramRunFixture.h"
#include "support/Deadline.h"
#include "support/PlantedFiles.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"
#include "support/WireTrace.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kvw {
namespace {

constexpr int kRunTimeoutMs = test::kProgramRunTimeoutMs;
constexpr int kCOMNumber = 66;
constexpr int kReady = 0;
constexpr int kStopped = 3;

sim::TSimLoggerSetup StoppedLogger(sim::TSimModel model, std::uint32_t serial, int samples)
{
    sim::TSimLoggerSetup setup;
    setup.model = model;
    setup.serialNumber = serial;
    setup.trip = sim::SimWaveTrip(samples, false);
    setup.trip.stopped = true;
    return setup;
}

class CommandLineLoggerIdentityTest : public test::ProgramRunFixture
{
protected:
    void SetUp() override
    {
        ProgramRunFixture::SetUp();
        WithoutDisplay();
    }
    void TearDown() override
    {
        ProgramRunFixture::TearDown();
        if (Line) {
            test::ShowWireTraceOfFailedTest(Line->Pump());
            Line->Stop();
        }
    }

    void StartLine(const std::vector<sim::TSimLoggerSetup>& loggers)
    {
        Line = std::make_unique<sim::TSimLine>(loggers);
        ASSERT_TRUE(Line->Start());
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
    QString Output()
    {
        FOutput += QString::fromUtf8(Process.readAllStandardOutput());
        return FOutput;
    }
    int Mode(int unit) const { return Line->Mode(unit); }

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
    QString FOutput;
};

// A second logger put in the reader once the first one's trip is saved is not re-used: it keeps
// its trip, the first is left as read, and the run ends with status 1 saying why.
TEST_F(CommandLineLoggerIdentityTest, ReuseAfterASwapLeavesTheOtherLoggerAsItIs)
{
    for (const sim::TSimModel model : {sim::TSimModel::Jov3a, sim::TSimModel::Orvo}) {
        SCOPED_TRACE(sim::SimModelName(model).toStdString());
        StartLine({StoppedLogger(model, 4100701, 40), StoppedLogger(model, 4100702, 50)});
        const QString saved = Path(QStringLiteral("first-%1.kvx").arg(int(model)));
        Start({QStringLiteral("/READ"), QStringLiteral("/SAVE"), saved, QStringLiteral("/REUSE"), QStringLiteral("/EXIT")});
        // The operator swaps the logger as soon as the script names the file it saved.
        ASSERT_TRUE(test::HoldsWithin(
            [&] { return Output().contains(saved) || Process.state() == QProcess::NotRunning; },
            std::chrono::milliseconds(kRunTimeoutMs), [this] { Process.waitForReadyRead(20); }));
        ASSERT_TRUE(Output().contains(saved)) << Errors().toStdString();
        Line->Present(1);

        EXPECT_EQ(Status(), 1) << Errors().toStdString();
        EXPECT_TRUE(Errors().contains(QStringLiteral("The logger in the reader is not the one read")))
            << Errors().toStdString();
        EXPECT_TRUE(EventLog().contains(QStringLiteral("The logger in the reader is not the one read")))
            << EventLog().toStdString();
        EXPECT_EQ(Mode(0), kStopped);
        EXPECT_EQ(Mode(1), kStopped) << "the second logger keeps its trip";
        const TKV6LoggerDataSet first = LoadSaved(saved);
        EXPECT_EQ(std::uint32_t(first.SerialNumber), 4100701u);
        EXPECT_EQ(first.SamplesLogged, 40);
        Line->Stop();
        FErrors.clear();
        FOutput.clear();
    }
}

// The same script with the same logger throughout re-uses it and succeeds.
TEST_F(CommandLineLoggerIdentityTest, ReadSaveAndReuseOfOneLoggerSucceeds)
{
    StartLine({StoppedLogger(sim::TSimModel::Jov3a, 4100711, 40)});
    const QString saved = Path(QStringLiteral("one.kvx"));
    Start({QStringLiteral("/READ"), QStringLiteral("/SAVE"), saved, QStringLiteral("/REUSE"), QStringLiteral("/EXIT")});
    EXPECT_EQ(Status(), 0) << Errors().toStdString();
    EXPECT_EQ(Mode(0), kReady);
    EXPECT_EQ(LoadSaved(saved).SamplesLogged, 40);
}

// A logger swapped while its samples are read gives a trip of two loggers: nothing is saved.
TEST_F(CommandLineLoggerIdentityTest, ALoggerSwappedDuringTheReadIsNotSaved)
{
    StartLine({StoppedLogger(sim::TSimModel::Jov3a, 4100721, 3000), StoppedLogger(sim::TSimModel::Jov3a, 4100722, 3000)});
    Line->SetPacing(true);  // the read takes its time at the logger's rate
    const QString saved = Path(QStringLiteral("mixed.kvx"));
    Start({QStringLiteral("/READ"), QStringLiteral("/SAVE"), saved, QStringLiteral("/EXIT")});
    // Once the samples come in (identification and information take far fewer reads).
    int reads = 0;
    test::HoldsWithin(
        [&] {
            Line->WithJov(0, [&reads](sim::TJovSimFirmware& f) { reads = f.MemoryReads(); });
            return reads >= 40 || Process.state() == QProcess::NotRunning;
        },
        std::chrono::milliseconds(kRunTimeoutMs), [this] { Process.waitForFinished(5); });
    ASSERT_GE(reads, 40) << Errors().toStdString();
    Line->Present(1);

    EXPECT_EQ(Status(), 1) << Errors().toStdString();
    EXPECT_TRUE(Errors().contains(QStringLiteral("changed during the read"))) << Errors().toStdString();
    EXPECT_FALSE(QFileInfo::exists(saved));
    EXPECT_TRUE(Output().isEmpty()) << Output().toStdString();
}

// READ of a logger that holds no trip reads nothing: the run says so and ends with status 1.
TEST_F(CommandLineLoggerIdentityTest, ReadOfAReadyLoggerFails)
{
    sim::TSimLoggerSetup ready;
    ready.model = sim::TSimModel::Jov3a;
    StartLine({ready});
    Start({QStringLiteral("/READ"), QStringLiteral("/EXIT")});
    EXPECT_EQ(Status(), 1) << Errors().toStdString();
    EXPECT_TRUE(Errors().contains(QStringLiteral("mode and cannot be read"))) << Errors().toStdString();
}

}  // namespace
}  // namespace kvw
