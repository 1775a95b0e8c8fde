/*
 * Keeps an editable combo in step with an attached history list. Setting the text, picking an
 * item, pressing Enter and leaving the field all lead to AddToHistory, which rewrites the list and
 * reloads the combo from it. The combo is also reloaded just before its popup opens, so changes
 * made to the list elsewhere show up. Without a history it works as a plain edit field.
 */
#include "controls/HistoryComboFrame.h"

#include "foundation/history.h"
#include "controls/ControlHelpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace kvw {

THistoryCombo::THistoryCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // The items mirror the history, so Qt must not insert typed text on Enter by itself.
    setInsertPolicy(QComboBox::NoInsert);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
}

void THistoryCombo::showPopup()
{
    // Has to come before the base call, so that a connected slot can refill the items before they
    // are shown.
    Q_EMIT DropDown();
    QComboBox::showPopup();
}

THistoryComboFrame::THistoryComboFrame(QWidget* parent) : QFrame(parent), FCombo(new THistoryCombo(this))
{
    FCombo->setObjectName(QStringLiteral("Combo"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FCombo);
    // The combo keeps the focus and hands keys on to its edit itself.
    FCombo->installEventFilter(this);
    connect(FCombo, &THistoryCombo::DropDown, this, &THistoryComboFrame::RefreshList);
    connect(FCombo, &QComboBox::activated, this, &THistoryComboFrame::ComboSelect);
    // textEdited, unlike textChanged, ignores text set by the program, so SetText and ShowText
    // raise no Changed.
    connect(FCombo->lineEdit(), &QLineEdit::textEdited, this, &THistoryComboFrame::Changed);
}

void THistoryComboFrame::SetText(const QString& text)
{
    FCombo->setEditText(text);
    AddToHistory(text);
}

void THistoryComboFrame::ShowText(const QString& text)
{
    FCombo->setEditText(text);
}

QString THistoryComboFrame::GetText() const
{
    return FCombo->currentText();
}

void THistoryComboFrame::AttachHistory(QStringList* entries, std::uint16_t maximum)
{
    // Stores the pointer without filling the combo; the items follow at the next popup or history
    // entry. The list must stay alive while it is attached.
    FHistory = entries;
    FMaximum = maximum;
}

void THistoryComboFrame::AddToHistory(const QString& text)
{
    if (FHistory == nullptr)
        return;
    THistory history(FMaximum);
    history.Strings() = *FHistory;
    history.AddEntry(text);
    *FHistory = history.Strings();
    RefreshList();
}

void THistoryComboFrame::RefreshList()
{
    if (FHistory == nullptr || FHistory->isEmpty())
        return;
    // Replacing the items changes the current index, which listeners to the combo must not take
    // for a user's choice. Afterwards the edit shows the first entry, whatever stood there before.
    const QSignalBlocker silent(FCombo);
    FCombo->clear();
    FCombo->addItems(*FHistory);
    FCombo->setCurrentIndex(0);
}

void THistoryComboFrame::SetEnabled(bool enabled)
{
    SetControlEnabledGreyed(FCombo, enabled);
}

void THistoryComboFrame::ComboSelect(int index)
{
    // The text is read first because AddToHistory reloads the items, after which the index may
    // stand for another entry.
    AddToHistory(FCombo->itemText(index));
    if (FCombo->count() > 0)
        FCombo->setCurrentIndex(0);
    Q_EMIT Changed();
    Q_EMIT Selected();
}

bool THistoryComboFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == FCombo) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Opening a popup or switching windows does not count as leaving the field, so half-typed
        // text is not recorded then.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            AddToHistory(GetText());
    } else if (event->type() == QEvent::KeyPress && watched == FCombo) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            AddToHistory(GetText());
            Q_EMIT EnterPressed();
            // Consuming the key keeps it from the combo and from the default button of a
            // surrounding dialog.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace kvw

