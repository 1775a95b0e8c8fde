/*
 * Checks that records of text, integer and float items survive being packed into one line of comma
 * text, both directly and through a saved configuration file, and that a history list keeps its
 * order and limit. The round trips add items in a fixed order, take CommaText, load it into a
 * collection with SetCommaText and read the items in the same order. That order matters because
 * reading follows a cursor, not names or types.
 */
#include "foundation/StringCollections.h"
#include "foundation/XMLConfigurationFiles.h"
#include "foundation/history.h"
#include "support/ScopedLocale.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(StringCollection, TextItemsEscapeLineBreaksAndBackslashes)
{
    // Each kind of line break is stored as a backslash and an r and comes back as CR LF, so "b\rc"
    // does not return unchanged. Literal backslashes are doubled; otherwise the "\r" in
    // "C:\reports" would be read back as a line break.
    struct Case {
        QString text;
        QString stored;
        QString readBack;
    } const cases[] = {
        {QStringLiteral("a\r\nb\rc\nd"), QStringLiteral("a\\rb\\rc\\rd"), QStringLiteral("a\r\nb\r\nc\r\nd")},
        {QStringLiteral("C:\\reports\\new"), QStringLiteral("C:\\\\reports\\\\new"), QStringLiteral("C:\\reports\\new")},
        {QStringLiteral("end\\"), QStringLiteral("end\\\\"), QStringLiteral("end\\")},
        {QStringLiteral("\\\r\n"), QStringLiteral("\\\\\\r"), QStringLiteral("\\\r\n")},
        {QStringLiteral("plain \"quoted\", text"), QStringLiteral("plain \"quoted\", text"),
         QStringLiteral("plain \"quoted\", text")},
        {QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        TStringCollection writer;
        writer.AddString(c.text);
        // A number follows the text so that a text wrongly split into several items shows up as a
        // wrong integer too.
        writer.AddInteger(-42);
        EXPECT_EQ(writer.Strings().front(), c.stored);

        TStringCollection reader;
        reader.SetCommaText(writer.CommaText());
        reader.ResetReader();
        EXPECT_EQ(reader.ReadString(QStringLiteral("?")), c.readBack) << writer.CommaText().toStdString();
        EXPECT_EQ(reader.ReadInteger(0), -42);
    }
    // A record written before backslashes were escaped still reads its line breaks.
    EXPECT_EQ(UnescapeCollectionText(QStringLiteral("one\\rtwo\\x")), QStringLiteral("one\r\ntwo\\x"));
}

TEST(StringCollection, ReadsARecordBackWithDefaultsForMissingAndBadItems)
{
    TStringCollection record;
    record.AddString(QStringLiteral("Jos\u00e9 M\u00fcller"));
    record.AddInteger(7);
    record.AddFloat(45000.123456789);
    record.AddString(QStringLiteral("not a number"));
    const QString line = record.CommaText();
    // Only the items with blanks are quoted, and the float keeps its nine decimals.
    EXPECT_EQ(line, QStringLiteral("\"Jos\u00e9 M\u00fcller\",7,45000.123456789,\"not a number\""));

    TStringCollection reader;
    reader.SetCommaText(line);
    EXPECT_EQ(reader.ReadString({}), QStringLiteral("Jos\u00e9 M\u00fcller"));
    EXPECT_EQ(reader.ReadInteger(0), 7);
    EXPECT_DOUBLE_EQ(reader.ReadFloat(0), 45000.123456789);
    EXPECT_EQ(reader.ReadInteger(-1), -1);  // a bad item gives the default and moves on
    // Four reads have moved the cursor to 4, the failed one included, so one bad item does not
    // shift the items after it.
    EXPECT_EQ(reader.ReadIndex(), 4);
    for (int i = 0; i < 2; ++i) {            // past the end: the default, the cursor stays
        EXPECT_EQ(reader.ReadString(QStringLiteral("d")), QStringLiteral("d"));
        EXPECT_EQ(reader.ReadInteger(5), 5);
        EXPECT_DOUBLE_EQ(reader.ReadFloat(2.5), 2.5);
        EXPECT_EQ(reader.ReadIndex(), 4);
    }
    reader.ResetReader();
    EXPECT_EQ(reader.ReadIndex(), 0);
    reader.Clear();
    EXPECT_EQ(reader.Count(), 0);
}

TEST(StringCollection, FloatItemsAreLocaleFreeAndReadEitherSeparator)
{
    // German writes a decimal comma, so formatting that followed the default locale would give
    // "0,1" and split the item in a comma text.
    const test::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        double value;
        const char* text;
    } const cases[] = {
        {0.1, "0.1"}, {-2.5, "-2.5"}, {1e20, "1E20"}, {1.5e-6, "1.5E-6"}, {45000.5, "45000.5"}, {0.0, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CollectionFloatText(c.value), QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(CollectionTextToFloat(QString::fromLatin1(c.text), 99.0), c.value);
    }
    EXPECT_DOUBLE_EQ(CollectionTextToFloat(QStringLiteral("45000,25"), 0.0), 45000.25);
    EXPECT_DOUBLE_EQ(CollectionTextToFloat(QStringLiteral("x"), 3.0), 3.0);
}

TEST(StringCollection, QueueRecordsSurviveTheConfigurationFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Email Queue.cfx"));
    QStringList lines;
    // The first subject holds a line break, the second a backslash followed by r, the two texts
    // that escaping must keep apart after the file has been written and read.
    for (const QString& subject : {QStringLiteral("Trip \u00e9t\u00e9\r\nline two"), QStringLiteral("C:\\reports\\x")}) {
        TStringCollection job;
        job.AddString(subject);
        job.AddFloat(45000.75);
        lines << job.CommaText();
    }
    TXMLConfiguration out(QStringLiteral("EmailQueue"));
    out.WriteStrings(QStringLiteral("Items"), lines);
    ASSERT_TRUE(out.SaveToFile(path));

    TXMLConfiguration in(QStringLiteral("EmailQueue"));
    in.LoadFromFile(path);
    QStringList back;
    in.ReadStrings(QStringLiteral("Items"), back);
    // Stops the test on a wrong count, because the code below indexes both lines.
    ASSERT_EQ(back.size(), 2);
    TStringCollection job;
    job.SetCommaText(back[0]);
    EXPECT_EQ(job.ReadString({}), QStringLiteral("Trip \u00e9t\u00e9\r\nline two"));
    EXPECT_DOUBLE_EQ(job.ReadFloat(0), 45000.75);
    job.SetCommaText(back[1]);
    // The two reads above moved the cursor on, so it goes back to the first item before the reused
    // collection is read again.
    job.ResetReader();
    EXPECT_EQ(job.ReadString({}), QStringLiteral("C:\\reports\\x"));
}

TEST(History, AddEntryMovesToTopDropsEmptyAndTrims)
{
    // An entry that is already present is taken out before the new one goes on top. So the new
    // spelling replaces the old when case is ignored, and a full list of three loses nothing when
    // "3" is added again. Just the first empty entry goes: "a", "", "b", "" plus "c" gives "c",
    // "a", "b", "".
    struct Case {
        const char* name;
        QStringList before;
        uint16_t maximum;
        Qt::CaseSensitivity sensitivity;
        QString added;
        QStringList after;
    } const cases[] = {
        {"new on top", {"a", "b"}, 10, Qt::CaseInsensitive, "c", {"c", "a", "b"}},
        {"existing moves up", {"a", "b", "c"}, 10, Qt::CaseInsensitive, "c", {"c", "a", "b"}},
        {"case ignored", {"a", "File.kvx"}, 10, Qt::CaseInsensitive, "FILE.KVX", {"FILE.KVX", "a"}},
        {"paths keep case", {"a", "File.kvx"}, 10, Qt::CaseSensitive, "file.kvx", {"file.kvx", "a", "File.kvx"}},
        {"first empty removed", {"a", "", "b", ""}, 10, Qt::CaseInsensitive, "c", {"c", "a", "b", ""}},
        {"full drops oldest", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, 10, Qt::CaseInsensitive, "11",
         {"11", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"full existing keeps all", {"1", "2", "3"}, 3, Qt::CaseInsensitive, "3", {"3", "1", "2"}},
    };
    for (const Case& c : cases) {
        THistory history(c.maximum, c.sensitivity);
        // Fills the list directly instead of through AddEntry, so that a case can start with empty
        // entries in it.
        history.Strings() = c.before;
        history.AddEntry(c.added);
        EXPECT_EQ(history.Strings(), c.after) << c.name;
    }
}

}  // namespace
}  // namespace kvw
