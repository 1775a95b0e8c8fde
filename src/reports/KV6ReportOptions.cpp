/*
 * Keeps one options record, built on first call, shared by reference.
 */
#include "reports/KV6ReportOptions.h"

namespace kvw {

TReportOptions& ReportOptions()
{
    static TReportOptions options;
    return options;
}

} // namespace kvw
