#pragma once

// One sending attempt of a queued e-mail on a worker thread, through libcurl's SMTP client.
// Fact sheet: "smtp://host:port"; security 1 and 2 require STARTTLS with TLS 1.2 or later and a
// verified certificate (chain and host name), 0 is plain; AUTH lines never reach the protocol log.
// A refused login is retried once on a fresh connection after two 1 s pauses, then with the
// second credentials when there are any. The worker reads only what was copied in before it
// started and reports its outcome to the GUI thread through a queued call.

#include "distribution/SMTPEmailMessage.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kvw {

struct TQueuedSMTPEmailJob;

enum class TSMTPEmailThreadState : uint8_t {
    Unknown = 0,
    Waiting = 1,
    WaitingToRetry = 2,
    Starting = 3,
    Connecting = 4,
    Authenticating = 5,
    Sending = 6,
    Disconnecting = 7,
    Finishing = 8,
    Terminating = 9,
    Finished = 10,
};

enum class TSMTPEmailThreadResult : uint8_t {
    Unknown = 0,
    Aborted = 1,
    AttachmentNotFound = 2,
    Exception = 3,
    ErrorAttachingFile = 4,
    NoInternetConnection = 5,
    ErrorConnecting = 6,
    AuthenticationFailed = 7,
    ErrorSending = 8,
    ErrorDisconnecting = 9,
    UnknownError = 10,
    OK = 11,
};

enum class TEmailSecurity : int { None = 0, TLS = 1, SSL = 2 };

QString SMTPEmailThreadStateName(TSMTPEmailThreadState state);
QString SMTPEmailThreadResultName(TSMTPEmailThreadResult result);

struct TSMTPEmailConnection {
    QString Host;
    int Port = 25;
    int TimeoutSeconds = 120;
    QString ProtocolLogFileName;  // empty: no protocol log
    bool Authentication = false;
    TEmailSecurity Security = TEmailSecurity::None;
    QString UserName;
    QString Password;
    QString UserName2;
    QString Password2;
    QString CAFile;                  // extra trusted certificates; empty: the system's store only
    int InternetConnectionKind = 2;  // taken on the GUI thread when the thread is built
    int ReconnectPauseMs = 1000;
};

struct TSMTPEmailThreadOutcome {
    TSMTPEmailThreadResult Result = TSMTPEmailThreadResult::Unknown;
    QString ResultDetail;
};

// The first three run on the worker thread; Completion runs on the GUI thread.
struct TSMTPEmailCallbacks {
    std::function<void(const QString& stateName)> StateChange;
    std::function<void(int64_t bytes)> TransferProgress;
    std::function<void(int status, const QString& text)> ProtocolStatus;
    std::function<void(const TSMTPEmailThreadOutcome&)> Completion;
};

// A seam for tests: runs on each sending thread built afterwards, once its body has ended
// (Finished() holds) and before its completion is posted, so a test can hold a thread in that span.
void SetSMTPEmailThreadEndingHook(std::function<void()> hook);

class TThreadedSMTPEmail {
public:
    TThreadedSMTPEmail(TSMTPEmailMessage message, TSMTPEmailConnection connection, TSMTPEmailCallbacks callbacks);
    ~TThreadedSMTPEmail();  // asks a running attempt to stop and waits for it
    TThreadedSMTPEmail(const TThreadedSMTPEmail&) = delete;
    TThreadedSMTPEmail& operator=(const TThreadedSMTPEmail&) = delete;

    // The completion is posted to `context`'s thread.
    void Start(QObject* context);
    void Abort();
    bool Finished() const { return FFinished.load(); }
    // Waits until the body has ended; false on time-out.
    bool WaitFor(int milliseconds);

    TSMTPEmailThreadState State() const { return FState.load(); }
    void SetState(TSMTPEmailThreadState state);
    void SetResult(TSMTPEmailThreadResult code, const QString& text);
    TSMTPEmailThreadOutcome Outcome() const;

private:
    friend class TSMTPSession;
    void Execute(QObject* context);
    void Send();
    bool PauseAborted(int milliseconds);

    TSMTPEmailMessage FMessage;
    TSMTPEmailConnection FConnection;
    TSMTPEmailCallbacks FCallbacks;
    std::function<void()> FEndingHook;
    std::atomic<TSMTPEmailThreadState> FState{TSMTPEmailThreadState::Unknown};
    TSMTPEmailThreadOutcome FOutcome;
    mutable std::mutex FLock;
    std::condition_variable FWake;
    std::atomic<bool> FAbort{false};
    std::atomic<bool> FFinished{false};
    std::thread FThread;
};

// Marks the job Executing, counts the attempt and starts the thread. A missing attachment copy
// is found here: the thread then ends at once with result 2.
std::shared_ptr<TThreadedSMTPEmail> BuildSMTPEmailThread(TQueuedSMTPEmailJob& job,
                                                         const TSMTPEmailConnection& connection,
                                                         TSMTPEmailCallbacks callbacks, QObject* context);

}  // namespace kvw
