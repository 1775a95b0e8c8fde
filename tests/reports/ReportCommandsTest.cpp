/*
 * Runs the report commands inside a complete main window and reads the resulting PDFs back as
 * text. MainWindowFixture creates the forms, gives the data window host its MDI area, binds the
 * commands and then opens one data window with a trip. One test goes through the File menu action
 * and its modal dialog, the other calls the data window directly and also checks the error shown
 * for a bad path.
 */
#include "shell/ApplicationForms.h"
#include "support/TestSupport.h"
#include "shell/KVWMainActions.h"
#include "shell/commands/CommandBinders.h"

#include "ReportTestSupport.h"
#include "datawindow/KV6DataWindowHost.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "foundation/ScriptedPresenter.h"
#include "foundation/ui/KV6ProgressForm.h"
#include "controls/FileChooser.h"
#include "support/TestPaths.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace kvw {
namespace {

using test::PdfText;
using test::ReportSettingsScope;
using test::ReportTripWindow;

// The program's forms and commands, with a data window holding a trip.
struct MainWindowFixture
{
    ReportSettingsScope scope;
    TScriptedPresenter presenter;
    // Declared before the forms, which are given its address, so it is destroyed after them.
    TfrmNonModalProgress progress;
    TApplicationForms forms;
    TKV6MDIChildDataForm* window = nullptr;

    MainWindowFixture()
    {
        CreateApplicationForms(forms, &progress);
        DataWindowHost().MDIArea = forms.MainForm->MDIArea();
        BindAllCommands({forms.MainForm->Actions(), *forms.MainForm, forms});
        forms.MainForm->resize(1200, 800);
        forms.MainForm->show();
        window = CreateKV6MDIChildDataForm();
        // The trip is taken from a temporary ReportTripWindow that is gone after this statement.
        // The views are refreshed afterwards so that they show the new data.
        window->DataSet() = ReportTripWindow().dataSet;
        window->RefreshChildViews();
    }
    ~MainWindowFixture()
    {
        for (TKV6MDIChildDataForm* w : KV6DataWindows())
            w->DiscardChild();
        // Qt carries out deleteLater() only when the deferred delete events are delivered. No
        // event loop runs here, so they are sent by hand while the main form and its MDI area
        // still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The area belongs to the main form, which is destroyed right after this body; the host
        // must not keep the pointer.
        DataWindowHost().MDIArea = nullptr;
        SetFileChooser({});
    }
    TKVWMainActions& Actions() { return forms.MainForm->Actions(); }
};

TEST(ReportCommands, SaveToPdfFromTheFileMenuWritesTheActiveWindowsReport)
{
    MainWindowFixture f;
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/From the menu.pdf");
    SetFileChooser([file](const TFileDialogRequest&, QStringList& chosen) {
        chosen = {file};
        return true;
    });
    f.Actions().UpdateCommandStates();
    QAction* save = f.Actions().Action(QStringLiteral("SaveToPDF"));
    ASSERT_TRUE(save->isVisible());
    ASSERT_TRUE(save->isEnabled());
    EXPECT_TRUE(f.Actions().Action(QStringLiteral("Print"))->isEnabled());
    // Queued before trigger(), which returns only once the dialog has closed. Both pictures have
    // to be taken before the click, while the dialog is still open.
    QTimer::singleShot(0, [&f] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        f.forms.MainForm->grab().save(kvw::test::ArtefactPath(QStringLiteral("reports/main-window.png")));
        dialog->grab().save(kvw::test::ArtefactPath(QStringLiteral("reports/save-to-pdf-dialog.png")));
        dialog->findChild<QPushButton*>(QStringLiteral("PrintButton"))->click();
    });
    save->trigger();
    const QString text = PdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("Logger OV-004711")));
    EXPECT_TRUE(text.contains(QStringLiteral("Summary")));
    EXPECT_TRUE(text.contains(QStringLiteral("Statistics")));
}

TEST(ReportCommands, DataWindowSavesItsReportThroughTheReports)
{
    MainWindowFixture f;
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/window.pdf");
    EXPECT_TRUE(f.window->SaveChildPDFReportToFile(file));
    EXPECT_TRUE(PdfText(file).contains(QStringLiteral("Graph")));
    // The folder "missing" does not exist, so the file cannot be created. The call must return
    // false and leave its message with the scripted presenter, which records it instead of opening
    // a box.
    EXPECT_FALSE(f.window->SaveChildPDFReportToFile(folder.path() + QStringLiteral("/missing/window.pdf")));
    ASSERT_FALSE(f.presenter.Requests.empty());
    EXPECT_TRUE(f.presenter.Requests.back().Text.startsWith(QStringLiteral("Unable to save PDF report file")));
}

} // namespace
} // namespace kvw
