#pragma once

// The presenter of the desktop program: message forms, the system beep, the main window's
// information panel and the progress window.

#include "foundation/UserInterfacePresenter.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace kvw {

class TfrmNonModalProgress;
class TMessageForm;

class TQtUserInterfacePresenter : public IUserInterfacePresenter {
public:
    TQtUserInterfacePresenter();
    ~TQtUserInterfacePresenter() override;

    TMessageAnswer ShowMessage(const TMessageRequest& request) override;
    void Beep() override;
    void ShowInformationPanelMessage(const QString& text) override;
    int TextWidth(const QString& text) override;
    IProgressWindow* ProgressWindow() override;

    // Wiring done by the shell.
    void SetMainWindow(QWidget* mainWindow);
    void SetInformationPanel(std::function<void(const QString&)> panel) { FInformationPanel = std::move(panel); }
    void SetHelpHandler(std::function<void(int32_t)> help) { FHelpHandler = std::move(help); }
    // Called with each form just before it runs (tests click through it).
    void SetFormShownHook(std::function<void(TMessageForm&)> hook) { FFormShown = std::move(hook); }

    TfrmNonModalProgress* ProgressForm() const { return FProgress.get(); }

private:
    QPointer<QWidget> FMainWindow;
    std::function<void(const QString&)> FInformationPanel;
    std::function<void(int32_t)> FHelpHandler;
    std::function<void(TMessageForm&)> FFormShown;
    std::unique_ptr<TfrmNonModalProgress> FProgress;
};

}  // namespace kvw
