/*
 * Sends one mail over SMTP on its own thread with libcurl. BuildSMTPEmailThread copies a job into
 * a message, creates the sender and starts it; Execute runs Send, which builds the MIME text and
 * lets a TSMTPSession make one connection, or more if the login is refused. curl reports back
 * through static callbacks that feed the upload, the protocol log, the status and the abort check.
 * Outcome, waiting and stopping share one lock. At the end the outcome is posted to the context
 * object's thread, so the sending thread does not touch the job.
 */
#include "distribution/ThreadedSMTPEmail.h"

#include "distribution/QueuedJobs.h"
#include "distribution/SMTPProtocolLog.h"
#include "foundation/StringUtilities.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <mutex>

namespace kvw {

namespace {

// Indexed by the numeric value of the enum, so the order must match it; a value past the end shows
// entry 0. The same goes for kResultNames.
const std::array<const char*, 11> kStateNames = {
    "Unknown", "Waiting", "Waiting to retry", "Starting", "Connecting", "Authenticating",
    "Sending", "Disconnecting", "Finishing", "Terminating", "Finished"};

const std::array<const char*, 12> kResultNames = {
    "Unknown", "Aborted", "Attachment not found", "Exception", "Error attaching file",
    "No internet connection", "Error connecting", "Authentication failed", "Error sending",
    "Error disconnecting", "Unknown error", "OK"};

// Each sender copies the hook when it is constructed, so a hook set later does not reach senders
// that already exist.
std::function<void()>& EndingHook()
{
    static std::function<void()> hook;
    return hook;
}

void InitialiseCurlOnce()
{
    // curl's global set-up must happen once and before the first handle; it runs on the starting
    // thread, ahead of the sender.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Failures before the session could speak SMTP securely.
bool IsConnectFailure(CURLcode code, bool greeted)
{
    // With STARTTLS the TLS errors can come after the greeting, so these codes count as connect
    // failures regardless of it. For the rest the greeting decides: a timeout before the 220 line
    // is a connect failure, a timeout after it a send failure.
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_USE_SSL_FAILED:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        return true;
    default:
        return !greeted;
    }
}

}  // namespace

QString SMTPEmailThreadStateName(TSMTPEmailThreadState state)
{
    const auto index = static_cast<size_t>(state);
    return QString::fromLatin1(index < kStateNames.size() ? kStateNames[index] : kStateNames[0]);
}

QString SMTPEmailThreadResultName(TSMTPEmailThreadResult result)
{
    const auto index = static_cast<size_t>(result);
    return QString::fromLatin1(index < kResultNames.size() ? kResultNames[index] : kResultNames[0]);
}

// One libcurl transfer: connect, STARTTLS when required, authenticate, send, quit.
class TSMTPSession {
public:
    struct TAttempt {
        CURLcode Code = CURLE_OK;
        bool Greeted = false;
        QString ErrorText;
    };

    TSMTPSession(TThreadedSMTPEmail& owner, TSMTPProtocolLog& log) : FOwner(owner), FLog(log) {}

    // Makes one complete connection with the given login. The offset and the result are reset, so
    // Send can call it again and the message is uploaded from its first byte. A failed transfer is
    // returned in the attempt, whereas a missing handle throws and ends up in Execute's catch.
    TAttempt Perform(const QByteArray& message, const QString& userName, const QString& password)
    {
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
        if (!curl)
            throw std::runtime_error("Unable to start the mail connection");
        FMessage = message;
        FOffset = 0;
        FAttempt = {};
        std::array<char, CURL_ERROR_SIZE> errorBuffer{};
        const TSMTPEmailConnection& c = FOwner.FConnection;
        // The smtp scheme opens a plain connection; encryption is added by STARTTLS below.
        const QByteArray url = QStringLiteral("smtp://%1:%2").arg(c.Host).arg(c.Port).toUtf8();
        const QByteArray from = '<' + FOwner.FMessage.FromAddress.toUtf8() + '>';
        const QByteArray user = userName.toUtf8();
        const QByteArray pass = password.toUtf8();
        const QByteArray caFile = QFile::encodeName(c.CAFile);
        curl_slist* recipients = nullptr;
        for (const QString& r : FOwner.FMessage.Recipients)
            recipients = curl_slist_append(recipients, r.toUtf8().constData());
        std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> rcptList(recipients, &curl_slist_free_all);

        CURL* h = curl.get();
        curl_easy_setopt(h, CURLOPT_URL, url.constData());
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer.data());
        // Keeps curl from using signals for its timeouts, which do not suit a program with several
        // threads.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());
        curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcptList.get());
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(h, CURLOPT_READFUNCTION, &TSMTPSession::Read);
        curl_easy_setopt(h, CURLOPT_READDATA, this);
        curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(FMessage.size()));
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(c.TimeoutSeconds));
        // The connect timeout ends with the connection phase. These two also end a stalled
        // transfer: with a timeout of 30, less than 1 byte per second for 30 seconds fails the
        // attempt.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(c.TimeoutSeconds));
        // Without this curl does not call Progress, and neither Abort nor the byte count would
        // work during a transfer.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &TSMTPSession::Progress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
        // Needed even when no log file is written, because Debug also supplies the greeting, the
        // last reply and the state changes.
        curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &TSMTPSession::Debug);
        curl_easy_setopt(h, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
        if (c.Security != TEmailSecurity::None) {
            // CURLUSESSL_ALL fails the attempt when STARTTLS is not offered instead of going on
            // unencrypted. The next option sets TLS 1.2 as the minimum.
            curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
            curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
            curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
            // An empty CAFile leaves curl's default certificate store in use.
            if (!caFile.isEmpty())
                curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());
        }
        if (c.Authentication) {
            curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
            curl_easy_setopt(h, CURLOPT_PASSWORD, pass.constData());
        }
        FAttempt.Code = curl_easy_perform(h);
        if (FAttempt.Code == CURLE_USE_SSL_FAILED) {
            // curl's own words ("Requested SSL level failed") do not tell the user what to change.
            FAttempt.ErrorText = QStringLiteral("The e-mail server does not offer STARTTLS, which the Security setting "
                                                "\"%1\" requires; choose the security the server offers, or another "
                                                "server")
                                     .arg(c.Security == TEmailSecurity::SSL ? QStringLiteral("SSL") : QStringLiteral("TLS"));
        } else if (FAttempt.Code != CURLE_OK) {
            const QString detail = QString::fromUtf8(errorBuffer.data()).trimmed();
            FAttempt.ErrorText = detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(FAttempt.Code)) : detail;
            // The server's last reply can name the real cause, for example a full mailbox; a
            // refused login gets a fixed text in Send.
            if (!FLastReply.isEmpty() && FAttempt.Code != CURLE_LOGIN_DENIED)
                FAttempt.ErrorText += QStringLiteral(" (") + FLastReply + QLatin1Char(')');
        }
        return FAttempt;
    }

private:
    // Hands curl the next piece. A message of 40000 bytes with room for 16384 goes out as 16384,
    // 16384 and 7232 bytes; the following call returns 0, which tells curl that the upload is
    // complete.
    static size_t Read(char* buffer, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<TSMTPSession*>(user);
        const qsizetype room = static_cast<qsizetype>(size * count);
        const qsizetype n = std::min(room, self->FMessage.size() - self->FOffset);
        std::memcpy(buffer, self->FMessage.constData() + self->FOffset, static_cast<size_t>(n));
        self->FOffset += n;
        return static_cast<size_t>(n);
    }

    // curl calls this during idle phases too, so an abort also ends a wait for the server. A
    // return of 1 makes curl_easy_perform give CURLE_ABORTED_BY_CALLBACK, which Send reports as
    // Aborted.
    static int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
    {
        auto* self = static_cast<TSMTPSession*>(user);
        if (self->FOwner.FAbort.load())
            return 1;
        if (uploaded > 0 && uploaded != self->FLastProgress) {
            self->FLastProgress = uploaded;
            if (self->FOwner.FCallbacks.TransferProgress)
                self->FOwner.FCallbacks.TransferProgress(static_cast<int64_t>(uploaded));
        }
        return 0;
    }

    // The data has no terminating zero, hence the size. Message content and raw TLS bytes arrive
    // under other types and are dropped, so they do not reach the log.
    static int Debug(CURL*, curl_infotype type, char* data, size_t size, void* user)
    {
        auto* self = static_cast<TSMTPSession*>(user);
        const QByteArray bytes(data, static_cast<qsizetype>(size));
        if (type == CURLINFO_HEADER_IN)
            self->Incoming(bytes);
        else if (type == CURLINFO_HEADER_OUT)
            self->Outgoing(bytes);
        else if (type == CURLINFO_TEXT)
            self->FLog.Text(QString::fromUtf8(bytes).trimmed());
        return 0;
    }

    void Incoming(const QByteArray& bytes)
    {
        const QString line = QString::fromUtf8(bytes).trimmed();
        FLog.Received(line);
        bool ok = false;
        // "250-SIZE 1000" gives status 250 and the text "SIZE 1000". A line without a leading
        // number is logged but changes no status.
        const int status = line.left(3).toInt(&ok);
        if (!ok)
            return;
        if (status == 220)
            FAttempt.Greeted = true;
        FLastReply = line;
        if (FOwner.FCallbacks.ProtocolStatus)
            FOwner.FCallbacks.ProtocolStatus(status, line.mid(4));
    }

    void Outgoing(const QByteArray& bytes)
    {
        const QString line = QString::fromUtf8(bytes).trimmed();
        FLog.Sent(line);
        // The thread state follows from the commands curl sends; others, such as EHLO or RCPT,
        // leave it unchanged.
        const QString command = line.section(QLatin1Char(' '), 0, 0).toUpper();
        if (command == QLatin1String("AUTH"))
            FOwner.SetState(TSMTPEmailThreadState::Authenticating);
        else if (command == QLatin1String("MAIL"))
            FOwner.SetState(TSMTPEmailThreadState::Sending);
        else if (command == QLatin1String("QUIT"))
            FOwner.SetState(TSMTPEmailThreadState::Disconnecting);
    }

    TThreadedSMTPEmail& FOwner;
    TSMTPProtocolLog& FLog;
    QByteArray FMessage;
    qsizetype FOffset = 0;
    curl_off_t FLastProgress = 0;
    QString FLastReply;
    TAttempt FAttempt;
};

void SetSMTPEmailThreadEndingHook(std::function<void()> hook)
{
    EndingHook() = std::move(hook);
}

TThreadedSMTPEmail::TThreadedSMTPEmail(TSMTPEmailMessage message, TSMTPEmailConnection connection,
                                       TSMTPEmailCallbacks callbacks)
    : FMessage(std::move(message)),
      FConnection(std::move(connection)),
      FCallbacks(std::move(callbacks)),
      FEndingHook(EndingHook())
{
    // OK here means nothing has gone wrong yet: Execute sends only while it stands, so a failure
    // set before Start skips the send.
    FOutcome = {TSMTPEmailThreadResult::OK, QStringLiteral("Thread create")};
}

TThreadedSMTPEmail::~TThreadedSMTPEmail()
{
    // Asking the thread to stop first keeps the join short. The join must come before the members
    // are destroyed, because the thread uses them.
    Abort();
    if (FThread.joinable())
        FThread.join();
}

void TThreadedSMTPEmail::Start(QObject* context)
{
    FThread = std::thread([this, context] { Execute(context); });
}

void TThreadedSMTPEmail::Abort()
{
    {
        // The flag is set under the lock so that a waiter cannot test it, miss the notification
        // and then sleep through its whole pause.
        std::lock_guard lock(FLock);
        FAbort.store(true);
    }
    FWake.notify_all();
}

bool TThreadedSMTPEmail::WaitFor(int milliseconds)
{
    std::unique_lock lock(FLock);
    return FWake.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return FFinished.load(); });
}

// True as soon as Abort is called, false when the full pause has passed.
bool TThreadedSMTPEmail::PauseAborted(int milliseconds)
{
    std::unique_lock lock(FLock);
    return FWake.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return FAbort.load(); });
}

void TThreadedSMTPEmail::SetState(TSMTPEmailThreadState state)
{
    FState.store(state);
    if (FCallbacks.StateChange)
        FCallbacks.StateChange(SMTPEmailThreadStateName(state));
}

void TThreadedSMTPEmail::SetResult(TSMTPEmailThreadResult code, const QString& text)
{
    std::lock_guard lock(FLock);
    FOutcome = {code, text};
}

TSMTPEmailThreadOutcome TThreadedSMTPEmail::Outcome() const
{
    std::lock_guard lock(FLock);
    return FOutcome;
}

void TThreadedSMTPEmail::Execute(QObject* context)
{
    try {
        if (Outcome().Result == TSMTPEmailThreadResult::OK) {
            if (FConnection.InternetConnectionKind == 0)
                SetResult(TSMTPEmailThreadResult::NoInternetConnection, QStringLiteral("No internet connection found"));
            else
                Send();
        }
    } catch (const std::exception& e) {
        // An exception leaving a thread function would end the program, so it becomes a result.
        SetResult(TSMTPEmailThreadResult::Exception, QString::fromLocal8Bit(e.what()));
    }
    SetState(TSMTPEmailThreadState::Terminating);
    const TSMTPEmailThreadOutcome outcome = Outcome();
    auto completion = FCallbacks.Completion;
    {
        // From here WaitFor can return, though the hook and the post are still to come; the
        // destructor's join waits for them.
        std::lock_guard lock(FLock);
        FFinished.store(true);
    }
    FWake.notify_all();
    if (FEndingHook)
        FEndingHook();
    // The queued call owns copies of the callback and the outcome, so it can run after this object
    // is gone.
    if (completion && context)
        QMetaObject::invokeMethod(context, [completion, outcome] { completion(outcome); }, Qt::QueuedConnection);
}

void TThreadedSMTPEmail::Send()
{
    QString missing;
    const QByteArray text = BuildSMTPMessageText(FMessage, QDateTime::currentDateTime(), &missing);
    if (text.isEmpty()) {
        SetResult(TSMTPEmailThreadResult::AttachmentNotFound, QStringLiteral("Attachment file not found: %1").arg(missing));
        return;
    }
    // Checked before connecting, since the addresses go into SMTP commands, where a blank or a
    // bracket would break the syntax.
    for (const QString& address : FMessage.Recipients + QStringList{FMessage.FromAddress}) {
        if (!IsValidMailAddress(address)) {
            SetResult(TSMTPEmailThreadResult::ErrorSending, QStringLiteral("Invalid email address: %1").arg(address));
            return;
        }
    }
    TSMTPProtocolLog log(FConnection.ProtocolLogFileName);
    TSMTPSession session(*this, log);
    SetState(TSMTPEmailThreadState::Connecting);
    auto attempt = session.Perform(text, FConnection.UserName, FConnection.Password);
    // A refused login is tried again with the same data after two pauses, so a ReconnectPauseMs of
    // 500 adds about a second. The Disconnecting state between them is for display; Perform has
    // already closed its connection.
    if (attempt.Code == CURLE_LOGIN_DENIED && !FAbort.load()) {
        if (PauseAborted(FConnection.ReconnectPauseMs))
            return SetResult(TSMTPEmailThreadResult::Aborted, QStringLiteral("Aborted"));
        SetState(TSMTPEmailThreadState::Disconnecting);
        if (PauseAborted(FConnection.ReconnectPauseMs))
            return SetResult(TSMTPEmailThreadResult::Aborted, QStringLiteral("Aborted"));
        SetState(TSMTPEmailThreadState::Connecting);
        attempt = session.Perform(text, FConnection.UserName, FConnection.Password);
    }
    // With a second login there are at most three connections: the main login twice, then the
    // alternative once.
    if (attempt.Code == CURLE_LOGIN_DENIED && !FConnection.UserName2.isEmpty())
        attempt = session.Perform(text, FConnection.UserName2, FConnection.Password2);

    // The login and abort codes are tested before IsConnectFailure, whose default would take them
    // as connect failures when no greeting had been seen.
    if (attempt.Code == CURLE_OK) {
        SetResult(TSMTPEmailThreadResult::OK, QStringLiteral("After send and disconnect"));
    } else if (attempt.Code == CURLE_LOGIN_DENIED) {
        SetResult(TSMTPEmailThreadResult::AuthenticationFailed, QStringLiteral("Authentication failure"));
    } else if (attempt.Code == CURLE_ABORTED_BY_CALLBACK) {
        SetResult(TSMTPEmailThreadResult::Aborted, attempt.ErrorText);
    } else if (IsConnectFailure(attempt.Code, attempt.Greeted)) {
        SetResult(TSMTPEmailThreadResult::ErrorConnecting, attempt.ErrorText);
    } else {
        SetResult(TSMTPEmailThreadResult::ErrorSending, attempt.ErrorText);
    }
    SetState(TSMTPEmailThreadState::Finishing);
}

// Runs on the caller's thread and copies from the job what the sender needs. Attempts goes up
// before the send, and RecordOutcome relies on that count.
std::shared_ptr<TThreadedSMTPEmail> BuildSMTPEmailThread(TQueuedSMTPEmailJob& job,
                                                         const TSMTPEmailConnection& connection,
                                                         TSMTPEmailCallbacks callbacks, QObject* context)
{
    InitialiseCurlOnce();
    job.SetState(TQueuedJobState::Executing);
    job.SetResult(TQueuedEmailJobResult::Unknown, QString());
    ++job.Attempts;

    TSMTPEmailMessage message;
    message.FromName = job.FromName;
    message.FromAddress = job.FromAddress.trimmed();
    TCommaTextStringList list;
    list.SetCommaText(job.Recipients);
    for (const QString& recipient : list) {
        if (!recipient.trimmed().isEmpty())
            message.Recipients << recipient.trimmed();
    }
    message.Subject = job.Subject;
    message.Body = job.Body;
    // Files and names are separate lists that BuildSMTPMessageText matches by position.
    list.SetCommaText(job.AttachmentFiles);
    message.AttachmentFiles = list;
    list.SetCommaText(job.AttachmentNames);
    message.AttachmentNames = list;

    auto thread = std::make_shared<TThreadedSMTPEmail>(message, connection, std::move(callbacks));
    for (const QString& file : message.AttachmentFiles) {
        // The thread is started even then, so a missing copy is reported through the same
        // completion as other results.
        if (!QFile::exists(file)) {
            thread->SetResult(TSMTPEmailThreadResult::AttachmentNotFound,
                              QStringLiteral("Attachment file not found: %1").arg(file));
            break;
        }
    }
    // Set before Start, or it could overwrite a state already reported by the thread.
    thread->SetState(TSMTPEmailThreadState::Starting);
    thread->Start(context ? context : QCoreApplication::instance());
    return thread;
}

}  // namespace kvw
