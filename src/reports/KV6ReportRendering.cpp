/*
 * Draws the pages of the report stream kept in ReportState() onto a printer, into a PDF file or
 * into an image, and answers questions about printers. Paper and PDF share
 * RenderStreamToPagedDevice, which feeds page after page to a TPagedDeviceWriter; that starts its
 * painter with the first page and ends it in Finish. A PDF is built in memory between Open and
 * Save and reaches the disk in Save. Page spans count from 1 and include both ends, while the
 * stream and the writer take an index from 0. Failed jobs leave their text in the shared state
 * through Fail.
 */
#include "reports/KV6ReportGeneration.h"

#include "foundation/ExceptionRecorder.h"
#include "foundation/FileUtilities.h"
#include "reports/KV6ReportOptions.h"
#include "reports/KV6ReportOutput.h"

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <exception>
#include <memory>

namespace kvw {

namespace {

// The PDF's own coordinates are this fine, so hairlines and small text keep their shape.
constexpr int kPDFDotsPerInch = 1200;

// The layout wants the upright paper size plus an orientation, so the sides are sorted first. A
// record of 297 x 210 mm with Landscape set becomes 210 x 297 turned to landscape. The orientation
// follows the flag alone, never the proportions of the size.
QPageLayout PageLayoutOf(const TReportPageRecord& page)
{
    const double shortSide = std::min(page.Size.width(), page.Size.height());
    const double longSide = std::max(page.Size.width(), page.Size.height());
    return QPageLayout(QPageSize(QSizeF(shortSide, longSide), QPageSize::Millimeter),
                       page.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

// Returns false in every case, so a caller can report and leave in one statement. LastErrorText
// keeps just the latest failure.
bool Fail(const QString& routine, const QString& text)
{
    ReportState().LastErrorText = text;
    RecordException(routine, text);
    return false;
}

} // namespace

// Both ends count from 1 and are included. With five pages, a range of 0 to 9 becomes 1 to 5, and
// a reversed range of 4 to 2 becomes 4 to 4, because the end is raised to the start.
TPageSpan ReportPageSpan()
{
    const TKV6ReportState& state = ReportState();
    // An empty stream counts as one page here, since std::clamp needs an upper bound that is not
    // below the lower one.
    const int count = std::max(1, state.Stream.PageCount());
    const auto clamp = [count](int page) { return std::clamp(page, 1, count); };
    switch (state.Controls.Choice) {
    case PrintRangeChoice::CurrentPage: return {clamp(state.PreviewPage), clamp(state.PreviewPage)};
    case PrintRangeChoice::Pages: {
        const int first = clamp(state.Controls.RangeStart);
        return {first, std::max(first, clamp(state.Controls.RangeEnd))};
    }
    default: return {1, count};
    }
}

// A printer takes its page layout only before the job starts; a PDF writer takes one per page.
// A later page of the other orientation is turned a quarter onto the printer's paper, so the
// preview and the print show it whole and alike.
void TPagedDeviceWriter::Add(const TReportStream& stream, int index)
{
    // Once the painter could not start there is nothing to draw on, so later pages are skipped and
    // Finish reports the failure.
    if (failed_)
        return;
    const QPageLayout layout = PageLayoutOf(stream.Page(index));
    const bool printer = dynamic_cast<QPrinter*>(&device_) != nullptr;
    if (pages_ == 0 || !printer)
        device_.setPageLayout(layout);
    // Beginning the painter opens the first page by itself, so newPage is called from the second
    // page on. The layout has to be set before this point for the first page to have its size.
    if (pages_ == 0) {
        if (!painter_.begin(&device_)) {
            failed_ = true;
            return;
        }
        dotsPerInch_ = device_.logicalDpiX();
    } else {
        device_.newPage();
    }
    // On a printer the device still has the first page's layout, so the comparison finds pages of
    // the other orientation. A PDF page has just set its own layout and is never turned.
    const bool turned = printer && device_.pageLayout().orientation() != layout.orientation();
    if (turned) {
        painter_.save();
        const QRect paper = device_.pageLayout().fullRectPixels(static_cast<int>(dotsPerInch_));
        // After the shift to the top right corner and the quarter turn, a point (x, y) lands at
        // (width - y, x). On upright paper of 2100 x 2970 dots, the landscape page's top right
        // corner (2970, 0) lands at (2100, 2970), the bottom right of the paper.
        if (layout.orientation() == QPageLayout::Landscape) {
            painter_.translate(paper.width(), 0);
            painter_.rotate(90);
        } else {
            painter_.translate(0, paper.height());
            painter_.rotate(-90);
        }
    }
    RenderReportPage(stream, index, painter_, dotsPerInch_);
    // Without this the quarter turn would carry over to the next page.
    if (turned)
        painter_.restore();
    ++pages_;
}

// Call once, after the last Add. A job without pages is a failure, because the painter was never
// started.
bool TPagedDeviceWriter::Finish()
{
    if (failed_ || pages_ == 0)
        return false;
    return painter_.end();
}

bool TPDFReportFile::Open()
{
    // The system would cut such a name at the character and write somewhere else.
    if (fileName_.isEmpty() || fileName_.contains(QChar(u'\0')))
        return Fail(QStringLiteral("RenderStreamToPDFFile"),
                    QStringLiteral("The file name \"%1\" holds a character a path cannot hold")
                        .arg(QString(fileName_).replace(QChar(u'\0'), QStringLiteral("\\0"))));
    // The buffer must be open before the writer is built on it, and the resolution set before the
    // first page is drawn.
    document_.open(QIODevice::WriteOnly);
    writer_.emplace(&document_);
    writer_->setResolution(kPDFDotsPerInch);
    writer_->setTitle(QStringLiteral("Kelvanorix Report"));
    writer_->setCreator(QStringLiteral("Kelvanorix"));
    return true;
}

bool TPDFReportFile::Save(bool drawn)
{
    // The writer points at document_, so it is let go before the bytes are taken. When the drawing
    // failed, nothing is written and a file already under that name stays as it was.
    writer_.reset();
    if (!drawn)
        return Fail(QStringLiteral("RenderStreamToPDFFile"), QStringLiteral("The PDF document could not be drawn"));
    // Written whole under its name or not at all, so a failed save leaves no torn report behind.
    QString error;
    if (!SaveFileAtomically(fileName_, document_.data(), &error))
        return Fail(QStringLiteral("RenderStreamToPDFFile"),
                    QStringLiteral("Unable to write %1: %2").arg(fileName_, error));
    return true;
}

// The span is cut to the pages that exist: with three pages, 2 to 9 draws indexes 1 and 2. A span
// wholly outside leaves the loop empty, and Finish then returns false.
bool RenderStreamToPagedDevice(QPagedPaintDevice& device, int first, int last)
{
    const TReportStream& stream = ReportState().Stream;
    first = std::max(1, first);
    last = std::min(last, stream.PageCount());
    TPagedDeviceWriter writer(device);
    for (int page = first; page <= last; ++page)
        writer.Add(stream, page - 1);
    return writer.Finish();
}

bool RenderStreamToPDFFile(const QString& fileName)
{
    return RenderStreamToPDFFile(fileName, {1, GetReportPageCount()});
}

bool RenderStreamToPDFFile(const QString& fileName, TPageSpan pages)
{
    try {
        if (GetReportPageCount() == 0)
            return Fail(QStringLiteral("RenderStreamToPDFFile"), QStringLiteral("The report holds no pages"));
        TPDFReportFile file(fileName);
        if (!file.Open())
            return false;
        // The drawing runs as the argument of Save, so the painter has ended before Save closes
        // the document. An exception from the drawing skips Save altogether.
        return file.Save(RenderStreamToPagedDevice(file.Device(), pages.First, pages.Last));
    } catch (const std::exception& error) {
        return Fail(QStringLiteral("RenderStreamToPDFFile"), QString::fromUtf8(error.what()));
    }
}

// These settings must be made before the painter begins on the printer. Copies of zero or less
// become one. Full page puts the origin at the corner of the paper, which agrees with the zero
// margins of PageLayoutOf.
void StartPrintJob(QPrinter& printer, const QString& jobTitle, bool collate, int copies)
{
    printer.setDocName(jobTitle);
    printer.setCopyCount(std::max(1, copies));
    printer.setCollateCopies(collate);
    printer.setFullPage(true);
}

bool EndPrintJob(TPagedDeviceWriter& writer)
{
    if (!writer.Finish())
        return Fail(QStringLiteral("RenderStreamToPrinter"), QStringLiteral("The printer could not be opened"));
    return true;
}

bool RenderStreamToPrinter(QPrinter& printer, const QString& jobTitle, int firstPage, int lastPage, bool collate,
                           int copies)
{
    try {
        StartPrintJob(printer, jobTitle, collate, copies);
        if (!RenderStreamToPagedDevice(printer, firstPage, lastPage))
            return Fail(QStringLiteral("RenderStreamToPrinter"), QStringLiteral("The printer could not be opened"));
        return true;
    } catch (const std::exception& error) {
        return Fail(QStringLiteral("RenderStreamToPrinter"), QString::fromUtf8(error.what()));
    }
}

// Returns null when there is nowhere to print, with the error already recorded. An index outside
// the printer list leaves the default printer in place. PreparePrinter runs after the name is set
// and before the check, so an output file it chooses counts as a destination.
std::unique_ptr<QPrinter> ReportPrinter()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const int index = ReportState().PrinterIndex;
    if (!RunningUnderDebugger() && index >= 0 && index < GetPrintersCount())
        printer->setPrinterName(QPrinterInfo::availablePrinterNames().at(index));
    if (ReportOptions().PreparePrinter)
        ReportOptions().PreparePrinter(*printer);
    // Without an installed printer the platform offers a PDF printer with no file: nothing would
    // come out, and the user would not know.
    const bool nowhere = printer->outputFileName().isEmpty() &&
                         (printer->outputFormat() == QPrinter::PdfFormat || printer->printerName().isEmpty());
    if (nowhere) {
        Fail(QStringLiteral("RenderStreamToPrinter"), QStringLiteral("No printer is installed"));
        return nullptr;
    }
    return printer;
}

bool RenderStreamToPrinter(const QString& jobTitle, int firstPage, int lastPage, bool collate, int copies)
{
    const std::unique_ptr<QPrinter> printer = ReportPrinter();
    return printer && RenderStreamToPrinter(*printer, jobTitle, firstPage, lastPage, collate, copies);
}

// The page counts from 1, and a number outside the stream gives a null image.
QImage RenderStreamPageToImage(int page, double dotsPerInch)
{
    const TReportStream& stream = ReportState().Stream;
    if (page < 1 || page > stream.PageCount())
        return {};
    // The size is in millimetres. A page of 210 x 297 at 96 dots per inch gives 793.7 x 1122.5,
    // rounded to 794 x 1123 pixels.
    const QSizeF size = stream.Page(page - 1).Size * dotsPerInch / 25.4;
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMetre = static_cast<int>(dotsPerInch / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    // A new QImage starts with undefined pixels, so the paper has to be painted white first.
    image.fill(Qt::white);
    QPainter painter(&image);
    RenderReportPage(stream, page - 1, painter, dotsPerInch);
    return image;
}

bool PrintReportStream()
{
    const TKV6ReportState& state = ReportState();
    const TPageSpan span = ReportPageSpan();
    return RenderStreamToPrinter(QStringLiteral("Kelvanorix Report"), span.First, span.Last, state.Controls.Collate,
                                 state.Controls.Copies);
}

// Linux names the tracing process in this line, with 0 for none. The prefix is ten characters
// long, so "TracerPid:" followed by a tab and 0 yields 0 and thus false. Where the file cannot be
// opened the answer is also false.
bool RunningUnderDebugger()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toInt() != 0;
    return false;
}

// Gives 0 under a debugger, which also makes ReportPrinter keep the default printer. An exception
// is recorded but not put into LastErrorText, so the message of a failed job survives.
int GetPrintersCount()
{
    if (RunningUnderDebugger())
        return 0;
    try {
        return static_cast<int>(QPrinterInfo::availablePrinterNames().size());
    } catch (const std::exception& error) {
        RecordException(QStringLiteral("GetPrintersCount"), QString::fromUtf8(error.what()));
    }
    return 0;
}

// 1 means landscape and 0 portrait, which is also the answer without a default printer.
int GetDefaultPrinterOrientation()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return 0;
    QPrinter printer(info);
    return printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
}

// Any size outside the named ones, and a missing default printer, come back as A4.
QString GetDefaultPrinterPaperName()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return QStringLiteral("A4");
    switch (info.defaultPageSize().id()) {
    case QPageSize::Letter: return QStringLiteral("Letter");
    case QPageSize::Legal: return QStringLiteral("Legal");
    case QPageSize::A3: return QStringLiteral("A3");
    case QPageSize::A5: return QStringLiteral("A5");
    default: return QStringLiteral("A4");
    }
}

} // namespace kvw
