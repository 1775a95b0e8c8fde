/*
 * Lets a data-file test drive code that talks to the shell and the data window, then inspect what
 * that code asked for. The fakes store calls in public members instead of acting on them. The
 * scope registers its own shell for as long as it lives, so log lines, recent files and save
 * dialogs sent to the registered shell end up in that shell's lists.
 */
#pragma once

// Saves every program-wide setting and state a data-file test touches and puts them back after it,
// with a British English locale, and installs a fake shell and a scripted presenter.

#include "datafiles/KV6DataFileHost.h"
#include "foundation/ProgramFolders.h"
#include "support/ScopedLocale.h"
#include "foundation/ScriptedPresenter.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "settings/ProgramSettings.h"
#include "settings/ProgramState.h"

#include <QStringList>

#include <vector>

namespace kvw::test {

class TFakeDataFileShell : public IKV6DataFileShell {
public:
    void LogEventSuccess(const QString& text) override { Successes << text; }
    void LogEventError(const QString& text) override { Errors << text; }
    void AddToRecentFiles(const QString& fileName) override { RecentFiles << fileName; }
    bool DoSaveFileDialog(const TSaveFileDialogRequest& request, QString& fileName) override
    {
        // The request is kept even when the dialog is then cancelled, so a test can check what was
        // offered. A cancel also empties fileName, because ChosenFile is assigned before the
        // result is decided.
        Dialogs.push_back(request);
        fileName = ChosenFile;
        return !ChosenFile.isEmpty();
    }

    QStringList Successes, Errors, RecentFiles;
    std::vector<TSaveFileDialogRequest> Dialogs;
    QString ChosenFile;  // empty: the dialog is cancelled
};

class TFakeDataFileWindow : public IKV6DataFileWindow {
public:
    TKV6LoggerDataSet& DataSet() override { return Data; }
    void SetDataSetHeldInFile() override { HeldInFile = true; }
    void UpdateChildDatasetInformation() override { Calls << QStringLiteral("information"); }
    void UpdateChildCaption() override { Calls << QStringLiteral("caption"); }
    void RefreshChildViews() override { Calls << QStringLiteral("views"); }

    TKV6LoggerDataSet Data;
    bool HeldInFile = false;
    QStringList Calls;
};

class DataFilesTestScope {
public:
    // The initialisers only copy the current settings, state and folders; nothing is reset to
    // defaults, so a test must set the values it depends on.
    DataFilesTestScope()
        : locale_(QLocale(QLocale::English, QLocale::UnitedKingdom)), settings_(GlobalSettings()),
          state_(GlobalProgramState()), folders_(ProgramFolderOptions())
    {
        SetDataFileShell(&Shell);
    }
    ~DataFilesTestScope()
    {
        // The pointer is cleared while Shell still exists, since members are destroyed only after
        // this body has run.
        SetDataFileShell(nullptr);
        GlobalSettings() = settings_;
        GlobalProgramState() = state_;
        ProgramFolderOptions() = folders_;
    }
    DataFilesTestScope(const DataFilesTestScope&) = delete;
    DataFilesTestScope& operator=(const DataFilesTestScope&) = delete;

    TFakeDataFileShell Shell;
    TScriptedPresenter Presenter;

private:
    ScopedLocale locale_;
    ProgramSettings settings_;
    ProgramState state_;
    TProgramFolderOptions folders_;
};

}  // namespace kvw::test
