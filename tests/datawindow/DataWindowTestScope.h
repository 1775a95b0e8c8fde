#pragma once

// A main-window stand-in for data-window tests: an MDI area installed as the host's, a scripted
// presenter answering the dialogs, the program's data-window services, and every program-wide
// setting put back afterwards, under a British English locale.

#include "datawindow/KV6DataWindowDialogs.h"
#include "datawindow/KV6DataWindowHost.h"
#include "datawindow/KV6FileDialogs.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "datawindow/KV6PreviousFilesListRoutines.h"
#include "foundation/ScriptedPresenter.h"
#include "settings/ProgramSettings.h"
#include "settings/ProgramState.h"
#include "support/ScopedLocale.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>

namespace kvw::test {

class DataWindowTestScope {
public:
    DataWindowTestScope()
        : locale_(QLocale(QLocale::English, QLocale::UnitedKingdom)), settings_(GlobalSettings()),
          state_(GlobalProgramState()), host_(DataWindowHost())
    {
        Area.resize(1200, 800);
        DataWindowHost() = TKV6DataWindowHost{};
        DataWindowHost().MDIArea = &Area;
        PreviousFilesList().Clear();
        InstallDataWindowServices();
    }
    ~DataWindowTestScope()
    {
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->DiscardChild();
        FlushDeletes();
        UninstallDataWindowServices();
        SetFileChooser(nullptr);
        PreviousFilesList().Clear();
        DataWindowHost() = host_;
        GlobalSettings() = settings_;
        GlobalProgramState() = state_;
    }
    DataWindowTestScope(const DataWindowTestScope&) = delete;
    DataWindowTestScope& operator=(const DataWindowTestScope&) = delete;

    // Windows closed with Qt's delete-on-close go away once their deferred deletes run.
    static void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Texts of the dialogs shown so far, CR line breaks as composed.
    QStringList DialogTexts() const
    {
        QStringList texts;
        for (const TMessageRequest& request : Presenter.Requests)
            texts << request.Text;
        return texts;
    }

    TScriptedPresenter Presenter;
    QMdiArea Area;

private:
    ScopedLocale locale_;
    ProgramSettings settings_;
    ProgramState state_;
    TKV6DataWindowHost host_;
};

}  // namespace kvw::test
