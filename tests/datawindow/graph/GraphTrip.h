#pragma once

// Known trips for the graph tests, shown in a real data window on its Graph tab.

#include "support/TestSupport.h"

#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/graph/KV6GraphTab.h"
#include "foundation/ProgramFolders.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "settings/ProgramSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <functional>
#include <vector>

namespace kvw::test {

inline constexpr TDateTime kTripStart = 44927.0;  // 1 January 2023, 00:00 UTC
inline constexpr double kTenMinutes = 10.0 / 1440;

struct TripChannel {
    int Number = 1;
    std::uint8_t Parameter = 1;  // 1 temperature, 2 humidity
    std::function<double(int)> Value;  // of the 1-based sample
    double Upper = 8, Lower = 2;
};

// Fills the window's data set as a file would and sets the views up, the window shown or not.
inline void LoadTrip(TKV6MDIChildDataForm& window, int samples, std::uint8_t loggerType, std::uint8_t loggingMode,
                     const std::vector<TripChannel>& channels, double period = kTenMinutes)
{
    TKV6LoggerDataSet& d = window.DataSet();
    d.ResetForNewContents();
    d.DataSource = KV6DataSetSource::File;
    d.LoggerType = loggerType;
    d.LoggingMode = loggingMode;
    d.SamplesLogged = samples;
    d.SamplePeriod = period;
    d.TimeZoneOffsetSamplesRead = 0;
    d.LDSDateOfFirstSample = kTripStart;
    d.LDSDateOfLastSample = kTripStart + (samples - 1) * period;
    for (const TripChannel& c : channels) {
        TKV6LoggerChannel& ch = d.Channel(c.Number);
        ch.LoggedParameter = c.Parameter;
        ch.Samples.resize(static_cast<std::size_t>(samples));
        for (int i = 1; i <= samples; ++i)
            ch.Samples[static_cast<std::size_t>(i - 1)] = c.Value(i);
        ch.DisplayUpperLimit = ch.UpperLimit = c.Upper;
        ch.DisplayLowerLimit = ch.LowerLimit = c.Lower;
    }
    d.StartSample = 1;
    d.EndSample = samples;
    d.CursorSample = 1;
    window.SetUpChildViewAfterLoad();
}

// The same in a shown window on its graph tab.
inline void ShowTrip(TKV6MDIChildDataForm& window, int samples, std::uint8_t loggerType, std::uint8_t loggingMode,
                     const std::vector<TripChannel>& channels, double period = kTenMinutes)
{
    window.resize(983, 609);
    window.show();
    window.SetChildActiveTab(ChildTab::Graph);
    LoadTrip(window, samples, loggerType, loggingMode, channels, period);
}

// Display options the graph tests fix: UTC display, Celsius, default graph flags.
class GraphSettingsScope {
public:
    GraphSettingsScope() : settings_(GlobalSettings()), folders_(ProgramFolderOptions())
    {
        ProgramFolderOptions().DisplayTimeZoneMode = 1;
        GlobalSettings().GeneralOptions.Units = 0;
    }
    ~GraphSettingsScope()
    {
        GlobalSettings() = settings_;
        ProgramFolderOptions() = folders_;
    }
    GraphSettingsScope(const GraphSettingsScope&) = delete;
    GraphSettingsScope& operator=(const GraphSettingsScope&) = delete;

private:
    ProgramSettings settings_;
    TProgramFolderOptions folders_;
};

// Pixels of a graph layer inside a box (surface coordinates) that are not transparent.
inline int LayerInk(TKV6MDIChildDataForm& window, int layer, const QRect& box)
{
    const TGraphLayer& drawn = window.Graph().GraphImage().Layers().Fixed(layer);
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            count += qAlpha(drawn.PixelAt(x, y)) > 0;
    return count;
}

// Saves what a user sees of the graph tab as a test artefact.
inline void SaveGraphArtefact(TKV6MDIChildDataForm& window, const QString& name)
{
    QCoreApplication::processEvents();  // the header's labels take their new sizes
    window.Graph().grab().toImage().save(ArtefactPath(QStringLiteral("graph-%1.png").arg(name)));
}

}  // namespace kvw::test
