/*
 * Frames one paint of a text tab, from page start through the painter to the scroll bars, and
 * supplies the colour, fonts and fault notes that painters use on it.
 */
#include "datawindow/views/KV6ViewCommon.h"

#include "datawindow/KV6DataWindowInfoTexts.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/paint/KV6ChildPaintbox.h"
#include "datawindow/views/KV6TabPages.h"
#include "foundation/ExceptionRecorder.h"
#include "settings/SettingsDefaults.h"

#include <QPalette>
#include <QScrollBar>

namespace kvw {

QColor TooltipBackgroundColour()
{
    return QPalette().color(QPalette::ToolTipBase);
}

QFont SettingsQFont(const SettingsFont& font)
{
    QFont result(font.Name);
    // Qt refuses a point size of zero or less, so a setting of 0 or -3 becomes 1.
    result.setPointSize(std::max(font.Size, 1));
    return result;
}

void PaintTextTab(TKV6TextTabPage& page, int leftMargin, int topMargin, const QString& routine,
                  const std::function<void(TChildFormPaintBox&)>& paint)
{
    TChildFormPaintBox& s = *page.PaintBox();
    try {
        s.BeginPaint(TooltipBackgroundColour(), leftMargin, topMargin);
        paint(s);
    } catch (const std::exception& e) {
        RecordException(routine, QString::fromLocal8Bit(e.what()));
    }
    // Outside the try block, so the bars are also set after a painter has thrown part way down the
    // page.
    s.RecalculateTextXScrollbarMetrics(*page.XScrollbar());
    s.RecalculateTextYScrollbarMetrics(*page.YScrollbar());
}

void PaintChannelFaultNotes(const TKV6MDIChildDataForm& window, TChildFormPaintBox& surface)
{
    // The box is given the width left of the rule: a cursor at 10 and RuleRight at 300 give 290.
    for (const QString& note : ChannelFaultNotes(window.DataSet(), window.GetChildDisplayedParameter()))
        surface.CautionBox(surface.CursorX, surface.CursorY, note, surface.RuleRight - surface.CursorX);
}

}  // namespace kvw
