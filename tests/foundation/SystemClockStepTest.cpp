// A setting of the computer's clock, made for real as the program sees it: this test runs itself
// again under the fake-time library, whose offset file is changed while the child runs. The
// monotonic clocks are left real, as a setting of the clock leaves them.
#include "foundation/UTCDateAndTimeUtilities.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <cmath>
#include <cstring>
#include <iostream>
#include <string>

namespace kvw {
namespace {

constexpr const char* kStepFileVariable = "KVW_CLOCK_STEP_FILE";
constexpr const char* kFakeTimeLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
constexpr double kSecondsPerDay = 86400.0;
// The child's own lines, among what its test runner prints.
constexpr const char* kChildLine = "clock: ";
// A child starved of the processor still reads both clocks within one call: only the rates of the
// two clocks, equal here, could part them.
constexpr double kToleranceSeconds = 1.0;

// The child: asks once to fix its footing, then at each line on standard input tells how far the
// clock was set since, and the time it reads now.
void RunChild()
{
    SystemClockSetSinceFirstAsked();
    std::cout << kChildLine << "ready" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
        const double setSeconds = SystemClockSetSinceFirstAsked() * kSecondsPerDay;
        const qint64 nowMs = QDateTime::currentDateTimeUtc().toMSecsSinceEpoch();
        std::cout << kChildLine << QString::number(setSeconds, 'f', 3).toStdString() << ' ' << nowMs << std::endl;
    }
}

bool WriteOffset(const QString& fileName, int seconds)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(QStringLiteral("%1%2\n").arg(seconds >= 0 ? "+" : "").arg(seconds).toLatin1()) > 0;
}

QString ReadLine(QProcess& child)
{
    for (;;) {
        while (!child.canReadLine()) {
            if (!child.waitForReadyRead(-1))
                return {};
        }
        const QString line = QString::fromLatin1(child.readLine()).trimmed();
        if (line.startsWith(QLatin1String(kChildLine)))
            return line.mid(int(std::strlen(kChildLine)));
    }
}

TEST(SystemClockStep, ASettingOfTheClockIsMeasuredAsItWasMade)
{
    if (qEnvironmentVariableIsSet(kStepFileVariable)) {
        RunChild();
        return;
    }
    ASSERT_TRUE(QFile::exists(QString::fromLatin1(kFakeTimeLibrary))) << "the fake-time library is not installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString stepFile = folder.filePath(QStringLiteral("offset"));
    ASSERT_TRUE(WriteOffset(stepFile, 0));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kStepFileVariable), stepFile);
    environment.insert(QStringLiteral("LD_PRELOAD"), QString::fromLatin1(kFakeTimeLibrary));
    environment.insert(QStringLiteral("FAKETIME_TIMESTAMP_FILE"), stepFile);
    environment.insert(QStringLiteral("FAKETIME_NO_CACHE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
    // The address sanitizer wants to be the first library loaded; the fake-time one is.
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("verify_asan_link_order=0"));
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SystemClockStep.ASettingOfTheClockIsMeasuredAsItWasMade")});
    ASSERT_TRUE(child.waitForStarted(-1));
    ASSERT_EQ(ReadLine(child), QStringLiteral("ready"));

    // Forward an hour, then back past where it began, as a user or a time service sets it.
    for (const int offset : {0, 3600, -5400, 0}) {
        SCOPED_TRACE(offset);
        ASSERT_TRUE(WriteOffset(stepFile, offset));
        const qint64 before = QDateTime::currentDateTimeUtc().toMSecsSinceEpoch();
        child.write("step\n");
        const QStringList answer = ReadLine(child).split(QLatin1Char(' '));
        const qint64 after = QDateTime::currentDateTimeUtc().toMSecsSinceEpoch();
        ASSERT_EQ(answer.size(), 2);
        // The child's clock was set for real: it reads the step against this process's.
        const qint64 childNow = answer[1].toLongLong();
        EXPECT_GE(childNow, before + qint64(offset) * 1000 - 1000);
        EXPECT_LE(childNow, after + qint64(offset) * 1000 + 1000);
        EXPECT_NEAR(answer[0].toDouble(), double(offset), kToleranceSeconds);
    }
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(-1));
    EXPECT_EQ(child.exitCode(), 0);
}

}  // namespace
}  // namespace kvw
