#pragma once

// One paint of the Statistics tab: the general tables, the logger's own statistics and the
// ancillary sections of a temperature channel. Internal to the Statistics view.

#include "datawindow/paint/KV6ChildPaintbox.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "settings/ProgramSettings.h"

#include <array>

namespace kvw {

class TKV6MDIChildDataForm;

class TStatisticsPainter {
public:
    TStatisticsPainter(TKV6MDIChildDataForm& window, TChildFormPaintBox& surface);

    void Paint();

    // Texts of values: temperatures in the display unit, humidity with "%RH".
    QString ValueWithUnit(int channel, double value, int decimals) const;
    QString SpreadWithUnit(int channel, double value, int decimals) const;
    // "(date-time, value)" of a sample of the channel.
    QString SampleAtText(int channel, std::int32_t sample) const;

private:
    void GeneralStatistics(int channel);
    void Table(int channel, const TStatisticsRecord2& record, const QString& title);
    void LimitBlock(std::int32_t count, double percent, const std::array<QString, 3>& labels);
    void LoggerStatistics(int channel);
    void AncillaryStatistics(int channel);
    void TTVStatistics(int channel);
    void BriefTTVTable(const TTTVStatistics& ttv);
    void FullTTVTable(const TTTVStatistics& ttv);
    void GrowthStatistics(int channel);
    void ROCStatistics(int channel);
    void CoolingAlerts(int channel);
    void RIStatistics(int channel);
    void RIListing(int channel);
    void MKTStatistics(int channel);
    void PIPStatistics(int channel);

    void Heading(const QString& title, int channel);
    void PageFont();
    void TableFont();
    void LabelStops();
    void Line(const QString& label, const QString& value = {}, const QString& third = {});
    void StartAndEndSampleLines(int channel);
    void MarkersNote(const QString& first, const QString& more = {});

    TKV6MDIChildDataForm& window_;
    const TKV6LoggerDataSet& d_;
    TChildFormPaintBox& s_;
    const StatisticsDisplaySettings& settings_;
    QColor annotation_;
    QColor data_;
};

}  // namespace kvw
