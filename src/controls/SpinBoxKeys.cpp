/*
 * Gives a whole-number spin box an audible refusal. A filter object sees each key press before the
 * box does and swallows decimal and group marks with a beep. For any other printable character it
 * builds the text the key would make and asks the box's own validate() about it, beeping when the
 * answer is Invalid.
 */
#include "controls/SpinBoxKeys.h"

#include "foundation/UserInterfacePresenter.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

namespace kvw {

namespace {

class TRefusedKeyBeeper : public QObject
{
public:
    explicit TRefusedKeyBeeper(QAbstractSpinBox* spin) : QObject(spin), FSpin(spin) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != FSpin || event->type() != QEvent::KeyPress || FSpin->isReadOnly())
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        const QString typed = key->text();
        if (typed.isEmpty() || !typed.at(0).isPrint() ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0)
            return false;
        // A whole number has no decimals, and a group mark would be taken in silence (1.5 as 15).
        const QLocale locale = FSpin->locale();
        const QChar c = typed.at(0);
        if (c == u'.' || c == u',' || typed == locale.groupSeparator() || typed == locale.decimalPoint()) {
            Presenter().Beep();
            return true;
        }
        const auto* edit = FSpin->findChild<const QLineEdit*>();
        if (edit == nullptr)
            return false;
        // The text the key would make, checked as the spin box itself will check it.
        QString candidate = edit->text();
        int position = edit->cursorPosition();
        // Typing replaces a selection, so the selected part goes first: "120" with "20" selected
        // and 5 typed is checked as "15".
        if (edit->hasSelectedText()) {
            position = edit->selectionStart();
            candidate.remove(position, edit->selectedText().size());
        }
        candidate.insert(position, typed);
        position += int(typed.size());
        if (FSpin->validate(candidate, position) == QValidator::Invalid)
            Presenter().Beep();
        // Passed on even after a beep: the spin box refuses the key itself, and the filter adds
        // only the sound.
        return false;
    }

private:
    QAbstractSpinBox* FSpin;
};

} // namespace

void BeepOnRefusedKeys(QAbstractSpinBox* spin)
{
    // The spin box owns the filter as its child and deletes it.
    spin->installEventFilter(new TRefusedKeyBeeper(spin));
}

} // namespace kvw
