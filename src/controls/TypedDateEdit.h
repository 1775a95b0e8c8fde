#pragma once

// Date and time entries that keep what is typed as it is shown: a date in the locale's own short
// format ("18.12.26" under German, "12/18/26" under US English), a time as "09:30:00". The plain
// Qt entries refuse a digit typed over a whole part or across a selection of several parts, and
// take the separator after a part they have already left as a step over the next one: the value
// then silently keeps its old day, month or hour.

#include <QDateEdit>
#include <QTimeEdit>

class QKeyEvent;

namespace kvw {

template <class Edit>
class TTypedDateTimeEntry : public Edit
{
public:
    using Edit::Edit;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SelectPartTypedOver(QChar digit);
    void KeepYearInThisCentury();
    bool SeparatorAlreadyPassed(QChar separator) const;
};

using TTypedDateEdit = TTypedDateTimeEntry<QDateEdit>;
using TTypedTimeEdit = TTypedDateTimeEntry<QTimeEdit>;

extern template class TTypedDateTimeEntry<QDateEdit>;
extern template class TTypedDateTimeEntry<QTimeEdit>;

} // namespace kvw
