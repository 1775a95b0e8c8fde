// The built program, started as real processes on the offscreen platform.

#include "ForeignPlatformWords.h"
#include "support/QStringPrinter.h"
#include "datafiles/KV6LoadDataSetFromJSONKVXFile.h"
#include "datafiles/KV6SaveDatafiles.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "loggersim/JovSimFirmware.h"
#include "loggersim/JovSimLoggerModel.h"
#include "loggersim/SimLogger.h"
#include "settings/IniFile.h"
#include "shell/KV6CommandLineLoadParameters.h"
#include "shell/ProgramRunFixture.h"
#include "shell/SingleInstance.h"
#include "support/Deadline.h"
#include "support/PlantedFiles.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gnu/libc-version.h>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvw {
namespace {

using test::kProgramRunTimeoutMs;
using test::ReadText;

// One run of the program with a data folder of its own; every run of a test shares the runtime
// folder, as the processes of one user do.
class ProgramRun
{
public:
    ProgramRun(const QString& root, const QString& name) : FDataHome(root + QStringLiteral("/") + name)
    {
        QDir().mkpath(FDataHome);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), FDataHome);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), FDataHome + QStringLiteral("/config"));
        environment.insert(QStringLiteral("HOME"), FDataHome);
        FProcess.setProcessEnvironment(environment);
        FProcess.setProgram(QStringLiteral(KVW_PROGRAM_PATH));
        FProcess.setWorkingDirectory(root);
    }

    ~ProgramRun()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished();
        }
    }

    // As on a machine without a display where nobody chose a platform.
    void WithoutDisplay()
    {
        QProcessEnvironment environment = FProcess.processEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        FProcess.setProcessEnvironment(environment);
    }

    // Sets (or, with a null value, removes) one variable of this run's environment.
    void SetEnvironment(const QString& name, const QString& value) { test::SetProcessVariable(FProcess, name, value); }

    void OnPlatform(const QString& platform) { SetEnvironment(QStringLiteral("QT_QPA_PLATFORM"), platform); }

    int ExitCode() const { return FProcess.exitCode(); }

    void Start(const QStringList& arguments, const QString& workingDirectory = {})
    {
        if (!workingDirectory.isEmpty())
            FProcess.setWorkingDirectory(workingDirectory);
        FProcess.setArguments(arguments);
        FProcess.start();
        ASSERT_TRUE(FProcess.waitForStarted(kProgramRunTimeoutMs));
    }

    QString DataHome() const { return FDataHome; }

    // This run's start-up log.
    QString StartupLog() const
    {
        const QDir folder(FDataHome + QStringLiteral("/Kelvanorix/KVW/Startup Logs"));
        QString text;
        for (const QString& name : folder.entryList({QStringLiteral("KVW Startup Log*.log")}, QDir::Files))
            text += ReadText(folder.filePath(name));
        return text;
    }

    QString EventLog() const { return test::TextOfFiles(FDataHome, QStringLiteral("KVW Event Log*")); }

    // A run that has ended writes no more: the wait ends with it, as it does once the run stood
    // still for the quiet limit.
    bool WaitForStartupLine(const QString& line)
    {
        test::HoldsWhileProgressing(
            [&] { return StartupLog().contains(line) || FProcess.state() == QProcess::NotRunning; },
            [this] { return Progress(); }, test::kQuietLimit, [] { QThread::msleep(20); });
        return StartupLog().contains(line);
    }

    bool WaitForErrorOutput(const QString& text)
    {
        test::HoldsWhileProgressing(
            [&] { return ErrorOutput().contains(text) || FProcess.state() == QProcess::NotRunning; },
            [this] { return Progress(); }, test::kQuietLimit, [this] { FProcess.waitForReadyRead(50); });
        return ErrorOutput().contains(text);
    }

    // Ends the run the way a session manager would; true when it ended by itself with code 0.
    bool Terminate()
    {
        FProcess.terminate();
        return Finished();
    }

    // True when the run ended by itself, whatever its exit code; false when it stood still for the
    // quiet limit (a busy machine only makes a working run take longer).
    bool Ended()
    {
        return test::EndsWhileProgressing(FProcess, [this] { return Progress(); }) &&
               FProcess.exitStatus() == QProcess::NormalExit;
    }

    bool Finished() { return Ended() && FProcess.exitCode() == 0; }

    void Kill()
    {
        FProcess.kill();
        FProcess.waitForFinished();
    }

    QString ErrorOutput()
    {
        FErrors += QString::fromUtf8(FProcess.readAllStandardError());
        return FErrors;
    }

    QString StandardOutput()
    {
        FOutput += QString::fromUtf8(FProcess.readAllStandardOutput());
        return FOutput;
    }

    // A mark of what the run has done so far: what it wrote on its outputs and in its data folder.
    std::int64_t Progress() { return ErrorOutput().size() + StandardOutput().size() + test::FilesMark(FDataHome); }

private:
    QString FDataHome;
    QProcess FProcess;
    QString FErrors;
    QString FOutput;
};

class ProgramProcessTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        ASSERT_TRUE(QDir().mkpath(Runtime()));
        QFile::setPermissions(Runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString Runtime() const { return Root.filePath(QStringLiteral("runtime")); }
    QString Path(const QString& name) const { return Root.filePath(name); }
    std::unique_ptr<ProgramRun> Run(const QString& name)
    {
        return std::make_unique<ProgramRun>(Root.path(), name);
    }

    // A first instance that listens for further starts, with its debug log on standard error.
    std::unique_ptr<ProgramRun> StartFirst()
    {
        auto first = Run(QStringLiteral("first"));
        first->Start({QStringLiteral("-Grevim"), QStringLiteral("-Debug"), QStringLiteral("-Settings"),
                      Path(QStringLiteral("first.ini"))});
        EXPECT_TRUE(first->WaitForStartupLine(QStringLiteral("Application.Run")))
            << first->StartupLog().toStdString();
        return first;
    }

    QTemporaryDir Root;
};

TEST_F(ProgramProcessTest, StartsWithItsFormsAndWritesTheSettingsFileWhenClosed)
{
    auto run = Run(QStringLiteral("only"));
    run->Start({QStringLiteral("-Settings"), Path(QStringLiteral("chosen"))});
    ASSERT_TRUE(run->WaitForStartupLine(QStringLiteral("Application.Run")))
        << run->StartupLog().toStdString();
    const QString log = run->StartupLog();
    // Every step of the start has its line, so that a slow start shows where it waited.
    qsizetype at = 0;
    for (const char* step : {"Creating splash screen", "No display (offscreen): every question takes its default answer",
                             "Installing desktop opener", "Checking for prior instance of KVW", "Showing splash screen",
                             "Creating main form", "Creating subforms", "Setting up main form",
                             "Listening for further starts on ", "Calling initialise"}) {
        at = log.indexOf(QString::fromLatin1(step), at);
        EXPECT_GE(at, 0) << step << " in order in\n" << log.toStdString();
    }
    EXPECT_TRUE(log.contains(QStringLiteral("INI file specification expanded to: ") +
                             Path(QStringLiteral("chosen.ini"))));

    ASSERT_TRUE(run->Terminate()) << run->ErrorOutput().toStdString();
    const QString settings = ReadText(Path(QStringLiteral("chosen.ini")));
    EXPECT_TRUE(settings.startsWith(
        QStringLiteral(";   Initialisation file for Kelvanorix (auto-created)\r\n;\r\n")));
    EXPECT_TRUE(settings.contains(QStringLiteral("[Preferences]")));
    EXPECT_TRUE(run->StartupLog().contains(QStringLiteral("Application exit")));
}

// A 1366 x 768 laptop: the window with its frame (2 pixels each side on this platform) lies wholly
// on the screen at a first start and after it.
TEST_F(ProgramProcessTest, OnASmallScreenTheWholeWindowLiesOnTheScreen)
{
    const QString screens = Path(QStringLiteral("laptop.json"));
    QFile screensFile(screens);
    ASSERT_TRUE(screensFile.open(QIODevice::WriteOnly));
    screensFile.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768}]})");
    screensFile.close();
    const QRect screen(0, 0, 1366, 768);
    constexpr int kFrame = 2;
    for (const char* name : {"first", "again"}) {
        SCOPED_TRACE(name);
        auto run = Run(QString::fromLatin1(name));
        run->OnPlatform(QStringLiteral("offscreen:configfile=") + screens);
        run->Start({QStringLiteral("-Settings"), Path(QStringLiteral("laptop.ini"))});
        ASSERT_TRUE(run->WaitForStartupLine(QStringLiteral("Application.Run"))) << run->StartupLog().toStdString();
        ASSERT_TRUE(run->Terminate()) << run->ErrorOutput().toStdString();
        const QString settings = ReadText(Path(QStringLiteral("laptop.ini")));
        const auto key = [&settings](const char* key) {
            const QRegularExpression line(QStringLiteral("\\[Preferences\\][^\\[]*\\n%1=(-?\\d+)").arg(QLatin1String(key)));
            const QRegularExpressionMatch match = line.match(settings);
            EXPECT_TRUE(match.hasMatch()) << key;
            return match.captured(1).toInt();
        };
        const QRect client(key("Left") + kFrame, key("Top") + kFrame, key("Width"), key("Height"));
        EXPECT_TRUE(screen.contains(client.marginsAdded(QMargins(kFrame, kFrame, kFrame, kFrame))))
            << client.x() << ',' << client.y() << ' ' << client.width() << 'x' << client.height();
        EXPECT_GE(client.width(), 1200);
    }
}

TEST_F(ProgramProcessTest, StartupLogTellsThePlatformAndTheBuildItRunsOn)
{
    auto run = Run(QStringLiteral("facts"));
    run->Start({QStringLiteral("-Settings"), Path(QStringLiteral("facts.ini"))});
    ASSERT_TRUE(run->WaitForStartupLine(QStringLiteral("Application.Run"))) << run->StartupLog().toStdString();
    ASSERT_TRUE(run->Terminate()) << run->ErrorOutput().toStdString();
    const QString log = run->StartupLog();
    EXPECT_EQ(test::TextsWithForeignPlatformWords(log.split(QLatin1Char('\n'))), QStringList());
    EXPECT_TRUE(log.contains(QStringLiteral("Executable invoked from Linux"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Compiler: GCC " __VERSION__ ", C library: glibc %1, Qt: %2")
                                 .arg(QString::fromLatin1(gnu_get_libc_version()), QString::fromLatin1(qVersion()))))
        << log.toStdString();
    // Each library the program opens when first used: its file and version, or not loaded yet.
    for (const char* library : {"libcrypto", "libssl", "libcurl", "libgsf", "libzip"}) {
        const QRegularExpression line(
            QStringLiteral("Shared library(: \\S*/%1[^ ]* \\(.+\\), datestamp| %1: opened when first used)")
                .arg(QLatin1String(library)));
        EXPECT_TRUE(line.match(log).hasMatch()) << library;
    }
}

TEST_F(ProgramProcessTest, DebugLogNeedsTheDeveloperSwitch)
{
    struct Case
    {
        const char* name;
        QStringList switches;
        bool debugLog;
    };
    const Case cases[] = {
        {"debug alone", {QStringLiteral("-Debug")}, false},
        {"with the developer switch", {QStringLiteral("/grevim"), QStringLiteral("-Debug")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = Run(QString::fromUtf8(c.name));
        // "Debug" without the developer switch is an unknown option, which cancels the actions;
        // without a display that error ends the run.
        run->Start(c.switches + QStringList{QStringLiteral("-Settings"), Path(QStringLiteral("debug.ini"))});
        ASSERT_TRUE(run->WaitForStartupLine(QStringLiteral("Application.Run"))) << run->StartupLog().toStdString();
        if (c.debugLog) {
            ASSERT_TRUE(run->Terminate()) << run->ErrorOutput().toStdString();
        } else {
            ASSERT_TRUE(run->Ended()) << run->ErrorOutput().toStdString();
            EXPECT_NE(run->ExitCode(), 0);
            EXPECT_TRUE(run->ErrorOutput().contains(QStringLiteral("Unknown command option : /DEBUG")))
                << run->ErrorOutput().toStdString();
        }
        EXPECT_EQ(run->ErrorOutput().contains(QStringLiteral("ODSInit (KVW, TRUE, TRUE, TRUE)")), c.debugLog);
        EXPECT_EQ(run->ErrorOutput().contains(QStringLiteral("KVW: ")), c.debugLog);
        EXPECT_TRUE(QFile::exists(Path(QStringLiteral("debug.ini"))));
    }
}

TEST_F(ProgramProcessTest, WithoutADisplayActionsRunOffscreenAndAPlainStartExplains)
{
    auto plain = Run(QStringLiteral("plain"));
    plain->WithoutDisplay();
    plain->Start({QStringLiteral("-Settings"), Path(QStringLiteral("plain.ini"))});
    plain->Finished();
    EXPECT_EQ(plain->ExitCode(), 2);
    EXPECT_TRUE(plain->ErrorOutput().contains(QStringLiteral("needs a display")));
    EXPECT_TRUE(plain->ErrorOutput().contains(QStringLiteral("/EXIT")));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("plain.ini"))));

    auto actions = Run(QStringLiteral("actions"));
    actions->WithoutDisplay();
    actions->Start(
        {QStringLiteral("-Settings"), Path(QStringLiteral("actions.ini")), QStringLiteral("/EXIT")});
    ASSERT_TRUE(actions->Finished()) << actions->ErrorOutput().toStdString();
    EXPECT_TRUE(actions->StartupLog().contains(QStringLiteral("Command-line parameter EXIT specified.")));
    EXPECT_TRUE(ReadText(Path(QStringLiteral("actions.ini"))).contains(QStringLiteral("[Preferences]")));
}

// A Linux user asks for the switches the usual ways: they are printed, with or without a display,
// before the program starts anything.
TEST_F(ProgramProcessTest, UsageSwitchesPrintTheSwitchesAndEnd)
{
    int n = 0;
    for (const char* request : {"--help", "-h", "/?"}) {
        for (const bool display : {true, false}) {
            SCOPED_TRACE(std::string(request) + (display ? ", offscreen chosen" : ", no display"));
            auto run = Run(QStringLiteral("usage-%1").arg(++n));
            if (!display)
                run->WithoutDisplay();
            run->Start({QString::fromLatin1(request)});
            ASSERT_TRUE(run->Finished()) << run->ErrorOutput().toStdString();
            const QString usage = run->StandardOutput();
            for (const char* word : {"/SAVEASPDF", "/PASSWORD", "KELVANORIX_PASSWORD", "--help", "Exit status"})
                EXPECT_TRUE(usage.contains(QString::fromLatin1(word))) << word << usage.toStdString();
            EXPECT_TRUE(run->ErrorOutput().isEmpty()) << run->ErrorOutput().toStdString();
            EXPECT_TRUE(run->StartupLog().isEmpty());
        }
    }
}

TEST_F(ProgramProcessTest, SettingsFileMigratesTheOlderSamplePeriodKey)
{
    QFile file(Path(QStringLiteral("old.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Parameter Defaults]\r\nSample Period=75\r\n");
    file.close();
    auto run = Run(QStringLiteral("migrate"));
    run->Start({QStringLiteral("-Settings"), Path(QStringLiteral("old.ini")), QStringLiteral("/EXIT")});
    ASSERT_TRUE(run->Finished()) << run->ErrorOutput().toStdString();
    const QString settings = ReadText(Path(QStringLiteral("old.ini")));
    EXPECT_TRUE(settings.contains(QStringLiteral("SamplePeriod=0.00173611111111111")))
        << settings.toStdString();
    EXPECT_FALSE(settings.contains(QStringLiteral("Sample Period=")));
}

TEST_F(ProgramProcessTest, SecondStartHandsBothNamesOverAsAbsolutePathsAndEnds)
{
    auto first = StartFirst();
    const QString work = Path(QStringLiteral("work"));
    QDir().mkpath(work);
    auto second = Run(QStringLiteral("second"));
    second->Start({QStringLiteral("a.kvx"), QStringLiteral("sub/b")}, work);
    ASSERT_TRUE(second->Finished()) << second->ErrorOutput().toStdString();
    EXPECT_TRUE(
        second->StartupLog().contains(QStringLiteral("Passing file parameters to prior instance of KVW")));
    EXPECT_FALSE(second->StartupLog().contains(QStringLiteral("Creating main form")));
    EXPECT_TRUE(first->WaitForErrorOutput(QStringLiteral("2 file names received: ") + work +
                                          QStringLiteral("/a.kvx|") + work + QStringLiteral("/sub/b.kv")))
        << first->ErrorOutput().toStdString();
    EXPECT_TRUE(first->Terminate());
}

// A script beside a running window: only bare names could be handed over, so a command line with
// actions carries them out in its own process and its exit status is theirs; nothing is handed to
// the running window and dropped there.
TEST_F(ProgramProcessTest, ASecondStartWithActionsCarriesThemOutAndTellsItsStatus)
{
    const QString trip = Path(QStringLiteral("trip.kvx"));
    ASSERT_TRUE(QFile::copy(test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx")), trip));
    auto first = StartFirst();
    struct TCase
    {
        const char* Name;
        QStringList Arguments;
        int ExitCode;
        QString Written;
    };
    const QString open = QStringLiteral("/OPEN");
    const QString save = QStringLiteral("/SAVE");
    const TCase cases[] = {
        {"open and save", {open, trip, save, Path(QStringLiteral("one"))}, 0, Path(QStringLiteral("one.kvx"))},
        {"a bare name and a save", {trip, save, Path(QStringLiteral("two"))}, 0, Path(QStringLiteral("two.kvx"))},
        {"open and a PDF report", {open, trip, QStringLiteral("/SAVEASPDF")}, 0, Path(QStringLiteral("trip.pdf"))},
        {"a file that does not open", {open, Path(QStringLiteral("missing.kvx")), save, Path(QStringLiteral("three"))},
         1, {}},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto second = Run(QStringLiteral("second-%1").arg(++n));
        second->Start(c.Arguments + QStringList{QStringLiteral("/EXIT")});
        ASSERT_TRUE(second->Ended()) << second->ErrorOutput().toStdString();
        EXPECT_EQ(second->ExitCode(), c.ExitCode) << second->ErrorOutput().toStdString();
        if (!c.Written.isEmpty()) {
            EXPECT_TRUE(QFile::exists(c.Written));
            EXPECT_TRUE(second->StandardOutput().contains(c.Written)) << second->StandardOutput().toStdString();
        }
        EXPECT_TRUE(second->StartupLog().contains(QStringLiteral("the command-line actions run in this process")));
    }
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("three.kvx"))));
    EXPECT_FALSE(first->ErrorOutput().contains(QStringLiteral("file names received")))
        << first->ErrorOutput().toStdString();
    EXPECT_TRUE(first->Terminate());
}

TEST_F(ProgramProcessTest, SecondStartWithoutNamesSaysAlreadyRunning)
{
    auto first = StartFirst();
    auto second = Run(QStringLiteral("second"));
    second->Start({});
    ASSERT_TRUE(second->Finished()) << second->ErrorOutput().toStdString();
    EXPECT_TRUE(second->ErrorOutput().contains(QStringLiteral("Kelvanorix is already running")));
    EXPECT_TRUE(
        second->StartupLog().contains(QStringLiteral("KVW not starting because prior instance found")));
    EXPECT_FALSE(second->StartupLog().contains(QStringLiteral("Creating main form")));
    EXPECT_TRUE(first->WaitForErrorOutput(QStringLiteral("Activation requested by a further start")));
    EXPECT_TRUE(first->Terminate());
}

// The lock as a running instance holds it, and the socket that instance would listen on.
struct HeldLock
{
    explicit HeldLock(const QString& folder)
        : Lock(folder + QStringLiteral("/TKVMainForm.lock")),
          SocketName(folder + QStringLiteral("/TKVMainForm.socket"))
    {
    }
    QLockFile Lock;
    QString SocketName;
};

std::unique_ptr<HeldLock> HoldTheLock(const QString& runtime)
{
    const QString folder = runtime + QStringLiteral("/kelvanorix-") + QString::number(geteuid());
    if (!QDir().mkpath(folder) || ::chmod(QFile::encodeName(folder).constData(), 0700) != 0)
        return {};
    auto held = std::make_unique<HeldLock>(folder);
    return held->Lock.tryLock(0) ? std::move(held) : nullptr;
}

// Starts `run` with one name and waits until it begins to hand the name over.
::testing::AssertionResult StartsHandingOver(ProgramRun& run, const QString& name)
{
    run.Start({name});
    if (run.WaitForStartupLine(QStringLiteral("Passing file parameters to prior instance")))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << run.StartupLog().toStdString();
}

// An instance that held the lock and went away without taking the names: the second start tells
// the names it could not hand over and fails, rather than ending as if they were opened.
TEST_F(ProgramProcessTest, NamesTheRunningInstanceDidNotTakeFailTheSecondStart)
{
    const auto held = HoldTheLock(Runtime());
    ASSERT_TRUE(held);
    auto second = Run(QStringLiteral("second"));
    ASSERT_TRUE(StartsHandingOver(*second, Path(QStringLiteral("a.kvx"))));
    held->Lock.unlock();
    ASSERT_TRUE(second->Ended()) << second->ErrorOutput().toStdString();
    EXPECT_EQ(second->ExitCode(), 1);
    EXPECT_TRUE(second->ErrorOutput().contains(QStringLiteral("did not take these files")))
        << second->ErrorOutput().toStdString();
    EXPECT_TRUE(second->ErrorOutput().contains(Path(QStringLiteral("a.kvx"))));
}

// A running instance slow to start (a loaded computer) still gets the names once it listens,
// however much longer than the answer's time that takes.
TEST_F(ProgramProcessTest, NamesWaitForAnInstanceThatListensLate)
{
    const auto held = HoldTheLock(Runtime());
    ASSERT_TRUE(held);
    auto second = Run(QStringLiteral("second"));
    ASSERT_TRUE(StartsHandingOver(*second, Path(QStringLiteral("a.kvx"))));
    QThread::msleep(kHandOverTimeoutMs + 1000);
    TSingleInstanceServer server;
    QSignalSpy received(&server, &TSingleInstanceServer::FileNamesReceived);
    ASSERT_TRUE(server.Listen(held->SocketName)) << server.ErrorText().toStdString();
    ASSERT_TRUE(received.wait(kProgramRunTimeoutMs));
    EXPECT_EQ(received[0][0].toStringList(), QStringList{Path(QStringLiteral("a.kvx"))});
    EXPECT_TRUE(second->Finished()) << second->ErrorOutput().toStdString();
}

// A running instance that listens but is still starting answers only once its start is done: the
// names wait for that answer, however much longer than the answer's time it takes.
TEST_F(ProgramProcessTest, NamesWaitForTheAnswerOfAnInstanceStillStarting)
{
    const auto held = HoldTheLock(Runtime());
    ASSERT_TRUE(held);
    TSingleInstanceServer server;
    QSignalSpy received(&server, &TSingleInstanceServer::FileNamesReceived);
    ASSERT_TRUE(server.Listen(held->SocketName)) << server.ErrorText().toStdString();
    auto second = Run(QStringLiteral("second"));
    ASSERT_TRUE(StartsHandingOver(*second, Path(QStringLiteral("a.kvx"))));
    QThread::msleep(kHandOverTimeoutMs + 1000);  // no events handled: the connection waits unread
    ASSERT_TRUE(received.wait(kProgramRunTimeoutMs));
    EXPECT_EQ(received[0][0].toStringList(), QStringList{Path(QStringLiteral("a.kvx"))});
    EXPECT_TRUE(second->Finished()) << second->ErrorOutput().toStdString();
}

TEST_F(ProgramProcessTest, AllowMultipleLetsASecondInstanceRun)
{
    auto first = StartFirst();
    auto second = Run(QStringLiteral("second"));
    second->Start(
        {QStringLiteral("-AllowMultiple"), QStringLiteral("-Settings"), Path(QStringLiteral("second.ini"))});
    EXPECT_TRUE(second->WaitForStartupLine(QStringLiteral("Application.Run")))
        << second->StartupLog().toStdString();
    EXPECT_TRUE(second->Terminate());
    EXPECT_TRUE(first->Terminate());
}

TEST_F(ProgramProcessTest, HandOverSocketIsThisUsersOnly)
{
    auto first = StartFirst();
    const QString folder = Runtime() + QStringLiteral("/kelvanorix-") + QString::number(geteuid());
    struct stat folderStat
    {
    };
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &folderStat), 0);
    EXPECT_TRUE(S_ISDIR(folderStat.st_mode));
    EXPECT_EQ(folderStat.st_mode & 0777, 0700u);
    EXPECT_EQ(folderStat.st_uid, geteuid());
    struct stat socketStat
    {
    };
    ASSERT_EQ(
        ::lstat(QFile::encodeName(folder + QStringLiteral("/TKVMainForm.socket")).constData(), &socketStat),
        0);
    EXPECT_TRUE(S_ISSOCK(socketStat.st_mode));
    EXPECT_EQ(socketStat.st_mode & 077, 0u);
    EXPECT_TRUE(first->Terminate());
}

// Without a runtime folder, another user may already hold the program's name in the shared
// temporary folder: the program keeps its lock and socket in a folder of the user's own, so a
// further start still finds the running one, and the other user's folder is left alone.
TEST_F(ProgramProcessTest, ANameTakenByAnotherUserInTheSharedTemporaryFolderKeepsOneInstance)
{
    const QString shared = Path(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString taken = shared + QStringLiteral("/kelvanorix-") + QString::number(geteuid());
    ASSERT_TRUE(QDir().mkdir(taken));
    if (!test::GiveToOtherUser(taken))
        GTEST_SKIP() << "handing a folder to another user needs root";
    ::chmod(QFile::encodeName(taken).constData(), 0700);
    const QString cache = Path(QStringLiteral("cache"));
    const auto withoutRuntime = [&](ProgramRun& run) {
        run.SetEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), QString());
        run.SetEnvironment(QStringLiteral("TMPDIR"), shared);
        run.SetEnvironment(QStringLiteral("XDG_CACHE_HOME"), cache);
    };

    auto first = Run(QStringLiteral("first"));
    withoutRuntime(*first);
    first->Start({QStringLiteral("-Grevim"), QStringLiteral("-Debug"), QStringLiteral("-Settings"),
                  Path(QStringLiteral("first.ini"))});
    ASSERT_TRUE(first->WaitForStartupLine(QStringLiteral("Application.Run"))) << first->StartupLog().toStdString();
    auto second = Run(QStringLiteral("second"));
    withoutRuntime(*second);
    second->Start({});
    ASSERT_TRUE(second->Finished()) << second->ErrorOutput().toStdString();
    EXPECT_TRUE(second->StartupLog().contains(QStringLiteral("KVW not starting because prior instance found")))
        << second->StartupLog().toStdString();
    EXPECT_TRUE(first->WaitForErrorOutput(QStringLiteral("Activation requested by a further start")));

    const QString own = cache + QStringLiteral("/kelvanorix-") + QString::number(geteuid());
    struct stat socketStat
    {
    };
    EXPECT_EQ(::lstat(QFile::encodeName(own + QStringLiteral("/TKVMainForm.socket")).constData(), &socketStat), 0);
    EXPECT_TRUE(S_ISSOCK(socketStat.st_mode));
    EXPECT_EQ(test::FilePermissionBits(own), 0700u);
    EXPECT_TRUE(QDir(taken).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_EQ(QDir(shared).entryList({QStringLiteral("kelvanorix*")}, QDir::AllEntries | QDir::Hidden),
              QStringList{QFileInfo(taken).fileName()})
        << "no folder of a random name in the shared folder either";
    EXPECT_TRUE(first->Terminate());
}

TEST_F(ProgramProcessTest, StartsTogetherOneRunsAndGetsTheOthersName)
{
    auto a = Run(QStringLiteral("a"));
    auto b = Run(QStringLiteral("b"));
    // The names come first: the hand-over's scan of the command line ends at the first switch it does not
    // know. They exist: a missing one is a command-line error, which ends a run without a display.
    for (const char* name : {"from-a.kvx", "from-b.kvx"})
        ASSERT_TRUE(QFile::copy(test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx")), Path(QString::fromLatin1(name))));
    a->Start({Path(QStringLiteral("from-a.kvx")), QStringLiteral("-Grevim"), QStringLiteral("-Debug"),
              QStringLiteral("-Settings"), Path(QStringLiteral("a.ini"))});
    b->Start({Path(QStringLiteral("from-b.kvx")), QStringLiteral("-Grevim"), QStringLiteral("-Debug"),
              QStringLiteral("-Settings"), Path(QStringLiteral("b.ini"))});
    // Whichever took the lock runs; the other hands its name over, even while the first is still starting.
    // The one that runs is the one whose start reaches the event loop, however long either takes.
    const auto runs = [](const ProgramRun& run) { return run.StartupLog().contains(QStringLiteral("Application.Run")); };
    ASSERT_TRUE(test::HoldsWhileProgressing([&] { return runs(*a) || runs(*b); },
                                            [&] { return a->Progress() + b->Progress(); }, test::kQuietLimit,
                                            [] { QThread::msleep(20); }))
        << a->ErrorOutput().toStdString() << b->ErrorOutput().toStdString();
    const bool aRuns = runs(*a);
    ProgramRun& runner = aRuns ? *a : *b;
    ProgramRun& handedOver = aRuns ? *b : *a;
    ASSERT_TRUE(handedOver.Finished()) << handedOver.ErrorOutput().toStdString();
    EXPECT_FALSE(runs(handedOver)) << handedOver.StartupLog().toStdString();
    const QString name = Path(aRuns ? QStringLiteral("from-b.kvx") : QStringLiteral("from-a.kvx"));
    EXPECT_TRUE(runner.WaitForErrorOutput(QStringLiteral("1 file names received: ") + name))
        << runner.ErrorOutput().toStdString();
    EXPECT_TRUE(runner.Terminate());
}

TEST_F(ProgramProcessTest, AnInstanceThatDiedLeavesNoLockBehind)
{
    auto first = StartFirst();
    first->Kill();
    auto next = Run(QStringLiteral("next"));
    ASSERT_TRUE(QFile::copy(test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx")), Path(QStringLiteral("x.kvx"))));
    next->Start(
        {QStringLiteral("-Settings"), Path(QStringLiteral("next.ini")), Path(QStringLiteral("x.kvx"))});
    EXPECT_TRUE(next->WaitForStartupLine(QStringLiteral("Application.Run")))
        << next->StartupLog().toStdString();
    EXPECT_FALSE(next->StartupLog().contains(QStringLiteral("Prior instance of KVW detected")));
    EXPECT_TRUE(next->Terminate());
}

// The text of every file of this name pattern under a folder.
QString TextOfFiles(const QString& folder, const QString& pattern)
{
    QString text;
    QDirIterator files(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        text += ReadText(files.next());
    return text;
}

TEST_F(ProgramProcessTest, OpensADataFileAndSavesItUnderAnotherNameWithoutLoggingThePassPhrase)
{
    const QString source = Path(QStringLiteral("trip one.kvx"));
    ASSERT_TRUE(QFile::copy(test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx")), source));
    const QString saved = Path(QStringLiteral("copy.kvx"));
    auto run = Run(QStringLiteral("open-save"));
    run->Start({QStringLiteral("-Settings"), Path(QStringLiteral("open.ini")), QStringLiteral("/PASSWORD"),
                QStringLiteral("Sesame42"), QStringLiteral("/OPEN"), source, QStringLiteral("/SAVE"), saved,
                QStringLiteral("/MINIMIZE"), QStringLiteral("/EXIT")});
    ASSERT_TRUE(run->Finished()) << run->ErrorOutput().toStdString();

    TKV6LoggerDataSet readBack;
    QString text;
    TKV6InterfaceResult result = KV6Result::UnknownError;
    LoadDataSetFromJSONKVXFile(saved, PadDigestKeyTo32(GetDefaultDigestKeyText().trimmed()), false, text, result,
                               readBack, {});
    EXPECT_EQ(result, KV6Result::OK) << text.toStdString();
    EXPECT_FALSE(readBack.Channels[0].Samples.empty());

    const QString log = run->StartupLog();
    const qsizetype open = log.indexOf(QStringLiteral("Command-line parameter OPEN specified. Loading file ") + source);
    const qsizetype save = log.indexOf(QStringLiteral("Command-line parameter SAVE specified. Saving data to file ") + saved);
    const qsizetype exit = log.indexOf(QStringLiteral("Command-line parameter EXIT specified."));
    EXPECT_TRUE(open >= 0 && open < save && save < exit) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Sesame42")));
    EXPECT_FALSE(TextOfFiles(run->DataHome(), QStringLiteral("*.log")).contains(QStringLiteral("Sesame42")));
    EXPECT_FALSE(TextOfFiles(run->DataHome(), QStringLiteral("*.txt")).contains(QStringLiteral("Sesame42")));
}

TEST_F(ProgramProcessTest, FirstStartCreatesTheFoldersAndLaterStartsKeepTwentyStartupLogs)
{
    auto first = Run(QStringLiteral("folders"));
    first->Start({QStringLiteral("-Settings"), Path(QStringLiteral("folders.ini")), QStringLiteral("/EXIT")});
    ASSERT_TRUE(first->Finished()) << first->ErrorOutput().toStdString();
    const QString log = first->StartupLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Creating folder ")));
    EXPECT_LT(log.indexOf(QStringLiteral("Kelvanorix initialisation begins")),
              log.indexOf(QStringLiteral("Processing command-line parameters")));
    EXPECT_TRUE(log.contains(QStringLiteral("Kelvanorix initialisation ends")));
    EXPECT_TRUE(TextOfFiles(first->DataHome(), QStringLiteral("KVW Event Log*"))
                    .contains(QStringLiteral("Kelvanorix started;Version,")));

    const QString logs = first->DataHome() + QStringLiteral("/Kelvanorix/KVW/Startup Logs/");
    QStringList old;
    for (int i = 0; i < 25; ++i) {
        old << logs + QStringLiteral("KVW Startup Log 2001-01-%1.log").arg(i + 1, 2, 10, QLatin1Char('0'));
        QFile file(old.back());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    auto second = Run(QStringLiteral("folders"));
    second->Start({QStringLiteral("-Settings"), Path(QStringLiteral("folders.ini")), QStringLiteral("/EXIT")});
    ASSERT_TRUE(second->Finished()) << second->ErrorOutput().toStdString();
    // The two runs' own logs sort last, so the seven old ones that sort first go.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(QFile::exists(old[i]), i >= 7) << i;
    EXPECT_TRUE(second->StartupLog().contains(QStringLiteral("Older startup log files deleted = 7")));
}

// A data file opened from the command line is written as a PDF report beside it and exported as
// text, as a script would ask for it.
TEST_F(ProgramProcessTest, OpenWithSaveAsPDFWritesTheReportAndExportWritesTheText)
{
    const QString source = Path(QStringLiteral("trip.kvx"));
    ASSERT_TRUE(QFile::copy(test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx")), source));
    const QString exported = Path(QStringLiteral("trip values"));
    const QString saved = Path(QStringLiteral("kept"));
    auto run = Run(QStringLiteral("pdf-export"));
    run->Start({QStringLiteral("-Settings"), Path(QStringLiteral("pdf.ini")), QStringLiteral("/OPEN"), source,
                QStringLiteral("/SAVEASPDF"), QStringLiteral("/SAVE"), saved, QStringLiteral("/EXPORT"), exported,
                QStringLiteral("/EXIT")});
    ASSERT_TRUE(run->Finished()) << run->ErrorOutput().toStdString();
    // The script reads the files written on standard output; standard error holds no toolkit noise.
    EXPECT_EQ(run->StandardOutput().split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              QStringList({Path(QStringLiteral("trip.pdf")), saved + QStringLiteral(".kvx"),
                           exported + QStringLiteral(".PRN")}));
    EXPECT_FALSE(run->ErrorOutput().contains(QStringLiteral("propagateSizeHints"))) << run->ErrorOutput().toStdString();
    EXPECT_TRUE(QFile::exists(saved + QStringLiteral(".kvx")));

    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {Path(QStringLiteral("trip.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished());
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Data shown is from local file ") + source)) << text.toStdString();
    EXPECT_FALSE(ReadText(exported + QStringLiteral(".PRN")).trimmed().isEmpty());

    const QString log = run->StartupLog();
    EXPECT_TRUE(log.contains(
        QStringLiteral("Command-line parameter OPEN and SAVEASPDF specified. Loading file %1 and saving as PDF").arg(source)))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Command-line parameter EXPORT specified. Exporting data to file %1.PRN")
                                 .arg(exported)));
}

// A sample the logger marked as missing is no reading: the printed report's cooling alerts, its
// values page and the text export leave it out, as a user who prints a trip with a gap sees them.
TEST_F(ProgramProcessTest, AMissingSampleIsLeftOutOfTheReportAndTheExport)
{
    const QString source = Path(QStringLiteral("gap.kvx"));
    ASSERT_TRUE(QFile::copy(test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx")), source));
    const QString settings = Path(QStringLiteral("gap.ini"));
    test::WriteFileBytes(settings, "[Statistics Display]\nShow Product Cooling Alerts=1\n\n[Printing]\nValues=1\n");
    const QString exported = Path(QStringLiteral("gap values"));
    auto run = Run(QStringLiteral("gap"));
    run->Start({QStringLiteral("-Settings"), settings, QStringLiteral("/OPEN"), source, QStringLiteral("/SAVEASPDF"),
                QStringLiteral("/EXPORT"), exported, QStringLiteral("/EXIT")});
    ASSERT_TRUE(run->Finished()) << run->ErrorOutput().toStdString();

    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Path(QStringLiteral("gap.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished());
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // 1024.00 after the lowest present reading, 23.46; the gap between them does not count. The
    // report prints with the decimal mark of the locale the program runs in.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Maximum Rise +1000[.,]54 °C")).match(text).hasMatch()) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Alert Occurred At"))) << text.toStdString();
    const QString values = text.mid(text.indexOf(QStringLiteral("Values (°C)")));
    EXPECT_TRUE(values.contains(QRegularExpression(QStringLiteral("\\b23[.,]46\\b")))) << values.toStdString();
    EXPECT_TRUE(values.contains(QRegularExpression(QStringLiteral("\\b1024[.,]00\\b")))) << values.toStdString();
    const QString exportText = ReadText(exported + QStringLiteral(".PRN"));
    EXPECT_TRUE(exportText.contains(QStringLiteral("1024.00"))) << exportText.toStdString();
    // The trip holds no humidity: none is written, where 0.0 used to follow every temperature.
    EXPECT_EQ(exportText, QStringLiteral("23.46 * 1024.00\r\n\r\n"));
    for (const QString& printed : {text, exportText}) {
        EXPECT_FALSE(printed.contains(QStringLiteral("-123456"))) << printed.toStdString();
        EXPECT_FALSE(printed.contains(QStringLiteral("124480"))) << printed.toStdString();
    }
}

// A temperature trip of four hourly samples saved by the program, its file counting `count`.
void SaveFourSampleTrip(const QString& fileName, std::int32_t count)
{
    TKV6LoggerDataSet d;
    d.DataSource = KV6DataSetSource::Logger;
    d.FactoryConfigOK = true;
    d.LoggerDescription = QStringLiteral("Jov1 T");
    d.SerialNumber = 1234567;
    d.FormattedSerialNumber = QStringLiteral("S1234567");
    d.LoggerClass = 1;
    d.LoggerMode = 4;
    d.LoggingMode = 1;
    d.SamplesLogged = count;
    d.SamplePeriod = 1.0 / 24;
    d.LDSDateOfFirstSample = 45444.0;
    d.LDSDateOfLastSample = 45444.0 + 3 / 24.0;
    d.StartSample = 1;
    d.EndSample = count;
    d.Channel(1).LoggedParameter = 1;
    d.Channel(1).Samples = {11.25, 12.5, 13.75, 15.25};
    TKV6InterfaceResult result = KV6Result::UnknownError;
    SaveDatasetToKVXFile(d, fileName, result);
    ASSERT_EQ(result, KV6Result::OK);
}

// A file's count of samples is only a claim. A file counting far more samples than the four it
// holds is told once, exports and reports its four at once, and the run then ends on SIGTERM.
TEST_F(ProgramProcessTest, ACountPastTheSamplesHeldExportsAndReportsOnlyTheSamplesHeld)
{
    int n = 0;
    for (const std::int32_t count : {20, 100000000, std::numeric_limits<std::int32_t>::max()}) {
        SCOPED_TRACE(count);
        const QString name = QStringLiteral("counted-%1").arg(++n);
        const QString source = Path(name + QStringLiteral(".kvx"));
        SaveFourSampleTrip(source, count);
        const QString exported = Path(name + QStringLiteral(" values"));
        auto run = Run(name);
        run->WithoutDisplay();
        run->Start({QStringLiteral("-Settings"), Path(name + QStringLiteral(".ini")), QStringLiteral("/OPEN"), source,
                    QStringLiteral("/SAVEASPDF"), QStringLiteral("/EXPORT"), exported});
        const QString told = QStringLiteral("This file states that it holds %1 samples, but it holds 4.").arg(count);
        ASSERT_TRUE(run->WaitForErrorOutput(told)) << run->ErrorOutput().toStdString();
        ASSERT_TRUE(run->WaitForStartupLine(QStringLiteral("Command-line parameter EXPORT specified")));
        test::HoldsWhileProgressing([&] { return QFile::exists(exported + QStringLiteral(".PRN")); },
                                    [&] { return run->Progress(); }, test::kQuietLimit, [] { QThread::msleep(20); });
        ASSERT_TRUE(run->Terminate()) << run->ErrorOutput().toStdString();
        EXPECT_EQ(run->ErrorOutput().count(told), 1);

        const QString text = ReadText(exported + QStringLiteral(".PRN"));
        EXPECT_LT(text.size(), 4096);
        for (const char* value : {"11.25", "12.50", "13.75", "15.25"})
            EXPECT_TRUE(text.contains(QString::fromLatin1(value))) << value << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("(^|\\s)0\\.00(\\s|$)")))) << text.toStdString();

        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {Path(name + QStringLiteral(".pdf")), QStringLiteral("-")});
        ASSERT_TRUE(pdftotext.waitForFinished());
        const QString report = QString::fromUtf8(pdftotext.readAllStandardOutput());
        // The report writes numbers as the locale of this environment, which the program inherits.
        const QLocale locale = QLocale::system();
        EXPECT_TRUE(report.contains(locale.toString(15.25, 'f', 2))) << report.toStdString();
        if (count > 4096) {
            EXPECT_FALSE(report.contains(QString::number(count))) << report.toStdString();
            EXPECT_FALSE(report.contains(QLocale(QLocale::English).toString(count))) << report.toStdString();
            EXPECT_FALSE(report.contains(locale.toString(count))) << report.toStdString();
        }
    }
}

// A trip that counts no samples has no report: the run fails and says why.
TEST_F(ProgramProcessTest, AReportOfATripWithoutSamplesIsRefusedWithTheReason)
{
    const QString source = Path(QStringLiteral("none.kvx"));
    SaveFourSampleTrip(source, 0);
    auto run = Run(QStringLiteral("none"));
    run->WithoutDisplay();
    run->Start({QStringLiteral("-Settings"), Path(QStringLiteral("none.ini")), QStringLiteral("/OPEN"), source,
                QStringLiteral("/SAVEASPDF"), QStringLiteral("/EXIT")});
    ASSERT_TRUE(run->Ended()) << run->ErrorOutput().toStdString();
    EXPECT_EQ(run->ExitCode(), 1);
    EXPECT_TRUE(run->ErrorOutput().contains(QStringLiteral("The trip holds no samples to report")))
        << run->ErrorOutput().toStdString();
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("none.pdf"))));
}

TEST_F(ProgramProcessTest, ExportWithoutADataWindowReportsNoDataLoaded)
{
    auto run = Run(QStringLiteral("export-nothing"));
    run->Start({QStringLiteral("-Settings"), Path(QStringLiteral("nothing.ini")), QStringLiteral("/EXPORT"),
                Path(QStringLiteral("x.txt")), QStringLiteral("/EXIT")});
    ASSERT_TRUE(run->Ended()) << run->ErrorOutput().toStdString();
    EXPECT_EQ(run->ExitCode(), 1);
    const QString log = run->StartupLog();
    const qsizetype failure = log.indexOf(QStringLiteral("ERROR Unable to carry out command-line functions"));
    EXPECT_TRUE(failure > 0 && log.indexOf(QStringLiteral("(No data loaded)"), failure) > 0) << log.toStdString();
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("x.txt"))));
}

// In a home whose last session left a trip open, a script's file that is refused leaves that trip
// the active one: SAVE and EXPORT refuse rather than write it under the names the script gave,
// and nothing is named as written.
TEST_F(ProgramProcessTest, ActionsAfterARefusedOpenNeverWorkOnAnotherTrip)
{
    const QString fixture = test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx"));
    const QString yesterday = Path(QStringLiteral("yesterday.kvx"));
    ASSERT_TRUE(QFile::copy(fixture, yesterday));
    const QString settings = Path(QStringLiteral("home.ini"));
    auto last = Run(QStringLiteral("home"));
    last->Start({QStringLiteral("-Settings"), settings, QStringLiteral("/OPEN"), yesterday, QStringLiteral("/EXIT")});
    ASSERT_TRUE(last->Finished()) << last->ErrorOutput().toStdString();

    const QString today = Path(QStringLiteral("today.kvx"));
    const QByteArray whole = test::ReadFileBytes(fixture);
    test::WriteFileBytes(today, whole.left(whole.size() / 2));
    const QString archive = Path(QStringLiteral("archive.kvx"));
    test::WriteFileBytes(archive, "last month's trips");
    const QString exported = Path(QStringLiteral("today.txt"));
    const QString save = QStringLiteral("/SAVE");
    const QString exportTo = QStringLiteral("/EXPORT");
    struct Case
    {
        const char* name;
        QStringList actions;
    };
    const Case cases[] = {
        {"save and export", {save, archive, exportTo, exported}},
        {"export alone", {exportTo, exported}},
        {"a report, then save and export", {QStringLiteral("/SAVEASPDF"), save, archive, exportTo, exported}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = Run(QStringLiteral("home"));
        run->WithoutDisplay();
        run->Start(QStringList{QStringLiteral("-Settings"), settings, QStringLiteral("/OPEN"), today} + c.actions +
                   QStringList{QStringLiteral("/EXIT")});
        ASSERT_TRUE(run->Ended()) << run->ErrorOutput().toStdString();
        EXPECT_EQ(run->ExitCode(), 1);
        ASSERT_TRUE(run->StartupLog().contains(QStringLiteral("Opening previous local file: ") + yesterday));
        EXPECT_EQ(test::ReadFileBytes(archive), "last month's trips");
        EXPECT_FALSE(QFile::exists(exported));
        EXPECT_FALSE(QFile::exists(Path(QStringLiteral("today.pdf"))));
        EXPECT_EQ(run->StandardOutput(), QString());
        EXPECT_TRUE(run->ErrorOutput().contains(QStringLiteral("the data file \"%1\" did not open").arg(today)))
            << run->ErrorOutput().toStdString();
    }
}

// A script tells by the exit status whether its actions worked: each failing action ends the run
// with 1 and says why on standard error. A link or a FIFO another user planted in a shared folder
// is refused, not followed or waited on.
TEST_F(ProgramProcessTest, EveryFailingCommandLineActionEndsTheRunWithStatusOne)
{
    const QString trip = Path(QStringLiteral("trip.kvx"));
    ASSERT_TRUE(QFile::copy(test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx")), trip));
    const QString settings = Path(QStringLiteral("nologger.ini"));
    test::WriteFileBytes(settings, QStringLiteral("[General Options]\nCOM Port=62\n\n[Serial Ports]\nCOM62=%1\n\n"
                                                  "[Prompts]\nStarting=0\nStopping=0\nReusing=0\n")
                                       .arg(Path(QStringLiteral("no-such-port")))
                                       .toUtf8());
    const QString shared = Path(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString precious = Path(QStringLiteral("precious.kvx"));
    test::WriteFileBytes(precious, "the user's own");
    const QString link = shared + QStringLiteral("/report.kvx");
    ASSERT_TRUE(QFile::link(precious, link));
    ASSERT_TRUE(test::GiveToOtherUser(link));
    const QString fifo = shared + QStringLiteral("/handed.kvx");
    ASSERT_TRUE(test::MakeFifo(fifo));
    ASSERT_TRUE(test::GiveToOtherUser(fifo));
    // Folders where a file is to be written: the save, the export and the PDF report fail.
    const QString folderTarget = Path(QStringLiteral("taken.kvx"));
    ASSERT_TRUE(QDir().mkpath(folderTarget));
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("values.PRN"))));
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("trip.pdf"))));
    const QString readOnly = Path(QStringLiteral("read-only.kvx"));
    test::WriteFileBytes(readOnly, "kept as it is");
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    struct Case
    {
        const char* name;
        QStringList arguments;
        QString saysOnStandardError;
    };
    const QString open = QStringLiteral("/OPEN");
    const Case cases[] = {
        {"a file that does not load", {open, Path(QStringLiteral("missing.kvx"))}, QStringLiteral("missing.kvx")},
        {"a FIFO handed over", {open, fifo}, QStringLiteral("handed.kvx")},
        {"a trip whose sample period runs backwards",
         {open, test::FixturePath(QStringLiteral("fuzz/kvx_json/hostile-period-negative.kvx"))},
         QStringLiteral("is not a time between samples")},
        {"a save into a folder", {open, trip, QStringLiteral("/SAVE"), folderTarget}, folderTarget},
        {"a save through a planted link", {open, trip, QStringLiteral("/SAVE"), link}, link},
        {"a save over a file marked read-only", {open, trip, QStringLiteral("/SAVE"), readOnly}, readOnly},
        {"an export into a folder", {open, trip, QStringLiteral("/EXPORT"), Path(QStringLiteral("values.PRN"))},
         Path(QStringLiteral("values.PRN"))},
        {"a PDF report into a folder", {open, trip, QStringLiteral("/SAVEASPDF")}, Path(QStringLiteral("trip.pdf"))},
        {"STOP without a logger", {QStringLiteral("/STOP")}, QStringLiteral("Unable to carry out")},
        {"START without a logger", {QStringLiteral("/START")}, QStringLiteral("Unable to carry out")},
        {"REUSE without a logger", {QStringLiteral("/REUSE")}, QStringLiteral("Unable to carry out")},
        {"READ without a logger", {QStringLiteral("/READ")}, QStringLiteral("Unable to carry out")},
        {"a PDF report of no file", {QStringLiteral("/SAVEASPDF")}, QStringLiteral("No data loaded")},
        {"the set name forgotten", {QStringLiteral("/NPS"), QStringLiteral("/PASSWORD"), QStringLiteral("Sesame42")},
         QStringLiteral("/NPS command line option must be followed")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = Run(QStringLiteral("failing-%1").arg(++n));
        run->WithoutDisplay();
        run->Start(QStringList{QStringLiteral("-Settings"), settings} + c.arguments + QStringList{QStringLiteral("/EXIT")});
        ASSERT_TRUE(run->Ended()) << run->ErrorOutput().toStdString();
        EXPECT_EQ(run->ExitCode(), 1) << run->ErrorOutput().toStdString();
        EXPECT_TRUE(run->ErrorOutput().contains(c.saysOnStandardError)) << run->ErrorOutput().toStdString();
        EXPECT_FALSE(run->ErrorOutput().contains(QStringLiteral("Sesame42")));
        EXPECT_FALSE(run->StartupLog().contains(QStringLiteral("Sesame42")));
    }
    EXPECT_EQ(test::ReadFileBytes(precious), "the user's own");
    EXPECT_EQ(test::ReadFileBytes(readOnly), "kept as it is");

    // Settings that cannot be saved at the exit (a folder stands at their name) fail the run too.
    const QString folderSettings = Path(QStringLiteral("settings-folder.ini"));
    ASSERT_TRUE(QDir().mkpath(folderSettings));
    auto unsaved = Run(QStringLiteral("unsaved-settings"));
    unsaved->WithoutDisplay();
    unsaved->Start({QStringLiteral("-Settings"), folderSettings, QStringLiteral("/EXIT")});
    ASSERT_TRUE(unsaved->Ended()) << unsaved->ErrorOutput().toStdString();
    EXPECT_EQ(unsaved->ExitCode(), 1);
    EXPECT_TRUE(unsaved->ErrorOutput().contains(folderSettings)) << unsaved->ErrorOutput().toStdString();
}

// A Jov logger on a pseudo-terminal holding a trip of `samples` temperatures from `first` in steps
// of `step`, in `loggerMode`; null when the terminal could not be made.
std::unique_ptr<sim::TJovLoggerSimulator> LoggerWithTrip(int samples, double first, double step, int loggerMode)
{
    auto jov = std::make_unique<sim::TJovLoggerSimulator>();
    if (!jov->Start())
        return nullptr;
    jov->With([&](sim::TJovSimFirmware& f) {
        sim::JovSimProgramIdentity(f, {});
        sim::TJovSimTrip trip;
        for (int k = 0; k < samples; ++k)
            trip.temperatures.push_back(first + step * k);
        trip.loggerMode = loggerMode;
        sim::JovSimRecordTrip(f, trip);
        sim::JovSimInstallRunningClock(f);  // the trip start read stays put between reads
    });
    return jov;
}

int LoggerMode(sim::TJovLoggerSimulator& jov)
{
    int mode = -1;
    jov.With([&mode](sim::TJovSimFirmware& f) { mode = f.Internal()[33]; });
    return mode;
}

// STOP, STOP again on the stopped logger, and START: the program talks to a simulated logger on a
// pseudo-terminal through its settings' COM port.
TEST_F(ProgramProcessTest, StopAndStartFromTheCommandLineChangeTheLoggersMode)
{
    constexpr int kCOMNumber = 61;
    constexpr int kStopped = 3;
    const auto logger = LoggerWithTrip(60, 4.0, 0.02, 2); // logging
    ASSERT_TRUE(logger);
    sim::TJovLoggerSimulator& jov = *logger;
    const auto mode = [&jov] { return LoggerMode(jov); };
    const QString settings = Path(QStringLiteral("logger.ini"));
    test::WriteFileBytes(settings, QStringLiteral("[General Options]\nCOM Port=%1\n\n[Serial Ports]\nCOM%1=%2\n\n"
                                                  "[Prompts]\nStarting=0\nStopping=0\nReusing=0\n")
                                       .arg(kCOMNumber)
                                       .arg(jov.DevicePath())
                                       .toUtf8());

    auto stop = Run(QStringLiteral("stop"));
    stop->Start({QStringLiteral("-Settings"), settings, QStringLiteral("/STOP"), QStringLiteral("/EXIT")});
    ASSERT_TRUE(stop->Finished()) << stop->StartupLog().toStdString();
    EXPECT_EQ(mode(), kStopped) << stop->StartupLog().toStdString();

    // STOP on a logger that is stopped already is no failure: the later actions run.
    auto again = Run(QStringLiteral("again"));
    again->Start({QStringLiteral("-Settings"), settings, QStringLiteral("/STOP"), QStringLiteral("/EXIT")});
    ASSERT_TRUE(again->Finished()) << again->StartupLog().toStdString();
    EXPECT_EQ(mode(), kStopped);
    EXPECT_FALSE(again->StartupLog().contains(QStringLiteral("Unable to carry out command-line functions")))
        << again->StartupLog().toStdString();

    // A re-used logger (re-use asks whether to read the trip first, so it is done here) is started.
    jov.With([](sim::TJovSimFirmware& f) {
        sim::TJovSimTrip ready;
        ready.loggerMode = 0;
        sim::JovSimRecordTrip(f, ready);
    });
    auto start = Run(QStringLiteral("start"));
    start->Start({QStringLiteral("-Settings"), settings, QStringLiteral("/START"), QStringLiteral("/EXIT")});
    ASSERT_TRUE(start->Finished()) << start->StartupLog().toStdString();
    const int started = mode();
    EXPECT_TRUE(started == 1 || started == 2) << started << start->StartupLog().toStdString();
    const QString log = start->StartupLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Command-line parameter START specified. Starting logger")));
    EXPECT_FALSE(log.contains(QStringLiteral("Unable to carry out command-line functions"))) << log.toStdString();
    jov.Stop();
}

// START on a line that flips bits: the exit status says whether the logger started, and a start
// that could not be read back says that the logger may have started, so that no script restarts
// or discards a logger that is logging.
TEST_F(ProgramProcessTest, StartOnAFaultyLineIsNotToldAsFailedWhenTheLoggerStarted)
{
    constexpr int kCOMNumber = 68;
    int started = 0;
    for (const sim::TSimModel model : {sim::TSimModel::Jov3a, sim::TSimModel::Orvo}) {
        for (std::uint32_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message() << sim::SimModelName(model).toStdString() << " seed " << seed);
            sim::TSimLoggerSetup setup;
            setup.model = model;
            setup.humiditySensor = true;
            setup.jovCommandResetMs = sim::kJovCommandResetMs;  // the faults cut commands short
            // A start whose answer came damaged may have been taken: the logger settles all the same.
            setup.pauses = sim::TSimPauses::Settles;
            setup.orvoFirmware = sim::kOrvoLastSettlingFirmware;
            sim::TSimLine line({setup});
            ASSERT_TRUE(line.Start());
            line.SetFaults({.flip = 0.01, .seed = seed});
            const QString settings = Path(QStringLiteral("faulty-%1.ini").arg(seed));
            test::WriteFileBytes(settings, QStringLiteral("[General Options]\nCOM Port=%1\nLook for USB Reader=0\n\n"
                                                          "[Serial Ports]\nCOM%1=%2\n\n[Prompts]\nStarting=0\n"
                                                          "RecalibrateLogger=0\n")
                                               .arg(kCOMNumber)
                                               .arg(line.DevicePath())
                                               .toUtf8());
            auto run = Run(QStringLiteral("faulty-%1-%2").arg(int(model)).arg(seed));
            run->WithoutDisplay();
            run->Start({QStringLiteral("-Settings"), settings, QStringLiteral("/START"), QStringLiteral("/EXIT")});
            ASSERT_TRUE(run->Ended()) << run->ErrorOutput().toStdString();
            line.SetFaults({});
            const int mode = line.Mode(0);
            const bool loggerStarted = mode == 1 || mode == 2;
            started += loggerStarted ? 1 : 0;
            const QString said = run->ErrorOutput();
            if (run->ExitCode() == 0) {
                EXPECT_TRUE(loggerStarted) << mode << said.toStdString();
            } else if (loggerStarted) {
                // Either the start's own answer was lost, or the start was confirmed and what was
                // lost is the information read after it: both lines say to look at the logger.
                EXPECT_TRUE(said.contains(QStringLiteral(" may have been started")) ||
                            said.contains(QStringLiteral(" was started, but its information could not be read back")))
                    << said.toStdString();
            }
            EXPECT_EQ(line.PausesMissed(), 0) << "the program left out a pause the logger needs";
            line.Stop();
        }
    }
    EXPECT_GT(started, 0);

    // Every answer lost once the logger took the start (while the program lets it settle).
    sim::TSimLoggerSetup setup;
    setup.model = sim::TSimModel::Jov3a;
    setup.serialNumber = 4100901;
    setup.jovCommandResetMs = sim::kJovCommandResetMs;
    setup.pauses = sim::TSimPauses::Settles;
    sim::TSimLine line({setup});
    ASSERT_TRUE(line.Start());
    const QString settings = Path(QStringLiteral("lost.ini"));
    test::WriteFileBytes(settings, QStringLiteral("[General Options]\nCOM Port=%1\nLook for USB Reader=0\n\n"
                                                  "[Serial Ports]\nCOM%1=%2\n\n[Prompts]\nStarting=0\n")
                                       .arg(kCOMNumber)
                                       .arg(line.DevicePath())
                                       .toUtf8());
    auto run = Run(QStringLiteral("lost"));
    run->WithoutDisplay();
    run->Start({QStringLiteral("-Settings"), settings, QStringLiteral("/START"), QStringLiteral("/EXIT")});
    ASSERT_TRUE(QTest::qWaitFor([&line] { return line.Mode(0) == 1; }, kProgramRunTimeoutMs));
    line.SetFaults({.drop = 1.0});
    ASSERT_TRUE(run->Ended()) << run->ErrorOutput().toStdString();
    EXPECT_EQ(run->ExitCode(), 1);
    EXPECT_TRUE(run->ErrorOutput().contains(QStringLiteral("Logger ?4100901 may have been started")))
        << run->ErrorOutput().toStdString();
    EXPECT_TRUE(run->StartupLog().contains(QStringLiteral("Logger ?4100901 may have been started")))
        << run->StartupLog().toStdString();
    // Named in the event log too, as the logger to query.
    EXPECT_TRUE(run->EventLog().contains(QStringLiteral("Logger ?4100901 may have been started"))) << run->EventLog().toStdString();
    line.SetFaults({});
    EXPECT_EQ(line.Mode(0), 1);
    EXPECT_EQ(line.PausesMissed(), 0) << "the program left out a pause the logger needs";
    line.Stop();
}

// READ takes the logger's trip into a data window, which SAVE then keeps.
TEST_F(ProgramProcessTest, ReadFromTheCommandLineGivesTheTripToSave)
{
    constexpr int kCOMNumber = 67;
    constexpr int kSamples = 36;
    const auto logger = LoggerWithTrip(kSamples, 5.0, 0.1, 3); // stopped
    ASSERT_TRUE(logger);
    const QString settings = Path(QStringLiteral("read.ini"));
    test::WriteFileBytes(settings, QStringLiteral("[General Options]\nCOM Port=%1\n\n[Serial Ports]\nCOM%1=%2\n")
                                       .arg(kCOMNumber)
                                       .arg(logger->DevicePath())
                                       .toUtf8());
    const QString saved = Path(QStringLiteral("read.kvx"));
    auto run = Run(QStringLiteral("read"));
    run->WithoutDisplay();
    run->Start({QStringLiteral("-Settings"), settings, QStringLiteral("/READ"), QStringLiteral("/SAVE"), saved,
                QStringLiteral("/EXIT")});
    ASSERT_TRUE(run->Finished()) << run->ErrorOutput().toStdString();
    EXPECT_EQ(run->StandardOutput().trimmed(), saved);
    TKV6LoggerDataSet readBack;
    QString text;
    TKV6InterfaceResult result = KV6Result::UnknownError;
    LoadDataSetFromJSONKVXFile(saved, PadDigestKeyTo32(GetDefaultDigestKeyText().trimmed()), false, text, result,
                               readBack, {});
    ASSERT_EQ(result, KV6Result::OK) << text.toStdString();
    EXPECT_EQ(readBack.Channels[0].Samples.size(), std::size_t(kSamples));
    logger->Stop();
}

// A script whose settings name a port where no logger answers is told which port it tried.
TEST_F(ProgramProcessTest, ALoggerThatDoesNotAnswerIsToldWithThePortTried)
{
    constexpr int kCOMNumber = 68;
    const auto logger = LoggerWithTrip(10, 5.0, 0.1, 3);
    ASSERT_TRUE(logger);
    logger->With([](sim::TJovSimFirmware& f) { f.SetSilent(true); });
    const QString settings = Path(QStringLiteral("silent.ini"));
    test::WriteFileBytes(settings, QStringLiteral("[General Options]\nCOM Port=%1\nLook for USB Reader=0\n\n"
                                                  "[Serial Ports]\nCOM%1=%2\n")
                                       .arg(kCOMNumber)
                                       .arg(logger->DevicePath())
                                       .toUtf8());
    auto run = Run(QStringLiteral("silent"));
    run->WithoutDisplay();
    run->Start({QStringLiteral("-Settings"), settings, QStringLiteral("/READ"), QStringLiteral("/EXIT")});
    ASSERT_TRUE(run->Ended()) << run->ErrorOutput().toStdString();
    EXPECT_EQ(run->ExitCode(), 1);
    const QString said = run->ErrorOutput();
    EXPECT_TRUE(said.contains(QStringLiteral("Error identifying logger (No response)"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Port tried: COM68 (%1)").arg(logger->DevicePath()))) << said.toStdString();
    logger->Stop();
}

// STOP with the pass phrase on the command line or in its environment variable: a protected logger
// of each family stops without asking, a wrong phrase is refused and the logger keeps logging; the
// phrase reaches no log or file.
TEST_F(ProgramProcessTest, StopWithTheCommandLinePassPhraseStopsAProtectedLogger)
{
    constexpr int kCOMNumber = 65;
    constexpr int kLogging = 2;
    constexpr int kStopped = 3;
    const QString phrase = QStringLiteral("Tundra81");
    struct TCase
    {
        const char* Name;
        sim::TSimModel Model;
        QString Given;
        int Mode;
        bool FromEnvironment = false;
    };
    const TCase cases[] = {
        {"Jov3a", sim::TSimModel::Jov3a, phrase, kStopped},
        {"Orvo", sim::TSimModel::Orvo, phrase, kStopped},
        {"Pavo", sim::TSimModel::Pavo, phrase, kStopped},
        {"Orvo, wrong phrase", sim::TSimModel::Orvo, QStringLiteral("Taiga81"), kLogging},
        {"Pavo, phrase from the environment", sim::TSimModel::Pavo, phrase, kStopped, true},
        {"Jov3a, wrong phrase from the environment", sim::TSimModel::Jov3a, QStringLiteral("Taiga81"), kLogging, true},
    };
    std::vector<sim::TSimLoggerSetup> loggers;
    for (const TCase& c : cases) {
        sim::TSimLoggerSetup setup;
        setup.model = c.Model;
        setup.trip = sim::SimWaveTrip(40, false, setup.serialNumber);
        setup.passPhrase = phrase;
        loggers.push_back(setup);
    }
    sim::TSimLine line(loggers);
    ASSERT_TRUE(line.Start());
    const QString settings = Path(QStringLiteral("protected.ini"));
    test::WriteFileBytes(settings, QStringLiteral("[General Options]\nCOM Port=%1\nLook for USB Reader=0\n\n"
                                                  "[Serial Ports]\nCOM%1=%2\n\n[Prompts]\nStopping=0\n")
                                       .arg(kCOMNumber)
                                       .arg(line.DevicePath())
                                       .toUtf8());
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.Name);
        line.Present(i);
        ASSERT_EQ(line.Mode(i), kLogging);
        auto run = Run(QStringLiteral("protected-%1").arg(i));
        QStringList arguments = {QStringLiteral("-Settings"), settings, QStringLiteral("/STOP"), QStringLiteral("/EXIT")};
        if (c.FromEnvironment)
            run->SetEnvironment(QString::fromLatin1(kPassPhraseVariable), c.Given);
        else
            arguments << QStringLiteral("/PASSWORD") << c.Given;
        run->Start(arguments);
        ASSERT_TRUE(run->Ended()) << run->StartupLog().toStdString();
        EXPECT_EQ(line.Mode(i), c.Mode) << run->ErrorOutput().toStdString();
        EXPECT_EQ(run->ErrorOutput().contains(QStringLiteral("Incorrect command-line passphrase")), c.Mode == kLogging)
            << run->ErrorOutput().toStdString();
        QString kept;
        QDirIterator files(run->DataHome(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext())
            kept += ReadText(files.next());
        // A refused phrase is in the event log too, naming the logger left as it was.
        EXPECT_EQ(kept.contains(QStringLiteral("Incorrect command-line passphrase for logger ")), c.Mode == kLogging)
            << kept.toStdString();
        const QString everything = run->ErrorOutput() + run->StartupLog() + kept;
        EXPECT_FALSE(everything.contains(c.Given.mid(2))) << everything.toStdString();
    }
    line.Stop();
}

// Without a display nobody can enter a pass phrase: each logger operation of the command line on a
// protected logger given none ends at once, says why and how to give it, and leaves the logger as
// it was.
TEST_F(ProgramProcessTest, WithoutADisplayAProtectedLoggerWithoutItsPhraseFailsAtOnce)
{
    constexpr int kCOMNumber = 66;
    constexpr int kStartDelay = 1; // a start needs no pass phrase
    constexpr int kLogging = 2;
    struct TCase
    {
        const char* Operation;
        bool Logging;
        int ExitCode;
        int Mode;
    };
    const TCase cases[] = {
        {"/STOP", true, 1, kLogging},
        {"/REUSE", true, 1, kLogging},
        {"/START", false, 0, kStartDelay},
    };
    std::vector<sim::TSimLoggerSetup> loggers;
    for (const TCase& c : cases) {
        sim::TSimLoggerSetup setup;
        setup.model = sim::TSimModel::Pavo;
        if (c.Logging)
            setup.trip = sim::SimWaveTrip(40, false, setup.serialNumber);
        setup.passPhrase = QStringLiteral("Tundra81");
        loggers.push_back(setup);
    }
    sim::TSimLine line(loggers);
    ASSERT_TRUE(line.Start());
    const QString settings = Path(QStringLiteral("unanswered.ini"));
    test::WriteFileBytes(settings, QStringLiteral("[General Options]\nCOM Port=%1\nLook for USB Reader=0\n\n"
                                                  "[Serial Ports]\nCOM%1=%2\n\n"
                                                  "[Prompts]\nStarting=0\nStopping=0\nReusing=0\n")
                                       .arg(kCOMNumber)
                                       .arg(line.DevicePath())
                                       .toUtf8());
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.Operation);
        line.Present(i);
        auto run = Run(QStringLiteral("unanswered-%1").arg(i));
        run->WithoutDisplay();
        run->Start({QStringLiteral("-Settings"), settings, QString::fromLatin1(c.Operation), QStringLiteral("/EXIT")});
        ASSERT_TRUE(run->Ended()) << run->ErrorOutput().toStdString();
        EXPECT_EQ(run->ExitCode(), c.ExitCode) << run->ErrorOutput().toStdString();
        EXPECT_EQ(line.Mode(i), c.Mode) << run->ErrorOutput().toStdString();
        EXPECT_EQ(run->ErrorOutput().contains(QString::fromLatin1(kPassPhraseVariable)), c.ExitCode != 0)
            << run->ErrorOutput().toStdString();
    }
    line.Stop();
}

// REUSE of a stopped logger whose trip was never read. Without a display the question whether to
// read it first takes its default answer, Yes, and the save dialog takes the name the save settings
// compose: the trip is kept in a data file before the logger is made ready for its next trip, in
// the data folder under the formatted name also with the save settings as they come.
TEST_F(ProgramProcessTest, ReuseFromTheCommandLineSavesTheTripAndReadiesTheLogger)
{
    constexpr int kCOMNumber = 62;
    constexpr int kReady = 0;
    constexpr int kSamples = 48;
    const auto portOf = [](const sim::TJovLoggerSimulator& logger) {
        return QStringLiteral("[General Options]\nCOM Port=%1\n\n[Serial Ports]\nCOM%1=%2\n\n")
            .arg(kCOMNumber)
            .arg(logger.DevicePath());
    };

    const auto first = LoggerWithTrip(kSamples, 3.0, 0.05, 3); // stopped
    ASSERT_TRUE(first);
    const QString plain = Path(QStringLiteral("reuse-plain.ini"));
    test::WriteFileBytes(plain, portOf(*first).toUtf8());
    auto plainRun = Run(QStringLiteral("reuse-plain"));
    plainRun->Start({QStringLiteral("-Settings"), plain, QStringLiteral("/REUSE"), QStringLiteral("/EXIT")});
    ASSERT_TRUE(plainRun->Finished()) << plainRun->StartupLog().toStdString();
    EXPECT_EQ(LoggerMode(*first), kReady) << plainRun->ErrorOutput().toStdString();
    EXPECT_TRUE(plainRun->ErrorOutput().contains(QStringLiteral("/reuse-plain/Documents/R")))
        << plainRun->ErrorOutput().toStdString();
    first->Stop();

    const auto logger = LoggerWithTrip(kSamples, 3.0, 0.05, 3); // stopped
    ASSERT_TRUE(logger);
    sim::TJovLoggerSimulator& jov = *logger;
    const auto mode = [&jov] { return LoggerMode(jov); };
    const QString settings = Path(QStringLiteral("reuse.ini"));
    test::WriteFileBytes(settings, (portOf(jov) + QStringLiteral("[Files]\nUseTheseSaveSettingsKVXFiles=1\n"
                                                                 "UseTheseSaveSettingsKVXFolder=1\n"))
                                       .toUtf8());
    auto run = Run(QStringLiteral("reuse"));
    run->Start({QStringLiteral("-Settings"), settings, QStringLiteral("/REUSE"), QStringLiteral("/EXIT")});
    ASSERT_TRUE(run->Finished()) << run->StartupLog().toStdString();
    EXPECT_EQ(mode(), kReady) << run->ErrorOutput().toStdString();
    const QString log = run->StartupLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Command-line parameter REUSE specified. Reusing logger")));
    EXPECT_FALSE(log.contains(QStringLiteral("Unable to carry out command-line functions"))) << log.toStdString();
    EXPECT_TRUE(run->ErrorOutput().contains(QStringLiteral("has not been recently read")));

    QStringList saved;
    QDirIterator files(run->DataHome(), {QStringLiteral("*.kvx")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        saved << files.next();
    ASSERT_EQ(saved.size(), 1) << run->ErrorOutput().toStdString();
    TKV6LoggerDataSet readBack;
    QString text;
    TKV6InterfaceResult result = KV6Result::UnknownError;
    LoadDataSetFromJSONKVXFile(saved.front(), PadDigestKeyTo32(GetDefaultDigestKeyText().trimmed()), false, text,
                               result, readBack, {});
    EXPECT_EQ(result, KV6Result::OK) << text.toStdString();
    EXPECT_EQ(readBack.Channels[0].Samples.size(), std::size_t(kSamples));
    jov.Stop();
}

// REUSE of a logger that took the command and then lost its answers: its information is read again,
// so a logger that is ready is no failure; one whose mode never comes back is told as possibly
// re-used, to be queried, never as a re-use that failed.
TEST_F(ProgramProcessTest, AReuseWhoseAnswersAreLostAfterwardsIsReadBack)
{
    constexpr int kCOMNumber = 69;
    constexpr int kReady = 0;
    struct TCase
    {
        const char* Name;
        std::size_t Lost;
        sim::TPacketSimFaultKind Kind;
        int ExitCode;
    };
    const TCase cases[] = {
        {"answers lost for a while", 3, sim::TPacketSimFaultKind::Silent, 0},
        {"answers garbled for a while", 4, sim::TPacketSimFaultKind::BadCRC, 0},
        {"answers lost for good", 1000, sim::TPacketSimFaultKind::Silent, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        sim::TSimLoggerSetup setup;
        setup.model = sim::TSimModel::Orvo;
        setup.trip = sim::SimWaveTrip(20, false, setup.serialNumber);
        setup.trip.stopped = true;
        // A re-use whose answer was lost may have been taken: the logger settles all the same.
        setup.pauses = sim::TSimPauses::Settles;
        setup.orvoFirmware = sim::kOrvoLastSettlingFirmware;
        sim::TSimLine line({setup});
        ASSERT_TRUE(line.Start());
        line.WithPacket(0, [&c](sim::TPacketSimFirmware& f) {
            f.Config().faultsAfterModeCommand.assign(c.Lost, sim::TPacketSimFault{c.Kind});
        });
        const QString settings = Path(QStringLiteral("reuse-lost.ini"));
        test::WriteFileBytes(settings, QStringLiteral("[General Options]\nCOM Port=%1\nLook for USB Reader=0\n\n"
                                                      "[Serial Ports]\nCOM%1=%2\n\n[Prompts]\nReusing=0\n")
                                           .arg(kCOMNumber)
                                           .arg(line.DevicePath())
                                           .toUtf8());
        auto run = Run(QStringLiteral("reuse-lost-%1").arg(c.ExitCode));
        run->WithoutDisplay();
        run->Start({QStringLiteral("-Settings"), settings, QStringLiteral("/REUSE"), QStringLiteral("/EXIT")});
        ASSERT_TRUE(run->Ended()) << run->ErrorOutput().toStdString();
        line.WithPacket(0, [](sim::TPacketSimFirmware& f) { f.Config().faultsAfterModeCommand.clear(); });
        const QString said = run->ErrorOutput();
        EXPECT_EQ(line.Mode(0), kReady) << said.toStdString();
        EXPECT_EQ(run->ExitCode(), c.ExitCode) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("Error reusing logger"))) << said.toStdString();
        EXPECT_EQ(said.contains(QStringLiteral(" may have been re-used")), c.ExitCode != 0) << said.toStdString();
        EXPECT_EQ(line.PausesMissed(), 0) << "the program left out a pause the logger needs";
        line.Stop();
    }
}

// With [Preferences] "Check for Logger on Startup" on, a command line whose error cancelled its
// actions lets the start-up query of the logger run; one with an action does not.
TEST_F(ProgramProcessTest, TheStartUpLoggerQueryRunsOnlyWhenNoActionRuns)
{
    constexpr int kCOMNumber = 64;
    const QString source = Path(QStringLiteral("queried.kvx"));
    ASSERT_TRUE(QFile::copy(test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx")), source));
    struct TCase
    {
        const char* Name;
        QStringList Arguments;
        bool Queried;
    };
    const TCase cases[] = {
        {"an action", {QStringLiteral("/OPEN"), source, QStringLiteral("/EXIT")}, false},
        {"an error", {QStringLiteral("/Unheard"), QStringLiteral("/EXIT")}, true},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        sim::TJovLoggerSimulator jov;
        ASSERT_TRUE(jov.Start());
        jov.With([](sim::TJovSimFirmware& f) { sim::JovSimProgramIdentity(f, {}); });
        const QString settings = Path(QStringLiteral("query-%1.ini").arg(++n));
        test::WriteFileBytes(settings, QStringLiteral("[General Options]\nCOM Port=%1\n\n[Serial Ports]\nCOM%1=%2\n\n"
                                                      "[Preferences]\nCheck for Logger on Startup=1\n")
                                           .arg(kCOMNumber)
                                           .arg(jov.DevicePath())
                                           .toUtf8());
        auto run = Run(QStringLiteral("query-%1").arg(n));
        run->Start(QStringList{QStringLiteral("-Settings"), settings} + c.Arguments);
        ASSERT_TRUE(run->Ended()) << run->StartupLog().toStdString();
        EXPECT_EQ(!jov.Pump().BytesFromComputer().empty(), c.Queried) << run->ErrorOutput().toStdString();
        jov.Stop();
    }
}

// The pass phrase, however it is joined to or separated from its option, reaches no log, no
// dialog (standard error without a display) and no file the run leaves behind.
TEST_F(ProgramProcessTest, ThePassPhraseNeverReachesALogADialogOrAFile)
{
    const QStringList forms[] = {
        {QStringLiteral("/PASSWORD=Sesame42")},
        {QStringLiteral("/PASSWORD:Sesame42")},
        {QStringLiteral("/PASSWORD,Sesame42")},
        {QStringLiteral("/PASSWORD'Sesame42'")},
        {QStringLiteral("-passwordSesame42")},
        {QStringLiteral("/PASSWORD"), QString(), QStringLiteral("Sesame42")},
        {QStringLiteral("/PASSWORD"), QStringLiteral("'Ses'ame42")},
    };
    int n = 0;
    for (const QStringList& form : forms) {
        SCOPED_TRACE(form.join(QLatin1Char(' ')).toStdString());
        auto run = Run(QStringLiteral("phrase-%1").arg(++n));
        const QString settings = Path(QStringLiteral("phrase-%1.ini").arg(n));
        run->Start(QStringList{QStringLiteral("-Settings"), settings} + form + QStringList{QStringLiteral("/EXIT")});
        ASSERT_TRUE(run->Ended()) << run->ErrorOutput().toStdString();
        QString everything = run->ErrorOutput() + ReadText(settings);
        QDirIterator files(run->DataHome(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext())
            everything += ReadText(files.next());
        EXPECT_TRUE(run->StartupLog().contains(QStringLiteral("Command line: -Settings")));
        // "ame42" also catches the tail of a phrase cut in two.
        EXPECT_FALSE(everything.contains(QStringLiteral("ame42"))) << everything.toStdString();
    }
}

TEST_F(ProgramProcessTest, WithoutADisplayACommandLineErrorEndsTheRunWithAFailure)
{
    for (const bool platformChosen : {false, true}) {
        SCOPED_TRACE(platformChosen ? "offscreen chosen" : "no platform chosen");
        auto run = Run(platformChosen ? QStringLiteral("chosen") : QStringLiteral("none"));
        if (!platformChosen)
            run->WithoutDisplay();
        run->Start({QStringLiteral("-Settings"), Path(QStringLiteral("error.ini")), QStringLiteral("/OPEN"),
                    Path(QStringLiteral("missing.kvx")), QStringLiteral("/EXIT")});
        ASSERT_TRUE(run->Ended()) << run->StartupLog().toStdString();
        EXPECT_NE(run->ExitCode(), 0);
        EXPECT_TRUE(run->ErrorOutput().contains(QStringLiteral("File not found: \"") + Path(QStringLiteral("missing.kvx"))))
            << run->ErrorOutput().toStdString();
    }
}

// A damaged settings file and previous files list are copied aside and told at start, before the
// exit writes them anew; the run is not held up by the telling.
TEST_F(ProgramProcessTest, DamagedSettingsAndPreviousFilesAreKeptAsideAndTold)
{
    auto run = Run(QStringLiteral("damaged"));
    const QString settings = Path(QStringLiteral("damaged.ini"));
    const QByteArray settingsBytes = "[Email]\r\nTo=qa@example.com\r\n[Printing]\r\nGraphHeight=1000000\r\nGraphHei";
    test::WriteFileBytes(settings, settingsBytes);
    const QString list = run->DataHome() + QStringLiteral("/Kelvanorix/KVW/KVW.pfl");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(list).path()));
    const QByteArray listBytes = "/data/trip.kvx,45000,1,2,3,4,0,0,0,0,0,1,2,1\r\n" + QByteArray(9 << 20, '\x9c');
    test::WriteFileBytes(list, listBytes);
    run->WithoutDisplay();
    run->Start({QStringLiteral("-Settings"), settings, QStringLiteral("/EXIT")});
    ASSERT_TRUE(run->Ended()) << run->ErrorOutput().toStdString();
    EXPECT_EQ(test::ReadFileBytes(settings + QStringLiteral(".damaged")), settingsBytes);
    EXPECT_EQ(test::ReadFileBytes(list + QStringLiteral(".damaged")), listBytes);
    const QString told = run->StartupLog() + run->ErrorOutput();
    EXPECT_TRUE(told.contains(QStringLiteral("The damaged file is kept as ") + settings + QStringLiteral(".damaged")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("The damaged file is kept as ") + list + QStringLiteral(".damaged")))
        << told.toStdString();
    IniFile written;
    ASSERT_TRUE(written.LoadFromFile(settings));
    EXPECT_EQ(written.Value(QStringLiteral("Email"), QStringLiteral("To")), QStringLiteral("qa@example.com"));
    EXPECT_EQ(written.Value(QStringLiteral("Printing"), QStringLiteral("GraphHeight")), QStringLiteral("100"));
    EXPECT_LT(QFileInfo(list).size(), 1024);
}

// Names are text in the program: one whose bytes are no UTF-8 would be saved or made under another
// name (its bad bytes read as U+FFFD), so it is refused with status 1 before anything is written.
TEST_F(ProgramProcessTest, NamesThatAreNoUTF8TextAreRefusedBeforeAnythingIsWritten)
{
    const QString work = Path(QStringLiteral("bytes"));
    const QString home = Path(QStringLiteral("bytes-home"));
    ASSERT_TRUE(QDir().mkpath(work) && QDir().mkpath(home));
    ASSERT_TRUE(QFile::copy(test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx")), work + QStringLiteral("/trip.kvx")));
    const QString replaced = QString(2, QChar::ReplacementCharacter);
    struct Case
    {
        const char* what;
        QString script; // the shell makes the bytes: a QProcess gives its arguments as text
        QString madeInstead;
    };
    const Case cases[] = {
        {"a file name to save", QStringLiteral("exec \"$0\" /OPEN trip.kvx /SAVE \"$(printf 'out\\351\\377.kvx')\" /EXIT"),
         work + QStringLiteral("/out") + replaced + QStringLiteral(".kvx")},
        {"a home folder",
         QStringLiteral("HOME=\"$PWD/$(printf 'home\\351\\377')\"; mkdir \"$HOME\"; export HOME; "
                        "unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME; exec \"$0\" /EXIT"),
         work + QStringLiteral("/home") + replaced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("HOME"), home);
        QProcess shell;
        shell.setProcessEnvironment(environment);
        shell.setWorkingDirectory(work);
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), c.script, QStringLiteral(KVW_PROGRAM_PATH)});
        ASSERT_TRUE(shell.waitForFinished());
        EXPECT_EQ(shell.exitCode(), 1);
        const QByteArray errors = shell.readAllStandardError();
        EXPECT_TRUE(errors.contains("is not UTF-8 text")) << errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(c.madeInstead));
        EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/Kelvanorix")));
    }
    // A name the temporary folder's clean-up cannot spell.
    ::rmdir((QFile::encodeName(work) + "/home\xe9\xff").constData());
}

// A save cut off in its last instant leaves a complete temporary beside the file; the next start
// removes those of the program's files and of the user's data folders, but not one that a running
// save still holds.
TEST_F(ProgramProcessTest, TheNextStartRemovesUnfinishedSavesAndKeepsOnesInProgress)
{
    auto run = Run(QStringLiteral("unfinished"));
    const QString data = run->DataHome() + QStringLiteral("/Kelvanorix/KVW/");
    const QString settingsFolder = Path(QStringLiteral("settings/"));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("Event Log")) && QDir().mkpath(settingsFolder));
    const QString userData = Path(QStringLiteral("trips/"));
    const QString reports = Path(QStringLiteral("reports/"));
    ASSERT_TRUE(QDir().mkpath(userData) && QDir().mkpath(reports));
    test::WriteFileBytes(settingsFolder + QStringLiteral("KVW.ini"),
                         ("[History]\r\nRecentFolders=" + userData + "\r\n[Preferences]\r\nSave PDF Files Folder=" +
                          reports + "\r\n")
                             .toUtf8());
    const QStringList stale = {settingsFolder + QStringLiteral(".KVW.ini.Ab12Cd.kvwtmp"),
                               data + QStringLiteral(".Web Save Queue.cfx.x9Y8z7.kvwtmp"),
                               data + QStringLiteral("Event Log/.KVW Event Log 260101000000.log.QQQQQQ.kvwtmp"),
                               userData + QStringLiteral(".trip.kvx.Tr1p00.kvwtmp"),
                               reports + QStringLiteral(".trip.pdf.Pdf000.kvwtmp")};
    for (const QString& name : stale)
        test::WriteFileBytes(name, "[Email Account]\r\nPassword=wrapped\r\n");
    const QStringList kept = {settingsFolder + QStringLiteral(".notes.txt.Ab12Cd.kvwtmp"),
                              settingsFolder + QStringLiteral("KVW.ini.backup")};
    for (const QString& name : kept)
        test::WriteFileBytes(name, "the user's");
    const QString inProgress = data + QStringLiteral(".Email Queue.cfx.Live01.kvwtmp");
    test::WriteFileBytes(inProgress, "being written");
    QFile held(inProgress);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(held.handle(), LOCK_EX), 0);

    run->Start({QStringLiteral("-Settings"), settingsFolder + QStringLiteral("KVW.ini"), QStringLiteral("/EXIT")});
    ASSERT_TRUE(run->Finished()) << run->ErrorOutput().toStdString();
    for (const QString& name : stale)
        EXPECT_FALSE(QFile::exists(name)) << name.toStdString();
    for (const QString& name : kept + QStringList{inProgress})
        EXPECT_TRUE(QFile::exists(name)) << name.toStdString();
    // Some go with the first save of their file, the others with the start's clean-up.
    EXPECT_TRUE(run->StartupLog().contains(QStringLiteral("Unfinished save files deleted = ")))
        << run->StartupLog().toStdString();
}

// Other local users read nothing of what the program keeps for its user.
TEST_F(ProgramProcessTest, TheProgramsFoldersAndLogsAreTheUsersAlone)
{
    auto run = Run(QStringLiteral("private"));
    run->Start({QStringLiteral("-Settings"), Path(QStringLiteral("private.ini")), QStringLiteral("/EXIT")});
    ASSERT_TRUE(run->Finished()) << run->ErrorOutput().toStdString();
    const QString data = run->DataHome() + QStringLiteral("/Kelvanorix");
    QStringList checked;
    QDirIterator entries(data, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QFileInfo info(path);
        if (!info.isDir() && !path.endsWith(QStringLiteral(".log")))
            continue;
        checked << path;
        EXPECT_EQ(test::FilePermissionBits(path), info.isDir() ? 0700u : 0600u) << path.toStdString();
    }
    EXPECT_EQ(test::FilePermissionBits(data), 0700u);
    EXPECT_TRUE(checked.filter(QStringLiteral("Startup Logs/KVW Startup Log")).size() == 1) << checked.join(u'|').toStdString();
    EXPECT_TRUE(checked.filter(QStringLiteral("Event Log/KVW Event Log")).size() == 1) << checked.join(u'|').toStdString();
    EXPECT_EQ(test::FilePermissionBits(Path(QStringLiteral("private.ini"))), 0600u);
}

} // namespace
} // namespace kvw
