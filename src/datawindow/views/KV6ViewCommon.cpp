#include "datawindow/views/KV6ViewCommon.h"

#include "datawindow/KV6DataWindowInfoTexts.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/paint/KV6ChildPaintbox.h"
#include "settings/SettingsDefaults.h"

#include <QPalette>

namespace kvw {

QColor TooltipBackgroundColour()
{
    return QPalette().color(QPalette::ToolTipBase);
}

QFont SettingsQFont(const SettingsFont& font)
{
    QFont result(font.Name);
    result.setPointSize(std::max(font.Size, 1));
    return result;
}

void PaintChannelFaultNotes(const TKV6MDIChildDataForm& window, TChildFormPaintBox& surface)
{
    for (const QString& note : ChannelFaultNotes(window.DataSet(), window.GetChildDisplayedParameter()))
        surface.CautionBox(surface.CursorX, surface.CursorY, note, surface.RuleRight - surface.CursorX);
}

}  // namespace kvw
