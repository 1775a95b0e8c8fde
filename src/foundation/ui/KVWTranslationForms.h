#pragma once

#include <QtGlobal>

class QObject;
class QWidget;

namespace kvw {

// Forms carry string-table ids as the integer dynamic property "tag" (on the form itself, on a
// radio group's QGroupBox, on a tabbed notebook's QTabWidget, and on a menu, action or button whose
// caption has an id); a tree node carries its image index in the data role below.
inline constexpr char kTagProperty[] = "tag";
inline constexpr int kTreeNodeImageIndexRole = 0x0100 + 1;  // Qt::UserRole + 1

int TagOf(const QObject* object);
void SetTag(QObject* object, int tag);

// Translates one form: its caption by its tag; a tagged group box of radio buttons takes its
// caption and items from the "|" parts of its tag's text (missing parts give empty items); a
// tagged tab widget takes its page titles the same way; tree nodes by their image index; a tagged
// menu, action or button its caption by its tag; every other caption and hint only loses a
// trailing "_".
void TranslateForm(QWidget* form);

}  // namespace kvw
