/*
 * Sends queued uploads and tracking transactions in the background, at most one of each kind at a
 * time. For each kind a static sender holds the job and thread in flight; a dispatcher fills it
 * after taking a due job, and the completion handler empties it before settling the job. A job
 * ends as finished, or goes back to waiting with a later due time while attempts remain. The
 * senders have no lock, so dispatchers, completions, queries and shutdown must all run on the GUI
 * thread, to which the worker threads post their results.
 */
#include "distribution/WebQueues.h"

#include "datawindow/KV6PreviousFilesListRoutines.h"
#include "distribution/InternetConnection.h"
#include "distribution/WebTransactionData.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/FileUtilities.h"
#include "foundation/KV6DataFileMetaDataRoutines.h"
#include "foundation/KVWEventLog.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/ProgramFolders.h"
#include "foundation/StringUtilities.h"
#include "foundation/SuccessNotices.h"
#include "foundation/TimezoneUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "foundation/WindowsUtilities.h"
#include "foundation/kwmessage.h"
#include "settings/ProgramSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

#include <exception>

namespace kvw {

namespace {

// Longest result text, in characters, that goes into event log lines and panels.
constexpr int kResultTextLength = 255;

// The work in flight of one kind. A set Job_ means busy, and the thread pointer here keeps the
// worker alive; both are set and cleared together.
template <typename Job>
struct TSender {
    std::shared_ptr<Job> Job_;
    std::shared_ptr<TWebStoreThread> Thread;
};

TSender<TQueuedWebSaveJob>& SaveSender()
{
    // Created at the first call and shared by the dispatcher, the completion handler and the
    // queries below.
    static TSender<TQueuedWebSaveJob> sender;
    return sender;
}

TSender<TQueuedWebTransactionJob>& TransactionSender()
{
    static TSender<TQueuedWebTransactionJob> sender;
    return sender;
}

QString WebPassword()
{
    QByteArray plain;
    // A password that cannot be decrypted counts as empty; the request is still built, with the
    // digest of an empty text.
    if (!DecryptSettingText(GlobalSettings().Web.Password, plain))
        return {};
    return QString::fromUtf8(plain).trimmed();
}

bool TrackingOn()
{
    const WebSettings& w = GlobalSettings().Web;
    return w.Enable && w.LoggerTracking;
}

// Sets the fields both kinds of job share. A sent time of zero marks a job that is new to the
// queue.
template <typename Job>
void FillQueuedJob(Job& job, const QString& name, int minutesBetweenRetries, int maxAttempts)
{
    job.Name = name;
    job.SentTime = 0.0;
    // Kept as a part of a day, because the completion handlers add it directly to QueueNow() to
    // get the next due time.
    job.RetryInterval = minutesBetweenRetries / kMinutesPerDay;
    job.MaxAttempts = maxAttempts;
    job.ResultDetail.clear();
}

// Transaction data is a flat comma text: name, value, name, value ...
void AddPair(QString& data, const QString& name, const QString& value)
{
    AddCommaTextItem(data, name);
    AddCommaTextItem(data, value);
}

// Uploads are data files or their PDF reports; only a data file can be opened again from the
// recent files.
bool UploadIsDataFile(const TQueuedWebSaveJob& job)
{
    // The test ignores case and outer blanks, so "Reports/Run.PDF " counts as a report.
    return !job.RemoteName.trimmed().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

QString FilePart(const QString& remoteName)
{
    // Needs forward slashes, so callers pass a name that went through WebPath. "Data/2/a.kvx"
    // gives "a.kvx", and a name without a slash is returned whole.
    return remoteName.section(QLatin1Char('/'), -1);
}

QString FolderPart(const QString& remoteName)
{
    // The closing slash is kept: "Data/2/a.kvx" gives "Data/2/", so folder and file part together
    // make up the full name again.
    const qsizetype slash = remoteName.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : remoteName.left(slash + 1);
}

// The user who saved to the web learns how it went without opening the event log, as for e-mail;
// what went well is not shown in the failure's colours.
void TellWebSaveOutcome(const QString& text, const FormatArgs& args, bool success = false)
{
    if (success)
        ShowInformationPanelSuccess(TranslateFormat(text, args));
    else
        ShowInformationPanelMessage(TranslateFormat(text, args));
}

}  // namespace

QString NewRandomUUIDText()
{
    QString hex;
    QRandomGenerator* random = QRandomGenerator::global();
    for (int i = 0; i < 32; ++i)
        hex += QString::number(random->bounded(16), 16);
    // Position 12 opens the third group (8 + 4 digits before it) and position 16 the fourth (8 + 4
    // + 4). Both are overwritten before the hyphens go in, while the positions still count digits
    // alone.
    hex[12] = QLatin1Char('4');
    hex[16] = QLatin1Char('A');
    return hex.mid(0, 8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4) +
           QLatin1Char('-') + hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20, 12);
}

QString WebSaveCopyFileName(const QString& remoteName)
{
    // WebPath comes first so that a name with backslashes is split too: "Data\a.kvx" becomes
    // "Data/a.kvx" and yields "a.kvx".
    const QString part = SanitisePathComponent(WebPath(remoteName).section(QLatin1Char('/'), -1));
    // The random ending keeps copies apart when the same remote name is queued more than once.
    return GetWebSaveFilesFolder() + part + QLatin1Char('.') + RandomLetterName();
}

// Adds an upload for DispatchWebSaveQueue to find. The local file must stay in place until the job
// is settled, as it is read when the upload runs and not here. An exception is recorded and
// reported as false.
bool QueueWebSaveJob(const QString& name, const QString& localFile, const QString& remoteName)
{
    try {
        const WebSaveSettings& s = GlobalSettings().WebSave;
        auto job = std::make_shared<TQueuedWebSaveJob>();
        FillQueuedJob(*job, name, s.MinutesBetweenRetries, s.MaxAttempts);
        job->LocalFile = localFile;
        job->RemoteName = remoteName;
        WebSaveJobQueue().AddJob(std::move(job));
        // The job is queued even while web saves are off; it waits until the option is turned on
        // again, and the user is told so.
        if (s.Disable)
            TellWebSaveOutcome(QStringLiteral("%s queued for saving to web: web saves are turned off in the options"),
                               {WebPath(remoteName)});
        else
            TellWebSaveOutcome(QStringLiteral("%s queued for saving to web"), {WebPath(remoteName)}, true);
        return true;
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("QueueWebSaveJob"), QString::fromLocal8Bit(e.what()));
        return false;
    }
}

// The transaction counterpart of QueueWebSaveJob, with the retry settings taken from the tracking
// options and no notice to the user.
bool QueueWebTransactionJob(const QString& name, const QString& data)
{
    try {
        const TrackingSettings& s = GlobalSettings().Tracking;
        auto job = std::make_shared<TQueuedWebTransactionJob>();
        FillQueuedJob(*job, name, s.MinutesBetweenRetries, s.MaxAttempts);
        job->Data = data;
        WebTransactionJobQueue().AddJob(std::move(job));
        return true;
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("QueueWebTransactionJob"), QString::fromLocal8Bit(e.what()));
        return false;
    }
}

void LogTrackingTransaction(const QString& tags, const QString& data)
{
    // With tracking off nothing is queued at all, unlike web saves, which are queued and held
    // back.
    if (!TrackingOn())
        return;
    // The caller's pairs come first and the common ones are appended to this copy. The date is
    // taken now, so it tells when the event happened and not when it was sent.
    QString pairs = data;
    AddPair(pairs, QStringLiteral("Date"), TransactionDateText(NowUTC()));
    AddPair(pairs, QStringLiteral("TZO"), QString::number(DaylightOffsetMinutes()));
    AddPair(pairs, QStringLiteral("TZN"), CurrentTimezoneName());
    AddPair(pairs, QStringLiteral("Tags"), tags);
    AddPair(pairs, QStringLiteral("SWVer"), GetEditionBuildText());
    QueueWebTransactionJob(QStringLiteral("Transaction"), pairs);
}

// Reads the settings on each call, so a changed address, user or password applies from the next
// attempt, including retries of jobs queued earlier. The request carries a digest of the password
// and not its text.
TWebRequest CurrentWebRequest(TWebRequestKind kind, int timeoutSeconds)
{
    const WebSettings& w = GlobalSettings().Web;
    TWebRequest request;
    request.Kind = kind;
    request.BaseAddress = w.KelvanorixURL;
    request.UserName = w.Username.toLower();
    request.PasswordDigest = SHA1Base64OfString(WebPassword());
    request.TimeoutSeconds = timeoutSeconds;
    request.InternetConnectionKind = InternetConnectionKind();
    return request;
}

void DispatchWebSaveQueue()
{
    auto& sender = SaveSender();
    // A job in flight blocks the next one. These tests come before NextDueJob, so no job is taken
    // from the queue's order while it cannot be sent.
    if (GlobalSettings().WebSave.Disable || sender.Job_ || !InternetConnected(InternetConnectionKind()))
        return;
    auto job = WebSaveJobQueue().NextDueJob();
    if (!job)
        return;
    TWebRequest request = CurrentWebRequest(TWebRequestKind::Save, GlobalSettings().WebSave.ConnectTimeout);
    request.LocalFile = job->LocalFile;
    request.WebPath = job->RemoteName;
    job->SetState(TQueuedJobState::Executing);
    job->Result = static_cast<uint8_t>(TQueuedEmailJobResult::OK);
    job->ResultDetail.clear();
    // Counted at the start, so the completion handler sees the number of the attempt that just
    // ended. With MaxAttempts 3, attempts 1 and 2 lead to a retry and attempt 3 ends the job.
    ++job->Attempts;
    TWebCallbacks callbacks;
    callbacks.Completion = [](const TWebOutcome& outcome) { WebSaveJobCompleted(outcome); };
    sender.Job_ = job;
    // The completion is posted to the application's event loop, so even a thread that ends at once
    // cannot have it handled before both sender fields are set.
    sender.Thread = StartWebStoreThread(std::move(request), std::move(callbacks), QCoreApplication::instance());
}

void WebSaveJobCompleted(const TWebOutcome& outcome)
{
    auto& sender = SaveSender();
    if (!sender.Job_)
        return;  // stopped at shutdown
    // Job and thread move to locals and the sender is emptied first, so the queue counts as idle
    // from here on. The local thread pointer is released when the handler returns; if it is the
    // last one, that joins a worker whose final step was to post this completion.
    const auto job = std::move(sender.Job_);
    const auto thread = std::move(sender.Thread);
    sender = {};
    const QString text = outcome.ResultText.left(kResultTextLength);
    const QString remote = WebPath(job->RemoteName);
    // Ends the job at the first attempt: without the local copy a retry could not succeed.
    if (outcome.Result == WebResult::FileNotFound) {
        EventLogError(text);
        job->Result = static_cast<uint8_t>(TQueuedEmailJobResult::AttachmentNotFound);
        job->ResultDetail = outcome.ResultText;
        job->SetState(TQueuedJobState::Finished);
        TellWebSaveOutcome(QStringLiteral("Saving %s to web failed: %s"), {remote, text});
    } else if (outcome.Result == WebResult::OK) {
        EventLogOK(TranslateFormat(QStringLiteral("File saved to web: %s;Result,%s;File,%s;Path,%s;Owner,%s;Attempts,%d"),
                                   {remote, text, FilePart(remote), FolderPart(remote),
                                    GlobalSettings().Web.Username, job->Attempts}));
        // The private copy has served its purpose once the store has confirmed the file.
        RemoveQueueCopy(job->LocalFile, GetWebSaveFilesFolder());
        job->Result = static_cast<uint8_t>(TQueuedEmailJobResult::OK);
        job->ResultDetail = Translate(QStringLiteral("OK"));
        job->SetState(TQueuedJobState::Finished);
        // Only now is there a web file to open: one that never reached the store would push the
        // user's local files out of the recent files for nothing.
        if (UploadIsDataFile(*job))
            AddToRecentWebFiles(job->RemoteName);
        TellWebSaveOutcome(QStringLiteral("%s saved to web"), {remote}, true);
    } else {
        job->Result = static_cast<uint8_t>(TQueuedEmailJobResult::Error);
        job->ResultDetail = TranslateFormat(QStringLiteral("Error saving file to web: %s"), {text});
        // The limit comes from the present settings and not from the job, so a changed option also
        // applies to jobs already queued. The retry interval used below is the one stored with the
        // job.
        if (job->Attempts < GlobalSettings().WebSave.MaxAttempts) {
            EventLogWarning(TranslateFormat(QStringLiteral("Error saving file - retrying;Result,%s;File,%s;Path,%s;Attempt,%d"),
                                            {text, FilePart(remote), FolderPart(remote), job->Attempts}));
            // The due time is set before the state changes, so the job never waits with its old,
            // already passed time. The local copy is kept for the next attempt.
            job->DueTime = QueueNow() + job->RetryInterval;
            job->SetState(TQueuedJobState::WaitingForRetry);
            TellWebSaveOutcome(QStringLiteral("%s not saved to web yet (%s): it will be tried again"), {remote, text});
        } else {
            EventLogError(TranslateFormat(QStringLiteral("Save file to web failed;Result,%s;File,%s;Path,%s;Attempts,%d"),
                                          {text, FilePart(remote), FolderPart(remote), job->Attempts}));
            job->SetState(TQueuedJobState::Finished);
            // After the last attempt no upload will read the copy any more.
            RemoveQueueCopy(job->LocalFile, GetWebSaveFilesFolder());
            TellWebSaveOutcome(QStringLiteral("Saving %s to web failed: %s"), {remote, text});
        }
    }
}

void SendNextWebTransaction()
{
    auto& sender = TransactionSender();
    // The same gates as for uploads, with the tracking options in place of the web save ones. Jobs
    // queued before tracking was turned off stay in the queue.
    if (!TrackingOn() || sender.Job_ || !InternetConnected(InternetConnectionKind()))
        return;
    auto job = WebTransactionJobQueue().NextDueJob();
    if (!job)
        return;
    const WebSettings& w = GlobalSettings().Web;
    AddPair(job->Data, QStringLiteral("ItemName"), NewRandomUUIDText());
    AddPair(job->Data, QStringLiteral("User"), w.Username.toLower());
    AddPair(job->Data, QStringLiteral("SiteID"), w.SiteIdentifier);
    AddPair(job->Data, QStringLiteral("WinUser"), GetLoggedOnUserName());
    AddPair(job->Data, QStringLiteral("WinWG"), GetUserDomainName());
    AddPair(job->Data, QStringLiteral("WinPC"), GetLocalComputerName());
    TWebRequest request = CurrentWebRequest(TWebRequestKind::Transaction, GlobalSettings().Tracking.ConnectTimeout);
    TCommaTextStringList pairs;
    // Turns the flat comma text back into a list of alternating names and values, the form from
    // which WebQueryString builds the address.
    pairs.SetCommaText(job->Data);
    request.Pairs = pairs;
    job->SetState(TQueuedJobState::Executing);
    job->Result = kTransactionResultOK;
    job->ResultDetail.clear();
    ++job->Attempts;
    TWebCallbacks callbacks;
    callbacks.Completion = [](const TWebOutcome& outcome) { WebTransactionJobCompleted(outcome); };
    sender.Job_ = job;
    sender.Thread = StartWebStoreThread(std::move(request), std::move(callbacks), QCoreApplication::instance());
}

void WebTransactionJobCompleted(const TWebOutcome& outcome)
{
    auto& sender = TransactionSender();
    // The sender was emptied by StopWebQueueThreads, so a completion still in the event loop has
    // no job to settle.
    if (!sender.Job_)
        return;
    // As for uploads, the sender is freed before the result is handled.
    const auto job = std::move(sender.Job_);
    const auto thread = std::move(sender.Thread);
    sender = {};
    if (outcome.Result == WebResult::TransactionOK) {
        const QString reply = QString::fromUtf8(outcome.Reply);
        // TransactionOK says just that the request got an answer. The store's verdict is the reply
        // itself, which must be exactly "OK"; other text makes the attempt an error and is kept as
        // its detail.
        job->Result = reply == QLatin1String("OK") ? kTransactionResultOK : kTransactionResultError;
        job->ResultDetail = reply;
    } else {
        job->Result = kTransactionResultError;
        job->ResultDetail = outcome.ResultText;
    }
    // The request is logged with Auth hidden (the thread's RequestQuery).
    const QString detail = job->ResultDetail.left(kResultTextLength);
    if (job->Result == kTransactionResultOK) {
        EventLogOK(TranslateFormat(QStringLiteral("Transaction sent;Request,%s;Result,%s;"), {outcome.RequestQuery, detail}));
        // The branches mirror those of an upload, but a transaction has no local copy to remove
        // and shows no panel; its outcome goes to the event log.
        job->SetState(TQueuedJobState::Finished);
    } else if (job->Attempts < GlobalSettings().Tracking.MaxAttempts) {
        EventLogWarning(TranslateFormat(QStringLiteral("Transaction error - retrying;Request,%s;Result,%s;Attempt,%d"),
                                        {outcome.RequestQuery, detail, job->Attempts}));
        job->DueTime = QueueNow() + job->RetryInterval;
        job->SetState(TQueuedJobState::WaitingForRetry);
    } else {
        EventLogError(TranslateFormat(QStringLiteral("Transaction failed;Request,%s;Result,%s;Attempt,%d"),
                                      {outcome.RequestQuery, detail, job->Attempts}));
        job->SetState(TQueuedJobState::Finished);
    }
}

std::shared_ptr<TQueuedWebSaveJob> CurrentWebSaveJob()
{
    // Null while no upload is in flight.
    return SaveSender().Job_;
}

std::shared_ptr<TQueuedWebTransactionJob> CurrentWebTransactionJob()
{
    return TransactionSender().Job_;
}

// A thread counts until its completion is recorded (cleared with the sender), so that a queue saved
// at exit never keeps a job that went out as still being sent.
bool WebSaveThreadRunning()
{
    return SaveSender().Thread != nullptr;
}

bool WebTransactionThreadRunning()
{
    return TransactionSender().Thread != nullptr;
}

void StopWebQueueThreads()
{
    // Emptying a sender releases its thread. If that was the last pointer, the thread's destructor
    // requests the abort and waits for the worker to end, so this call can block for a moment.
    // Completions already posted then find no job and return.
    SaveSender() = {};
    TransactionSender() = {};
}

}  // namespace kvw
