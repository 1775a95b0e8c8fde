#include "foundation/KVWStartupLog.h"
#include "foundation/ODShell.h"
#include "settings/ProgramState.h"
#include "shell/DeferredIcon.h"
#include "shell/ExceptionReports.h"
#include "shell/FreezeWatchdog.h"
#include "shell/KVWEntry.h"
#include "shell/KVWGlobalDeclarations.h"
#include "shell/KVWMainProgram.h"
#include "shell/NameBytes.h"
#include "shell/SendDiagnosticsReportDialog.h"

#include <QApplication>
#include <cstdio>

namespace {

constexpr int kNeedsDisplayExitCode = 2;
constexpr int kRefusedNameExitCode = 1;

// Without a display the program can still run its command-line actions on the offscreen platform.
bool PlatformReady(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const bool display =
        !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    bool chosen = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    for (const QString& argument : arguments)
        chosen = chosen || argument == QStringLiteral("-platform");
    switch (kvw::ChoosePlatform(display, chosen, arguments)) {
    case kvw::TPlatformChoice::AsChosen:
        return true;
    case kvw::TPlatformChoice::Offscreen:
        qputenv("QT_QPA_PLATFORM", "offscreen");
        std::fputs(
            "No display: running the command-line actions without windows; /EXIT or Ctrl+C ends the run.\n",
            stderr);
        return true;
    case kvw::TPlatformChoice::NeedsDisplay:
        std::fputs(kvw::NeedsDisplayText().toLocal8Bit().constData(), stderr);
        return false;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (const QString refusal = kvw::UnrepresentableNameTextOfProcess(argc, argv); !refusal.isEmpty()) {
        std::fputs((refusal + QLatin1Char('\n')).toUtf8().constData(), stderr);
        return kRefusedNameExitCode;
    }
    if (!PlatformReady(argc, argv))
        return kNeedsDisplayExitCode;
    kvw::ODSSetCommandLine(argc, argv);
    const kvw::StartupFlags flags = kvw::ReadStartupSwitches();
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
