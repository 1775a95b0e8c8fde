#pragma once

// One running program per user. The first instance holds a lock file and listens on a local
// socket in the user's private runtime folder; a later start hands its file names (or a request
// to come to the front) to it and ends.
//
// Message on the socket: identifier (4 bytes, little endian), byte count N (4 bytes), N bytes of
// data. Identifier 0 carries the file names, each followed by CR LF, ended by a zero byte, so N is
// the text's length + 1; identifier 1 asks the running window to come to the front (N = 0). The
// receiver answers one byte, kHandOverAcknowledged or kHandOverRefused.

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

namespace kvw {

inline constexpr std::uint32_t kHandOverFileNames = 0;
inline constexpr std::uint32_t kHandOverActivate = 1;
inline constexpr int kHandOverHeaderBytes = 8;
inline constexpr std::uint32_t kMaxHandOverBytes = 1024 * 1024;
inline constexpr char kHandOverAcknowledged = 0x06;
inline constexpr char kHandOverRefused = 0x15;
// The running instance must take the names within this time once it has been reached.
inline constexpr int kHandOverTimeoutMs = 5000;
// How long a second start with names waits for the running instance to listen while that instance
// lives, and then for its answer: on a loaded computer a start takes several seconds before it
// listens, and more before its first events are handled.
inline constexpr int kHandOverStartWaitMs = 30000;

// The whole message of a file-name hand-over.
QByteArray EncodeHandOver(std::uint32_t identifier, const QStringList& fileNames);

// The names in the data of a file-name message: the text ends at the first zero byte inside the
// data or at its end, whichever comes first; empty lines are dropped.
QStringList DecodeHandOverFileNames(const QByteArray& data);

// The folder holding the lock and the socket: the same for every start of this user, made (or
// checked to be) this user's alone with mode 0700 when the lock is taken.
QString SingleInstanceFolder();

enum class TInstanceLock
{
    Acquired,       // this is the only instance
    AlreadyRunning, // another instance holds the lock
    LockError,      // the lock cannot be made at all
};

// The lock held for the life of the first instance; a lock left by a process that died is taken over.
// A folder that is not this user's own (another user's, a link) is an error, never used.
class TSingleInstanceLock
{
public:
    explicit TSingleInstanceLock(const QString& folder);
    TInstanceLock Acquire();
    QString ErrorText() const { return FErrorText; }
    QString FileName() const { return FFileName; }
    // Whether a live process holds the lock that Acquire found taken.
    bool HolderAlive() const;

private:
    QString FFileName;
    std::unique_ptr<QLockFile> FLock;
    QString FErrorText;
};

// The receiving side, in the first instance. Only processes of the same user are heard; every
// read is bounded by the announced byte count, which is itself bounded.
class TSingleInstanceServer : public QObject
{
    Q_OBJECT
public:
    explicit TSingleInstanceServer(QObject* parent = nullptr);
    ~TSingleInstanceServer() override;

    bool Listen(const QString& socketName);
    QString ErrorText() const;

Q_SIGNALS:
    void FileNamesReceived(const QStringList& fileNames);
    void ActivationRequested();

private:
    class TListener;
    std::unique_ptr<TListener> FListener;
};

enum class THandOverResult
{
    Delivered,
    NotAnswered, // connected, but no acknowledgement in time
    Unreachable, // nobody listened within the time
    Refused,
};

// Called after each connection attempt that nobody took, before the pause that precedes the next.
using THandOverRefusedAttempt = std::function<void()>;

struct THandOverWait
{
    // Connecting is retried this long, so a second start while the first is still starting
    // reaches it once it listens.
    int ConnectMs = kHandOverTimeoutMs;
    // Once connected, for sending and the answer.
    int AnswerMs = kHandOverTimeoutMs;
    // Asked between attempts: false (the instance waited for has gone) ends the wait at once.
    std::function<bool()> WorthWaiting;
    THandOverRefusedAttempt RefusedAttempt;
};

// Sends one message to the running instance.
THandOverResult SendToRunningInstance(const QString& socketName, std::uint32_t identifier,
                                      const QStringList& fileNames, const THandOverWait& wait = {});

// The socket's name inside a folder.
QString SingleInstanceSocketName(const QString& folder);

} // namespace kvw
