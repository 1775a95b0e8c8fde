#pragma once

// The Summary tab's page: the header (state title, subtitle and colour) and the label lines
// about the logger, its programming and its counters.

#include "datawindow/KV6TextPage.h"

namespace kvw {

class TKV6LoggerDataSet;

struct TSummaryHeader {
    QString Title;
    QString Subtitle;
    QColor Colour;
    int Badge = 0; // 0 none
};

struct TSummaryOptions {
    bool ShowOwnerName = true;
    bool ShowBatteryStatus = true;
    bool ShowManufactureDate = false;
};

TSummaryHeader SummaryHeader(const TKV6LoggerDataSet& dataSet);
TTextPage BuildSummaryPage(const TKV6LoggerDataSet& dataSet, const TSummaryOptions& options);

// "%1.1fk" below 1024 kilobytes, else "%dk".
QString SummaryMemoryText(int bytes);

}  // namespace kvw
