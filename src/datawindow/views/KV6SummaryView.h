#pragma once

// The Summary tab: the header (logger picture, state in large type, current readings) and a page
// of label and value lines about the logger, its programming, calibration, limits, user data and
// counters.

#include <QColor>
#include <QString>

namespace kvw {

class TChildFormPaintBox;
class TKV6LoggerDataSet;
class TKV6MDIChildDataForm;

struct TSummaryHeader {
    QString Title;
    QString Subtitle;
    QColor Colour;
    int Badge = 0;    // status badge of the picture; 0 none
    int GlyphSet = 0; // 0 no data, 2 logger, 3 file, 4 web file
};

// Title, subtitle, colour and badge by the data set's source and state.
TSummaryHeader SummaryHeader(const TKV6LoggerDataSet& dataSet);
// A Ready Jov without a sample period: a re-use cut short before its period was written leaves one
// that would log at every tick, so it is not ready for use.
bool LacksItsSamplePeriod(const TKV6LoggerDataSet& dataSet);
// The logger's state as the Summary and the printed summary name it: "Not ready" for such a Jov.
QString LoggerStatusText(const TKV6LoggerDataSet& dataSet);

// Where the header's picture goes: 360 pixels wide and as high as the reference picture of its
// glyph set gives (1 without data).
struct TSummaryHeaderLayout {
    int Left = 0;
    int Top = 0;
    int PictureWidth = 360;
    int PictureHeight = 0;
};

// The paint callback of the Summary surface.
void PaintChildSummary(TKV6MDIChildDataForm& window);
// The header at the surface's cursor; the body's top.
int DrawSummaryHeader(TKV6MDIChildDataForm& window, TChildFormPaintBox& surface);
// The reading colour: each of red, green and blue three quarters of the way to 200.
QColor TintedReadingColour(const QColor& colour);

}  // namespace kvw
