/*
 * Runs the event log against real folders with a clock the test controls, so file names and line
 * times are known in advance. A log is opened on a folder and prefix, takes entries, starts a new
 * file when the current one has reached its line limit, and numbers its lines from 1 across all
 * its files. The tests compare what the log reports with the bytes on disk, then often close and
 * reopen it to see what a later start makes of them. Compressed, damaged, oversized, read-only,
 * deleted and linked files are planted to show which are read and which are written on.
 */
#include "foundation/EventLogFile.h"

#include "FileSizeLimit.h"
#include "foundation/KVWEventLog.h"
#include "support/PlantedFiles.h"
#include "support/TestSupport.h"
#include "support/ScopedLocale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kvw {
namespace {

const QString kPrefix = QStringLiteral("KVW Event Log ");

// 2023-03-15 12:00:00 local time, advancing by `step` days at each reading.
struct SteppingClock {
    // Shared with the clocks handed out, so a test can still set the time through this pointer
    // after a log has taken its clock.
    std::shared_ptr<double> now = std::make_shared<double>(45000.5);
    double step = 0.0;
    TEventLogFile::TClock Clock() const
    {
        // The step is copied here, unlike the time: changing it later affects only clocks made
        // afterwards.
        return [now = now, step = step] {
            const double value = *now;
            *now += step;
            return value;
        };
    }
};

TEST(EventLogFile, FirstFileAndLineLayoutAreExactAndOnDiskAtOnce)
{
    const test::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));  // files keep "." whatever the locale
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Event Log"));
    SteppingClock clock;
    auto log = OpenEventLogFile(folder, kPrefix, 10000, false, clock.Clock());
    const QString name = folder + QStringLiteral("/KVW Event Log 230315120000.log");
    ASSERT_EQ(log->CurrentFileName(), name);
    int added = 0;
    // Set after the opening line was written, which is why five entries are reported while the log
    // holds six lines.
    log->SetOnLineAdded([&added](TEventLogFile&) { ++added; });

    // A line is the time in 15 characters, one character for the kind (a space for Note) and the
    // text. CR LF together, a lone CR, a lone LF and a tab each become one space, so an entry
    // can't break into two lines.
    struct Case {
        TEventLogEntryKind kind;
        QString text;
        QString line;
    } const cases[] = {
        {TEventLogEntryKind::Note, QStringLiteral("Note;"), QStringLiteral("45000.500000000 Note;")},
        {TEventLogEntryKind::OK, QStringLiteral("Saved;File,a.kvx;"), QStringLiteral("45000.500000000vSaved;File,a.kvx;")},
        {TEventLogEntryKind::Info, QStringLiteral("a\r\nb\rc\nd\te"), QStringLiteral("45000.500000000Ia b c d e")},
        {TEventLogEntryKind::Warning, QStringLiteral("Jos\u00e9;"), QStringLiteral("45000.500000000WJos\u00e9;")},
        {TEventLogEntryKind::Error, QString(), QStringLiteral("45000.500000000E")},
    };
    QByteArray expected = "45000.500000000INew log file created;File," + name.toUtf8() + ";Compressed,No\r\n";
    EXPECT_EQ(test::ReadFileBytes(name), expected);
    for (const Case& c : cases) {
        log->WriteEntry(c.kind, c.text);
        expected += c.line.toUtf8() + "\r\n";
        EXPECT_EQ(test::ReadFileBytes(name), expected) << c.text.toStdString();  // no close needed
        EXPECT_EQ(log->GetLine(log->GetTotalLines()), c.line);
    }
    EXPECT_EQ(added, 5);
    EXPECT_EQ(log->GetTotalLines(), 6);
    EXPECT_EQ(log->GetTotalBytes(), expected.size());
    EXPECT_EQ(log->GetLine(0), QStringLiteral("Invalid log file index (0)"));
    EXPECT_EQ(log->GetLine(7), QStringLiteral("Invalid log file index (7)"));
    // The time is read back from the front of the line. A comma is accepted as decimal sign and
    // leading spaces are skipped; text that is no number gives 0.
    EXPECT_DOUBLE_EQ(TEventLogFile::LineDateTime(log->GetLine(2)), 45000.5);
    EXPECT_DOUBLE_EQ(TEventLogFile::LineDateTime(QStringLiteral("    1,250000000 x")), 1.25);
    EXPECT_DOUBLE_EQ(TEventLogFile::LineDateTime(QStringLiteral("not a time at all")), 0.0);

    SetProgramEventLog(log.get());
    EventLogError(QStringLiteral("through the program log"));
    // The program log is a plain pointer that doesn't own the log, so it is cleared before the log
    // is closed. Without a program log an entry is dropped, and the count stays at 7.
    SetProgramEventLog(nullptr);
    EventLogError(QStringLiteral("dropped"));
    EXPECT_EQ(log->GetTotalLines(), 7);
    CloseEventLogFile(log);
    EXPECT_FALSE(log);
    EXPECT_TRUE(test::ReadFileBytes(name).endsWith("45000.500000000Ethrough the program log\r\n"));
}

TEST(EventLogFile, RollsOverAtTheLineLimitWithoutOverwritingInTheSameSecond)
{
    QTemporaryDir dir;
    SteppingClock clock;  // frozen: every file starts in the same second
    auto log = OpenEventLogFile(dir.path(), kPrefix, 10000, false, clock.Clock());
    for (int i = 2; i <= 10000; ++i) log->WriteNote(QStringLiteral("line %1").arg(i));
    ASSERT_EQ(log->Index().size(), 1u);
    EXPECT_EQ(log->Index().back().LineCount, 10000);
    log->WriteNote(QStringLiteral("line 10001"));
    ASSERT_EQ(log->Index().size(), 2u);
    const QString second = dir.path() + QStringLiteral("/KVW Event Log 230315120000_01.log");
    EXPECT_EQ(log->CurrentFileName(), second);
    EXPECT_EQ(log->GetLine(10001), QStringLiteral("45000.500000000IEvent file created;File,") + second);
    EXPECT_EQ(log->GetLine(10002), QStringLiteral("45000.500000000 line 10001"));
    EXPECT_EQ(log->GetLine(10000), QStringLiteral("45000.500000000 line 10000"));
    CloseEventLogFile(log);

    const QStringList first = LoadEventLogLines(dir.path() + QStringLiteral("/KVW Event Log 230315120000.log"));
    EXPECT_EQ(first.size(), 10000);
    EXPECT_EQ(LoadEventLogLines(second).size(), 2);
}

TEST(EventLogFile, ReadsLinesAtRandomAcrossFilesAndSurvivesADeletedFile)
{
    QTemporaryDir dir;
    SteppingClock clock;
    clock.step = 1.0 / 86400.0;  // one second per reading
    QStringList written;
    {
        // With three lines to a file, each file holds its opening line and two events, so ten
        // events fill five files. The stepping clock gives these files different times in their
        // names.
        auto log = OpenEventLogFile(dir.path(), kPrefix, 3, false, clock.Clock());
        for (int i = 1; i <= 10; ++i) log->WriteWarning(QStringLiteral("event %1").arg(i));
        for (int64_t n = 1; n <= log->GetTotalLines(); ++n) written << log->GetLine(n);
        CloseEventLogFile(log);
    }
    ASSERT_EQ(written.size(), 15);  // 10 events, the first file's line and 4 roll-over lines

    auto log = OpenEventLogFile(dir.path(), kPrefix, 3, false, clock.Clock());
    // The newest file is full, yet opening adds neither a file nor a line; a new file waits for
    // the next entry.
    ASSERT_EQ(log->Index().size(), 5u);
    EXPECT_EQ(log->GetTotalLines(), 15);
    // Jumps between files in both directions, so a line can't be found just by reading on from the
    // last one.
    for (const int64_t n : {15, 1, 14, 2, 7, 4, 13, 1, 8, 3, 12, 9, 5, 6, 10, 11})
        EXPECT_EQ(log->GetLine(n), written[n - 1]) << n;

    ASSERT_TRUE(QFile::remove(log->Index()[1].FileName));
    ASSERT_TRUE(QFile::remove(log->Index()[2].FileName));
    EXPECT_EQ(log->GetLine(1), written[0]);  // both caches now hold files still present
    EXPECT_EQ(log->GetLine(11), written[10]);
    for (const int64_t n : {4, 5, 6, 7, 8, 9}) {
        EXPECT_EQ(log->GetLine(n), QStringLiteral("Line not found (%1)").arg(n)) << n;
    }
    EXPECT_EQ(log->GetLine(2), written[1]);
    EXPECT_EQ(log->GetLine(12), written[11]);
}

TEST(EventLogFile, CompressedFilesAreZlibStreamsReadBackBesidePlainOnes)
{
    QTemporaryDir dir;
    SteppingClock clock;
    auto log = OpenEventLogFile(dir.path(), kPrefix, 10000, true, clock.Clock());
    log->WriteOK(QStringLiteral("compressed \u00e9"));
    const QString compressedName = log->CurrentFileName();
    CloseEventLogFile(log);

    const QByteArray bytes = test::ReadFileBytes(compressedName);
    ASSERT_GE(bytes.size(), 2);
    EXPECT_EQ(bytes.left(2), QByteArray("\x78\x5E"));
    QProcess python;
    // A separate zlib reader inflates the file, so a mistake shared by the log's own writer and
    // reader would still show.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys,zlib; sys.stdout.buffer.write(zlib.decompress(open(sys.argv[1],'rb').read()))"),
                  compressedName});
    ASSERT_TRUE(python.waitForFinished());
    const QByteArray expected = "45000.500000000INew log file created;File," + compressedName.toUtf8() +
                                ";Compressed,Yes\r\n45000.500000000vcompressed \xc3\xa9\r\n";
    EXPECT_EQ(python.readAllStandardOutput(), expected);

    clock.step = 0.0;
    *clock.now = 45001.5;
    // Named one day later than the compressed file, so it is the newest and, being plain, is the
    // one the reopened log continues.
    QFile plain(dir.path() + QStringLiteral("/KVW Event Log 230316120000.log"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("45001.500000000 plain\r\n");
    plain.close();
    log = OpenEventLogFile(dir.path(), kPrefix, 10000, false, clock.Clock());
    EXPECT_EQ(log->GetTotalLines(), 3);
    EXPECT_EQ(log->GetLine(2), QStringLiteral("45000.500000000vcompressed \u00e9"));
    EXPECT_EQ(log->GetLine(3), QStringLiteral("45001.500000000 plain"));
    // The compressed file counts with its inflated size, not its size on disk; the plain line adds
    // 15 + 1 + 5 + 2 = 23 bytes.
    EXPECT_EQ(log->GetTotalBytes(), expected.size() + 23);
}

// A file's text is read within a bound, whatever a zlib stream declares; a stream cut short, damaged
// or followed by plain lines gives the lines before the damage.
TEST(EventLogFile, AFileIsReadWholeInPartOrNotAtAllWithinTheBound)
{
    QTemporaryDir dir;
    QStringList lines;
    for (int i = 1; i <= 200; ++i) lines << QStringLiteral("45000.500000000 event number %1").arg(i);
    QByteArray text;
    for (const QString& line : lines) text += line.toUtf8() + "\r\n";
    const QByteArray stream = CompressEventLogText(lines);
    QByteArray flipped = stream;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x10);
    // The bound applies to the inflated text: the stream is refused at one byte less than this,
    // although it takes far less room on disk.
    const qint64 bound = text.size();
    using S = TEventLogFileState;
    struct Case {
        const char* what;
        QByteArray bytes;
        qint64 bound;
        S state;
        bool whole;  // all the lines were read
    } const cases[] = {
        {"a zlib stream", stream, bound, S::Whole, true},
        {"a zlib stream one byte past the bound", stream, bound - 1, S::TooLarge, false},
        {"plain text", text, bound, S::Whole, true},
        {"plain text one byte past the bound", text, bound - 1, S::TooLarge, false},
        {"a zlib stream cut short", stream.left(stream.size() / 2), bound, S::Damaged, false},
        {"a zlib stream with a flipped bit", flipped, bound, S::Damaged, false},
        {"plain lines after a zlib stream", stream + "45001.000000000 appended\r\n", bound, S::Damaged, true},
    };
    // TooLarge gives no lines at all, while Damaged keeps what came before the damage. With plain
    // lines after the stream, that is every line of the stream.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = dir.filePath(QStringLiteral("file.log"));
        test::WriteFileBytes(name, c.bytes);
        const TEventLogFileText read = ReadEventLogFile(name, c.bound);
        EXPECT_EQ(read.State, c.state);
        EXPECT_EQ(read.Reason.isEmpty(), c.state == S::Whole) << read.Reason.toStdString();
        if (c.whole) {
            EXPECT_EQ(read.Lines, lines);
        } else if (c.state == S::TooLarge) {
            EXPECT_TRUE(read.Lines.isEmpty());
        } else {
            // The last line read may have been cut in the middle, so it is left out of the
            // comparison; the lines before it must match exactly.
            ASSERT_LT(read.Lines.size(), lines.size());
            EXPECT_EQ(read.Lines.mid(0, read.Lines.size() - 1), lines.mid(0, read.Lines.size() - 1));
        }
    }
}

// A newest file that cannot take more lines (a zlib stream, a damaged one, one past the bound, one
// its owner marked read-only) is left as it stands; this run's lines go to a new plain file, which
// a later start writes on.
TEST(EventLogFile, ANewestFileThatCannotTakeLinesGetsANewPlainFileAfterIt)
{
    const QStringList kept{QStringLiteral("45000.400000000 kept 1"), QStringLiteral("45000.400000000 kept 2")};
    // Small on disk, over the bound inflated: inflating it must stop at the bound.
    const QByteArray bomb = test::InflatingPast(kMaxEventLogTextBytes, "45000.400000000 x bomb\r\n");
    ASSERT_LT(bomb.size(), 1 << 20);
    using S = TEventLogFileState;
    // A whole zlib stream is no problem to report, though it takes no new lines either. The other
    // cases must be listed in Problems() with the number of lines still read from them.
    struct Case {
        const char* what;
        QByteArray bytes;
        int64_t linesShown;
        bool problem;
        S state;
        bool readOnly = false;
    } const cases[] = {
        {"a whole zlib stream", CompressEventLogText(kept), 2, false, S::Whole},
        {"a damaged zlib stream", CompressEventLogText(kept) + "45000.450000000 appended\r\n", 2, true, S::Damaged},
        {"a zlib stream past the bound", bomb, 0, true, S::TooLarge},
        {"plain lines marked read-only", "45000.400000000 kept 1\r\n45000.400000000 kept 2\r\n", 2, true,
         S::NotWritable, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString older = dir.filePath(QStringLiteral("KVW Event Log 230315090000.log"));
        // This file is plain and writable, but not the newest; the new lines must not go here,
        // where they would stand before later ones.
        test::WriteFileBytes(older, "45000.300000000 older\r\n");
        const QString newest = dir.filePath(QStringLiteral("KVW Event Log 230315110000.log"));
        test::WriteFileBytes(newest, c.bytes);
        ASSERT_EQ(::chmod(QFile::encodeName(newest).constData(), c.readOnly ? 0444 : 0600), 0);
        SteppingClock clock;
        auto log = OpenEventLogFile(dir.path(), kPrefix, 10000, false, clock.Clock());
        const QString own = dir.filePath(QStringLiteral("KVW Event Log 230315120000.log"));
        EXPECT_EQ(log->CurrentFileName(), own);
        ASSERT_EQ(log->Problems().size(), c.problem ? 1u : 0u);
        if (c.problem) {
            EXPECT_EQ(log->Problems()[0].FileName, newest);
            EXPECT_EQ(log->Problems()[0].State, c.state);
            EXPECT_EQ(log->Problems()[0].LinesRead, c.linesShown);
        }
        log->WriteNote(QStringLiteral("this run"));
        // One line of the older file, those shown from the newest, and two in the new file: its
        // opening line and the note.
        EXPECT_EQ(log->GetTotalLines(), 1 + c.linesShown + 2);
        EXPECT_EQ(log->GetLine(log->GetTotalLines()), QStringLiteral("45000.500000000 this run"));
        CloseEventLogFile(log);
        EXPECT_EQ(test::ReadFileBytes(newest), c.bytes);
        EXPECT_EQ(test::FilePermissionBits(newest), c.readOnly ? 0444u : 0600u);
        EXPECT_TRUE(test::ReadFileBytes(own).endsWith("45000.500000000 this run\r\n"));

        *clock.now = 45000.6;
        log = OpenEventLogFile(dir.path(), kPrefix, 10000, false, clock.Clock());
        // At 45000.6, which is 14:24, a new file would carry another name, so an equal name proves
        // that the file of 12:00 was continued.
        EXPECT_EQ(log->CurrentFileName(), own) << "the new file takes the next run's lines";
        log->WriteNote(QStringLiteral("next run"));
        CloseEventLogFile(log);
        EXPECT_TRUE(test::ReadFileBytes(own).endsWith("45000.500000000 this run\r\n45000.600000000 next run\r\n"));
    }
}

TEST(EventLogFile, EmptyPrefixAndUnwritableFolder)
{
    QTemporaryDir dir;
    // An empty prefix turns the log off: entries are accepted but neither kept nor written.
    auto none = OpenEventLogFile(dir.path(), QString(), 10000, false);
    none->WriteNote(QStringLiteral("nowhere"));
    EXPECT_EQ(none->GetTotalLines(), 0);
    EXPECT_TRUE(none->Index().empty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // An ordinary file stands where a folder is needed, so the log folder can't be made, whatever
    // rights the user has.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SteppingClock clock;
    auto log = OpenEventLogFile(dir.filePath(QStringLiteral("blocker/Event Log")), kPrefix, 2, false, clock.Clock());
    for (int i = 0; i < 5; ++i) log->WriteNote(QStringLiteral("kept in memory"));
    // With a limit of 2, each file holds its opening line and one note, so five notes make ten
    // lines. Rolling over goes on even though nothing reaches the disk.
    EXPECT_EQ(log->GetTotalLines(), 10);
    EXPECT_EQ(log->GetLine(10), QStringLiteral("45000.500000000 kept in memory"));
    CloseEventLogFile(log);
}

TEST(EventLogFile, LinesThatCouldNotBeWrittenAreWrittenAtTheNextChance)
{
    QTemporaryDir dir;
    SteppingClock clock;
    auto log = OpenEventLogFile(dir.path(), kPrefix, 10000, false, clock.Clock());
    const QString name = log->CurrentFileName();
    const qint64 size = QFileInfo(name).size();
    {
        // Leaves room for 10 more bytes, so the first entry is torn and the second doesn't get out
        // at all. The limit ends with this block.
        const test::TFileSizeLimit full(size + 10);
        log->WriteError(QStringLiteral("disk full 1"));
        log->WriteError(QStringLiteral("disk full 2"));
    }
    EXPECT_EQ(QFileInfo(name).size(), size + 10);  // a torn line at most
    EXPECT_EQ(log->GetLine(3), QStringLiteral("45000.500000000Edisk full 2"));
    // This write must first complete the torn line and add the missing one; appending only its own
    // line would join it to the torn rest.
    log->WriteOK(QStringLiteral("space again"));
    EXPECT_EQ(LoadEventLogLines(name),
              (QStringList{log->GetLine(1), QStringLiteral("45000.500000000Edisk full 1"),
                           QStringLiteral("45000.500000000Edisk full 2"), QStringLiteral("45000.500000000vspace again")}));
    CloseEventLogFile(log);
}

// Another file of the user's behind a link with a log's name is neither written nor read.
TEST(EventLogFile, ALinkWithALogsNameIsNeverFollowed)
{
    QTemporaryDir dir;
    const QString victim = dir.filePath(QStringLiteral("victim.txt"));
    test::WriteFileBytes(victim, "precious\n");
    const QString folder = dir.filePath(QStringLiteral("Event Log"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString stem = folder + QStringLiteral("/KVW Event Log 230315120000");

    SteppingClock clock;  // frozen: the next file's name is known ahead
    auto log = OpenEventLogFile(folder, kPrefix, 2, false, clock.Clock());
    ASSERT_TRUE(QFile::link(victim, stem + QStringLiteral("_01.log")));
    // The target of this link doesn't exist, so an existence check that follows links would take
    // the name as free and create a file at the target.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), stem + QStringLiteral("_02.log")));
    log->WriteNote(QStringLiteral("second"));
    log->WriteNote(QStringLiteral("third, in a new file"));
    EXPECT_EQ(log->CurrentFileName(), stem + QStringLiteral("_03.log"));
    CloseEventLogFile(log);

    // The last name found at the next start is a link, and a compressed log saves whole at close.
    ASSERT_TRUE(QFile::link(victim, stem + QStringLiteral("_04.log")));
    log = OpenEventLogFile(folder, kPrefix, 10000, true, clock.Clock());
    // The link _04 sorts last but is passed over, so the log continues _03. The four lines are two
    // from the first file and two from _03, none from the victim.
    EXPECT_EQ(log->CurrentFileName(), stem + QStringLiteral("_03.log"));
    EXPECT_EQ(log->GetTotalLines(), 4);
    // The file is swapped for a link while the log is open, so a check made only at opening would
    // not notice. The save at close must replace the link itself, not write through it.
    ASSERT_TRUE(QFile::remove(stem + QStringLiteral("_03.log")));
    ASSERT_TRUE(QFile::link(victim, stem + QStringLiteral("_03.log")));
    log->WriteNote(QStringLiteral("saved at close"));
    CloseEventLogFile(log);

    EXPECT_EQ(test::ReadFileBytes(victim), QByteArray("precious\n"));
    EXPECT_FALSE(QFileInfo(stem + QStringLiteral("_03.log")).isSymLink()) << "the planted link is replaced";
    EXPECT_TRUE(QFileInfo(stem + QStringLiteral("_01.log")).isSymLink());
}

}  // namespace
}  // namespace kvw
