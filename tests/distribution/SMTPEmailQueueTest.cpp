// The e-mail queue and its sending thread against a real local SMTP server.

#include "distribution/InternetConnection.h"
#include "distribution/SMTPEmailQueue.h"
#include "distribution/SMTPProtocolLog.h"
#include "distribution/SMTPEmailMessage.h"
#include "distribution/ThreadedSMTPEmail.h"
#include "foundation/KV6DataFileMetaDataRoutines.h"
#include "foundation/StringUtilities.h"
#include "settings/ProgramSettings.h"
#include "../support/Deadline.h"
#include "../support/TestSupport.h"
#include "LocalPeers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace kvw {
namespace {

// Upper bound in milliseconds, 30 seconds, for the waits in these tests and for stopping the
// sender in TearDown.
constexpr int kWaitMs = 30000;

using test::LocalSMTPServer;

// Gives a password in the encrypted form in which the account settings hold it. EncryptSettingText
// takes the UTF-8 bytes and writes its result through the second argument, so the text must be
// wrapped before it is assigned to a Password field.
QString Wrapped(const QString& password)
{
    QString stored;
    EncryptSettingText(password.toUtf8(), stored);
    return stored;
}

// Each test changes process-wide state: the settings, the job queue, the clock, the connection
// provider and an environment variable. SetUp puts known values in place and TearDown undoes them,
// so tests of this fixture cannot share a process at the same time.
class SMTPEmailQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FData.isValid());
        // On Linux Qt derives the user's data folder from this variable, so files kept there land
        // in the temporary directory and not in the real home.
        qputenv("XDG_DATA_HOME", FData.path().toUtf8());
        // The copy must be taken before the edits below, because TearDown writes it back over the
        // global settings.
        FSaved = GlobalSettings();
        // A reference and not a copy: the assignments below have to reach the settings that the
        // queue reads.
        EmailSettings& e = GlobalSettings().Email;
        e.UseThisSMTP = true;
        e.SMTP = QStringLiteral("127.0.0.1");
        e.Security = QStringLiteral("None");
        e.Authentication = false;
        e.ConnectTimeout = 10;
        e.MaxAttempts = 3;
        e.DisableSMTPSend = false;
        e.CAFile.clear();
        // Kind 2 counts as online. The scheduler test swaps in 4 to see the queue hold its jobs.
        SetInternetConnectionProvider([] { return 2; });
        // The lambda reads FNow at each call, so a test moves time simply by changing that field.
        // It captures this, so it must be removed before the fixture is destroyed.
        SetQueueClock([this] { return FNow; });
    }

    void TearDown() override
    {
        // The sender stops first, so that no job is still being sent when the queue is emptied and
        // the hooks are taken away.
        StopSMTPEmailThread(kWaitMs);
        SMTPEmailJobQueue().DeleteAllJobs();
        // An empty function drops the lambda that points into this fixture.
        SetQueueClock({});
        SetInternetConnectionProvider({});
        // The login test switches this flag on. It is reached through its own function, so it is
        // reset here by itself, next to the restored settings.
        EmailDebugLogEnabled() = false;
        GlobalSettings() = FSaved;
        qunsetenv("XDG_DATA_HOME");
    }

    // Writes a source file for an attachment and returns its full path, ready to be put into a
    // comma text list. The files live in FFiles, apart from the data folder in FData that receives
    // the queue's own copies.
    QString Attachment(const QString& name, const QByteArray& bytes)
    {
        const QString path = FFiles.filePath(name);
        test::WriteFileBytes(path, bytes);
        return path;
    }

    // Queues one message to two recipients and moves the clock on, so that the next scheduler tick
    // finds the job due. The shared pointer it returns keeps the job readable after the queue has
    // dropped it, which the deletion checks rely on. If queueing fails, the expectation is
    // recorded and the result is null.
    std::shared_ptr<TQueuedSMTPEmailJob> QueueJob(const QString& attachments = {})
    {
        // The second address is quoted inside the comma text, so both the bare and the quoted form
        // have to be read. The sending test counts two envelope recipients from this one string.
        const bool queued = QueueSMTPEmailJob(QStringLiteral("Job 1. Test"), QStringLiteral("Ann Smith"),
                                              QStringLiteral("ann@example.com"),
                                              QStringLiteral("bob@example.com,\"carol@example.com\""),
                                              QStringLiteral("Files of trip 7"), QStringLiteral("Hello\r\nBob"),
                                              attachments);
        EXPECT_TRUE(queued);
        // The clock counts in days, and a day has 86400 seconds, so this fraction is one second.
        FNow += 1.0 / 86400.0;  // due one second later
        // A new job goes to the end of the queue, so the last item is the one just added, even
        // when finished jobs are still listed before it.
        return queued ? SMTPEmailJobQueue().Item(SMTPEmailJobQueue().Count() - 1) : nullptr;
    }

    // One scheduler tick and the wait for the completion on this thread.
    void SendOnce()
    {
        // The tick only starts the sending thread. The result is recorded later, when this thread
        // handles events.
        ProcessSMTPEmailQueue();
        // Without this check a tick that started nothing would look like a completed send, because
        // the wait below ends as soon as there is no current job.
        ASSERT_TRUE(CurrentSMTPEmailJob()) << "a job was started";
        WaitForCompletion();
    }

    // Handles events until no job is current. The completion is delivered through this thread's
    // event loop, so a plain sleep would never see it run.
    void WaitForCompletion()
    {
        // The return value is not needed, as the assertion below tests the same condition and
        // reports a timeout.
        test::HoldsWithin([] { return !CurrentSMTPEmailJob(); }, std::chrono::milliseconds(kWaitMs), test::HandleEvents);
        ASSERT_FALSE(CurrentSMTPEmailJob()) << "the completion ran";
    }

    QTemporaryDir FData;
    QTemporaryDir FFiles;
    // A fixed start in days makes due times exact: time stands still between two assignments, so a
    // retry time can be compared with ==.
    TDateTime FNow = 45292.5;
    // The settings as they were before SetUp changed them.
    ProgramSettings FSaved;
};

// Sends one job per security mode to a fresh server and checks three layers: the job's record, the
// envelope and headers the server saw, and the decoded message parts. Both "TLS" and "SSL" have to
// work against the same STARTTLS server.
TEST_F(SMTPEmailQueueTest, SendsPlainAndMultipartMessagesOverEachSecurityMode)
{
    struct Case {
        const char* what;
        const char* security;
        bool tls;
        bool attachments;
    };
    const Case cases[] = {
        {"plain, no attachments", "None", false, false},
        {"TLS means STARTTLS", "TLS", true, true},
        {"SSL means STARTTLS", "SSL", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the server and so destroyed after it: the server works in this
        // directory.
        QTemporaryDir out;
        LocalSMTPServer server(out.path(), c.tls ? QStringList{QStringLiteral("--tls")} : QStringList{});
        ASSERT_GT(server.Port(), 0);
        EmailSettings& e = GlobalSettings().Email;
        e.Port = server.Port();
        e.Security = QString::fromLatin1(c.security);
        // The server's own CA file makes its certificate acceptable. The next test leaves the
        // setting empty and expects the connection to fail.
        e.CAFile = c.tls ? out.filePath(QStringLiteral("ca.pem")) : QString();
        // The length is given, 4 + 8 = 12 bytes, because the data starts with a zero byte and
        // would otherwise end there. The zero and the bytes above 127 show that attachments
        // survive the transfer encoding.
        const QByteArray binary("\x00\x01\xff\xfe" "KVX data", 12);
        // The first path contains a space and is quoted, the second is not, so the attachment list
        // is read in both forms.
        const QString files = c.attachments ? QStringLiteral("\"%1\",%2")
                                                  .arg(Attachment(QStringLiteral("Trip 7.kvx"), binary),
                                                       Attachment(QStringLiteral("report.pdf"), "%PDF-1.4"))
                                            : QString();
        const auto job = QueueJob(files);
        // The paths are noted before sending, so the end of the case can check that the files are
        // gone. Splitting an empty string would give a list of one empty name, so that case is
        // handled apart.
        const QStringList copies = job->AttachmentFiles.isEmpty() ? QStringList()
                                                                  : job->AttachmentFiles.split(QLatin1Char(','));
        SendOnce();

        // State 5 is a finished job and result 4 a sent message. An attempt that failed and will
        // be repeated shows 2 and 3 instead.
        EXPECT_EQ(job->State, 5);
        EXPECT_EQ(job->Result, 4) << job->ResultDisplayText().toStdString();
        EXPECT_EQ(job->Attempts, 1);
        EXPECT_GT(job->SentTime, 0.0);
        // Each case has its own server, so exactly one message may have arrived. Messages are
        // numbered from 1.
        ASSERT_EQ(server.MessageCount(), 1);
        const QJsonObject m = server.Message(1);
        EXPECT_EQ(m[QStringLiteral("tls")].toBool(), c.tls);
        EXPECT_EQ(m[QStringLiteral("mail_from")].toString(), QStringLiteral("ann@example.com"));
        // Both addresses of the job's recipient text must become envelope recipients of the same
        // message.
        EXPECT_EQ(m[QStringLiteral("rcpt_tos")].toArray().size(), 2);
        EXPECT_EQ(m[QStringLiteral("from")].toString(), QStringLiteral("Ann Smith <ann@example.com>"));
        EXPECT_EQ(m[QStringLiteral("reply_to")].toString(), m[QStringLiteral("from")].toString());
        EXPECT_EQ(m[QStringLiteral("subject")].toString(), QStringLiteral("Files of trip 7"));
        const QJsonArray parts = m[QStringLiteral("parts")].toArray();
        // A single-part message ends with the line break SMTP needs; the multipart delimiter takes it.
        EXPECT_EQ(QByteArray::fromBase64(parts[0][QStringLiteral("data")].toString().toLatin1()).trimmed(),
                  QByteArray("Hello\r\nBob"));
        // Without attachments the message is a single text part, and the case ends here.
        if (!c.attachments) {
            EXPECT_EQ(m[QStringLiteral("content_type")].toString(), QStringLiteral("text/plain"));
            EXPECT_EQ(parts.size(), 1);
            continue;
        }
        EXPECT_EQ(m[QStringLiteral("content_type")].toString(), QStringLiteral("multipart/mixed"));
        // The text body comes first, then the two files in the order they were listed. The
        // assertion guards the indexing below.
        ASSERT_EQ(parts.size(), 3);
        EXPECT_EQ(parts[1][QStringLiteral("filename")].toString(), QStringLiteral("Trip 7.kvx"));
        EXPECT_EQ(QByteArray::fromBase64(parts[1][QStringLiteral("data")].toString().toLatin1()), binary);
        EXPECT_EQ(parts[2][QStringLiteral("filename")].toString(), QStringLiteral("report.pdf"));
        EXPECT_EQ(parts[2][QStringLiteral("type")].toString(), QStringLiteral("application/pdf"));
        for (const QString& copy : copies)
            EXPECT_FALSE(QFile::exists(copy)) << "copies go with the finished job";
    }
}

// The server offers STARTTLS, but SetUp cleared the CA file, so its certificate cannot be
// verified. No message may arrive, and the failure counts as one that is worth a retry.
TEST_F(SMTPEmailQueueTest, CertificateNotTrustedFailsTheConnectionAndRetries)
{
    QTemporaryDir out;
    LocalSMTPServer server(out.path(), {QStringLiteral("--tls")});
    GlobalSettings().Email.Port = server.Port();
    GlobalSettings().Email.Security = QStringLiteral("TLS");
    const auto job = QueueJob();
    SendOnce();
    EXPECT_EQ(server.MessageCount(), 0);
    EXPECT_EQ(job->State, 2);
    EXPECT_EQ(job->Result, 3);
    // The comparison is exact because FNow did not move during the send: the retry time is the
    // current clock plus the job's own interval.
    EXPECT_EQ(job->DueTime, FNow + job->RetryInterval);
}

// Security asked for on a server that offers no STARTTLS: nothing goes out in the clear, and the
// job's result tells the user in words what to change.
TEST_F(SMTPEmailQueueTest, SecurityOnAServerWithoutStartTLSSaysSoInWords)
{
    QTemporaryDir out;
    // With no options the server speaks plain SMTP only and does not offer STARTTLS.
    LocalSMTPServer server(out.path(), {});
    GlobalSettings().Email.Port = server.Port();
    GlobalSettings().Email.Security = QStringLiteral("TLS");
    const auto job = QueueJob();
    SendOnce();
    EXPECT_EQ(server.MessageCount(), 0);
    // Only the telling part of the text is compared, so words around it may change.
    EXPECT_TRUE(job->ResultDisplayText().contains(
        QStringLiteral("does not offer STARTTLS, which the Security setting \"TLS\" requires")))
        << job->ResultDisplayText().toStdString();
}

// Covers what happens inside a single attempt when a login is refused: another connection with the
// same account, then the second account if one is set. It also checks that the protocol log shows
// the login without giving away what was sent.
TEST_F(SMTPEmailQueueTest, LoginRefusalsReconnectThenTryTheSecondAccount)
{
    struct Case {
        const char* what;
        const char* mode;
        const char* user2;
        uint8_t state;
        uint8_t result;
        int messages;
    };
    // In the last case the server wants the second account but Username2 is empty, so there is
    // nothing left to try and the attempt ends as an authentication failure.
    const Case cases[] = {
        {"accepted after a reconnect", "reject-first", "", 5, 4, 1},
        {"second credentials accepted", "second", "second", 5, 4, 1},
        {"refused: authentication failure, retried later", "second", "", 2, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir out;
        LocalSMTPServer server(out.path(), {QStringLiteral("--tls"), QStringLiteral("--auth"), QString::fromLatin1(c.mode)});
        // The built-in account: port 587, STARTTLS and two logins; pointed at the local server.
        ProgramSettings& s = GlobalSettings();
        // Turns from the user's own SMTP server to the built-in account, whose values are then
        // overwritten to fit the local server.
        s.Email.UseThisSMTP = false;
        s.Email.CAFile = out.filePath(QStringLiteral("ca.pem"));
        s.EmailAccount.Server = QStringLiteral("127.0.0.1");
        s.EmailAccount.Username = QStringLiteral("user");
        s.EmailAccount.Password = Wrapped(QStringLiteral("secret"));
        s.EmailAccount.Username2 = QString::fromLatin1(c.user2);
        s.EmailAccount.Password2 = Wrapped(QStringLiteral("other"));
        // Must be on before the connection is built below, as the log file is read under the name
        // that the connection carries.
        EmailDebugLogEnabled() = true;
        const auto job = QueueJob();
        // Built from the settings as they stand now, so the account changes above have to come
        // first.
        TSMTPEmailConnection connection = CurrentSMTPEmailConnection();
        EXPECT_EQ(connection.Port, 587);
        EXPECT_EQ(connection.Security, TEmailSecurity::SSL);
        // The local server cannot listen on 587: start the thread directly with its port.
        connection.Port = server.Port();
        // The callback writes to these two variables by reference. They are declared before the
        // thread object and so outlive it.
        TSMTPEmailThreadOutcome outcome;
        bool done = false;
        TSMTPEmailCallbacks callbacks;
        callbacks.Completion = [&](const TSMTPEmailThreadOutcome& o) {
            outcome = o;
            done = true;
        };
        // Starts the sender without the scheduler. The application object is passed along, and the
        // completion runs while this thread handles events in the wait below.
        auto thread = BuildSMTPEmailThread(*job, connection, callbacks, QCoreApplication::instance());
        ASSERT_TRUE(test::HoldsWithin([&done] { return done; }, std::chrono::milliseconds(kWaitMs), test::HandleEvents));
        // Reconnecting and changing accounts belong to the same attempt, so the count is 1 even
        // after a refused login.
        EXPECT_EQ(job->Attempts, 1);
        EXPECT_EQ(server.MessageCount(), c.messages);
        if (c.messages == 0) {
            EXPECT_EQ(outcome.Result, TSMTPEmailThreadResult::AuthenticationFailed);
            EXPECT_EQ(outcome.ResultDetail, QStringLiteral("Authentication failure"));
        } else {
            EXPECT_EQ(outcome.Result, TSMTPEmailThreadResult::OK) << outcome.ResultDetail.toStdString();
            EXPECT_TRUE(server.Message(1)[QStringLiteral("authenticated")].toBool());
        }
        const QByteArray log = test::ReadFileBytes(connection.ProtocolLogFileName);
        EXPECT_TRUE(log.contains("AUTH")) << "the protocol log was written";
        // AUTH LOGIN sends the password alone in base64, so that encoded form is searched for, not
        // the plain word.
        EXPECT_FALSE(log.contains(QByteArray("secret").toBase64())) << log.constData();
        // AUTH PLAIN joins the name and password with zero bytes: 1 + 4 + 1 + 6 = 12 bytes, and 13
        // for the second account. The lengths are given because a string literal would end at the
        // first zero.
        EXPECT_FALSE(log.contains(QByteArray("\0user\0secret", 12).toBase64())) << log.constData();
        EXPECT_FALSE(log.contains(QByteArray("\0second\0other", 13).toBase64())) << log.constData();
        QFile::remove(connection.ProtocolLogFileName);
        // The next case must not find this job in the queue.
        SMTPEmailJobQueue().DeleteAllJobs();
    }
}

// The attempt limit is read at each failure and not fixed when the job is queued. With limits 3, 3
// and 1, attempts 1 and 2 are below the limit and wait for a retry, while attempt 3 exceeds the
// lowered limit and finishes the job.
TEST_F(SMTPEmailQueueTest, FailedAttemptsRetryUntilTheCurrentLimitThenFinish)
{
    QTemporaryDir out;
    LocalSMTPServer server(out.path(), {});
    // Starting a server and stopping it gives a port that was free a moment ago and now has no
    // listener, so connecting fails quickly.
    const int port = server.Port();
    server.Stop();  // the server is gone
    GlobalSettings().Email.Port = port;
    const auto job = QueueJob();
    struct Step {
        int maxAttempts;
        uint8_t state;
    };
    // Lowering the limit below the attempts made makes the next failure final.
    for (const Step step : {Step{3, 2}, Step{3, 2}, Step{1, 5}}) {
        GlobalSettings().Email.MaxAttempts = step.maxAttempts;
        // Moves the clock one second past the retry time, otherwise the tick would leave the job
        // waiting.
        FNow = job->DueTime + 1.0 / 86400.0;
        SendOnce();
        EXPECT_EQ(job->State, step.state);
        // The result is the same for a retried and a final failure. Only the state tells them
        // apart.
        EXPECT_EQ(job->Result, 3);
        EXPECT_FALSE(job->ResultDetail.isEmpty());
    }
    EXPECT_EQ(job->Attempts, 3);
}

// Walks through the reasons for which a tick starts nothing, removes a job or ends it early. State
// 1 is a waiting job, 7 one marked for deletion and 8 one that has been removed.
TEST_F(SMTPEmailQueueTest, SchedulerHonoursOfflineDisabledDeletingAndMissingCopies)
{
    const auto job = QueueJob(QStringLiteral("\"%1\"").arg(Attachment(QStringLiteral("a.kvx"), "data")));
    SetInternetConnectionProvider([] { return 4; });  // modem busy counts as offline
    ProcessSMTPEmailQueue();
    EXPECT_FALSE(CurrentSMTPEmailJob());
    EXPECT_EQ(job->State, 1);
    EXPECT_EQ(SMTPJobStateStatus().Get(), QStringLiteral("No internet connection"));
    SetInternetConnectionProvider([] { return 2; });

    // The switch stops the whole tick, including the removal of marked jobs. The same tick with
    // the switch off again removes the job.
    GlobalSettings().Email.DisableSMTPSend = true;
    SMTPEmailJobQueue().MarkJobDeleting(0);
    ProcessSMTPEmailQueue();
    EXPECT_EQ(SMTPEmailJobQueue().Count(), 1) << "disabled sending removes nothing either";
    GlobalSettings().Email.DisableSMTPSend = false;
    ProcessSMTPEmailQueue();
    EXPECT_EQ(SMTPEmailJobQueue().Count(), 0);
    // The job has left the queue, but the pointer held by the test keeps it alive to be read.
    EXPECT_EQ(job->State, 8);

    const auto missing = QueueJob(QStringLiteral("\"%1\"").arg(Attachment(QStringLiteral("b.kvx"), "data")));
    const QString copy = missing->AttachmentFiles;
    // Removes the queue's copy and not the source file. The list has one entry, so its plain form
    // is a usable path.
    QFile::remove(CommaTextToPlainList(copy));
    GlobalSettings().Email.SMTP = QStringLiteral("127.0.0.1");
    GlobalSettings().Email.Port = 9;  // never contacted
    SendOnce();
    // A missing copy cannot come back, so the job finishes at its first attempt although three are
    // allowed.
    EXPECT_EQ(missing->State, 5);
    EXPECT_EQ(missing->Result, 1);
    EXPECT_TRUE(missing->ResultDetail.contains(QStringLiteral("Attachment file not found: ")));

    // A job deleted while it is being sent stays alive and queued until its completion has run.
    const auto sending = QueueJob();
    ProcessSMTPEmailQueue();
    // This holds however fast the thread is, because the completion cannot run until this thread
    // handles events.
    ASSERT_EQ(CurrentSMTPEmailJob(), sending);
    // The finished job from the step above is still in the queue, so the index has to be looked
    // up.
    SMTPEmailJobQueue().MarkJobDeleting(SMTPEmailJobQueue().IndexOf(sending.get()));
    ProcessSMTPEmailQueue();
    EXPECT_NE(SMTPEmailJobQueue().IndexOf(sending.get()), -1);
    WaitForCompletion();
    EXPECT_EQ(sending->State, 7) << "the completion keeps the deletion";
    // The removal happens in the first tick after the completion, once nothing is being sent.
    ProcessSMTPEmailQueue();
    EXPECT_EQ(SMTPEmailJobQueue().IndexOf(sending.get()), -1);
}

// The shutdown waits while the sender runs and then saves the queue: a thread that has ended but
// whose completion has not reached the job yet still counts, or the job would be saved as being sent.
TEST_F(SMTPEmailQueueTest, TheSenderCountsAsRunningUntilItsResultIsRecorded)
{
    const auto job = QueueJob(QStringLiteral("\"%1\"").arg(Attachment(QStringLiteral("c.kvx"), "data")));
    QFile::remove(CommaTextToPlainList(job->AttachmentFiles));  // the thread ends at once
    GlobalSettings().Email.Port = 9;                            // never contacted
    // Shared between the test and the hook, so the flag lives as long as either of them. It is
    // atomic because the hook sets it while this thread polls it.
    const auto ended = std::make_shared<std::atomic<bool>>(false);
    // The hook must be in place before the tick that creates the thread. It is cleared right after
    // that, and the flag is still expected to be set, so the sender has to have taken the hook
    // when it was started.
    SetSMTPEmailThreadEndingHook([ended] { ended->store(true); });
    ProcessSMTPEmailQueue();
    SetSMTPEmailThreadEndingHook({});
    ASSERT_TRUE(CurrentSMTPEmailJob());
    // The thread's body has ended; no events are handled here, so its completion stays queued.
    ASSERT_TRUE(test::HoldsWithin([ended] { return ended->load(); }, std::chrono::milliseconds(kWaitMs)));
    EXPECT_TRUE(SMTPEmailThreadRunning());
    // State 4 is a job being sent. It changes only when the completion is handled, so a queue
    // saved at this point would record the job as still under way.
    EXPECT_EQ(job->State, 4);
    WaitForCompletion();
    EXPECT_FALSE(SMTPEmailThreadRunning());
    EXPECT_EQ(job->State, 5);
}

// Goes through the refusals in the order they are checked: server settings, recipients, then
// files. Each gives its own message. The final count of one job shows that none of the refused
// calls left anything in the queue.
TEST_F(SMTPEmailQueueTest, QueueingChecksOptionsRecipientsAndCopies)
{
    QString message;
    // Blanks alone count as no server name.
    GlobalSettings().Email.SMTP = QStringLiteral("  ");
    EXPECT_FALSE(QueueSMTPEmailWithoutAttachments(QStringLiteral("A"), QStringLiteral("a@b.c"), QString(),
                                                  QStringLiteral("S"), QStringLiteral("B"), message));
    EXPECT_EQ(message, QStringLiteral("SMTP options not set"));
    GlobalSettings().Email.SMTP = QStringLiteral("127.0.0.1");
    EXPECT_FALSE(QueueSMTPEmailWithoutAttachments(QStringLiteral("A"), QStringLiteral("a@b.c"), QString(),
                                                  QStringLiteral("S"), QStringLiteral("B"), message));
    EXPECT_EQ(message, QStringLiteral("No email recipients specified"));
    EXPECT_FALSE(QueueSMTPEmailWithAttachments(QStringLiteral("A"), QStringLiteral("a@b.c"), QStringLiteral("x@y.z"),
                                               QStringLiteral("S"), QStringLiteral("B"), QString(), message));
    EXPECT_EQ(message, QStringLiteral("No files to attach"));

    // Read before queueing, since the job is named after the old number and the setting then moves
    // on: with 7 here the job is "Job 7. S" and the setting becomes 8.
    const int sequence = GlobalSettings().AutoMode.SequenceNumber;
    const QString source = Attachment(QStringLiteral("Trip.kvx"), "data");
    ASSERT_TRUE(QueueSMTPEmailWithAttachments(QStringLiteral("A"), QStringLiteral("a@b.c"), QStringLiteral("x@y.z"),
                                              QStringLiteral("S"), QStringLiteral("B"),
                                              QStringLiteral("\"%1\"").arg(source), message));
    EXPECT_EQ(message, QStringLiteral("OK"));
    EXPECT_EQ(GlobalSettings().AutoMode.SequenceNumber, sequence + 1);
    const auto job = SMTPEmailJobQueue().Item(0);
    EXPECT_EQ(job->Name, QStringLiteral("Job %1. S").arg(sequence));
    const QString copy = CommaTextToPlainList(job->AttachmentFiles);
    // The copy adds a dot and eight lower-case letters to the original name, while AttachmentNames
    // keeps the name the recipient is to see.
    EXPECT_TRUE(QFileInfo(copy).fileName().contains(QRegularExpression(QStringLiteral("^Trip\\.kvx\\.[a-z]{8}$"))));
    // Compared in whole seconds, so a file system with coarser time stamps does not fail the test.
    EXPECT_EQ(QFileInfo(copy).lastModified().toSecsSinceEpoch(), QFileInfo(source).lastModified().toSecsSinceEpoch());
    EXPECT_EQ(job->AttachmentNames, QStringLiteral("Trip.kvx"));

    EXPECT_FALSE(QueueSMTPEmailWithAttachments(QStringLiteral("A"), QStringLiteral("a@b.c"), QStringLiteral("x@y.z"),
                                               QStringLiteral("S"), QStringLiteral("B"),
                                               FFiles.filePath(QStringLiteral("missing.kvx")), message));
    EXPECT_EQ(message, QStringLiteral("Unable to queue mail for sending"));
    EXPECT_EQ(SMTPEmailJobQueue().Count(), 1);
}

TEST(SMTPMessageText, HeaderValuesCannotInjectHeadersAndLogHidesCredentials)
{
    // The carriage return and the line feed each become a blank, hence the two spaces. The text
    // stays inside the subject and cannot start a new header line.
    EXPECT_EQ(EncodeHeaderText(QStringLiteral("Trip\r\nBcc: evil@x")), QByteArray("Trip  Bcc: evil@x"));
    // Text beyond ASCII becomes a base64 encoded word of its UTF-8 bytes.
    EXPECT_EQ(EncodeHeaderText(QStringLiteral("Kühlkette")), QByteArray("=?UTF-8?B?S8O8aGxrZXR0ZQ==?="));
    // The quotes in the name are escaped with a backslash and the whole name is quoted, so they
    // cannot end the display name early.
    EXPECT_EQ(EncodeMailbox(QStringLiteral("Ann \"A\" Smith"), QStringLiteral("ann@example.com")),
              QByteArray("\"Ann \\\"A\\\" Smith\" <ann@example.com>"));
    struct Case {
        const char* address;
        bool valid;
    };
    // Refused are a blank, a line break that would smuggle in a second command, a missing @ and an
    // address that brings its own angle brackets.
    for (const Case c : {Case{"a@b.c", true}, Case{"a b@c", false}, Case{"a@b>\r\nRCPT TO:<x@y", false},
                         Case{"ab.c", false}, Case{"<a@b.c>", false}})
        EXPECT_EQ(IsValidMailAddress(QString::fromLatin1(c.address)), c.valid) << c.address;

    // The mechanism stays readable and only its argument is hidden.
    EXPECT_EQ(TSMTPProtocolLog::RedactedSent(QStringLiteral("AUTH PLAIN AHVzZXIAc2VjcmV0"), false),
              QStringLiteral("AUTH PLAIN ****"));
    // With true as the second argument the whole line is hidden: such a line holds nothing but
    // credentials and has no command word to recognise it by.
    EXPECT_EQ(TSMTPProtocolLog::RedactedSent(QStringLiteral("dXNlcg=="), true), QStringLiteral("****"));
    EXPECT_EQ(TSMTPProtocolLog::RedactedReceived(QStringLiteral("334 VXNlcm5hbWU6")), QStringLiteral("334 ****"));
    EXPECT_EQ(TSMTPProtocolLog::RedactedSent(QStringLiteral("MAIL FROM:<a@b.c>"), false),
              QStringLiteral("MAIL FROM:<a@b.c>"));
}

}  // namespace
}  // namespace kvw
