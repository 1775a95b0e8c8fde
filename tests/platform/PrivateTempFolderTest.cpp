#include "platform/PrivateTempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace kvw {
namespace {

mode_t ModeOf(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode;
}

QString ExpectedName(const QTemporaryDir& parent)
{
    return parent.filePath(QString("kelvanorix-%1").arg(::geteuid()));
}

TEST(PrivateTempFolder, CreatesOrAdoptsOnlyAPrivateFolderOfOurOwn)
{
    {
        QTemporaryDir parent;
        const QString folder = PrivateTempFolderIn(parent.path());
        EXPECT_EQ(folder, ExpectedName(parent));
        EXPECT_EQ(ModeOf(folder) & 07777, 0700u);
        EXPECT_EQ(PrivateTempFolderIn(parent.path()), folder) << "the same folder on the next run";
    }
    {
        QTemporaryDir parent;
        ASSERT_TRUE(QDir().mkdir(ExpectedName(parent)));
        ::chmod(QFile::encodeName(ExpectedName(parent)).constData(), 0777);
        EXPECT_EQ(PrivateTempFolderIn(parent.path()), ExpectedName(parent));
        EXPECT_EQ(ModeOf(ExpectedName(parent)) & 07777, 0700u) << "a loose mode is tightened";
    }
}

TEST(PrivateTempFolder, TheProcessFolderComesBackAfterACleanUp)
{
    // A runtime folder of its own, so nothing another program uses is removed.
    QTemporaryDir runtime;
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString folder = PrivateTempFolder();
    ASSERT_EQ(folder, ExpectedName(runtime));
    EXPECT_EQ(ModeOf(folder) & 07777, 0700u);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_EQ(PrivateTempFolder(), folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    if (hadRuntime) {
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
    } else {
        qunsetenv("XDG_RUNTIME_DIR");
    }
}

TEST(PrivateTempFolder, RefusesAPlantedLinkOrAForeignFolder)
{
    QTemporaryDir parent;
    QTemporaryDir victim;
    ASSERT_TRUE(QFile::link(victim.path(), ExpectedName(parent)));
    const QString folder = PrivateTempFolderIn(parent.path());
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_NE(folder, ExpectedName(parent));
    EXPECT_TRUE(S_ISDIR(ModeOf(folder)));
    EXPECT_EQ(ModeOf(folder) & 07777, 0700u);
    EXPECT_TRUE(QDir(victim.path()).isEmpty()) << "nothing is made through the link";

    QTemporaryDir other;
    ASSERT_TRUE(QDir().mkdir(ExpectedName(other)));
    if (::geteuid() != 0 || ::chown(QFile::encodeName(ExpectedName(other)).constData(), 65534, 65534) != 0) {
        GTEST_SKIP() << "changing the owner needs root";
    }
    const QString fresh = PrivateTempFolderIn(other.path());
    EXPECT_NE(fresh, ExpectedName(other));
    EXPECT_TRUE(QFileInfo(fresh).isDir());
}

}  // namespace
}  // namespace kvw
