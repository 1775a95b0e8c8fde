#pragma once

// The report stream: every page of one report recorded once as a list of drawing commands in
// millimetres from the paper's top-left corner, then replayed as often as needed on a PDF writer,
// a printer or an image. Texts that carry the page number or the page count keep a stand-in
// character until their page is replayed, when both are known.
//
// A report written straight to a file or a printer need not be kept: passed page by page, each
// page goes to a sink as soon as it is finished and is then forgotten, so a long report holds one
// page at a time. Its page count then comes from an earlier pass that only counted the pages.

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class QPainter;

namespace kvw {

// Stand-ins for the page number and the page count inside recorded texts.
inline constexpr char16_t kPageNumberToken = u'\uE000';
inline constexpr char16_t kPageCountToken = u'\uE001';

namespace ReportFontStyle {
inline constexpr int Bold = 1;
inline constexpr int Italic = 2;
} // namespace ReportFontStyle

struct TReportFontDef
{
    QString Face;
    double Points = 10;
    int Style = 0; // ReportFontStyle bits

    bool operator==(const TReportFontDef&) const = default;
};

enum class TReportTextAlign : std::uint8_t { Left, Center, Right };

enum class TReportShape : std::uint8_t { Text, Line, Rectangle, Ellipse, Polygon, RoundedRectangle, ClipOn, ClipOff };

// One drawing command. Text: X1 is the anchor of the alignment, Y1 the baseline; a rotated text
// reads upwards with (X1, Y1) on its baseline. Line: (X1, Y1) to (X2, Y2). Rectangle, ellipse and
// rounded rectangle: the box (X1, Y1)-(X2, Y2), the rounded one with corner radius Radius. Polygon:
// Count points from Data. ClipOn: the box to clip to.
struct TReportCommand
{
    TReportShape Shape = TReportShape::Text;
    TReportTextAlign Align = TReportTextAlign::Left;
    bool Rotated = false;
    bool PageTokens = false;
    bool Filled = false;
    bool Outlined = false;
    std::int32_t Font = 0;  // text: index into the stream's fonts
    std::int32_t Data = 0;  // text: index into the page's texts; polygon: first point
    std::int32_t Count = 0; // polygon points
    QRgb Colour = 0xff000000; // text or pen colour
    QRgb Fill = 0xffffffff;
    float PenWidth = 0;       // millimetres
    float Radius = 0;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

struct TReportPageRecord
{
    QSizeF Size; // millimetres, as the page is turned
    bool Landscape = false;
    std::vector<TReportCommand> Commands;
    std::vector<QString> Texts;
    std::vector<QPointF> Points;
};

class TReportStream
{
public:
    // A finished page by its 0-based index, with the stream that holds it while the sink runs.
    using TPageSink = std::function<void(const TReportStream& stream, int index)>;

    // Empties the stream; it keeps its pages again.
    void Clear();
    // Empties the stream; from now on each page goes to `sink` once finished and is then dropped.
    // `pageCount` is the count the page texts print; 0 while it is being counted.
    void PassPages(TPageSink sink, int pageCount);

    void BeginPage(QSizeF sizeMillimetres, bool landscape);
    // The page is complete (its footer written).
    void EndPage();
    // Every page begun, passed ones included, or the count given to PassPages.
    int PageCount() const;
    // The pass that only counts the pages: nothing it records is ever drawn.
    bool CountingPages() const { return sink_ && pageCount_ == 0; }
    // A page the stream holds: any page when it keeps them, only the current one when it passes them.
    const TReportPageRecord& Page(int index) const
    {
        return pages_.at(static_cast<std::size_t>(index - passed_));
    }
    const std::vector<TReportFontDef>& Fonts() const { return fonts_; }

    int FontIndex(const TReportFontDef& font);
    void AddText(const TReportCommand& command, const QString& text);
    void AddShape(const TReportCommand& command);
    void AddPolygon(TReportCommand command, const std::vector<QPointF>& points);

    // Every text of a page in recording order, the stand-ins replaced (for tests and page checks).
    QStringList PageTexts(int index) const;

private:
    TReportPageRecord& Current();

    std::vector<TReportPageRecord> pages_;
    std::vector<TReportFontDef> fonts_;
    TPageSink sink_;
    TReportPageRecord spare_; // emptied lists of the page passed last
    int passed_ = 0;     // pages handed to the sink and dropped
    int pageCount_ = 0; // announced by PassPages
};

// The page's texts with the page number and count put in.
QString ResolvePageTokens(const QString& text, int pageNumber, int pageCount);

// Replays page `index` (0-based) on a painter whose device draws `dotsPerInch` device units per
// inch; the paper's top-left corner is the device origin.
void RenderReportPage(const TReportStream& stream, int index, QPainter& painter, double dotsPerInch);

} // namespace kvw
