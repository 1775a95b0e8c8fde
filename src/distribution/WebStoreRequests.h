#pragma once

// Requests to the web store, one sequence per worker thread: fetch a fresh salt, then upload,
// download, list or log a tracking transaction, proving knowledge of the password by
// Auth = URL-safe Base64(SHA-1(H + salt)) with H = Base64(SHA-1(password)). Fact sheet: pages
// under <base>/services/; queries percent-encoded with lower-case hex; one libcurl handle for
// both requests; https certificates verified (libcurl's defaults). The password never leaves
// the program and H is never sent: it would let anyone who sees it log in.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace kvw {

enum class TWebRequestKind { Save, Load, List, Transaction };

// Result codes of the web threads; 9 is success for a transaction, a failure for save and load.
namespace WebResult {
inline constexpr int OK = 15;
inline constexpr int TransactionOK = 9;
inline constexpr int SaveFailed = 9;
inline constexpr int LoadFailed = 9;
inline constexpr int NoInternetConnection = 3;
inline constexpr int HTTPError = 4;
inline constexpr int SaltFailed = 5;
inline constexpr int FileNotFound = 6;
inline constexpr int TransactionFailed = 6;
inline constexpr int TransactionException = 8;
inline constexpr int ListFailed = 12;
inline constexpr int Exception = 14;
}  // namespace WebResult

QString WebThreadPhaseName(int phase);          // save, load and list threads
QString WebTransactionPhaseName(int phase);     // transaction thread
QString InternetConnectionKindName(int kind);

// SHA-1 of the text's Windows-1252 bytes.
QByteArray SHA1DigestOfString(const QString& text);
QString SHA1Base64OfString(const QString& text);
QString WebAuthenticationValue(const QString& passwordDigest, const QString& salt);
// name=value pairs joined by "&"; every byte but ".", digits and letters becomes %xx.
QString WebQueryEncode(const QString& text);
QString WebQueryString(const QStringList& pairs);  // name, value, name, value ...
// Backslashes become "/", blanks around are trimmed.
QString WebPath(const QString& path);

struct TWebRequest {
    TWebRequestKind Kind = TWebRequestKind::Save;
    QString BaseAddress;     // ends with "/"
    QString UserName;        // lower case
    QString PasswordDigest;  // H, computed on the GUI thread
    QString LocalFile;       // save
    QString WebPath;         // save, load: the file; list: the folder
    QStringList Pairs;       // transaction: the job's data as name, value, ...
    int TimeoutSeconds = 20;
    int InternetConnectionKind = 2;
};

struct TWebOutcome {
    int Result = 0;
    QString ResultText = QStringLiteral("not assigned");
    QString RequestQuery;  // the operation's query with Auth hidden, for the event log
    QByteArray Reply;
};

struct TWebCallbacks {
    std::function<void(int phase)> PhaseChange;     // worker thread
    std::function<void(int64_t bytes)> Progress;    // worker thread
    std::function<void(const TWebOutcome&)> Completion;  // GUI thread
};

class TWebStoreThread {
public:
    TWebStoreThread(TWebRequest request, TWebCallbacks callbacks);
    ~TWebStoreThread();  // asks a running request to stop and waits for it
    TWebStoreThread(const TWebStoreThread&) = delete;
    TWebStoreThread& operator=(const TWebStoreThread&) = delete;

    void Start(QObject* context);
    void Abort() { FAbort.store(true); }
    bool Finished() const { return FFinished.load(); }
    int Phase() const { return FPhase.load(); }

private:
    friend class TWebSession;
    void Execute(QObject* context);
    void RunSequence(class TWebSession& session);
    void SetPhase(int phase);
    void SetResult(int code, const QString& text);
    bool IsTransaction() const { return FRequest.Kind == TWebRequestKind::Transaction; }

    TWebRequest FRequest;
    TWebCallbacks FCallbacks;
    TWebOutcome FOutcome;
    std::atomic<int> FPhase{0};
    std::atomic<bool> FAbort{false};
    std::atomic<bool> FFinished{false};
    std::thread FThread;
};

std::shared_ptr<TWebStoreThread> StartWebStoreThread(TWebRequest request, TWebCallbacks callbacks,
                                                     QObject* context);

// The download and folder-listing threads, from the user name and the plain password (digested
// here, on the calling thread).
std::shared_ptr<TWebStoreThread> StartWebLoadThread(const QString& baseAddress, const QString& user,
                                                    const QString& password, const QString& webPath,
                                                    TWebCallbacks callbacks, int timeoutSeconds);
std::shared_ptr<TWebStoreThread> StartWebListThread(const QString& baseAddress, const QString& user,
                                                    const QString& password, const QString& folder,
                                                    TWebCallbacks callbacks, int timeoutSeconds);

}  // namespace kvw
