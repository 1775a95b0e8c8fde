#include "reports/KV6ReportStream.h"

#include "reports/KV6ReportFonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kvw {

void TReportStream::Clear()
{
    pages_.clear();
    fonts_.clear();
}

void TReportStream::BeginPage(QSizeF sizeMillimetres, bool landscape)
{
    TReportPageRecord page;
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

int TReportStream::FontIndex(const TReportFontSpec& font)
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
        for (const TReportCommand& c : page_.Commands)
            Draw(c);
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
            painter_.setPen(Pen(c));
            painter_.setBrush(Brush(c));
            painter_.drawEllipse(Box(c));
            break;
        case TReportShape::Polygon: DrawPolygon(c); break;
        case TReportShape::ClipOn: painter_.setClipRect(Box(c)); break;
        case TReportShape::ClipOff: painter_.setClipping(false); break;
        }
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
};

} // namespace

void RenderReportPage(const TReportStream& stream, int index, QPainter& painter, double dotsPerInch)
{
    TPageRenderer(stream, index, painter, dotsPerInch).Run();
}

} // namespace kvw
