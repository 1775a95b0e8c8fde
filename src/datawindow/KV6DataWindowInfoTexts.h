#pragma once

// The texts a data window shows about its data set: the caption, the hints and pictures of the
// information buttons and the questions of the check for unsaved changes. Pure functions of the
// data set, so they are tested without a display.

#include <QString>
#include <QStringList>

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

}  // namespace kvw
