#pragma once

// One report at a time: the report of a data set is drawn once into the report stream, which the
// print dialog's preview, the printer and the PDF writer then replay as often as they like. The
// report state beside the stream keeps the paper, the PDF mode and the page choice the print
// dialog last left. That page choice is the dialog's own: reports made without it (e-mail, web,
// automatic mode, command line) always hold every page.

#include "foundation/DateTimeType.h"
#include "reports/KV6ReportStream.h"
#include "reports/KV6ReportValueRanges.h"

#include <QImage>
#include <QString>

#include <chrono>
#include <cstdint>

class QPagedPaintDevice;
class QPrinter;

namespace kvw {

class IDataWindowView;
class TKV6LoggerDataSet;

namespace PrintRangeChoice {
inline constexpr int None = -1; // no radio checked yet: all pages
inline constexpr int CurrentPage = 0;
inline constexpr int AllPages = 1;
inline constexpr int Pages = 2;
} // namespace PrintRangeChoice

// The print dialog's page controls as they stand (they keep their state after a Cancel).
struct TPrintControls
{
    int Choice = PrintRangeChoice::None;
    int RangeStart = 1;
    int RangeEnd = 999;
    int Copies = 1;
    bool Collate = false;
};

struct TKV6ReportState
{
    TReportStream Stream;
    const TKV6LoggerDataSet* DataSet = nullptr;
    TReportContent Content;
    bool PDFMode = false;
    QString PaperName = QStringLiteral("A4");
    int Orientation = 0; // 0 portrait, 1 landscape
    int PreviewPage = 1;
    bool Printing = false;
    int PrinterIndex = -1; // the application's printer in the system's list; -1 the default
    // The dialog's last accepted choices.
    int RememberedRangeStart = 1;
    int RememberedRangeEnd = 999;
    int RememberedRangeChoice = PrintRangeChoice::AllPages;
    int RememberedCopies = 1;
    bool RememberedCollate = false;
    TPrintControls Controls;
    QString LastErrorText; // why the last generation or rendering failed
    // A report drawn as it is made: its pass that counted the pages, and the pass that made and drew
    // them (for the benches).
    std::chrono::steady_clock::duration CountingPass{};
    std::chrono::steady_clock::duration DrawingPass{};
};

TKV6ReportState& ReportState();
// Paper and orientation of the default printer when there is one (the module's start).
void InitialiseReportState();

// Draws the whole report into the report stream; false while a report is being printed, for a trip
// with no samples, or on an error.
bool GenerateFinalPrintImage(const TKV6LoggerDataSet& dataSet, const TReportContent& content);
// With a graph range of the caller's; the graph-window statistics by the data set's view.
bool GenerateFinalPrintImage(const TKV6LoggerDataSet& dataSet, std::uint8_t displayedParameter, int sampleRange,
                             TDateTime graphStart, TDateTime graphEnd, double graphTop, double graphBottom);
int GetReportPageCount();
void SetReportOrientation(bool landscape);

struct TPageSpan
{
    int First = 1;
    int Last = 1;
};
// The pages the dialog's controls choose: the preview page, the range of the spins, or all.
TPageSpan ReportPageSpan();

// Replays pages first..last (1-based) on a paged device: each page takes its own size.
bool RenderStreamToPagedDevice(QPagedPaintDevice& device, int first, int last);
// The PDF file of every page, or of the pages given, written whole or not at all.
bool RenderStreamToPDFFile(const QString& fileName);
bool RenderStreamToPDFFile(const QString& fileName, TPageSpan pages);
bool RenderStreamToPrinter(const QString& jobTitle, int firstPage, int lastPage, bool collate, int copies);
bool RenderStreamToPrinter(QPrinter& printer, const QString& jobTitle, int firstPage, int lastPage, bool collate,
                           int copies);
// One page as a picture at the given resolution (the preview and checks).
QImage RenderStreamPageToImage(int page, double dotsPerInch);

// The print dialog's print: its page choice, copies and collation. False when nothing could be
// sent to a printer (ReportState().LastErrorText says why).
bool PrintReportStream();
// Reports made without the dialog, of every page; the automatic print takes the dialog's copies
// and collation.
bool PrintDataSetReportAuto(const TKV6LoggerDataSet& dataSet, const TReportContent& content);
bool PrintDataSetReportAuto(const TKV6LoggerDataSet& dataSet, std::uint8_t displayedParameter, int sampleRange,
                            TDateTime graphStart, TDateTime graphEnd, double graphTop, double graphBottom);
bool RenderDataSetToPDFFile(const TKV6LoggerDataSet& dataSet, const TReportContent& content, const QString& fileName);
bool RenderDataSetToPDFFile(const TKV6LoggerDataSet& dataSet, std::uint8_t displayedParameter, int sampleRange,
                            const QString& fileName, TDateTime graphStart, TDateTime graphEnd, double graphTop,
                            double graphBottom);
// The data window's report in one call (ReportContentOf the window), written as a PDF file.
bool RenderDataWindowReportToPDFFile(IDataWindowView& window, const QString& fileName);

// Printer queries; none under a debugger.
bool RunningUnderDebugger();
int GetPrintersCount();
int GetDefaultPrinterOrientation();
QString GetDefaultPrinterPaperName();

} // namespace kvw
