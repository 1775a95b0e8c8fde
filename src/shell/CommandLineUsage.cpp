/*
 * Recognises a request for the list of switches and supplies the text that answers it. Neither
 * function prints or ends the program: the caller tests the arguments with IsUsageRequest and,
 * when it returns true, writes what CommandLineUsageText returns. They share no state, so either
 * can be called at any time, before a display is looked for too.
 */
#include "shell/CommandLineUsage.h"

namespace kvw {

bool IsUsageRequest(const QStringList& arguments)
{
    // Matched whole and with regard to case: "-h" is a request, "-H" is not. "/HELP" is left out
    // on purpose of the list, as it is a switch of its own that opens the help.
    static const QStringList requests = {QStringLiteral("--help"), QStringLiteral("-h"), QStringLiteral("/?"),
                                         QStringLiteral("-?")};
    // Entry 0 is the program's name, so a list holding only that, or nothing, gives false. The
    // position does not matter otherwise: "kelvanorix a.kvx -h" is a request too.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (requests.contains(arguments[i]))
            return true;
    }
    return false;
}

QString CommandLineUsageText()
{
    // The pieces join into one string, so each line needs its own "\n"; the last has one as well.
    // Descriptions start after 23 characters where the switch leaves room, and wrapped ones are
    // indented to match. The order of actions and the exit statuses are carried out elsewhere and
    // must be kept in step with this text by hand.
    return QStringLiteral(
        "Usage: kelvanorix [switches] [file.kvx ...]\n"
        "\n"
        "Carries out the actions asked for in this order:\n"
        "  /MINIMIZE            minimise the main window\n"
        "  /STOP                stop the logger on the COM port of the settings\n"
        "  /READ                read the logger's trip into a data window\n"
        "  /OPEN file           open a data file (also a bare file name; masks such as *.kvx allowed)\n"
        "  /SAVEASPDF           with files to open: write each one's report as a PDF beside it\n"
        "  /SAVE [file]         save the active data window (a name is composed when none is given)\n"
        "  /EXPORT [file]       export the active data window as text\n"
        "  /REUSE               re-use the logger (offers to read and save its trip first)\n"
        "  /NPS name, /DEFAULTS name a parameter set (logged; nothing is loaded)\n"
        "  /START               start the logger\n"
        "  /EXIT                close the program once the actions are done\n"
        "  /TILEHORIZ, /TILEVERT  tile the data windows\n"
        "\n"
        "  /PASSWORD phrase     pass phrase of a protected logger (any local user can read it in the\n"
        "                       process list: a script gives it in KELVANORIX_PASSWORD instead)\n"
        "  /Settings file       use another settings file\n"
        "  /AUTO                start the automatic mode; /Kiosk kiosk mode\n"
        "  /NoSplash, /NoInstallWarning, /AllowMultiple\n"
        "  /HELP                open the help's contents\n"
        "  --help, -h, /?       print these switches and end\n"
        "\n"
        "Switches start with \"/\" or \"-\" and are read without regard to case; \";\" ends the command line.\n"
        "Without a display the actions run without windows: every question takes its default answer,\n"
        "messages go to standard error and the files written are named on standard output.\n"
        "Beside a running Kelvanorix, bare file names are handed over to it; a command line that also\n"
        "saves, exports, writes a report, operates a logger or exits runs its actions itself.\n"
        "\n"
        "With a display every question waits for a click.\n"
        "\n"
        "Exit status: 0 when every action worked; 1 when the command line was refused (an unknown\n"
        "switch, with or without a display) or an action failed (a file that does not open, a save,\n"
        "export or PDF not written, /SAVEASPDF without a file, a logger operation that failed, a pass\n"
        "phrase nobody can enter, files the running Kelvanorix did not take, the settings not saved at\n"
        "exit) or a signal ended the run before its actions were done; 2 when a window was needed and\n"
        "there is no display.\n");
}

} // namespace kvw
