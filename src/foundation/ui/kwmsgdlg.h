#pragma once

// The message form: icon, word-wrapped text and a centred row of buttons, laid out in dialog
// units of the dialog font; optionally a check box under the text (the check-box dialogs).

#include "foundation/UserInterfacePresenter.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace kvw {

// The least width of a window whose title bar shows its whole title: the title as the desktop shows
// it (the platform puts the program's name after it) and room for the window manager's buttons.
int WindowTitleWidth(const QString& title);

class TMessageForm : public QDialog {
    Q_OBJECT
public:
    explicit TMessageForm(const TMessageRequest& request, QWidget* parent = nullptr);

    // Called with the help context when Help is clicked; the dialog stays open.
    void SetHelpHandler(std::function<void(int32_t)> handler) { FHelpHandler = std::move(handler); }
    bool CheckBoxChecked() const;
    QPushButton* Button(TMsgDlgBtn button) const { return FButtons[button]; }
    QLabel* MessageLabel() const { return FMessage; }
    QCheckBox* CheckBox() const { return FCheckBox; }

    static QFont DialogFont();
    static QString ButtonCaption(TMsgDlgBtn button);

    // Closing the form answers Cancel; Escape answers with the request's escape button, else
    // Cancel where there is a Cancel button.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildLayout(const TMessageRequest& request);
    void ButtonClicked(TMsgDlgBtn button);

    int32_t FHelpContext;
    std::optional<TMsgDlgBtn> FEscapeButton;
    std::function<void(int32_t)> FHelpHandler;
    QLabel* FIcon = nullptr;
    QLabel* FMessage = nullptr;
    QCheckBox* FCheckBox = nullptr;
    QPushButton* FButtons[kMsgDlgBtnCount] = {};
};

// The text as the form shows it: CR LF and lone CR become line breaks.
QString MessageDisplayText(const QString& text);

}  // namespace kvw
