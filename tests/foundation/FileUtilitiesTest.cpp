/*
 * Exercises the file helpers against real files in temporary folders and a few Linux special files
 * such as /dev/full, which give failures that hold even for root. Path and name functions are
 * checked with tables of inputs and results; the rest create files, call a helper and look at what
 * is left on disk. Each test builds its own folder, but within a test later checks often rely on
 * files or locks left by earlier steps, so the order of statements matters.
 */
#include "foundation/DateTimeValue.h"
#include "foundation/FileUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "FileSizeLimit.h"
#include "ScopedEnvironment.h"
#include "support/Deadline.h"
#include "support/ScopedLocale.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kvw {
namespace {

// Creates or truncates the file, and the QFile destructor flushes and closes it on return. A
// failed ASSERT here leaves just this helper, not the calling test.
void WriteFile(const QString& path, const QByteArray& content = "x")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// Holds an exclusive lock the way another program writing the file would.
class HeldLock {
public:
    // Opens without creating, so the file must exist already; a write lock also needs a descriptor
    // opened for writing.
    explicit HeldLock(const QString& path) : fd_(::open(QFile::encodeName(path).constData(), O_RDWR))
    {
        // Zeroed start and length, counted from SEEK_SET, cover the whole file however far it
        // grows. The zeroed process id is required for this kind of lock.
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        // An F_OFD_SETLK lock belongs to this open of the file, not to the process, so it
        // conflicts with a lock tried through another open in the same test program. A classic
        // F_SETLK lock would not.
        locked_ = fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &lock) == 0;
    }
    ~HeldLock()
    {
        // Closing the descriptor also drops the lock, as no duplicate of it exists.
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // A copy would close the same descriptor twice and end the lock early.
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    // The constructor does not report failure, so tests assert this before relying on the lock.
    bool locked() const { return locked_; }

private:
    int fd_;
    bool locked_ = false;
};

TEST(FileUtilities, PathTexts)
{
    const test::ScopedLocale english(QLocale::c());  // the date name's "/" is the locale's separator
    // The actual values are computed while the table is being built, which is why the locale guard
    // has to come first. In the drive row the folders differ, yet the shared "C:" is still
    // stripped. In the date rows the separators "/" and ":" both turn into underscores, as neither
    // may stay in a file name.
    struct Case {
        const char* what;
        QString actual;
        QString expected;
    } const cases[] = {
        {"ensure ext, case differs", EnsureExtension("log.KVX", ".kvx"), "log.KVX"},
        {"ensure ext, other ext", EnsureExtension("log.txt", ".kvx"), "log.txt.kvx"},
        {"ensure ext, none", EnsureExtension("/a.b/log", "kvx"), "/a.b/log.kvx"},
        {"default ext, has one", AddDefaultExtension("a.kvx", ".kv"), "a.kvx"},
        {"default ext, none", AddDefaultExtension("dir.x/a", ".kv"), "dir.x/a.kv"},
        {"name without ext", FileNameWithoutExt("/home/u/trip.2.kvx"), "trip.2"},
        {"trailing slash", IncludeTrailingSlash(""), "/"},
        {"trailing slash kept", IncludeTrailingSlash("a/"), "a/"},
        {"leading slash", ExcludeLeadingSlash("/a/b"), "a/b"},
        {"leading backslash", ExcludeLeadingBackslash("\\a"), "a"},
        {"slash file", SlashPathFileName("store/2026/a.kvx"), "a.kvx"},
        {"slash folder", SlashPathFolder("store/2026/a.kvx"), "store/2026/"},
        {"slash parent", SlashPathParentFolder("store/2026/"), "store/"},
        {"parent folder", ParentFolderOf("/home/u/data/"), "/home/u/"},
        {"parent of bare", ParentFolderOf("name"), ""},
        {"backslashes", BackslashesToSlashes("a\\b\\c"), "a/b/c"},
        {"slashes", SlashesToBackslashes("a/b"), "a\\b"},
        {"strip folder", StripFolderPrefix("/home/u/a.kvx", "/home/u/"), "a.kvx"},
        {"strip elsewhere", StripFolderPrefix("/hx/a.kvx", "/home/"), "/hx/a.kvx"},
        {"strip drive", StripFolderPrefix("C:\\other\\a", "C:\\data\\"), "\\other\\a"},
        {"file-name set", SanitiseFileName("a*b/c:d<e>f?g\\h|i"), "a_b_c_d_e_f_g_h_i"},
        {"path set keeps drive", SanitisePathName("C:\\x:y*"), "C:/x_y_"},
        {"path set keeps slash", SanitisePathName("/data/a?b"), "/data/a_b"},
        {"web set", SanitiseWebName("a/b\\c:d"), "a/b\\c_d"},
        {"date name", DateTimeFileName("yyyy/mm/dd hh:nn", EncodeDateTime(2026, 1, 31, 9, 5, 7, 0)), "2026_01_31 09_05"},
        {"date name, blank pattern", DateTimeFileName("  ", 46000.0), ""},
        {"date name, bad date", DateTimeFileName("yyyy", 1e9), "----"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.what;
    }

    // A letter followed by a colon is enough, even with no slash after it; a digit is not a drive.
    // A leading slash of either kind also counts.
    struct AbsoluteCase {
        const char* path;
        bool absolute;
    } const absolutes[] = {{"C:", true}, {"c:x", true}, {"C", false}, {"1:", false}, {"", false},
                           {"/home", true}, {"\\share", true}, {"rel/a", false}};
    for (const auto& c : absolutes) {
        EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
    }
}

TEST(FileUtilities, OutsideValueStaysOneComponentInsideItsFolder)
{
    // Joining an outside value to this folder must not let it climb out. Names made of dots alone
    // become underscores, while "../../etc" may keep its dots as ".._.._etc" because without
    // slashes they no longer name a parent.
    const QString base = "/srv/kvw/reports";
    struct Case {
        const char* value;
        const char* component;
    } const cases[] = {
        {"..", "__"}, {".", "_"}, {"../../etc", ".._.._etc"}, {"a/b", "a_b"},
        {"..\\..\\x", ".._.._x"}, {"/etc/passwd", "_etc_passwd"}, {"Trip 7", "Trip 7"},
    };
    for (const auto& c : cases) {
        const QString component = SanitisePathComponent(c.value);
        EXPECT_EQ(component, c.component) << c.value;
        EXPECT_TRUE(PathStaysInside(base + "/" + component + "/file.kvx", base)) << c.value;
    }
    EXPECT_FALSE(PathStaysInside(base + "/../secret", base));
    // The base is a plain text prefix of this path, but "reports2" is a different folder, so the
    // comparison has to respect component boundaries.
    EXPECT_FALSE(PathStaysInside("/srv/kvw/reports2/x", base));
    EXPECT_TRUE(PathStaysInside(base + "/", base));
}

TEST(FileUtilities, DeleteOldestKeepsTheNewestInNameOrder)
{
    QTemporaryDir dir;
    // Mixed case must not change the order: the stamp decides.
    for (int i = 1; i <= 25; ++i) {
        // Odd days get capitals and even days small letters. A case-sensitive sort would put the
        // capitals first and delete days 1, 3, 5, 7 and 9 instead of 1 to 5.
        const QString prefix = i % 2 ? "KVW Startup Log " : "kvw startup log ";
        WriteFile(dir.filePath(QString("%1 2026-01-%2.log").arg(prefix).arg(i, 2, 10, QChar('0'))));
    }
    WriteFile(dir.filePath("other.txt"));
    // 25 files match and 20 are kept, so days 01 to 05 go and day 06 becomes the first one left.
    EXPECT_EQ(DeleteOldestFiles(dir.path(), "KVW Startup Log*.log", 20), 5);
    QStringList left;
    ListFiles(dir.path(), "*.LOG", false, &left);
    ASSERT_EQ(left.size(), 20);
    EXPECT_TRUE(left.first().endsWith("2026-01-06.log")) << left.first().toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("other.txt")));
    EXPECT_EQ(DeleteOldestFiles(dir.path(), "kvw startup log*.log", 20), 0);
    // Just 20 logs remain, fewer than the 25 to keep, so the surplus must not turn into a
    // deletion.
    EXPECT_EQ(DeleteOldestFiles(dir.path(), "*.log", 25), 0);
}

TEST(FileUtilities, MasksCountAndListWithoutRegardToCase)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("sub/deeper");
    WriteFile(dir.filePath("README"));
    WriteFile(dir.filePath("a.KVX"));
    WriteFile(dir.filePath("sub/b.kvx"));
    WriteFile(dir.filePath("sub/deeper/c.Kvx"));

    // The mask "*.*" also takes README, which has no dot, giving 2 at the top level and 4 with
    // subfolders. "*.kv" must not match the longer extension.
    struct Case {
        const char* mask;
        bool recursive;
        int files;
    } const cases[] = {{"*.*", false, 2}, {"*.*", true, 4}, {"*.kvx", false, 1}, {"*.kvx", true, 3}, {"?.KVX", true, 3},
                       {"readme", false, 1}, {"*.kv", true, 0}};
    for (const auto& c : cases) {
        // The leftover entry would raise the size by one if the list were appended to instead of
        // replaced.
        QStringList list{"stale"};
        ListFiles(dir.path(), c.mask, c.recursive, &list);
        EXPECT_EQ(list.size(), c.files) << c.mask << " recursive " << c.recursive;
    }
    ASSERT_TRUE(QFile::link(dir.filePath("a.KVX"), dir.filePath("link.kvx")));
    ASSERT_TRUE(QFile::link(dir.filePath("sub"), dir.filePath("loop.kvx")));
    EXPECT_EQ(CountFiles(dir.path(), "*.kvx", false), 2) << "a link to a file counts, a link to a folder does not";
    // Both links go before the next counts, which expect the four original files.
    QFile::remove(dir.filePath("link.kvx"));
    QFile::remove(dir.filePath("loop.kvx"));
    // Counting descends only into folders the mask matches.
    EXPECT_EQ(CountFiles(dir.path(), "*.*", true), 4);
    // The folder "sub" does not match "*.kvx", so its files are never reached and a.KVX alone
    // counts, whereas ListFiles with the same mask finds three.
    EXPECT_EQ(CountFiles(dir.path(), "*.kvx", true), 1);
    EXPECT_TRUE(HasWildcards("a?.kvx"));
    EXPECT_FALSE(HasWildcards("a.kvx"));
}

TEST(FileUtilities, DeleteMatchingCountsOnlyWhatWasDeleted)
{
    QTemporaryDir dir;
    for (const char* name : {"a.tmp", "B.TMP", "c.pdf"}) {
        WriteFile(dir.filePath(name));
    }
    // A read-only file can still be deleted, since on Linux that depends on the folder's
    // permissions; both .tmp files therefore count.
    QFile::setPermissions(dir.filePath("a.tmp"), QFileDevice::ReadOwner);
    EXPECT_EQ(DeleteMatchingFiles(dir.path(), "*.tmp"), 2);
    EXPECT_TRUE(QFile::exists(dir.filePath("c.pdf")));
    // Files the system refuses to delete (even to root) are listed but not counted.
    EXPECT_EQ(DeleteMatchingFiles("/proc/self", "cmdline"), 0);
    // Keeping zero files makes the match eligible for deletion, so the result of 0 comes from the
    // refusal.
    EXPECT_EQ(DeleteOldestFiles("/proc/self", "cmdline", 0), 0);
    EXPECT_EQ(DeleteMatchingFiles(dir.filePath("missing"), "*.*"), 0);
}

TEST(FileUtilities, CopyKeepsTheDateAndReportsFailures)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("source.kvx");
    WriteFile(source, QByteArray(200000, 'k'));
    const QDateTime stamp(QDate(2024, 5, 6), QTime(7, 8, 9));
    {
        // The time can be set only through an open file, and the block closes it before the copy
        // starts.
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    const QString copy = dir.filePath("copy.kvx");
    ASSERT_TRUE(CopyFileKeepDate(source, copy, true));
    EXPECT_EQ(QFileInfo(copy).size(), 200000);
    EXPECT_EQ(QFileInfo(copy).lastModified(), stamp);
    // Without the flag the copy gets a time of its own, which shows that the match above came from
    // the flag and not from copying itself.
    ASSERT_TRUE(CopyFileKeepDate(source, dir.filePath("fresh.kvx"), false));
    EXPECT_NE(QFileInfo(dir.filePath("fresh.kvx")).lastModified(), stamp);

    // /dev/full can be opened but refuses data, so this row checks that a write error is reported,
    // not just a failed open.
    struct Case {
        const char* what;
        QString destination;
    } const failures[] = {
        {"missing folder", dir.filePath("missing/copy.kvx")},
        {"directory as target", dir.path()},
        {"full device", "/dev/full"},
    };
    for (const auto& c : failures) {
        EXPECT_FALSE(CopyFileKeepDate(source, c.destination, true)) << c.what;
    }
    // A failed copy neither creates the target's folder nor, for an absent source, leaves an empty
    // target behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
    EXPECT_FALSE(CopyFileKeepDate(dir.filePath("absent"), dir.filePath("x"), true));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x")));
}

TEST(FileUtilities, AtomicSaveReplacesWholeOrLeavesTheFileAlone)
{
    QTemporaryDir dir;
    const QString kept = dir.filePath("kept.txt");
    WriteFile(kept, "old contents");
    QDir().mkpath(dir.filePath("folder"));
    // The rows run in order and share kept.txt: the second replaces its contents, and the short
    // write after it must leave that replacement intact.
    struct Case {
        const char* what;
        QString name;
        QByteArray bytes;
        rlim_t sizeLimit; // 0 for none
        bool saved;
        QByteArray after;
    } const cases[] = {
        {"new file", dir.filePath("new.txt"), "fresh", 0, true, "fresh"},
        {"replaced", kept, "replaced contents", 0, true, "replaced contents"},
        {"short write", kept, QByteArray(4096, 'x'), 100, false, "replaced contents"},
        {"a folder as target", dir.filePath("folder"), "x", 0, false, {}},
        {"missing folder", dir.filePath("missing/a.txt"), "x", 0, false, {}},
    };
    for (const Case& c : cases) {
        // A successful save has to clear this text, because the check below expects an empty error
        // exactly when the save worked.
        QString error = QStringLiteral("stale");
        bool saved = false;
        if (c.sizeLimit > 0) {
            // The limit applies to the whole process, so it lives just for this call. Writing 4096
            // bytes against a limit of 100 stops part way.
            const test::TFileSizeLimit full(c.sizeLimit);
            saved = SaveFileAtomically(c.name, c.bytes, &error);
        } else {
            saved = SaveFileAtomically(c.name, c.bytes, &error);
        }
        EXPECT_EQ(saved, c.saved) << c.what;
        EXPECT_EQ(error.isEmpty(), c.saved) << c.what << ": " << error.toStdString();
        EXPECT_EQ(test::ReadFileBytes(c.name), c.after) << c.what;
    }
    // No temporary file is left behind by the failures.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"kept.txt", "new.txt"}));
}

TEST(FileUtilities, AtomicSaveWritesDevicesInPlaceAndNeverReplacesThem)
{
    QString error;
    EXPECT_TRUE(SaveFileAtomically(QStringLiteral("/dev/null"), "discarded", &error)) << error.toStdString();
    EXPECT_FALSE(SaveFileAtomically(QStringLiteral("/dev/full"), "no room", &error));
    EXPECT_FALSE(error.isEmpty());
    // Renaming a temporary file over the device would leave a regular file at that path, which is
    // what isFile would reveal.
    for (const char* device : {"/dev/null", "/dev/full"}) {
        const QFileInfo info(QString::fromLatin1(device));
        EXPECT_TRUE(info.exists() && !info.isFile()) << device << " must stay a device";
    }
}

TEST(FileUtilities, UniqueWritableNameSkipsFilesInUse)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("Preview.pdf");
    // A free name comes back unchanged, and the call must not need the file to exist.
    EXPECT_EQ(UniqueWritableFileName(name, 30), name);
    WriteFile(name);
    EXPECT_EQ(UniqueWritableFileName(name, 30), name) << "an existing file nobody holds may be overwritten";

    // Both locks stay held to the end of the test, so the later calls see these names as busy.
    HeldLock first(name);
    ASSERT_TRUE(first.locked());
    EXPECT_TRUE(IsFileInUse(name));
    EXPECT_EQ(UniqueWritableFileName(name, 30), dir.filePath("Preview (2).pdf"));
    // The second candidate has to be created before it can be locked, as HeldLock does not create
    // files.
    WriteFile(dir.filePath("Preview (2).pdf"));
    HeldLock second(dir.filePath("Preview (2).pdf"));
    EXPECT_EQ(UniqueWritableFileName(name, 30), dir.filePath("Preview (3).pdf"));
    // The limit counts the plain name too: with 2 the candidates are "Preview.pdf" and "Preview
    // (2).pdf", and the last is returned though it is held. With 1 there is no numbered candidate
    // to fall back on, and the result is empty.
    EXPECT_EQ(UniqueWritableFileName(name, 2), dir.filePath("Preview (2).pdf")) << "all in use: the last candidate";
    EXPECT_EQ(UniqueWritableFileName(name, 1), "");
    EXPECT_TRUE(IsFileInUse(dir.path())) << "a directory cannot be written as a file";
    EXPECT_FALSE(IsFileInUse(dir.filePath("absent")));
}

TEST(FileUtilities, FolderTestsIgnoreAStaleError)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath("file"));
    struct Case {
        QString folder;
        bool exists;
        int error;
    } const cases[] = {
        {dir.path(), true, 0},
        {dir.path() + "/", true, 0},
        {dir.filePath("missing"), false, ENOENT},
        {dir.filePath("file"), false, ENOTDIR},
    };
    for (const auto& c : cases) {
        // Plants an unrelated error code, so a success that merely copied errno would report it
        // instead of 0. The -1 likewise shows whether the output was written at all.
        errno = EHOSTUNREACH;
        int error = -1;
        EXPECT_EQ(FolderExists(c.folder, &error), c.exists) << c.folder.toStdString();
        EXPECT_EQ(error, c.error) << c.folder.toStdString();
    }
    EXPECT_TRUE(EnsureFolderExists(dir.filePath("a/b/c")));
    EXPECT_TRUE(FolderExists(dir.filePath("a/b/c")));
    // An empty folder name counts as already present, while a folder below a device cannot be
    // made.
    EXPECT_TRUE(EnsureFolderExists(""));
    EXPECT_FALSE(EnsureFolderExists("/dev/full/sub"));
}

TEST(FileUtilities, ReadOnlyAttributeAndItsFailureText)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("a.kvx");
    WriteFile(name);
    QString error;
    QString details;
    ASSERT_TRUE(SetFileReadOnly(name, true, &error, &details));
    EXPECT_TRUE(IsFileReadOnly(name));
    ASSERT_TRUE(SetFileReadOnly(name, false, &error, &details));
    EXPECT_FALSE(IsFileReadOnly(name));
    EXPECT_TRUE(error.isEmpty());

    // Setting the attribute on an absent file fails with ENOENT, which must appear in the details
    // as a number.
    const QString missing = dir.filePath("gone.kvx");
    EXPECT_FALSE(SetFileReadOnly(missing, true, &error, &details));
    EXPECT_EQ(error, QString("Error setting file %1 read-only attribute to ON").arg(missing));
    // Fields are separated by a bare carriage return; skipping empty parts keeps a closing
    // separator from adding a sixth entry.
    const QStringList lines = details.split('\r', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "File: gone.kvx");
    EXPECT_EQ(lines[1], "Path: " + dir.path() + "/");
    EXPECT_EQ(lines[2], "State: ON");
    EXPECT_EQ(lines[3], QString("FileSetAttr: %1").arg(ENOENT));
    EXPECT_TRUE(lines[4].startsWith(QString("LastError: %1 (").arg(ENOENT)));
}

TEST(FileUtilities, FileTimesSizesAndText)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("t.txt");
    // The size is 5 + 4 + 4 = 13 bytes. The line ends are mixed on purpose, and the byte E9 is a
    // Latin-1 letter that is not valid UTF-8 here.
    WriteFile(name, "one\r\ntwo\n\xE9t\xE9\n");
    // British clocks skip from 01:00 to 02:00 on this date, so 01:30 does not exist in that zone;
    // the value must still come back unchanged.
    const TDateTime stamp = EncodeDateTime(2025, 3, 30, 1, 30, 5, 0);
    ASSERT_TRUE(SetFileDateTime(name, stamp));
    TDateTime read = 0;
    ASSERT_TRUE(GetFileDateTime(name, &read));
    // The tolerance is in days, roughly 0.09 milliseconds.
    EXPECT_NEAR(read, stamp, 1e-9);
    qint64 size = 0;
    TDateTime created = 0;
    TDateTime modified = 0;
    ASSERT_TRUE(GetFileTimes(name, &size, &created, &modified));
    EXPECT_EQ(size, 13);
    EXPECT_NEAR(modified, stamp, 1e-9);
    EXPECT_GT(created, 0.0);
    EXPECT_EQ(FileSizeByName(name), 13u);
    EXPECT_EQ(FileSizeByName(dir.filePath("none")), 0u);
    EXPECT_EQ(FileSizeByName(dir.filePath("T.*")), 13u) << "the first file the mask matches";
    EXPECT_FALSE(GetFileDateTime(dir.filePath("none"), &read));
    // A failed read resets the output, so the earlier stamp does not linger.
    EXPECT_EQ(read, 0.0);

    QStringList lines;
    ASSERT_TRUE(LoadStringsFromFile(name, &lines));
    // Both kinds of line end split the text, the final one adds no empty line, and E9 is read as
    // the accented letter.
    EXPECT_EQ(lines, (QStringList{"one", "two", QString::fromUtf8("\xC3\xA9t\xC3\xA9")}));
    EXPECT_FALSE(LoadStringsFromFile(dir.filePath("none"), &lines));

    const QString random = RandomLetterName();
    EXPECT_EQ(random.size(), 8);
    for (QChar c : random) {
        EXPECT_TRUE(c >= 'a' && c <= 'z');
    }
}

TEST(FileUtilities, FoldersAndFilesGoToTheDesktopOpener)
{
    QTemporaryDir dir;
    const QString record = dir.filePath("opened.txt");
    const QString opener = dir.filePath("bin/xdg-open");
    QDir().mkpath(dir.filePath("bin"));
    QDir().mkpath(dir.filePath("data"));
    WriteFile(dir.filePath("data/trip.kvx"));
    QFile script(opener);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QString("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(record).toUtf8());
    // Closing flushes the buffered text, so the script is complete before anything runs it.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    test::ScopedEnvironment env;
    // Putting the folder first makes the script win over an installed xdg-open, while the rest of
    // the search path stays usable.
    env.Set("PATH", QFile::encodeName(dir.filePath("bin")) + ":" + qgetenv("PATH"));

    // Surrounding blanks are trimmed, and a file path opens the folder holding it. The missing
    // folder in the next call must add nothing to the record.
    ExploreFolder("  " + dir.filePath("data/trip.kvx") + " ");
    ExploreFolder(dir.filePath("missing"));
    ShellOpen("https://example.invalid/page");
    QStringList lines;
    // The opener runs as a separate process, so the record is polled until two lines arrive or the
    // deadline passes; a timeout shows up in the comparison below.
    test::HoldsWithin(
        [&] {
            LoadStringsFromFile(record, &lines);
            return lines.size() >= 2;
        },
        test::kEventDeadline, [] { QThread::msleep(50); });
    // The launched processes may finish in either order, so the lines are sorted before comparing.
    lines.sort();
    EXPECT_EQ(lines, (QStringList{dir.filePath("data") + "/", "https://example.invalid/page"}));
}

TEST(FileUtilities, DriveTypesFromTheFileSystem)
{
    // The last two rows share one file system number and differ in the flag, which alone decides
    // between fixed and removable.
    struct Case {
        unsigned long magic;
        bool removable;
        int type;
    } const cases[] = {
        {0x6969, false, dtNetwork},      {0xFF534D42, false, dtNetwork}, {0x9660, false, dtCDROM},
        {0x01021994, false, dtRAMDisk},  {0xEF53, false, dtFixed},       {0xEF53, true, dtRemovable},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DriveTypeOfFileSystem(c.magic, c.removable), c.type) << std::hex << c.magic;
    }
    EXPECT_EQ(DriveTypeOf("/proc"), dtFixed);
    // A path that does not exist yet takes the type of its nearest existing parent folder.
    EXPECT_EQ(DriveTypeOf("/dev/shm/not/yet/made"), DriveTypeOf("/dev/shm"));
}

}  // namespace
}  // namespace kvw
