#include "foundation/AtomicFileSave.h"
#include "foundation/FileUtilities.h"
#include "foundation/SafeFileOpening.h"
#include "support/PlantedFiles.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvw {
namespace {

// Whatever sits at the name, a read never waits and reads only a regular file of a sane size.
TEST(SafeFileOpening, OnlyRegularFilesWithinTheLimitAreRead)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("report.kvx"));
    ASSERT_TRUE(test::MakeFifo(fifo));
    const QString big = dir.filePath(QStringLiteral("big.ini"));
    test::WriteFileBytes(big, QByteArray(101, 'x'));
    const QString fine = dir.filePath(QStringLiteral("fine.ini"));
    test::WriteFileBytes(fine, QByteArray(100, 'x'));
    struct Case
    {
        const char* what;
        QString name;
        const char* failureStart;  // nullptr: read
    };
    const Case cases[] = {
        {"FIFO", fifo, "Not a regular file"},
        {"endless device", QStringLiteral("/dev/zero"), "Not a regular file"},
        {"folder", dir.path(), "Not a regular file"},
        {"past the limit", big, "File too large"},
        {"missing", dir.filePath(QStringLiteral("none")), "Cannot open"},
        {"at the limit", fine, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes;
        QString failure;
        bool read = false;
        ASSERT_TRUE(test::FinishesWithoutWaitingOnFifo(fifo, [&] { read = ReadRegularFile(c.name, 100, &bytes, &failure); }));
        QFile file;
        QString openFailure;
        ASSERT_TRUE(test::FinishesWithoutWaitingOnFifo(
            fifo, [&] { EXPECT_EQ(OpenRegularFileForReading(c.name, 100, file, &openFailure), read); }));
        if (c.failureStart == nullptr) {
            EXPECT_TRUE(read) << failure.toStdString();
            EXPECT_EQ(bytes.size(), 100);
            EXPECT_EQ(file.readAll().size(), 100);
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_TRUE(failure.startsWith(QLatin1String(c.failureStart))) << failure.toStdString();
        EXPECT_TRUE(failure.contains(c.name)) << failure.toStdString();
        EXPECT_EQ(openFailure, failure);
    }
}

// A name in a folder others can write to may have been planted: a link there is never followed for
// a write, and a link in the user's own folder only to a file of theirs.
TEST(SafeFileOpening, SavesFollowNoLinkAnotherUserCouldHavePlanted)
{
    QTemporaryDir dir;
    const QString own = dir.filePath(QStringLiteral("own"));
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(own) && QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString precious = own + QStringLiteral("/precious.kvx");
    const QString foreign = own + QStringLiteral("/foreign.kvx");
    test::WriteFileBytes(precious, "precious");
    test::WriteFileBytes(foreign, "foreign");
    ASSERT_TRUE(test::GiveToOtherUser(foreign));
    const QString nowhere = own + QStringLiteral("/made-by-link.kvx");
    struct Case
    {
        const char* what;
        QString link;
        QString target;
        bool plantedByOther;
        bool saved;
    };
    const Case cases[] = {
        {"shared folder, link to the user's file", shared + QStringLiteral("/report.kvx"), precious, true, false},
        {"shared folder, the user's own link", shared + QStringLiteral("/mine.kvx"), precious, false, false},
        {"shared folder, dangling link", shared + QStringLiteral("/dangling.kvx"), nowhere, true, false},
        {"own folder, link to another user's file", own + QStringLiteral("/to-foreign.kvx"), foreign, false, false},
        {"own folder, dangling link", own + QStringLiteral("/dangling.kvx"), nowhere, false, false},
        {"own folder, link to the user's file", own + QStringLiteral("/to-precious.kvx"), precious, false, true},
    };
    // A device that takes nothing: the reason reaches the caller with the file's name.
    QString full;
    EXPECT_FALSE(ReplaceFileContents(QStringLiteral("/dev/full"), "x", TFileAccess::Shared, &full));
    EXPECT_EQ(full, QStringLiteral("Cannot save /dev/full: ") + QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_EQ(LastFileSaveFailure(), full);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = QFileInfo::exists(c.target) ? test::ReadFileBytes(c.target) : QByteArray();
        ASSERT_TRUE(QFile::link(c.target, c.link));
        if (c.plantedByOther) {
            ASSERT_TRUE(test::GiveToOtherUser(c.link));
        }
        QString error;
        EXPECT_EQ(ReplaceFileContents(c.link, "attacker's choice", TFileAccess::Shared, &error), c.saved);
        EXPECT_TRUE(QFileInfo(c.link).isSymLink());
        if (c.saved) {
            EXPECT_EQ(test::ReadFileBytes(c.target), "attacker's choice");
            continue;
        }
        EXPECT_TRUE(error.contains(c.link)) << error.toStdString();
        EXPECT_EQ(QFileInfo::exists(c.target) ? test::ReadFileBytes(c.target) : QByteArray(), before);
    }

    // A link to a folder counts wherever it stands on the way, not only as the last name.
    const QString sub = shared + QStringLiteral("/sub");
    ASSERT_TRUE(QFile::link(own, sub));
    ASSERT_TRUE(test::GiveToOtherUser(sub));
    for (const QString& name : {QStringLiteral("/planted.kvx"), QStringLiteral("/deeper/planted.kvx")}) {
        QString error;
        EXPECT_FALSE(ReplaceFileContents(sub + name, "attacker's choice", TFileAccess::Shared, &error));
        EXPECT_TRUE(error.contains(sub)) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(own + name));
    }
    QString folderError;
    EXPECT_FALSE(MakeFolderPath(sub + QStringLiteral("/made/deeper"), &folderError));
    EXPECT_TRUE(folderError.contains(sub)) << folderError.toStdString();
    EXPECT_FALSE(MakeFolderPath(sub, &folderError)) << "the link itself is on the way";
    EXPECT_FALSE(QFileInfo::exists(own + QStringLiteral("/made")));
    const QString ownLink = dir.filePath(QStringLiteral("own-link"));
    ASSERT_TRUE(QFile::link(own, ownLink));
    EXPECT_TRUE(ReplaceFileContents(ownLink + QStringLiteral("/through-own-link.kvx"), "mine", TFileAccess::Shared,
                                    nullptr));
    EXPECT_EQ(test::ReadFileBytes(own + QStringLiteral("/through-own-link.kvx")), "mine");
    EXPECT_TRUE(MakeFolderPath(ownLink + QStringLiteral("/made")));
    EXPECT_TRUE(QFileInfo(own + QStringLiteral("/made")).isDir());
}

// A FIFO at a save's name is written only while somebody reads it; otherwise the save fails at once.
TEST(SafeFileOpening, SavesDoNotWaitOnAFifo)
{
    QTemporaryDir dir;
    const QString own = dir.filePath(QStringLiteral("report.kvx"));
    ASSERT_TRUE(test::MakeFifo(own));
    const QString sharedFolder = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(sharedFolder));
    ASSERT_EQ(::chmod(QFile::encodeName(sharedFolder).constData(), 01777), 0);
    const QString planted = sharedFolder + QStringLiteral("/report.kvx");
    ASSERT_TRUE(test::MakeFifo(planted));
    ASSERT_TRUE(test::GiveToOtherUser(planted));
    for (const QString& fifo : {own, planted}) {
        SCOPED_TRACE(fifo.toStdString());
        QString error;
        bool saved = true;
        ASSERT_TRUE(test::FinishesWithoutWaitingOnFifo(
            fifo, [&] { saved = ReplaceFileContents(fifo, "data", TFileAccess::Shared, &error); }));
        EXPECT_FALSE(saved);
        EXPECT_TRUE(error.contains(fifo)) << error.toStdString();
    }
}

// A log is appended only to a plain file of the user's, never through a link at its name, and one
// left open to others by an earlier version is narrowed.
TEST(SafeFileOpening, LogsAppendOnlyToTheUsersOwnPlainFile)
{
    QTemporaryDir dir;
    const QString outside = dir.filePath(QStringLiteral("outside.txt"));
    test::WriteFileBytes(outside, "kept");
    const QString link = dir.filePath(QStringLiteral("link.log"));
    ASSERT_TRUE(QFile::link(outside, link));
    const QString loose = dir.filePath(QStringLiteral("loose.log"));
    test::WriteFileBytes(loose, "old\n");
    ASSERT_EQ(::chmod(QFile::encodeName(loose).constData(), 0644), 0);
    const QString foreign = dir.filePath(QStringLiteral("foreign.log"));
    test::WriteFileBytes(foreign, "theirs");
    ASSERT_TRUE(test::GiveToOtherUser(foreign));
    const QString fresh = dir.filePath(QStringLiteral("fresh.log"));
    const QString readOnly = dir.filePath(QStringLiteral("read-only.log"));
    test::WriteFileBytes(readOnly, "as it was");
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    struct Case
    {
        QString name;
        bool opens;
    };
    for (const Case& c : {Case{link, false}, Case{foreign, false}, Case{readOnly, false}, Case{loose, true},
                          Case{fresh, true}}) {
        SCOPED_TRACE(c.name.toStdString());
        QString failure;
        const TDescriptor fd = OpenPrivateFileForAppend(c.name, &failure);
        ASSERT_EQ(fd.Valid(), c.opens) << failure.toStdString();
        if (!c.opens) {
            EXPECT_TRUE(failure.contains(c.name)) << failure.toStdString();
            continue;
        }
        EXPECT_TRUE(WriteAll(fd.Get(), "line\n", &failure));
        EXPECT_EQ(test::FilePermissionBits(c.name), 0600u);
    }
    EXPECT_EQ(test::ReadFileBytes(outside), "kept");
    EXPECT_EQ(test::ReadFileBytes(loose), "old\nline\n");
    EXPECT_EQ(test::ReadFileBytes(readOnly), "as it was");
    EXPECT_EQ(test::FilePermissionBits(readOnly), 0444u);
}

// What a save killed at its rename leaves: its temporary, whose lock died with the writer.
void LeaveTemporaryOfAKilledSave(const QString& name)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(QFile::encodeName(name).constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0 && ::flock(fd, LOCK_EX) == 0)
            ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
}

// A home made by an earlier version is narrowed at start, and the leftovers of killed saves go,
// whatever file they belonged to; links, other users' files and the user's own names stay.
TEST(SafeFileOpening, AnOwnFolderIsNarrowedAndClearedOfKilledSaves)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Event Log"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    const QString log = folder + QStringLiteral("/KVW Event Log 1.log");
    const QString foreign = folder + QStringLiteral("/foreign.log");
    const QString outside = dir.filePath(QStringLiteral("outside.txt"));
    const QString link = folder + QStringLiteral("/link.log");
    const QString lookalike = folder + QStringLiteral("/.notes.txt.kept");
    for (const QString& name : {log, foreign, outside, lookalike}) {
        test::WriteFileBytes(name, "x");
        ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), 0644), 0);
    }
    ASSERT_TRUE(test::GiveToOtherUser(foreign));
    ASSERT_TRUE(QFile::link(outside, link));
    const QString killed = folder + QStringLiteral("/.KVW Event Log 1.log.Ab12Cd.kvwtmp");
    LeaveTemporaryOfAKilledSave(killed);

    ASSERT_TRUE(TightenPrivateFolder(folder, true));
    EXPECT_EQ(test::FilePermissionBits(folder), 0700u);
    EXPECT_EQ(test::FilePermissionBits(log), 0600u);
    EXPECT_EQ(test::FilePermissionBits(lookalike), 0600u);
    EXPECT_EQ(test::FilePermissionBits(foreign), 0644u);
    EXPECT_EQ(test::FilePermissionBits(outside), 0644u);
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_TRUE(QFileInfo::exists(lookalike));

    // Without `files` only the folder is narrowed: the user's data files keep their modes.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(log).constData(), 0644), 0);
    ASSERT_TRUE(TightenPrivateFolder(folder, false));
    EXPECT_EQ(test::FilePermissionBits(folder), 0700u);
    EXPECT_EQ(test::FilePermissionBits(log), 0644u);
    EXPECT_FALSE(TightenPrivateFolder(link, true)) << "a link is no folder of the user's";

    // A read-only mark is the owner's word: such a file is never written, and keeps its mode.
    ASSERT_EQ(::chmod(QFile::encodeName(log).constData(), 0444), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    ASSERT_TRUE(TightenPrivateFolder(folder, true));
    EXPECT_EQ(test::FilePermissionBits(folder), 0500u);
    EXPECT_EQ(test::FilePermissionBits(log), 0444u);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
}

// Replacing a file by a rename needs no right on the file, and root may write anywhere: a file or
// folder marked read-only is refused all the same, told with its name, and left as it was.
TEST(SafeFileOpening, SavesRespectReadOnlyMarks)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("trip.kvx"));
    test::WriteFileBytes(file, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    const QString folder = dir.filePath(QStringLiteral("reports"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    for (const TFileAccess access : {TFileAccess::Shared, TFileAccess::Private}) {
        QString error;
        EXPECT_FALSE(ReplaceFileContents(file, "new", access, &error));
        EXPECT_EQ(error, QStringLiteral("The file %1 is read-only").arg(file));
        EXPECT_FALSE(ReplaceFileAtName(file, "new", access, &error));
        EXPECT_EQ(test::ReadFileBytes(file), "old");
        EXPECT_EQ(test::FilePermissionBits(file), 0444u);
        EXPECT_FALSE(ReplaceFileContents(folder + QStringLiteral("/r.pdf"), "new", access, &error));
        EXPECT_EQ(error, QStringLiteral("Cannot save %1/r.pdf: The folder %1 is read-only").arg(folder));
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/r.pdf")));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    EXPECT_TRUE(ReplaceFileContents(file, "new", TFileAccess::Shared, nullptr));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
}

}  // namespace
}  // namespace kvw
