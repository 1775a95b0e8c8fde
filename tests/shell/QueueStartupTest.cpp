// The job queues as the program reads them at start-up and saves them at exit, with files that
// are whole, cut short, damaged or unreadable.

#include "shell/KVWQueueStartup.h"

#include "foundation/ProgramFolders.h"
#include "foundation/ScriptedPresenter.h"

#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kvw {
namespace {

// Apart from the times, the same number gives the same job, so a test can build the expected job
// again instead of keeping the one that was saved.
std::shared_ptr<TQueuedSMTPEmailJob> EmailJob(int number)
{
    auto job = std::make_shared<TQueuedSMTPEmailJob>();
    job->Name = QStringLiteral("Job %1. Trip report").arg(number);
    // A day has 1440 minutes, so job 3 is dated three minutes back.
    job->QueuedTime = QueueNow() - number / 1440.0;
    job->DueTime = job->QueuedTime;
    job->MaxAttempts = 3;
    job->SetState(TQueuedJobState::Waiting);
    // The markup characters here and the line break in the body have to come back unchanged from
    // the file; the test of damaged files compares both fields.
    job->FromName = QStringLiteral("Ann <&> Smith");
    job->FromAddress = QStringLiteral("ann@example.com");
    job->Recipients = QStringLiteral("bob@example.com");
    job->Subject = QStringLiteral("Trip %1").arg(number);
    job->Body = QStringLiteral("Line one\r\nLine two");
    return job;
}

// Saves three jobs once and keeps the bytes in Whole, from which the tests cut or spoil their own
// versions. File() is a queue file of the test's own, apart from the one the program's start-up
// code reads.
class QueueStartupTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Data.isValid());
        qputenv("XDG_DATA_HOME", Data.path().toUtf8());
        // The variable has to be set first, because the queue file name is worked out from it.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(GetEmailQueueFileName()).path()));
        for (int i = 1; i <= 3; ++i)
            Written.AppendLoaded(EmailJob(i));
        ASSERT_TRUE(SaveQueueFile(Written, File()));
        Whole = test::ReadFileBytes(File());
    }
    void TearDown() override
    {
        // These queues outlive a test, and ReadJobQueuesAtStartup fills them, so they are emptied
        // to keep one test's jobs out of the next one's counts.
        SMTPEmailJobQueue().DeleteAllJobs();
        WebSaveJobQueue().DeleteAllJobs();
        WebTransactionJobQueue().DeleteAllJobs();
        qunsetenv("XDG_DATA_HOME");
    }
    QString File() const { return Data.filePath(QStringLiteral("queue.cfx")); }
    // The byte where the named job's record starts.
    qsizetype RecordStart(int number) const { return Whole.indexOf(QStringLiteral("Job %1.").arg(number).toUtf8()); }

    QTemporaryDir Data;
    TSMTPEmailJobQueue Written;
    QByteArray Whole;
};

// Reads five versions of the same file and checks which jobs come back, how many are reported lost
// and whether the original bytes are kept aside.
TEST_F(QueueStartupTest, WholeCutShortAndDamagedFilesGiveUpOnlyTheUnreadableJobs)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        std::vector<int> loaded;  // job numbers
        int lost;
        bool damaged;
    };
    QByteArray corrupted = Whole;
    // "Job 2" is five bytes long, so the markup lands just before the full stop and the name reads
    // "Job 2<&. Trip report". Only that record becomes unreadable; job 3 after it must still load.
    corrupted.insert(RecordStart(2) + 5, "<&");
    // Lost counts records that were begun but could not be read. The name "Job 3. Trip report" has
    // 18 bytes, so a cut at 20 falls just behind it and one job is lost. A cut at the line end
    // after job 2 leaves no trace of job 3: nothing is counted as lost, yet the file is damaged.
    const Case cases[] = {
        {"whole", Whole, {1, 2, 3}, 0, false},
        {"cut inside the third record", Whole.left(RecordStart(3) + 20), {1, 2}, 1, true},
        {"cut after a whole record", Whole.left(Whole.indexOf('\n', RecordStart(2)) + 1), {1, 2}, 0, true},
        {"markup inside the second record", corrupted, {1, 3}, 1, true},
        {"not a queue file at all", QByteArray("\x01\x02garbage"), {}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteFileBytes(File(), c.bytes);
        // A copy kept by the case before must not pass for this one's.
        QFile::remove(File() + QStringLiteral(".damaged"));
        TSMTPEmailJobQueue queue;
        const TQueueFileReading reading = ReadQueueFileSalvaging(queue, File());
        EXPECT_EQ(reading.Damaged, c.damaged);
        EXPECT_EQ(reading.Lost, c.lost);
        // Fatal, because the loop below uses the queue's index to look up the job number in
        // c.loaded.
        ASSERT_EQ(queue.Count(), static_cast<int>(c.loaded.size()));
        for (int i = 0; i < queue.Count(); ++i) {
            const TQueuedSMTPEmailJob& job = *queue.Item(i);
            // The times are left out of the comparison, since this job is dated from a later
            // moment than the saved one.
            const auto expectedJob = EmailJob(c.loaded[static_cast<std::size_t>(i)]);
            const TQueuedSMTPEmailJob& expected = *expectedJob;
            EXPECT_EQ(job.Name, expected.Name);
            EXPECT_EQ(job.FromName, expected.FromName);
            EXPECT_EQ(job.Body, expected.Body);
            EXPECT_EQ(job.MaxAttempts, 3);
        }
        if (c.damaged) {
            ASSERT_FALSE(reading.KeptAs.isEmpty());
            // The kept copy holds the bytes as they were found, not the recovered jobs.
            EXPECT_EQ(test::ReadFileBytes(reading.KeptAs), c.bytes);
        }
    }
}

// A missing file is no error, while one that exists but cannot be opened is. A folder under the
// file's name gives the second case without depending on the user's permissions.
TEST_F(QueueStartupTest, MissingAndUnreadableFiles)
{
    TSMTPEmailJobQueue queue;
    EXPECT_FALSE(ReadQueueFileSalvaging(queue, Data.filePath(QStringLiteral("none.cfx"))).Unreadable);
    const QString folder = Data.filePath(QStringLiteral("folder.cfx"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const TQueueFileReading reading = ReadQueueFileSalvaging(queue, folder);
    EXPECT_TRUE(reading.Unreadable);
    EXPECT_EQ(queue.Count(), 0);
}

// Takes the damaged file through a whole session: start-up recovers two jobs and tells the user,
// exit writes them back, and a second reading finds a sound file.
TEST_F(QueueStartupTest, StartUpTellsOfADamagedFileAndTheExitSavesWhatWasRecovered)
{
    TScriptedPresenter presenter;
    // The cut falls inside the third record, which gives the 2 read and 1 lost in the message.
    test::WriteFileBytes(GetEmailQueueFileName(), Whole.left(RecordStart(3) + 20));
    ReadJobQueuesAtStartup();
    EXPECT_EQ(SMTPEmailJobQueue().Count(), 2);
    ASSERT_EQ(presenter.Requests.size(), 1u);
    EXPECT_TRUE(presenter.Requests[0].Text.contains(QStringLiteral("2 jobs were read from it and 1 could not be read")));
    EXPECT_TRUE(presenter.Requests[0].Text.contains(GetEmailQueueFileName() + QStringLiteral(".damaged")));

    // The returned list names the queues that could not be saved, so empty means success.
    EXPECT_TRUE(SaveJobQueuesAtExit().isEmpty());
    TSMTPEmailJobQueue reread;
    const TQueueFileReading reading = ReadQueueFileSalvaging(reread, GetEmailQueueFileName());
    EXPECT_FALSE(reading.Damaged);
    EXPECT_EQ(reread.Count(), 2);
}

// Saving after a failed read would replace jobs nobody has seen with an empty queue. The web save
// queue must therefore be reported as failed at exit and its path left as it was.
TEST_F(QueueStartupTest, AnUnreadableFileIsToldAndNeverSavedOver)
{
    TScriptedPresenter presenter;
    ASSERT_TRUE(QDir().mkpath(GetWebSaveQueueFileName()));
    ReadJobQueuesAtStartup();
    ASSERT_EQ(presenter.Requests.size(), 1u);
    EXPECT_TRUE(presenter.Requests[0].Text.startsWith(QStringLiteral("Unable to read the web save queue file")));
    const QStringList failed = SaveJobQueuesAtExit();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].startsWith(QStringLiteral("web save queue")));
    EXPECT_TRUE(QFileInfo(GetWebSaveQueueFileName()).isDir());
    // One queue's failure does not hold back the others: the email queue file is still written.
    EXPECT_TRUE(QFileInfo(GetEmailQueueFileName()).isFile());
}

}  // namespace
}  // namespace kvw
