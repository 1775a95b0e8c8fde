/*
 * Builds a modal message form with an icon, a text, a row of buttons and an optional check box,
 * all sized and placed by hand. The constructor sets the font first, because BuildLayout measures
 * with it; BuildLayout creates the widgets and fixes the form's size, and only then can the form
 * be centred. The answer reaches the caller as the modal result passed to done(), while Help calls
 * its handler and leaves the form open.
 */
#include "foundation/ui/kwmsgdlg.h"

#include "foundation/KVWTranslationRoutines.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace kvw {

namespace {

constexpr int kHorizontalMargin = 8;  // dialog units
constexpr int kVerticalMargin = 6;
constexpr int kHorizontalSpacing = 8;
constexpr int kVerticalSpacing = 8;
constexpr int kButtonWidth = 55;
constexpr int kButtonHeight = 16;
constexpr int kButtonSpacing = 8;
constexpr int kIconSize = 32;  // pixels
constexpr int kCheckBoxExtra = 24;
constexpr int kCheckBoxLeft = 10;

struct TButtonInfo {
    const char* caption;
    int stringId;  // string-table entry of the caption, 0 for none
};

// Indexed by TMsgDlgBtn, so the entries must keep the order of that enum; otherwise buttons would
// show each other's captions.
constexpr TButtonInfo kButtonInfo[kMsgDlgBtnCount] = {
    {"&Yes", 131},   {"&No", 132},    {"&OK", 130}, {"&Cancel", 134},    {"A&bort", 154},      {"&Retry", 155},
    {"&Ignore", 156}, {"&All", 70},   {"&No to all", 0}, {"&Yes to all", 0}, {"&Help", 5},
};

QStyle::StandardPixmap KindIcon(TMsgDlgType kind)
{
    switch (kind) {
    case TMsgDlgType::mtWarning: return QStyle::SP_MessageBoxWarning;
    case TMsgDlgType::mtError: return QStyle::SP_MessageBoxCritical;
    case TMsgDlgType::mtInformation: return QStyle::SP_MessageBoxInformation;
    case TMsgDlgType::mtConfirmation: return QStyle::SP_MessageBoxQuestion;
    }
    return QStyle::SP_MessageBoxInformation;
}

}  // namespace

QString MessageDisplayText(const QString& text)
{
    QString shown = text;
    // Pairs go first: "a\r\nb" becomes "a\nb", whereas replacing single "\r" first would leave two
    // line breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

int WindowTitleWidth(const QString& title)
{
    QString shown = title;
    const QString program = QGuiApplication::applicationDisplayName();
    // Leaves room for the program name that some platforms add to a window title; a title equal to
    // the name is not counted twice.
    if (!program.isEmpty() && program != title)
        shown += QStringLiteral(" \u2014 ") + program;
    // Title bars mostly use a bold face of the desktop's font.
    QFont font = QGuiApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    // Close, maximise and minimise buttons with their margins, a few line heights wide.
    constexpr int kButtonsInLineHeights = 6;
    // A title 200 pixels wide in a font 16 pixels high gives 200 + 6 * 16 = 296.
    return metrics.horizontalAdvance(shown) + kButtonsInLineHeights * metrics.height();
}

QFont TMessageForm::DialogFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    return font;
}

QString TMessageForm::ButtonCaption(TMsgDlgBtn button)
{
    const QString english = QString::fromLatin1(kButtonInfo[button].caption);
    // A caption without a string-table id stays English in any language.
    return kButtonInfo[button].stringId != 0 ? TranslateText(english, kButtonInfo[button].stringId) : english;
}

TMessageForm::TMessageForm(const TMessageRequest& request, QWidget* parent)
    : QDialog(parent), FHelpContext(request.HelpContext)
{
    setWindowTitle(request.Title);
    setFont(DialogFont());
    setModal(true);
    setProperty("helpContext", request.HelpContext);
    BuildLayout(request);
    // One negative coordinate is enough to have the form centred. rect() already has its final
    // size here, since BuildLayout has run.
    if (request.X >= 0 && request.Y >= 0) {
        move(request.X, request.Y);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TMessageForm::BuildLayout(const TMessageRequest& request)
{
    const QFontMetrics metrics(font());
    const int averageWidth =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
    // Dialog units: a quarter of the average letter width across, an eighth of the font height
    // down. With letters 6 wide and a height of 13, a button is 55 * 6 / 4 = 82 by 16 * 13 / 8 =
    // 26 pixels. Multiplying first keeps the rounding loss below one pixel.
    const auto dx = [averageWidth](int units) { return units * averageWidth / 4; };
    const auto dy = [&metrics](int units) { return units * metrics.height() / 8; };

    const QScreen* screen = QGuiApplication::primaryScreen();
    const int maxTextWidth = screen ? screen->availableGeometry().width() / 2 : 640;
    const QString text = MessageDisplayText(request.Text);
    // The text wraps at half the screen's width; the result may be taller than the zero height
    // passed in.
    QRect textRect = metrics.boundingRect(QRect(0, 0, maxTextWidth, 0),
                                          Qt::TextWordWrap | Qt::TextExpandTabs | Qt::AlignLeft, text);
    // A one-line text still takes the icon's height, which keeps the button row below the icon.
    textRect.setHeight(std::max(textRect.height(), kIconSize));

    int clientWidth = textRect.width() + dx(kHorizontalSpacing) + 2 * dx(kHorizontalMargin) + kIconSize;
    const int buttonWidth = dx(kButtonWidth);
    const int buttonHeight = dy(kButtonHeight);
    int buttonCount = 0;
    for (int b = 0; b < kMsgDlgBtnCount; ++b)
        if (HasButton(request.Buttons, static_cast<TMsgDlgBtn>(b))) ++buttonCount;
    const int rowWidth = buttonCount * buttonWidth + std::max(0, buttonCount - 1) * dx(kButtonSpacing);
    // The widest of text, button row and title decides. With 6-pixel letters a text of 200 needs
    // 200 + 12 + 24 + 32 = 268, but three buttons need 3 * 82 + 2 * 12 + 24 = 294, so the form is
    // at least 294 wide.
    clientWidth = std::max({clientWidth, rowWidth + 2 * dx(kHorizontalMargin), WindowTitleWidth(request.Title)});
    int clientHeight = textRect.height() + buttonHeight + dy(kVerticalSpacing) + 2 * dy(kVerticalMargin);

    FIcon = new QLabel(this);
    FIcon->setPixmap(style()->standardIcon(KindIcon(request.Kind)).pixmap(kIconSize, kIconSize));
    FIcon->setGeometry(dx(kHorizontalMargin), dy(kVerticalMargin), kIconSize, kIconSize);

    FMessage = new QLabel(text, this);
    FMessage->setWordWrap(true);
    // By default QLabel detects rich text by itself, and a message that contains tags would then
    // be shown as markup.
    FMessage->setTextFormat(Qt::PlainText);
    FMessage->setGeometry(dx(kHorizontalMargin) + kIconSize + dx(kHorizontalSpacing), dy(kVerticalMargin),
                          textRect.width() + 2, textRect.height());

    int x = (clientWidth - rowWidth) / 2;
    const int y = textRect.height() + dy(kVerticalMargin) + dy(kVerticalSpacing);
    for (int b = 0; b < kMsgDlgBtnCount; ++b) {
        const auto button = static_cast<TMsgDlgBtn>(b);
        if (!HasButton(request.Buttons, button)) continue;
        auto* push = new QPushButton(ButtonCaption(button), this);
        push->setGeometry(x, y, buttonWidth, buttonHeight);
        // Push buttons in a QDialog are auto-default: one that gets the focus would take over
        // Enter from the default chosen below.
        push->setAutoDefault(false);
        connect(push, &QPushButton::clicked, this, [this, button] { ButtonClicked(button); });
        // A null slot means that the request lacks the button; the choice of default and Escape
        // below relies on that.
        FButtons[b] = push;
        x += buttonWidth + dx(kButtonSpacing);
    }
    // Enter answers with the request's default, else OK, else Yes; Escape with the request's escape
    // button, else Cancel only (reject() below).
    if (request.EscapeButton && FButtons[*request.EscapeButton])
        FEscapeButton = request.EscapeButton;
    const bool ownDefault = request.DefaultButton && FButtons[*request.DefaultButton];
    // The first button present wins. With Yes and No and no default in the request, OK is missing
    // both times and Yes gets it; with only Retry and Ignore, no default is set here.
    for (const TMsgDlgBtn b : {ownDefault ? *request.DefaultButton : mbOK, mbOK, mbYes}) {
        if (FButtons[b]) {
            FButtons[b]->setDefault(true);
            FButtons[b]->setFocus();
            break;
        }
    }
    if (!request.CheckBoxText.isEmpty()) {
        // The form grows first, so clientHeight - kCheckBoxExtra is the former bottom edge and the
        // box lies below the buttons.
        clientHeight += kCheckBoxExtra;
        FCheckBox = new QCheckBox(request.CheckBoxText, this);
        FCheckBox->setChecked(request.CheckBoxChecked);
        FCheckBox->setGeometry(kCheckBoxLeft, clientHeight - kCheckBoxExtra, clientWidth - 6, kCheckBoxExtra - 4);
    }
    setFixedSize(clientWidth, clientHeight);
}

void TMessageForm::ButtonClicked(TMsgDlgBtn button)
{
    if (button == mbHelp) {
        if (FHelpHandler) FHelpHandler(FHelpContext);
        return;
    }
    done(ButtonModalResult(button));
}

void TMessageForm::reject()
{
    // QDialog also comes here when the window is closed from its title bar, so that yields
    // mrCancel even on a form without a Cancel button.
    done(mrCancel);
}

void TMessageForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && FEscapeButton) {
        done(ButtonModalResult(*FEscapeButton));
        return;
    }
    // With neither an escape button nor Cancel, the key must not reach QDialog, which would call
    // reject(). A plain Yes/No question thus stays open on Escape.
    if (event->key() == Qt::Key_Escape && !FButtons[mbCancel]) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TMessageForm::CheckBoxChecked() const
{
    // The box exists only when the request had a text for it; without one the answer is false.
    return FCheckBox && FCheckBox->isChecked();
}

}  // namespace kvw
