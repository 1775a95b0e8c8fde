// The command-line parser: options, files and masks, errors and what ends the line.

#include "support/QStringPrinter.h"
#include "foundation/ScriptedPresenter.h"
#include "foundation/kwmessage.h"
#include "shell/KV6CommandLineLoadParameters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>

namespace kvw {
namespace {

// Checks how a command line, given as one text or as a list of process arguments, becomes a
// TCommandLineOptions, and which error dialogs the parse raises. Most tests walk a table of cases,
// parse each one and compare the options and the recorded dialogs with the row. The fixture gives
// each test a temporary folder of empty files as its working directory, so that bare names and
// masks find known files. Two pieces of state decide whether a case is judged on its own: the
// shown-error state, reset through a free function, and the requests gathered by the presenter,
// which tests that expect errors case by case clear as well.
class CommandLineParserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shown-error state lives outside the fixture and so outlasts a test; it is reset here
        // and again in TearDown, so that nothing carries over in either direction.
        ResetCommandLineErrorShown();
        ASSERT_TRUE(FFolder.isValid());
        // The working directory belongs to the whole process, so the old one is kept for TearDown
        // to put back.
        FPrevious = QDir::currentPath();
        QDir::setCurrent(FFolder.path());
        // The mask tests list these names as their expected results: another .kv file here would
        // also turn up under "*.kv", and another one-letter name could turn up under "?.kv*".
        for (const char* name : {"a.kv", "b.kv", "trip one.kv", "c.kvx"})
            Touch(QString::fromLatin1(name));
    }
    void TearDown() override
    {
        // This runs before the destructor of FFolder deletes the folder, so the process is not
        // left standing in a removed directory, which some platforms refuse to delete.
        QDir::setCurrent(FPrevious);
        ResetCommandLineErrorShown();
    }

    // Creates an empty file, which the QFile destructor closes. A failed assertion leaves only
    // this helper, not the function that called it.
    void Touch(const QString& name)
    {
        QFile file(FFolder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Builds the path without looking at the disk, so it also serves for names that do not exist,
    // such as "*.pdf" or "out dir/x.kvx".
    QString Full(const QString& name) const { return QDir(FFolder.path()).absoluteFilePath(name); }

    // The text of the one command-line error shown, or empty.
    QString ShownError() const
    {
        // A line may raise one dialog at most. The count covers everything since the requests were
        // last cleared, so a table loop that expects errors has to clear them for each row.
        EXPECT_LE(FPresenter.Requests.size(), 1u);
        return FPresenter.Requests.empty() ? QString() : FPresenter.Requests.front().Text;
    }

    QTemporaryDir FFolder;
    QString FPrevious;
    // GoogleTest builds a new fixture object for each test, so the recorded requests start empty
    // there, but not between the rows of one table.
    TScriptedPresenter FPresenter;
};

struct TFlagCase
{
    const char* Line;
    // Expected value of the Action option: true in rows that ask for work, such as /EXIT, /SAVE or
    // a file to open, and false in rows with only settings or switches like /Kiosk and /AUTO.
    bool Action;
    // A predicate for each row lets it test just the options its line touches; the checks common
    // to all rows stand in the loop.
    std::function<bool(const TCommandLineOptions&)> Check;
};

TEST_F(CommandLineParserTest, OptionsSetTheirFlagsAndArguments)
{
    // Worked values: in 'pa''ss'#33^A the doubled quote gives one quote, #33 gives "!" and ^A
    // gives the character 1, all joined into one phrase. $1F is hexadecimal for 31, and a lone $
    // leaves ForceRead at 0 without an error. In "/SAVE /EXIT" the switch is not taken as the file
    // name, so SaveName stays empty and Exit is still set. A semicolon ends the line, so the /EXIT
    // after it has no effect.
    const std::vector<TFlagCase> cases = {
        {"/EXIT", true, [](const auto& o) { return o.Exit; }},
        {"-exit", true, [](const auto& o) { return o.Exit; }},
        {"/Kiosk /AUTO", false, [](const auto& o) { return o.Kiosk && o.Auto; }},
        {"/MINIMIZE,/STOP /REUSE /START", true,
         [](const auto& o) { return o.Minimize && o.Stop && o.Reuse && o.Start; }},
        {"/SAVE out.kvx", true, [](const auto& o) { return o.Save && o.SaveName == QStringLiteral("out.kvx"); }},
        {"/SAVE /EXIT", true, [](const auto& o) { return o.Save && o.SaveName.isEmpty() && o.Exit; }},
        {"/EXPORT 'my export.txt'", true,
         [](const auto& o) { return o.Export && o.ExportName == QStringLiteral("my export.txt"); }},
        {"/PASSWORD 'pa''ss'#33^A", true,
         [](const auto& o) { return o.Password == QStringLiteral("pa'ss!\x01"); }},
        {"/NPS Winter", true, [](const auto& o) { return o.NPS && o.NPSName == QStringLiteral("Winter"); }},
        {"/DEFAULTS /TILEVERT", true, [](const auto& o) { return o.Defaults && o.TileVert; }},
        {"/Settings x.ini /NoSplash /AllowMultiple", false, [](const auto& o) { return !o.Open; }},
        {"/Grevim /FORCEREAD $1F /READBLOCKSIZE 512", false,
         [](const auto& o) { return o.Developer && o.ForceRead == 31 && o.ReadBlockSize == 512; }},
        {"/Grevim /IGNOREOrvoCRC /OrvoIGNOREMEMORYBOUNDARYCASES /NoDebugSnag", false,
         [](const auto& o) { return o.IgnoreOrvoCRC && o.OrvoIgnoreMemoryBoundaryCases && o.NoDebugSnag; }},
        {"/Grevim /FORCEREAD $", false, [](const auto& o) { return o.ForceRead == 0; }},
        {"/DebugCharacter /DebugNPS", false, [](const auto& o) { return o.DebugCharacter && o.DebugNPS; }},
        // With the developer switch the entry has already switched these on.
        {"/Grevim /DebugCharacter", false, [](const auto& o) { return !o.DebugCharacter; }},
        {"/SHOWDEBUG /DebugEnable", false, [](const auto&) { return true; }},
        {"a.kv ; /EXIT", true, [](const auto& o) { return o.Open && !o.Exit && o.OpenList.size() == 1; }},
        {"", false, [](const auto& o) { return o.OpenList.isEmpty(); }},
    };
    for (const TFlagCase& c : cases) {
        const TCommandLineOptions options = ParseCommandLineText(QString::fromLatin1(c.Line));
        EXPECT_EQ(options.Action, c.Action) << c.Line;
        EXPECT_TRUE(c.Check(options)) << c.Line;
        EXPECT_FALSE(options.ErrorShown) << c.Line;
        // No row sets this timeout, so each must come back with the default of 120 seconds.
        EXPECT_EQ(options.FrozenThreadTimeoutSeconds, 120) << c.Line;
    }
    // The requests are not cleared between rows, so this one check covers the whole table.
    EXPECT_TRUE(FPresenter.Requests.empty());
}

TEST_F(CommandLineParserTest, FilesGetTheDefaultExtensionAndMasksExpandInNameOrder)
{
    struct TCase
    {
        const char* Line;
        QStringList Expected;
    };
    // Named files keep the order in which they were typed, so "b.kv a" gives b before a, while a
    // mask gives its matches sorted by name. "?.kv*" stands for exactly one character before the
    // dot: it takes in c.kvx and leaves out "trip one.kv".
    const std::vector<TCase> cases = {
        {"a", {Full("a.kv")}},
        {"/OPEN b.kv a", {Full("b.kv"), Full("a.kv")}},
        {"\"trip one\"", {Full("trip one.kv")}},
        {"c.kvx", {Full("c.kvx")}},
        {"*.kv", {Full("a.kv"), Full("b.kv"), Full("trip one.kv")}},
        {"?.kv*", {Full("a.kv"), Full("b.kv"), Full("c.kvx")}},
    };
    for (const TCase& c : cases) {
        const TCommandLineOptions options = ParseCommandLineText(QString::fromLatin1(c.Line));
        EXPECT_TRUE(options.Open && options.Action) << c.Line;
        // Comparing the lists as a whole checks the order and the absence of extra files along
        // with the names.
        EXPECT_EQ(options.OpenList, c.Expected) << c.Line;
        EXPECT_FALSE(options.ErrorShown) << c.Line;
    }
}

TEST_F(CommandLineParserTest, TheFirstErrorIsShownAndEndsTheLine)
{
    struct TCase
    {
        const char* Line;
        QString Error;
        // The rows with an unknown option expect 50720, the other errors 0.
        int HelpContext;
    };
    // An option is named in upper case in its error, so /Debug is reported as /DEBUG, and a
    // missing file is named with the extension added to it. /FORCEREAD is unknown here because no
    // /Grevim comes before it; with that switch the flag table accepts it.
    const std::vector<TCase> cases = {
        {"/OPEN", QStringLiteral("/OPEN command line option must be followed by a filename"), 0},
        {"/OPEN /EXIT", QStringLiteral("/OPEN command line option must be followed by a filename"), 0},
        {"/? /EXIT", QStringLiteral("Unknown command option : /"), 50720},
        {"/Debug /EXIT", QStringLiteral("Unknown command option : /DEBUG"), 50720},
        {"/FORCEREAD 1", QStringLiteral("Unknown command option : /FORCEREAD"), 50720},
        {"missing /EXIT", QStringLiteral("File not found: \"missing.kv\""), 0},
        {"*.pdf", QStringLiteral("No files match mask: \"") + Full("*.pdf") + QStringLiteral("\""), 0},
        {"/READ a.kv", QStringLiteral("/READ and /OPEN command line options cannot be used together"), 0},
        {"| /EXIT", QStringLiteral("Unexpected character \"|\" on command line"), 0},
        {"'' /EXIT", QStringLiteral("Filename expected"), 0},
    };
    for (const TCase& c : cases) {
        // Both resets are needed before the parse: one for the state of the parser, one so that
        // front() below is the dialog of this row and not of an earlier one.
        ResetCommandLineErrorShown();
        FPresenter.Requests.clear();
        const TCommandLineOptions options = ParseCommandLineText(QString::fromLatin1(c.Line));
        EXPECT_TRUE(options.ErrorShown) << c.Line;
        // Many rows put /EXIT after the fault; Exit staying false shows that the rest of the line
        // was not carried out.
        EXPECT_FALSE(options.Exit) << c.Line;
        // Only the end of the text is compared, from the " : " onwards, so the wording before it
        // is left open.
        EXPECT_TRUE(ShownError().endsWith(QStringLiteral(" : ") + c.Error)) << c.Line << " " << ShownError().toStdString();
        // This has to be fatal, since front() on an empty container in the next check would be
        // undefined behaviour.
        ASSERT_FALSE(FPresenter.Requests.empty()) << c.Line;
        EXPECT_EQ(FPresenter.Requests.front().HelpContext, c.HelpContext) << c.Line;
    }
}

// "HELP" opens the help where it stands on the line: before the error of a later option, and not
// at all after an error, which ends the line. "/?" is not a help option but an unknown one.
TEST_F(CommandLineParserTest, HelpOpensWhereItStandsBeforeALaterError)
{
    struct TCase
    {
        const char* Line;
        int Openings;
        QString Error; // the end of the error shown, or empty
    };
    // Each help option opens the help anew, so "/H /help" counts two. In "/HELP /BOGUS /HELP" the
    // first opens it, the error ends the line, and the last is not reached.
    const std::vector<TCase> cases = {
        {"/HELP", 1, {}},
        {"-h a.kv", 1, {}},
        {"/H /help", 2, {}},
        {"/HELP /BOGUS /HELP", 1, QStringLiteral("Unknown command option : /BOGUS")},
        {"/HELP missing", 1, QStringLiteral("File not found: \"missing.kv\"")},
        {"/BOGUS /HELP", 0, QStringLiteral("Unknown command option : /BOGUS")},
        {"/? /HELP", 0, QStringLiteral("Unknown command option : /")},
        {"a.kv ; /HELP", 0, {}},
    };
    for (const TCase& c : cases) {
        ResetCommandLineErrorShown();
        FPresenter.Requests.clear();
        // Takes one entry for each opening of the help, holding the number of dialogs shown by
        // then. Its size is thus the count of openings, and an entry of 0 proves that the help
        // came before any error.
        std::vector<std::size_t> dialogsBeforeHelp;
        const TCommandLineOptions options = ParseCommandLineText(
            QString::fromLatin1(c.Line), [&] { dialogsBeforeHelp.push_back(FPresenter.Requests.size()); });
        EXPECT_EQ(static_cast<int>(dialogsBeforeHelp.size()), c.Openings) << c.Line;
        for (const std::size_t dialogs : dialogsBeforeHelp)
            EXPECT_EQ(dialogs, 0u) << c.Line << ": the help opens before any error";
        // A row without an expected error relies on this check, because the comparison of endings
        // below accepts any text when the expected ending is empty.
        EXPECT_EQ(options.ErrorShown, !c.Error.isEmpty()) << c.Line;
        EXPECT_TRUE(ShownError().endsWith(c.Error)) << c.Line << " " << ShownError().toStdString();
    }
}

TEST_F(CommandLineParserTest, ProcessArgumentsKeepPathsWithSlashesAndBlanks)
{
    // The first argument is the program's own name, not an option. On systems where absolute paths
    // begin with a slash, such a path looks like a switch and must still be read as a file or a
    // value. Each argument stays whole, blanks included, and "a" still gets its extension.
    const QStringList arguments = {QStringLiteral("kelvanorix"), QStringLiteral("/open"), Full("trip one.kv"),
                                   Full("a"), QStringLiteral("/PASSWORD"), QStringLiteral("se cret!"),
                                   QStringLiteral("/SAVE"), Full("out dir/x.kvx"), QStringLiteral("/EXIT")};
    const TCommandLineOptions options = ParseCommandLineOptions(arguments);
    EXPECT_FALSE(options.ErrorShown);
    EXPECT_EQ(options.OpenList, QStringList({Full("trip one.kv"), Full("a.kv")}));
    EXPECT_EQ(options.Password, QStringLiteral("se cret!"));
    EXPECT_EQ(options.SaveName, Full("out dir/x.kvx"));
    EXPECT_TRUE(options.Exit);
}

TEST_F(CommandLineParserTest, PassPhraseArgumentsStayWholeAndOutOfErrors)
{
    struct TCase
    {
        QString Value;
        QString Expected;
    };
    // A value is decoded only when it is complete quoted notation: 'x'#33 becomes x!, while
    // 'abc'4d has a stray tail and is kept letter by letter, quotes included. Semicolons and bars,
    // which end a text line or raise an error there, are plain characters here.
    const std::vector<TCase> cases = {
        {QStringLiteral("12ab"), QStringLiteral("12ab")},
        {QStringLiteral("it's"), QStringLiteral("it's")},
        {QStringLiteral("a;b|c"), QStringLiteral("a;b|c")},
        {QStringLiteral("'x'#33"), QStringLiteral("x!")},
        {QStringLiteral("'abc'4d"), QStringLiteral("'abc'4d")},
        // A quote left open would take the later options into the phrase.
        {QStringLiteral("'abc"), QStringLiteral("'abc")},
        {QStringLiteral("\"x'"), QStringLiteral("\"x'")},
    };
    for (const TCase& c : cases) {
        ResetCommandLineErrorShown();
        const TCommandLineOptions options = ParseCommandLineOptions(
            {QStringLiteral("kelvanorix"), QStringLiteral("-password"), c.Value, QStringLiteral("/EXIT")});
        EXPECT_EQ(options.Password, c.Expected);
        // The /EXIT after the phrase must still be seen as an option, which shows that the value
        // took up one argument and no more.
        EXPECT_TRUE(options.Exit) << c.Value.toStdString();
        EXPECT_FALSE(options.ErrorShown) << c.Value.toStdString();
    }
    EXPECT_TRUE(FPresenter.Requests.empty());
}

// "/PASSWORD=phrase" and its kin are the option with its value, not a file name whose error would
// show the phrase.
TEST_F(CommandLineParserTest, APassPhraseJoinedToItsOptionIsItsValue)
{
    // An equals sign, a colon, a comma, an opening quote or nothing at all may stand between
    // option and phrase. The separator is dropped, and in the quoted form both quotes go as well.
    for (const char* joined : {"/PASSWORD=se cret", "/PASSWORD:se cret", "/password,se cret", "-PASSWORD'se cret'",
                               "/PASSWORDse cret"}) {
        ResetCommandLineErrorShown();
        const TCommandLineOptions options = ParseCommandLineOptions(
            {QStringLiteral("kelvanorix"), QString::fromLatin1(joined), QStringLiteral("/EXIT")});
        EXPECT_EQ(options.Password, QStringLiteral("se cret")) << joined;
        EXPECT_TRUE(options.Exit) << joined;
        EXPECT_FALSE(options.ErrorShown) << joined;
    }
    EXPECT_TRUE(FPresenter.Requests.empty());
}

// The environment variable gives the pass phrase without putting it in the process list; it is
// taken out of the environment whether or not "PASSWORD" names another.
TEST_F(CommandLineParserTest, ThePassPhraseVariableStandsInForTheOptionAndLeavesTheEnvironment)
{
    struct TCase
    {
        const char* Name;
        QStringList Arguments;
        QString Expected;
    };
    // An option with nothing after its equals sign counts as not given, so the variable still
    // supplies the phrase.
    const TCase cases[] = {
        {"variable alone", {QStringLiteral("/STOP")}, QStringLiteral("from the environment")},
        {"the option wins", {QStringLiteral("/PASSWORD"), QStringLiteral("given")}, QStringLiteral("given")},
        {"an empty option", {QStringLiteral("/PASSWORD=")}, QStringLiteral("from the environment")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetCommandLineErrorShown();
        // Set anew for each row, because the parse before it has removed the variable.
        qputenv(kPassPhraseVariable, "from the environment");
        const TCommandLineOptions options =
            ParseCommandLineOptions(QStringList{QStringLiteral("kelvanorix")} + c.Arguments);
        EXPECT_EQ(options.Password, c.Expected);
        EXPECT_FALSE(qEnvironmentVariableIsSet(kPassPhraseVariable));
        EXPECT_FALSE(options.Exit);
    }
    qputenv(kPassPhraseVariable, "from the environment");
    const TCommandLineOptions bare = ParseCommandLineOptions({QStringLiteral("kelvanorix")});
    // Only the program name is passed, so the phrase can have come from nowhere but the variable.
    EXPECT_EQ(bare.Password, QStringLiteral("from the environment"));
    EXPECT_FALSE(bare.Action) << "the variable alone asks for no action";
}

TEST_F(CommandLineParserTest, ABareArgumentAfterAnEmptyPassPhraseIsNeverNamed)
{
    // The empty argument uses up the place of the value, so "secret" is read as a file name. As it
    // may be a misplaced phrase, the error shows asterisks in its place.
    const TCommandLineOptions options = ParseCommandLineOptions(
        {QStringLiteral("kelvanorix"), QStringLiteral("/PASSWORD"), QString(), QStringLiteral("secret"),
         QStringLiteral("/EXIT")});
    EXPECT_TRUE(options.ErrorShown);
    EXPECT_TRUE(options.Password.isEmpty());
    ASSERT_FALSE(FPresenter.Requests.empty());
    EXPECT_TRUE(ShownError().endsWith(QStringLiteral("File not found: \"********\""))) << ShownError().toStdString();
}

// A forgotten value ("/NPS /PASSWORD phrase") is refused: taking the next switch as the value would
// leave the phrase in a file name's place, named in the log and the error.
TEST_F(CommandLineParserTest, AValueThatLooksLikeASwitchIsRefused)
{
    const QString phrase = QStringLiteral("Sesame42");
    struct TCase
    {
        const char* Name;
        QStringList Arguments;
        const char* Refusal;
    };
    // The refusal names the option that lacks its value, not the switch that follows. A switch is
    // recognised with one dash, two dashes or a slash, and also with a phrase joined to it.
    const TCase cases[] = {
        {"set name forgotten", {QStringLiteral("/NPS"), QStringLiteral("/PASSWORD"), phrase}, "/NPS command line"},
        {"set name forgotten, joined phrase", {QStringLiteral("-nps"), QStringLiteral("/PASSWORD=") + phrase},
         "/NPS command line"},
        {"set name at the end", {QStringLiteral("/EXIT"), QStringLiteral("/NPS")}, "/NPS command line"},
        {"phrase forgotten", {QStringLiteral("/PASSWORD"), QStringLiteral("/STOP"), QStringLiteral("/EXIT")},
         "/PASSWORD command line"},
        {"phrase at the end", {QStringLiteral("/STOP"), QStringLiteral("--password")}, "/PASSWORD command line"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetCommandLineErrorShown();
        FPresenter.Requests.clear();
        const TCommandLineOptions options =
            ParseCommandLineOptions(QStringList{QStringLiteral("kelvanorix")} + c.Arguments);
        EXPECT_TRUE(options.ErrorShown);
        EXPECT_FALSE(options.Exit);
        // An empty list shows that the phrase left over after the refused option was not taken as
        // a file to open.
        EXPECT_TRUE(options.OpenList.isEmpty());
        EXPECT_TRUE(ShownError().contains(QString::fromLatin1(c.Refusal))) << ShownError().toStdString();
        // The phrase must not leak into the dialog, even in the rows where it directly follows the
        // refused part of the line.
        EXPECT_FALSE(ShownError().contains(phrase));
    }
    // A set name and a phrase given in full still stand.
    ResetCommandLineErrorShown();
    FPresenter.Requests.clear();
    // The counterpart to the refusals: values that do not look like switches are accepted, and
    // "Cold room" keeps its blank because it arrives as a single argument.
    const TCommandLineOptions given = ParseCommandLineOptions(
        {QStringLiteral("kelvanorix"), QStringLiteral("/NPS"), QStringLiteral("Cold room"), QStringLiteral("/PASSWORD"),
         phrase, QStringLiteral("/EXIT")});
    EXPECT_FALSE(given.ErrorShown) << ShownError().toStdString();
    EXPECT_EQ(given.NPSName, QStringLiteral("Cold room"));
    EXPECT_EQ(given.Password, phrase);
}

} // namespace
} // namespace kvw
