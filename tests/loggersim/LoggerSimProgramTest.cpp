#include "platform/ComPort.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace kvw {
namespace {

// The program as a user starts it: it prints the device path and answers there until stopped.
TEST(LoggerSimProgramTest, PrintsItsDeviceAndAnswersThere) {
    const struct {
        const char* model;
        int baudIndex;
    } cases[] = {{"jov3", 4}, {"jov3a", 8}};
    for (const auto& c : cases) {
        QProcess program;
        program.start(QStringLiteral(KVW_BINARY_DIR "/tools/loggersim/loggersim"),
                      {QStringLiteral("--model"), QLatin1String(c.model), QStringLiteral("--version"), QStringLiteral("213")});
        ASSERT_TRUE(program.waitForStarted(5000));
        ASSERT_TRUE(program.waitForReadyRead(5000));
        const QString path = QString::fromLocal8Bit(program.readLine()).trimmed();
        EXPECT_TRUE(path.startsWith(QStringLiteral("/dev/"))) << path.toStdString();

        ComPort port;
        ASSERT_TRUE(port.SetBaudIndex(c.baudIndex));
        ASSERT_TRUE(port.OpenDevice(path)) << port.LastError().toStdString();
        port.SetReadTimeoutMs(500);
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

}  // namespace
}  // namespace kvw
