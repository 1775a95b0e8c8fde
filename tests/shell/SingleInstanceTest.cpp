/*
 * Checks how a second start of the program finds the first and hands its file names over: the
 * message bytes, the lock on a folder, and the local socket between sender and server. The server
 * lives in the test's thread and answers through its events, while a sender blocks until it has an
 * answer. Senders that need one therefore run in a thread of their own, and WaitFor keeps events
 * moving until they finish. Raw sockets bypass the regular sender to produce malformed, silent or
 * foreign connections.
 */
#include "shell/SingleInstance.h"
#include "platform/PrivateTempFolder.h"

#include "support/Deadline.h"
#include "support/QStringPrinter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvw {
namespace {

// Builds the eight bytes in front of a message: two 32-bit numbers, lowest byte first whatever the
// machine's own order. Header(0, 8) gives 00 00 00 00 08 00 00 00.
QByteArray Header(std::uint32_t identifier, std::uint32_t count)
{
    QByteArray bytes;
    for (const std::uint32_t value : {identifier, count}) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(static_cast<char>((value >> shift) & 0xFFu));
    }
    return bytes;
}

// The server answers through this thread's events, so they are handled while the sender waits.
template <typename T> T WaitFor(std::future<T>& future)
{
    // A wait of zero only asks whether the result is there, so this thread stays free to handle
    // events. If the ten seconds run out, get() below still blocks until the sender returns.
    test::HoldsWithin([&] { return future.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; },
                      std::chrono::seconds(10), test::HandleEvents);
    return future.get();
}

// Sends raw bytes as a foreign or faulty sender would, and returns the answer byte (or -1).
int SendRaw(const QString& socketName, const QByteArray& bytes)
{
    auto answer = std::async(std::launch::async, [socketName, bytes] {
        QLocalSocket socket;
        socket.connectToServer(socketName);
        // A failed connection gives -2, to tell it apart from the -1 of a server that sent no
        // answer.
        if (!socket.waitForConnected(3000))
            return -2;
        socket.write(bytes);
        socket.waitForBytesWritten(3000);
        // The answer may already have been read in while the bytes were being written. The wait
        // then reports nothing new, so the buffer is asked as well.
        if (!socket.waitForReadyRead(3000) && socket.bytesAvailable() == 0)
            return -1;
        char byte = 0;
        socket.getChar(&byte);
        // Going through unsigned char keeps a byte of 0x80 or above from turning negative and
        // passing for one of the error values.
        return static_cast<int>(static_cast<unsigned char>(byte));
    });
    return WaitFor(answer);
}

sockaddr_un Address(const QString& socketName)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketName);
    // Copies at most one byte less than the field holds. The structure starts out zeroed, so the
    // path stays terminated; a longer name is cut.
    std::memcpy(address.sun_path, path.constData(),
                std::min<std::size_t>(path.size(), sizeof(address.sun_path) - 1));
    return address;
}

// A plain connection that sends what it is given and then stays silent.
int ConnectRaw(const QString& socketName, const QByteArray& bytes)
{
    const sockaddr_un address = Address(socketName);
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The order matters: a descriptor is needed to connect, and a connection to send. A partly
    // sent message counts as a failure too. MSG_NOSIGNAL turns a closed peer into an error instead
    // of a SIGPIPE that would end the test program.
    if (descriptor < 0 ||
        ::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::send(descriptor, bytes.constData(), static_cast<std::size_t>(bytes.size()), MSG_NOSIGNAL) !=
            bytes.size()) {
        if (descriptor >= 0)
            ::close(descriptor);
        return -1;
    }
    // The caller owns the open descriptor and has to close it.
    return descriptor;
}

// The socket file a process leaves when it dies: bound, and nobody listening on it.
bool LeaveStaleSocket(const QString& socketName)
{
    const sockaddr_un address = Address(socketName);
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Binding creates the socket file, and closing the descriptor does not remove it, which is
    // just the state wanted here.
    const bool bound = descriptor >= 0 &&
                       ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (descriptor >= 0)
        ::close(descriptor);
    struct stat info
    {
    };
    // lstat looks at the name itself and does not follow a link, so this confirms that a socket
    // file was left.
    return bound && ::lstat(QFile::encodeName(socketName).constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

TEST(HandOverMessage, CarriesTheNamesWithLineEndsAndAZeroByte)
{
    const QByteArray message =
        EncodeHandOver(kHandOverFileNames, {QStringLiteral("/d/a.kvx"), QStringLiteral("/d/\u00E4.kv")});
    const QByteArray text = QByteArray("/d/a.kvx\r\n/d/\xC3\xA4.kv\r\n");
    // The count covers the closing zero byte: two names of 8 bytes with their line ends make 20,
    // so 21 is announced. The umlaut takes two bytes, so the count is in UTF-8 bytes, not
    // characters.
    EXPECT_EQ(message, Header(0, static_cast<std::uint32_t>(text.size() + 1)) + text + QByteArray(1, '\0'));
    // An activation carries no text, hence no zero byte either, and its count is 0.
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
    // Lengths are given where the data holds a zero byte, since the constructor without one would
    // stop there and the hidden name would not reach the decoder.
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
    // A folder that cannot be used must be told apart from a lock held by another, or the program
    // would look for an instance that does not exist.
    TSingleInstanceLock broken(folder.path() + QStringLiteral("/missing/deeper"));
    EXPECT_EQ(broken.Acquire(), TInstanceLock::LockError);
    EXPECT_FALSE(broken.ErrorText().isEmpty());
}

// A name in a shared temporary folder can be taken first: the lock is then refused, never put
// where another user could take the hand-over of file names.
TEST(SingleInstanceLock, AFolderTakenByALinkIsRefused)
{
    QTemporaryDir shared;
    QTemporaryDir victim;
    const QString taken = PrivateFolderNameIn(shared.path());
    // The link leads to an existing folder of this same user, so following it would work. The
    // refusal has to come from its being a link.
    ASSERT_TRUE(QFile::link(victim.path(), taken));
    TSingleInstanceLock throughLink(taken);
    EXPECT_EQ(throughLink.Acquire(), TInstanceLock::LockError);
    EXPECT_TRUE(throughLink.ErrorText().contains(taken)) << throughLink.ErrorText().toStdString();
    EXPECT_TRUE(QDir(victim.path()).isEmpty()) << "nothing is made through the link";
}

TEST(SingleInstanceLock, AFolderTakenByAnotherUserIsRefused)
{
    QTemporaryDir shared;
    const QString taken = PrivateFolderNameIn(shared.path());
    ASSERT_TRUE(QDir().mkdir(taken));
    ASSERT_EQ(::chmod(QFile::encodeName(taken).constData(), 0777), 0);
    // The user is asked first, so the owner is changed only when running as root. A failing chown
    // skips the test as well, since the folder would still be our own.
    if (::geteuid() != 0 || ::chown(QFile::encodeName(taken).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "changing the owner needs root";
    TSingleInstanceLock foreign(taken);
    EXPECT_EQ(foreign.Acquire(), TInstanceLock::LockError);
    EXPECT_TRUE(QDir(taken).isEmpty());
}

class SingleInstanceServerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        SocketName = SingleInstanceSocketName(Folder.path());
        // The folder has to exist before the name is taken from it and listened on. A failed
        // assertion here keeps the test body from running without a server.
        ASSERT_TRUE(Server.Listen(SocketName)) << Server.ErrorText().toStdString();
    }

    QTemporaryDir Folder;
    QString SocketName;
    // Declared last and so destroyed first: the server is gone before Folder removes the directory
    // its socket lies in.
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
    // Has to stop the test on a mismatch, because the next line indexes into the spy.
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][0].toStringList(), (QStringList{"/d/a.kvx", "/d/b"}));
}

TEST_F(SingleInstanceServerTest, ActivationIsItsOwnRequest)
{
    QSignalSpy activated(&Server, &TSingleInstanceServer::ActivationRequested);
    // Watched as well, so that an activation passed on as an empty list of names would be noticed.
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
    // The first name with its line end takes 8 bytes, the count announced in the first case below.
    // The second name arrives on the same connection but must not be delivered.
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
        // Gives a signal that comes after the answer the chance to show up before the spy is
        // counted.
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
        // Announces 100 bytes and sends 8, a complete name with its line end. The name must still
        // not be delivered, as the message as a whole is incomplete.
        socket.write(Header(0, 100) + QByteArray("/a.kvx\r\n"));
        socket.waitForBytesWritten(3000);
        socket.disconnectFromServer();
        return true;
    });
    EXPECT_TRUE(WaitFor(sender));
    // The sender has already gone; this lets the server take in the disconnection before the spy
    // is read.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(received.size(), 0);
}

TEST_F(SingleInstanceServerTest, TheSenderLearnsOfARefusalAndLongListsArriveWhole)
{
    QSignalSpy received(&Server, &TSingleInstanceServer::FileNamesReceived);
    QSignalSpy activated(&Server, &TSingleInstanceServer::ActivationRequested);
    // The number is padded to six digits, so each name has 62 bytes, or 64 with its line end.
    // 10000 names make a text of 640001 bytes with the closing zero, and 20000 make 1280001. The
    // server's limit has to lie between these for the cases below to hold.
    const auto names = [](int count) {
        QStringList list;
        for (int i = 0; i < count; ++i)
            list << QStringLiteral("/data/loggers/%1/a-rather-long-file-name-of-a-download.kvx")
                        .arg(i, 6, 10, QLatin1Char('0'));
        return list;
    };
    struct Case
    {
        const char* name;
        std::uint32_t identifier;
        QStringList names;
        THandOverResult result;
    };
    const Case cases[] = {
        {"many times a socket buffer", kHandOverFileNames, names(10000), THandOverResult::Delivered},
        {"beyond the limit", kHandOverFileNames, names(20000), THandOverResult::Refused},
        {"unknown identifier", 7, {}, THandOverResult::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        // Borrowing c by reference works because the result is collected before the loop moves on.
        auto result = std::async(std::launch::async, [this, &c] {
            return SendToRunningInstance(SocketName, c.identifier, c.names);
        });
        EXPECT_EQ(WaitFor(result), c.result);
        if (c.result == THandOverResult::Delivered) {
            ASSERT_EQ(received.size(), 1);
            EXPECT_EQ(received[0][0].toStringList(), c.names);
        } else {
            EXPECT_EQ(received.size(), 0);
        }
    }
    EXPECT_EQ(activated.size(), 0);
}

TEST_F(SingleInstanceServerTest, ASilentSenderHoldsUpNobodyAndIsDroppedInTime)
{
    QSignalSpy activated(&Server, &TSingleInstanceServer::ActivationRequested);
    // Five of the eight header bytes: the identifier is complete, the count is not, so the server
    // can neither answer nor refuse.
    const int silent = ConnectRaw(SocketName, Header(kHandOverFileNames, 100).left(5));
    ASSERT_GE(silent, 0);
    // Sent while the silent connection is still open. A server that read its connections one after
    // another would be stuck on the first.
    auto result = std::async(std::launch::async,
                             [this] { return SendToRunningInstance(SocketName, kHandOverActivate, {}); });
    EXPECT_EQ(WaitFor(result), THandOverResult::Delivered);
    EXPECT_EQ(activated.size(), 1);

    // Dropped without an answer once its time is up.
    auto dropped = std::async(std::launch::async, [silent] {
        char byte = 0;
        // Blocks until the server acts: 0 means it closed the connection, 1 would be an answer
        // byte and -1 an error.
        return ::recv(silent, &byte, 1, 0);
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(WaitFor(dropped), 0);
    // The silent connection was made before the clock started, so the server's limit bounds the
    // wait; the 2000 ms allow for a slow machine.
    EXPECT_LT(clock.elapsed(), kHandOverTimeoutMs + 2000);
    ::close(silent);
}

TEST_F(SingleInstanceServerTest, TheSenderGivesUpOnAnInstanceThatDoesNotAnswer)
{
    QSignalSpy activated(&Server, &TSingleInstanceServer::ActivationRequested);
    // No events are handled meanwhile: the connection waits in the backlog, unread.
    QElapsedTimer clock;
    clock.start();
    // Called in this thread on purpose, so the server cannot run. The connection itself succeeds,
    // which makes the result NotAnswered and not Unreachable.
    EXPECT_EQ(SendToRunningInstance(SocketName, kHandOverActivate, {}, {.ConnectMs = 300, .AnswerMs = 300}),
              THandOverResult::NotAnswered);
    EXPECT_LT(clock.elapsed(), 2000);
    // Read late, the request still counts; answering a sender that has gone does no harm.
    EXPECT_TRUE(activated.wait(3000));
}

TEST_F(SingleInstanceServerTest, AnotherUsersProcessIsNotHeard)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can start a process as another user";
    // As if the modes of the folder and the socket were lost.
    ASSERT_EQ(::chmod(QFile::encodeName(Folder.path()).constData(), 0755), 0);
    // The other user needs to pass through the folder and to write to the socket in order to
    // connect. With both open, turning the process away is left to the server.
    ASSERT_EQ(::chmod(QFile::encodeName(SocketName).constData(), 0666), 0);
    QSignalSpy activated(&Server, &TSingleInstanceServer::ActivationRequested);
    const sockaddr_un address = Address(SocketName);
    // Built before the fork, so the child has little left to do but system calls.
    const QByteArray message = Header(kHandOverActivate, 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // Exit codes: 0 no answer, 1 answered, 2 not another user, 3 did not reach the socket.
        constexpr uid_t kNobody = 65534;
        // The group goes first: once the user has been given up, the right to change the group is
        // gone.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(2);
        const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
            ::_exit(3);
        // A failing send also counts as no answer, since the server may have closed the connection
        // by then.
        if (::send(descriptor, message.constData(), static_cast<std::size_t>(message.size()), MSG_NOSIGNAL) <
            0)
            ::_exit(0);
        char answer = 0;
        ::_exit(::recv(descriptor, &answer, 1, 0) > 0 ? 1 : 0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    // WNOHANG keeps this thread free. The child waits in recv until the server acts, and the
    // server acts only when events are handled here, so a blocking waitpid could hang both.
    ASSERT_TRUE(test::HoldsWithin([&] { return ::waitpid(child, &status, WNOHANG) != 0; }, std::chrono::seconds(10),
                                  test::HandleEvents));
    ASSERT_TRUE(WIFEXITED(status));
    // Codes 2 and 3 fail here too, so a child that did not get as far as the server does not pass
    // for one that was turned away.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(activated.size(), 0);
}

TEST(SingleInstanceHandOver, AStaleSocketFileDoesNotStopANewInstance)
{
    QTemporaryDir folder;
    const QString socketName = SingleInstanceSocketName(folder.path());
    ASSERT_TRUE(LeaveStaleSocket(socketName));
    // The file exists but nobody listens, so the sender must report Unreachable once its 300 ms
    // are over, and not take the file for a running instance.
    EXPECT_EQ(SendToRunningInstance(socketName, kHandOverActivate, {}, {.ConnectMs = 300}),
              THandOverResult::Unreachable);

    TSingleInstanceServer server;
    QSignalSpy received(&server, &TSingleInstanceServer::FileNamesReceived);
    // Binding to a name that already exists fails by itself, so Listen has to cope with the file
    // left behind.
    ASSERT_TRUE(server.Listen(socketName)) << server.ErrorText().toStdString();
    auto result = std::async(std::launch::async, [socketName] {
        return SendToRunningInstance(socketName, kHandOverFileNames, {QStringLiteral("/after.kvx")});
    });
    EXPECT_EQ(WaitFor(result), THandOverResult::Delivered);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][0].toStringList(), QStringList{"/after.kvx"});
}

TEST(SingleInstanceHandOver, WaitsForAnInstanceThatIsStillStarting)
{
    QTemporaryDir folder;
    const QString socketName = SingleInstanceSocketName(folder.path());
    EXPECT_EQ(SendToRunningInstance(socketName, kHandOverActivate, {}, {.ConnectMs = 300}),
              THandOverResult::Unreachable);

    std::promise<void> refused;
    // Several attempts may be refused before the server is up, and setting a promise twice throws,
    // so only the first one reports.
    std::once_flag firstRefusal;
    // The thread uses refused and firstRefusal by reference. The future is declared after them,
    // and its destructor waits for the thread, so both outlive it even if an assertion ends the
    // test early.
    auto result = std::async(std::launch::async, [socketName, &refused, &firstRefusal] {
        return SendToRunningInstance(
            socketName, kHandOverFileNames, {QStringLiteral("/late.kvx")},
            {.RefusedAttempt = [&] { std::call_once(firstRefusal, [&] { refused.set_value(); }); }});
    });
    // The server starts listening only once the sender has been turned away at least once.
    ASSERT_EQ(refused.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    TSingleInstanceServer server;
    QSignalSpy received(&server, &TSingleInstanceServer::FileNamesReceived);
    ASSERT_TRUE(server.Listen(socketName));
    EXPECT_EQ(WaitFor(result), THandOverResult::Delivered);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][0].toStringList(), QStringList{"/late.kvx"});
}

TEST(SingleInstanceHandOver, TheWaitForAStartEndsOnceTheInstanceHasGone)
{
    QTemporaryDir folder;
    const QString socketName = SingleInstanceSocketName(folder.path());
    int asked = 0;
    QElapsedTimer clock;
    clock.start();
    // Runs without a second thread, as there is no server to serve. The callback says true, true
    // and then false, so the third question ends the wait.
    EXPECT_EQ(SendToRunningInstance(
                  socketName, kHandOverFileNames, {QStringLiteral("/a.kvx")},
                  {.ConnectMs = kHandOverStartWaitMs, .WorthWaiting = [&asked] { return ++asked < 3; }}),
              THandOverResult::Unreachable);
    EXPECT_EQ(asked, 3);
    // Shows that the callback ended the attempt, without the whole time allowed for a start being
    // used up.
    EXPECT_LT(clock.elapsed(), kHandOverTimeoutMs);
}

TEST(SingleInstanceLock, TheHolderIsAliveUntilItLetsGo)
{
    QTemporaryDir folder;
    // Held in an optional so that the lock can be destroyed in the middle of the test, as when its
    // program ends.
    std::optional<TSingleInstanceLock> holder(std::in_place, folder.path());
    ASSERT_EQ(holder->Acquire(), TInstanceLock::Acquired);
    TSingleInstanceLock later(folder.path());
    ASSERT_EQ(later.Acquire(), TInstanceLock::AlreadyRunning);
    // A lock that failed to acquire can still tell whether the one in its way is alive.
    EXPECT_TRUE(later.HolderAlive());
    holder.reset();
    EXPECT_FALSE(later.HolderAlive());
}

} // namespace
} // namespace kvw
