#pragma once

// The pages of the options dialog, created in groups; each group's file holds its pages' record
// tables, enable rules and handlers.

#include <vector>

class QWidget;

namespace kvw {

class IOptionsDialog;
class TOptionsPage;

using TOptionsPageList = std::vector<TOptionsPage*>;

// General, COM Port, Date Formatting, Language.
void AddGeneralPages(TOptionsPageList& pages, IOptionsDialog& dialog, QWidget* parent);
// The COM Port page, which AddGeneralPages places second.
TOptionsPage* NewCOMPortPage(IOptionsDialog& dialog, QWidget* parent);
// File Saving, Web Files, Digests, Export, Copy to Clipboard/Excel.
void AddFilePages(TOptionsPageList& pages, IOptionsDialog& dialog, QWidget* parent);
// Summary, Statistics, TTV, Refrigeration Index, Rate of Cooling.
void AddStatisticsPages(TOptionsPageList& pages, IOptionsDialog& dialog, QWidget* parent);
// Graph, Zoom and Presets, Values, View, Comment Labels.
void AddViewPages(TOptionsPageList& pages, IOptionsDialog& dialog, QWidget* parent);
// Defaults (logging), Defaults (limits).
void AddDefaultsPages(TOptionsPageList& pages, IOptionsDialog& dialog, QWidget* parent);
// Print/PDF, Print Colours, Headers and Footers.
void AddPrintingPages(TOptionsPageList& pages, IOptionsDialog& dialog, QWidget* parent);
// Auto Mode, Email, SMTP Email Options, Web, Tracking, Proxy Settings, Web Load and Save.
void AddDistributionPages(TOptionsPageList& pages, IOptionsDialog& dialog, QWidget* parent);
// System, Diagnostics, Advanced.
void AddSystemPages(TOptionsPageList& pages, IOptionsDialog& dialog, QWidget* parent);

} // namespace kvw
