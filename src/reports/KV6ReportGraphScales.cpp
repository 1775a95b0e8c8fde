/*
 * Derives the printed graph's grid steps and label precision from plain numbers, keeping no state.
 * Time steps come from a fixed table walked coarsest first, so its descending order matters; value
 * steps come from the decimal logarithm of the span. The decimals and the major-line test then
 * work on the steps chosen here.
 */
#include "reports/KV6ReportGraphScales.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kvw {

namespace {

constexpr double kHour = 1.0 / 24;
constexpr double kMinute = 1.0 / 1440;
constexpr double kSecond = 1.0 / 86400;

constexpr std::array<double, kTimeStepCount> kTimeSteps{
    400,         200,         100,         50,          20,          10,          5,
    2,           1,           12 * kHour,  6 * kHour,   3 * kHour,   2 * kHour,   kHour,
    30 * kMinute, 20 * kMinute, 10 * kMinute, 5 * kMinute, 2 * kMinute, kMinute,   30 * kSecond,
    20 * kSecond, 10 * kSecond, 5 * kSecond, 2 * kSecond, kSecond};

} // namespace

double TimeStepAt(int position)
{
    return kTimeSteps.at(static_cast<std::size_t>(std::clamp(position, 1, kTimeStepCount) - 1));
}

TTimeSteps ChooseTimeStepsForWidth(double labelWidth, double millimetresPerDay)
{
    TTimeSteps steps;
    if (!(millimetresPerDay > 0))
        return {1, 1};
    const double widthDays = (labelWidth + 0.1) / millimetresPerDay;
    for (int n = 1; n <= kTimeStepCount; ++n) {
        // Eight millimetres at 240 mm per day is 48 minutes: 30 minutes at position 15 is the
        // first step too narrow, so minor is position 14 (1 hour) and major position 11 (6 hours).
        if (TimeStepAt(n) < widthDays) {
            steps.MinorPosition = std::clamp(n - 1, 1, kTimeStepCount);
            steps.MajorPosition = std::clamp(n - 4, 1, kTimeStepCount);
            return steps;
        }
    }
    return steps; // finer than the table: 1 s and 10 s
}

TTimeLabelKind SecondTimeStepChoice(double minorStep)
{
    const auto seconds = std::llround(minorStep * 86400);
    if (seconds % 60 != 0)
        return TTimeLabelKind::LongTime;
    if ((seconds / 3600) % 24 == 0)
        return TTimeLabelKind::ShortDate;
    return TTimeLabelKind::ShortTime;
}

TValueSteps ChooseValueSteps(double span)
{
    if (!(span > 0) || !std::isfinite(span))
        return {0.02, 0.1};
    const double logarithm = std::log10(span);
    // Truncation is toward zero, so spans below 1 leave p negative and reach the first two rows.
    // Span 30 gives q = 1, p = 0.477 and steps 2 and 10; span 0.3 gives q = 0, p = -0.523 and
    // steps 0.02 and 0.1.
    const double q = std::trunc(logarithm);
    const double p = logarithm - q;
    const double scale = std::pow(10.0, q);
    struct TRow {
        double Below, Major, Minor;
    };
    static const std::array<TRow, 4> rows{{{std::log10(0.5), 0.1, 0.02},
                                           {0.0, 0.2, 0.05},
                                           {std::log10(2.0), 0.5, 0.1},
                                           {std::log10(5.0), 1, 0.2}}};
    for (const TRow& row : rows)
        if (p < row.Below)
            return {row.Minor * scale, row.Major * scale};
    return {0.5 * scale, 2 * scale};
}

int ValueStepDecimals(double minorStep)
{
    if (!(minorStep > 0))
        return 0;
    // The tiny addend keeps a step of 0.1 at one decimal if its logarithm lands just under -1.
    return std::max(0, static_cast<int>(-std::floor(std::log10(minorStep) + 1e-9)));
}

bool IsMajorGridPosition(double position, double majorStep)
{
    if (!(majorStep > 0))
        return false;
    // 0.3 / 0.1 computes to just under 3; the 0.001 lifts it over the whole number so the fraction
    // is near 0, not near 1.
    const double ratio = std::fabs(position) / majorStep + 0.001;
    return ratio - std::floor(ratio) < 0.1;
}

} // namespace kvw
