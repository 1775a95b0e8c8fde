// The built program reading loggers as a script does, over the files that keep the loggers'
// activations in the user's data folder: whatever stands at their names (a pipe, a link, damaged
// text), the reads end and say what they found; two runs reading two loggers at once keep both.

#include "loggercomms/KV6KeptActivations.h"
#include "loggersim/SimLogger.h"
#include "shell/ProgramRunFixture.h"
#include "support/Deadline.h"
#include "support/PlantedFiles.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvw {
namespace {

constexpr int kCOMNumber = 67;

sim::TSimLoggerSetup StoppedLogger(sim::TSimModel model, std::uint32_t serial)
{
    sim::TSimLoggerSetup setup;
    setup.model = model;
    setup.serialNumber = serial;
    setup.humiditySensor = true;
    setup.trip = sim::SimWaveTrip(20, true, setup.serialNumber);
    setup.trip.stopped = true;
    return setup;
}

class KeptActivationsProcessTest : public test::ProgramRunFixture {
protected:
    void SetUp() override
    {
        ProgramRunFixture::SetUp();
        WithoutDisplay();
        ASSERT_TRUE(QDir().mkpath(DataFolder()));
    }
    void TearDown() override
    {
        ProgramRunFixture::TearDown();
        for (const auto& line : lines)
            line->Stop();
    }

    // A run that exchanges with a line is at work too.
    std::int64_t Progress() override
    {
        std::int64_t exchanges = 0;
        for (const auto& line : lines)
            exchanges += line->ExchangeCount();
        return ProgramRunFixture::Progress() + exchanges;
    }

    QString DataFolder() const { return Home() + QStringLiteral("/Kelvanorix/KVW/"); }
    QString Kept(const char* family) const
    {
        return DataFolder() + QStringLiteral("KVW %1 Activations.txt").arg(QLatin1String(family));
    }
    QString StartupLog() const { return test::TextOfFiles(Home(), QStringLiteral("KVW Startup Log*.log")); }

    sim::TSimLine& AddLine(const sim::TSimLoggerSetup& logger)
    {
        lines.push_back(std::make_unique<sim::TSimLine>(std::vector{logger}));
        EXPECT_TRUE(lines.back()->Start());
        return *lines.back();
    }

    // The arguments of a run that reads the logger on `line` and saves it as `saved`.
    QStringList ReadAndSave(const sim::TSimLine& line, const QString& settingsName, const QString& saved) const
    {
        const QString settings = Path(settingsName);
        test::WriteFileBytes(settings, QStringLiteral("[General Options]\nCOM Port=%1\nLook for USB Reader=0\n\n"
                                                      "[Serial Ports]\nCOM%1=%2\n")
                                           .arg(kCOMNumber)
                                           .arg(line.DevicePath())
                                           .toUtf8());
        return {QStringLiteral("-Settings"), settings, QStringLiteral("/READ"), QStringLiteral("/SAVE"), saved,
                QStringLiteral("/EXIT")};
    }

    std::vector<std::unique_ptr<sim::TSimLine>> lines;
};

TEST_F(KeptActivationsProcessTest, ReadsEndWhateverStandsAtTheFilesNames)
{
    const QString pipe = Kept("Jov");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString precious = Path(QStringLiteral("precious.txt"));
    test::WriteFileBytes(precious, "not the program's\n");
    ASSERT_TRUE(QFile::link(precious, Kept("Orvo")));
    const QByteArray damaged = "Kelvanorix logger activations 1\n17 46000.5\n";
    test::WriteFileBytes(Kept("Pavo"), damaged);

    // A Jov read with a pipe at its file's name: the read ends, the activation not kept is told.
    const sim::TSimLine& jov = AddLine(StoppedLogger(sim::TSimModel::Jov3a, 0));
    Start(ReadAndSave(jov, QStringLiteral("jov.ini"), Path(QStringLiteral("jov.kvx"))));
    ASSERT_EQ(Status(), 0) << Errors().toStdString();
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("jov.kvx"))));
    const QString startup = StartupLog();
    EXPECT_TRUE(startup.contains(QStringLiteral("ALERT The logger activations file %1 is not read: not a regular file")
                                     .arg(pipe)))
        << startup.toStdString();
    EXPECT_TRUE(startup.contains(QStringLiteral("ALERT The logger activations file %1 is not read: a link").arg(Kept("Orvo"))))
        << startup.toStdString();
    EXPECT_TRUE(startup.contains(QStringLiteral("ALERT The logger activations file %1 is damaged (not a list of logger "
                                                "activations): it is kept as %1.damaged")
                                     .arg(Kept("Pavo"))))
        << startup.toStdString();
    EXPECT_EQ(test::ReadFileBytes(Kept("Pavo") + QStringLiteral(".damaged")), damaged);
    EXPECT_FALSE(QFile::exists(Kept("Pavo")));
    EXPECT_TRUE(EventLog().contains(QStringLiteral("Logger activations not kept;File,%1;").arg(pipe)))
        << EventLog().toStdString();

    // An Orvo read with a link at its file's name: the link gives way to the program's own file.
    const sim::TSimLine& orvo = AddLine(StoppedLogger(sim::TSimModel::Orvo, 0));
    Start(ReadAndSave(orvo, QStringLiteral("orvo.ini"), Path(QStringLiteral("orvo.kvx"))));
    ASSERT_EQ(Status(), 0) << Errors().toStdString();
    EXPECT_EQ(test::ReadFileBytes(precious), "not the program's\n");
    EXPECT_FALSE(QFileInfo(Kept("Orvo")).isSymLink());
    EXPECT_EQ(ReadKeptActivations(Kept("Orvo")).size(), 1u);
}

// Two runs at once, each reading a Jov of its own: the file keeps both, whichever wrote last.
TEST_F(KeptActivationsProcessTest, TwoRunsReadingAtOnceKeepBothLoggers)
{
    const sim::TSimLine& first = AddLine(StoppedLogger(sim::TSimModel::Jov3a, 0x10000011));
    const sim::TSimLine& second = AddLine(StoppedLogger(sim::TSimModel::Jov3a, 0x10000022));
    QProcess other;
    other.setProcessEnvironment(Process.processEnvironment());
    other.setProgram(Process.program());
    other.setWorkingDirectory(Process.workingDirectory());
    other.setArguments(ReadAndSave(second, QStringLiteral("second.ini"), Path(QStringLiteral("second.kvx"))));
    // A script's logger actions run in their own process beside a running one.
    Start(ReadAndSave(first, QStringLiteral("first.ini"), Path(QStringLiteral("first.kvx"))));
    other.start();
    ASSERT_TRUE(other.waitForStarted(test::kProgramRunTimeoutMs));
    ASSERT_TRUE(test::EndsWhileProgressing(other, [&] { return Progress() + other.bytesAvailable(); }));
    EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
    ASSERT_EQ(Status(), 0) << Errors().toStdString();
    const TKeptActivations kept = ReadKeptActivations(Kept("Jov"));
    EXPECT_EQ(kept.size(), 2u);
}

// Another run holds the file's lock while it reads the file and puts its own logger in: a run that
// reads a logger meanwhile waits for it, then keeps its logger beside the other run's. (The other
// run is played here: it takes the lock as the program does and writes its new file once this run
// is seen waiting at the lock, or has written in spite of it.)
TEST_F(KeptActivationsProcessTest, ARunWaitsForTheLockAnotherRunHolds)
{
    constexpr std::uint32_t kEarlier = 0x10000044, kOthers = 0x10000055, kRead = 0x10000066;
    const QString file = Kept("Jov");
    const QByteArray header = "Kelvanorix logger activations 1\n";
    test::WriteFileBytes(file, header + QByteArray::number(kEarlier) + " 46000.5 46000.4\n");
    const QString lockName = file + QStringLiteral(".lock");
    const int lock = ::open(QFile::encodeName(lockName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    const QByteArray othersRead = test::ReadFileBytes(file);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);

    const sim::TSimLine& line = AddLine(StoppedLogger(sim::TSimModel::Jov3a, kRead));
    Start(ReadAndSave(line, QStringLiteral("run.ini"), Path(QStringLiteral("run.kvx"))));
    const QString fds = QStringLiteral("/proc/%1/fd").arg(Process.processId());
    const QString lockPath = QFileInfo(lockName).canonicalFilePath();
    const auto waitsAtTheLock = [&] {
        const QStringList open = QDir(fds).entryList(QDir::Files | QDir::System);
        return std::any_of(open.begin(), open.end(), [&](const QString& fd) {
            return QFile::symLinkTarget(fds + u'/' + fd) == lockPath;
        });
    };
    const auto wroteTheFile = [&] {
        struct stat now {};
        return ::stat(QFile::encodeName(file).constData(), &now) != 0 || now.st_ino != before.st_ino;
    };
    EXPECT_TRUE(test::HoldsWhileProgressing(
        [&] { return waitsAtTheLock() || wroteTheFile() || Process.state() == QProcess::NotRunning; },
        [this] { return Progress(); }, test::kQuietLimit,
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }));
    // The other run's new file, made from what it read, in place as the program puts its own.
    const QString others = file + QStringLiteral(".others");
    test::WriteFileBytes(others, othersRead + QByteArray::number(kOthers) + " 46000.6 46000.5\n");
    ASSERT_EQ(std::rename(QFile::encodeName(others).constData(), QFile::encodeName(file).constData()), 0);
    ::flock(lock, LOCK_UN);
    ::close(lock);

    ASSERT_EQ(Status(), 0) << Errors().toStdString();
    const TKeptActivations kept = ReadKeptActivations(file);
    for (const std::uint32_t serial : {kEarlier, kOthers, kRead})
        EXPECT_TRUE(kept.contains(serial))
            << serial << " not kept: " << test::ReadFileBytes(file).toStdString();
}

}  // namespace
}  // namespace kvw
