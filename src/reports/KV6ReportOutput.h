#pragma once

// Where report pages go as they are replayed: a paged device (a printer or a PDF writer) drawn
// page after page, and a PDF file whose bytes reach the disk whole or not at all.

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <memory>
#include <optional>

class QPagedPaintDevice;
class QPrinter;

namespace kvw {

class TReportStream;

// Draws pages on a paged device one after another, each at its own size and orientation. The
// device opens with the first page; once it has failed to, nothing more is drawn.
class TPagedDeviceWriter
{
public:
    explicit TPagedDeviceWriter(QPagedPaintDevice& device) : device_(device) {}
    TPagedDeviceWriter(const TPagedDeviceWriter&) = delete;
    TPagedDeviceWriter& operator=(const TPagedDeviceWriter&) = delete;

    // Page `index` (0-based) of the stream, which must hold it.
    void Add(const TReportStream& stream, int index);
    // True when pages were drawn and the device closed cleanly.
    bool Finish();

private:
    QPagedPaintDevice& device_;
    QPainter painter_;
    int pages_ = 0;
    bool failed_ = false;
    double dotsPerInch_ = 0;
};

// A PDF report being written. Failures are recorded with their reason (the report state's
// LastErrorText), as for every report routine.
class TPDFReportFile
{
public:
    explicit TPDFReportFile(QString fileName) : fileName_(std::move(fileName)) {}

    // False for a name no file can have.
    bool Open();
    QPagedPaintDevice& Device() { return *writer_; }
    // Ends the document and writes the file; `drawn` says whether its pages were drawn.
    bool Save(bool drawn);

private:
    QString fileName_;
    QBuffer document_;
    std::optional<QPdfWriter> writer_;
};

// The printer chosen for reports, made ready by the report options; nothing (the reason recorded)
// when no printer is installed.
std::unique_ptr<QPrinter> ReportPrinter();
// The job's name, copies and collation; pages fill the whole paper.
void StartPrintJob(QPrinter& printer, const QString& jobTitle, bool collate, int copies);
// Ends a print job drawn by `writer`; false, the reason recorded, when the printer took no page.
bool EndPrintJob(TPagedDeviceWriter& writer);

} // namespace kvw
