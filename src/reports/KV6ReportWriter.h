#pragma once

// The page writer: a text cursor in millimetres from the paper's top-left corner, a current font
// with a font stack and a position stack, and a section (left, right, top and bottom edges) in
// which text lines run. Every text and shape goes into the report stream. Text primitives treat Y
// as the top of the current line and draw on the baseline one line height further down; only
// NewLine and MoveDown move Y. The line number and the lines left are counted from the section's
// top and bottom in the current font's line height.

#include "reports/KV6ReportStream.h"

#include <QSizeF>
#include <QStringList>

#include <functional>
#include <vector>

namespace kvw {

class TReportFontMetrics;

struct TReportMargins
{
    double Left = 0, Right = 0, Top = 0, Bottom = 0;
};

inline constexpr int kMostReportPages = 10000;

class TReportWriter
{
public:
    using TPageEvent = std::function<void()>;

    explicit TReportWriter(TReportStream& stream);

    // The paper as it stands in portrait; the orientation applies to the pages begun after it.
    void SetPaperSize(QSizeF portraitMillimetres) { paper_ = portraitMillimetres; }
    void SetOrientation(bool landscape) { landscape_ = landscape; }
    bool Landscape() const { return landscape_; }
    // The page being written, as it is turned, even when the orientation has changed since it
    // began (its footer belongs on it); before the first page, the page that would begin.
    double PageWidth() const { return PageSize().width(); }
    double PageHeight() const { return PageSize().height(); }
    void SetMargins(const TReportMargins& margins) { margins_ = margins; }
    const TReportMargins& Margins() const { return margins_; }

    // Header on every page as it begins, footer on every page as it ends.
    void SetPageEvents(TPageEvent header, TPageEvent footer);
    // Runs the body over fresh pages: the first page begins before it, the last ends after it.
    void Execute(const std::function<void()>& body);
    bool Printing() const { return printing_; }
    // Only the page breaks count: texts that move no line may be left out.
    bool CountingPages() const { return stream_.CountingPages(); }
    void NewPage();
    int CurrentPage() const { return page_; }

    double XPos() const { return x_; }
    double YPos() const { return y_; }
    void SetXPos(double x) { x_ = x; }
    void SetYPos(double y) { y_ = y; }
    void GotoXY(double x, double y) { x_ = x; y_ = y; }
    double SectionLeft() const { return left_; }
    double SectionRight() const { return right_; }
    double SectionTop() const { return top_; }
    double SectionBottom() const { return bottom_; }
    void SetSectionLeft(double v) { left_ = v; }
    void SetSectionRight(double v) { right_ = v; }
    void SetSectionTop(double v) { top_ = v; }
    void SetSectionBottom(double v) { bottom_ = v; }
    void Home() { x_ = left_; y_ = top_; }
    // 1 on the section's first line; above 1 once the page holds a line.
    int LineNumber() const;
    int LinesLeft() const;

    void SetFont(const TReportFontDef& font, QRgb colour);
    void SetFontColour(QRgb colour) { colour_ = colour; }
    const TReportFontDef& Font() const { return font_; }
    QRgb FontColour() const { return colour_; }
    void PushFont();
    void PopFont();
    void PushPos();
    void PopPos();
    double LineHeight() const;
    double Ascent() const;
    double TextWidth(const QString& text) const;

    // On the current line, the cursor kept.
    void PrintLeft(const QString& text, double x) { PrintAligned(text, x, TReportTextAlign::Left); }
    void PrintCenter(const QString& text, double x) { PrintAligned(text, x, TReportTextAlign::Center); }
    void PrintRight(const QString& text, double x) { PrintAligned(text, x, TReportTextAlign::Right); }
    void PrintAligned(const QString& text, double x, TReportTextAlign align);
    // With its baseline at `baseline`.
    void PrintAt(const QString& text, double x, double baseline, TReportTextAlign align = TReportTextAlign::Left);
    // Turned to read upwards, its baseline through x.
    void PrintRotated(const QString& text, double x, double y, TReportTextAlign align);
    // At the cursor, X moving past the text.
    void Print(const QString& text);
    void PrintLn(const QString& text);
    void NewLine();
    void MoveDown(double distance) { y_ += distance; }

    // Lines from their end points; pen widths in millimetres.
    void DrawLine(QRgb colour, double width, double x1, double y1, double x2, double y2);
    void DrawRectangle(const QRectF& box, QRgb pen, double width, bool outlined, bool filled, QRgb fill);
    void DrawRoundedRectangle(const QRectF& box, double radius, QRgb pen, double width, QRgb fill);
    void DrawEllipse(const QRectF& box, QRgb pen, double width, bool outlined, bool filled, QRgb fill);
    void DrawPolygon(const std::vector<QPointF>& points, QRgb pen, double width, bool outlined, QRgb fill);
    void ClipTo(const QRectF& box);
    void ClipOff();

    // The memo layout: the text broken at blanks (and at its own line breaks) into lines that fit
    // the width in the current font; a word wider than the width stands alone on its line.
    QStringList WrapLines(const QString& text, double width) const;

private:
    QSizeF NextPageSize() const { return landscape_ ? paper_.transposed() : paper_; }
    QSizeF PageSize() const { return printing_ ? pageSize_ : NextPageSize(); }
    void AddText(const QString& text, double x, double y, TReportTextAlign align, bool rotated);
    void BeginPage();
    void EndPage();
    void UseFont(const TReportFontDef& font);
    int StreamFont();

    TReportStream& stream_;
    QSizeF paper_{210, 297};
    bool landscape_ = false;
    QSizeF pageSize_{210, 297};
    TReportMargins margins_;
    TPageEvent header_, footer_;
    bool printing_ = false;
    int page_ = 0;
    double x_ = 0, y_ = 0;
    double left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
    TReportFontDef font_{QStringLiteral("Tahoma"), 10, 0};
    const TReportFontMetrics* metrics_ = nullptr; // of font_
    int fontIndex_ = -1;                          // of font_ in the stream, -1 until used
    QRgb colour_ = 0xff000000;
    std::vector<std::pair<TReportFontDef, QRgb>> fontStack_;
    std::vector<QPointF> positionStack_;
};

} // namespace kvw
