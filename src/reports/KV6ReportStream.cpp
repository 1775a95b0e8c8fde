#include "reports/KV6ReportStream.h"

#include "reports/KV6ReportFonts.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace kvw {

void TReportStream::Clear()
{
    pages_.clear();
    fonts_.clear();
    spare_ = {};
    sink_ = nullptr;
    passed_ = 0;
    pageCount_ = 0;
}

void TReportStream::PassPages(TPageSink sink, int pageCount)
{
    Clear();
    sink_ = std::move(sink);
    pageCount_ = pageCount;
}

int TReportStream::PageCount() const
{
    return pageCount_ > 0 ? pageCount_ : passed_ + static_cast<int>(pages_.size());
}

void TReportStream::EndPage()
{
    if (!sink_ || pages_.empty())
        return;
    sink_(*this, passed_);
    spare_ = std::move(pages_.back());
    spare_.Commands.clear();
    spare_.Texts.clear();
    spare_.Points.clear();
    pages_.clear();
    ++passed_;
}

void TReportStream::BeginPage(QSizeF sizeMillimetres, bool landscape)
{
    // A page passed on leaves its lists for the next, which then grows them no more.
    TReportPageRecord page = std::move(spare_);
    spare_ = {};
    page.Size = sizeMillimetres;
    page.Landscape = landscape;
    pages_.push_back(std::move(page));
}

TReportPageRecord& TReportStream::Current()
{
    if (pages_.empty())
        BeginPage(QSizeF(210, 297), false);
    return pages_.back();
}

int TReportStream::FontIndex(const TReportFontDef& font)
{
    const auto found = std::find(fonts_.begin(), fonts_.end(), font);
    if (found != fonts_.end())
        return static_cast<int>(found - fonts_.begin());
    fonts_.push_back(font);
    return static_cast<int>(fonts_.size()) - 1;
}

void TReportStream::AddText(const TReportCommand& command, const QString& text)
{
    TReportPageRecord& page = Current();
    TReportCommand c = command;
    c.Shape = TReportShape::Text;
    c.Data = static_cast<std::int32_t>(page.Texts.size());
    c.PageTokens = text.contains(QChar(kPageNumberToken)) || text.contains(QChar(kPageCountToken));
    page.Texts.push_back(text);
    page.Commands.push_back(c);
}

void TReportStream::AddShape(const TReportCommand& command)
{
    Current().Commands.push_back(command);
}

void TReportStream::AddPolygon(TReportCommand command, const std::vector<QPointF>& points)
{
    TReportPageRecord& page = Current();
    command.Shape = TReportShape::Polygon;
    command.Data = static_cast<std::int32_t>(page.Points.size());
    command.Count = static_cast<std::int32_t>(points.size());
    page.Points.insert(page.Points.end(), points.begin(), points.end());
    page.Commands.push_back(command);
}

QStringList TReportStream::PageTexts(int index) const
{
    QStringList texts;
    const TReportPageRecord& page = Page(index);
    for (const TReportCommand& c : page.Commands)
        if (c.Shape == TReportShape::Text)
            texts.append(ResolvePageTokens(page.Texts.at(static_cast<std::size_t>(c.Data)), index + 1, PageCount()));
    return texts;
}

QString ResolvePageTokens(const QString& text, int pageNumber, int pageCount)
{
    QString result = text;
    result.replace(QChar(kPageNumberToken), QString::number(pageNumber));
    result.replace(QChar(kPageCountToken), QString::number(pageCount));
    return result;
}

namespace {

// A text as the glyphs of one font with their kerned advances, in lists kept from text to text: a
// page of values lays out thousands of short texts.
class TTextGlyphs
{
public:
    // False when the font lacks a glyph of the text: such a text needs the fallback fonts.
    bool Lay(const QRawFont& font, const QString& text)
    {
        int count = static_cast<int>(text.size());
        glyphs_.resize(static_cast<std::size_t>(count));
        if (count == 0 || !font.glyphIndexesForChars(text.constData(), count, glyphs_.data(), &count))
            return false;
        glyphs_.resize(static_cast<std::size_t>(count));
        if (glyphs_.empty() || std::find(glyphs_.begin(), glyphs_.end(), 0u) != glyphs_.end())
            return false;
        advances_.resize(glyphs_.size());
        if (!font.advancesForGlyphIndexes(glyphs_.data(), advances_.data(), count, QRawFont::KernedAdvances))
            return false;
        width_ = 0;
        for (const QPointF& advance : advances_)
            width_ += advance.x();
        return true;
    }

    const std::vector<quint32>& Glyphs() const { return glyphs_; }
    const std::vector<QPointF>& Advances() const { return advances_; }
    double Width() const { return width_; }

private:
    std::vector<quint32> glyphs_;
    std::vector<QPointF> advances_;
    double width_ = 0;
};

// Upright texts of one font and colour gathered as glyphs at their places, then drawn as one run:
// a PDF pays for every text drawn far more than for its glyphs, and a page of values holds
// thousands of short texts.
class TGlyphBatches
{
public:
    void Add(const QRawFont& font, int fontIndex, QRgb colour, const TTextGlyphs& text, QPointF start)
    {
        TBatch& batch = batches_[{fontIndex, colour}];
        if (batch.Glyphs.isEmpty())
            batch.Font = font;
        for (std::size_t i = 0; i < text.Glyphs().size(); ++i) {
            batch.Glyphs.append(text.Glyphs()[i]);
            batch.Positions.append(start);
            start += text.Advances()[i];
        }
    }

    // Before anything else is drawn, so that shapes and texts keep their order. The emptied lists
    // stay for the next texts.
    void Flush(QPainter& painter)
    {
        for (auto& [key, batch] : batches_) {
            if (batch.Glyphs.isEmpty())
                continue;
            {
                QGlyphRun run;
                run.setRawFont(batch.Font);
                run.setGlyphIndexes(batch.Glyphs);
                run.setPositions(batch.Positions);
                painter.setPen(QColor::fromRgba(key.second));
                painter.drawGlyphRun(QPointF(), run);
            }
            batch.Glyphs.clear();
            batch.Positions.clear();
        }
    }

private:
    struct TBatch
    {
        QRawFont Font;
        QList<quint32> Glyphs;
        QList<QPointF> Positions;
    };
    std::map<std::pair<int, QRgb>, TBatch> batches_;
};

// Replays one page; fonts and their metrics are made once per font of the stream.
class TPageRenderer
{
public:
    TPageRenderer(const TReportStream& stream, int index, QPainter& painter, double dotsPerInch)
        : stream_(stream), page_(stream.Page(index)), painter_(painter), scale_(dotsPerInch / 25.4),
          pageNumber_(index + 1)
    {
    }

    void Run()
    {
        painter_.save();
        painter_.setRenderHint(QPainter::Antialiasing, true);
        painter_.setRenderHint(QPainter::TextAntialiasing, true);
        for (const TReportCommand& c : page_.Commands) {
            if (c.Shape == TReportShape::Text && !c.Rotated && Batch(c))
                continue;
            batches_.Flush(painter_);
            Draw(c);
        }
        batches_.Flush(painter_);
        painter_.restore();
    }

private:
    QPointF P(double x, double y) const { return {x * scale_, y * scale_}; }
    QRectF Box(const TReportCommand& c) const
    {
        return QRectF(P(std::min(c.X1, c.X2), std::min(c.Y1, c.Y2)), P(std::max(c.X1, c.X2), std::max(c.Y1, c.Y2)));
    }

    // A pen is at least one device unit wide, so that hairlines stay visible.
    QPen Pen(const TReportCommand& c) const
    {
        if (!c.Outlined)
            return Qt::NoPen;
        QPen pen(QColor::fromRgba(c.Colour));
        pen.setWidthF(std::max(1.0, std::round(c.PenWidth * scale_)));
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        return pen;
    }
    QBrush Brush(const TReportCommand& c) const
    {
        return c.Filled ? QBrush(QColor::fromRgba(c.Fill)) : QBrush(Qt::NoBrush);
    }

    void Draw(const TReportCommand& c)
    {
        switch (c.Shape) {
        case TReportShape::Text: DrawText(c); break;
        case TReportShape::Line:
            painter_.setPen(Pen(c));
            painter_.drawLine(P(c.X1, c.Y1), P(c.X2, c.Y2));
            break;
        case TReportShape::Rectangle:
            painter_.setPen(Pen(c));
            painter_.setBrush(Brush(c));
            painter_.drawRect(Box(c));
            break;
        case TReportShape::RoundedRectangle:
            painter_.setPen(Pen(c));
            painter_.setBrush(Brush(c));
            painter_.drawRoundedRect(Box(c), c.Radius * scale_, c.Radius * scale_);
            break;
        case TReportShape::Ellipse:
            if (IsDisc(c)) {
                DrawDisc(c);
                break;
            }
            painter_.setPen(Pen(c));
            painter_.setBrush(Brush(c));
            painter_.drawEllipse(Box(c));
            break;
        case TReportShape::Polygon: DrawPolygon(c); break;
        case TReportShape::ClipOn: painter_.setClipRect(Box(c)); break;
        case TReportShape::ClipOff: painter_.setClipping(false); break;
        }
    }

    // A round disc filled and outlined in one opaque colour, as a trace's joints are.
    static bool IsDisc(const TReportCommand& c)
    {
        const double width = std::fabs(c.X2 - c.X1), height = std::fabs(c.Y2 - c.Y1);
        return c.Filled && c.Outlined && c.Fill == c.Colour && qAlpha(c.Colour) == 255 &&
               std::fabs(width - height) <= 1e-9 * std::max(1.0, width);
    }

    // The same disc as one stroke of a round-capped pen as wide as the disc and its outline, over a
    // length no device can show: a PDF then holds a few numbers for it instead of four curves and
    // an outline, and a trace of thousands of joints costs a fraction to write and to compress. A
    // stroke of no length at all would be left out by some readers.
    void DrawDisc(const TReportCommand& c)
    {
        constexpr double kDotLength = 0.02; // device units
        QPen pen(QColor::fromRgba(c.Colour));
        pen.setWidthF(std::fabs(c.X2 - c.X1) * scale_ + Pen(c).widthF());
        pen.setCapStyle(Qt::RoundCap);
        painter_.setPen(pen);
        const QPointF centre = Box(c).center();
        painter_.drawLine(centre - QPointF(kDotLength / 2, 0), centre + QPointF(kDotLength / 2, 0));
    }

    void DrawPolygon(const TReportCommand& c)
    {
        QPolygonF polygon;
        polygon.reserve(c.Count);
        for (int i = 0; i < c.Count; ++i) {
            const QPointF& p = page_.Points.at(static_cast<std::size_t>(c.Data + i));
            polygon.append(P(p.x(), p.y()));
        }
        painter_.setPen(Pen(c));
        painter_.setBrush(Brush(c));
        painter_.drawPolygon(polygon);
    }

    const QFontMetricsF& UseFont(int index)
    {
        if (fonts_.empty()) {
            fonts_.resize(stream_.Fonts().size());
            metrics_.resize(stream_.Fonts().size());
        }
        auto& slot = fonts_.at(static_cast<std::size_t>(index));
        if (!slot) {
            slot = std::make_unique<QFont>(MakeReportFont(stream_.Fonts().at(static_cast<std::size_t>(index))));
            metrics_.at(static_cast<std::size_t>(index)) =
                std::make_unique<QFontMetricsF>(*slot, painter_.device());
        }
        if (currentFont_ != index) {
            painter_.setFont(*slot);
            currentFont_ = index;
        }
        return *metrics_.at(static_cast<std::size_t>(index));
    }

    const QRawFont& RawFont(int index)
    {
        UseFont(index);
        if (rawFonts_.empty())
            rawFonts_.resize(stream_.Fonts().size());
        auto& slot = rawFonts_.at(static_cast<std::size_t>(index));
        if (!slot)
            slot = QRawFont::fromFont(QFont(*fonts_.at(static_cast<std::size_t>(index)), painter_.device()));
        return *slot;
    }

    bool Batch(const TReportCommand& c)
    {
        const QString& stored = page_.Texts.at(static_cast<std::size_t>(c.Data));
        const QString text = c.PageTokens ? ResolvePageTokens(stored, pageNumber_, stream_.PageCount()) : stored;
        const QRawFont& font = RawFont(c.Font);
        if (!glyphs_.Lay(font, text))
            return false;
        double x = c.X1 * scale_;
        if (c.Align != TReportTextAlign::Left)
            x -= c.Align == TReportTextAlign::Center ? glyphs_.Width() / 2 : glyphs_.Width();
        batches_.Add(font, c.Font, c.Colour, glyphs_, QPointF(x, c.Y1 * scale_));
        return true;
    }

    void DrawText(const TReportCommand& c)
    {
        const QString& stored = page_.Texts.at(static_cast<std::size_t>(c.Data));
        const QString text = c.PageTokens ? ResolvePageTokens(stored, pageNumber_, stream_.PageCount()) : stored;
        const QFontMetricsF& metrics = UseFont(c.Font);
        double offset = 0;
        if (c.Align != TReportTextAlign::Left) {
            const double width = metrics.horizontalAdvance(text);
            offset = c.Align == TReportTextAlign::Center ? -width / 2 : -width;
        }
        painter_.setPen(QColor::fromRgba(c.Colour));
        if (!c.Rotated) {
            painter_.drawText(QPointF(c.X1 * scale_ + offset, c.Y1 * scale_), text);
            return;
        }
        painter_.save();
        painter_.translate(P(c.X1, c.Y1));
        painter_.rotate(-90);
        painter_.drawText(QPointF(offset, 0), text);
        painter_.restore();
    }

    const TReportStream& stream_;
    const TReportPageRecord& page_;
    QPainter& painter_;
    double scale_;
    int pageNumber_;
    int currentFont_ = -1;
    std::vector<std::unique_ptr<QFont>> fonts_;
    std::vector<std::unique_ptr<QFontMetricsF>> metrics_;
    std::vector<std::optional<QRawFont>> rawFonts_; // by font, at the device's resolution
    TTextGlyphs glyphs_; // of the text batched last
    TGlyphBatches batches_;
};

} // namespace

void RenderReportPage(const TReportStream& stream, int index, QPainter& painter, double dotsPerInch)
{
    TPageRenderer(stream, index, painter, dotsPerInch).Run();
}

} // namespace kvw
