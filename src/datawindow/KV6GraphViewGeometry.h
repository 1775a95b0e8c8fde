#pragma once

// The graph view's time and value spans and the setters that move it, as the view commands use
// them: a span is the graph's size in pixels over its scale, and each setter stores the data set's
// view fields through the window's clamped scale setters.

#include "foundation/DateTimeValue.h"

namespace kvw {

class TKV6LoggerDataSet;
class TKV6MDIChildDataForm;

// (width - 1) pixels in days; height pixels in value units.
double GraphTimeSpan(const TKV6LoggerDataSet& dataSet);
double GraphValueSpan(const TKV6LoggerDataSet& dataSet);
TDateTime GraphTimeAtCentre(const TKV6LoggerDataSet& dataSet);
double GraphValueAtCentre(const TKV6LoggerDataSet& dataSet);

// The time at a tenth, at nine tenths or in the middle of the width.
void SetChildGraphTimeNearLeft(TKV6MDIChildDataForm& window, TDateTime time);
void SetChildGraphTimeNearRight(TKV6MDIChildDataForm& window, TDateTime time);
void CentreChildGraphOnTime(TKV6MDIChildDataForm& window, TDateTime time);
// The scale that puts the time at the right edge (at least one minute across).
void SetChildGraphTimeAtRight(TKV6MDIChildDataForm& window, TDateTime time);
// The scale that puts the value at the bottom (at least 0.1 across).
void SetChildGraphValueAtBottom(TKV6MDIChildDataForm& window, double value);
void CentreChildGraphOnValue(TKV6MDIChildDataForm& window, double value);

}  // namespace kvw
