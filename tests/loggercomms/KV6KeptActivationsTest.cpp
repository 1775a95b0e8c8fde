// The file that keeps the loggers' activations between runs, against what stands at its name and
// against another run writing it at the same moment: a link is replaced, never written through; a
// pipe is passed over without waiting; a damaged file is put aside and told; two processes keeping
// loggers at once both keep theirs.

#include "loggercomms/KV6KeptActivations.h"
#include "loggercomms/KV6SteadyActivation.h"
#include "support/Deadline.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvw::test {
namespace kept_file {

constexpr TDateTime kSecond = 1.0 / 86400;
constexpr TDateTime kA = 46000.5;

QByteArray Contents(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void Put(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The notices the shell shows, taken by the test.
class KeptActivationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        fileName = home.filePath(QStringLiteral("KVW Jov Activations.txt"));
        SetKeptActivationsNotices({.damaged = [this](const QString& text) { damaged << text; },
                                   .saveFailed = [this](const QString& text) { saveFailed << text; }});
    }
    void TearDown() override { SetKeptActivationsNotices({}); }

    // One run's read of logger `serial`: the activation it dates from.
    TDateTime Read(std::uint32_t serial, TDateTime found)
    {
        TSteadyActivation activation(3 * kSecond, 2);
        activation.KeepIn(fileName);
        return activation.Hold(serial, found);
    }

    QTemporaryDir home;
    QString fileName;
    QStringList damaged, saveFailed;
};

TEST_F(KeptActivationsTest, ALinkAtTheNameIsReplacedNotWrittenThrough)
{
    const QString linked = home.filePath(QStringLiteral("precious.txt"));
    // Even a file of the program's own text is not read through the link.
    const QByteArray precious = "Kelvanorix logger activations 1\n17 46000.5 46000.4\n";
    Put(linked, precious);
    ASSERT_EQ(::symlink(QFile::encodeName(linked).constData(), QFile::encodeName(fileName).constData()), 0);

    EXPECT_EQ(ReadKeptActivationsFile(fileName).state, TKeptActivationsState::Refused);
    EXPECT_NEAR((Read(17, kA + 0.5 * kSecond) - kA) / kSecond, 0, 1e-4) << "dated as found, not from the link";
    EXPECT_EQ(Contents(linked), precious);
    EXPECT_FALSE(QFileInfo(fileName).isSymLink());
    EXPECT_EQ(ReadKeptActivations(fileName).size(), 1u);
    EXPECT_TRUE(saveFailed.isEmpty()) << saveFailed.join(u'\n').toStdString();
}

// A pipe nobody writes to would hold an open for reading for ever: the read passes it over at once,
// and the write that cannot replace it is told. The read runs in a process of its own, so that one
// that waits on the pipe (to open it, read it or write into it) is ended and fails the test.
TEST_F(KeptActivationsTest, APipeAtTheNameDoesNotHoldTheRead)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(fileName).constData(), 0600), 0);
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(told[0]);
        const TDateTime activation = Read(17, kA + 0.5 * kSecond);
        const QByteArray text =
            QByteArray::number(activation, 'g', 17) + '\n' + saveFailed.join(u'\n').toUtf8();
        for (qsizetype done = 0; done < text.size();) {
            const ssize_t wrote = ::write(told[1], text.constData() + done, std::size_t(text.size() - done));
            if (wrote <= 0)
                ::_exit(1);
            done += wrote;
        }
        ::_exit(0);
    }
    ::close(told[1]);
    ::fcntl(told[0], F_SETFL, O_NONBLOCK);
    // Everything it told, up to the end that its exit makes.
    QByteArray text;
    const bool ended = test::HoldsWithin(
        [&] {
            char buffer[4096];
            ssize_t got = 0;
            while ((got = ::read(told[0], buffer, sizeof buffer)) > 0)
                text.append(buffer, qsizetype(got));
            return got == 0;
        },
        std::chrono::seconds(20), [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
    ::close(told[0]);
    if (!ended)
        ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(ended) << "the read waits on the pipe";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the read's process failed";
    const QList<QByteArray> lines = text.split('\n');
    EXPECT_NEAR((lines.front().toDouble() - kA) / kSecond, 0, 1e-4);
    ASSERT_EQ(lines.size(), 2) << "the activation not kept is told, once";
    EXPECT_TRUE(lines.back().contains(QFile::encodeName(fileName))) << lines.back().toStdString();
}

// Damaged or foreign text is put aside as it was, told once, and the file is written afresh.
TEST_F(KeptActivationsTest, ADamagedFileIsPutAsideAndTold)
{
    const QByteArray header = "Kelvanorix logger activations 1\n";
    const QByteArray cases[] = {
        "",
        "[Settings]\nKey=Value\n",
        header + "18 46000.5\n",
        header + "18 46000.5 1e300\n",
        header + QByteArray(300 * 1024, ' '),
    };
    const QString aside = fileName + QStringLiteral(".damaged");
    for (const QByteArray& text : cases) {
        SCOPED_TRACE(text.left(40).toStdString());
        damaged.clear();
        QFile::remove(aside);
        Put(fileName, text);
        EXPECT_NEAR((Read(17, kA + 0.5 * kSecond) - kA) / kSecond, 0, 1e-4);
        EXPECT_EQ(Contents(aside), text);
        ASSERT_EQ(damaged.size(), 1);
        EXPECT_TRUE(damaged.front().contains(aside)) << damaged.front().toStdString();
        EXPECT_EQ(ReadKeptActivationsFile(fileName).state, TKeptActivationsState::Read);
        EXPECT_EQ(ReadKeptActivations(fileName).size(), 1u);
    }
    EXPECT_TRUE(saveFailed.isEmpty()) << saveFailed.join(u'\n').toStdString();
}

// Two processes (two runs of the program) each keep their loggers, a write at a time, at the same
// moment: every logger of both is in the file afterwards.
TEST_F(KeptActivationsTest, TwoProcessesWritingAtOnceKeepBothTheirLoggers)
{
    constexpr int kProcesses = 2;
    constexpr std::uint32_t kLoggersEach = 60;
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(gate[1]);
            char go = 0;
            // Both start when the gate opens (the parent closes it).
            [[maybe_unused]] const ssize_t got = ::read(gate[0], &go, 1);
            bool all = true;
            for (std::uint32_t i = 0; i < kLoggersEach; ++i) {
                const std::uint32_t serial = std::uint32_t(p) * 1000 + i;
                all = WriteKeptActivation(fileName, serial, {kA + i * kSecond, kA + i * kSecond}) && all;
            }
            ::_exit(all ? 0 : 1);
        }
        children.push_back(child);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    }
    const TKeptActivations kept = ReadKeptActivations(fileName);
    std::set<std::uint32_t> missing;
    for (int p = 0; p < kProcesses; ++p)
        for (std::uint32_t i = 0; i < kLoggersEach; ++i)
            if (!kept.contains(std::uint32_t(p) * 1000 + i))
                missing.insert(std::uint32_t(p) * 1000 + i);
    EXPECT_TRUE(missing.empty()) << missing.size() << " loggers lost, the first " << *missing.begin();
}

// A change that cannot be written (a folder stands at the name) is told with the file and the reason.
TEST_F(KeptActivationsTest, AFailedWriteIsTold)
{
    ASSERT_TRUE(QDir().mkpath(fileName));
    TSteadyActivation activation(3 * kSecond, 2);
    activation.KeepIn(fileName);
    EXPECT_NEAR((activation.Hold(17, kA + 0.5 * kSecond) - kA) / kSecond, 0, 1e-4);
    EXPECT_TRUE(activation.TakeSaveFailure());
    EXPECT_TRUE(activation.SaveFailure().contains(fileName)) << activation.SaveFailure().toStdString();
    ASSERT_EQ(saveFailed.size(), 1);
    EXPECT_TRUE(saveFailed.front().contains(fileName)) << saveFailed.front().toStdString();
}

}  // namespace kept_file
}  // namespace kvw::test
