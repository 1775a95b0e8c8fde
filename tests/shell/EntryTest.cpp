/*
 * Tests what is settled from the command line at the start: the switches, the command line's text
 * for the log, the file names and actions found in advance, and the platform to run on. The switch
 * reader takes its input from the command line registered with the debug log, so a helper sets
 * that up and clears it again; the other functions get their arguments directly. Pass-phrase rules
 * recur in several tables, since a phrase hidden in the log must not turn up as a settings name or
 * file name either.
 */
#include "support/QStringPrinter.h"
#include "foundation/ODShell.h"
#include "shell/KVWEntry.h"

#include <QDir>
#include <gtest/gtest.h>

namespace kvw {
namespace {

QStringList Arguments(std::initializer_list<const char*> words)
{
    // A program name goes first, as in argv, so a table row holds only what follows it. The log
    // text for a row without words is empty, so this element is not shown.
    QStringList arguments{QStringLiteral("kelvanorix")};
    for (const char* word : words)
        arguments << QString::fromUtf8(word);
    return arguments;
}

// Reads the switches of a command line with the debug log's lines kept out of the test output.
StartupFlags SwitchesOf(const QStringList& arguments, QStringList* debugLines = nullptr)
{
    QStringList lines;
    // The sink goes in first so that it catches the lines of all the calls below. The arguments
    // must be registered before ReadStartupSwitches, which takes none itself.
    ODSSetSink([&lines](const QString& line) { lines << line; });
    ODSSetCommandLine(arguments);
    const StartupFlags flags = ReadStartupSwitches();
    // Gives the log something to write once the switches are read: with the log on, a line about
    // this call reaches the sink.
    ODSInit(QStringLiteral("KVW"), true, true, false);
    // The sink refers to a local list, so it must be taken out before returning, or a later log
    // line would write to a list that is gone. Emptying the command line keeps these arguments
    // from the next call.
    ODSSetSink({});
    ODSSetCommandLine(QStringList{});
    if (debugLines)
        *debugLines = lines;
    return flags;
}

TEST(StartupSwitches, DiagnosticSwitchesNeedTheDeveloperSwitchOthersDoNot)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        bool debug, diagnostics, debugNPS, noSplash, allowMultiple, noInstallWarning;
        const char* settings;
    };
    // The developer switch may stand anywhere: -Debug before -Grevim still counts. Case does not
    // matter, and both / and - introduce a switch. /Settings takes the next argument with its
    // blanks, but not a pass-phrase option: /Settings /PASSWORD=abc leaves the name empty. In the
    // last row -Grevim is given, so -Debugging has no effect only because it is not the exact
    // switch.
    const Case cases[] = {
        {"debug alone stays off", Arguments({"-Debug", "/Diagnostics", "-DebugNPS"}), false, false, false,
         false, false, false, ""},
        {"with the developer switch", Arguments({"/grevim", "-DEBUG", "/Diagnostics", "-debugnps"}), true,
         true, true, false, false, false, ""},
        {"developer switch after them still counts", Arguments({"-Debug", "-Grevim"}), true, false, false,
         false, false, false, ""},
        {"start-up switches alone", Arguments({"-NoSplash", "/AllowMultiple", "-noinstallwarning"}), false,
         false, false, true, true, true, ""},
        {"settings names the next argument", Arguments({"/Settings", "/tmp/my settings", "x.kvx"}), false,
         false, false, false, false, false, "/tmp/my settings"},
        {"settings as the last argument names nothing", Arguments({"x.kvx", "-Settings"}), false, false,
         false, false, false, false, ""},
        {"a pass phrase is never a settings name", Arguments({"/Settings", "/PASSWORD=abc"}), false, false,
         false, false, false, false, ""},
        {"nor the option before a phrase", Arguments({"/Settings", "--password", "abc"}), false, false, false,
         false, false, false, ""},
        {"a switch must be the whole argument",
         Arguments({"-NoSplashes", "NoSplash", "-Grevim", "-Debugging"}), false, false, false, false, false,
         false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StartupFlags flags = SwitchesOf(c.arguments);
        EXPECT_EQ(flags.DebugLog, c.debug);
        EXPECT_EQ(flags.Diagnostics, c.diagnostics);
        EXPECT_EQ(flags.DebugNPS, c.debugNPS);
        EXPECT_EQ(flags.NoSplash, c.noSplash);
        EXPECT_EQ(flags.AllowMultiple, c.allowMultiple);
        EXPECT_EQ(flags.NoInstallWarning, c.noInstallWarning);
        EXPECT_EQ(flags.SettingsFileSwitch, QString::fromUtf8(c.settings));
    }
}

TEST(StartupSwitches, DebugLogIsOnOnlyWithTheDeveloperSwitch)
{
    QStringList lines;
    // SwitchesOf makes the same ODSInit call both times, so the difference comes from -Grevim.
    // Each call replaces the list's content.
    SwitchesOf(Arguments({"-Debug"}), &lines);
    EXPECT_TRUE(lines.isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();

    SwitchesOf(Arguments({"-Grevim", "-Debug"}), &lines);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("ODSInit (KVW, TRUE, TRUE, TRUE)")));
}

TEST(CommandLineLogText, HidesThePassPhraseInEveryForm)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        const char* shown;
    };
    // The mask is eight asterisks whatever the phrase's length, so the length is not given away.
    // Text joined to the option is masked with its separator or quotes: /PASSWORD'abc' becomes
    // /PASSWORD********. After an empty phrase the next bare argument is masked too, but the /EXIT
    // behind it is shown. In /PASSWORD /PASSWORD abc the second word is an option and not a
    // phrase, so the mask falls on abc.
    const Case cases[] = {
        {"separate argument", Arguments({"/STOP", "/PASSWORD", "s3cret", "/START"}),
         "/STOP /PASSWORD ******** /START"},
        {"any case, dash", Arguments({"-password", "'my secret'"}), "-password ********"},
        {"quoted in the same argument", Arguments({"/PASSWORD'abc'"}), "/PASSWORD********"},
        {"comma in the same argument", Arguments({"/Password,abc", "x.kvx"}), "/Password******** x.kvx"},
        {"equals and colon in the same argument", Arguments({"/PASSWORD=abc", "-password:abc"}),
         "/PASSWORD******** -password********"},
        {"any argument that starts with the option", Arguments({"/PASSWORDabc"}), "/PASSWORD********"},
        {"an empty phrase hides the bare argument after it", Arguments({"/PASSWORD", "", "abc", "/EXIT"}),
         "/PASSWORD ******** ******** /EXIT"},
        {"other options are kept, blanks quoted", Arguments({"/OPEN", "/data/my trip.kvx", "/PASSWORD", "''",
                                                             "/START"}),
         "/OPEN \"/data/my trip.kvx\" /PASSWORD ******** /START"},
        {"double dash, joined", Arguments({"--PASSWORD=abc"}), "--PASSWORD********"},
        {"double dash, separate", Arguments({"--password", "abc", "/EXIT"}), "--password ******** /EXIT"},
        {"joined separator alone hands over to the next", Arguments({"/PASSWORD=", "abc"}), "/PASSWORD********"
                                                                                             " ********"},
        {"option repeated", Arguments({"/PASSWORD", "/PASSWORD", "abc"}), "/PASSWORD /PASSWORD ********"},
        {"after an option with an optional argument", Arguments({"/Settings", "/PASSWORD=abc"}),
         "/Settings /PASSWORD********"},
        {"nothing given", Arguments({}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = CommandLineLogText(c.arguments);
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        EXPECT_FALSE(shown.contains(QStringLiteral("secret")));
        EXPECT_FALSE(shown.contains(QStringLiteral("abc")));
    }
}

TEST(CommandLinePreScan, CollectsBareFileNamesOnly)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        QStringList files;
        bool action;
        bool exit;
    };
    // In the second row -OPEN takes c.kvx, /PASSWORD takes pw, /NPS takes set and -Settings takes
    // s.ini, which leaves a.kvx and b.kvx. An option is not taken as another's argument: in /OPEN
    // /EXIT a.kvx the exit still counts. Behind a semicolon even /EXIT is not counted.
    const Case cases[] = {
        {"two names", Arguments({"a.kvx", "/data/b"}), {"a.kvx", "/data/b"}, true, false},
        {"actions skipped, arguments of options skipped",
         Arguments({"/STOP", "-OPEN", "c.kvx", "a.kvx", "/PASSWORD", "pw", "/NPS", "set", "-Settings",
                    "s.ini", "b.kvx", "/EXIT"}),
         {"a.kvx", "b.kvx"},
         true,
         true},
        {"open without argument", Arguments({"/OPEN", "/EXIT", "a.kvx"}), {"a.kvx"}, true, true},
        {"pass-phrase forms are no settings name and no file name",
         Arguments({"/Settings", "/PASSWORD=abc", "--password", "abc", "/PASSWORD=", "abc", "a.kvx"}),
         {"a.kvx"},
         true,
         false},
        {"a phrase joined to its option, or after an empty one, is no file name",
         Arguments({"/PASSWORD=abc", "a.kvx", "/PASSWORD", "", "abc", "b.kvx"}),
         {"a.kvx", "b.kvx"},
         true,
         false},
        {"any other option ends the scan",
         Arguments({"a.kvx", "-NoSplash", "b.kvx"}),
         {"a.kvx"},
         true,
         false},
        {"semicolon ends the command line",
         Arguments({"a.kvx", ";", "b.kvx", "/EXIT"}),
         {"a.kvx"},
         true,
         false},
        {"switches alone are no action",
         Arguments({"/Settings", "x.ini", "/AllowMultiple"}),
         {},
         false,
         false},
        {"kiosk is no action", Arguments({"/Kiosk"}), {}, false, false},
        {"exit is an action", Arguments({"/exit"}), {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CommandLinePreScan(c.arguments), c.files);
        EXPECT_EQ(CommandLineNamesAction(c.arguments), c.action);
        EXPECT_EQ(CommandLineHasExit(c.arguments), c.exit);
    }
}

TEST(PlatformChoice, WithoutADisplayOnlyActionsRun)
{
    struct Case
    {
        const char* name;
        bool display, chosen;
        QStringList arguments;
        TPlatformChoice expected;
    };
    // A display or a chosen platform is enough even without an action. With neither, the arguments
    // decide: x.ini belongs to -Settings and is no file to open, so that row needs a display.
    const Case cases[] = {
        {"display", true, false, Arguments({}), TPlatformChoice::AsChosen},
        {"platform chosen", false, true, Arguments({}), TPlatformChoice::AsChosen},
        {"no display, no action", false, false, Arguments({"-NoSplash", "-Settings", "x.ini"}),
         TPlatformChoice::NeedsDisplay},
        {"no display, exit", false, false, Arguments({"/EXIT"}), TPlatformChoice::Offscreen},
        {"no display, a file", false, false, Arguments({"trip.kvx"}), TPlatformChoice::Offscreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChoosePlatform(c.display, c.chosen, c.arguments), c.expected);
    }
}

TEST(CommandLinePreScan, HandedOverNamesAreAbsolute)
{
    const QString here = QDir::currentPath();
    // A receiver with another working folder would look for a relative name in the wrong place.
    // Names are resolved against the current folder and tidied, so sub/../b becomes b there
    // without sub having to exist.
    EXPECT_EQ(
        AbsoluteFileNames({QStringLiteral("a.kvx"), QStringLiteral("sub/../b"), QStringLiteral("/x/y.kv")}),
        (QStringList{here + QStringLiteral("/a.kvx"), here + QStringLiteral("/b"),
                     QStringLiteral("/x/y.kv")}));
}

} // namespace
} // namespace kvw
