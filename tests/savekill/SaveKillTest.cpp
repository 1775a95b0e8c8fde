// A process killed at random moments of large saves: the data file, the settings file and a queue
// file are always either the whole old file or the whole new one.

#include "foundation/AtomicFileSave.h"
#include "support/Deadline.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace kvw {
namespace {

constexpr int kKillsPerFile = 12;
constexpr int kReadyTimeoutMs = 120000;

QStringList Temporaries(const QString& folder)
{
    QStringList found;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (IsSaveTemporaryName(name))
            found << name;
    return found;
}

// One run of the save loop; the milliseconds one save took, or -1 when it never got ready.
qint64 StartLoop(QProcess& loop, const QStringList& arguments)
{
    loop.start(QStringLiteral(KVW_SAVE_LOOP_PATH), arguments);
    if (!loop.waitForStarted())
        return -1;
    QByteArray output;
    test::HoldsWithin(
        [&] {
            output += loop.readAllStandardOutput();
            return output.contains('\n') || loop.state() == QProcess::NotRunning;
        },
        std::chrono::milliseconds(kReadyTimeoutMs), [&loop] { loop.waitForReadyRead(100); });
    if (!output.contains('\n'))
        return -1;
    const QList<QByteArray> words = output.trimmed().split(' ');
    return words.value(0) == "ready" ? words.value(1).toLongLong() : -1;
}

struct SavedKind {
    const char* kind;
    const char* fileName;
};

// One kind a test: ctest runs them side by side, each a few hundred saves long.
class SaveKillOfKind : public testing::TestWithParam<SavedKind> {};

TEST_P(SaveKillOfKind, AKillAtAnyMomentLeavesTheWholeOldFileOrTheWholeNewOne)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    {
        const auto [kind, fileName] = GetParam();
        const QString folder = root.filePath(QString::fromLatin1(kind));
        const QString references = folder + QStringLiteral("-references");
        ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(references));
        const QString target = folder + QLatin1Char('/') + QString::fromLatin1(fileName);
        const QStringList arguments{QString::fromLatin1(kind), target, references};

        for (int kill = 0; kill < kKillsPerFile; ++kill) {
            QProcess loop;
            const qint64 perSave = StartLoop(loop, arguments);
            ASSERT_GE(perSave, 0) << loop.readAllStandardError().toStdString() << " exit " << loop.exitCode();
            // Anywhere within the next few saves: before, inside and between them.
            QThread::msleep(QRandomGenerator::global()->bounded(quint32(3 * perSave + 5)));
            loop.kill();
            loop.waitForFinished();
            const QByteArray bytes = test::ReadFileBytes(target);
            EXPECT_TRUE(bytes == test::ReadFileBytes(references + QStringLiteral("/0")) ||
                        bytes == test::ReadFileBytes(references + QStringLiteral("/1")))
                << "kill " << kill << ": " << bytes.size() << " bytes";
        }
        // A kill in the last instant leaves a complete temporary; the next save takes it away.
        for (const QString& name : Temporaries(folder)) {
            const QByteArray left = test::ReadFileBytes(folder + QLatin1Char('/') + name);
            EXPECT_TRUE(left == test::ReadFileBytes(references + QStringLiteral("/0")) ||
                        left == test::ReadFileBytes(references + QStringLiteral("/1")))
                << name.toStdString();
        }
        test::WriteFileBytes(folder + QStringLiteral("/.") + QString::fromLatin1(fileName) +
                                 QStringLiteral(".Stale1.kvwtmp"),
                             "cut off");
        QProcess once;
        once.start(QStringLiteral(KVW_SAVE_LOOP_PATH), arguments + QStringList{QStringLiteral("once")});
        ASSERT_TRUE(once.waitForFinished(kReadyTimeoutMs));
        EXPECT_EQ(once.exitCode(), 0);
        EXPECT_EQ(Temporaries(folder), QStringList());
        EXPECT_EQ(test::ReadFileBytes(target), test::ReadFileBytes(references + QStringLiteral("/0")));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SaveKillOfKind,
                         testing::Values(SavedKind{"kvx", "trip.kvx"}, SavedKind{"settings", "KVW.ini"},
                                         SavedKind{"queue", "Web Save Queue.cfx"}),
                         [](const testing::TestParamInfo<SavedKind>& info) { return std::string(info.param.kind); });

QString SaveLoopRun(const QStringList& arguments, QProcess::ExitStatus* status = nullptr)
{
    QProcess loop;
    loop.start(QStringLiteral(KVW_SAVE_LOOP_PATH), arguments);
    if (!loop.waitForFinished(kReadyTimeoutMs))
        return QStringLiteral("did not end");
    if (status)
        *status = loop.exitStatus();
    return QStringLiteral("exit %1 %2").arg(loop.exitCode()).arg(QString::fromUtf8(loop.readAllStandardError()));
}

// A kill in the instant between the finished temporary and its rename: the old file stays whole,
// the temporary left is as private as the file it was to become, and the next save removes it.
TEST(SaveKill, AKillAtTheRenameLeavesTheOldFileAndAPrivateTemporaryTheNextSaveRemoves)
{
    struct TCase
    {
        const char* Kind;
        const char* FileName;
        unsigned LeftoverMode;  // 0: the target's own
    };
    const TCase cases[] = {{"kvx", "trip.kvx", 0}, {"settings", "KVW.ini", 0600}, {"queue", "Web Save Queue.cfx", 0600}};
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        const QString folder = root.filePath(QString::fromLatin1(c.Kind));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString target = folder + QLatin1Char('/') + QString::fromLatin1(c.FileName);
        const QStringList arguments{QString::fromLatin1(c.Kind), target, root.path()};
        ASSERT_EQ(SaveLoopRun(arguments + QStringList{QStringLiteral("once")}), QStringLiteral("exit 0 "));
        const QByteArray old = test::ReadFileBytes(target);
        ASSERT_FALSE(old.isEmpty());

        QProcess::ExitStatus status = QProcess::NormalExit;
        const QString killed = SaveLoopRun(arguments + QStringList{QStringLiteral("killed-at-rename")}, &status);
        ASSERT_EQ(status, QProcess::CrashExit) << killed.toStdString();
        EXPECT_EQ(test::ReadFileBytes(target), old);
        const QStringList left = Temporaries(folder);
        ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
        const QString leftover = folder + QLatin1Char('/') + left.front();
        EXPECT_FALSE(test::ReadFileBytes(leftover).isEmpty());
        EXPECT_NE(test::ReadFileBytes(leftover), old);
        EXPECT_EQ(test::FilePermissionBits(leftover), c.LeftoverMode ? c.LeftoverMode : test::FilePermissionBits(target));

        EXPECT_EQ(SaveLoopRun(arguments + QStringList{QStringLiteral("once")}), QStringLiteral("exit 0 "));
        EXPECT_EQ(Temporaries(folder), QStringList());
    }
}

} // namespace
} // namespace kvw
