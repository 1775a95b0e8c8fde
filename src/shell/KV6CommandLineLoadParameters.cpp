#include "shell/KV6CommandLineLoadParameters.h"

#include "foundation/FileUtilities.h"
#include "foundation/KVWStartupLog.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/ODShell.h"
#include "foundation/kwmessage.h"
#include "foundation/tokens.h"
#include "shell/KVWEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace kvw {

namespace {

constexpr int kUnknownOptionHelpContext = 50720;
constexpr int kUnknownOptionStringId = 510;
constexpr int kFrozenThreadTimeoutSeconds = 120;
const QString kHiddenArgument = QStringLiteral("********");

enum class TOptionKind
{
    Help,
    Grevim,
    Accepted,     // handled by the entry or without effect
    SkipString,   // handled by the entry; its argument is skipped
    Kiosk,
    Auto,
    Read,
    Open,
    Save,
    SaveAsPDF,
    Export,
    Stop,
    Reuse,
    Password,
    Defaults,
    NPS,
    Start,
    Minimize,
    TileHoriz,
    TileVert,
    Exit,
    ForceRead,
    ReadBlockSize,
    WriteBlockSize,
    DebugPrint,
    DebugEmail,
    NoDebugSnag,
    IgnoreOrvoCRC,
    OrvoBoundary,
    DebugChannel, // switches a debug channel on and ticks its box
};

struct TOptionRow
{
    const char* Name;
    TOptionKind Kind;
    bool DeveloperOnly;
};

// In the order they are tested: a developer row shadows a later row of the same name only while
// the developer switch is on.
const std::vector<TOptionRow>& OptionTable()
{
    using K = TOptionKind;
    static const std::vector<TOptionRow> table = {
        {"H", K::Help, false},
        {"HELP", K::Help, false},
        {"Grevim", K::Grevim, false},
        {"Debug", K::Accepted, true},
        {"ShowErrorExtraInfo", K::Accepted, true},
        {"ShowErrorStackTrace", K::Accepted, true},
        {"Diagnostics", K::Accepted, true},
        {"ShowDebug", K::Accepted, true},
        {"DebugCharacter", K::Accepted, true},
        {"DebugPacket", K::Accepted, true},
        {"DebugCommand", K::Accepted, true},
        {"DebugGraphics", K::Accepted, true},
        {"DebugNPS", K::Accepted, true},
        {"Settings", K::SkipString, false},
        {"NoInstallWarning", K::Accepted, false},
        {"NoSplash", K::Accepted, false},
        {"AllowMultiple", K::Accepted, false},
        {"Kiosk", K::Kiosk, false},
        {"AUTO", K::Auto, false},
        {"READ", K::Read, false},
        {"OPEN", K::Open, false},
        {"SAVE", K::Save, false},
        {"SAVEASPDF", K::SaveAsPDF, false},
        {"EXPORT", K::Export, false},
        {"STOP", K::Stop, false},
        {"REUSE", K::Reuse, false},
        {"PASSWORD", K::Password, false},
        {"DEFAULTS", K::Defaults, false},
        {"NPS", K::NPS, false},
        {"START", K::Start, false},
        {"MINIMIZE", K::Minimize, false},
        {"TILEHORIZ", K::TileHoriz, false},
        {"TILEVERT", K::TileVert, false},
        {"EXIT", K::Exit, false},
        {"FORCEREADALL", K::Accepted, true},
        {"FORCEREAD", K::ForceRead, true},
        {"SAVERAW", K::Accepted, true},
        {"SAVEDELTAS", K::Accepted, true},
        {"SAVECOUNTS", K::Accepted, true},
        {"SAVEUNLIMITED", K::Accepted, true},
        {"SAVERES", K::Accepted, true},
        {"READRAW", K::Accepted, true},
        {"DebugPrint", K::DebugPrint, true},
        {"DebugEmail", K::DebugEmail, true},
        {"NoDebugSnag", K::NoDebugSnag, true},
        {"IGNOREOrvoCRC", K::IgnoreOrvoCRC, true},
        {"OrvoIGNOREMEMORYBOUNDARYCASES", K::OrvoBoundary, true},
        {"READBLOCKSIZE", K::ReadBlockSize, true},
        {"WRITEBLOCKSIZE", K::WriteBlockSize, true},
        {"DebugEnable", K::Accepted, false},
        {"SHOWDEBUG", K::Accepted, false},
        {"NOINSTALLWARNING", K::Accepted, false},
        {"DebugParametersDialog", K::DebugChannel, false},
        {"DebugNPS", K::DebugChannel, false},
        {"DebugCharacter", K::DebugChannel, false},
        {"DebugPacket", K::DebugChannel, false},
        {"DebugCommand", K::DebugChannel, false},
        {"DebugGraphics", K::DebugChannel, false},
    };
    return table;
}

const TOptionRow* FindOption(const QString& upperName, bool developer)
{
    for (const TOptionRow& row : OptionTable()) {
        if (row.DeveloperOnly && !developer)
            continue;
        if (QString::fromLatin1(row.Name).toUpper() == upperName)
            return &row;
    }
    return nullptr;
}

bool IsOneOf(QChar c, const char* characters)
{
    return c.unicode() != 0 && QString::fromLatin1(characters).contains(c);
}

bool AtEnd()
{
    return TokenCurrentChar().unicode() == 0;
}

// True when a string argument follows (not the end, an option or an ending character).
bool StringArgumentFollows()
{
    SkipSeparators();
    return !AtEnd() && !IsOneOf(TokenCurrentChar(), "/-;:<>\\|");
}

class TCommandLineParser
{
public:
    explicit TCommandLineParser(const TCommandLineHelp& openHelp) : FOpenHelp(openHelp) {}

    TCommandLineOptions Parse()
    {
        while (!FStop) {
            const bool hidden = std::exchange(FHideNextFile, false);
            SkipSeparators();
            const QChar c = TokenCurrentChar();
            if (c.unicode() == 0 || c == QLatin1Char(';'))
                break;
            if (IsOneOf(c, ":<>\\|")) {
                Error(QStringLiteral("Unexpected character \"%1\" on command line").arg(c), 0);
                break;
            }
            if (c == QLatin1Char('/') || c == QLatin1Char('-')) {
                TokenNextChar();
                Option(ReadIdentifierUpper());
            } else {
                FOptions.Action = true;
                FOptions.Open = true;
                FileArgument(ReadStringToken(), hidden);
            }
        }
        if (FOptions.Action && !FOptions.ErrorShown && FOptions.Read && FOptions.Open)
            Error(QStringLiteral("/READ and /OPEN command line options cannot be used together"), 0);
        FOptions.FrozenThreadTimeoutSeconds = kFrozenThreadTimeoutSeconds;
        return FOptions;
    }

private:
    const TCommandLineHelp& FOpenHelp;
    TCommandLineOptions FOptions;
    bool FStop = false;
    bool FHideNextFile = false; // a bare token right after an empty pass phrase may be the phrase

    void Error(const QString& text, int helpContext)
    {
        LogStartupError(QStringLiteral("Command-line error: %1").arg(text));
        if (!FOptions.ErrorShown) {
            FOptions.ErrorShown = true;
            ShowCommandLineError(text, helpContext);
        }
        FStop = true;
    }

    void Option(const QString& name)
    {
        LogStartup(QStringLiteral("  Command line parameter: \"/%1\"").arg(name));
        const TOptionRow* row = FindOption(name, FOptions.Developer);
        if (!row) {
            Error(TranslateText(QStringLiteral("Unknown command option"), kUnknownOptionStringId) +
                      QStringLiteral(" : /") + name,
                  kUnknownOptionHelpContext);
            return;
        }
        if (Action(row->Kind))
            FOptions.Action = true;
        Apply(*row, name);
    }

    static bool Action(TOptionKind kind)
    {
        switch (kind) {
        case TOptionKind::Read:
        case TOptionKind::Open:
        case TOptionKind::Save:
        case TOptionKind::SaveAsPDF:
        case TOptionKind::Export:
        case TOptionKind::Stop:
        case TOptionKind::Reuse:
        case TOptionKind::Password:
        case TOptionKind::Defaults:
        case TOptionKind::NPS:
        case TOptionKind::Start:
        case TOptionKind::Minimize:
        case TOptionKind::TileHoriz:
        case TOptionKind::TileVert:
        case TOptionKind::Exit:
            return true;
        default:
            return false;
        }
    }

    QString OptionalString()
    {
        return StringArgumentFollows() ? ReadStringToken() : QString();
    }

    void Apply(const TOptionRow& row, const QString& name)
    {
        TCommandLineOptions& o = FOptions;
        switch (row.Kind) {
        case TOptionKind::Help:
            o.Help = true;
            if (FOpenHelp)
                FOpenHelp();
            break;
        case TOptionKind::Grevim: o.Developer = true; break;
        case TOptionKind::Accepted: break;
        case TOptionKind::SkipString: OptionalString(); break;
        case TOptionKind::Kiosk: o.Kiosk = true; break;
        case TOptionKind::Auto: o.Auto = true; break;
        case TOptionKind::Read: o.Read = true; break;
        case TOptionKind::Open: OpenOption(); break;
        case TOptionKind::Save: o.Save = true; o.SaveName = OptionalString(); break;
        case TOptionKind::SaveAsPDF: o.SaveAsPDF = true; break;
        case TOptionKind::Export: o.Export = true; o.ExportName = OptionalString(); break;
        case TOptionKind::Stop: o.Stop = true; break;
        case TOptionKind::Reuse: o.Reuse = true; break;
        case TOptionKind::Password:
            o.Password = ReadNextToken();
            FHideNextFile = o.Password.isEmpty();
            break;
        case TOptionKind::Defaults: o.Defaults = true; break;
        case TOptionKind::NPS: o.NPS = true; o.NPSName = ReadNextToken(); break;
        case TOptionKind::Start: o.Start = true; break;
        case TOptionKind::Minimize: o.Minimize = true; break;
        case TOptionKind::TileHoriz: o.TileHoriz = true; break;
        case TOptionKind::TileVert: o.TileVert = true; break;
        case TOptionKind::Exit: o.Exit = true; break;
        case TOptionKind::ForceRead:
            o.ForceRead = ReadNumberToken();
            LogStartupAlert(QStringLiteral("Command-line option specified to force logger read (%1)").arg(o.ForceRead));
            break;
        case TOptionKind::ReadBlockSize: o.ReadBlockSize = ReadNumberToken(); break;
        case TOptionKind::WriteBlockSize: o.WriteBlockSize = ReadNumberToken(); break;
        case TOptionKind::DebugPrint: o.DebugPrint = true; break;
        case TOptionKind::DebugEmail: o.DebugEmail = true; break;
        case TOptionKind::NoDebugSnag: o.NoDebugSnag = true; break;
        case TOptionKind::IgnoreOrvoCRC: o.IgnoreOrvoCRC = true; break;
        case TOptionKind::OrvoBoundary: o.OrvoIgnoreMemoryBoundaryCases = true; break;
        case TOptionKind::DebugChannel: DebugChannel(name); break;
        }
    }

    void DebugChannel(const QString& name)
    {
        TCommandLineOptions& o = FOptions;
        if (name == QStringLiteral("DEBUGPARAMETERSDIALOG"))
            o.DebugParametersDialog = true;
        else if (name == QStringLiteral("DEBUGNPS"))
            o.DebugNPS = true;
        else if (name == QStringLiteral("DEBUGCHARACTER"))
            o.DebugCharacter = true;
        else if (name == QStringLiteral("DEBUGPACKET"))
            o.DebugPacket = true;
        else if (name == QStringLiteral("DEBUGCOMMAND"))
            o.DebugCommand = true;
        else if (name == QStringLiteral("DEBUGGRAPHICS"))
            o.DebugGraphics = true;
    }

    void OpenOption()
    {
        FOptions.Open = true;
        if (!StringArgumentFollows()) {
            Error(QStringLiteral("/OPEN command line option must be followed by a filename"), 0);
            return;
        }
        FileArgument(ReadStringToken(), false);
    }

    void FileArgument(const QString& token, bool hidden)
    {
        if (token.isEmpty()) {
            Error(QStringLiteral("Filename expected"), 0);
            return;
        }
        if (HasWildcards(token)) {
            Mask(token, hidden);
            return;
        }
        const QString name = AddDefaultExtension(token, QStringLiteral(".kv"));
        const QString shown = hidden ? kHiddenArgument : name;
        const QFileInfo info(name);
        if (!info.isFile()) {
            Error(QStringLiteral("File not found: \"%1\"").arg(shown), 0);
            return;
        }
        FOptions.OpenList << info.absoluteFilePath();
        LogStartup(QStringLiteral("  Command line file parameter: \"%1\"").arg(shown));
    }

    void Mask(const QString& token, bool hidden)
    {
        const QFileInfo full(QDir::current().absoluteFilePath(token));
        const QDir folder = full.absoluteDir();
        const QStringList names =
            folder.entryList({full.fileName()}, QDir::Files, QDir::Name);
        if (names.isEmpty()) {
            Error(QStringLiteral("No files match mask: \"%1\"").arg(hidden ? kHiddenArgument : full.absoluteFilePath()), 0);
            return;
        }
        for (const QString& name : names)
            FOptions.OpenList << folder.absoluteFilePath(name);
    }
};

} // namespace

TCommandLineOptions ParseCommandLineText(const QString& commandLine, const TCommandLineHelp& openHelp)
{
    SetTokenBuffer(commandLine);
    TCommandLineOptions options = TCommandLineParser(openHelp).Parse();
    // The buffer may hold a pass phrase.
    ClearTokenBuffer();
    return options;
}

namespace {

QString QuotedLiteral(QString value)
{
    return QLatin1Char('\'') + value.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// True when the text is one general token of the command-line syntax and nothing more. The blank
// after it ends a complete token; a quote left open runs on through it, as it would through every
// later argument of the command line.
bool IsWholeGeneralToken(const QString& text)
{
    SetTokenBuffer(text + QLatin1Char(' '));
    ReadNextToken();
    const bool whole = TokenCurrentChar() == QLatin1Char(' ') && TokenPosition() == text.size() + 2;
    ClearTokenBuffer();
    return whole;
}

// The value after PASSWORD or NPS arrives whole from the process arguments: it is one literal, so
// "12ab" stays one pass phrase instead of a number and a file name that would reach the log. A value
// the user wrote in the token syntax ("'abc'#33") is kept when it is that syntax from end to end;
// "'abc'4d" is taken literally rather than split into a phrase and a file name.
QString GeneralTokenValue(const QString& value)
{
    const bool quoted = value.startsWith(QLatin1Char('\'')) || value.startsWith(QLatin1Char('"'));
    return quoted && IsWholeGeneralToken(value) ? value : QuotedLiteral(value);
}

// What a value that looks like a switch ("/NPS /PASSWORD phrase": the set name forgotten) or a missing
// value is refused with; taken as the value, it would push the pass phrase into a file name's place.
QString MissingValueText(const QString& option)
{
    if (option.compare(QStringLiteral("NPS"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("/NPS command line option must be followed by a parameter set name");
    return QStringLiteral("/PASSWORD command line option must be followed by the passphrase (a passphrase that starts "
                          "with \"/\" or \"-\" is given as /PASSWORD=phrase or in the environment variable %1)")
        .arg(QLatin1String(kPassPhraseVariable));
}

bool LooksLikeSwitch(const QString& value)
{
    return IsCommandLineOption(value) || IsPasswordOption(value) || IsJoinedPasswordArgument(value);
}

// The pass phrase joined to its option ("/PASSWORD=phrase") becomes the option and its value. A
// value that is missing or looks like a switch leaves `refusal` set.
QStringList NormalisedArguments(const QStringList& arguments, QString& refusal)
{
    static const QRegularExpression option(QStringLiteral("^[-/](PASSWORD|NPS)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList normalised;
    for (qsizetype i = 0; i < arguments.size() && refusal.isEmpty(); ++i) {
        const QString& argument = arguments[i];
        QString value;
        if (i > 0 && IsJoinedPasswordArgument(argument, &value)) {
            normalised << QStringLiteral("/PASSWORD") << GeneralTokenValue(value);
        } else if (i > 0 && IsPasswordOption(argument)) {
            // "--password" is read as "/PASSWORD"; of "/PASSWORD /PASSWORD phrase" the last names
            // the phrase, which would otherwise be taken for a file and shown in its error.
            const bool last = i + 1 >= arguments.size();
            const QString next = last ? QString() : arguments[i + 1];
            if (!last && (IsPasswordOption(next) || IsJoinedPasswordArgument(next)))
                continue;
            if (last || LooksLikeSwitch(next))
                refusal = MissingValueText(QStringLiteral("PASSWORD"));
            else
                normalised << QStringLiteral("/PASSWORD") << GeneralTokenValue(arguments[++i]);
        } else if (i > 0 && option.match(argument).hasMatch()) {
            if (i + 1 >= arguments.size() || LooksLikeSwitch(arguments[i + 1]))
                refusal = MissingValueText(argument.mid(1));
            else
                normalised << argument << GeneralTokenValue(arguments[++i]);
        } else {
            normalised << argument;
        }
    }
    return normalised;
}

// Takes the pass phrase out of the environment: no program started later inherits it, and no
// environment token of a text ("%%NAME%%" in user data, file names, e-mails) can reach it. Its
// bytes are wiped where they stood, so that a dump of the process holds them no longer either.
QString TakePassPhraseFromEnvironment()
{
    char* value = std::getenv(kPassPhraseVariable);
    if (value == nullptr)
        return {};
    QString phrase = QString::fromLocal8Bit(value);
    std::memset(value, 0, std::strlen(value));
    qunsetenv(kPassPhraseVariable);
    return phrase;
}

} // namespace

QString FirstUnknownCommandLineOption(const QStringList& arguments)
{
    bool developer = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!argument.isEmpty() && QStringLiteral(";:<>\\|").contains(argument.front()))
            break;
        if (IsPasswordOption(argument)) {
            ++i; // the phrase may look like a switch
            continue;
        }
        QString name;
        if (IsJoinedPasswordArgument(argument) || !IsCommandLineOption(argument, &name))
            continue;
        developer = developer || name == QStringLiteral("GREVIM");
        const TOptionRow* row = FindOption(name, developer);
        if (row == nullptr)
            return QStringLiteral("/") + name;
        // Values that may look like switches ("-5", "/x") are no options of their own.
        if (row->Kind == TOptionKind::NPS || row->Kind == TOptionKind::ForceRead ||
            row->Kind == TOptionKind::ReadBlockSize || row->Kind == TOptionKind::WriteBlockSize)
            ++i;
    }
    return {};
}

TCommandLineOptions ParseCommandLineOptions(const QStringList& arguments, const TCommandLineHelp& openHelp)
{
    QString refusal;
    QString text = CommandLineFromArguments(NormalisedArguments(arguments, refusal));
    TCommandLineOptions options;
    if (refusal.isEmpty()) {
        LoadCommandLineTokensFrom(text);
        options = TCommandLineParser(openHelp).Parse();
        ClearTokenBuffer();
    } else {
        LogStartupError(QStringLiteral("Command-line error: %1").arg(refusal));
        options.ErrorShown = true;
        options.FrozenThreadTimeoutSeconds = kFrozenThreadTimeoutSeconds;
        ShowCommandLineError(refusal, 0);
    }
    text.fill(QChar(0));
    QString fromEnvironment = TakePassPhraseFromEnvironment();
    if (options.Password.isEmpty() && !fromEnvironment.isEmpty()) {
        options.Password = fromEnvironment;
        LogStartup(QStringLiteral("  Pass phrase taken from the environment variable %1")
                       .arg(QLatin1String(kPassPhraseVariable)));
    }
    fromEnvironment.fill(QChar(0));
    return options;
}

} // namespace kvw
