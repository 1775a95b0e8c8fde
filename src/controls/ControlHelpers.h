#pragma once

// Helpers for controls: greying a control or a whole page, setting a check box without its click
// handler, clamped combo-box indexes, comma texts of lists, and colour numbers as stored in the
// settings file (00BBGGRRh) to and from Qt colours.

#include <QColor>
#include <QStringList>

#include <cstdint>

class QAbstractButton;
class QComboBox;
class QWidget;

namespace kvw {

// How SetControlEnabledGreyed treats a control.
enum class TGreyingKind {
    EnabledOnly, // check box, button, radio button, label, grid, track bar
    Edit,        // edit, memo, date-time picker, spin edits
    Combo,
    Panel,       // its text colour, then its children
    Container,   // group box, frame, tab sheet: its children only
    Other,       // left alone
};
TGreyingKind GreyingKindOf(const QWidget* control);

// Greys or enables a control by its kind. Containers are never disabled themselves, so a greyed page
// stays selectable and a single control on it can be enabled again later.
void SetControlEnabledGreyed(QWidget* control, bool enabled);

// The check box's state without its click or toggle handlers running.
void SetCheckedSilently(QAbstractButton* checkBox, bool checked);
// Below 0 the first item, past the end the last; nothing for an empty list.
void SetComboIndexClamped(QComboBox* combo, int index);
// The item equal to the text (ignoring case), or `defaultIndex` when none is.
void SelectComboText(QComboBox* combo, const QString& text, int defaultIndex);
// -1 for an empty list, else the selected index within 0 .. count - 1 (none selected gives 0).
int GetComboIndexClamped(const QComboBox* combo);
QString ArrayToCommaText(const QStringList& texts);

// Colour numbers of the settings file: 00BBGGRRh.
QColor ColourToQColor(std::int32_t colour);
std::int32_t QColorToColour(const QColor& colour);

// The text colours of greyed and enabled controls.
inline const QColor kGreyedTextColour{0x80, 0x80, 0x80};
inline const QColor kEnabledTextColour{0, 0, 0};

} // namespace kvw
