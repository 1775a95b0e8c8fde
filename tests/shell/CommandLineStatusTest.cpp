// The built program as a script meets it: what it says on standard error and the status it ends
// with, when the command line is refused, when a signal ends the run and when its settings file or
// a save is refused.

#include "shell/ProgramRunFixture.h"
#include "support/Deadline.h"
#include "support/PlantedFiles.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvw {
namespace {

using test::TextOfFiles;

class CommandLineStatusTest : public test::ProgramRunFixture
{
protected:
    // A platform with a screen of its own (served over VNC on a free loopback port): the program
    // counts it as a display, so its dialogs wait for a click.
    void WithADisplay()
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        SetEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("vnc:size=1024x600:port=%1").arg(port));
    }

    QString StartupLog() const { return TextOfFiles(Home(), QStringLiteral("KVW Startup Log*.log")); }
    // A run that has ended writes no more: the wait ends with it.
    bool WaitForStartupLine(const QString& line)
    {
        test::HoldsWhileProgressing(
            [&] { return StartupLog().contains(line) || Process.state() == QProcess::NotRunning; },
            [this] { return Progress(); }, test::kQuietLimit, [this] { Process.waitForFinished(50); });
        return StartupLog().contains(line);
    }
    QString Trip(const QString& name)
    {
        const QString path = Path(name);
        EXPECT_TRUE(QFile::copy(test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx")), path));
        return path;
    }

};

// A switch the program does not know is refused by name with status 1, with or without a display,
// never taken for a start that needs a display.
TEST_F(CommandLineStatusTest, AnUnknownSwitchIsRefusedByName)
{
    struct TCase
    {
        const char* Name;
        QStringList Arguments;
    };
    const TCase cases[] = {
        {"alone", {QStringLiteral("/FROB")}},
        {"with an exit", {QStringLiteral("/FROB"), QStringLiteral("/EXIT")}},
        {"after a developer switch it needs", {QStringLiteral("-Debug")}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FErrors.clear();
        WithoutDisplay();
        Start(QStringList{QStringLiteral("-Settings"), Path(QStringLiteral("frob.ini"))} + c.Arguments);
        EXPECT_EQ(Status(), 1) << Errors().toStdString();
        const QString option = c.Arguments.front().mid(1).toUpper();
        EXPECT_TRUE(Errors().contains(QStringLiteral("Unknown command option : /") + option)) << Errors().toStdString();
        EXPECT_FALSE(Errors().contains(QStringLiteral("needs a display"))) << Errors().toStdString();
    }
}

// A plain start without a display says how to run actions with the name the user typed.
TEST_F(CommandLineStatusTest, TheNoDisplayMessageNamesTheProgramAsStarted)
{
    WithoutDisplay();
    Start({});
    EXPECT_EQ(Status(), 2);
    EXPECT_TRUE(Errors().contains(QStringLiteral("\n  %1 trip1.kvx trip2.kvx /EXIT\n").arg(QStringLiteral(KVW_PROGRAM_PATH))))
        << Errors().toStdString();

    FErrors.clear();
    SetEnvironment(QStringLiteral("KELVANORIX_STARTED_AS"), QStringLiteral("scripts/run"));
    Start({});
    EXPECT_EQ(Status(), 2);
    EXPECT_TRUE(Errors().contains(QStringLiteral("\n  scripts/run -Settings /path/to/KVW.ini /OPEN trip.kvx")))
        << Errors().toStdString();
}

// With a display the refused command line leaves the window open for the user, and a question
// waits for a click; a signal that ends such a run, or one whose actions are not done, never ends
// it with success.
TEST_F(CommandLineStatusTest, ARunEndedBySignalBeforeItsActionsWereDoneIsNoSuccess)
{
    for (int i = 0; i < 11; ++i)
        Trip(QStringLiteral("many %1.kvx").arg(i));
    struct TCase
    {
        const char* Name;
        QStringList Arguments;
        QString Waiting; // the start-up log line after which the question comes with no event in between
    };
    const TCase cases[] = {
        {"refused", {QStringLiteral("/BOGUS"), QStringLiteral("/EXIT")}, QStringLiteral("Command-line error: ")},
        {"asked whether to open eleven files",
         {Path(QStringLiteral("many*.kvx")), QStringLiteral("/EXIT")},
         QStringLiteral("Processing command-line parameters")},
    };
    // A first start tells that the help is missing, once; the runs below start without that message.
    WithoutDisplay();
    Start({QStringLiteral("-Settings"), Path(QStringLiteral("signal.ini")), QStringLiteral("/EXIT")});
    ASSERT_NE(Status(), -1);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WithADisplay();
        Start(QStringList{QStringLiteral("-NoSplash"), QStringLiteral("-NoInstallWarning"), QStringLiteral("-Settings"),
                          Path(QStringLiteral("signal.ini"))} +
              c.Arguments);
        const qsizetype before = StartupLog().count(c.Waiting);
        test::HoldsWhileProgressing(
            [&] { return StartupLog().count(c.Waiting) > before || Process.state() == QProcess::NotRunning; },
            [this] { return Progress(); }, test::kQuietLimit, [this] { Process.waitForFinished(50); });
        ASSERT_GT(StartupLog().count(c.Waiting), before) << StartupLog().toStdString() << Errors().toStdString();
        EXPECT_FALSE(Process.waitForFinished(300)) << "a question waits for its click";
        Process.terminate();
        EXPECT_EQ(Status(), 1) << StartupLog().toStdString();
    }
}

// A settings file its owner made read-only is kept as it is and told once in the event log; its
// last line without a line end is read as it stands. The run's status follows its actions.
TEST_F(CommandLineStatusTest, AReadOnlySettingsFileIsKeptAndTheRunSucceeds)
{
    const QString settings = Path(QStringLiteral("kept.ini"));
    const QByteArray bytes = "[Email]\r\nTo=qa@example.com\r\n[Preferences]\r\nTop=3";
    test::WriteFileBytes(settings, bytes);
    ASSERT_EQ(::chmod(QFile::encodeName(settings).constData(), 0444), 0);
    WithoutDisplay();
    Start({QStringLiteral("-Settings"), settings, QStringLiteral("/OPEN"), Trip(QStringLiteral("trip.kvx")),
           QStringLiteral("/EXIT")});
    EXPECT_EQ(Status(), 0) << Errors().toStdString();
    EXPECT_EQ(test::ReadFileBytes(settings), bytes);
    EXPECT_FALSE(QFile::exists(settings + QStringLiteral(".damaged")));
    EXPECT_FALSE(Errors().contains(QStringLiteral("could not save"))) << Errors().toStdString();
    EXPECT_EQ(EventLog().count(QStringLiteral("Settings file is read-only")), 1) << EventLog().toStdString();
}

// Each refusal names its file or setting and the real reason.
TEST_F(CommandLineStatusTest, RefusalsNameTheFileAndTheReason)
{
    const QString shared = Path(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared) && QDir().mkpath(Path(QStringLiteral("elsewhere"))));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString link = shared + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("elsewhere")), link));
    const QString big = Path(QStringLiteral("big.ini"));
    test::WriteFileBytes(big, "[Preferences]\r\n" + QByteArray(20 << 20, ';'));
    const QString plainOff = Path(QStringLiteral("plain-off.ini"));
    test::WriteFileBytes(plainOff, "[Files]\r\nLocalFilesSaveAsPlainText=0\r\n");
    const QString lockedFolder = Path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(lockedFolder));
    test::WriteFileBytes(lockedFolder + QStringLiteral("/KVW.ini"), "[Preferences]\r\nTop=3\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(lockedFolder).constData(), 0555), 0);
    const QString trip = Trip(QStringLiteral("trip.kvx"));
    struct TCase
    {
        const char* Name;
        QStringList Arguments;
        int Status;
        QStringList Told;
        QStringList Untold = {};
    };
    const TCase cases[] = {
        {"a save through a link in a shared folder",
         {QStringLiteral("/OPEN"), trip, QStringLiteral("/SAVE"), link + QStringLiteral("/out.kvx"), QStringLiteral("/EXIT")},
         1,
         {QStringLiteral("Not following the link ") + link},
         {QStringLiteral("(Error creating folder)")}},
        {"a save the settings refuse",
         {QStringLiteral("-Settings"), plainOff, QStringLiteral("/OPEN"), trip, QStringLiteral("/SAVE"),
          Path(QStringLiteral("out.kvx")), QStringLiteral("/EXIT")},
         1,
         {QStringLiteral("[Files] LocalFilesSaveAsPlainText")},
         {QStringLiteral("(File format not implemented)")}},
        {"a settings file too large to read",
         {QStringLiteral("-Settings"), big, QStringLiteral("/EXIT")},
         1,
         {QStringLiteral("File too large: ") + big},
         {QStringLiteral("Another application")}},
        {"settings that cannot be saved at the exit",
         {QStringLiteral("-Settings"), lockedFolder + QStringLiteral("/KVW.ini"), QStringLiteral("/EXIT")},
         1,
         {QStringLiteral("could not save, while closing"), QStringLiteral("The folder %1 is read-only").arg(lockedFolder)}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FErrors.clear();
        QDir(Home()).removeRecursively();
        WithoutDisplay();
        Start(c.Arguments);
        EXPECT_EQ(Status(), c.Status) << Errors().toStdString();
        for (const QString& part : c.Told)
            EXPECT_TRUE(Errors().contains(part)) << part.toStdString() << " in " << Errors().toStdString();
        for (const QString& part : c.Untold)
            EXPECT_FALSE(Errors().contains(part)) << part.toStdString() << " in " << Errors().toStdString();
    }
    ::chmod(QFile::encodeName(lockedFolder).constData(), 0755);
}

// With no runtime folder, a home it cannot write and another user holding its name in the shared
// temporary folder, the program has nowhere for its single-instance lock: a second start runs
// beside the first, and each says so on standard error and in the event log.
TEST_F(CommandLineStatusTest, SingleInstanceProtectionThatIsOffIsTold)
{
    const QString shared = Path(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString taken = shared + QStringLiteral("/kelvanorix-") + QString::number(::geteuid());
    ASSERT_TRUE(QDir().mkdir(taken));
    if (!test::GiveToOtherUser(taken))
        GTEST_SKIP() << "handing a folder to another user needs root";
    if (QFileInfo::exists(QStringLiteral("/run/user/%1").arg(::geteuid())))
        GTEST_SKIP() << "this user has a login runtime folder";
    // A cache folder under a file cannot be made, as in a home the user cannot write.
    test::WriteFileBytes(Path(QStringLiteral("not-a-folder")), "x");
    SetEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), QString());
    SetEnvironment(QStringLiteral("TMPDIR"), shared);
    SetEnvironment(QStringLiteral("XDG_CACHE_HOME"), Path(QStringLiteral("not-a-folder/cache")));

    Start({QStringLiteral("-Settings"), Path(QStringLiteral("first.ini"))});
    ASSERT_TRUE(WaitForStartupLine(QStringLiteral("Application.Run"))) << StartupLog().toStdString();
    QProcess second;
    second.setProcessEnvironment(Process.processEnvironment());
    second.setProgram(Process.program());
    second.setArguments({QStringLiteral("-Settings"), Path(QStringLiteral("second.ini")), QStringLiteral("/EXIT")});
    second.start();
    ASSERT_TRUE(test::EndsWhileProgressing(second, [&] { return Progress() + second.bytesAvailable(); }));
    EXPECT_EQ(second.exitCode(), 0);
    const QString told = QStringLiteral("Single-instance protection is off");
    EXPECT_TRUE(QString::fromLocal8Bit(second.readAllStandardError()).contains(told));
    EXPECT_TRUE(Errors().contains(told)) << Errors().toStdString();
    Process.terminate();
    EXPECT_EQ(Status(), 0);
    EXPECT_EQ(EventLog().count(told), 2) << EventLog().toStdString();
}

} // namespace
} // namespace kvw
