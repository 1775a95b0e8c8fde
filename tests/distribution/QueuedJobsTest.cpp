/*
 * Checks the job queues for e-mails, web saves and web transactions: choosing the next job,
 * changing states, writing and reading records and queue files, repair at start-up, and purging
 * old jobs with their files. The fixtures replace the queue clock with a variable, so due times
 * and ages count from a known moment. Jobs mostly enter through AppendLoaded, which keeps their
 * state and times, whereas AddJob resets them. States are compared as the raw numbers stored in
 * the records: 1 waiting, 2 waiting for retry, 3 paused, 4 executing, 5 finished and 7 marked for
 * deletion.
 */
#include "distribution/QueuedJobs.h"

#include "foundation/DateTimeValue.h"
#include "foundation/FileUtilities.h"
#include "foundation/ProgramFolders.h"
#include "foundation/XMLConfigurationFiles.h"
#include "../support/ScopedLocale.h"
#include "../support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kvw {
namespace {

// The half day is exact in binary, so times derived from it by whole days can be compared for
// equality.
constexpr TDateTime kNow = 45292.5;  // 2024-01-01 12:00

// Most tests use this fixture under the alias QueuedJobs, which also becomes their suite name;
// QueuedJobsAtHome extends it with real folders.
class QueueClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The function reads the member at each call, so a test moves the time just by assigning
        // to now.
        SetQueueClock([this] { return now; });
    }
    // The installed function holds a pointer to this fixture object, so it must be removed before
    // the object goes, or a later queue call would read freed memory.
    void TearDown() override { SetQueueClock({}); }

    TDateTime now = kNow;
};

// The state is written straight into the field, so a test can start from any number without going
// through the queue's transitions. QueuedTime is not set here; tests that purge by age must set it
// themselves.
template <typename Job>
std::shared_ptr<Job> MakeJob(uint8_t state, TDateTime due, const QString& name = {})
{
    auto job = std::make_shared<Job>();
    job->Name = name;
    job->State = state;
    job->DueTime = due;
    return job;
}

using QueuedJobs = QueueClock;

TEST_F(QueuedJobs, NextDueJobTakesTheNewestWaitingJobDueStrictlyBeforeNow)
{
    struct Case {
        const char* what;
        std::vector<std::pair<uint8_t, TDateTime>> jobs;  // state, due time
        int expected;                                     // index, -1 none
    };
    // In the second case the newer job is due at exactly kNow, so the search passes over it and
    // takes index 0. The first case has two equal jobs, and the one appended last wins.
    const Case cases[] = {
        {"two due jobs: the later queued first", {{1, kNow - 1}, {2, kNow - 1}}, 1},
        {"due exactly now is not due", {{1, kNow - 1}, {1, kNow}}, 0},
        {"paused, executing and finished are skipped", {{3, kNow - 1}, {4, kNow - 1}, {5, kNow - 1}}, -1},
        {"never-started state Unknown is skipped", {{0, kNow - 1}}, -1},
        {"empty queue", {}, -1},
    };
    for (const Case& c : cases) {
        TWebSaveJobQueue queue;
        for (const auto& [state, due] : c.jobs)
            queue.AppendLoaded(MakeJob<TQueuedWebSaveJob>(state, due));
        const auto next = queue.NextDueJob();
        // The job is recognised by its address, since two jobs of a case can be equal in all their
        // fields. No due job gives a null pointer, which is mapped to -1.
        EXPECT_EQ(next ? queue.IndexOf(next.get()) : -1, c.expected) << c.what;
    }
}

TEST_F(QueuedJobs, AddJobResetsSchedulingAndPauseResumeFollowAttempts)
{
    TSMTPEmailJobQueue queue;
    // The job starts as finished, with attempts and an old result, to show that adding it makes it
    // new again: waiting, no attempts, no result, and both queued and due now. The queue shares
    // the object, so changes are visible through this pointer.
    auto job = MakeJob<TQueuedSMTPEmailJob>(5, 0);
    job->Attempts = 3;
    job->Result = 3;
    job->ResultDetail = QStringLiteral("old");
    queue.AddJob(job);
    EXPECT_EQ(job->State, 1);
    EXPECT_EQ(job->Attempts, 0);
    EXPECT_EQ(job->Result, 0);
    EXPECT_TRUE(job->ResultDetail.isEmpty());
    EXPECT_EQ(job->QueuedTime, kNow);
    EXPECT_EQ(job->DueTime, kNow);

    struct Case {
        int attempts;
        uint8_t resumedState;
    };
    // Attempts decides where a resumed job goes: with 0 it returns to state 1, and with 2 it
    // returns to state 2, waiting for retry. Resuming also clears the result.
    for (const Case c : {Case{0, 1}, Case{2, 2}}) {
        job->Attempts = c.attempts;
        // Each pass needs a waiting state first, because PauseJob leaves other states alone.
        job->SetState(TQueuedJobState::WaitingForRetry);
        queue.PauseJob(0);
        EXPECT_EQ(job->State, 3);
        job->Result = 3;
        queue.ResumeJob(0);
        EXPECT_EQ(job->State, c.resumedState) << c.attempts;
        EXPECT_EQ(job->Result, 0);
    }
    job->SetState(TQueuedJobState::Executing);
    queue.PauseJob(0);
    EXPECT_EQ(job->State, 4) << "only waiting jobs pause";
    queue.PauseJob(7);  // outside the list: nothing
    // Marking changes only the state and leaves the job in the list. Removal takes DeleteJob with
    // a valid index; index 5 is ignored, so the count stays 1 until index 0 is deleted.
    queue.MarkJobDeleting(0);
    EXPECT_EQ(job->State, 7);
    queue.DeleteJob(5);
    EXPECT_EQ(queue.Count(), 1);
    queue.DeleteJob(0);
    EXPECT_EQ(queue.Count(), 0);
}

TEST_F(QueuedJobs, WebSaveRecordIsWrittenInTheExactLineForm)
{
    TQueuedWebSaveJob job;
    job.Name = QStringLiteral("Save logger data file to web");
    job.QueuedTime = kNow;
    job.RetryInterval = 1.0 / 1440.0;
    job.DueTime = kNow;
    job.MaxAttempts = 5;
    job.State = 1;
    job.LocalFile = QStringLiteral("/data/Web Save Files/T.kvx.abcdefgh");
    job.RemoteName = QStringLiteral("kvx/T.kvx");
    // The order of the items is the file format: name, queued time, sent time, retry interval, due
    // time, maximum attempts, attempts, state, result, result detail, then the items of the job
    // type. Items with blanks are quoted, an empty detail leaves nothing between its commas, and
    // one minute is written as a rounded fraction of a day.
    EXPECT_EQ(EncodeQueuedJob(job),
              QStringLiteral("\"Save logger data file to web\",45292.5,0,0.000694444444444444,45292.5,5,0,1,0,,"
                             "\"/data/Web Save Files/T.kvx.abcdefgh\",kvx/T.kvx"));
}

TEST_F(QueuedJobs, EmailRecordRoundTripsTextsNestedListsAndBackslashes)
{
    TQueuedSMTPEmailJob job;
    job.Name = QStringLiteral("Job 4. Trip \"A\"");
    job.QueuedTime = 45000.25;
    job.SentTime = 45000.375;
    job.RetryInterval = 10.0 / 1440.0;
    job.DueTime = 45000.5;
    job.MaxAttempts = 3;
    job.Attempts = 2;
    job.State = 2;
    job.Result = 3;
    job.ResultDetail = QStringLiteral("550 no, thanks");
    job.FromName = QStringLiteral("Ann Smith");
    job.FromAddress = QStringLiteral("ann@example.com");
    // The recipients are themselves a quoted comma list, so encoding has to quote the quotes once
    // more and decoding has to remove just that one layer.
    job.Recipients = QStringLiteral("\"Bob Jones <bob@example.com>\",carol@example.com");
    job.Subject = QStringLiteral("Files from C:\\reports\\new");
    // The body mixes all three kinds of line break with a literal backslash followed by r. The
    // breaks come back as CR LF, while the literal pair must survive unchanged, as must the
    // backslashes in the subject.
    job.Body = QStringLiteral("one\r\ntwo\rthree\nfour\\r literal");
    job.AttachmentFiles = QStringLiteral("\"/tmp/Email Files/Trip.kvx.abcdefgh\",/tmp/x.pdf.qwertyui");
    job.AttachmentNames = QStringLiteral("Trip.kvx,x.pdf");

    TQueuedSMTPEmailJob read;
    DecodeQueuedJob(EncodeQueuedJob(job), read);
    EXPECT_EQ(read.Name, job.Name);
    EXPECT_EQ(read.QueuedTime, job.QueuedTime);
    EXPECT_EQ(read.SentTime, job.SentTime);
    // Ten minutes is no finite fraction of a day and loses digits in the text, hence the
    // tolerance; the other times are exact binary fractions and are compared directly.
    EXPECT_NEAR(read.RetryInterval, job.RetryInterval, 1e-15);
    EXPECT_EQ(read.DueTime, job.DueTime);
    EXPECT_EQ(read.MaxAttempts, 3);
    EXPECT_EQ(read.Attempts, 2);
    EXPECT_EQ(read.State, 2);
    EXPECT_EQ(read.Result, 3);
    EXPECT_EQ(read.ResultDetail, job.ResultDetail);
    EXPECT_EQ(read.Recipients, job.Recipients);
    EXPECT_EQ(read.Subject, job.Subject) << "a backslash before r is no line break";
    EXPECT_EQ(read.Body, QStringLiteral("one\r\ntwo\r\nthree\r\nfour\\r literal"));
    EXPECT_EQ(read.AttachmentFiles, job.AttachmentFiles);
    EXPECT_EQ(read.AttachmentNames, job.AttachmentNames);
}

TEST_F(QueuedJobs, ShortDamagedAndForeignRecordsTakeDefaultsAndClamps)
{
    struct Case {
        const char* what;
        QString line;
        int32_t maxAttempts;
        uint8_t emailState;
        uint8_t webState;
        TDateTime due;
        TDateTime retry;
    };
    // Missing or unreadable items take defaults: one attempt at most, state 0, due now and the
    // default retry interval. State 12 is cut to the highest state of the job type, 8 for e-mail
    // and 6 for web saves. Numbers with a decimal comma are quoted, because a bare comma would
    // split them into two items.
    const Case cases[] = {
        {"first five items only", QStringLiteral("Job,45000,0,0.01,45000.5"), 1, 0, 0, 45000.5, 0.01},
        {"state 12 clamps", QStringLiteral("Job,45000,0,x,y,4,1,12,9"), 4, 8, 6, kNow, kDefaultJobRetryInterval},
        {"comma decimal separator", QStringLiteral("Job,\"45000,5\",0,\"0,01\",\"45001,25\",2,0,1,0"), 2, 1, 1,
         45001.25, 0.01},
        {"empty line", QString(), 1, 0, 0, kNow, kDefaultJobRetryInterval},
    };
    for (const Case& c : cases) {
        TQueuedSMTPEmailJob email;
        DecodeQueuedJob(c.line, email);
        TQueuedWebSaveJob web;
        DecodeQueuedJob(c.line, web);
        EXPECT_EQ(email.MaxAttempts, c.maxAttempts) << c.what;
        // Only the record with state 12 has an attempts item other than zero, so the clamped state
        // 8 picks it out.
        EXPECT_EQ(email.Attempts, c.emailState == 8 ? 1 : 0) << c.what;
        EXPECT_EQ(email.State, c.emailState) << c.what;
        EXPECT_EQ(web.State, c.webState) << c.what;
        EXPECT_EQ(email.DueTime, c.due) << c.what;
        EXPECT_NEAR(email.RetryInterval, c.retry, 1e-12) << c.what;
    }
    TQueuedWebTransactionJob transaction;
    // The ninth item, result 9, is cut to 3. The data is a comma list inside one quoted item and
    // comes back whole, with its inner commas.
    DecodeQueuedJob(QStringLiteral("T,1,0,0,1,5,0,2,9,,\"a,1,b,2\""), transaction);
    EXPECT_EQ(transaction.Result, 3);
    EXPECT_EQ(transaction.Data, QStringLiteral("a,1,b,2"));
}

TEST_F(QueuedJobs, QueueFilesSaveAtomicallyAndReadBackUnderAnyLocale)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Email Queue.cfx"));
    TSMTPEmailJobQueue queue;
    for (const char* name : {"first", "second, with comma"}) {
        auto job = MakeJob<TQueuedSMTPEmailJob>(1, 45000.125, QString::fromUtf8(name));
        job->Body = QStringLiteral("a\nb");
        queue.AppendLoaded(job);
    }
    {
        // The German locale, which writes 45000,125, covers only the saving; the scope ends before
        // the file is read, so the file must not depend on the locale of either side.
        test::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
        ASSERT_TRUE(SaveQueueFile(queue, file));
    }
    const QByteArray xml = test::ReadFileBytes(file);
    EXPECT_TRUE(xml.contains("<EmailQueue")) << xml.constData();
    EXPECT_TRUE(xml.contains("45000.125")) << "numbers use a point whatever the locale";

    TSMTPEmailJobQueue read;
    ReadQueueFile(read, file);
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.Item(1)->Name, QStringLiteral("second, with comma"));
    EXPECT_EQ(read.Item(0)->Body, QStringLiteral("a\r\nb"));
    EXPECT_EQ(read.Item(0)->DueTime, 45000.125);

    TSMTPEmailJobQueue missing;
    // Reading has no result to check: a file that is absent or is not well-formed leaves the queue
    // empty.
    ReadQueueFile(missing, dir.filePath(QStringLiteral("none.cfx")));
    EXPECT_EQ(missing.Count(), 0);

    test::WriteFileBytes(file, "<EmailQueue><Items>broken");
    TSMTPEmailJobQueue damaged;
    ReadQueueFile(damaged, file);
    EXPECT_EQ(damaged.Count(), 0);

    EXPECT_FALSE(SaveQueueFile(queue, dir.path())) << "a folder as target fails";
    EXPECT_FALSE(SaveQueueFile(queue, dir.filePath(QStringLiteral("missing/Email Queue.cfx"))));
}

TEST_F(QueuedJobs, StartUpRepairRestartsInterruptedEmailJobs)
{
    struct Case {
        uint8_t state;
        uint8_t repairedState;
        int32_t attempts;
    };
    // States 2, 3 and 4 all become waiting for retry with their attempts set back to 0, so an
    // interrupted or paused e-mail gets its full number of tries. States 5 and 6 become 7, marked
    // for deletion, and keep their attempts; 0, 1, 7 and 8 do not change.
    const Case cases[] = {{0, 0, 2}, {1, 1, 2}, {2, 2, 0}, {3, 2, 0}, {4, 2, 0},
                          {5, 7, 2}, {6, 7, 2}, {7, 7, 2}, {8, 8, 2}};
    TSMTPEmailJobQueue queue;
    for (const Case& c : cases) {
        auto job = MakeJob<TQueuedSMTPEmailJob>(c.state, 0);
        job->Attempts = 2;
        queue.AppendLoaded(job);
    }
    ProcessEmailJobsInProgress(queue);
    // Jobs and cases are matched by index, which works because the repair changes jobs in place
    // and neither removes nor reorders them.
    for (int i = 0; i < queue.Count(); ++i) {
        EXPECT_EQ(queue.Item(i)->State, cases[i].repairedState) << int(cases[i].state);
        EXPECT_EQ(queue.Item(i)->Attempts, cases[i].attempts) << int(cases[i].state);
    }
}

// The copies live in the queues' own folders, as the program makes them.
class QueuedJobsAtHome : public QueueClock {
protected:
    void SetUp() override
    {
        QueueClock::SetUp();
        ASSERT_TRUE(Home.isValid());
        // The variable must be set before the folder functions are called, so that the queue
        // folders are created inside the temporary folder and not in the user's own data.
        qputenv("XDG_DATA_HOME", Home.path().toUtf8());
        ASSERT_TRUE(QDir().mkpath(GetEmailFilesFolder()));
        ASSERT_TRUE(QDir().mkpath(GetWebSaveFilesFolder()));
    }
    void TearDown() override
    {
        qunsetenv("XDG_DATA_HOME");
        QueueClock::TearDown();
    }
    // Creates the file and hands back its path, so a job's copy can be made and named in one
    // expression.
    static QString File(const QString& path)
    {
        test::WriteFileBytes(path, "x");
        return path;
    }

    QTemporaryDir Home;
};

TEST_F(QueuedJobsAtHome, PurgesRemoveOldJobsWithTheirFilesButKeepPausedOnes)
{
    TSMTPEmailJobQueue email;
    TWebSaveJobQueue web;
    TWebTransactionJobQueue transactions;
    struct Case {
        uint8_t state;
        double ageDays;
        bool purged;
    };
    // Age counts from QueuedTime, and the limit in the calls below is 30 days. The paused job is
    // kept at 31 days although the waiting one of the same age goes; the finished one is kept
    // because it is only 29 days old.
    const Case cases[] = {{1, 31, true}, {3, 31, false}, {5, 29, false}, {2, 40, true}};
    QStringList copies;
    for (const Case& c : cases) {
        auto e = MakeJob<TQueuedSMTPEmailJob>(c.state, 0);
        e->QueuedTime = kNow - c.ageDays;
        // Only the e-mail copies are collected, one for each case, so an index into copies is also
        // an index into cases.
        copies << File(GetEmailFilesFolder() + QStringLiteral("mail%1.kvx.abcdefgh").arg(copies.size()));
        e->AttachmentFiles = QStringLiteral("\"%1\"").arg(copies.last()); // as comma text: the folder holds a blank
        email.AppendLoaded(e);
        auto w = MakeJob<TQueuedWebSaveJob>(c.state, 0);
        w->QueuedTime = e->QueuedTime;
        w->LocalFile = File(GetWebSaveFilesFolder() + QStringLiteral("web%1.kvx.abcdefgh").arg(copies.size()));
        web.AppendLoaded(w);
        auto t = MakeJob<TQueuedWebTransactionJob>(c.state, 0);
        t->QueuedTime = e->QueuedTime;
        transactions.AppendLoaded(t);
    }
    EXPECT_EQ(PurgeSMTPEmailQueueOfOldJobs(email, 30), 2);
    EXPECT_EQ(PurgeWebSaveQueueOfOldJobs(web, 30), 2);
    EXPECT_EQ(PurgeWebTransactionQueueOfOldJobs(transactions, 30), 2);
    // A purged e-mail job stays in the list with state 7 while its files are already deleted; the
    // other two queues drop their jobs at once.
    ASSERT_EQ(email.Count(), 4) << "e-mail jobs are only marked";
    EXPECT_EQ(web.Count(), 2);
    EXPECT_EQ(transactions.Count(), 2);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(email.Item(static_cast<int>(i))->State == 7, cases[i].purged) << i;
        EXPECT_EQ(QFile::exists(copies.at(static_cast<qsizetype>(i))), !cases[i].purged) << i;
    }
    // The first case was removed, so the paused job has moved up to index 0.
    EXPECT_EQ(web.Item(0)->State, 3);
}

// A damaged or restored queue file may name any file as a job's copy: its old jobs go, but only
// the copies in the queue's own folder go with them.
TEST_F(QueuedJobsAtHome, PurgesDeleteNoFileOutsideTheirQueueFolder)
{
    const QString user = Home.filePath(QStringLiteral("Documents"));
    ASSERT_TRUE(QDir().mkpath(user));
    // With this link a path can begin with the queue folder and still reach a file in the user's
    // folder, so comparing the text of the paths is not enough.
    ASSERT_TRUE(QFile::link(user, GetEmailFilesFolder() + QStringLiteral("linked")));
    struct Case {
        const char* what;
        QString named;  // as the queue file gives it
        QString file;   // what it reaches
        bool removed;
    };
    const auto email = [](const char* name) { return GetEmailFilesFolder() + QString::fromLatin1(name); };
    // The named path goes into the job and the reached path is where the test creates and looks
    // for the file. Where the two are the same, the second is left empty.
    const Case cases[] = {
        {"a user's file", user + QStringLiteral("/Trip 1.kvx"), {}, false},
        {"up out of the queue folder", email("../Trip 2.kvx"), QDir::cleanPath(email("../Trip 2.kvx")), false},
        {"through a link in the queue folder", email("linked/Trip 3.kvx"), user + QStringLiteral("/Trip 3.kvx"), false},
        {"the queue's own copy", email("Trip 4.kvx.qwertyui"), {}, true},
    };
    TSMTPEmailJobQueue mail;
    TWebSaveJobQueue web;
    QStringList files;
    for (const Case& c : cases) {
        const QString file = c.file.isEmpty() ? c.named : c.file;
        files << File(file);
        auto e = MakeJob<TQueuedSMTPEmailJob>(1, 0);
        e->QueuedTime = kNow - 60;
        e->AttachmentFiles = QStringLiteral("\"%1\"").arg(c.named);
        mail.AppendLoaded(e);
    }
    // All four jobs are old enough and count as purged, whatever happens to their files.
    EXPECT_EQ(PurgeSMTPEmailQueueOfOldJobs(mail, 30), 4);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(QFile::exists(files.at(qsizetype(i))), !cases[i].removed) << cases[i].what;

    const QString saved = File(user + QStringLiteral("/Trip 5.kvx"));
    const QString copy = File(GetWebSaveFilesFolder() + QStringLiteral("Trip 6.kvx.asdfghjk"));
    // The web save queue is held to the same rule: both jobs go, but only the copy in its own
    // folder is deleted with them.
    for (const QString& local : {saved, copy}) {
        auto w = MakeJob<TQueuedWebSaveJob>(2, 0);
        w->QueuedTime = kNow - 60;
        w->LocalFile = local;
        web.AppendLoaded(w);
    }
    EXPECT_EQ(PurgeWebSaveQueueOfOldJobs(web, 30), 2);
    EXPECT_EQ(web.Count(), 0);
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(QueuedJobs, FolderPurgeDeletesFilesOlderThanAYear)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        double ageDays;
        bool kept;
    };
    // The ages lie one day on either side of a 365-day year, and a name without an extension is
    // treated like the others.
    const Case cases[] = {{"old.kvx.abcdefgh", 366, false}, {"young.pdf.abcdefgh", 364, true},
                          {"no-extension", 400, false}};
    // The clock is set to the real time here, so the file ages come out the same whether they are
    // measured by the queue clock or by the system's.
    now = QDateTimeToDateTime(QDateTime::currentDateTime());
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        test::WriteFileBytes(path, "x");
        ASSERT_TRUE(SetFileDateTime(path, now - c.ageDays));
    }
    EXPECT_EQ(PurgeFolderOfOldFiles(dir.path() + QLatin1Char('/'), QStringLiteral("test")), 2);
    for (const Case& c : cases)
        EXPECT_EQ(QFile::exists(dir.filePath(QString::fromLatin1(c.name))), c.kept) << c.name;
    // A folder that does not exist counts as nothing to delete and gives 0.
    EXPECT_EQ(PurgeFolderOfOldFiles(dir.filePath(QStringLiteral("missing/")), QStringLiteral("test")), 0);
}

}  // namespace
}  // namespace kvw
