#include "shell/SingleInstance.h"

#include "foundation/FileDescriptor.h"
#include "platform/PrivateTempFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace kvw {

namespace {

constexpr int kRetryPauseMs = 100;
constexpr mode_t kSocketMode = 0600;

void PutUInt32(QByteArray& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(static_cast<char>((value >> shift) & 0xFFu));
}

std::uint32_t GetUInt32(const QByteArray& bytes, int offset)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[offset + i]);
    return value;
}

TDescriptor NewSocket()
{
    return TDescriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
}

// False when the path does not fit into a socket address.
bool SocketAddress(const QByteArray& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || static_cast<std::size_t>(path.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return true;
}

const sockaddr* AsAddress(const sockaddr_un& address)
{
    return reinterpret_cast<const sockaddr*>(&address);
}

QString SystemError(const char* step)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(step), qt_error_string(errno));
}

// Another user's process may reach the socket only if the folder's mode were lost; it is still not heard.
bool PeerIsThisUser(int descriptor)
{
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    return ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == ::geteuid();
}

// Waits until the descriptor is ready for the events, or has failed; false when the time is up first.
bool WaitUntilReady(int descriptor, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd entry{descriptor, events, 0};
        const qint64 remaining = deadline.remainingTime();
        const int timeout = remaining < 0 ? -1 : static_cast<int>(std::min<qint64>(remaining, INT_MAX));
        const int ready = ::poll(&entry, 1, timeout);
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

enum class TReceived
{
    Some,
    NotYet,
    Ended, // the peer closed, or the connection failed
};

// Appends at most `count` bytes that have arrived, without waiting.
TReceived ReceiveSome(int descriptor, QByteArray& bytes, qsizetype count)
{
    const qsizetype had = bytes.size();
    bytes.resize(had + count);
    ssize_t got = 0;
    do {
        got = ::recv(descriptor, bytes.data() + had, static_cast<std::size_t>(count), 0);
    } while (got < 0 && errno == EINTR);
    bytes.resize(had + std::max<qsizetype>(got, 0));
    if (got > 0)
        return TReceived::Some;
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? TReceived::NotYet : TReceived::Ended;
}

// One accepted connection, until its message is complete, it ends, or its time is up.
class TConnection : public QObject
{
public:
    using THandler = std::function<void(std::uint32_t identifier, const QByteArray& data)>;

    TConnection(TDescriptor descriptor, THandler handler, QObject* parent)
        : QObject(parent), FDescriptor(std::move(descriptor)), FHandler(std::move(handler)),
          FNotifier(std::make_unique<QSocketNotifier>(FDescriptor.Get(), QSocketNotifier::Read))
    {
        connect(FNotifier.get(), &QSocketNotifier::activated, this, [this] { Take(); });
        // A sender that stops half way is dropped.
        QTimer::singleShot(kHandOverTimeoutMs, this, [this] { Close(); });
    }

private:
    void Take();
    void Finish(char answer);
    void Close();

    TDescriptor FDescriptor;
    THandler FHandler;
    std::unique_ptr<QSocketNotifier> FNotifier; // after the descriptor: it goes first
    QByteArray FBytes;
};

void TConnection::Take()
{
    // Never more is taken in than the header and then the announced count, which is bounded first.
    while (FDescriptor.Valid()) {
        qsizetype missing = kHandOverHeaderBytes - FBytes.size();
        if (missing <= 0) {
            const std::uint32_t identifier = GetUInt32(FBytes, 0);
            const std::uint32_t count = GetUInt32(FBytes, 4);
            if (count > kMaxHandOverBytes || identifier > kHandOverActivate) {
                Finish(kHandOverRefused);
                return;
            }
            missing = kHandOverHeaderBytes + static_cast<qsizetype>(count) - FBytes.size();
            if (missing == 0) {
                Finish(kHandOverAcknowledged);
                FHandler(identifier, FBytes.mid(kHandOverHeaderBytes));
                return;
            }
        }
        switch (ReceiveSome(FDescriptor.Get(), FBytes, missing)) {
        case TReceived::Some:
            break;
        case TReceived::NotYet:
            return;
        case TReceived::Ended:
            Close();
            return;
        }
    }
}

void TConnection::Finish(char answer)
{
    // One byte fits into the empty send buffer; a sender that has gone meanwhile misses nothing.
    while (::send(FDescriptor.Get(), &answer, 1, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
    Close();
}

void TConnection::Close()
{
    if (!FDescriptor.Valid())
        return;
    FNotifier->setEnabled(false);
    FDescriptor.Reset();
    deleteLater();
}

// The address of a running instance, tried until it answers or the time is up.
TDescriptor ConnectBefore(const QString& socketName, const QDeadlineTimer& deadline,
                          const THandOverWait& wait)
{
    sockaddr_un address{};
    if (!SocketAddress(QFile::encodeName(socketName), address))
        return {};
    for (;;) {
        TDescriptor socket = NewSocket();
        if (!socket.Valid())
            return {};
        if (::connect(socket.Get(), AsAddress(address), sizeof(address)) == 0)
            return socket;
        if (wait.RefusedAttempt)
            wait.RefusedAttempt();
        if (deadline.hasExpired() || (wait.WorthWaiting && !wait.WorthWaiting()))
            return {};
        const qint64 remaining = deadline.remainingTime();
        std::this_thread::sleep_for(std::chrono::milliseconds(
            remaining < 0 ? kRetryPauseMs : std::min<qint64>(kRetryPauseMs, remaining)));
    }
}

// False when the receiver stopped reading, went away, or the time ran out.
bool SendAll(int descriptor, const QByteArray& bytes, const QDeadlineTimer& deadline)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t done = ::send(descriptor, bytes.constData() + sent,
                                    static_cast<std::size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (done > 0)
            sent += done;
        else if (done < 0 && errno == EINTR)
            continue;
        else if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
                 WaitUntilReady(descriptor, POLLOUT, deadline))
            continue;
        else
            return false;
    }
    return true;
}

bool ReceiveAnswer(int descriptor, char& answer, const QDeadlineTimer& deadline)
{
    for (;;) {
        const ssize_t got = ::recv(descriptor, &answer, 1, 0);
        if (got == 1)
            return true;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            WaitUntilReady(descriptor, POLLIN, deadline))
            continue;
        return false;
    }
}

} // namespace

QByteArray EncodeHandOver(std::uint32_t identifier, const QStringList& fileNames)
{
    QByteArray data;
    if (identifier == kHandOverFileNames) {
        for (const QString& name : fileNames)
            data += name.toUtf8() + "\r\n";
        data.append('\0');
    }
    QByteArray message;
    PutUInt32(message, identifier);
    PutUInt32(message, static_cast<std::uint32_t>(data.size()));
    return message + data;
}

QStringList DecodeHandOverFileNames(const QByteArray& data)
{
    const qsizetype end = data.indexOf('\0');
    const QString text = QString::fromUtf8(end < 0 ? data : data.left(end));
    QStringList names;
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        if (!line.isEmpty())
            names << line;
    }
    return names;
}

QString SingleInstanceFolder()
{
    // Every start of this user must find the same folder. The temporary files' folder takes a
    // name of random letters when another user took the usual one first; each start would make
    // its own then, and none would find the running instance. The lock refuses a folder that is
    // not this user's own instead.
    return PrivateFolderNameIn(PrivateTempParentFolder());
}

QString SingleInstanceSocketName(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("TKVMainForm.socket"));
}

TSingleInstanceLock::TSingleInstanceLock(const QString& folder)
    : FFileName(folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("TKVMainForm.lock")))
{
}

TInstanceLock TSingleInstanceLock::Acquire()
{
    if (FFileName.isEmpty()) {
        FErrorText = QStringLiteral("no private folder for the lock");
        return TInstanceLock::LockError;
    }
    // A folder another user made first could hand the lock and the socket to that user.
    const QString folder = QFileInfo(FFileName).path();
    if (!MakeOwnPrivateFolder(folder)) {
        FErrorText = QStringLiteral("the folder %1 is not this user's own: another user may have taken its name").arg(folder);
        return TInstanceLock::LockError;
    }
    FLock = std::make_unique<QLockFile>(FFileName);
    // Held for the life of the program: only a lock whose process has died counts as stale.
    FLock->setStaleLockTime(0);
    if (FLock->tryLock(0))
        return TInstanceLock::Acquired;
    switch (FLock->error()) {
    case QLockFile::LockFailedError:
        return TInstanceLock::AlreadyRunning;
    case QLockFile::PermissionError:
        FErrorText = QStringLiteral("permission denied");
        break;
    default:
        FErrorText = QStringLiteral("lock file cannot be made");
        break;
    }
    FLock.reset();
    return TInstanceLock::LockError;
}

bool TSingleInstanceLock::HolderAlive() const
{
    if (!FLock || !QFile::exists(FFileName))
        return false;
    qint64 pid = 0;
    // A lock file whose holder is still writing it has no process number yet.
    if (!FLock->getLockInfo(&pid, nullptr, nullptr))
        return true;
    if (pid <= 0 || pid > INT_MAX)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The listening socket of the first instance.
class TSingleInstanceServer::TListener
{
public:
    explicit TListener(TSingleInstanceServer& owner) : FOwner(owner) {}
    ~TListener();
    TListener(const TListener&) = delete;
    TListener& operator=(const TListener&) = delete;

    bool Listen(const QString& socketName);
    QString ErrorText() const { return FErrorText; }

private:
    bool Fail(const char* step);
    void Accept();
    void Deliver(std::uint32_t identifier, const QByteArray& data);

    TSingleInstanceServer& FOwner;
    TDescriptor FSocket;
    std::unique_ptr<QSocketNotifier> FNotifier; // after the socket: it goes first
    QByteArray FPath;                           // set while the socket file is ours
    QString FErrorText;
};

TSingleInstanceServer::TListener::~TListener()
{
    FNotifier.reset();
    FSocket.Reset();
    if (!FPath.isEmpty())
        ::unlink(FPath.constData());
}

bool TSingleInstanceServer::TListener::Listen(const QString& socketName)
{
    if (FSocket.Valid()) {
        FErrorText = QStringLiteral("already listening");
        return false;
    }
    const QByteArray path = QFile::encodeName(socketName);
    sockaddr_un address{};
    if (!SocketAddress(path, address)) {
        FErrorText = QStringLiteral("socket name too long or empty");
        return false;
    }
    TDescriptor socket = NewSocket();
    if (!socket.Valid())
        return Fail("socket");
    // The caller holds the lock, so a socket file left behind belongs to a dead instance; anything
    // other than a socket there is not ours to remove.
    struct stat existing
    {
    };
    if (::lstat(path.constData(), &existing) == 0 && S_ISSOCK(existing.st_mode))
        ::unlink(path.constData());
    if (::bind(socket.Get(), AsAddress(address), sizeof(address)) != 0)
        return Fail("bind");
    // Whatever the umask: only this user may connect, and nobody can before listen().
    const char* failedStep = ::chmod(path.constData(), kSocketMode) != 0 ? "chmod"
                             : ::listen(socket.Get(), SOMAXCONN) != 0    ? "listen"
                                                                         : nullptr;
    if (failedStep) {
        Fail(failedStep);
        ::unlink(path.constData());
        return false;
    }
    FSocket = std::move(socket);
    FPath = path;
    FNotifier = std::make_unique<QSocketNotifier>(FSocket.Get(), QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, &FOwner, [this] { Accept(); });
    return true;
}

bool TSingleInstanceServer::TListener::Fail(const char* step)
{
    FErrorText = SystemError(step);
    return false;
}

void TSingleInstanceServer::TListener::Accept()
{
    for (;;) {
        TDescriptor connection(::accept4(FSocket.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!connection.Valid()) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        if (!PeerIsThisUser(connection.Get()))
            continue; // closed unheard
        // Owned by the server object; each connection deletes itself once it is done.
        new TConnection(
            std::move(connection),
            [this](std::uint32_t identifier, const QByteArray& data) { Deliver(identifier, data); }, &FOwner);
    }
}

void TSingleInstanceServer::TListener::Deliver(std::uint32_t identifier, const QByteArray& data)
{
    if (identifier == kHandOverFileNames)
        Q_EMIT FOwner.FileNamesReceived(DecodeHandOverFileNames(data));
    else
        Q_EMIT FOwner.ActivationRequested();
}

TSingleInstanceServer::TSingleInstanceServer(QObject* parent)
    : QObject(parent), FListener(std::make_unique<TListener>(*this))
{
}

TSingleInstanceServer::~TSingleInstanceServer() = default;

bool TSingleInstanceServer::Listen(const QString& socketName)
{
    return FListener->Listen(socketName);
}

QString TSingleInstanceServer::ErrorText() const
{
    return FListener->ErrorText();
}

THandOverResult SendToRunningInstance(const QString& socketName, std::uint32_t identifier,
                                      const QStringList& fileNames, const THandOverWait& wait)
{
    const TDescriptor socket = ConnectBefore(socketName, QDeadlineTimer(wait.ConnectMs), wait);
    if (!socket.Valid())
        return THandOverResult::Unreachable;
    const QDeadlineTimer deadline(wait.AnswerMs);
    // A receiver that refuses stops reading; its answer is read all the same.
    SendAll(socket.Get(), EncodeHandOver(identifier, fileNames), deadline);
    char answer = 0;
    if (!ReceiveAnswer(socket.Get(), answer, deadline))
        return THandOverResult::NotAnswered;
    return answer == kHandOverAcknowledged ? THandOverResult::Delivered : THandOverResult::Refused;
}

} // namespace kvw
