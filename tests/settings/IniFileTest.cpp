/*
 * Checks an INI text model that is loaded from text or a file, edited by section and key, then
 * turned back into text or saved. Most tests push a text through lookups or edits and compare the
 * exact text or bytes that come out, so a change in spacing, order or line ends shows up. One
 * hand-edited sample feeds the lookup, write-back and edit tests, and each of those loads it into
 * an object of its own. Tests that touch the disk work in a temporary folder.
 */
#include "settings/IniFile.h"

#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kvw {
namespace {

// The irregularities are what the tests rely on: blanks around a key and its value, a doubled
// blank inside a key name, a comment within a section, and two sections whose names differ only in
// case. Changing a line here changes the expected text of several tests.
const char* const kHandEdited = ";   Initialisation file for Kelvanorix (auto-created)\n"
                                ";\n"
                                "\n"
                                "[Preferences]\n"
                                "  Left = 10  \n"
                                "Top=20\n"
                                "\n"
                                "[Parameter Defaults]\n"
                                "Loop  Overwrite=1\n"
                                "Info [1]= first line \n"
                                "; a note of the user\n"
                                "\n"
                                "[ToolbarsMenuToolbar]\n"
                                "Dock=Top,0,0\n"
                                "[preferences]\n"
                                "Left=99\n";

TEST(IniFile, LooksUpSectionsAndKeysWithoutRegardToCase)
{
    IniFile ini;
    ini.LoadFromText(QString::fromLatin1(kHandEdited));
    struct Case
    {
        const char* section;
        const char* key;
        // An absent key or section gives nullopt, which keeps it apart from a key stored with an
        // empty value.
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"Preferences", "Left", "10"}, // trimmed; the first of two same-named sections wins
        {"PREFERENCES", "top", "20"},
        {"parameter defaults", "LOOP  OVERWRITE", "1"},
        {"Parameter Defaults", "Loop Overwrite", std::nullopt}, // the two blanks count
        {"Parameter Defaults", "Info [1]", "first line"},
        {"ToolbarsMenuToolbar", "Dock", "Top,0,0"},
        {"Preferences", "Width", std::nullopt},
        {"Nowhere", "Left", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.Value(QString::fromLatin1(c.section), QString::fromLatin1(c.key)), c.expected)
            << c.section << "/" << c.key;
}

TEST(IniFile, KeepsOrderCommentsAndUnknownSectionsAndWritesCrLf)
{
    IniFile ini;
    ini.LoadFromText(QString::fromLatin1(kHandEdited));
    // The names match without regard to case, and the file's own spelling stays: "  Left = 10  "
    // becomes "Left=11", not "LEFT=11". The second [preferences] section keeps its Left=99.
    ini.WriteString(QStringLiteral("preferences"), QStringLiteral("LEFT"), QStringLiteral("11"));
    // A new key goes behind the section's last key and before the blank line that follows it, so
    // Width lands right after Top=20.
    ini.WriteString(QStringLiteral("Preferences"), QStringLiteral("Width"), QStringLiteral("648"));
    // A section that does not exist yet is added at the end, set off from the text before it by a
    // blank line.
    ini.WriteString(QStringLiteral("Email"), QStringLiteral("To"), QStringLiteral("a@b.c"));
    // Lines nobody wrote to are tidied too: "Info [1]= first line " comes out as "Info [1]=first
    // line". The doubled blank in "Loop  Overwrite" stays, because it is part of the name.
    const QString expected = QStringLiteral(";   Initialisation file for Kelvanorix (auto-created)\r\n"
                                            ";\r\n"
                                            "\r\n"
                                            "[Preferences]\r\n"
                                            "Left=11\r\n"
                                            "Top=20\r\n"
                                            "Width=648\r\n"
                                            "\r\n"
                                            "[Parameter Defaults]\r\n"
                                            "Loop  Overwrite=1\r\n"
                                            "Info [1]=first line\r\n"
                                            "; a note of the user\r\n"
                                            "\r\n"
                                            "[ToolbarsMenuToolbar]\r\n"
                                            "Dock=Top,0,0\r\n"
                                            "[preferences]\r\n"
                                            "Left=99\r\n"
                                            "\r\n"
                                            "[Email]\r\n"
                                            "To=a@b.c\r\n");
    EXPECT_EQ(ini.ToText(), expected);
}

TEST(IniFile, LinesEndInCrLfCrOrLfAndKeepTheirKind)
{
    // In the mixed case a lone CR ends "[S]" and another ends "A=1"; the CR and LF that follow
    // count as one line end and so give one empty line; the last LF gives a second empty line
    // after "B=2". That makes five lines, each saved with CRLF. In the odd-lines case a key is
    // split from its value at the first "=", while "[]" and " junk " are kept as they stand, outer
    // blanks included.
    const struct {
        const char* label;
        const char16_t* text;
        const char16_t* saved;
    } cases[] = {
        {"nothing", u"", u""},
        {"one line end", u"\n", u"\r\n"},
        {"no end on the last line", u"[S]\nA=1", u"[S]\r\nA=1\r\n"},
        {"mixed ends", u"[S]\rA=1\r\r\nB=2\n\n", u"[S]\r\nA=1\r\n\r\nB=2\r\n\r\n"},
        {"byte-order mark", u"\uFEFF[S]\r\nA=1\r\n", u"[S]\r\nA=1\r\n"},
        {"spaces, comments and odd lines", u" [ S ] \n ;A=1\nA = 1 = 2 \n[]\n junk \n",
         u"[S]\r\n ;A=1\r\nA=1 = 2\r\n[]\r\n junk \r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        IniFile ini;
        ini.LoadFromText(QString::fromUtf16(c.text));
        EXPECT_EQ(ini.ToText(), QString::fromUtf16(c.saved));
    }
    // The same odd lines seen through lookups: ";A=1" is a comment and adds no key, and the value
    // of A keeps its second equals sign.
    IniFile ini;
    ini.LoadFromText(QStringLiteral(" [ S ] \n ;A=1\nA = 1 = 2 \n"));
    EXPECT_EQ(ini.Keys(QStringLiteral("s")), QStringList{QStringLiteral("A")});
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("a"), {}), QStringLiteral("1 = 2"));
}

TEST(IniFile, EditsSectionsAndKeys)
{
    IniFile ini;
    ini.LoadFromText(QString::fromLatin1(kHandEdited));
    ini.DeleteKey(QStringLiteral("Preferences"), QStringLiteral("TOP"));
    ini.EraseSection(QStringLiteral("Parameter Defaults"));
    // The inner line break has to come back as a single blank and the one at the end has to
    // vanish, which gives "two lines" on the second load.
    ini.WriteString(QStringLiteral("Preferences"), QStringLiteral("Note"), QStringLiteral("two\r\nlines\n"));
    EXPECT_EQ(ini.Keys(QStringLiteral("Preferences")), (QStringList{"Left", "Note"}));
    // Sections are listed in file order with their own spelling, so the two that differ only in
    // case both appear although a lookup reaches the first.
    EXPECT_EQ(ini.Sections(), (QStringList{"Preferences", "ToolbarsMenuToolbar", "preferences"}));
    // A line break in a value would turn its second half into a line of its own.
    IniFile reread;
    reread.LoadFromText(ini.ToText());
    EXPECT_EQ(reread.Value(QStringLiteral("Preferences"), QStringLiteral("Note")),
              QStringLiteral("two lines"));
    EXPECT_EQ(reread.Keys(QStringLiteral("Preferences")), (QStringList{"Left", "Note"}));
}

// Lookups between edits find what a fresh load of the same text finds: sections added, keys
// inserted before later sections, keys and sections removed.
TEST(IniFile, LookupsFollowEveryEdit)
{
    IniFile ini;
    ini.LoadFromText(QString::fromLatin1(kHandEdited));
    // Walks the names found in a fresh load of the current text and asks both objects for each
    // value. "Gone" and "Top" are added so that names which may be absent are asked for as well.
    // After Left is deleted from the first [Preferences], the later [preferences] still lists it,
    // so that lookup is still compared.
    const auto sameAsReloaded = [&ini](const char* step) {
        IniFile reloaded;
        reloaded.LoadFromText(ini.ToText());
        for (const QString& section : reloaded.Sections() + QStringList{QStringLiteral("Gone")}) {
            for (const QString& key : reloaded.Keys(section) + QStringList{QStringLiteral("Top")})
                EXPECT_EQ(ini.Value(section, key), reloaded.Value(section, key))
                    << step << " " << section.toStdString() << "/" << key.toStdString();
        }
    };
    ini.WriteString(QStringLiteral("Preferences"), QStringLiteral("Width"), QStringLiteral("648"));
    sameAsReloaded("key inserted before later sections");
    ini.WriteString(QStringLiteral("Email"), QStringLiteral("To"), QStringLiteral("a@b.c"));
    ini.WriteString(QStringLiteral("EMAIL"), QStringLiteral("From"), QStringLiteral("d@e.f"));
    sameAsReloaded("section added");
    ini.DeleteKey(QStringLiteral("Preferences"), QStringLiteral("Left"));
    sameAsReloaded("key deleted");
    ini.EraseSection(QStringLiteral("Parameter Defaults"));
    sameAsReloaded("section erased");
    // The new line pushes [Email] further down. The two lookups after it therefore try a section
    // before the insertion and one behind it.
    ini.WriteString(QStringLiteral("ToolbarsMenuToolbar"), QStringLiteral("Visible"), QStringLiteral("1"));
    EXPECT_EQ(ini.Value(QStringLiteral("preferences"), QStringLiteral("Width")), QStringLiteral("648"));
    EXPECT_EQ(ini.Value(QStringLiteral("email"), QStringLiteral("from")), QStringLiteral("d@e.f"));
    sameAsReloaded("key added to a middle section");
}

TEST(IniFile, ReadsUtf8OrWindows1252AndWritesUtf8)
{
    QTemporaryDir dir;
    const QString latin = dir.filePath(QStringLiteral("latin.ini"));
    const QString utf8 = dir.filePath(QStringLiteral("utf8.ini"));
    const QString marked = dir.filePath(QStringLiteral("marked.ini"));
    // The bytes B0 and 80 are the degree and euro signs in Windows-1252, but they form no valid
    // UTF-8 here, which is what tells the two encodings apart. The literal is split before "C"
    // because the hexadecimal escape would otherwise take that letter as another digit.
    test::WriteFileBytes(latin, QByteArray("[Comments]\r\nField Label 1=Temp \xB0"
                                 "C \x80\r\n"));
    test::WriteFileBytes(utf8, QByteArray("[Comments]\r\nField Label 1=Temp \xC2\xB0"
                                "C \xE2\x82\xAC\r\n"));
    test::WriteFileBytes(marked, QByteArray("\xEF\xBB\xBF[Comments]\nField Label 1=Temp \xC2\xB0"
                                  "C \xE2\x82\xAC\n"));
    for (const QString& fileName : {latin, utf8, marked}) {
        IniFile ini;
        ASSERT_TRUE(ini.LoadFromFile(fileName));
        EXPECT_EQ(ini.Value(QStringLiteral("Comments"), QStringLiteral("Field Label 1")),
                  QStringLiteral("Temp \u00B0C \u20AC"));
        // All three inputs must end as the same bytes: UTF-8 without a byte-order mark and with
        // CRLF, even for the one that came in with a mark and a bare LF.
        ASSERT_TRUE(ini.SaveToFile(fileName));
        EXPECT_EQ(test::ReadFileBytes(fileName), QByteArray("[Comments]\r\nField Label 1=Temp \xC2\xB0"
                                                  "C \xE2\x82\xAC\r\n"));
    }
}

TEST(IniFile, SavesAtomicallyWithOwnerOnlyMode)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("KVW.ini"));
    test::WriteFileBytes(fileName, "[Old]\r\nKey=1\r\n");
    ::chmod(QFile::encodeName(fileName).constData(), 0644);
    IniFile ini;
    ini.LoadFromText(QStringLiteral("[New]\nKey=2\n"));
    ASSERT_TRUE(ini.SaveToFile(fileName));
    // The save replaces the whole content with what the object holds; nothing of [Old] is merged
    // in.
    EXPECT_EQ(test::ReadFileBytes(fileName), QByteArray("[New]\r\nKey=2\r\n"));
    EXPECT_EQ(test::FilePermissionBits(fileName), 0600u);
    // Hidden files are listed too, so a temporary file left behind by the save would show up even
    // if its name began with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"KVW.ini"});
}

TEST(IniFile, FailedSavesAndLoadsAreReported)
{
    QTemporaryDir dir;
    IniFile ini;
    ini.LoadFromText(QStringLiteral("[A]\nB=1\n"));
    QString error;
    // The folder "missing" does not exist, and saving does not create it.
    EXPECT_FALSE(ini.SaveToFile(dir.filePath(QStringLiteral("missing/KVW.ini")), &error));
    EXPECT_FALSE(error.isEmpty());
    const QString folderAsTarget = dir.filePath(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkdir(folderAsTarget));
    EXPECT_FALSE(ini.SaveToFile(folderAsTarget, &error));
    EXPECT_TRUE(QFileInfo(folderAsTarget).isDir());
    // Only files are listed, so the folder used as a target does not count, and the list is empty
    // unless a failed save left something behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});

    EXPECT_FALSE(ini.LoadFromFile(folderAsTarget, &error));
    EXPECT_FALSE(ini.LoadFromFile(dir.filePath(QStringLiteral("absent.ini")), &error));
    // The section [A] loaded at the start is gone after the failed loads, so a caller cannot go on
    // with the old content by mistake.
    EXPECT_TRUE(ini.Sections().isEmpty());
}

TEST(IniFile, NewFileHeaderIsThreeLines)
{
    EXPECT_EQ(NewSettingsFileHeader(),
              QStringLiteral(";   Initialisation file for Kelvanorix (auto-created)\r\n;\r\n\r\n"));
    IniFile ini;
    ini.LoadFromText(NewSettingsFileHeader());
    // Loading and writing back must not add or drop a line; the third line is empty and easily
    // lost.
    EXPECT_EQ(ini.ToText(), NewSettingsFileHeader());
}

} // namespace
} // namespace kvw
