/*
 * Checks translation by text id and the choice of language and help files at program start. A
 * lookup goes to the current language's block, then to the English one, and finally to the text
 * passed in; formats are translated first and filled in afterwards. Start-up turns the setting or
 * the locale into a language, finds the help, and translates the form and date names through
 * hooks. Options, string table, current language and startup log are global, so the fixture builds
 * a small installation in a temporary folder and restores the shared state afterwards.
 */
#include "foundation/ExceptionRecorder.h"
#include "foundation/KVWStartupLog.h"
#include "foundation/KVWStringTable.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/ProgramFolders.h"

#include "ScopedEnvironment.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kvw {
namespace {

class TranslationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The options are returned by reference and changed in place, so copies are kept for
        // TearDown.
        savedFolders_ = ProgramFolderOptions();
        savedLanguage_ = LanguageOptions();
        // Help and string files are expected in a share folder beside this one, so the temporary
        // folder acts as the whole installation.
        ProgramFolderOptions().ExeFolder = dir_.filePath("bin");
        QDir().mkpath(dir_.filePath("bin"));
        LanguageOptions() = TLanguageOptions{};
        SetStartupLogFolderSource([this] { return dir_.filePath("logs"); });
        ResetStartupLog();
        CreateStartupLog();
    }
    void TearDown() override
    {
        // Leaving language 5 or its loaded block in place would change the texts seen by later
        // tests.
        SetCurrentLanguage(1);
        ResetStringTable();
        ProgramFolderOptions() = savedFolders_;
        LanguageOptions() = savedLanguage_;
        SetStartupLogFolderSource({});
        ResetStartupLog();
    }
    QString StartupLogText() const { return QString::fromUtf8(test::ReadFileBytes(GetStartupLogFileName())); }
    // Loads the lines as the string-table block of language 5 and makes it the current language.
    void UseGermanBlock(const QByteArray& lines)
    {
        test::WriteFileBytes(dir_.filePath("de.txt"), lines);
        // A failed ASSERT only leaves this helper, not the calling test, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(LoadStringTableBlock(5, dir_.filePath("de.txt")));
        SetCurrentLanguage(5);
    }
    // The installation's share folder beside the program folder.
    void MakeHelp(const QString& name) { QDir().mkpath(InstalledFile(name)); }
    QString InstalledFile(const QString& name) const { return dir_.filePath("share/kelvanorix/" + name); }

    QTemporaryDir dir_;
    test::ScopedEnvironment env_;

private:
    TProgramFolderOptions savedFolders_;
    TLanguageOptions savedLanguage_;
};

TEST_F(TranslationTest, IdsLookUpTheCurrentBlockThenEnglish)
{
    // Each entry is an id, a tab and the text; lines starting with # are skipped. Entry 10 is
    // present but empty, and 11 is absent, to try both ways of falling back.
    ASSERT_NO_FATAL_FAILURE(UseGermanBlock("# test block\n1\t&Datei\n10\t\n100\tHundert\n"));

    struct Case {
        const char* text;
        int id;
        const char* expected;
    } const cases[] = {
        {"ignored_", 100, "ignored"},      // never looked up
        {"x", -1, "x"},
        {"x", 0, "x"},
        {"File", 1, "&Datei"},
        {"Query", 10, "&Query Logger"},   // empty German entry
        {"Read", 11, "&Read Logger"},     // missing German entry
        {"left alone", 1999, "left alone"},
        {"Hundred", 100, "Hundert"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TranslateText(c.text, c.id), QString::fromUtf8(c.expected)) << c.text << " " << c.id;
    }
    EXPECT_EQ(Translate("Save_"), "Save");
    // The global table places the blocks one after another: the language 5 block starts at 8000,
    // so its entry 100 is number 8100.
    EXPECT_EQ(StringTableEntry(8000 + 100), "Hundert");

    SetCurrentLanguage(1);
    EXPECT_EQ(TranslateText("File", 1), "&File");
    EXPECT_EQ(TranslateText("Note", 847), StringTableEntry(847));
    // Makes sure the comparison above was made against a real entry.
    EXPECT_FALSE(StringTableEntry(847).isEmpty());
}

TEST_F(TranslationTest, FormatsTranslateFirstAndFallBackToTheRawFormat)
{
    ASSERT_NO_FATAL_FAILURE(UseGermanBlock("746\tDatei %s nicht lesbar\n747\tDatei %d\n"));

    EXPECT_EQ(TranslateFormatById("Unable to open file : %s", {"a.kvx"}, 746), "Datei a.kvx nicht lesbar");
    // The marking underscore goes before the result is returned, and surplus arguments, as in the
    // next call, are ignored.
    EXPECT_EQ(TranslateFormat("%d of %d_", {3, 7}), "3 of 7");
    EXPECT_EQ(TranslateFormat("%s files", {"no", "extra"}), "no files");

    // The exception counter is shared by the whole process, so only its increase is checked.
    const int before = LastHandledException().count;
    // Entry 747 asks for %d but gets a string. The caller receives its own format with %s still
    // unfilled, and the failure is recorded instead of thrown.
    EXPECT_EQ(TranslateFormatById("File %s", {"a.kvx"}, 747), "File %s") << "a bad translation gives the raw format";
    const TLastHandledException recorded = LastHandledException();
    EXPECT_EQ(recorded.count, before + 1);
    EXPECT_EQ(recorded.routine, "Formatted Translation");
}

TEST_F(TranslationTest, CompiledBlocksHoldEnglishAndGerman)
{
    // Drops blocks loaded from files, so the lookups below read the compiled ones.
    ResetStringTable();
    SetCurrentLanguage(5);
    // The list is split at the bars, and after the title its places match the language settings 0
    // to 8. The two empty places keep Swedish at 8.
    EXPECT_EQ(TranslateText("", 270), QString::fromUtf8("Sprache|Regionale Einstellungen verwenden|Englisch|Spanisch|"
                                                         "Franz\xC3\xB6sisch|Niederl\xC3\xA4ndisch|Deutsch|||Schwedisch"));
    EXPECT_EQ(TranslateText("", 1312), QString::fromUtf8("M\xC3\xA4rz"));
    // French has no compiled block, so the English list is returned.
    SetCurrentLanguage(3);
    EXPECT_EQ(TranslateText("", 270),
              "Language|Use Regional Settings|English|Spanish|French|Dutch|German|Portuguese|Italian|Swedish");
    EXPECT_EQ(TranslateText("", 509).count('\''), 1) << "the entry stands as written";
}

TEST_F(TranslationTest, InstalledStringTablesAddAndReplaceBlocks)
{
    EXPECT_EQ(LoadInstalledStringTables(), 0) << "no installation, the compiled blocks stay";
    QDir().mkpath(InstalledFile("strings"));
    // No entry in the file tells its language; NL in the file name is what puts the block under
    // language 4.
    test::WriteFileBytes(InstalledFile("strings/KVWStrings_NL.txt"), "# Dutch\n270\tTaal|Regionale instellingen\n");
    EXPECT_EQ(LoadInstalledStringTables(), 1);
    SetCurrentLanguage(4);
    EXPECT_EQ(TranslateText("", 270), "Taal|Regionale instellingen");
    EXPECT_EQ(TranslateText("x", 1312), "March") << "what the block lacks still falls back to English";
    EXPECT_TRUE(StartupLogText().contains("Loaded string table " + InstalledFile("strings/KVWStrings_NL.txt")));
}

TEST_F(TranslationTest, LanguageFromSettingOrRegion)
{
    struct Case {
        int setting;
        const char* region;
        int language;
        const char* code;
    } const cases[] = {
        {0, "de_DE.UTF-8", 5, "DE"}, {0, "sv_SE", 8, "SE"},  {0, "ENU", 1, "EN"}, {0, "nl_BE", 4, "NL"},
        {0, "ja_JP", 1, "JA"},       {3, "de_DE", 3, "FR"},  {8, "", 8, "SE"},    {9, "de_DE", 1, "EN"},
    };
    for (const auto& c : cases) {
        QString code;
        EXPECT_EQ(LanguageForSetting(c.setting, c.region, &code), c.language) << c.setting << " " << c.region;
        EXPECT_EQ(code, c.code) << c.setting << " " << c.region;
    }
}

TEST_F(TranslationTest, RegionalLanguageSkipsTheCLocale)
{
    struct Case {
        const char* all;
        const char* lang;
        const char* name;
    } const cases[] = {
        {"", "C.UTF-8", "ENU"}, {"", "POSIX", "ENU"}, {"", "", "ENU"},
        {"", "de_DE.UTF-8", "de_DE.UTF-8"}, {"C.UTF-8", "nl_NL", "nl_NL"},
    };
    // A value inherited from the environment of the test run could otherwise take precedence over
    // LANG.
    env_.Unset("LC_MESSAGES");
    for (const Case& c : cases) {
        env_.Set("LC_ALL", c.all);
        env_.Set("LANG", c.lang);
        EXPECT_EQ(RegionalLanguageName(), c.name) << c.all << " " << c.lang;
    }
}

TEST_F(TranslationTest, StartUpTakesTheLocaleAndTellsMissingHelpOnce)
{
    env_.Unset("LC_ALL");
    env_.Unset("LC_MESSAGES");
    env_.Set("LANG", "de_DE");
    // Only English help is installed while the locale asks for German, which forces the fallback.
    MakeHelp("help/en");
    // The temporary object closes the file at the end of the statement; an empty file is enough,
    // since only its presence counts.
    QFile(InstalledFile("help/KVW_EN.PDF")).open(QIODevice::WriteOnly);

    QStringList shown;
    TTranslatedDateNames names;
    TLanguageHooks hooks;
    bool translatedForm = false;
    QStringList errors;
    // Errors and notices go to separate lists, so the test can tell which of the two hooks
    // delivered the message.
    hooks.ShowError = [&](const QString& text, int context) { errors << QString("%1 %2").arg(context).arg(text); };
    hooks.ShowNotice = [&](const QString& text) { shown << text; };
    hooks.TranslateMainForm = [&] { translatedForm = true; };
    hooks.CurrentDateNames = [] { return EnglishDateNames(); };
    hooks.SetDateNames = [&](const TTranslatedDateNames& n) { names = n; };

    InitialiseLanguage(hooks);
    EXPECT_EQ(CurrentLanguage(), 5);
    EXPECT_EQ(GetCHMHelpFileName(), InstalledFile("help/en"));
    EXPECT_EQ(GetPDFHelpFileName(), InstalledFile("help/KVW_EN.PDF"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("The Kelvanorix help file for the selected language was not found."));
    EXPECT_EQ(errors, QStringList()) << "a notice, no dialog before any window";
    EXPECT_TRUE(translatedForm);
    // Months count from January at 0 and days from Sunday at 0, which puts Samstag at index 6.
    EXPECT_EQ(names.LongMonthNames[0], "Januar");
    EXPECT_EQ(names.ShortDayNames[0], "So");
    EXPECT_EQ(names.LongDayNames[6], "Samstag");

    const QString log = StartupLogText();
    for (const char* line : {"Reading language ID: \"DE\"", "Checking for installed current language HTML help: ",
                             "ALERT HTML help for current language not found.",
                             "ALERT Assigning English language HTML help: ", "PDF help file not found: ",
                             "Assigning English PDF help file: ", "Translating main form items"}) {
        EXPECT_TRUE(log.contains(line)) << line;
    }
    EXPECT_FALSE(log.contains("desktop")) << "the desktop is not searched unless allowed";

    InitialiseLanguage(hooks);
    EXPECT_EQ(shown.size(), 1) << "told once, not at every start";
}

TEST_F(TranslationTest, HelpOfTheLanguageOrNone)
{
    // An explicit setting, so the locale of the test run plays no part here.
    LanguageOptions().Language = 5;
    MakeHelp("help/de");
    QFile(InstalledFile("help/KVW_DE.PDF")).open(QIODevice::WriteOnly);
    // Hooks are optional: with none set, the help files are still found.
    InitialiseLanguage({});
    EXPECT_EQ(GetCHMHelpFileName(), InstalledFile("help/de"));
    EXPECT_EQ(GetPDFHelpFileName(), InstalledFile("help/KVW_DE.PDF"));

    // Only German help is installed now. It is not used in place of English, so the HTML help name
    // becomes empty and the error hook is called.
    LanguageOptions().Language = 1;
    QStringList shown;
    TLanguageHooks hooks;
    hooks.ShowError = [&](const QString& text, int context) { shown << QString("%1 %2").arg(context).arg(text); };
    InitialiseLanguage(hooks);
    EXPECT_EQ(GetCHMHelpFileName(), "");
    EXPECT_EQ(GetPDFHelpFileName(), InstalledFile("help/KVW_EN.PDF")) << "the English name is used anyway";
    EXPECT_EQ(shown, QStringList{"0 No Kelvanorix help file was found."});
    EXPECT_TRUE(StartupLogText().contains("ERROR No HTML help found: "));
    EXPECT_TRUE(StartupLogText().contains("No PDF help file found: "));

    LanguageOptions().SearchDesktopForHelp = true;
    // Both variables steer where the desktop is looked for. HOME makes it the Desktop folder in
    // the temporary directory, and a configuration folder that does not exist keeps the user's own
    // desktop setting from redirecting it.
    env_.Set("HOME", QFile::encodeName(dir_.path()));
    env_.Set("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath("noconfig")));
    QDir().mkpath(dir_.filePath("Desktop/Kelvanorix/help/en"));
    InitialiseLanguage(hooks);
    EXPECT_EQ(GetCHMHelpFileName(), dir_.filePath("Desktop/Kelvanorix/help/en"));
}

}  // namespace
}  // namespace kvw
