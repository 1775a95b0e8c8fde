#include "foundation/KVWStartupLog.h"
#include "foundation/ODShell.h"
#include "settings/ProgramState.h"
#include "shell/DeferredIcon.h"
#include "shell/ExceptionReports.h"
#include "shell/FreezeWatchdog.h"
#include "shell/KV6CommandLineLoadParameters.h"
#include "shell/KVWEntry.h"
#include "shell/KVWGlobalDeclarations.h"
#include "shell/CommandLineUsage.h"
#include "shell/KVWMainProgram.h"
#include "shell/NameBytes.h"
#include "shell/SendDiagnosticsReportDialog.h"

#include <QApplication>
#include <cstdio>
#include <optional>

namespace {

constexpr int kNeedsDisplayExitCode = 2;
constexpr int kRefusedCommandLineExitCode = 1;

// Without a display the program can still run its command-line actions on the offscreen platform.
QStringList Arguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Empty when the program goes on; otherwise the status it ends with before any window exists.
std::optional<int> PreparePlatform(const QStringList& arguments)
{
    const QString program = kvw::StartedProgramName(arguments.value(0));
    const bool display =
        !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    bool chosen = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    for (const QString& argument : arguments)
        chosen = chosen || argument == QStringLiteral("-platform");
    switch (kvw::ChoosePlatform(display, chosen, arguments)) {
    case kvw::TPlatformChoice::AsChosen:
        return std::nullopt;
    case kvw::TPlatformChoice::Offscreen:
        qputenv("QT_QPA_PLATFORM", "offscreen");
        std::fputs(
            "No display: running the command-line actions without windows; /EXIT or Ctrl+C ends the run.\n",
            stderr);
        return std::nullopt;
    case kvw::TPlatformChoice::NeedsDisplay:
        break;
    }
    // A switch the program does not know is the script's mistake, not a lack of a display.
    if (const QString unknown = kvw::FirstUnknownCommandLineOption(arguments); !unknown.isEmpty()) {
        std::fputs(kvw::UnknownOptionText(unknown).toLocal8Bit().constData(), stderr);
        return kRefusedCommandLineExitCode;
    }
    std::fputs(kvw::NeedsDisplayText(program).toLocal8Bit().constData(), stderr);
    return kNeedsDisplayExitCode;
}

QtMessageHandler gPreviousMessageHandler = nullptr;

// The offscreen platform warns of every window feature it lacks ("This plugin does not support
// propagateSizeHints()"), and a session without a runtime folder (cron, ssh) hears that Qt chose
// one: noise to a script that reads standard error for what went wrong.
void DropOffscreenPlatformNoise(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QStringLiteral("This plugin does not support")) ||
        message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (gPreviousMessageHandler)
        gPreviousMessageHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    if (kvw::IsUsageRequest(Arguments(argc, argv))) {
        std::fputs(kvw::CommandLineUsageText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (const QString refusal = kvw::UnrepresentableNameTextOfProcess(argc, argv); !refusal.isEmpty()) {
        std::fputs((refusal + QLatin1Char('\n')).toUtf8().constData(), stderr);
        return kRefusedCommandLineExitCode;
    }
    if (const std::optional<int> ended = PreparePlatform(Arguments(argc, argv)))
        return *ended;
    kvw::ODSSetCommandLine(argc, argv);
    const kvw::StartupFlags flags = kvw::ReadStartupSwitches();
    // Before the application object: the platform plugin and its paths speak while it is made.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        gPreviousMessageHandler = qInstallMessageHandler(DropOffscreenPlatformNoise);
    kvw::TExceptionReportingApplication application(argc, argv);
    kvw::DeferUnshownStandardIcons();
    // The desktop finds the entry, and with it the icon, by this name; the theme's icon comes first.
    QGuiApplication::setDesktopFileName(QStringLiteral("kelvanorix"));
    QApplication::setWindowIcon(
        kvw::DeferredIcon(QStringLiteral(":/kvw/icons/kelvanorix.svg"), QStringLiteral("kelvanorix")));
    kvw::InstallExceptionReporting();
    kvw::InstallFreezeDetection();
    int exitCode = 0;
    {
        const kvw::TGlobalObjectsScope globals;
        kvw::GlobalProgramState().Startup = flags;
        exitCode = kvw::RunMainProgram(QApplication::arguments());
    }
    kvw::UninstallFreezeDetection();
    kvw::LogStartup(QStringLiteral("Application exit"));
    return exitCode;
}
