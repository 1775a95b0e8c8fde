/*
 * Checks what reaches the disk and the report dialog when a user asks for a report, an exception
 * goes unhandled or a fatal signal strikes, and how the deliberate faults surface. The fixture
 * moves the data home and program folder below one temporary folder and puts a recording callback
 * in place of the report dialog, so tests compare the recorded requests with the files in the
 * error log folder. Signals are raised in a forked child, since they end the process, and the
 * parent reads the crash file afterwards.
 */
#include "shell/ExceptionReports.h"

#include "foundation/ExceptionRecorder.h"
#include "foundation/ProgramFolders.h"
#include "shell/DeveloperFaultTests.h"

#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace kvw {
namespace {

// The user's data folder (where the error logs go) and the program folder below one temporary folder.
class ExceptionReportsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        OldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", Root.filePath(QStringLiteral("data")).toUtf8());
        ProgramFolderOptions().ExeFolder = Root.filePath(QStringLiteral("program"));
        // The callback holds this fixture's address, so TearDown has to remove it before the
        // fixture is destroyed. It copies both arguments, as the tests look at them after the
        // reporting call has returned.
        SetReportDialogPresenter([this](TDiagnosticsReport& report, const TReportDialogRequest& request) {
            Shown.push_back(request);
            ShownReports.push_back(report);
            // A real preview file is written here; without it, the later check that the preview is
            // gone would pass for nothing.
            QDir().mkpath(QFileInfo(request.previewFileName).path());
            test::WriteFileBytes(request.previewFileName, "preview");
        });
    }

    void TearDown() override
    {
        SetReportDialogPresenter({});
        SetReportConfirmation({});
        ProgramFolderOptions() = {};
        qputenv("XDG_DATA_HOME", OldDataHome);
    }

    QStringList ErrorLogFiles() const
    {
        // Sorting by name puts a report's .log before the .zip of the same base name, so the tests
        // can take index 0 as the log. A folder that does not exist gives an empty list.
        return QDir(GetErrorLogsFolder()).entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir Root;
    QByteArray OldDataHome;
    std::vector<TReportDialogRequest> Shown;
    std::vector<TDiagnosticsReport> ShownReports;
};

TEST_F(ExceptionReportsTest, DeclinedUserReportWritesNothing)
{
    QString asked;
    SetReportConfirmation([&](const QString& text, int) {
        asked = text;
        return false;
    });
    UserReport();
    EXPECT_TRUE(asked.startsWith(QStringLiteral("You have requested that a diagnostics report be sent")));
    EXPECT_TRUE(ErrorLogFiles().isEmpty());
    EXPECT_TRUE(Shown.empty());
}

TEST_F(ExceptionReportsTest, UserReportWritesLogAndArchiveAndDeletesThePreview)
{
    // Only help context 1355 is accepted. Under another one the report counts as declined, and the
    // file count below fails.
    SetReportConfirmation([](const QString&, int helpContext) { return helpContext == 1355; });
    UserReport();
    const QStringList files = ErrorLogFiles();
    ASSERT_EQ(files.size(), 2) << files.join(u',').toStdString();
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("KVW Diagnostics Report ")));
    EXPECT_TRUE(files[0].endsWith(QStringLiteral(".log")));
    // completeBaseName cuts only the last suffix, so dots elsewhere in the log's name would
    // survive the comparison.
    EXPECT_EQ(files[1], QFileInfo(files[0]).completeBaseName() + QStringLiteral(".zip"));
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_FALSE(Shown[0].isException);
    EXPECT_EQ(Shown[0].caption, QStringLiteral("Send Diagnostics Report"));
    EXPECT_EQ(Shown[0].applicationName, QStringLiteral("KVW Retail"));
    EXPECT_FALSE(QFile::exists(Shown[0].previewFileName));
    // The report's own log is among its attachments, after the settings files and the protocol log.
    const auto& attachments = ShownReports[0].attachments;
    // Fatal on a mismatch, because the lines below index up to 5.
    ASSERT_EQ(attachments.size(), 6u);
    EXPECT_EQ(attachments[0].sendAs, QStringLiteral("kvw (program folder).ini"));
    EXPECT_EQ(attachments[3].sendAs, QStringLiteral("kvw (commondocs folder).ini"));
    EXPECT_EQ(attachments[5].sendAs, files[0]);
    EXPECT_TRUE(ShownReports[0].text.contains(QStringLiteral("User requested diagnostics report")));
}

TEST_F(ExceptionReportsTest, UnhandledExceptionIsCountedReportedAndKeepsItsStack)
{
    // The count belongs to the process and not to the fixture, so only its growth is compared.
    const unsigned before = ExceptionReportCount();
    ASSERT_TRUE(HandleUnhandledException(QStringLiteral("vector::_M_range_check")));
    EXPECT_EQ(ExceptionReportCount(), before + 1);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_TRUE(Shown[0].isException);
    EXPECT_EQ(Shown[0].caption, QStringLiteral("Program Error"));
    EXPECT_EQ(Shown[0].helpButtonContext, 1354);
    EXPECT_EQ(Shown[0].errorHelpContext, 1356);
    EXPECT_FALSE(LastStackTrace().isEmpty());
    const QStringList files = ErrorLogFiles();
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("KVW Exception Report ")));
    const QByteArray log = test::ReadFileBytes(QDir(GetErrorLogsFolder()).filePath(files[0]));
    EXPECT_TRUE(log.contains("vector::_M_range_check"));
}

TEST_F(ExceptionReportsTest, FatalSignalsLeaveACrashFileForTheNextStart)
{
    // The rounds share one folder, so each must take its crash file away before the next signal is
    // raised.
    for (const int signalNumber : {SIGSEGV, SIGABRT, SIGFPE}) {
        const QString folder = Root.filePath(QStringLiteral("crash"));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit or the signal and must not return into the test runner,
        // which would run the remaining tests twice. Codes 3 and 4 tell a failed installation from
        // a signal that did not kill; on Linux the parent prints them as status 768 and 1024.
        if (child == 0) {
            if (!InstallCrashSignalHandlers(folder))
                _exit(3);
            raise(signalNumber);
            _exit(4);
        }
        int status = 0;
        // Waiting for the child's end also ensures that the crash file is no longer being written
        // when it is read.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << signalNumber << " status " << status;
        // The handler must let the process die of the original signal, not of an exit or another
        // signal.
        EXPECT_EQ(WTERMSIG(status), signalNumber);
        const QString text = TakePendingCrashReport(folder);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Fatal signal %1\n").arg(signalNumber))) << text.toStdString();
        // One line break belongs to the heading, so at least two more must follow it.
        EXPECT_GT(text.count(u'\n'), 2);  // the stack follows
        EXPECT_FALSE(QFile::exists(CrashFileName(folder)));
        // Taking the report consumes it, so a second call finds nothing.
        EXPECT_TRUE(TakePendingCrashReport(folder).isEmpty());
    }
}

TEST(DeveloperFaultTests, EachFaultTakesItsPath)
{
    EXPECT_THROW(ForceUntrappedException(), std::out_of_range);
    EXPECT_THROW(
        {
            try {
                ForceRaiseException();
            } catch (const std::runtime_error& e) {
                // The message is checked inside, then the exception is rethrown so that the outer
                // macro can check its type.
                EXPECT_STREQ(e.what(), "Forced raise of exception");
                throw;
            }
        },
        std::runtime_error);
    const int32_t before = LastHandledException().count;
    EXPECT_NO_THROW(ForceTrappedException());
    EXPECT_EQ(LastHandledException().count, before + 1);
    EXPECT_EQ(LastHandledException().routine, QStringLiteral("ForceTrappedException"));
}

}  // namespace
}  // namespace kvw
