#include "controls/TypedDateEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>

namespace kvw {

template <class Edit>
void TTypedDateTimeEntry<Edit>::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    const QChar key = typed.size() == 1 ? typed.front() : QChar();
    if (key.isDigit()) {
        SelectPartTypedOver(key);
        KeepYearInThisCentury();
    } else if (key.isPunct() && SeparatorAlreadyPassed(key)) {
        event->accept();
        return;
    }
    Edit::keyPressEvent(event);
}

// A digit the plain entry would refuse replaces the part it is typed into, as a picker's field does.
template <class Edit>
void TTypedDateTimeEntry<Edit>::SelectPartTypedOver(QChar digit)
{
    QLineEdit* line = this->lineEdit();
    if (line->hasSelectedText()) {
        static const QRegularExpression onePart(QStringLiteral("^\\d+$"));
        if (onePart.match(line->selectedText()).hasMatch())
            return;
        line->setCursorPosition(line->selectionStart());
        this->setSelectedSection(this->currentSection());
        return;
    }
    QString tried = line->text();
    int position = line->cursorPosition();
    tried.insert(position++, digit);
    if (this->validate(tried, position) == QValidator::Invalid)
        this->setSelectedSection(this->currentSection());
}

// A two-digit year takes the century of the date shown, day 0 of the clock's for a set that never
// had a start date: a year typed over whole is one of this century.
template <class Edit>
void TTypedDateTimeEntry<Edit>::KeepYearInThisCentury()
{
    if (this->currentSection() != QDateTimeEdit::YearSection || !this->lineEdit()->hasSelectedText() ||
        this->displayFormat().contains(QStringLiteral("yyyy")))
        return;
    const int century = QDate::currentDate().year() / 100;
    const QDate shown = this->date();
    if (shown.year() / 100 == century)
        return;
    const int year = century * 100 + shown.year() % 100;
    this->setDate(QDate(year, shown.month(), std::min(shown.day(), QDate(year, shown.month(), 1).daysInMonth())));
    this->setSelectedSection(QDateTimeEdit::YearSection);
}

// The entry has moved on past `separator` by itself: it stands just before the part it is in.
template <class Edit>
bool TTypedDateTimeEntry<Edit>::SeparatorAlreadyPassed(QChar separator) const
{
    const QLineEdit* line = this->lineEdit();
    const QString text = line->text();
    const int start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    return start > 0 && text.at(start - 1) == separator && (start == text.size() || text.at(start).isDigit());
}

template class TTypedDateTimeEntry<QDateEdit>;
template class TTypedDateTimeEntry<QTimeEdit>;

} // namespace kvw
