/*
 * Puts the value rules behind line edits that carry a pair of arrow buttons. Arrow clicks and the
 * Up and Down keys meet in UpClick and DownClick, which call the subclass's Step; other keys are
 * sorted in keyPressEvent, where IsValidChar decides about characters. No number is stored beside
 * the text, so every read parses it afresh and every change goes through setText. While the user
 * types, the text may be out of range or no number at all; CorrectOnExit settles that when the
 * focus moves to another control.
 */
#include "controls/SpinEdits.h"

#include "foundation/UserInterfacePresenter.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kvw {

namespace {

// Height of the system's thin border line, four of which go into a spin edit's minimum height.
constexpr int kBorderHeight = 1;

QToolButton* ArrowButton(QWidget* parent, Qt::ArrowType arrow)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    // Without focus of their own the arrows leave it in the edit, so a click on them does not
    // count as an exit and trigger the correction.
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumSize(0, 0);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return button;
}

// The character a key sends to the text, as the window system of the original delivers it:
// printable text, the control characters of Backspace, Escape and Ctrl+letter, none for
// Delete and the movement keys.
std::optional<QChar> TypedChar(const QKeyEvent& event)
{
    constexpr char16_t kDelete = 127;
    const QString text = event.text();
    if (!text.isEmpty())
        return text.at(0).unicode() == kDelete ? std::nullopt : std::optional<QChar>(text.at(0));
    switch (event.key()) {
    case Qt::Key_Backspace: return QChar(8);
    case Qt::Key_Escape: return QChar(27);
    default: break;
    }
    // For a key event without text the control character is worked out from the letter: Ctrl+A
    // gives 1, Ctrl+C gives 3.
    if (event.modifiers().testFlag(Qt::ControlModifier) && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
        return QChar(static_cast<char16_t>(event.key() - Qt::Key_A + 1));
    return std::nullopt;
}

bool IsEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

QChar SpinEditDecimalSeparator()
{
    const QString separator = QLocale().decimalPoint();
    return separator.isEmpty() ? QChar(u'.') : separator.at(0);
}

TSpinButton::TSpinButton(QWidget* parent)
    : QWidget(parent), FUpButton(ArrowButton(this, Qt::UpArrow)), FDownButton(ArrowButton(this, Qt::DownArrow))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FUpButton);
    layout->addWidget(FDownButton);
    resize(kWidth, kHeight);
    setCursor(Qt::ArrowCursor);
    connect(FUpButton, &QToolButton::clicked, this, &TSpinButton::UpClick);
    connect(FDownButton, &QToolButton::clicked, this, &TSpinButton::DownClick);
}

TCustomSpinEdit::TCustomSpinEdit(QWidget* parent) : QLineEdit(parent), FButton(new TSpinButton(this))
{
    // Keeps the text from running under the arrow buttons, which lie on top of the edit, with 2
    // pixels to spare.
    setTextMargins(0, 0, TSpinButton::kWidth + 2, 0);
    connect(FButton, &TSpinButton::UpClick, this, [this] { UpClick(); });
    connect(FButton, &TSpinButton::DownClick, this, [this] { DownClick(); });
    UpdateMinimumHeight();
}

void TCustomSpinEdit::SetEditorEnabled(bool enabled)
{
    FEditorEnabled = enabled;
    // Dropped text would get past the key filter, so drops are tied to the same switch.
    setAcceptDrops(enabled);
}

// The arrow and the Up key both arrive here, so the read-only rule holds for both. FEditorEnabled
// is not asked: an edit closed to typing can still be stepped.
void TCustomSpinEdit::UpClick()
{
    if (isReadOnly())
        Presenter().Beep();
    else
        Step(true);
}

void TCustomSpinEdit::DownClick()
{
    if (isReadOnly())
        Presenter().Beep();
    else
        Step(false);
}

void TCustomSpinEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        event->key() == Qt::Key_Up ? UpClick() : DownClick();
        event->accept();
        return;
    }
    // These need a check of their own: Delete has no character in TypedChar, and the control
    // characters of paste and cut pass IsValidChar even with the editor disabled.
    const bool changesText = event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
                             event->key() == Qt::Key_Delete;
    if (changesText && !CanChangeText()) {
        event->accept();
        return;
    }
    // Enter belongs to the dialog (its default button), as it does before any key reaches an edit.
    if (IsEnterKey(event->key()) || changesText) {
        // Has to come before the character filter, which refuses carriage return and would beep.
        // Pasted text is not filtered by character either; a bad one is dealt with on reading or
        // on exit.
        QLineEdit::keyPressEvent(event);
        return;
    }
    const std::optional<QChar> typed = TypedChar(*event);
    if (typed && !IsValidChar(*typed)) {
        Presenter().Beep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TCustomSpinEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // A click sets the cursor where the user pointed, so only other ways in, such as Tab, select
    // the whole text.
    const bool byMouse = event->reason() == Qt::MouseFocusReason &&
                         QApplication::mouseButtons().testFlag(Qt::LeftButton);
    if (FAutoSelect && !byMouse)
        selectAll();
}

void TCustomSpinEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Only a move to another control is an exit; a menu or another window taking the focus is not.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        CorrectOnExit();
}

void TCustomSpinEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    // Sits inside the frame at the right edge; the height is held at 0 when the edit is lower than
    // its two frame lines.
    FButton->setGeometry(width() - frame - TSpinButton::kWidth, frame, TSpinButton::kWidth,
                         std::max(height() - 2 * frame, 0));
}

void TCustomSpinEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        UpdateMinimumHeight();
}

void TCustomSpinEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!CanChangeText()) {
        // The entries are found by the object names Qt gives them, which do not change with the
        // language as their captions do.
        for (QAction* action : menu->actions()) {
            const QString name = action->objectName();
            if (name == QLatin1String("edit-cut") || name == QLatin1String("edit-paste") ||
                name == QLatin1String("edit-delete"))
                action->setEnabled(false);
        }
    }
    menu->popup(event->globalPos());
}

void TCustomSpinEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button pastes the selection on X11.
    if (event->button() == Qt::MiddleButton && !CanChangeText()) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TCustomSpinEdit::UpdateMinimumHeight()
{
    const int fontHeight = fontMetrics().height();
    const int systemHeight = QFontMetrics(QApplication::font()).height();
    // With both fonts 16 pixels high this is 4 + 16 + 4 + 2 = 26.
    setMinimumHeight(4 * kBorderHeight + fontHeight + std::min(fontHeight, systemHeight) / 4 + 2);
}

TFSpinEdit::TFSpinEdit(QWidget* parent) : TCustomSpinEdit(parent)
{
    setText(QStringLiteral("0"));
}

// Not limited: with a maximum of 100, a typed "500" reads as 500 until the edit is left.
// GetExactValue does limit.
float TFSpinEdit::GetValue() const
{
    return FRules.ReadValue(text(), SpinEditDecimalSeparator());
}

double TFSpinEdit::GetExactValue() const
{
    const double value = FRules.ReadExactValue(text(), SpinEditDecimalSeparator());
    if (std::isnan(value))
        return FRules.MinValue;
    if (FRules.HasLimits())
        return std::clamp(value, double(FRules.MinValue), double(FRules.MaxValue));
    return value;
}

void TFSpinEdit::SetValue(float value)
{
    setText(FRules.ValueText(value, SpinEditDecimalSeparator()));
}

bool TFSpinEdit::IsValidChar(QChar c) const
{
    const QChar separator = SpinEditDecimalSeparator();
    const auto isMark = [separator](QChar x) { return x == u'.' || x == u',' || x == separator; };
    bool accepted = c == u'+' || c == u'-' || (c >= u'0' && c <= u'9') || isMark(c);
    if (accepted && isMark(c)) {
        // A second decimal mark is refused: the number would be lost, not read another way.
        QString kept = text();
        // A mark in the selection is about to be replaced and does not count, so "." may be typed
        // over a selected "1.5".
        if (hasSelectedText())
            kept.remove(selectionStart(), selectedText().size());
        accepted = std::none_of(kept.cbegin(), kept.cend(), isMark);
    }
    return IsValidSpinEditChar(c, accepted, EditorEnabled());
}

void TFSpinEdit::Step(bool up)
{
    setText(FRules.SteppedText(text(), up, SpinEditDecimalSeparator()));
}

void TFSpinEdit::CorrectOnExit()
{
    // A text that may stay is not set again, so leaving the edit then raises no textChanged.
    if (const std::optional<QString> corrected = FRules.ExitText(text(), SpinEditDecimalSeparator()))
        setText(*corrected);
}

THexSpinEdit::THexSpinEdit(QWidget* parent) : TCustomSpinEdit(parent)
{
    setText(QStringLiteral("0000"));
}

std::uint32_t THexSpinEdit::GetValue() const
{
    return FRules.ReadValue(text());
}

void THexSpinEdit::SetValue(std::uint32_t value)
{
    setText(FRules.ValueText(value));
}

bool THexSpinEdit::IsValidChar(QChar c) const
{
    const bool accepted =
        (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    return IsValidSpinEditChar(c, accepted, EditorEnabled());
}

void THexSpinEdit::Step(bool up)
{
    const std::uint32_t value = GetValue();
    // At 0 a step down leaves the text untouched.
    if (!up && value == 0)
        return;
    // The step starts from MinValue when the text is no number, and SetValue brings the result
    // inside the limits.
    SetValue(FRules.SteppedValue(value, up));
}

void THexSpinEdit::CorrectOnExit()
{
    if (const std::optional<QString> corrected = FRules.ExitText(text()))
        setText(*corrected);
}

} // namespace kvw
