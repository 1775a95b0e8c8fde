/*
 * Stands in for an open data window so that the statistics calculations can run on hand-written
 * samples. A test builds the window, adjusts its public fields where the defaults do not fit,
 * passes it to a calculation and reads the outcome through Results. The calculations write into
 * the data set the window owns, so results last as long as the window does. Settings are global
 * rather than part of the window, which is why they need a separate guard.
 */
#pragma once

// A data window of one temperature trip for the cold-chain statistics tests, and a guard that
// gives each test the default statistics settings and restores the program's afterwards.

#include "loggermodel/DataWindowView.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "settings/ProgramSettings.h"

#include <vector>

namespace kvw::test {

class ColdChainWindow : public IDataWindowView
{
public:
    // Channel 1 holds `values`, marked from the first to the last; `period` in days.
    explicit ColdChainWindow(const std::vector<double>& values, double period = 1.0 / 1440)
    {
        SetChannel(1, values);
        dataSet.SamplePeriod = period;
        dataSet.StartSample = 1;
        // Read after SetChannel, which sets SamplesLogged: three values give the markers 1 and 3.
        // An empty list gives 1 and 0, so such a test sets EndSample itself once it has filled a
        // channel.
        dataSet.EndSample = dataSet.SamplesLogged;
    }

    void SetChannel(int channel, const std::vector<double>& values)
    {
        dataSet.Channel(channel).Samples = values;
        // The latest call decides the trip's length for all channels, so give them equally long
        // lists. The markers stay where they were.
        dataSet.SamplesLogged = static_cast<std::int32_t>(values.size());
    }

    TKV6LoggerDataSet& DataSet() override { return dataSet; }
    std::uint8_t GetChildGraphParameterSelection() const override { return selection; }
    std::uint8_t GetChildDisplayedParameter() const override { return displayed; }
    int GetChildActiveTab() const override { return ChildTab::Statistics; }
    void NormaliseChildMarkers() override { NormaliseDataSetMarkers(dataSet); }

    const TColdChainStatistics& Results(int channel = 1) { return dataSet.Channel(channel).ColdChain; }

    TKV6LoggerDataSet dataSet;
    std::uint8_t selection = GraphParameterSelection::Temperature;
    std::uint8_t displayed = 1;
};

class StatisticsSettingsGuard
{
public:
    StatisticsSettingsGuard()
        : m_Display(GlobalSettings().StatisticsDisplay), m_Statistics(GlobalSettings().Statistics)
    {
        // The initialiser list has already copied the program's settings, so overwriting them here
        // loses nothing.
        GlobalSettings().StatisticsDisplay = StatisticsDisplaySettings();
        GlobalSettings().Statistics = StatisticsSettings();
    }
    ~StatisticsSettingsGuard()
    {
        GlobalSettings().StatisticsDisplay = m_Display;
        GlobalSettings().Statistics = m_Statistics;
    }
    // A copy would write the saved settings back a second time, at the end of its own life.
    StatisticsSettingsGuard(const StatisticsSettingsGuard&) = delete;
    StatisticsSettingsGuard& operator=(const StatisticsSettingsGuard&) = delete;

    StatisticsDisplaySettings& Display() { return GlobalSettings().StatisticsDisplay; }
    StatisticsSettings& Statistics() { return GlobalSettings().Statistics; }

private:
    StatisticsDisplaySettings m_Display;
    StatisticsSettings m_Statistics;
};

} // namespace kvw::test
