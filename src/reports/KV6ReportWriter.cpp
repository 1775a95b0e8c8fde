/*
 * Turns cursor moves, texts and shapes given in millimetres into commands of a report stream, page
 * by page. A page's edges come from the paper and margins as it begins, and text then runs from
 * the cursor inside them. Lines advance by the current font's height, so measuring, line counting
 * and printing all depend on the font set last. Nothing here starts a page when text passes the
 * bottom edge: the code that prints checks the room and calls NewPage.
 */
#include "reports/KV6ReportWriter.h"

#include "reports/KV6ReportFonts.h"

#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

namespace kvw {

namespace {

// Lines and positions are compared with this much slack, so an exact fit counts as a fit.
constexpr double kSlack = 1e-6;

} // namespace

// Selecting the default font at once gives metrics_ a value, so text can be measured before any
// SetFont.
TReportWriter::TReportWriter(TReportStream& stream) : stream_(stream) { UseFont(font_); }

void TReportWriter::UseFont(const TReportFontDef& font)
{
    font_ = font;
    metrics_ = &ReportFontMetrics(font_);
    // The old index belongs to the previous font. StreamFont asks for the new one only when a text
    // is added, so a font used just for measuring is never looked up in the stream.
    fontIndex_ = -1;
}

int TReportWriter::StreamFont()
{
    if (fontIndex_ < 0)
        fontIndex_ = stream_.FontIndex(font_);
    return fontIndex_;
}

void TReportWriter::SetPageEvents(TPageEvent header, TPageEvent footer)
{
    header_ = std::move(header);
    footer_ = std::move(footer);
}

void TReportWriter::Execute(const std::function<void()>& body)
{
    printing_ = true;
    page_ = 0;
    fontIndex_ = -1; // the stream may have been cleared since
    // Clears the flag even when the body throws, so PageWidth and PageHeight go back to describing
    // the page that would begin next. After a throw EndPage is not reached and the last page gets
    // no footer.
    struct TPrintingFlag {
        bool& flag;
        ~TPrintingFlag() { flag = false; }
    } reset{printing_};
    BeginPage();
    body();
    EndPage();
}

// The limit is tested before the count rises: page 10000 is still made, and the next one throws.
void TReportWriter::BeginPage()
{
    // Far past any real trip's report: a damaged or hostile file must not print without end.
    if (page_ >= kMostReportPages)
        throw std::runtime_error(QStringLiteral("The report would have more than %1 pages: it is not made")
                                     .arg(kMostReportPages)
                                     .toStdString());
    ++page_;
    // Must precede the edges, which are worked out from this size through PageWidth and
    // PageHeight. With 210 mm paper and a right margin of 15, right_ becomes 195. Edges a caller
    // changed last only until the next page.
    pageSize_ = NextPageSize();
    stream_.BeginPage(pageSize_, landscape_);
    left_ = margins_.Left;
    right_ = PageWidth() - margins_.Right;
    top_ = margins_.Top;
    bottom_ = PageHeight() - margins_.Bottom;
    // Homed before the header runs and not again after it, so the body starts wherever the header
    // leaves the cursor.
    Home();
    if (header_)
        header_();
}

void TReportWriter::EndPage()
{
    if (footer_)
        footer_();
    stream_.EndPage();
}

void TReportWriter::NewPage()
{
    EndPage();
    BeginPage();
}

int TReportWriter::LineNumber() const
{
    const double height = LineHeight();
    return height > 0 ? static_cast<int>(std::floor((y_ - top_) / height + kSlack)) + 1 : 1;
}

int TReportWriter::LinesLeft() const
{
    const double height = LineHeight();
    // Only whole lines count: 11 mm at a height of 5 leaves 2. Below the bottom edge the result is
    // negative.
    return height > 0 ? static_cast<int>(std::floor((bottom_ - y_) / height + kSlack)) : 0;
}

void TReportWriter::SetFont(const TReportFontDef& font, QRgb colour)
{
    if (!(font == font_))
        UseFont(font);
    colour_ = colour;
}

void TReportWriter::PushFont() { fontStack_.emplace_back(font_, colour_); }

void TReportWriter::PopFont()
{
    if (fontStack_.empty())
        return;
    SetFont(fontStack_.back().first, fontStack_.back().second);
    fontStack_.pop_back();
}

void TReportWriter::PushPos() { positionStack_.emplace_back(x_, y_); }

void TReportWriter::PopPos()
{
    if (positionStack_.empty())
        return;
    // Positions are absolute on the paper, so one pushed before a page break returns to the same
    // spot on the new page.
    x_ = positionStack_.back().x();
    y_ = positionStack_.back().y();
    positionStack_.pop_back();
}

double TReportWriter::LineHeight() const { return metrics_->LineHeight(); }
double TReportWriter::Ascent() const { return metrics_->Ascent(); }
double TReportWriter::TextWidth(const QString& text) const { return metrics_->TextWidth(text); }

void TReportWriter::PrintAligned(const QString& text, double x, TReportTextAlign align)
{
    PrintAt(text, x, y_ + LineHeight(), align);
}

void TReportWriter::PrintAt(const QString& text, double x, double baseline, TReportTextAlign align)
{
    AddText(text, x, baseline, align, false);
}

void TReportWriter::PrintRotated(const QString& text, double x, double y, TReportTextAlign align)
{
    AddText(text, x, y, align, true);
}

void TReportWriter::AddText(const QString& text, double x, double y, TReportTextAlign align, bool rotated)
{
    // Leaves before StreamFont, so an empty text adds no command; PrintLn still moves to the next
    // line.
    if (text.isEmpty())
        return;
    TReportCommand c;
    c.Align = align;
    c.Rotated = rotated;
    c.Font = StreamFont();
    c.Colour = colour_;
    c.X1 = x;
    c.Y1 = y;
    stream_.AddText(c, text);
}

void TReportWriter::Print(const QString& text)
{
    PrintLeft(text, x_);
    x_ += TextWidth(text);
}

void TReportWriter::PrintLn(const QString& text)
{
    PrintLeft(text, x_);
    NewLine();
}

void TReportWriter::NewLine()
{
    x_ = left_;
    y_ += LineHeight();
}

void TReportWriter::DrawLine(QRgb colour, double width, double x1, double y1, double x2, double y2)
{
    TReportCommand c;
    c.Shape = TReportShape::Line;
    c.Outlined = true;
    c.Colour = colour;
    c.PenWidth = static_cast<float>(width);
    c.X1 = x1;
    c.Y1 = y1;
    c.X2 = x2;
    c.Y2 = y2;
    stream_.AddShape(c);
}

namespace {

TReportCommand BoxCommand(TReportShape shape, const QRectF& box, QRgb pen, double width, bool outlined, bool filled,
                          QRgb fill)
{
    TReportCommand c;
    c.Shape = shape;
    c.Outlined = outlined;
    c.Filled = filled;
    c.Colour = pen;
    c.Fill = fill;
    c.PenWidth = static_cast<float>(width);
    c.X1 = box.left();
    c.Y1 = box.top();
    c.X2 = box.right();
    c.Y2 = box.bottom();
    return c;
}

} // namespace

void TReportWriter::DrawRectangle(const QRectF& box, QRgb pen, double width, bool outlined, bool filled, QRgb fill)
{
    stream_.AddShape(BoxCommand(TReportShape::Rectangle, box, pen, width, outlined, filled, fill));
}

void TReportWriter::DrawRoundedRectangle(const QRectF& box, double radius, QRgb pen, double width, QRgb fill)
{
    TReportCommand c = BoxCommand(TReportShape::RoundedRectangle, box, pen, width, true, true, fill);
    c.Radius = static_cast<float>(radius);
    stream_.AddShape(c);
}

void TReportWriter::DrawEllipse(const QRectF& box, QRgb pen, double width, bool outlined, bool filled, QRgb fill)
{
    stream_.AddShape(BoxCommand(TReportShape::Ellipse, box, pen, width, outlined, filled, fill));
}

void TReportWriter::DrawPolygon(const std::vector<QPointF>& points, QRgb pen, double width, bool outlined, QRgb fill)
{
    TReportCommand c;
    c.Outlined = outlined;
    c.Filled = true;
    c.Colour = pen;
    c.Fill = fill;
    c.PenWidth = static_cast<float>(width);
    stream_.AddPolygon(c, points);
}

void TReportWriter::ClipTo(const QRectF& box)
{
    // Only the box matters here, so pen and fill are off. Page changes add no ClipOff, so the
    // caller has to end the clip itself.
    stream_.AddShape(BoxCommand(TReportShape::ClipOn, box, 0, 0, false, false, 0));
}

void TReportWriter::ClipOff()
{
    TReportCommand c;
    c.Shape = TReportShape::ClipOff;
    stream_.AddShape(c);
}

QStringList TReportWriter::WrapLines(const QString& text, double width) const
{
    // The two-character break comes first, or it would count as two breaks and add an empty line.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines;
    for (const QString& paragraph : text.split(breaks)) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // A word is never split: the test for an empty line lets an overlong word start its
            // line without an empty one before it. At width 20, words that measure 18 together and
            // 27 with a third break before the third.
            if (!line.isEmpty() && TextWidth(candidate) > width + kSlack) {
                lines.append(line);
                line = word;
            } else {
                line = candidate;
            }
        }
        // Also runs for a paragraph without words, so blank lines survive and an empty text gives
        // one empty line.
        lines.append(line);
    }
    return lines;
}

} // namespace kvw
