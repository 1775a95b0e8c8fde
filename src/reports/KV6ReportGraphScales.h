#pragma once

// The printed graph's scales as pure functions: the time grid step from the label width, the
// 1-2-5 value grid step, the decimals of the value labels and the major-line test.

namespace kvw {

inline constexpr int kTimeStepCount = 26;

// Entry 1..26 of the time-step table, coarsest first, in days.
double TimeStepAt(int position);

struct TTimeSteps
{
    int MinorPosition = kTimeStepCount;
    int MajorPosition = kTimeStepCount - 3;
    double Minor() const { return TimeStepAt(MinorPosition); }
    double Major() const { return TimeStepAt(MajorPosition); }
};

// The finest step that still leaves room for a label `labelWidth` millimetres wide (plus 0.1 mm),
// and the step three places coarser for the major lines.
TTimeSteps ChooseTimeStepsForWidth(double labelWidth, double millimetresPerDay);

enum class TTimeLabelKind { ShortTime, LongTime, ShortDate };
// Which label width the steps are chosen with the second time: seconds steps need the long time,
// steps without an hours part the short date; hour steps keep the short time.
TTimeLabelKind SecondTimeStepChoice(double minorStep);

struct TValueSteps
{
    double Minor = 0;
    double Major = 0;
};
// The 1-2-5 rule on a span in display units.
TValueSteps ChooseValueSteps(double span);
// Decimals that show the first significant digit of the step.
int ValueStepDecimals(double minorStep);
// Whether a grid position lies within 0.1 of a whole multiple of the major step.
bool IsMajorGridPosition(double position, double majorStep);

} // namespace kvw
