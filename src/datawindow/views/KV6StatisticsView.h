#pragma once

// The Statistics tab: the results of the trip statistics as a page of text tables. It computes
// nothing: every figure comes from the channels' result records, which the window recalculates
// whenever the data, the markers, the display limits or the visible range change.

namespace kvw {

class TKV6MDIChildDataForm;

// The paint callback of the Statistics surface.
void PaintChildStatistics(TKV6MDIChildDataForm& window);

}  // namespace kvw
