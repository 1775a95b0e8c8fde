#pragma once

// The parser of the command line: every option and file into one set of flags and lists, which
// the initialisation then acts on in a fixed order.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace kvw {

struct TCommandLineOptions
{
    bool Action = false;      // any action option or file was given
    bool ErrorShown = false;  // the first command-line error of this run was shown
    bool ActionFailed = false;  // a command-line action of this run failed
    bool Developer = false;   // the developer switch came before
    bool Help = false;
    bool Kiosk = false;
    bool Auto = false;
    bool Read = false;
    bool Open = false;
    bool Save = false;
    bool SaveAsPDF = false;
    bool Export = false;
    bool Stop = false;
    bool Reuse = false;
    bool Defaults = false;
    bool NPS = false;
    bool Start = false;
    bool Minimize = false;
    bool TileHoriz = false;
    bool TileVert = false;
    bool Exit = false;
    bool DebugPrint = false;
    bool DebugEmail = false;
    bool NoDebugSnag = false;
    bool IgnoreOrvoCRC = false;
    bool OrvoIgnoreMemoryBoundaryCases = false;
    // Debug channels switched on by the parser (the main window's boxes of those names).
    bool DebugParametersDialog = false;
    bool DebugNPS = false;
    bool DebugCharacter = false;
    bool DebugPacket = false;
    bool DebugCommand = false;
    bool DebugGraphics = false;
    QStringList OpenList;  // full names of the files to open, in command-line order
    QString SaveName;
    QString ExportName;
    QString Password;      // never logged
    QString NPSName;
    std::int32_t ForceRead = 0;
    std::int32_t ReadBlockSize = 0;
    std::int32_t WriteBlockSize = 0;
    int FrozenThreadTimeoutSeconds = 0;
};

// Opens the help's contents; called where "HELP" stands, so the help opens before the error of a
// later option is shown, and not at all when an earlier error ended the line.
using TCommandLineHelp = std::function<void()>;

// Parses a command line given without the program's name. Errors go to the command-line error
// dialog (only the first of a run is shown) and end the parse; every option is logged.
TCommandLineOptions ParseCommandLineText(const QString& commandLine, const TCommandLineHelp& openHelp = {});

// A script may give the pass phrase in this environment variable instead of "PASSWORD", which
// every local user can read in the process list. "PASSWORD" on the command line wins.
inline constexpr char kPassPhraseVariable[] = "KELVANORIX_PASSWORD";

// The first option the parser does not know ("/FROB"), read from the arguments alone (arguments[0]
// is the program): it lets a start without a display refuse it by name before any window exists.
// Empty when every option is known.
QString FirstUnknownCommandLineOption(const QStringList& arguments);

// Parses the process's command line (arguments[0] is the program), and takes the pass phrase out of
// the environment variable above.
TCommandLineOptions ParseCommandLineOptions(const QStringList& arguments, const TCommandLineHelp& openHelp = {});

} // namespace kvw
