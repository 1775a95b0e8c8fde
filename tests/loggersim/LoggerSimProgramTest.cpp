#include "platform/ComPort.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <csignal>

#include <unistd.h>

namespace kvw {
namespace {

// How long the program may take to start or to answer a signal, and a byte to come: a crowded
// machine can hold a sanitized process up for seconds; the waits end as soon as it is there.
constexpr int kProgramMs = 60000;
constexpr int kByteMs = 5000;

// Starts the simulator with `arguments` and opens the device it prints at the rate `baudIndex`.
void StartOnPort(QProcess& program, const QStringList& arguments, ComPort& port, int baudIndex)
{
    program.start(QStringLiteral(KVW_BINARY_DIR "/tools/loggersim/loggersim"), arguments);
    ASSERT_TRUE(program.waitForStarted(kProgramMs));
    ASSERT_TRUE(program.waitForReadyRead(kProgramMs));
    const QString path = QString::fromLocal8Bit(program.readLine()).trimmed();
    ASSERT_TRUE(path.startsWith(QStringLiteral("/dev/"))) << path.toStdString();
    ASSERT_TRUE(port.SetBaudIndex(baudIndex));
    ASSERT_TRUE(port.OpenDevice(path)) << port.LastError().toStdString();
}

// The program as a user starts it: it prints the device path and answers there until stopped.
TEST(LoggerSimProgramTest, PrintsItsDeviceAndAnswersThere) {
    const struct {
        const char* model;
        int baudIndex;
    } cases[] = {{"jov3", 4}, {"jov3a", 8}};
    for (const auto& c : cases) {
        QProcess program;
        ComPort port;
        ASSERT_NO_FATAL_FAILURE(StartOnPort(
            program, {QStringLiteral("--model"), QLatin1String(c.model), QStringLiteral("--version"), QStringLiteral("213")},
            port, c.baudIndex));
        port.SetReadTimeoutMs(kByteMs);
        std::uint8_t answer = 0;
        for (std::uint8_t b : {0x00, 0x06})
            ASSERT_TRUE(port.WriteByte(b));
        ASSERT_TRUE(port.ReadByte(answer));
        EXPECT_EQ(answer, 0x55);
        ASSERT_TRUE(port.ReadByte(answer));
        EXPECT_EQ(answer, 213);
        port.Close();

        program.terminate();
        EXPECT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }
}

// Every family answers its wake-up; a signal puts the next logger of the list on the line.
TEST(LoggerSimProgramTest, PlaysEveryFamilyAndSwapsThemOnSignal) {
    QProcess program;
    ComPort port;
    const QStringList arguments =
        QStringLiteral("--model orvo --humidity --trip 40 --passphrase Cold --battery 8 --recal expired "
                       "--then --model none --then --model pavo --trip 10 --stopped --then --model jov1")
            .split(QLatin1Char(' '));
    ASSERT_NO_FATAL_FAILURE(StartOnPort(program, arguments, port, 8));
    // The first bytes of the answer, waited for as long as a crowded machine needs; what else is on
    // the line is dropped first. `waitMs` short: a line that should stay quiet.
    auto firstBytes = [&port](std::initializer_list<std::uint8_t> request, std::size_t count, int waitMs = kByteMs) {
        port.SetReadTimeoutMs(200);
        std::uint8_t b = 0;
        while (port.ReadByte(b)) {
        }
        for (std::uint8_t r : request)
            EXPECT_TRUE(port.WriteByte(r));
        port.SetReadTimeoutMs(waitMs);
        std::vector<std::uint8_t> answer;
        while (answer.size() < count && port.ReadByte(b))
            answer.push_back(b);
        return answer;
    };
    auto next = [&program](const char* expected) {
        ::kill(pid_t(program.processId()), SIGUSR1);
        ASSERT_TRUE(program.waitForReadyRead(kProgramMs));
        EXPECT_EQ(QString::fromLocal8Bit(program.readLine()).trimmed(), QLatin1String(expected));
    };
    EXPECT_EQ(firstBytes({0x00, 0x55}, 3), (std::vector<std::uint8_t>{0, 4, 6}));
    next("present 2 none");
    EXPECT_TRUE(firstBytes({0x00, 0x55}, 1, 200).empty());
    next("present 3 pavo");
    EXPECT_EQ(firstBytes({0x00, 0x55}, 3), (std::vector<std::uint8_t>{0, 4, 3}));
    next("present 4 jov1");
    ASSERT_TRUE(port.SetBaudIndex(4));
    EXPECT_EQ(firstBytes({0x00, 0x06}, 2), (std::vector<std::uint8_t>{0x55, 150}));
    port.Close();
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0);
    // At the end, what each logger took: none of them a command here.
    const QString end = QString::fromLocal8Bit(program.readAllStandardOutput());
    for (const char* took : {"took 1: \n", "took 3: \n", "took 4: \n"})
        EXPECT_TRUE(end.contains(QLatin1String(took))) << end.toStdString();
    EXPECT_FALSE(end.contains(QLatin1String("took 2:"))) << end.toStdString();
}

// A logger that settles after a stop does not hear a wake-up sent at once, and the program tells the
// bytes missed; once settled it answers again. A test thread held up past the settle meets a logger
// that answers: it stops the logger again and tries anew.
TEST(LoggerSimProgramTest, TellsTheBytesALoggerMissedWhileItSettled) {
    QProcess program;
    ComPort port;
    ASSERT_NO_FATAL_FAILURE(StartOnPort(
        program, {QStringLiteral("--model"), QStringLiteral("pavo"), QStringLiteral("--trip"), QStringLiteral("10")}, port, 8));
    // Bytes until the end byte of an answer, or none within `waitMs`.
    const auto answer = [&port](std::initializer_list<std::uint8_t> request, int waitMs) {
        for (std::uint8_t r : request)
            EXPECT_TRUE(port.WriteByte(r));
        port.SetReadTimeoutMs(waitMs);
        std::vector<std::uint8_t> bytes;
        std::uint8_t b = 0;
        while (port.ReadByte(b)) {
            bytes.push_back(b);
            if (b == 0x0D)
                break;
        }
        return bytes;
    };
    constexpr int kTries = 5;
    constexpr int kQuietMs = 300;
    const std::initializer_list<std::uint8_t> stop{0x06, 0x36, 0x81, 0x0D};  // command 6, its CRC, the end
    const std::initializer_list<std::uint8_t> wakeUp{0x00, 0x55};
    bool missed = false;
    for (int attempt = 0; attempt < kTries && !missed; ++attempt) {
        // Result 0, its CRC E1F0h, the end.
        ASSERT_EQ(answer(stop, kByteMs), (std::vector<std::uint8_t>{0x00, 0xF0, 0xE1, 0x0D})) << "stop taken";
        missed = answer(wakeUp, kQuietMs).empty();
    }
    ASSERT_TRUE(missed) << "the test was held up past the settle on every try";
    ASSERT_TRUE(program.waitForReadyRead(kProgramMs));
    EXPECT_EQ(QString::fromLocal8Bit(program.readLine()).trimmed(), QStringLiteral("missed 2"));

    constexpr int kSettledMs = 2000;
    ::usleep(kSettledMs * 1000);
    const std::vector<std::uint8_t> status = answer(wakeUp, kByteMs);
    ASSERT_GE(status.size(), 3u);
    EXPECT_EQ(std::vector<std::uint8_t>(status.begin(), status.begin() + 3), (std::vector<std::uint8_t>{0, 4, 3}))
        << "the status answered, its firmware 4.3 first";
    port.Close();
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0);
    // At the end only what the logger took: its stops, nothing missed after the settle.
    const QString end = QString::fromLocal8Bit(program.readAll());
    EXPECT_FALSE(end.contains(QLatin1String("missed"))) << end.toStdString();
    EXPECT_TRUE(end.startsWith(QLatin1String("took 1: stop 2>3"))) << end.toStdString();
}

}  // namespace
}  // namespace kvw
