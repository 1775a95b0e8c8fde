/*
 * Runs one web store request per worker thread with libcurl. Each sequence has two steps on one
 * session: a salt is fetched, then the real request is sent with a value derived from the password
 * digest and that salt. Execute turns every outcome, exceptions included, into a TWebOutcome and
 * posts it to the context object's thread, while phase and progress callbacks are called directly
 * from the thread doing the work. The owner of a TWebStoreThread may drop it at any time: its
 * destructor aborts the transfer and waits for the worker.
 */
#include "distribution/WebStoreRequests.h"

#include "distribution/InternetConnection.h"
#include "foundation/StringUtilities.h"
#include "foundation/Windows1252.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QMetaObject>

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace kvw {

namespace {

// The position in the list is the phase number, so the order must match the constants below.
const std::array<const char*, 11> kPhaseNames = {
    "Unknown", "Starting", "Authenticating", "Loading file", "Saving file", "Deleting file",
    "Renaming file", "Listing folder", "Disconnecting", "Finishing", "Finished"};
// Transactions number their phases differently from 3 on: 3 is "Logging tracking data" here but
// "Loading file" above. The name function must therefore be chosen by the kind of request.
const std::array<const char*, 7> kTransactionPhaseNames = {
    "Unknown", "Starting", "Authenticating", "Logging tracking data", "Disconnecting", "Finishing", "Finished"};
const std::array<const char*, 5> kConnectionKindNames = {"Unknown", "Modem", "LAN", "Proxy", "Modem busy"};

// Phases of the save, load and list threads, and the transaction thread's own.
constexpr int kStarting = 1;
constexpr int kAuthenticating = 2;
constexpr int kLoading = 3;
constexpr int kSaving = 4;
constexpr int kListing = 7;
constexpr int kDisconnecting = 8;
constexpr int kFinishing = 9;
// The transaction phases reuse numbers of the other list; 3, 4 and 5 here belong to
// kTransactionPhaseNames.
constexpr int kLogging = 3;
constexpr int kTransactionDisconnecting = 4;
constexpr int kTransactionFinishing = 5;

constexpr long kHTTPOK = 200;

template <size_t N>
QString NameOf(const std::array<const char*, N>& names, int index)
{
    // An index outside the list falls back to the first name, "Unknown".
    return QString::fromLatin1(index >= 0 && static_cast<size_t>(index) < N ? names[static_cast<size_t>(index)]
                                                                          : names[0]);
}

// An HTTP status other than 200.
class EHTTPStatus : public std::runtime_error {
public:
    // Carries the status apart from transport errors, so RunSequence can report it under its own
    // result code. As it derives from std::runtime_error, it must be caught before std::exception.
    explicit EHTTPStatus(long status) : std::runtime_error("HTTP error"), Status(status) {}
    long Status;
};

}  // namespace

QString WebThreadPhaseName(int phase) { return NameOf(kPhaseNames, phase); }
QString WebTransactionPhaseName(int phase) { return NameOf(kTransactionPhaseNames, phase); }

QString InternetConnectionKindName(int kind)
{
    // A kind outside the list keeps its number in the text: 7 gives "Unknown (7)".
    return kind >= 0 && kind <= 4 ? NameOf(kConnectionKindNames, kind) : QStringLiteral("Unknown (%1)").arg(kind);
}

QByteArray SHA1DigestOfString(const QString& text)
{
    // The hash is taken over Windows-1252 bytes. For letters beyond ASCII the digest differs from
    // one over UTF-8: "é" is the single byte E9 here.
    return QCryptographicHash::hash(ToWindows1252(text), QCryptographicHash::Sha1);
}

QString SHA1Base64OfString(const QString& text)
{
    return QString::fromLatin1(SHA1DigestOfString(text).toBase64());
}

QString WebAuthenticationValue(const QString& passwordDigest, const QString& salt)
{
    // The second hash covers the Base64 text of the first one followed by the salt, not the raw
    // digest bytes. The salt is used exactly as received, since trimming or re-encoding it would
    // change the value.
    return Base64ToUrlSafe(SHA1Base64OfString(passwordDigest + salt));
}

QString WebQueryEncode(const QString& text)
{
    static const char* const kHex = "0123456789abcdef";
    QString encoded;
    // Works on Windows-1252 bytes: a letter, digit or dot stays, and everything else becomes "%"
    // and two lower-case hex digits. A space gives "%20"; "é" is E9, so E9 >> 4 = 14 picks "e" and
    // E9 & 0F = 9 picks "9", giving "%e9".
    for (const char byte : ToWindows1252(text)) {
        // Where char is signed, bytes from 80 up would be negative and index outside kHex.
        const auto c = static_cast<unsigned char>(byte);
        if (c == '.' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            encoded += QLatin1Char(static_cast<char>(c));
        } else {
            encoded += QLatin1Char('%');
            encoded += QLatin1Char(kHex[c >> 4]);
            encoded += QLatin1Char(kHex[c & 0x0F]);
        }
    }
    return encoded;
}

QString WebQueryString(const QStringList& pairs)
{
    QStringList parts;
    // Steps through names and values two at a time; a last name without a value is dropped, so
    // five items give two pairs.
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
        parts << WebQueryEncode(pairs.at(i)) + QLatin1Char('=') + WebQueryEncode(pairs.at(i + 1));
    return parts.join(QLatin1Char('&'));
}

QString WebPath(const QString& path)
{
    QString result = path;
    return result.replace(QLatin1Char('\\'), QLatin1Char('/')).trimmed();
}

// Both requests of a sequence on one libcurl handle, so the connection is reused.
class TWebSession {
public:
    // Sets the options both requests share. The handle keeps a pointer to this session for its
    // callbacks, so the session must stay at one address while a transfer runs.
    explicit TWebSession(TWebStoreThread& owner) : FOwner(owner), FCurl(curl_easy_init(), &curl_easy_cleanup)
    {
        if (!FCurl)
            throw std::runtime_error("Unable to start the web connection");
        CURL* h = FCurl.get();
        const long timeout = FOwner.FRequest.TimeoutSeconds;
        // Keeps libcurl from using signals for its timeouts, which do not suit a program with
        // several threads.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, timeout);
        // With the next option this ends a transfer that stays below one byte per second for the
        // timeout. There is no limit on the total time, so a long upload goes on as long as data
        // moves.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, timeout);
        // libcurl calls the progress function only when this is 0, and aborting depends on that
        // function.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &TWebSession::Progress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &TWebSession::Write);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
        // A base address with another scheme, such as file, is refused by libcurl.
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    }

    QByteArray Get(const QString& url) { return Perform(url, nullptr); }
    QByteArray Post(const QString& url, QFile& body) { return Perform(url, &body); }

private:
    QByteArray Perform(const QString& url, QFile* body)
    {
        CURL* h = FCurl.get();
        const QByteArray address = url.toUtf8();
        std::array<char, CURL_ERROR_SIZE> error{};
        // The session serves the salt request and then the real one; without this the salt would
        // stand in front of the second reply.
        FBody.clear();
        FUpload = body;
        curl_easy_setopt(h, CURLOPT_URL, address.constData());
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error.data());
        if (body) {
            curl_easy_setopt(h, CURLOPT_POST, 1L);
            curl_easy_setopt(h, CURLOPT_READFUNCTION, &TWebSession::Read);
            curl_easy_setopt(h, CURLOPT_READDATA, this);
            // The size is given in advance, so the body is sent with a known length while Read
            // supplies it piece by piece and the file need not be held in memory.
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
            // libcurl does not copy the list, so the member keeps it alive through the transfer.
            // The header replaces the form type that libcurl would send for a post.
            FHeaders.reset(curl_slist_append(nullptr, "Content-Type: application/octet-stream"));
            curl_easy_setopt(h, CURLOPT_HTTPHEADER, FHeaders.get());
        } else {
            curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        }
        const CURLcode code = curl_easy_perform(h);
        if (code != CURLE_OK) {
            const QString text = QString::fromUtf8(error.data()).trimmed();
            // The error buffer usually tells more than the code's general text, which is used when
            // the buffer is empty.
            throw std::runtime_error((text.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : text).toStdString());
        }
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        // libcurl counts any completed answer as success, so a 404 arrives here as CURLE_OK.
        // Redirects are not followed, so a 302 is an error as well.
        if (status != kHTTPOK)
            throw EHTTPStatus(status);
        return FBody;
    }

    static size_t Write(char* data, size_t size, size_t count, void* user)
    {
        static_cast<TWebSession*>(user)->FBody.append(data, static_cast<qsizetype>(size * count));
        // Returning less than the full number of bytes would make libcurl stop the transfer with a
        // write error.
        return size * count;
    }

    static size_t Read(char* buffer, size_t size, size_t count, void* user)
    {
        const qint64 n = static_cast<TWebSession*>(user)->FUpload->read(buffer, static_cast<qint64>(size * count));
        // Zero marks the end of the body; a read error must abort, or the upload would look as if
        // it had ended early.
        return n < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(n);
    }

    // Called by libcurl on the worker thread during a transfer, also while no data moves, which
    // lets an abort take effect then too. A return value other than 0 ends the transfer.
    static int Progress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
    {
        auto* self = static_cast<TWebSession*>(user);
        if (self->FOwner.FAbort.load())
            return 1;
        // An upload moves one counter and a download the other, so the larger is the one of
        // interest. It is passed on only when it changes; the starting value of -1 lets a first
        // count of 0 through.
        const curl_off_t bytes = std::max(downloaded, uploaded);
        if (bytes != self->FLastProgress && self->FOwner.FCallbacks.Progress) {
            self->FLastProgress = bytes;
            self->FOwner.FCallbacks.Progress(static_cast<int64_t>(bytes));
        }
        return 0;
    }

    TWebStoreThread& FOwner;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> FCurl;
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> FHeaders{nullptr, &curl_slist_free_all};
    QByteArray FBody;
    QFile* FUpload = nullptr;
    curl_off_t FLastProgress = -1;
};

TWebStoreThread::TWebStoreThread(TWebRequest request, TWebCallbacks callbacks)
    : FRequest(std::move(request)), FCallbacks(std::move(callbacks))
{
}

TWebStoreThread::~TWebStoreThread()
{
    // The abort comes before the join so that a running transfer ends soon. The join is required:
    // destroying a std::thread that is still joinable terminates the program, and the worker uses
    // this object's members.
    Abort();
    if (FThread.joinable())
        FThread.join();
}

void TWebStoreThread::Start(QObject* context)
{
    // Set before the worker exists, so the first PhaseChange call comes on the caller's thread and
    // the later ones on the worker.
    SetPhase(kStarting);
    FThread = std::thread([this, context] { Execute(context); });
}

void TWebStoreThread::SetPhase(int phase)
{
    // Stored before the callback, so a callback that reads the phase finds the new one.
    FPhase.store(phase);
    if (FCallbacks.PhaseChange)
        FCallbacks.PhaseChange(phase);
}

void TWebStoreThread::SetResult(int code, const QString& text)
{
    FOutcome.Result = code;
    FOutcome.ResultText = text;
}

void TWebStoreThread::Execute(QObject* context)
{
    const bool transaction = IsTransaction();
    try {
        // Success is the starting value; the later steps overwrite it when something fails.
        SetResult(transaction ? WebResult::TransactionOK : WebResult::OK,
                  transaction ? QString() : QStringLiteral("OK"));
        if (FRequest.InternetConnectionKind == 0) {
            SetResult(WebResult::NoInternetConnection, QStringLiteral("No internet connection found"));
        } else if (FRequest.Kind == TWebRequestKind::Save && !QFile::exists(FRequest.LocalFile)) {
            SetResult(WebResult::FileNotFound, QStringLiteral("File not found: %1").arg(FRequest.LocalFile));
        } else {
            TWebSession session(*this);
            RunSequence(session);
            // Reached after a failed request too, since RunSequence stores its errors in the
            // outcome instead of throwing them.
            SetPhase(transaction ? kTransactionDisconnecting : kDisconnecting);
            SetPhase(transaction ? kTransactionFinishing : kFinishing);
        }
    } catch (const std::exception& e) {
        SetResult(transaction ? WebResult::TransactionException : WebResult::Exception, QString::fromUtf8(e.what()));
    }
    // Outcome and callback are copied, so the posted call does not touch this object, which may be
    // gone by the time it runs.
    const TWebOutcome outcome = FOutcome;
    auto completion = FCallbacks.Completion;
    FFinished.store(true);
    // Queued, so the completion runs in the event loop of the context's thread and not on this
    // worker. Without a context it is not called.
    if (completion && context)
        QMetaObject::invokeMethod(context, [completion, outcome] { completion(outcome); }, Qt::QueuedConnection);
}

void TWebStoreThread::RunSequence(TWebSession& session)
{
    // The text is joined as it stands, so the base address must end in a slash.
    const QString services = FRequest.BaseAddress + QStringLiteral("services/");
    SetPhase(kAuthenticating);
    QString salt;
    try {
        // Each sequence fetches its own salt, and without one no request is sent. The two failures
        // get different codes: an HTTP status, or SaltFailed for the rest.
        salt = QString::fromUtf8(session.Get(services + QStringLiteral("generatesalt.asp")));
    } catch (const EHTTPStatus& e) {
        return SetResult(WebResult::HTTPError, QStringLiteral("HTTP error %1").arg(e.Status));
    } catch (const std::exception& e) {
        return SetResult(WebResult::SaltFailed, QString::fromUtf8(e.what()));
    }
    const QString auth = WebAuthenticationValue(FRequest.PasswordDigest, salt);
    const QString path = WebPath(FRequest.WebPath);
    QStringList pairs{QStringLiteral("User"), FRequest.UserName, QStringLiteral("Auth"), auth};
    QString page;
    int phase = 0;
    int failure = 0;
    switch (FRequest.Kind) {
    case TWebRequestKind::Save:
        // One leading slash is removed for a save: "/Data/a.kvx" is sent as "Data/a.kvx". Load and
        // list send the path as WebPath returns it.
        pairs << QStringLiteral("File") << (path.startsWith(QLatin1Char('/')) ? path.mid(1) : path);
        page = QStringLiteral("savefile.asp?");
        phase = kSaving;
        failure = WebResult::SaveFailed;
        break;
    case TWebRequestKind::Load:
        pairs << QStringLiteral("File") << path;
        page = QStringLiteral("getfile.asp?");
        phase = kLoading;
        failure = WebResult::LoadFailed;
        break;
    case TWebRequestKind::List:
        pairs << QStringLiteral("Folder") << path;
        page = QStringLiteral("listfolder.asp?");
        phase = kListing;
        failure = WebResult::ListFailed;
        break;
    case TWebRequestKind::Transaction:
        // H is left out: it is password-equivalent. The salt pair is harmless and kept.
        pairs = FRequest.Pairs;
        // The transaction's own pairs replace the User and Auth pairs made above, so Auth has to
        // be added again.
        pairs << QStringLiteral("Key (debug)") << Base64ToUrlSafe(salt) << QStringLiteral("Auth") << auth;
        page = QStringLiteral("transaction.asp?");
        phase = kLogging;
        failure = WebResult::TransactionFailed;
        break;
    }
    // A copy for the log; the pairs used for the address keep the real value. The loop looks at
    // names only, so a value that happens to read "Auth" hides nothing.
    QStringList logged = pairs;
    for (qsizetype i = 0; i + 1 < logged.size(); i += 2) {
        if (logged.at(i) == QLatin1String("Auth"))
            logged[i + 1] = QStringLiteral("****");
    }
    // Set before the request is sent, so the query can be logged for a failed one as well.
    FOutcome.RequestQuery = WebQueryString(logged);
    SetPhase(phase);
    try {
        const QString url = services + page + WebQueryString(pairs);
        if (FRequest.Kind == TWebRequestKind::Save) {
            QFile file(FRequest.LocalFile);
            // The file may have gone or become unreadable since Execute looked for it. The
            // exception is caught below and reported with the save's failure code.
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error(file.errorString().toStdString());
            FOutcome.Reply = session.Post(url, file);
            // Status 200 is not enough for a save: the reply must also begin with "OK". Replies to
            // the other kinds are handed over unjudged in the outcome.
            if (!FOutcome.Reply.startsWith("OK"))
                SetResult(WebResult::SaveFailed,
                          QStringLiteral("Error response: %1").arg(QString::fromUtf8(FOutcome.Reply)));
        } else {
            FOutcome.Reply = session.Get(url);
        }
    } catch (const EHTTPStatus& e) {
        SetResult(WebResult::HTTPError, QStringLiteral("HTTP error %1").arg(e.Status));
    } catch (const std::exception& e) {
        // The failure code chosen with the page tells the caller which kind of request broke down.
        SetResult(failure, QString::fromUtf8(e.what()));
    }
}

std::shared_ptr<TWebStoreThread> StartWebStoreThread(TWebRequest request, TWebCallbacks callbacks, QObject* context)
{
    static std::once_flag once;
    // libcurl's global setup has to be done before the first handle is made; call_once keeps it to
    // one run even if two threads start requests together.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    auto thread = std::make_shared<TWebStoreThread>(std::move(request), std::move(callbacks));
    // Execute drops the completion when it has no context, so the application object stands in for
    // a null one.
    thread->Start(context ? context : QCoreApplication::instance());
    return thread;
}

namespace {

// The common part of load and list. It builds the request from the arguments instead of the
// settings, but lowers the user name and digests the password just as CurrentWebRequest does, so
// the same account gives the same values.
std::shared_ptr<TWebStoreThread> StartPathThread(TWebRequestKind kind, const QString& baseAddress,
                                                 const QString& user, const QString& password, const QString& path,
                                                 TWebCallbacks callbacks, int timeoutSeconds)
{
    TWebRequest request;
    request.Kind = kind;
    request.BaseAddress = baseAddress;
    request.UserName = user.toLower();
    request.PasswordDigest = SHA1Base64OfString(password);
    request.WebPath = path;
    request.TimeoutSeconds = timeoutSeconds;
    // Determined here on the caller's thread; the worker only compares the stored value with 0.
    request.InternetConnectionKind = InternetConnectionKind();
    return StartWebStoreThread(std::move(request), std::move(callbacks), QCoreApplication::instance());
}

}  // namespace

// The caller must keep the returned pointer, because releasing the last one aborts the load. The
// file's bytes arrive as Reply in the outcome.
std::shared_ptr<TWebStoreThread> StartWebLoadThread(const QString& baseAddress, const QString& user,
                                                    const QString& password, const QString& webPath,
                                                    TWebCallbacks callbacks, int timeoutSeconds)
{
    return StartPathThread(TWebRequestKind::Load, baseAddress, user, password, webPath, std::move(callbacks),
                           timeoutSeconds);
}

// Works like StartWebLoadThread, with a folder as the path and the listing text as Reply.
std::shared_ptr<TWebStoreThread> StartWebListThread(const QString& baseAddress, const QString& user,
                                                    const QString& password, const QString& folder,
                                                    TWebCallbacks callbacks, int timeoutSeconds)
{
    return StartPathThread(TWebRequestKind::List, baseAddress, user, password, folder, std::move(callbacks),
                           timeoutSeconds);
}

}  // namespace kvw
