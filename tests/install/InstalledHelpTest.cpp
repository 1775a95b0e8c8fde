// The help as installed: found by the language choice in the installation's share folder and
// opened at the page and section its map gives.

#include "foundation/KVWTranslationRoutines.h"
#include "foundation/ProgramFolders.h"
#include "shell/KVWMainCommandTable.h"
#include "shell/HtmlHelp.h"

#include "support/QStringPrinter.h"
#include "support/TestPaths.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kvw {
namespace {

// Takes the addresses that would otherwise go to the desktop's browser. QDesktopServices calls the
// slot by its name, so the class needs Q_OBJECT, and the .moc file included at the end.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public Q_SLOTS:
    void Open(const QUrl& url) { Opened << url; }
};

// A prefix with the program folder and, when asked, the help of the source tree installed.
class InstalledHelpTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Prefix.isValid());
        // Both options are global to the process, so they are saved before being changed and put
        // back in TearDown.
        SavedFolders = ProgramFolderOptions();
        SavedLanguage = LanguageOptions();
        ProgramFolderOptions() = {};
        // Points the program at a bin folder inside the prefix, so that its share folder is the
        // one the test fills or leaves out.
        ProgramFolderOptions().ExeFolder = Prefix.filePath(QStringLiteral("bin"));
        LanguageOptions() = {};
        LanguageOptions().Language = 1;
        // From here on, file addresses go to Catcher. The name must match the slot exactly, as it
        // is looked up at run time.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &Catcher, "Open");
    }
    void TearDown() override
    {
        // The handler goes first, while Catcher still exists; the loaded help is dropped too, so
        // the next test does not start with pages from a deleted prefix.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        UnloadHtmlHelp();
        ProgramFolderOptions() = SavedFolders;
        LanguageOptions() = SavedLanguage;
    }

    QString HelpFolder() const { return Prefix.filePath(QStringLiteral("share/kelvanorix/help/en")); }

    void InstallHelp() const
    {
        ASSERT_TRUE(QDir().mkpath(HelpFolder()));
        const QDir source(QStringLiteral(KVW_SOURCE_DIR "/resources/help/en"));
        // Copies only the files directly in the source folder. QFile::copy does not overwrite,
        // which is no matter in a fresh prefix.
        for (const QString& name : source.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(source.filePath(name), QDir(HelpFolder()).filePath(name))) << name.toStdString();
    }

    // The language choice of the start, with its error dialogs collected.
    void ChooseLanguage()
    {
        TLanguageHooks hooks;
        // Each message is kept as its context number, a space and the text, so context 0 gives a
        // line starting with "0 ".
        hooks.ShowError = [this](const QString& text, int context) { Told << QStringLiteral("%1 %2").arg(context).arg(text); };
        InitialiseLanguage(hooks);
    }

    QTemporaryDir Prefix;
    TUrlCatcher Catcher;
    QStringList Told;
    TProgramFolderOptions SavedFolders;
    TLanguageOptions SavedLanguage;
};

TEST_F(InstalledHelpTest, ContextsOpenTheirPageAndSection)
{
    InstallHelp();
    ChooseLanguage();
    EXPECT_EQ(Told, QStringList{});
    EXPECT_EQ(GetCHMHelpFileName(), HelpFolder());
    ASSERT_TRUE(LoadHtmlHelp());

    // An empty section means that the address must have no fragment.
    struct Case {
        int context;
        const char* page;
        const char* section;
    } const cases[] = {
        {1234, "main-window.html", "overview"},   {10200, "logger-query-read.html", "read"},
        {60300, "how-do-i.html", ""},            {20410, "passphrase.html", "dialog"},
        {907815, "settings-file.html", "not-installed"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that a size of 1 means this call opened exactly one page.
        Catcher.Opened.clear();
        EXPECT_EQ(HtmlHelpShowContext(c.context), 1) << c.context;
        // An assertion and not an expectation, because the next lines read the first element.
        ASSERT_EQ(Catcher.Opened.size(), 1) << c.context;
        // The path and the fragment are checked apart: context 1234 must give main-window.html in
        // the help folder, with the fragment overview.
        EXPECT_EQ(Catcher.Opened[0].toLocalFile(), QDir(HelpFolder()).filePath(QString::fromLatin1(c.page))) << c.context;
        EXPECT_EQ(Catcher.Opened[0].fragment(), QString::fromLatin1(c.section)) << c.context;
    }
    // Cleared once for both calls below. The single address expected after the keyword lookup
    // therefore also shows that 4711 opened nothing.
    Catcher.Opened.clear();
    EXPECT_EQ(HtmlHelpShowContext(4711), 0) << "a number without a page opens nothing";
    EXPECT_EQ(HtmlHelpKeywordLookup(QStringLiteral("battery")), 1);
    ASSERT_EQ(Catcher.Opened.size(), 1);
    EXPECT_EQ(Catcher.Opened[0].fileName(), QStringLiteral("keywords.html"));
}

TEST_F(InstalledHelpTest, EveryMainWindowCommandAndMenuHasItsPage)
{
    InstallHelp();
    ChooseLanguage();
    ASSERT_TRUE(LoadHtmlHelp());
    std::vector<std::pair<QString, int>> contexts;
    for (const TCommandDef& command : MainCommandDefs())
        contexts.emplace_back(QString::fromLatin1(command.Name), command.HelpContext);
    for (const TMenuDef& menu : MainMenuDefs())
        contexts.emplace_back(QString::fromLatin1(menu.Name), menu.HelpContext);
    contexts.emplace_back(QStringLiteral("Popup"), MainPopupMenuDef().HelpContext);
    int checked = 0;
    for (const auto& [name, context] : contexts) {
        // Context 0 marks an entry without help, which is passed over and not counted.
        if (context == 0)
            continue;
        EXPECT_EQ(HtmlHelpShowContext(context), 1) << name.toStdString() << " " << context;
        ++checked;
    }
    // Guards against a test that passes because the tables are empty or nearly all their contexts
    // are 0.
    EXPECT_GT(checked, 50);
}

// InstallHelp is not called, so the help folder does not exist. The language is chosen twice, and
// the exact list expected shows that the second choice adds no message.
TEST_F(InstalledHelpTest, MissingHelpFolderIsToldOnceAndHelpDoesNothing)
{
    ChooseLanguage();
    ChooseLanguage();
    EXPECT_EQ(Told, QStringList{QStringLiteral("0 No Kelvanorix help file was found.")});
    EXPECT_FALSE(LoadHtmlHelp());
    EXPECT_EQ(HtmlHelpShowContext(1234), 0);
    EXPECT_TRUE(Catcher.Opened.isEmpty());
}

}  // namespace
}  // namespace kvw

#include "InstalledHelpTest.moc"
