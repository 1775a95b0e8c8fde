#pragma once

// The texts a data window shows about its data set: the caption, the hints and pictures of the
// information buttons and the questions of the check for unsaved changes. Pure functions of the
// data set, so they are tested without a display.

#include <QString>
#include <QStringList>

#include "foundation/DateTimeType.h"

#include <cstdint>

namespace kvw {

class TKV6LoggerDataSet;

// The name part of the data set's local file, or of its web path (after the last "/").
QString DataSetFileNamePart(const TKV6LoggerDataSet& dataSet);

QString GetChildCaptionText(const TKV6LoggerDataSet& dataSet);
QString GetChildDescription(const TKV6LoggerDataSet& dataSet, const QString& currentFolder);

struct TInfoButtonState {
    QString Hint;
    int Picture = 0;
    bool Visible = true;
};

TInfoButtonState BatteryInfoButtonState(const TKV6LoggerDataSet& dataSet, bool showBatteryStatus);
TInfoButtonState CommentsInfoButtonState(const TKV6LoggerDataSet& dataSet, bool graphTabActive);
TInfoButtonState DigestInfoButtonState(const TKV6LoggerDataSet& dataSet, std::uint8_t loadedFileFormatRevision);

// The saturation button by the displayed parameter (codes of LoggingMode): hidden when the shown
// channels did not saturate; picture 0 upper, 1 lower, 2 both.
TInfoButtonState SaturationInfoButtonState(const TKV6LoggerDataSet& dataSet, std::uint8_t displayedParameter);

// The Information button and the parts of its hint. File facts come from the caller, which looks at
// the file; Available false shows "Not available" for size and times.
struct TDataFileFacts {
    bool Available = false;
    std::int64_t Size = 0;
    TDateTime Created = 0;  // local times
    TDateTime Modified = 0;
};
QString SamplingInfoText(const TKV6LoggerDataSet& dataSet);
// A looped logger that wrote over its oldest samples: it took more than it holds.
bool SamplesWereOverwritten(const TKV6LoggerDataSet& dataSet);
QString ChannelSummaryInfoText(const TKV6LoggerDataSet& dataSet);
// displayDateFormat is [General Options] Preferred Display Date Format, displayZone the chosen zone.
QString TimeZoneInfoText(const TKV6LoggerDataSet& dataSet, int displayDateFormat, int displayZone);
QString StartTimeZoneInfoText(const TKV6LoggerDataSet& dataSet);
TInfoButtonState DatasetInformationButtonState(const TKV6LoggerDataSet& dataSet, const TDataFileFacts& file,
                                               int displayDateFormat, int displayZone);

// The hint of a display-limit control in one of its states (0..5); programmed and shown are the
// texts of the programmed limit and the control's value, used in state 5 when they differ.
QString DisplayLimitControlHint(int state, bool upper, const QString& channelLowerCase, bool differs = false,
                                const QString& shown = {}, const QString& programmed = {});

// The caution notes about unreliable shown channels, for the top of the text tabs.
QString ChannelFaultNote(const TKV6LoggerDataSet& dataSet, int channel, const QString& channelName);
QStringList ChannelFaultNotes(const TKV6LoggerDataSet& dataSet, std::uint8_t displayedParameter);

// The cases of the check for unsaved changes, in the order they are tried.
enum class TUnsavedCase {
    None, LoggerData, LegacyComments, LegacyLimits, WebComments, WebLimits, FileComments, FileLimits
};
TUnsavedCase UnsavedChangesCase(const TKV6LoggerDataSet& dataSet, bool dataSaved);
QString UnsavedChangesQuestion(TUnsavedCase unsavedCase, const QString& fileNamePart);
// The name under which the progress window is hidden and the confirm dialog is known.
QString UnsavedChangesCaseName(TUnsavedCase unsavedCase);

// A question about a logger's data with a line naming that logger ("Logger T7654321 (Yolt)"), so
// that with several loggers' windows open the user knows which one is meant.
QString NamingLogger(const QString& question, const TKV6LoggerDataSet& dataSet);

}  // namespace kvw
