#pragma once

// The label and value lines of the Summary tab below its header. Internal to the Summary view.

#include "datawindow/paint/KV6ChildPaintbox.h"

#include <QColor>

namespace kvw {

class TKV6LoggerDataSet;
class TKV6MDIChildDataForm;
struct SummarySettings;

// A programmed start as shown: its date and time at the offset in force then, with that zone.
QString StartAtDisplayText(double utc);
// A Ready logger set to start at a date still ahead when it was read. One found Ready after its
// date did not start at it: that date is spent, and the logger will not start by itself.
bool WaitsForItsStartDate(const TKV6LoggerDataSet& d);

class TSummaryBody {
public:
    TSummaryBody(TKV6MDIChildDataForm& window, TChildFormPaintBox& surface);

    void Paint();

private:
    void Label(const QString& label, const QString& value, const QString& third = {}, const QString& fourth = {});
    void FileLines();
    void LoggerLines();
    void YoltBlock();
    void Calibration();
    void StateLines();
    void SampleLines();
    void ButtonLines();
    void LimitsBlock();
    void AlarmDelayLine(int channel);
    void LimitLines(int channel);
    void SafeRangeLines(int channel);
    void ExternalAlarms();
    void UserData();
    void LoggerStatistics();
    QString ValueText(int channel, double value) const;
    QString DateTimeText(double dataSetTime) const;

    TKV6MDIChildDataForm& window_;
    const TKV6LoggerDataSet& d_;
    TChildFormPaintBox& s_;
    const SummarySettings& options_;
    QColor annotation_;
    QColor data_;
};

}  // namespace kvw
