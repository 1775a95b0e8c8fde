#pragma once

// The texts a data window shows about its data set: the caption, the hints and pictures of the
// information buttons and the questions of the check for unsaved changes. Pure functions of the
// data set, so they are tested without a display.

#include <QString>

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

// The cases of the check for unsaved changes, in the order they are tried.
enum class TUnsavedCase {
    None, LoggerData, LegacyComments, LegacyLimits, WebComments, WebLimits, FileComments, FileLimits
};
TUnsavedCase UnsavedChangesCase(const TKV6LoggerDataSet& dataSet, bool dataSaved);
QString UnsavedChangesQuestion(TUnsavedCase unsavedCase, const QString& fileNamePart);
// The name under which the progress window is hidden and the confirm dialog is known.
QString UnsavedChangesCaseName(TUnsavedCase unsavedCase);

}  // namespace kvw
