/*
 * Reads the command line before the rest of the program exists. WalkOptions is the shared walk: it
 * steps through the arguments, skips what belongs to an option and hands option names in capitals,
 * or bare file names, to a visitor that can stop it. The pre-scan, the action tests and, through
 * them, the platform choice are visitors over that walk, so they agree on which arguments are
 * files. CommandLineLogText keeps its own loop because it must show each argument or a mask for
 * it. The start-up switches take another path, through the ODSEarlyOption functions.
 */
#include "shell/KVWEntry.h"

#include "foundation/ODShell.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

namespace kvw {

namespace {

// The mask has a fixed length, so the log does not even tell how long the phrase is.
const QString kRedacted = QStringLiteral("********");

bool EarlySwitch(const char* name)
{
    return ODSEarlyOption(QString::fromLatin1(name));
}

// Names are stored in capitals because IsCommandLineOption hands them out in capitals; a set
// filled with mixed case would never match "Grevim" or "Settings".
QSet<QString> UpperSet(std::initializer_list<const char*> names)
{
    QSet<QString> set;
    for (const char* name : names)
        set.insert(QString::fromLatin1(name).toUpper());
    return set;
}

// Options the pre-scan passes over, alone, with an optional string argument, or with a general token.
const QSet<QString>& PreScanAlone()
{
    static const QSet<QString> set =
        UpperSet({"H", "Help", "Grevim", "Diagnostics", "ShowExtras", "READ", "STOP", "REUSE", "DEFAULTS",
                  "START", "MINIMIZE", "TILEHORIZ", "TILEVERT", "EXIT"});
    return set;
}

// These take the next argument only when it is a bare one: "/OPEN trip.kvx" uses up the file name,
// while "/OPEN /EXIT" leaves /EXIT to be read as an option.
const QSet<QString>& OptionalArgument()
{
    static const QSet<QString> set = UpperSet({"Settings", "OPEN", "SAVE", "EXPORT"});
    return set;
}

// These take the next argument whatever it looks like, so in "/NPS /EXIT" the second argument is a
// value and not the exit.
const QSet<QString>& GeneralToken()
{
    static const QSet<QString> set = UpperSet({"PASSWORD", "NPS"});
    return set;
}

const QSet<QString>& Actions()
{
    static const QSet<QString> set =
        UpperSet({"READ", "OPEN", "SAVE", "SAVEASPDF", "EXPORT", "STOP", "REUSE", "PASSWORD", "DEFAULTS",
                  "NPS", "START", "MINIMIZE", "TILEHORIZ", "TILEVERT", "EXIT"});
    return set;
}

// Only the first character counts: ";note" ends the walk, "a;b.kvx" is still a file name.
bool EndsCommandLine(const QString& argument)
{
    static const QString enders = QStringLiteral(";:<>\\|");
    return !argument.isEmpty() && enders.contains(argument.front());
}

bool IsBareArgument(const QString& argument)
{
    return !IsCommandLineOption(argument) && !IsPasswordOption(argument) && !IsJoinedPasswordArgument(argument) &&
           !EndsCommandLine(argument);
}

// The option part of an argument that names the pass phrase ("/PASSWORD", "--password"); empty
// for any other argument.
QString PasswordOptionPart(const QString& argument)
{
    // There is no end anchor, so both the option alone and the joined form match: "/Password=abc"
    // gives "/Password", in the case it was typed.
    static const QRegularExpression option(QStringLiteral("^(--|[-/])PASSWORD"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = option.match(argument);
    return match.hasMatch() ? match.captured(0) : QString();
}

// The options of the command line in order with their arguments skipped; stops at an ending token.
// A bare argument that may be a pass phrase is passed over unseen.
template <typename Visit> void WalkOptions(const QStringList& arguments, Visit visit)
{
    // Starts at 1 because arguments[0] is the program.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        QString name;
        if (EndsCommandLine(argument))
            return;
        QString joined;
        // Must come before the general option test: "/PASSWORDabc" also fits the pattern of a
        // plain option and would be reported as an unknown name.
        if (IsJoinedPasswordArgument(argument, &joined)) {
            if (!visit(QStringLiteral("PASSWORD"), QString()))
                return;
            // "/PASSWORD=" with nothing after it: the bare argument after it may be the phrase.
            if (HidesFollowingArgument(joined) && i + 1 < arguments.size() && IsBareArgument(arguments[i + 1]))
                ++i;
            continue;
        }
        // Tested apart from the general options because "--PASSWORD" has two dashes, which
        // IsCommandLineOption does not accept.
        if (IsPasswordOption(argument))
            name = QStringLiteral("PASSWORD");
        else if (!IsCommandLineOption(argument, &name)) {
            if (!visit(QString(), argument))
                return;
            continue;
        }
        if (!visit(name, QString()))
            return;
        // The bounds are checked only for the optional arguments; a general token at the very end
        // steps i past the list, which ends the loop and is why the test below checks i again.
        const bool takesNext = GeneralToken().contains(name) ||
                               (OptionalArgument().contains(name) && i + 1 < arguments.size() &&
                                IsBareArgument(arguments[i + 1]));
        if (!takesNext)
            continue;
        ++i;
        // For /PASSWORD "" phrase, i now stands on the empty argument; stepping once more keeps
        // the phrase from reaching the visitor as a file name.
        if (name == QStringLiteral("PASSWORD") && i < arguments.size() && HidesFollowingArgument(arguments[i]) &&
            i + 1 < arguments.size() && IsBareArgument(arguments[i + 1]))
            ++i;
    }
}

} // namespace

StartupFlags ReadStartupSwitches()
{
    StartupFlags flags;
    // The developer switch is read first because every diagnostic flag below is combined with it:
    // "-Debug" without "-Grevim" leaves DebugLog false.
    flags.DeveloperSwitch = EarlySwitch("Grevim");
    const bool developer = flags.DeveloperSwitch;
    flags.DebugLog = developer && EarlySwitch("Debug");
    // The log is initialised as soon as DebugLog is known, since the line logged next needs it.
    ODSInit(QStringLiteral("KVW"), true, true, flags.DebugLog);
    ODSLogText(QStringLiteral("ODSInit (KVW, TRUE, TRUE, %1)")
                   .arg(flags.DebugLog ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
    flags.Diagnostics = developer && EarlySwitch("Diagnostics");
    flags.ShowDebug = developer && EarlySwitch("ShowDebug");
    flags.DebugCharacters = developer && EarlySwitch("DebugCharacter");
    flags.DebugPackets = developer && EarlySwitch("DebugPacket");
    flags.DebugCommands = developer && EarlySwitch("DebugCommand");
    flags.DebugGraphics = developer && EarlySwitch("DebugGraphics");
    flags.DebugNPS = developer && EarlySwitch("DebugNPS");
    flags.ShowErrorExtraInfo = developer && EarlySwitch("ShowErrorExtraInfo");
    flags.ShowErrorStackTrace = developer && EarlySwitch("ShowErrorStackTrace");
    // From here on the switches count without the developer switch.
    flags.NoInstallWarning = EarlySwitch("NoInstallWarning");
    flags.NoSplash = EarlySwitch("NoSplash");
    flags.AllowMultiple = EarlySwitch("AllowMultiple");
    QString settings;
    // SettingsFileSwitch is assigned only when a value was found, so otherwise it keeps the
    // default of StartupFlags.
    if (ODSEarlyOptionValue(QStringLiteral("Settings"), settings))
        flags.SettingsFileSwitch = settings;
    return flags;
}

// The name comes back in capitals without its dash or slash, "-Settings" as "SETTINGS", and is
// cleared when the argument is no option. A second slash or a dot breaks the match, which is how
// "/home/me/trip.kvx" stays a file.
bool IsCommandLineOption(const QString& argument, QString* name)
{
    static const QRegularExpression option(QStringLiteral("^[-/]([A-Za-z0-9_]*)$"));
    const QRegularExpressionMatch match = option.match(argument);
    if (name)
        *name = match.hasMatch() ? match.captured(1).toUpper() : QString();
    return match.hasMatch();
}

bool IsPasswordOption(const QString& argument)
{
    static const QRegularExpression option(QStringLiteral("^(--|[-/])PASSWORD$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return option.match(argument).hasMatch();
}

bool IsJoinedPasswordArgument(const QString& argument, QString* value)
{
    // At least one character must follow the option, so value->front() below is valid. The dot
    // also matches line breaks, so a phrase containing one is still recognised.
    static const QRegularExpression joined(QStringLiteral("^(?:--|[-/])PASSWORD(.+)$"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = joined.match(argument);
    if (!match.hasMatch())
        return false;
    if (value) {
        *value = match.captured(1);
        static const QString separators = QStringLiteral("=:, \t");
        // One separator at most is dropped: "/PASSWORD==x" gives "=x", and "/PASSWORD=" gives an
        // empty value.
        if (separators.contains(value->front()))
            value->remove(0, 1);
    }
    return true;
}

bool HidesFollowingArgument(const QString& passwordValue)
{
    // Matches nothing at all or any run of empty quote pairs, so a value typed as '' or "" counts
    // as empty too.
    static const QRegularExpression empty(QStringLiteral("^(''|\"\")*$"));
    return empty.match(passwordValue).hasMatch();
}

// Masks by position: whatever follows a lone password option is hidden, even if it looks like
// another option. For example "/PASSWORD", "abc", "/OPEN" is logged as /PASSWORD ******** /OPEN.
QString CommandLineLogText(const QStringList& arguments)
{
    QStringList shown;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString argument = arguments[i];
        const QString option = PasswordOptionPart(argument);
        if (!option.isEmpty()) {
            QString joined;
            const bool hasJoined = IsJoinedPasswordArgument(argument, &joined);
            shown << (hasJoined ? option + kRedacted : argument);
            // A joined phrase that is not empty is complete, so the next argument is handled
            // normally; after "/PASSWORD=" the next one is masked as well.
            if (hasJoined && !HidesFollowingArgument(joined))
                continue;
            // The phrase is the next argument, which may itself name the option again: that one
            // is shown as an option and hides what follows it in turn.
            if (i + 1 >= arguments.size() || !PasswordOptionPart(arguments[i + 1]).isEmpty())
                continue;
            // Only for the separate form: with /PASSWORD "" phrase, the empty argument and the
            // bare one after it are both masked.
            const bool hideFollowing = !hasJoined && HidesFollowingArgument(arguments[i + 1]);
            shown << kRedacted;
            ++i;
            if (hideFollowing && i + 1 < arguments.size() && IsBareArgument(arguments[i + 1])) {
                shown << kRedacted;
                ++i;
            }
            continue;
        }
        if (argument.contains(QLatin1Char(' ')) || argument.contains(QLatin1Char('\t')))
            argument = QLatin1Char('"') + argument + QLatin1Char('"');
        shown << argument;
    }
    return shown.join(QLatin1Char(' '));
}

// An option outside the three sets makes the visitor return false, which ends the scan but keeps
// the files found so far: "a.kvx /SAVEASPDF b.kvx" yields only a.kvx.
QStringList CommandLinePreScan(const QStringList& arguments)
{
    QStringList files;
    WalkOptions(arguments, [&files](const QString& option, const QString& file) {
        if (option.isEmpty()) {
            files << file;
            return true;
        }
        return PreScanAlone().contains(option) || OptionalArgument().contains(option) ||
               GeneralToken().contains(option);
    });
    return files;
}

// A bare file name reaches the visitor with an empty option and counts as an action. Unknown
// options are passed over here rather than ending the walk.
bool CommandLineNamesAction(const QStringList& arguments)
{
    bool action = false;
    WalkOptions(arguments, [&action](const QString& option, const QString&) {
        action = action || option.isEmpty() || Actions().contains(option);
        return !action;
    });
    return action;
}

bool CommandLineActsBeyondOpening(const QStringList& arguments)
{
    static const QSet<QString> beyond =
        UpperSet({"READ", "SAVE", "SAVEASPDF", "EXPORT", "STOP", "REUSE", "START", "EXIT"});
    bool acts = false;
    WalkOptions(arguments, [&acts](const QString& option, const QString&) {
        // Plain assignment is enough because the walk stops at the first hit. File names arrive
        // with an empty option, which is not in the set.
        acts = beyond.contains(option);
        return !acts;
    });
    return acts;
}

// An /EXIT that stands as the value of /PASSWORD or /NPS is skipped by the walk and does not
// count.
bool CommandLineHasExit(const QStringList& arguments)
{
    bool exit = false;
    WalkOptions(arguments, [&exit](const QString& option, const QString&) {
        exit = exit || option == QStringLiteral("EXIT");
        return !exit;
    });
    return exit;
}

// The command line matters only when there is neither a display nor a chosen platform: "trip.kvx"
// then gives Offscreen, while "-Settings KVW.ini" alone gives NeedsDisplay, as Settings is no
// action.
TPlatformChoice ChoosePlatform(bool displayPresent, bool platformChosen, const QStringList& arguments)
{
    if (displayPresent || platformChosen)
        return TPlatformChoice::AsChosen;
    return CommandLineNamesAction(arguments) ? TPlatformChoice::Offscreen : TPlatformChoice::NeedsDisplay;
}

QString NeedsDisplayText(const QString& program)
{
    return QStringLiteral(
               "Kelvanorix needs a display to show its windows, and none was found (DISPLAY and WAYLAND_DISPLAY are "
               "not set).\n"
               "Without a display it runs command-line actions instead, with every question taking its default "
               "answer:\n"
               "  %1 -Settings /path/to/KVW.ini /OPEN trip.kvx /SAVEASPDF /EXIT\n"
               "  %1 trip1.kvx trip2.kvx /EXIT\n"
               "Actions: file names, /OPEN, /SAVE, /SAVEASPDF, /EXPORT, /STOP, /START, /REUSE, /MINIMIZE, /EXIT.\n"
               "Add /EXIT to end once the actions are done; --help lists every switch.\n")
        .arg(program);
}

// The variable is read before it is removed, so only the first call can return the launcher's
// name; keep the result.
QString StartedProgramName(const QString& argumentZero)
{
    // A launcher script names itself here: its user typed its name, not the program's.
    QString launcher = qEnvironmentVariable(kStartedAsVariable);
    qunsetenv(kStartedAsVariable);
    return launcher.isEmpty() ? argumentZero : launcher;
}

QString UnknownOptionText(const QString& option)
{
    return QStringLiteral("Unknown command option : %1\n--help lists every switch.\n").arg(option);
}

// Has to run in the process whose current folder the names were typed against: from
// /home/me/trips, "../a.kvx" becomes /home/me/a.kvx. Names already absolute are only cleaned.
QStringList AbsoluteFileNames(const QStringList& fileNames)
{
    QStringList absolute;
    for (const QString& name : fileNames)
        absolute << QDir::cleanPath(QDir::current().absoluteFilePath(name));
    return absolute;
}

} // namespace kvw
