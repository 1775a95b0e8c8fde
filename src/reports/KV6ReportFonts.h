#pragma once

// Report fonts: "Tahoma" and "Courier New" come from the metric-compatible fonts the setup installs
// (the first registered from its own folder, the second found by the system's font aliases), so a
// report lays out alike on every machine. Measuring happens on a fixed fine-grained device, so the
// layout does not depend on the printer or the screen the report is replayed on.

#include "reports/KV6ReportStream.h"

#include <QFont>
#include <QFontMetricsF>

#include <array>
#include <optional>

namespace kvw {

// Registers the report's font files with the application once; true when Tahoma is available.
bool EnsureReportFontsRegistered();

QFont MakeReportFont(const TReportFontDef& def);

// Measures of one report font in millimetres.
class TReportFontMetrics
{
public:
    explicit TReportFontMetrics(const TReportFontDef& def);

    double LineHeight() const { return lineHeight_; }
    double Ascent() const { return ascent_; }
    double TextWidth(const QString& text) const;

private:
    // In device units, from the measures of its characters; nothing for a text that is not plain
    // Latin-1.
    std::optional<double> SummedAdvance(const QString& text) const;
    double Advance(char16_t c) const;

    QFont font_;
    QFontMetricsF metrics_;
    double lineHeight_ = 0;
    double ascent_ = 0;
    mutable std::array<std::optional<double>, 256> advances_{}; // by Latin-1 character
};

// The measures of a font, made once per font.
const TReportFontMetrics& ReportFontMetrics(const TReportFontDef& def);

} // namespace kvw
