#pragma once

// What the entry reads of the command line before anything else exists: the start-up switches,
// the command line as the start-up log shows it, the bare file names a second start hands on,
// and whether the command line asks for any action.

#include "settings/ProgramState.h"

#include <QString>
#include <QStringList>

namespace kvw {

// Reads the start-up switches of the arguments ODSSetCommandLine was given, switching the debug
// log on or off once "Debug" is known; the diagnostic switches count only together with the
// developer switch. "Settings" as the last argument names no file.
StartupFlags ReadStartupSwitches();

// The command line without the program's name, as the start-up log records it: arguments that
// hold blanks are quoted, and the pass phrase of PASSWORD, joined to it or not, is replaced by
// asterisks.
QString CommandLineLogText(const QStringList& arguments);

// "/PASSWORD=phrase", "/PASSWORD:phrase", "/PASSWORD,phrase", "/PASSWORD'phrase'" and every
// other argument that starts with the option: the option with its value joined to it. The value
// (one leading "=", ":", "," or blank dropped, quotes kept) goes to `value`.
bool IsJoinedPasswordArgument(const QString& argument, QString* value = nullptr);
// True for the option on its own ("/PASSWORD", "-password").
bool IsPasswordOption(const QString& argument);
// After a pass phrase given empty ("/PASSWORD "" phrase"), the next bare argument may well be
// the phrase itself: it is never named in a log, a dialog or a report.
bool HidesFollowingArgument(const QString& passwordValue);

// An argument is an option when it is "-" or "/" followed by a name of letters, digits and
// underscores only; anything else ("/home/me/trip.kvx" included) is a file name or mask.
bool IsCommandLineOption(const QString& argument, QString* name = nullptr);

// The bare file names of the command line (arguments[0] is the program), unchanged; options
// that take an argument skip it. Any option outside the pre-scan's list ends the scan.
QStringList CommandLinePreScan(const QStringList& arguments);

// True when the command line names an action or a file to open.
bool CommandLineNamesAction(const QStringList& arguments);
// True when the command line asks for more than opening files and arranging windows: a save, an
// export, a report, a logger operation or the exit, which a running instance cannot carry out for it.
bool CommandLineActsBeyondOpening(const QStringList& arguments);
// True when the command line asks the program to close once its actions are done.
bool CommandLineHasExit(const QStringList& arguments);

// Where the windows go when the program starts.
enum class TPlatformChoice
{
    AsChosen,     // a display exists, or the platform was chosen explicitly
    Offscreen,    // no display, but actions to run: run them without one
    NeedsDisplay, // no display and nothing to do without one
};
TPlatformChoice ChoosePlatform(bool displayPresent, bool platformChosen, const QStringList& arguments);
// What a start without a display and without actions tells the user; `program` is the name the
// program was started by, so the examples run as typed.
QString NeedsDisplayText(const QString& program);
// A launcher script (scripts/run) sets this variable to its own name for the program's messages.
inline constexpr char kStartedAsVariable[] = "KELVANORIX_STARTED_AS";
// The name the user started the program by: the launcher's, else the first argument as given. The
// variable is taken out of the environment, so that no program started later inherits it.
QString StartedProgramName(const QString& argumentZero);
// What a refused unknown option tells on standard error.
QString UnknownOptionText(const QString& option);

// The file names handed over, made absolute against the folder the second start ran in.
QStringList AbsoluteFileNames(const QStringList& fileNames);

} // namespace kvw
