/*
 * Turns mail requests into queued jobs and sends them one at a time. The queueing functions check
 * the settings and recipients, copy the attachments and add a job; ProcessSMTPEmailQueue, called
 * repeatedly, removes deleted jobs and hands the next due one to a sending thread with a snapshot
 * of the settings. That thread's completion is posted back to SMTPEmailJobCompleted, which frees
 * the slot and lets RecordOutcome finish the job or schedule a retry. The scheduler state marks
 * the slot as taken between those two calls, and lock-protected texts carry the progress to
 * readers on another thread.
 */
#include "distribution/SMTPEmailQueue.h"

#include "datawindow/KVWMainFormServices.h"
#include "distribution/InternetConnection.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/FileUtilities.h"
#include "foundation/KV6DataFileMetaDataRoutines.h"
#include "foundation/KVWEventLog.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/kwmessage.h"
#include "foundation/ProgramFolders.h"
#include "foundation/StringUtilities.h"
#include "foundation/SuccessNotices.h"
#include "foundation/WindowsUtilities.h"
#include "settings/ProgramSettings.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <exception>
#include <thread>

namespace kvw {

namespace {

constexpr int kBuiltInAccountPort = 587;
constexpr int kResultDetailLength = 255;
constexpr auto kSchedulerPause = std::chrono::milliseconds(10);

// The one sending slot. Job and Thread are filled together when a send starts and emptied together
// when its result is recorded or the thread is stopped, so an empty Job means the slot is free.
struct TSchedulerState {
    std::shared_ptr<TQueuedSMTPEmailJob> Job;
    std::shared_ptr<TThreadedSMTPEmail> Thread;
};

TSchedulerState& Scheduler()
{
    static TSchedulerState state;
    return state;
}

QString DecryptedSetting(const QString& stored)
{
    QByteArray plain;
    if (!DecryptSettingText(stored, plain))
        return {};
    return QString::fromUtf8(plain).trimmed();
}

// The From, User, To, Job Name, Subject and File pieces shared by the success and failure lines.
QString JobDescription(const TQueuedSMTPEmailJob& job)
{
    QString text = TranslateFormat(QStringLiteral("From,%s <%s>;"), {job.FromName, job.FromAddress}) +
                   TranslateFormat(QStringLiteral("User,%s;"), {GetLoggedOnUserName()}) +
                   TranslateFormat(QStringLiteral("To,%s;"), {CommaTextToPlainList(job.Recipients)}) +
                   TranslateFormat(QStringLiteral("Job Name,%s;"), {job.Name}) +
                   TranslateFormat(QStringLiteral("Subject,%s;"), {job.Subject});
    TCommaTextStringList names;
    names.SetCommaText(job.AttachmentNames);
    for (int i = 0; i < names.size(); ++i)
        text += TranslateFormat(QStringLiteral("File %d, %s;"), {i + 1, names.at(i)});
    return text;
}

int AttachmentCount(const TQueuedSMTPEmailJob& job)
{
    return CommaTextCount(job.AttachmentNames);
}

// The user who queued a mail learns how it went without opening the queue viewer.
void TellOutcome(const TQueuedSMTPEmailJob& job, const QString& text, const FormatArgs& more = {},
                 bool success = false)
{
    TCommaTextStringList recipients;
    recipients.SetCommaText(job.Recipients);
    // The recipients take the first %s of the text and the values in more follow in order, so a
    // text passed here must name the recipients first.
    FormatArgs args{recipients.join(QStringLiteral(", "))};
    args.insert(args.end(), more.begin(), more.end());
    if (success)
        ShowInformationPanelSuccess(TranslateFormat(text, args));
    else
        ShowInformationPanelMessage(TranslateFormat(text, args));
}

// Writes one attempt's result into the job, the event log and the information panel. A missing
// attachment and a sent mail are final; other results wait for a retry while attempts remain. The
// attachment copies are deleted only with a final result, because a retry has to read them again.
void RecordOutcome(TQueuedSMTPEmailJob& job, const TSMTPEmailThreadOutcome& outcome)
{
    // A job deleted while it was being sent keeps its deletion mark; the next tick removes it.
    const bool deleting = job.JobState() == TQueuedJobState::Deleting;
    switch (outcome.Result) {
    case TSMTPEmailThreadResult::AttachmentNotFound:
        EventLogError(outcome.ResultDetail);
        job.DeleteAttachmentCopies();
        job.SetResult(TQueuedEmailJobResult::AttachmentNotFound, outcome.ResultDetail);
        job.SetState(TQueuedJobState::Finished);
        TellOutcome(job, QStringLiteral("Email to %s failed: %s"), {outcome.ResultDetail});
        break;
    case TSMTPEmailThreadResult::OK:
        EventLogOK(TranslateFormat(QStringLiteral("Email sent. Files attached: %d;"), {AttachmentCount(job)}) +
                   JobDescription(job));
        job.DeleteAttachmentCopies();
        job.SetResult(TQueuedEmailJobResult::OK, QString());
        job.SetState(TQueuedJobState::Finished);
        TellOutcome(job, QStringLiteral("Email to %s sent"), {}, true);
        break;
    default:
        job.SetResult(TQueuedEmailJobResult::Error, outcome.ResultDetail.left(kResultDetailLength));
        // BuildSMTPEmailThread has already counted this attempt: with a limit of 3, attempts 1 and
        // 2 lead to a retry and attempt 3 ends the job. The limit is read from the current
        // settings, so a change also affects jobs already queued.
        if (job.Attempts < GlobalSettings().Email.MaxAttempts) {
            EventLogWarning(TranslateFormat(QStringLiteral("Error sending email - retrying;Result,%s;Attempt,%d"),
                                            {job.ResultDetail, job.Attempts}));
            job.DueTime = QueueNow() + job.RetryInterval;
            job.SetState(TQueuedJobState::WaitingForRetry);
            TellOutcome(job, QStringLiteral("Email to %s not sent yet (%s): it will be tried again"),
                        {job.ResultDetail});
        } else {
            EventLogError(TranslateFormat(QStringLiteral("Email job failed. Files attached: %d;"), {AttachmentCount(job)}) +
                          TranslateFormat(QStringLiteral("Result,%s;"), {job.ResultDetail}) +
                          TranslateFormat(QStringLiteral("Attempts,%d;"), {job.Attempts}) + JobDescription(job));
            job.SetState(TQueuedJobState::Finished);
            job.DeleteAttachmentCopies();
            TellOutcome(job, QStringLiteral("Email to %s failed: %s"), {job.ResultDetail});
        }
        break;
    }
    // The branches above have overwritten the state; putting the mark back lets the removal loop
    // in ProcessSMTPEmailQueue find the job once it has left the scheduler.
    if (deleting)
        job.SetState(TQueuedJobState::Deleting);
}

}  // namespace

QString TThreadSafeText::Get() const
{
    std::lock_guard lock(FLock);
    return FText;
}

void TThreadSafeText::Set(const QString& text)
{
    std::lock_guard lock(FLock);
    FText = text;
}

TThreadSafeText& SMTPJobStatus()
{
    static TThreadSafeText text;
    return text;
}

TThreadSafeText& SMTPJobStateStatus()
{
    static TThreadSafeText text;
    return text;
}

// Written by the sender's callbacks: thread state names and, during upload, the bytes sent so far.
TThreadSafeText& SMTPThreadProgressStatus()
{
    static TThreadSafeText text;
    return text;
}

TThreadSafeText& SMTPProtocolStatus()
{
    static TThreadSafeText text;
    return text;
}

bool& EmailDebugLogEnabled()
{
    static bool enabled = false;
    return enabled;
}

TEmailSecurity StrToEmailSecurity(const QString& text)
{
    if (text.compare(QLatin1String("TLS"), Qt::CaseInsensitive) == 0)
        return TEmailSecurity::TLS;
    if (text.compare(QLatin1String("SSL"), Qt::CaseInsensitive) == 0)
        return TEmailSecurity::SSL;
    return TEmailSecurity::None;
}

QString EmailSecurityToStr(TEmailSecurity security)
{
    switch (security) {
    case TEmailSecurity::TLS:
        return QStringLiteral("TLS");
    case TEmailSecurity::SSL:
        return QStringLiteral("SSL");
    default:
        return QStringLiteral("None");
    }
}

// Only a chosen own server with a blank host fails the check; the built-in account passes without
// being looked at.
bool SMTPOptionsSet()
{
    const EmailSettings& e = GlobalSettings().Email;
    return !(e.UseThisSMTP && e.SMTP.trimmed().isEmpty());
}

// UseThisSMTP decides here and in the getters below between the user's own server and the built-in
// account. They must test the same switch, or host, port and login would come from different
// accounts.
QString GetSMTPHost()
{
    const ProgramSettings& s = GlobalSettings();
    return s.Email.UseThisSMTP ? s.Email.SMTP : s.EmailAccount.Server;
}

int GetSMTPPort()
{
    const EmailSettings& e = GlobalSettings().Email;
    return e.UseThisSMTP ? e.Port : kBuiltInAccountPort;
}

QString GetSMTPUserName()
{
    const ProgramSettings& s = GlobalSettings();
    return s.Email.UseThisSMTP ? s.Email.Username : s.EmailAccount.Username;
}

QString GetSMTPPassword()
{
    const ProgramSettings& s = GlobalSettings();
    return DecryptedSetting(s.Email.UseThisSMTP ? s.Email.Password : s.EmailAccount.Password);
}

// Only the built-in account has a second login; an empty name makes Send skip that attempt.
QString GetSMTPAlternativeUserName()
{
    const ProgramSettings& s = GlobalSettings();
    return s.Email.UseThisSMTP ? QString() : s.EmailAccount.Username2;
}

QString GetSMTPAlternativePassword()
{
    const ProgramSettings& s = GlobalSettings();
    return s.Email.UseThisSMTP ? QString() : DecryptedSetting(s.EmailAccount.Password2);
}

// TSMTPSession treats SSL and TLS alike, both as required STARTTLS; they differ only in the
// wording of an error.
TEmailSecurity GetSMTPSecurity()
{
    const EmailSettings& e = GlobalSettings().Email;
    return e.UseThisSMTP ? StrToEmailSecurity(e.Security) : TEmailSecurity::SSL;
}

bool GetSMTPAuthentication()
{
    const EmailSettings& e = GlobalSettings().Email;
    return e.UseThisSMTP ? e.Authentication : true;
}

QString GetSMTPFromName()
{
    const ProgramSettings& s = GlobalSettings();
    if (!s.Email.UseThisSMTP)
        return s.EmailAccount.FromName;
    // In "Office <x@y>" the bracket is at 7, so the first 7 characters, trimmed, give "Office".
    // Without a bracket the whole setting is the name.
    const qsizetype bracket = s.Email.From.indexOf(QLatin1Char('<'));
    return (bracket < 0 ? s.Email.From : s.Email.From.left(bracket)).trimmed();
}

QString GetSMTPFromAddress()
{
    const ProgramSettings& s = GlobalSettings();
    if (!s.Email.UseThisSMTP)
        return s.EmailAccount.FromAddress;
    const QString& from = s.Email.From;
    const qsizetype open = from.indexOf(QLatin1Char('<'));
    // With the same setting, open is 7 and close 11, so 3 characters from position 8 give "x@y". A
    // missing bracket gives an empty address.
    const qsizetype close = from.indexOf(QLatin1Char('>'), open + 1);
    return open < 0 || close < 0 ? QString() : from.mid(open + 1, close - open - 1).trimmed();
}

// Copies the attachments and builds the job around the copies, so the mail can still go out after
// the source files change or vanish. A failed copy returns false before the job joins the queue; a
// standard exception is recorded and also reported as false.
bool QueueSMTPEmailJob(const QString& name, const QString& fromName, const QString& fromAddress,
                       const QString& recipients, const QString& subject, const QString& body,
                       const QString& attachments)
{
    try {
        auto job = std::make_shared<TQueuedSMTPEmailJob>();
        TCommaTextStringList files;
        files.SetCommaText(attachments);
        const QString folder = GetEmailFilesFolder();
        EnsureFolderExists(folder);
        for (const QString& source : files) {
            const QString fileName = QFileInfo(source).fileName();
            // The random suffix keeps equal file names of different mails apart. The folder is
            // joined without a separator, so it must end in one. The plain name is kept as well,
            // because its extension later selects the attachment's type.
            const QString copy = folder + fileName + QLatin1Char('.') + RandomLetterName();
            AddCommaTextItem(job->AttachmentFiles, copy);
            AddCommaTextItem(job->AttachmentNames, fileName);
            if (!CopyFileKeepDate(source, copy, true))
                return false;
        }
        const EmailSettings& e = GlobalSettings().Email;
        job->Name = name;
        job->SentTime = 0.0;
        // Held in days, because RecordOutcome adds it straight to QueueNow() to get the next due
        // time.
        job->RetryInterval = e.MinutesBetweenRetries / kMinutesPerDay;
        job->MaxAttempts = e.MaxAttempts;
        job->FromName = fromName;
        job->FromAddress = fromAddress;
        job->Recipients = recipients;
        job->Subject = subject;
        job->Body = body;
        SMTPEmailJobQueue().AddJob(std::move(job));
        RefreshEmailQueueDisplay();
        return true;
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("QueueSMTPEmailJob"), QString::fromLocal8Bit(e.what()));
        return false;
    }
}

bool QueueNumberedSMTPEmailJob(const QString& fromName, const QString& fromAddress, const QString& recipients,
                               const QString& subject, const QString& body, const QString& attachments)
{
    // The subject is inserted last, so a %1 or %2 inside it stays as typed.
    const QString name = QStringLiteral("Job %1. %2").arg(GlobalSettings().AutoMode.SequenceNumber).arg(subject);
    const bool queued = QueueSMTPEmailJob(name, fromName, fromAddress, recipients, subject, body, attachments);
    // Counts up after a failure as well, so a number may be missing from the queue.
    IncrementSequenceNumber();
    return queued;
}

// The reason for a refusal is given in message, which is set on each return, to "OK" on success.
// Recipients are merely counted here; their form is checked later by Send.
bool QueueSMTPEmail(const QString& fromName, const QString& fromAddress, const QString& recipients,
                    const QString& subject, const QString& body, const QString& attachments, QString& message)
{
    if (!SMTPOptionsSet()) {
        message = Translate(QStringLiteral("SMTP options not set"));
        return false;
    }
    if (CommaTextCount(recipients) == 0) {
        message = Translate(QStringLiteral("No email recipients specified"));
        return false;
    }
    if (!QueueNumberedSMTPEmailJob(fromName, fromAddress, recipients, subject, body, attachments)) {
        message = Translate(QStringLiteral("Unable to queue mail for sending"));
        return false;
    }
    message = QStringLiteral("OK");
    return true;
}

bool QueueSMTPEmailWithAttachments(const QString& fromName, const QString& fromAddress,
                                   const QString& recipients, const QString& subject, const QString& body,
                                   const QString& attachments, QString& message)
{
    if (CommaTextCount(attachments) == 0) {
        message = Translate(QStringLiteral("No files to attach"));
        return false;
    }
    return QueueSMTPEmail(fromName, fromAddress, recipients, subject, body, attachments, message);
}

bool QueueSMTPEmailWithoutAttachments(const QString& fromName, const QString& fromAddress,
                                      const QString& recipients, const QString& subject, const QString& body,
                                      QString& message)
{
    return QueueSMTPEmail(fromName, fromAddress, recipients, subject, body, QString(), message);
}

// Takes a copy of the settings, so a change made during a send applies from the next thread.
// InternetConnectionKind is not filled in here; the caller sets it.
TSMTPEmailConnection CurrentSMTPEmailConnection()
{
    const EmailSettings& e = GlobalSettings().Email;
    TSMTPEmailConnection c;
    c.Host = GetSMTPHost();
    c.Port = GetSMTPPort();
    c.TimeoutSeconds = e.ConnectTimeout;
    c.ProtocolLogFileName = EmailDebugLogEnabled() ? GetEmailDebugLogFileName() : QString();
    c.Authentication = GetSMTPAuthentication();
    c.Security = GetSMTPSecurity();
    if (c.Authentication) {
        c.UserName = GetSMTPUserName();
        c.Password = GetSMTPPassword();
        c.UserName2 = GetSMTPAlternativeUserName();
        c.Password2 = GetSMTPAlternativePassword();
    }
    c.CAFile = e.CAFile;
    return c;
}

// One scheduler tick: removes deleted jobs, then starts a thread if the slot is free, a connection
// exists and a job is due. The DisableSMTPSend switch stops the removal as well as the sending.
void ProcessSMTPEmailQueue()
{
    if (GlobalSettings().Email.DisableSMTPSend)
        return;
    TSchedulerState& scheduler = Scheduler();
    TSMTPEmailJobQueue& queue = SMTPEmailJobQueue();
    // Runs backwards, since removing entry i moves the later ones down and a forward loop would
    // skip one.
    for (int i = queue.Count() - 1; i >= 0; --i) {
        const auto& job = queue.Item(i);
        // The job being sent is left alone until its completion has released the slot.
        if (job->JobState() != TQueuedJobState::Deleting || job == scheduler.Job)
            continue;
        job->SetState(TQueuedJobState::Deleted);
        queue.DeleteJob(i);
        if (queue.Count() == 0)
            RefreshEmailQueueDisplay();
    }
    if (scheduler.Job)
        return;
    const int kind = InternetConnectionKind();
    // Being offline costs the waiting jobs no attempt, because attempts are counted in
    // BuildSMTPEmailThread.
    if (!InternetConnected(kind)) {
        SMTPJobStatus().Set(QString());
        SMTPJobStateStatus().Set(QStringLiteral("No internet connection"));
    } else if (auto job = queue.NextDueJob()) {
        TSMTPEmailConnection connection = CurrentSMTPEmailConnection();
        connection.InternetConnectionKind = kind;
        // The first three are called from the sending thread, so they write only to the locked
        // texts. Completion is posted to the application object and runs on its thread.
        TSMTPEmailCallbacks callbacks;
        callbacks.StateChange = [](const QString& state) { SMTPThreadProgressStatus().Set(state); };
        callbacks.TransferProgress = [](int64_t bytes) {
            SMTPThreadProgressStatus().Set(QStringLiteral("Sending (%1)").arg(bytes));
        };
        callbacks.ProtocolStatus = [](int status, const QString& text) {
            SMTPProtocolStatus().Set(QStringLiteral("(%1) %2").arg(status).arg(text));
        };
        callbacks.Completion = [](const TSMTPEmailThreadOutcome& outcome) { SMTPEmailJobCompleted(outcome); };
        scheduler.Job = job;
        scheduler.Thread = BuildSMTPEmailThread(*job, connection, std::move(callbacks), QCoreApplication::instance());
        RefreshEmailQueueDisplay();
        SMTPJobStatus().Set(job->Name);
        SMTPJobStateStatus().Set(job->StateName());
    }
    std::this_thread::sleep_for(kSchedulerPause);
}

// Frees the slot before recording, so code called while recording sees no job in progress. The
// local thread pointer lasts to the end of the function; if it is the last one, its destructor
// then joins the sender.
void SMTPEmailJobCompleted(const TSMTPEmailThreadOutcome& outcome)
{
    TSchedulerState& scheduler = Scheduler();
    if (!scheduler.Job)
        return;  // the sender was stopped at shutdown
    const std::shared_ptr<TQueuedSMTPEmailJob> job = std::move(scheduler.Job);
    const std::shared_ptr<TThreadedSMTPEmail> thread = std::move(scheduler.Thread);
    scheduler = {};
    job->SentTime = QueueNow();
    RecordOutcome(*job, outcome);
    RefreshEmailQueueDisplay();
}

std::shared_ptr<TQueuedSMTPEmailJob> CurrentSMTPEmailJob()
{
    return Scheduler().Job;
}

bool SMTPEmailThreadRunning()
{
    // Until its result is recorded: the thread ends before its posted completion reaches the job,
    // and a queue saved in between keeps a sent mail as still being sent.
    return Scheduler().Thread != nullptr;
}

// True means the slot is empty afterwards; the job then gets no result and keeps the state it had.
// If the wait runs out, the slot stays filled and a late completion is still recorded.
bool StopSMTPEmailThread(int milliseconds)
{
    TSchedulerState& scheduler = Scheduler();
    if (!scheduler.Thread)
        return true;
    scheduler.Thread->Abort();
    // Can turn true before the thread has run its ending hook and posted its completion; the join
    // on clearing the scheduler waits for both.
    const bool ended = scheduler.Thread->WaitFor(milliseconds);
    if (ended)
        scheduler = {};  // joins the finished thread; its posted completion finds no job
    return ended;
}

}  // namespace kvw
