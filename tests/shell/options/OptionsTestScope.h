/*
 * Constructing the scope points registry lookups at an INI file in a temporary directory and swaps
 * the process-wide dialog hooks for counters; its destructor undoes both. A test keeps one scope
 * alive around the dialog and reads the counters. The earlier registry file name is not saved, so
 * scopes must not be nested.
 */
#pragma once

// The options dialog over a data-window stand-in: settings, program state and the "Defaults"
// parameter set put back afterwards, parameter sets in a folder of their own, and the dialog's
// main-window hooks counted.

#include "datawindow/DataWindowTestScope.h"
#include "datawindow/KVWMainFormServices.h"
#include "distribution/QueuedJobs.h"
#include "foundation/ProgramFolders.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"
#include "platform/RegistryValues.h"
#include "shell/options/OptionsForm.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kvw::test {

class OptionsTestScope
{
public:
    // Both copies are taken before the body runs, so they hold the state from before the hooks are
    // replaced.
    OptionsTestScope() : defaults_(DefaultsNamedParameterSet()), hooks_(OptionsDialogHooks())
    {
        QFile values(dir_.path() + "/registry.ini");
        EXPECT_TRUE(values.open(QIODevice::WriteOnly));
        values.write("[HKLM\\Software\\Kelvanorix\\Installation]\nCommonDocuments=" + QFile::encodeName(dir_.path()) +
                     "/shared\n");
        // Closing flushes the buffered text, so the file is complete before lookups are pointed at
        // it.
        values.close();
        SetRegistryValuesFileName(dir_.path() + "/registry.ini");
        EXPECT_TRUE(QDir().mkpath(GetUserNPSFolder()));
        OptionsDialogHooks() = TOptionsDialogHooks{};
        // The hooks capture this object's address, so they must be replaced before its counters go
        // away.
        OptionsDialogHooks().UpdateCOMPortPanel = [this] { ++COMPanelUpdates; };
        OptionsDialogHooks().ReinitialiseToolbars = [this] { ++ToolbarReinitialisations; };
        OptionsDialogHooks().TranslateMainForm = [this] { ++MainFormTranslations; };
        OptionsDialogHooks().CloseLoggerInterface = [this] { ++LoggerInterfaceCloses; };
    }
    ~OptionsTestScope()
    {
        SMTPEmailJobQueue().DeleteAllJobs();
        SetKioskMode(false);
        OptionsDialogHooks() = hooks_;
        DefaultsNamedParameterSet() = defaults_;
        SetRegistryValuesFileName({});
    }
    OptionsTestScope(const OptionsTestScope&) = delete;
    OptionsTestScope& operator=(const OptionsTestScope&) = delete;

    QString Folder() const { return dir_.path(); }

    DataWindowTestScope Windows;
    int COMPanelUpdates = 0;
    int ToolbarReinitialisations = 0;
    int MainFormTranslations = 0;
    int LoggerInterfaceCloses = 0;

private:
    // Members outlive the destructor's body, so the directory is removed only after lookups have
    // left its file.
    QTemporaryDir dir_;
    TNamedParameterSet defaults_;
    TOptionsDialogHooks hooks_;
};

} // namespace kvw::test
