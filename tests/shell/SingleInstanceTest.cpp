#include "shell/SingleInstance.h"

#include "QStringPrinter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <future>
#include <gtest/gtest.h>

namespace kvw {
namespace {

QByteArray Header(std::uint32_t identifier, std::uint32_t count)
{
    QByteArray bytes;
    for (const std::uint32_t value : {identifier, count}) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(static_cast<char>((value >> shift) & 0xFFu));
    }
    return bytes;
}

template <typename T> T WaitFor(std::future<T>& future)
{
    const QDeadlineTimer deadline(10000);
    while (future.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready &&
           !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return future.get();
}

// Sends raw bytes as a foreign or faulty sender would, and returns the answer byte (or -1).
int SendRaw(const QString& socketName, const QByteArray& bytes)
{
    auto answer = std::async(std::launch::async, [socketName, bytes] {
        QLocalSocket socket;
        socket.connectToServer(socketName);
        if (!socket.waitForConnected(3000))
            return -2;
        socket.write(bytes);
        socket.waitForBytesWritten(3000);
        if (!socket.waitForReadyRead(3000) && socket.bytesAvailable() == 0)
            return -1;
        char byte = 0;
        socket.getChar(&byte);
        return static_cast<int>(static_cast<unsigned char>(byte));
    });
    return WaitFor(answer);
}

TEST(HandOverMessage, CarriesTheNamesWithLineEndsAndAZeroByte)
{
    const QByteArray message =
        EncodeHandOver(kHandOverFileNames, {QStringLiteral("/d/a.kvx"), QStringLiteral("/d/\u00E4.kv")});
    const QByteArray text = QByteArray("/d/a.kvx\r\n/d/\xC3\xA4.kv\r\n");
    EXPECT_EQ(message, Header(0, static_cast<std::uint32_t>(text.size() + 1)) + text + QByteArray(1, '\0'));
    EXPECT_EQ(EncodeHandOver(kHandOverActivate, {}), Header(1, 0));
}

TEST(HandOverMessage, DecodingStopsAtTheDataEndOrTheFirstZero)
{
    struct Case
    {
        const char* name;
        QByteArray data;
        QStringList names;
    };
    const Case cases[] = {
        {"two names", QByteArray("/a.kvx\r\n/b.kv\r\n", 16) + '\0', {"/a.kvx", "/b.kv"}},
        {"no terminator: the count bounds it", QByteArray("/a.kvx\r\n/b"), {"/a.kvx", "/b"}},
        {"early terminator", QByteArray("/a.kvx\r\n\0/hidden\r\n", 18), {"/a.kvx"}},
        {"empty lines dropped", QByteArray("\r\n\r\n/a\r\n\0", 9), {"/a"}},
        {"nothing", QByteArray(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeHandOverFileNames(c.data), c.names);
    }
}

TEST(SingleInstanceLock, SecondHolderSeesTheFirstAndAMissingFolderIsAnError)
{
    QTemporaryDir folder;
    TSingleInstanceLock first(folder.path());
    TSingleInstanceLock second(folder.path());
    EXPECT_EQ(first.Acquire(), TInstanceLock::Acquired);
    EXPECT_EQ(second.Acquire(), TInstanceLock::AlreadyRunning);
    TSingleInstanceLock broken(folder.path() + QStringLiteral("/missing/deeper"));
    EXPECT_EQ(broken.Acquire(), TInstanceLock::LockError);
    EXPECT_FALSE(broken.ErrorText().isEmpty());
}

class SingleInstanceServerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        SocketName = SingleInstanceSocketName(Folder.path());
        ASSERT_TRUE(Server.Listen(SocketName)) << Server.ErrorText().toStdString();
    }

    QTemporaryDir Folder;
    QString SocketName;
    TSingleInstanceServer Server;
};

TEST_F(SingleInstanceServerTest, DeliversBothNamesInOneMessage)
{
    QSignalSpy received(&Server, &TSingleInstanceServer::FileNamesReceived);
    auto result = std::async(std::launch::async, [this] {
        return SendToRunningInstance(SocketName, kHandOverFileNames,
                                     {QStringLiteral("/d/a.kvx"), QStringLiteral("/d/b")});
    });
    EXPECT_EQ(WaitFor(result), THandOverResult::Delivered);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][0].toStringList(), (QStringList{"/d/a.kvx", "/d/b"}));
}

TEST_F(SingleInstanceServerTest, ActivationIsItsOwnRequest)
{
    QSignalSpy activated(&Server, &TSingleInstanceServer::ActivationRequested);
    QSignalSpy received(&Server, &TSingleInstanceServer::FileNamesReceived);
    auto result = std::async(std::launch::async,
                             [this] { return SendToRunningInstance(SocketName, kHandOverActivate, {}); });
    EXPECT_EQ(WaitFor(result), THandOverResult::Delivered);
    EXPECT_EQ(activated.size(), 1);
    EXPECT_EQ(received.size(), 0);
}

TEST_F(SingleInstanceServerTest, ReadsAreBoundedByTheAnnouncedCount)
{
    QSignalSpy received(&Server, &TSingleInstanceServer::FileNamesReceived);
    struct Case
    {
        const char* name;
        QByteArray bytes;
        int answer;
        QStringList names; // empty: nothing delivered
    };
    const QByteArray text("/a.kvx\r\n/beyond-the-count\r\n", 28);
    const Case cases[] = {
        {"count shorter than what follows", Header(0, 8) + text, kHandOverAcknowledged, {"/a.kvx"}},
        {"count above the limit", Header(0, kMaxHandOverBytes + 1) + text, kHandOverRefused, {}},
        {"unknown identifier", Header(7, 0), kHandOverRefused, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        EXPECT_EQ(SendRaw(SocketName, c.bytes), c.answer);
        QCoreApplication::processEvents();
        if (c.names.isEmpty()) {
            EXPECT_EQ(received.size(), 0);
        } else {
            ASSERT_EQ(received.size(), 1);
            EXPECT_EQ(received[0][0].toStringList(), c.names);
        }
    }
}

TEST_F(SingleInstanceServerTest, AnUnfinishedMessageDeliversNothing)
{
    QSignalSpy received(&Server, &TSingleInstanceServer::FileNamesReceived);
    auto sender = std::async(std::launch::async, [this] {
        QLocalSocket socket;
        socket.connectToServer(SocketName);
        socket.waitForConnected(3000);
        socket.write(Header(0, 100) + QByteArray("/a.kvx\r\n"));
        socket.waitForBytesWritten(3000);
        socket.disconnectFromServer();
        return true;
    });
    EXPECT_TRUE(WaitFor(sender));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(received.size(), 0);
}

TEST(SingleInstanceHandOver, WaitsForAnInstanceThatIsStillStarting)
{
    QTemporaryDir folder;
    const QString socketName = SingleInstanceSocketName(folder.path());
    EXPECT_EQ(SendToRunningInstance(socketName, kHandOverActivate, {}, 300), THandOverResult::Unreachable);

    auto result = std::async(std::launch::async, [socketName] {
        return SendToRunningInstance(socketName, kHandOverFileNames, {QStringLiteral("/late.kvx")});
    });
    QThread::msleep(400); // the sender is retrying by now
    TSingleInstanceServer server;
    QSignalSpy received(&server, &TSingleInstanceServer::FileNamesReceived);
    ASSERT_TRUE(server.Listen(socketName));
    EXPECT_EQ(WaitFor(result), THandOverResult::Delivered);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][0].toStringList(), QStringList{"/late.kvx"});
}

} // namespace
} // namespace kvw
