#pragma once

// What the Summary, Values and Statistics painters share: the page colour, the fonts of the
// settings and the caution notes about unreliable shown channels at the top of a page.

#include <QColor>
#include <QFont>

namespace kvw {

class TChildFormPaintBox;
class TKV6MDIChildDataForm;
struct SettingsFont;

// The system's tooltip background, on which the text tabs are drawn.
QColor TooltipBackgroundColour();
// A font of the settings (name and point size) in the regular style.
QFont SettingsQFont(const SettingsFont& font);
// A caution note for each shown channel with an internal error or saturation.
void PaintChannelFaultNotes(const TKV6MDIChildDataForm& window, TChildFormPaintBox& surface);

}  // namespace kvw
