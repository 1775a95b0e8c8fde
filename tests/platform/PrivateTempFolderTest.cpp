/*
 * Checks where a user's private temporary folder is placed and that it is a real directory with
 * mode 0700. PrivateTempFolderIn is tried on parents the tests prepare, the functions without a
 * parent argument on changed environment variables. Those variables belong to the whole process,
 * so the tests that set them save the old values first and put them back at the end.
 */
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

// lstat does not follow a symbolic link, so a link left in place of the folder would fail the
// S_ISDIR check below.
mode_t ModeOf(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode;
}

// The effective user id in the name keeps users who share a parent apart.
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
    // Asked separately because qgetenv gives an empty array both for an unset variable and for one
    // set to nothing.
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString folder = PrivateTempFolder();
    ASSERT_EQ(folder, ExpectedName(runtime));
    EXPECT_EQ(ModeOf(folder) & 07777, 0700u);
    // With the folder gone, the next call has to make it again and not merely return a remembered
    // path.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_EQ(PrivateTempFolder(), folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    if (hadRuntime) {
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
    } else {
        qunsetenv("XDG_RUNTIME_DIR");
    }
}

// Without a runtime folder of the user's own, a name in the shared temporary folder could be taken
// first by another user, and every start would then make a folder of its own: the user's cache is
// used instead.
TEST(PrivateTempFolder, WithoutARuntimeFolderTheParentIsTheUsersCache)
{
    QTemporaryDir shared;
    QTemporaryDir cache;
    QTemporaryDir foreignRuntime;
    // Changing the owner needs privilege. This assert comes before the first qputenv, so a refusal
    // leaves the environment untouched.
    ASSERT_EQ(::chown(QFile::encodeName(foreignRuntime.path()).constData(), 65534, 65534), 0);
    const QByteArray saved[] = {qgetenv("XDG_RUNTIME_DIR"), qgetenv("XDG_CACHE_HOME"), qgetenv("TMPDIR")};
    const bool had[] = {qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"), qEnvironmentVariableIsSet("XDG_CACHE_HOME"),
                        qEnvironmentVariableIsSet("TMPDIR")};
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path() + QStringLiteral("/made")));
    // TMPDIR gets a folder of its own, so that falling back to the temporary folder would return a
    // different path and be noticed.
    qputenv("TMPDIR", QFile::encodeName(shared.path()));
    for (const bool foreign : {false, true}) {
        SCOPED_TRACE(foreign ? "runtime folder of another user" : "no runtime folder");
        if (foreign)
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(foreignRuntime.path()));
        else
            qunsetenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(PrivateTempParentFolder(), cache.path() + QStringLiteral("/made"));
    }
    // Same order as saved and had, since one index addresses all three arrays.
    const char* names[] = {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "TMPDIR"};
    for (int i = 0; i < 3; ++i) {
        if (had[i])
            qputenv(names[i], saved[i]);
        else
            qunsetenv(names[i]);
    }
}

TEST(PrivateTempFolder, RefusesAPlantedLinkOrAForeignFolder)
{
    QTemporaryDir parent;
    QTemporaryDir victim;
    ASSERT_TRUE(QFile::link(victim.path(), ExpectedName(parent)));
    const QString folder = PrivateTempFolderIn(parent.path());
    ASSERT_FALSE(folder.isEmpty());
    // The link occupies the expected name, so a usable folder must come back under another one.
    EXPECT_NE(folder, ExpectedName(parent));
    EXPECT_TRUE(S_ISDIR(ModeOf(folder)));
    EXPECT_EQ(ModeOf(folder) & 07777, 0700u);
    EXPECT_TRUE(QDir(victim.path()).isEmpty()) << "nothing is made through the link";

    QTemporaryDir other;
    ASSERT_TRUE(QDir().mkdir(ExpectedName(other)));
    // Without root the chown is not even attempted, and the test is skipped here after the link
    // checks have run.
    if (::geteuid() != 0 || ::chown(QFile::encodeName(ExpectedName(other)).constData(), 65534, 65534) != 0) {
        GTEST_SKIP() << "changing the owner needs root";
    }
    const QString fresh = PrivateTempFolderIn(other.path());
    EXPECT_NE(fresh, ExpectedName(other));
    EXPECT_TRUE(QFileInfo(fresh).isDir());
}

}  // namespace
}  // namespace kvw
