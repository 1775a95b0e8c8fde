// The built program started over job queues restored from elsewhere: the start-up purges take the
// old jobs and the copies in the queues' own folders, and leave every other file a queue names.

#include "distribution/QueuedJobs.h"
#include "foundation/DateTimeValue.h"
#include "foundation/ProgramFolders.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kvw {
namespace {

constexpr int kRunTimeoutMs = 60000;
constexpr double kOlderThanThePurgeAge = 60.0; // days; the purge age is 30

QString TextOfFiles(const QString& folder, const QString& mask)
{
    QString text;
    QDirIterator files(folder, {mask}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

template <typename Job> std::shared_ptr<Job> OldJob(const QString& name)
{
    auto job = std::make_shared<Job>();
    job->Name = name;
    job->QueuedTime = QDateTimeToDateTime(QDateTime::currentDateTime()) - kOlderThanThePurgeAge;
    job->DueTime = job->QueuedTime;
    job->MaxAttempts = 3;
    job->SetState(TQueuedJobState::WaitingForRetry);
    return job;
}

class QueuePurgeProcessTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        // The program's folders under this home, as the run will find them.
        qputenv("XDG_DATA_HOME", Home().toUtf8());
        for (const QString& folder : {GetEmailFilesFolder(), GetWebSaveFilesFolder(), Documents(), Runtime()})
            ASSERT_TRUE(QDir().mkpath(folder));
        QFile::setPermissions(Runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }

    QString Home() const { return Root.filePath(QStringLiteral("home")); }
    QString Documents() const { return Root.filePath(QStringLiteral("home/Documents")); }
    QString Runtime() const { return Root.filePath(QStringLiteral("runtime")); }
    static QString Planted(const QString& path)
    {
        test::WriteFileBytes(path, "trip");
        return path;
    }

    // `kelvanorix /EXIT` with this home; its exit status.
    int RunToExit(QByteArray& errors) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), Home());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Home() + QStringLiteral("/config"));
        environment.insert(QStringLiteral("HOME"), Home());
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(Root.path());
        process.start(QStringLiteral(KVW_PROGRAM_PATH),
                      {QStringLiteral("-Settings"), Root.filePath(QStringLiteral("KVW.ini")), QStringLiteral("/EXIT")});
        const bool finished = process.waitForFinished(kRunTimeoutMs);
        errors = process.readAllStandardError();
        return finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QTemporaryDir Root;
};

TEST_F(QueuePurgeProcessTest, OldJobsTakeOnlyTheCopiesInTheirOwnQueueFolders)
{
    const QStringList users{Planted(Documents() + QStringLiteral("/Trip 1.kvx")),
                            Planted(Documents() + QStringLiteral("/Trip 1.pdf")),
                            Planted(Documents() + QStringLiteral("/Trip 2.kvx"))};
    const QString mailCopy = Planted(GetEmailFilesFolder() + QStringLiteral("Trip 3.kvx.abcdefgh"));
    const QString webCopy = Planted(GetWebSaveFilesFolder() + QStringLiteral("Trip 4.kvx.qwertyui"));

    TSMTPEmailJobQueue mail;
    auto restored = OldJob<TQueuedSMTPEmailJob>(QStringLiteral("Restored"));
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
    ASSERT_TRUE(SaveQueueFile(web, GetWebSaveQueueFileName()));

    QByteArray errors;
    EXPECT_EQ(RunToExit(errors), 0) << errors.toStdString();
    for (const QString& user : users)
        EXPECT_TRUE(QFile::exists(user)) << user.toStdString();
    EXPECT_FALSE(QFile::exists(mailCopy));
    EXPECT_FALSE(QFile::exists(webCopy));
    const QString startup = TextOfFiles(Home(), QStringLiteral("KVW Startup Log*"));
    EXPECT_TRUE(startup.contains(QStringLiteral("Older jobs in email queue deleted = 2"))) << startup.toStdString();
    EXPECT_TRUE(startup.contains(QStringLiteral("Older jobs in web save queue deleted = 2"))) << startup.toStdString();
    const QString events = TextOfFiles(Home(), QStringLiteral("KVW Event Log*"));
    for (const QString& user : users)
        EXPECT_TRUE(events.contains(QStringLiteral("Queued file outside the queue folder kept;File,") + user))
            << events.toStdString();
}

} // namespace
} // namespace kvw
