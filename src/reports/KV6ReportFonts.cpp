#include "reports/KV6ReportFonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QStringList>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

namespace kvw {

namespace {

// Where Debian's fonts-wine puts its Tahoma; fontconfig does not index that folder.
const QStringList kTahomaFiles{QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"),
                               QStringLiteral("/usr/share/wine/fonts/tahomabd.ttf")};

constexpr double kMeasureDotsPerInch = 1200;

// A device of fixed resolution for measuring; text drawn on it is never used.
const QImage& MeasureDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMetre = static_cast<int>(kMeasureDotsPerInch / 0.0254 + 0.5);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return device;
}

double DotsToMillimetres(double dots) { return dots * 25.4 / kMeasureDotsPerInch; }

} // namespace

bool EnsureReportFontsRegistered()
{
    static const bool registered = [] {
        if (QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
            return true;
        bool any = false;
        for (const QString& file : kTahomaFiles)
            any = QFontDatabase::addApplicationFont(file) >= 0 || any;
        return any;
    }();
    return registered;
}

QFont MakeReportFont(const TReportFontDef& def)
{
    EnsureReportFontsRegistered();
    QFont font(def.Face);
    font.setPointSizeF(def.Points > 0 ? def.Points : 1);
    font.setBold((def.Style & ReportFontStyle::Bold) != 0);
    font.setItalic((def.Style & ReportFontStyle::Italic) != 0);
    // Unhinted outlines keep widths proportional across resolutions, so a layout measured once
    // fits every device it is replayed on.
    font.setHintingPreference(QFont::PreferNoHinting);
    // No ligatures: a reader searching a report for "file" must find it.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

TReportFontMetrics::TReportFontMetrics(const TReportFontDef& def)
    : font_(MakeReportFont(def)), metrics_(font_, &MeasureDevice())
{
    lineHeight_ = DotsToMillimetres(metrics_.lineSpacing());
    ascent_ = DotsToMillimetres(metrics_.ascent());
}

double TReportFontMetrics::Advance(char16_t c) const
{
    std::optional<double>& advance = advances_.at(c);
    if (!advance)
        advance = metrics_.horizontalAdvance(QString(QChar(c)));
    return *advance;
}

std::optional<double> TReportFontMetrics::SummedAdvance(const QString& text) const
{
    // A report font shapes nothing, so printable Latin-1 lays out one unkerned glyph per character;
    // soft hyphens and control characters do not.
    const auto plain = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x20 && u < 0x7f) || (u >= 0xa0 && u <= 0xff && u != 0xad);
    };
    if (!std::all_of(text.cbegin(), text.cend(), plain))
        return std::nullopt;
    double advance = 0;
    for (const QChar c : text)
        advance += Advance(c.unicode());
    return advance;
}

double TReportFontMetrics::TextWidth(const QString& text) const
{
    // The values pages measure a text for nearly every sample, each text a new one: the full layout
    // of each would cost more than drawing it, while its characters are few.
    if (const std::optional<double> advance = SummedAdvance(text))
        return DotsToMillimetres(*advance);
    return DotsToMillimetres(metrics_.horizontalAdvance(text));
}

const TReportFontMetrics& ReportFontMetrics(const TReportFontDef& def)
{
    static std::map<std::tuple<QString, double, int>, std::unique_ptr<TReportFontMetrics>> cache;
    auto& slot = cache[{def.Face, def.Points, def.Style}];
    if (!slot)
        slot = std::make_unique<TReportFontMetrics>(def);
    return *slot;
}

} // namespace kvw
