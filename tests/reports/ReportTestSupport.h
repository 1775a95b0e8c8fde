#pragma once

// A trip in a fake data window for the report tests, a guard that gives each test default settings
// in British English with the display in UTC, and the checks of written PDF files by poppler's and
// qpdf's own tools.

#include "foundation/ProgramFolders.h"
#include "loggermodel/ColdChainStatistics.h"
#include "loggermodel/DataWindowView.h"
#include "loggermodel/GeneralStatisticsPasses.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "reports/KV6ReportGeneration.h"
#include "settings/ProgramSettings.h"
#include "support/ScopedLocale.h"

#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QStringList>

#include <cmath>
#include <vector>

namespace kvw::test {

inline constexpr TDateTime kTripStart = 45352.0 + 8.0 / 24.0; // 2024-03-01 08:00 UTC

class ReportTripWindow : public IDataWindowView
{
public:
    // `samples` a minute apart: channel 1 a temperature swinging between 2 and 8 °C with one spike
    // to 12 °C at sample 3/4 of the way, channel 2 humidity 45..55 %RH; display limits 3..7 °C and
    // 40..60 %RH; a marker at a quarter of the way and one comment at the middle.
    explicit ReportTripWindow(int samples = 240, std::uint8_t mode = 3)
    {
        TKV6LoggerDataSet& d = dataSet;
        d.DataSource = KV6DataSetSource::File;
        d.DataFileID = QStringLiteral("Trip 7.kvx");
        d.SerialNumber = 4711;
        d.FormattedSerialNumber = QStringLiteral("OV-004711");
        d.LoggerDescription = QStringLiteral("Orvo temperature and humidity logger");
        d.LoggerClass = 4;
        d.LoggerType = 1;
        d.LoggerMode = 4;
        d.LoggingMode = mode;
        d.SamplePeriod = 60.0 / 86400.0;
        d.LDSDateOfFirstSample = kTripStart;
        d.UserData = QStringLiteral("\"Shipment 99\",\"Dock B\"");
        std::vector<double> t(static_cast<std::size_t>(samples)), h(t.size());
        for (std::size_t i = 0; i < t.size(); ++i) {
            t[i] = 5 + 3 * std::sin(static_cast<double>(i) * 2 * M_PI / 120.0);
            h[i] = 50 + 5 * std::cos(static_cast<double>(i) * 2 * M_PI / 90.0);
        }
        spikeSample = samples * 3 / 4;
        if (samples > 8)
            t.at(static_cast<std::size_t>(spikeSample - 1)) = 12;
        d.Channel(1).LoggedParameter = 1;
        d.Channel(2).LoggedParameter = 2;
        d.Channel(1).Samples = t;
        d.Channel(2).Samples = h;
        d.SamplesLogged = samples;
        d.AllSamplesLogged = samples;
        d.LDSDateOfLastSample = d.SampleTime(samples);
        d.StartSample = 1;
        d.EndSample = samples;
        d.Channel(1).DisplayUpperLimit = 7;
        d.Channel(1).DisplayLowerLimit = 3;
        d.Channel(2).DisplayUpperLimit = 60;
        d.Channel(2).DisplayLowerLimit = 40;
        markerSample = std::max(1, samples / 4);
        d.Markers = {{markerSample, 1}};
        TKV6CommentEntry comment;
        comment.LDSDateTimePosition = d.SampleTime(samples / 2);
        comment.ValuePosition = 5;
        comment.Title = QStringLiteral("Door opened");
        comment.Author = QStringLiteral("Ann");
        d.Comments.push_back(comment);
        ZoomToAll();
        Calculate();
    }

    void ZoomToAll()
    {
        dataSet.GraphWidthPixels = 1000;
        dataSet.GraphHeightPixels = 500;
        dataSet.GraphLDSDateTimeAtLeft = dataSet.SampleTime(1);
        dataSet.GraphPixelsPerDay = 1000 / std::max(dataSet.SampleTime(dataSet.SamplesLogged) - dataSet.SampleTime(1),
                                                    dataSet.SamplePeriod);
        dataSet.GraphLoggedValueAtTop = 70;
        dataSet.GraphPixelsPerLoggedValue = 500.0 / 80;
    }

    void Calculate()
    {
        TColdChainStatisticsSteps& steps = ColdChainStatisticsSteps();
        steps = {RunBCAStatistics, RunMKTStatistics, RunPHIStatistics, RunRIStatistics,
                 RunROCStatistics, RunTTVStatistics, RunProductIntegrityStatistics};
        CalculateAllStatistics(*this);
    }

    TKV6LoggerDataSet& DataSet() override { return dataSet; }
    std::uint8_t GetChildGraphParameterSelection() const override { return displayed; }
    std::uint8_t GetChildDisplayedParameter() const override { return displayed; }
    int GetChildActiveTab() const override { return ChildTab::Graph; }
    void NormaliseChildMarkers() override { NormaliseDataSetMarkers(dataSet); }

    TKV6LoggerDataSet dataSet;
    std::uint8_t displayed = 3;
    std::int32_t spikeSample = 0;
    std::int32_t markerSample = 1;
};

// Default settings, British English, the display in UTC and a fresh report state; all restored
// afterwards.
class ReportSettingsScope
{
public:
    ReportSettingsScope()
        : locale_(QLocale(QLocale::English, QLocale::UnitedKingdom)), settings_(GlobalSettings()),
          folders_(ProgramFolderOptions())
    {
        GlobalSettings() = ProgramSettings();
        ProgramFolderOptions().DisplayTimeZoneMode = 1;
        TKV6ReportState& state = ReportState();
        state.Controls = TPrintControls();
        state.PDFMode = true;
        state.PreviewPage = 1;
        state.RememberedRangeStart = 1;
        state.RememberedRangeEnd = 999;
        state.RememberedRangeChoice = PrintRangeChoice::AllPages;
        state.RememberedCopies = 1;
        state.RememberedCollate = false;
    }
    ~ReportSettingsScope()
    {
        GlobalSettings() = settings_;
        ProgramFolderOptions() = folders_;
    }
    ReportSettingsScope(const ReportSettingsScope&) = delete;
    ReportSettingsScope& operator=(const ReportSettingsScope&) = delete;

    PrintingSettings& Printing() { return GlobalSettings().Printing; }
    // A report of the graph page alone.
    void GraphOnly()
    {
        Printing().Summary = false;
        Printing().Statistics = false;
    }

private:
    ScopedLocale locale_;
    ProgramSettings settings_;
    TProgramFolderOptions folders_;
};

// Output of a tool, or empty when it failed.
inline QString RunTool(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// In content order; with `layout` as laid out on the page, which keeps turned texts.
inline QString PdfText(const QString& file, int page = 0, bool layout = false)
{
    QStringList arguments{layout ? QStringLiteral("-layout") : QStringLiteral("-raw")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    return RunTool(QStringLiteral("pdftotext"), arguments << file << QStringLiteral("-"));
}

inline int PdfPageCount(const QString& file)
{
    const QString info = RunTool(QStringLiteral("pdfinfo"), {file});
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return 0;
}

// Page `page` of the PDF drawn by poppler at `dotsPerInch`.
inline QImage PdfPageImage(const QString& file, int page, int dotsPerInch, const QString& folder)
{
    const QString stem = folder + QStringLiteral("/page");
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dotsPerInch),
                                         QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                         QString::number(page), QStringLiteral("-singlefile"), file, stem});
    return QImage(stem + QStringLiteral(".png"));
}

} // namespace kvw::test
