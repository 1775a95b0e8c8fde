#include "shell/SingleInstance.h"

#include "platform/PrivateTempFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <sys/socket.h>
#include <unistd.h>

namespace kvw {

namespace {

constexpr int kRetryPauseMs = 100;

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

// Another user's process may reach the socket only if the folder's mode were lost; it is still not heard.
bool PeerIsThisUser(const QLocalSocket& socket)
{
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    const auto descriptor = static_cast<int>(socket.socketDescriptor());
    if (descriptor < 0 || getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == geteuid();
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
    return PrivateTempFolder();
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

TSingleInstanceServer::TSingleInstanceServer(QObject* parent)
    : QObject(parent), FServer(new QLocalServer(this))
{
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(FServer, &QLocalServer::newConnection, this, &TSingleInstanceServer::Accept);
}

TSingleInstanceServer::~TSingleInstanceServer() = default;

bool TSingleInstanceServer::Listen(const QString& socketName)
{
    // The caller holds the lock, so a socket file left behind belongs to a dead instance.
    QLocalServer::removeServer(socketName);
    return FServer->listen(socketName);
}

QString TSingleInstanceServer::ErrorText() const
{
    return FServer->errorString();
}

void TSingleInstanceServer::Accept()
{
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisUser(*socket)) {
            socket->abort();
            continue;
        }
        auto incoming = std::make_shared<TIncoming>();
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket, incoming] { Take(socket, *incoming); });
        // A sender that stops half way is dropped.
        QTimer::singleShot(kHandOverTimeoutMs, socket, [socket] { socket->abort(); });
        if (socket->bytesAvailable() > 0)
            Take(socket, *incoming);
    }
}

void TSingleInstanceServer::Take(QLocalSocket* socket, TIncoming& incoming)
{
    if (incoming.Done)
        return;
    // Never more is taken in than the header and then the announced count, which is bounded first.
    if (incoming.Bytes.size() < kHandOverHeaderBytes) {
        incoming.Bytes += socket->read(kHandOverHeaderBytes - incoming.Bytes.size());
        if (incoming.Bytes.size() < kHandOverHeaderBytes)
            return;
    }
    const std::uint32_t identifier = GetUInt32(incoming.Bytes, 0);
    const std::uint32_t count = GetUInt32(incoming.Bytes, 4);
    if (count > kMaxHandOverBytes || identifier > kHandOverActivate) {
        Finish(socket, incoming, kHandOverRefused);
        return;
    }
    const qsizetype total = kHandOverHeaderBytes + static_cast<qsizetype>(count);
    incoming.Bytes += socket->read(total - incoming.Bytes.size());
    if (incoming.Bytes.size() < total)
        return;
    Finish(socket, incoming, kHandOverAcknowledged);
    if (identifier == kHandOverFileNames)
        Q_EMIT FileNamesReceived(DecodeHandOverFileNames(incoming.Bytes.mid(kHandOverHeaderBytes)));
    else
        Q_EMIT ActivationRequested();
}

void TSingleInstanceServer::Finish(QLocalSocket* socket, TIncoming& incoming, char answer)
{
    incoming.Done = true;
    socket->write(QByteArray(1, answer));
    socket->flush();
    socket->disconnectFromServer();
}

THandOverResult SendToRunningInstance(const QString& socketName, std::uint32_t identifier,
                                      const QStringList& fileNames, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(socketName);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
            break;
        socket.abort();
        if (deadline.hasExpired())
            return THandOverResult::Unreachable;
        QThread::msleep(
            static_cast<unsigned long>(std::min<qint64>(kRetryPauseMs, deadline.remainingTime())));
    }
    socket.write(EncodeHandOver(identifier, fileNames));
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
        return THandOverResult::NotAnswered;
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return THandOverResult::NotAnswered;
    }
    char answer = 0;
    socket.getChar(&answer);
    return answer == kHandOverAcknowledged ? THandOverResult::Delivered : THandOverResult::Refused;
}

} // namespace kvw
