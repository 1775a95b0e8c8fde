// The built program started over job queues restored from elsewhere: the start-up purges take the
// old jobs and the copies in the queues' own folders, and leave every other file a queue names.

#include "distribution/QueuedJobs.h"
#include "foundation/DateTimeValue.h"
#include "foundation/ProgramFolders.h"
#include "shell/ProgramRunFixture.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace kvw {
namespace {

constexpr double kOlderThanThePurgeAge = 60.0; // days; the purge age is 30

// Touches the fields that both job types share and leaves the files and addresses to the caller.
template <typename Job> std::shared_ptr<Job> OldJob(const QString& name)
{
    auto job = std::make_shared<Job>();
    job->Name = name;
    // The date value counts in days, so subtracting 60.0 puts the job 60 days back, well past the
    // limit.
    job->QueuedTime = QDateTimeToDateTime(QDateTime::currentDateTime()) - kOlderThanThePurgeAge;
    job->DueTime = job->QueuedTime;
    job->MaxAttempts = 3;
    job->SetState(TQueuedJobState::WaitingForRetry);
    return job;
}

class QueuePurgeProcessTest : public test::ProgramRunFixture {
protected:
    void SetUp() override
    {
        // The base class goes first because it checks Root, and the folders made below lie under
        // it.
        ProgramRunFixture::SetUp();
        // The program's folders under this home, as the run will find them.
        qputenv("XDG_DATA_HOME", Home().toUtf8());
        // With the variable set above, the folder functions give this test process the same paths
        // that the child process works out from its own copy of the value.
        for (const QString& folder : {GetEmailFilesFolder(), GetWebSaveFilesFolder(), Documents()})
            ASSERT_TRUE(QDir().mkpath(folder));
    }
    void TearDown() override
    {
        // The variable belongs to the whole test process, so a later test must not inherit a home
        // that is deleted with Root.
        qunsetenv("XDG_DATA_HOME");
        ProgramRunFixture::TearDown();
    }

    QString Documents() const { return Home() + QStringLiteral("/Documents"); }
    // Hands the path back so that a file can be created and named in one step. The content does
    // not matter, as the test looks only at whether the file still exists.
    static QString Planted(const QString& path)
    {
        test::WriteFileBytes(path, "trip");
        return path;
    }
};

// Each queue gets one job naming files in Documents and one naming a copy in the queue's own
// folder. All four jobs must go, but of the five files only the two copies.
TEST_F(QueuePurgeProcessTest, OldJobsTakeOnlyTheCopiesInTheirOwnQueueFolders)
{
    const QStringList users{Planted(Documents() + QStringLiteral("/Trip 1.kvx")),
                            Planted(Documents() + QStringLiteral("/Trip 1.pdf")),
                            Planted(Documents() + QStringLiteral("/Trip 2.kvx"))};
    const QString mailCopy = Planted(GetEmailFilesFolder() + QStringLiteral("Trip 3.kvx.abcdefgh"));
    const QString webCopy = Planted(GetWebSaveFilesFolder() + QStringLiteral("Trip 4.kvx.qwertyui"));

    TSMTPEmailJobQueue mail;
    auto restored = OldJob<TQueuedSMTPEmailJob>(QStringLiteral("Restored"));
    // Attachments are one string of quoted paths with commas between, so this job names two user
    // files at once.
    restored->AttachmentFiles = QStringLiteral("\"%1\",\"%2\"").arg(users[0], users[1]);
    mail.AppendLoaded(restored);
    auto own = OldJob<TQueuedSMTPEmailJob>(QStringLiteral("Own"));
    own->AttachmentFiles = QStringLiteral("\"%1\"").arg(mailCopy);
    mail.AppendLoaded(own);
    ASSERT_TRUE(SaveQueueFile(mail, GetEmailQueueFileName()));
    TWebSaveJobQueue web;
    for (const QString& local : {users[2], webCopy}) {
        auto job = OldJob<TQueuedWebSaveJob>(QStringLiteral("Save"));
        job->LocalFile = local;
        job->RemoteName = QStringLiteral("/Trips/Trip.kvx");
        web.AppendLoaded(job);
    }
    // Both queue files must be on disk before Start, since the run reads them as it starts.
    ASSERT_TRUE(SaveQueueFile(web, GetWebSaveQueueFileName()));

    // Status() waits for the run to end by itself, which /EXIT is there to bring about.
    Start({QStringLiteral("-Settings"), Path(QStringLiteral("KVW.ini")), QStringLiteral("/EXIT")});
    EXPECT_EQ(Status(), 0) << Errors().toStdString();
    for (const QString& user : users)
        EXPECT_TRUE(QFile::exists(user)) << user.toStdString();
    EXPECT_FALSE(QFile::exists(mailCopy));
    EXPECT_FALSE(QFile::exists(webCopy));
    const QString startup = test::TextOfFiles(Home(), QStringLiteral("KVW Startup Log*"));
    // The count is of jobs, not files: the restored job is deleted too, although its two
    // attachments stay.
    EXPECT_TRUE(startup.contains(QStringLiteral("Older jobs in email queue deleted = 2"))) << startup.toStdString();
    EXPECT_TRUE(startup.contains(QStringLiteral("Older jobs in web save queue deleted = 2"))) << startup.toStdString();
    const QString events = EventLog();
    // A kept file leaves its own event with its full path, so the restored mail job accounts for
    // two of the three.
    for (const QString& user : users)
        EXPECT_TRUE(events.contains(QStringLiteral("Queued file outside the queue folder kept;File,") + user))
            << events.toStdString();
}

} // namespace
} // namespace kvw
