#include "shell/KVWEntry.h"
#include "shell/KVWGlobalDeclarations.h"
#include "shell/KVWMainProgram.h"

#include "foundation/KVWStartupLog.h"
#include "foundation/ODShell.h"
#include "settings/ProgramState.h"

#include <QApplication>

int main(int argc, char** argv)
{
    kvw::ODSSetCommandLine(argc, argv);
    const kvw::StartupFlags flags = kvw::ReadStartupSwitches();
    const QApplication application(argc, argv);
    int exitCode = 0;
    {
        const kvw::TGlobalObjectsScope globals;
        kvw::GlobalProgramState().Startup = flags;
        exitCode = kvw::RunMainProgram(QApplication::arguments());
    }
    kvw::LogStartup(QStringLiteral("Application exit"));
    return exitCode;
}
