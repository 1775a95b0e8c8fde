#pragma once

// What the graph tells about the point under the pointer: the hover hint (a comment's hint, or the
// extremes, means, limit lines, TTV periods, MKT, product integrity, trace, refrigeration index and
// axis under the pointer) and the texts of the status-bar panels. Values come from the data set
// and its statistics, never from pixels. Lines are separated by CR.

#include "datawindow/graph/GraphGeometry.h"

#include <QString>

namespace kvw {

class TKV6LoggerDataSet;
struct TGraphSettings;

struct TGraphHintOptions {
    bool AllowHinting = true;
    bool AllowHintingOnComments = true;
};
TGraphHintOptions CurrentGraphHintOptions();

struct TGraphPointer {
    int X = 0, Y = 0;
    std::int32_t Sample = -1;  // the sample nearest the pointer's time
    int Comment = -1;          // the comment under the pointer
};

QString BuildGraphHint(const TKV6LoggerDataSet& dataSet, const TGraphSettings& settings,
                       const TGraphHintOptions& options, int displayedParameter, const TGraphPointer& pointer);

// The status-bar panels of the pointer: date and time, two values and the sample.
struct TGraphPointerPanels {
    QString DateTime, ValueA, ValueB, Sample;
    bool operator==(const TGraphPointerPanels&) const = default;
};
TGraphPointerPanels GraphPointerPanels(const TKV6LoggerDataSet& dataSet, int displayedParameter, std::int32_t sample);

}  // namespace kvw
