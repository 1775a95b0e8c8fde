#pragma once

// The dialog that asks for a logger's pass phrase. It checks the typed phrase before it closes:
// first that it is a valid pass phrase, then through the check callback (which submits it to the
// logger); a failure stays open with its message under the field.

#include <QDialog>

#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kvw {
class TfrPasswordCapsLockWarning;
}

namespace kvw {

// Takes the typed pass phrase; true when it was accepted, else a message for the user.
using TPassPhraseCheck = std::function<bool(const QString& phrase, QString& message)>;

inline constexpr int kPassphraseDialogHelp = 20410;

// The width a window needs for its whole caption in a window manager's title bar.
int CaptionFitWidth(const QWidget& window);

class TSubmitPasswordDialog : public QDialog {
    Q_OBJECT
public:
    // `capsLockOn` reads the keyboard's Caps Lock state for the warning (the system's unless given).
    explicit TSubmitPasswordDialog(QWidget* parent = nullptr, std::function<bool()> capsLockOn = {});

    void SetCheckCallback(TPassPhraseCheck check) { check_ = std::move(check); }
    void SetHelpHandler(std::function<void(int)> help) { help_ = std::move(help); }

    QLineEdit* PassphraseEdit() const { return passphraseEdit_; }
    QPushButton* OKBtn() const { return okButton_; }
    QPushButton* CancelBtn() const { return cancelButton_; }
    QFrame* PasswordDialogMessagePanel() const { return messagePanel_; }
    TfrPasswordCapsLockWarning* PasswordCapsLockWarningFrame() const { return capsLockWarning_; }
    QString MessageText() const { return message_; }

    void ShowMessage(const QString& text);
    void HideMessage();

    // The OK path of the close query: false keeps the dialog open.
    bool FormCloseQuery();

public Q_SLOTS:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PassphraseEditChange();
    void ShowElidedMessage();

    QLineEdit* passphraseEdit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QPushButton* helpButton_;
    QFrame* messagePanel_;
    QLabel* messageLabel_;
    TfrPasswordCapsLockWarning* capsLockWarning_;
    QString message_;
    TPassPhraseCheck check_;
    std::function<void(int)> help_;
};

}  // namespace kvw
