/*
 * Exercises saves that replace a file whole, in real temporary folders: the mode of the result,
 * links, failures, leftovers of earlier saves and saves that would change nothing. A test plants
 * its files through the support helpers, runs the save or clean-up, then judges by what lies in
 * the folder: content, mode, inode or the names left. HeldTemporary plays another writer by
 * keeping a lock on its temporary, which the clean-ups must respect. The cases of one table share
 * a folder, so each needs a file name of its own.
 */
#include "foundation/AtomicFileSave.h"
#include "foundation/FileUtilities.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvw {
namespace {

// What a writer in the middle of a save holds: its temporary, locked.
class HeldTemporary
{
public:
    // The lock belongs to this one open of the file, so code in this same process that opens it
    // again still meets a foreign lock. If the open or the lock fails, FLocked stays false; a test
    // must check Locked() before it relies on the file being held.
    explicit HeldTemporary(const QString& name)
    {
        test::WriteFileBytes(name, "being written");
        FFd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC);
        FLocked = FFd >= 0 && ::flock(FFd, LOCK_EX) == 0;
    }
    ~HeldTemporary()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    // A copy would close the same descriptor a second time.
    HeldTemporary(const HeldTemporary&) = delete;
    HeldTemporary& operator=(const HeldTemporary&) = delete;
    bool Locked() const { return FLocked; }

private:
    int FFd = -1;
    bool FLocked = false;
};

QStringList AllEntries(const QString& folder)
{
    // Hidden is needed because the temporaries' names begin with a dot; without it a leftover
    // would go unnoticed.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

TEST(AtomicFileSave, ModeIsKeptForSharedFilesAndTheOwnersAloneForPrivateOnes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // What the user's umask gives a new file.
    const QString plain = dir.filePath(QStringLiteral("plain"));
    test::WriteFileBytes(plain, "x");
    // Measured rather than written as a number, because the umask depends on who runs the test.
    const unsigned fresh = test::FilePermissionBits(plain);
    struct Case
    {
        const char* what;
        TFileAccess access;
        int existingMode; // -1: no file before
        unsigned mode;
    };
    // Shared keeps the mode of an existing file, so 0640 stays 0640, while Private narrows even an
    // existing 0644 to 0600.
    const Case cases[] = {
        {"new shared", TFileAccess::Shared, -1, fresh},
        {"shared over 0640", TFileAccess::Shared, 0640, 0640},
        {"new private", TFileAccess::Private, -1, 0600},
        {"private over 0644", TFileAccess::Private, 0644, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = dir.filePath(QString::fromLatin1(c.what));
        if (c.existingMode >= 0) {
            test::WriteFileBytes(name, "old");
            ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), mode_t(c.existingMode)), 0);
        }
        QString error;
        ASSERT_TRUE(ReplaceFileContents(name, "new", c.access, &error)) << error.toStdString();
        EXPECT_EQ(test::ReadFileBytes(name), "new");
        EXPECT_EQ(test::FilePermissionBits(name), c.mode);
    }
    // The four cases and the file plain make five entries; a sixth would be a temporary left
    // behind.
    EXPECT_EQ(AllEntries(dir.path()).size(), std::size(cases) + 1) << "no temporary stays";
}

TEST(AtomicFileSave, ALinkStaysALinkAndTheFileItNamesIsReplaced)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.ini"));
    const QString link = dir.filePath(QStringLiteral("link.ini"));
    test::WriteFileBytes(real, "old");
    ASSERT_TRUE(QFile::link(real, link));
    // The save gets the link's name. A rename onto that name would put a regular file in the
    // link's place and leave real.ini with its old bytes. The error pointer may be null.
    ASSERT_TRUE(ReplaceFileContents(link, "new", TFileAccess::Private, nullptr));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(test::ReadFileBytes(real), "new");
}

TEST(AtomicFileSave, FailuresLeaveTheOldFileAndNoTemporary)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(ReplaceFileContents(dir.filePath(QStringLiteral("missing/x.kvx")), "x", TFileAccess::Shared, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ReplaceFileContents(dir.path(), "x", TFileAccess::Shared, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Is a folder"))) << error.toStdString();
    EXPECT_EQ(AllEntries(dir.path()), QStringList());
}

// Only temporaries of the program's own form that nobody holds go; a save in progress and the
// user's files stay.
TEST(AtomicFileSave, StaleTemporariesGoAtTheNextSaveAndWholeFolderCleanUps)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("trip.kvx"));
    struct Case
    {
        const char* name;
        bool goesWithSave;   // at the next save of trip.kvx
        bool goesWithFolder; // at the clean-up of the whole folder
    };
    // Abc12 is one character short of the six in a temporary's middle part, and the last name goes
    // on after the ending, so neither has the program's form.
    const Case cases[] = {
        {".trip.kvx.Abc123.kvwtmp", true, true},
        {".trip.kvx.zzzzzz.kvwtmp", true, true},
        {".other.kvx.Abc123.kvwtmp", false, true},
        {".trip.kvx.Abc12.kvwtmp", false, false},
        {"trip.kvx.backup", false, false},
        {"trip.kvx.Abc123", false, false},
        {".trip.kvx.Abc123.kvwtmp.keep", false, false},
    };
    for (const Case& c : cases)
        test::WriteFileBytes(dir.filePath(QString::fromLatin1(c.name)), "left over");
    const QString inProgress = dir.filePath(QStringLiteral(".trip.kvx.Live99.kvwtmp"));
    const HeldTemporary held(inProgress);
    ASSERT_TRUE(held.Locked());

    ASSERT_TRUE(ReplaceFileContents(target, "saved", TFileAccess::Shared, nullptr));
    for (const Case& c : cases)
        EXPECT_EQ(QFile::exists(dir.filePath(QString::fromLatin1(c.name))), !c.goesWithSave) << c.name;
    EXPECT_TRUE(QFile::exists(inProgress));

    // The save above already took the two leftovers of trip.kvx, so only the one of other.kvx is
    // left to count; the locked file is passed over.
    EXPECT_EQ(RemoveStaleSaveTemporariesIn(dir.path()), 1);
    for (const Case& c : cases)
        EXPECT_EQ(QFile::exists(dir.filePath(QString::fromLatin1(c.name))), !c.goesWithFolder) << c.name;
    EXPECT_TRUE(QFile::exists(inProgress));
    EXPECT_EQ(test::ReadFileBytes(target), "saved");
}

// A save that would change nothing leaves the file alone: same inode, so no rename happened.
TEST(AtomicFileSave, AnUnchangedSaveLeavesTheFileAsItIs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("KVW.ini"));
    ASSERT_TRUE(SavePrivateFileUnlessUnchanged(name, "[Options]\r\n"));
    const auto inode = [&name] {
        struct stat status {};
        return ::stat(QFile::encodeName(name).constData(), &status) == 0 ? status.st_ino : ino_t{0};
    };
    const ino_t first = inode();
    ASSERT_TRUE(SavePrivateFileUnlessUnchanged(name, "[Options]\r\n"));
    EXPECT_EQ(inode(), first);
    ASSERT_TRUE(SavePrivateFileUnlessUnchanged(name, "[Options]\r\nA=1\r\n"));
    EXPECT_EQ(test::ReadFileBytes(name), "[Options]\r\nA=1\r\n");

    struct Case
    {
        const char* what;
        QByteArray held;
        int mode;
        QByteArray saved;
        TFileAccess access;
        bool same;
    };
    // Bytes alone don't decide: abc at 0644 counts as the same for Shared but not for Private, so
    // a private save still has a mode to put right.
    const Case cases[] = {
        {"same bytes, private", "abc", 0600, "abc", TFileAccess::Private, true},
        {"same size, other bytes", "abc", 0600, "abd", TFileAccess::Private, false},
        {"a longer file", "abcd", 0600, "abc", TFileAccess::Private, false},
        {"private file others may read", "abc", 0644, "abc", TFileAccess::Private, false},
        {"shared file others may read", "abc", 0644, "abc", TFileAccess::Shared, true},
        {"empty bytes, empty file", "", 0600, "", TFileAccess::Private, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.filePath(QString::fromLatin1(c.what));
        test::WriteFileBytes(file, c.held);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode_t(c.mode)), 0);
        EXPECT_EQ(FileHoldsAlready(file, c.saved, c.access), c.same);
    }
    // Having nothing to read is not the same as being empty: neither a missing file nor a folder
    // matches zero bytes, so a first save of empty content isn't taken for done.
    EXPECT_FALSE(FileHoldsAlready(dir.filePath(QStringLiteral("missing")), "", TFileAccess::Shared));
    EXPECT_FALSE(FileHoldsAlready(dir.path(), "", TFileAccess::Shared));
}

} // namespace
} // namespace kvw
