#pragma once

// What the Summary, Values and Statistics painters share: the page colour, the fonts of the
// settings and the caution notes about unreliable shown channels at the top of a page.

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

namespace kvw {

class TChildFormPaintBox;
class TKV6MDIChildDataForm;
class TKV6TextTabPage;
struct SettingsFont;

// The system's tooltip background, on which the text tabs are drawn.
QColor TooltipBackgroundColour();
// A font of the settings (name and point size) in the regular style.
QFont SettingsQFont(const SettingsFont& font);
// One paint of a text tab: the page started on the tooltip background with the margins, the
// painter run (an exception recorded under the routine's name and the page kept as far as it
// got), then the scroll bars set from what was drawn.
void PaintTextTab(TKV6TextTabPage& page, int leftMargin, int topMargin, const QString& routine,
                  const std::function<void(TChildFormPaintBox&)>& paint);
// A caution note for each shown channel with an internal error or saturation.
void PaintChannelFaultNotes(const TKV6MDIChildDataForm& window, TChildFormPaintBox& surface);

}  // namespace kvw
