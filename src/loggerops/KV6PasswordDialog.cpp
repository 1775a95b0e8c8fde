/*
 * Builds a modal pass phrase prompt that closes with success only once the typed phrase has passed
 * its checks. The OK button and the Enter key both arrive at accept, which asks FormCloseQuery;
 * that validates the text, then runs the callback if one is set, and shows any failure in the
 * message panel. The full message is kept in message_, while the label carries a shortened copy
 * that is recomputed on resize. Editing the phrase or showing the dialog again removes the
 * message. The callback and the help handler are optional and should be set before the dialog is
 * shown.
 */
#include "loggerops/KV6PasswordDialog.h"

#include "foundation/ui/KVWTranslationForms.h"
#include "loggercomms/KV6PassPhraseRoutines.h"
#include "controls/PasswordCapsLockWarning.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace kvw {

namespace {
constexpr int kMinimumWidth = 320;
}  // namespace

// The child widgets are created in the order the header declares them. The label takes the message
// panel as its parent, so the panel must stay declared before it.
TSubmitPasswordDialog::TSubmitPasswordDialog(QWidget* parent, std::function<bool()> capsLockOn)
    : QDialog(parent, Qt::Tool),
      passphraseEdit_(new QLineEdit(this)),
      okButton_(new QPushButton(QStringLiteral("&OK"), this)),
      cancelButton_(new QPushButton(QStringLiteral("&Cancel"), this)),
      helpButton_(new QPushButton(QStringLiteral("&Help"), this)),
      messagePanel_(new QFrame(this)),
      messageLabel_(new QLabel(messagePanel_)),
      capsLockWarning_(new TfrPasswordCapsLockWarning(this, std::move(capsLockOn)))
{
    setObjectName(QStringLiteral("SubmitPasswordDialog"));
    setWindowTitle(QStringLiteral("Enter Logger Passphrase"));
    setProperty("helpContext", kPassphraseDialogHelp);
    passphraseEdit_->setObjectName(QStringLiteral("PassphraseEdit"));
    passphraseEdit_->setEchoMode(QLineEdit::Password);
    okButton_->setObjectName(QStringLiteral("OKBtn"));
    okButton_->setDefault(true);
    cancelButton_->setObjectName(QStringLiteral("CancelBtn"));
    helpButton_->setObjectName(QStringLiteral("HelpBtn"));
    // With auto-default on, Help or Cancel would become the default button on gaining the focus,
    // and OK would lose that place.
    helpButton_->setAutoDefault(false);
    cancelButton_->setAutoDefault(false);
    messagePanel_->setObjectName(QStringLiteral("PasswordDialogMessagePanel"));
    messagePanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    messageLabel_->setObjectName(QStringLiteral("PasswordDialogMessageLabel"));
    capsLockWarning_->setObjectName(QStringLiteral("PasswordCapsLockWarningFrame"));
    auto* panelLayout = new QHBoxLayout(messagePanel_);
    panelLayout->setContentsMargins(4, 2, 4, 2);
    panelLayout->addWidget(messageLabel_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(helpButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(passphraseEdit_);
    layout->addWidget(messagePanel_);
    layout->addWidget(capsLockWarning_);
    layout->addLayout(buttons);
    messagePanel_->hide();
    setMinimumWidth(kMinimumWidth);

    connect(okButton_, &QPushButton::clicked, this, &TSubmitPasswordDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &TSubmitPasswordDialog::reject);
    // The handler is looked up at the click, so it may be set after construction; without one the
    // button does nothing.
    connect(helpButton_, &QPushButton::clicked, this, [this] {
        if (help_)
            help_(kPassphraseDialogHelp);
    });
    // A message concerns the text that was checked, so the first edit afterwards removes it.
    connect(passphraseEdit_, &QLineEdit::textChanged, this, &TSubmitPasswordDialog::PassphraseEditChange);
}

void TSubmitPasswordDialog::ShowMessage(const QString& text)
{
    // Stored whole before it is shortened for display, so that a wider window can later show more
    // of it.
    message_ = text;
    messagePanel_->show();
    ShowElidedMessage();
}

void TSubmitPasswordDialog::HideMessage()
{
    message_.clear();
    messageLabel_->clear();
    messagePanel_->hide();
}

void TSubmitPasswordDialog::ShowElidedMessage()
{
    // The 8 matches the layout's left and right margins of 4 each. A panel 300 wide leaves 292 for
    // the text; one 30 wide would leave 22, so the floor of 40 applies, which also covers a panel
    // not yet laid out.
    const int width = std::max(40, messagePanel_->contentsRect().width() - 8);
    messageLabel_->setText(messageLabel_->fontMetrics().elidedText(message_, Qt::ElideMiddle, width));
}

void TSubmitPasswordDialog::PassphraseEditChange()
{
    HideMessage();
}

// Two stages: the local validation runs first, so an invalid phrase never reaches the callback.
// Each failure leaves its message showing and returns false.
bool TSubmitPasswordDialog::FormCloseQuery()
{
    const QString typed = passphraseEdit_->text();
    const QString validation = ValidatePassPhrase(typed);
    // ValidatePassPhrase answers with text: "OK" for success, and anything else is shown to the
    // user as the reason.
    if (validation != QLatin1String("OK")) {
        ShowMessage(validation);
        return false;
    }
    // Without a callback, a valid phrase is enough to close the dialog.
    if (!check_)
        return true;
    ShowMessage(QStringLiteral("Checking passphrase..."));
    QString message;
    // Blanks around the phrase and control characters are no part of it.
    if (check_(SanitisePassPhrase(typed), message)) {
        HideMessage();
        return true;
    }
    // Replaces the "Checking passphrase..." text with the reason the callback gave.
    ShowMessage(message);
    return false;
}

void TSubmitPasswordDialog::accept()
{
    // QDialog::accept is what closes the dialog and sets its result, so skipping it keeps the
    // dialog open. Cancel and Escape go to reject and are not checked.
    if (FormCloseQuery())
        QDialog::accept();
}

// An estimate, since the window manager draws the real title bar. A caption measuring 200 with a
// title bar height of 30 gives 200 + 4 * 30 + 24 = 344, which would override the dialog's usual
// minimum of 320.
int CaptionFitWidth(const QWidget& window)
{
    // Window managers draw captions larger and bolder than the dialog's text and cut one that does
    // not fit between the icon and the title bar's buttons.
    constexpr double kTitleFontScale = 1.25;
    constexpr int kTitleBarControls = 4;  // icon, minimise, maximise, close
    constexpr int kTitleBarMargins = 24;
    QFont title = window.font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * kTitleFontScale);
    // Each title bar control is taken to be as wide as the bar is high.
    const int controls = kTitleBarControls * window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return QFontMetrics(title).horizontalAdvance(window.windowTitle()) + controls + kTitleBarMargins;
}

void TSubmitPasswordDialog::showEvent(QShowEvent* event)
{
    // A dialog object shown a second time must not open with the message of its last use.
    HideMessage();
    TranslateForm(this);
    // After the translation: the caption that is shown decides the width.
    setMinimumWidth(std::max(kMinimumWidth, CaptionFitWidth(*this)));
    QDialog::showEvent(event);
    passphraseEdit_->setFocus();
}

void TSubmitPasswordDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape are dealt with completely here. Passing Enter on to QDialog as well would
    // click the default button and run the passphrase check a second time.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        accept();
        return;
    case Qt::Key_Escape:
        event->accept();
        reject();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TSubmitPasswordDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The available width has changed, so the text is shortened afresh from the full message; with
    // no message there is nothing to fit.
    if (!message_.isEmpty())
        ShowElidedMessage();
}

}  // namespace kvw
