#include "reports/KV6ReportGeneration.h"

#include "foundation/AtomicFileSave.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/UserInterfacePresenter.h"
#include "loggermodel/DataWindowView.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "reports/KV6ReportGraphPage.h"
#include "reports/KV6ReportOutput.h"
#include "reports/KV6ReportStatisticsPage.h"
#include "reports/KV6ReportSummaryPage.h"
#include "reports/KV6ReportValuesPage.h"
#include "reports/KV6ReportPrimitives.h"
#include "reports/KV6ReportWriter.h"
#include "settings/ProgramSettings.h"

#include <QPrinter>
#include <QSizeF>

#include <exception>

namespace kvw {

namespace {

constexpr TReportMargins kReportMargins{20, 15, 10, 10};

QSizeF PaperSize(const QString& name)
{
    if (name == QLatin1String("Letter"))
        return {215.9, 279.4};
    if (name == QLatin1String("Legal"))
        return {215.9, 355.6};
    if (name == QLatin1String("A3"))
        return {297, 420};
    if (name == QLatin1String("A5"))
        return {148, 210};
    return {210, 297};
}

// The writer of the report being generated; the orientation switches of the sections reach it here.
TReportWriter* activeWriter = nullptr;

// The sections in their order; the page header and footer are the writer's page events.
void GenerateReportPages(TKV6Report& report, const TKV6ReportState& state)
{
    const PrintingSettings& p = GlobalSettings().Printing;
    TReportWriter& w = report.Writer();
    report.SetTitlePrinted(false);
    const TKV6LoggerDataSet* d = state.DataSet;
    const TReportContent& content = state.Content;
    const TReportGraphRange& g = content.Graph;
    if (p.Summary) {
        PrintSummaryPage(report, d, content.DisplayedParameter);
        if (p.PrintUserDataLines > 0 && d)
            PrintUserDataPage(report, *d);
        if (p.Comments && d)
            PrintCommentsSection(report, *d);
    }
    if (p.Statistics) {
        if (p.NewPageStatistics)
            report.ReportNewPage();
        PrintStatisticsPage(report, d, content.DisplayedParameter, content.SampleRange, content.WindowStatistics);
    }
    if (p.Graph) {
        if (p.GraphFullPageLandscape) {
            const bool wasLandscape = state.Orientation != 0;
            if (!wasLandscape)
                w.SetOrientation(true);
            report.ReportNewPage();
            PrintGraphPage(report, d, content.DisplayedParameter, g.Start, g.End, g.Top, g.Bottom, 100);
            if (!wasLandscape)
                w.SetOrientation(false);
        } else {
            if (p.NewPageGraph)
                report.ReportNewPage();
            PrintGraphPage(report, d, content.DisplayedParameter, g.Start, g.End, g.Top, g.Bottom, p.GraphHeight);
        }
    }
    if (p.Values && d) {
        if (p.NewPageValues)
            report.ReportNewPage();
        PrintValuesPage(report, *d, content.DisplayedParameter, content.SampleRange);
    }
}

bool LandscapeGraphOnly()
{
    const PrintingSettings& p = GlobalSettings().Printing;
    return !p.Summary && !p.Statistics && p.Graph && p.GraphFullPageLandscape;
}

// Generates into the stream as it is set up (kept, counted or passed page by page).
void Generate(TKV6ReportState& state)
{
    const PrintingSettings& p = GlobalSettings().Printing;
    // The orientation chosen in the options holds for printing as for PDF; a printer only
    // supplies its paper.
    state.Orientation = p.DefaultOrientation != 0 ? 1 : 0;
    if (state.PDFMode || GetPrintersCount() == 0)
        state.PaperName = p.DefaultPaperName;
    else
        state.PaperName = GetDefaultPrinterPaperName();
    TReportWriter writer(state.Stream);
    writer.SetPaperSize(PaperSize(state.PaperName));
    writer.SetOrientation(LandscapeGraphOnly() || state.Orientation != 0);
    writer.SetMargins(kReportMargins);
    TKV6Report report(writer, state.DataSet);
    writer.SetPageEvents([&report] { report.PrintPageHeader(); }, [&report] { report.PrintPageFooter(); });
    activeWriter = &writer;
    struct TWriterReset {
        ~TWriterReset() { activeWriter = nullptr; }
    } reset;
    state.Printing = true;
    struct TPrintingReset {
        bool& flag;
        ~TPrintingReset() { flag = false; }
    } printing{state.Printing};
    writer.Execute([&] { GenerateReportPages(report, state); });
}

} // namespace

TKV6ReportState& ReportState()
{
    static TKV6ReportState state;
    return state;
}

void InitialiseReportState()
{
    TKV6ReportState& state = ReportState();
    state.PaperName = QStringLiteral("A4");
    state.Orientation = 0;
    state.PreviewPage = 1;
    // Every report takes its paper and orientation from the printer or the settings as it is
    // generated; asking the printing system here would load it at start for nothing.
}

namespace {

// Generates the report; with a sink, in two passes: the first counts the pages, the second hands
// each finished page to the sink and forgets it. Afterwards such a stream holds nothing.
bool GenerateReport(const TKV6LoggerDataSet& dataSet, const TReportContent& content,
                    const TReportStream::TPageSink& sink)
{
    TKV6ReportState& state = ReportState();
    state.DataSet = &dataSet;
    state.Content = content;
    if (state.Printing) {
        Presenter().ShowInformationPanelMessage(Translate(QStringLiteral("Printing is already underway")));
        return false;
    }
    // A trip that holds data but not one sample has nothing to report: every page would be empty
    // or plot a range of no time.
    if (dataSet.DataSource > KV6DataSetSource::Kernel && dataSet.SamplesLogged < 1) {
        state.Stream.Clear();
        state.LastErrorText = QStringLiteral("The trip holds no samples to report");
        RecordException(QStringLiteral("GenerateFinalPrintImage"), state.LastErrorText);
        return false;
    }
    try {
        if (sink) {
            const auto start = std::chrono::steady_clock::now();
            state.Stream.PassPages([](const TReportStream&, int) {}, 0);
            Generate(state);
            const auto counted = std::chrono::steady_clock::now();
            state.Stream.PassPages(sink, state.Stream.PageCount());
            Generate(state);
            state.CountingPass = counted - start;
            state.DrawingPass = std::chrono::steady_clock::now() - counted;
            state.Stream.Clear();
        } else {
            state.Stream.Clear();
            Generate(state);
        }
        state.LastErrorText.clear();
        return true;
    } catch (const std::exception& error) {
        state.LastErrorText = QString::fromUtf8(error.what());
        RecordException(QStringLiteral("GenerateFinalPrintImage"), state.LastErrorText);
    }
    state.Stream.Clear();
    return false;
}

// Draws every page as it is finished: a report made without the print dialog holds the whole
// trip, whatever pages the dialog last chose for its own print.
TReportStream::TPageSink EveryPage(TPagedDeviceWriter& writer)
{
    return [&writer](const TReportStream& stream, int index) { writer.Add(stream, index); };
}

// A report of the caller's graph range: the rest as every report of the data set holds it.
TReportContent ContentWithRange(const TKV6LoggerDataSet& dataSet, std::uint8_t displayedParameter, int sampleRange,
                                TDateTime graphStart, TDateTime graphEnd, double graphTop, double graphBottom)
{
    TReportContent content;
    content.DisplayedParameter = displayedParameter;
    content.SampleRange = sampleRange;
    content.Graph = {graphStart, graphEnd, graphTop, graphBottom};
    content.WindowStatistics = ReportWindowStatistics(dataSet, sampleRange);
    return content;
}

} // namespace

bool GenerateFinalPrintImage(const TKV6LoggerDataSet& dataSet, const TReportContent& content)
{
    return GenerateReport(dataSet, content, {});
}

bool GenerateFinalPrintImage(const TKV6LoggerDataSet& dataSet, std::uint8_t displayedParameter, int sampleRange,
                             TDateTime graphStart, TDateTime graphEnd, double graphTop, double graphBottom)
{
    return GenerateFinalPrintImage(dataSet, ContentWithRange(dataSet, displayedParameter, sampleRange, graphStart,
                                                             graphEnd, graphTop, graphBottom));
}

int GetReportPageCount() { return ReportState().Stream.PageCount(); }

void SetReportOrientation(bool landscape)
{
    if (activeWriter)
        activeWriter->SetOrientation(landscape);
}

bool PrintDataSetReportAuto(const TKV6LoggerDataSet& dataSet, const TReportContent& content)
{
    const std::unique_ptr<QPrinter> printer = ReportPrinter();
    if (!printer)
        return false;
    const TPrintControls& controls = ReportState().Controls;
    StartPrintJob(*printer, QStringLiteral("Kelvanorix Auto Report"), controls.Collate, controls.Copies);
    TPagedDeviceWriter writer(*printer);
    if (!GenerateReport(dataSet, content, EveryPage(writer)))
        return false;
    return EndPrintJob(writer);
}

bool PrintDataSetReportAuto(const TKV6LoggerDataSet& dataSet, std::uint8_t displayedParameter, int sampleRange,
                            TDateTime graphStart, TDateTime graphEnd, double graphTop, double graphBottom)
{
    return PrintDataSetReportAuto(dataSet, ContentWithRange(dataSet, displayedParameter, sampleRange, graphStart,
                                                            graphEnd, graphTop, graphBottom));
}

bool RenderDataSetToPDFFile(const TKV6LoggerDataSet& dataSet, const TReportContent& content, const QString& fileName)
{
    TPDFReportFile file(fileName);
    if (!file.Open())
        return false;
    TPagedDeviceWriter writer(file.Device());
    if (!GenerateReport(dataSet, content, EveryPage(writer))) {
        if (!ReportState().LastErrorText.isEmpty())  // the caller tells why, as for a failed write
            NoteFileSaveFailure(fileName, ReportState().LastErrorText);
        return false;
    }
    return file.Save(writer.Finish());
}

bool RenderDataSetToPDFFile(const TKV6LoggerDataSet& dataSet, std::uint8_t displayedParameter, int sampleRange,
                            const QString& fileName, TDateTime graphStart, TDateTime graphEnd, double graphTop,
                            double graphBottom)
{
    return RenderDataSetToPDFFile(
        dataSet, ContentWithRange(dataSet, displayedParameter, sampleRange, graphStart, graphEnd, graphTop, graphBottom),
        fileName);
}

bool RenderDataWindowReportToPDFFile(IDataWindowView& window, const QString& fileName)
{
    return RenderDataSetToPDFFile(window.DataSet(), ReportContentOf(window), fileName);
}

} // namespace kvw
