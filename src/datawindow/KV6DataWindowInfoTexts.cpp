/*
 * Builds the texts a data window shows about its data set: captions, the hints and picture numbers
 * of the information buttons, fault notes, the questions about unsaved changes and the hints of
 * the limit controls. Most functions branch on DataSource first, because it decides which fields
 * mean anything. They take the data set as const and keep no state between calls, so a text has to
 * be built again after the data changes. Lines are separated by carriage returns alone. Small text
 * functions feed the larger ones, as when FourParts joins four of them for the dataset information
 * hint.
 */
#include "datawindow/KV6DataWindowInfoTexts.h"

#include "foundation/FileUtilities.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/StringUtilities.h"
#include "foundation/TimezoneUtilities.h"
#include "foundation/TimingUtilities.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace kvw {

namespace src = KV6DataSetSource;

namespace {

// The leading return ends the heading that stands before the rule, and the two after it leave a
// blank line above the text.
const QString kRule = QStringLiteral("\r_____________________________________________\r\r");

bool IsLocalFile(std::uint8_t source) { return source == src::File || source == src::LegacyFile; }
bool IsWebFile(std::uint8_t source) { return source == src::WebFile || source == src::WebLegacyFile; }
// Kernel counts as a logger here although just the summary has been loaded from it; functions that
// need the samples test for Kernel on their own.
bool IsLogger(std::uint8_t source) { return source == src::Kernel || source == src::Logger; }

// Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole text is the name;
// "logs/a.kvx" gives "a.kvx".
QString WebNamePart(const QString& webPath) { return webPath.mid(webPath.lastIndexOf(QLatin1Char('/')) + 1); }

// Each entry gets its own return, the last one included, so an empty entry in the list becomes a
// blank line in the hint.
QString Lines(const std::vector<const char*>& lines)
{
    QString text;
    for (const char* line : lines)
        text += QString::fromUtf8(line) + QLatin1Char('\r');
    return text;
}

// Turns the digest status into the lines of the hint. Statuses 1 to 9 are answered from the status
// alone, and 0 or anything above 10 is reported as unknown. DigestText uses the same numbers for
// its short form, so a new status has to be added to both.
QString DigestStatusLines(const TKV6LoggerDataSet& dataSet)
{
    switch (dataSet.DigestStatus) {
    case 1: return Lines({" WARNING: An error occurred when Kelvanorix tried ", " to calculate the digest of this file."});
    case 2: return Lines({" WARNING: The data in this file failed the ", " integrity check (32-bit CRC)."});
    case 3:
        return Lines({" The data in this file passes the integrity check.  The ",
                      " integrity of the file can be guaranteed to the level ",
                      " of confidence of the digest used (32-bit CRC)"});
    case 4: return Lines({" WARNING: This file does not contain a digest ", " so its integrity cannot be verified."});
    case 5:
        return Lines({" WARNING: This file contains a digest but the ", " digest format is unknown or unsupported by the ",
                      " version of Kelvanorix software you are running ", "",
                      " Check the Kelvanorix web site or ask your local supplier to",
                      " see if updated Kelvanorix software is available."});
    case 6:
        return Lines({" WARNING: This file contains a digest but this", " installation of Kelvanorix does not have a",
                      " corresponding passphrase specified in the file", " options so the digest in the file cannot be",
                      " checked for integrity.", "",
                      " Go to Options/File Saving/Digests and enter the passphrase if you know it."});
    case 7:
        return Lines({" WARNING: This file contains a digest but the digest does",
                      " not match the one calculated when the file was saved.", "",
                      " It may be that the file is damaged or has been tampered with."});
    case 8:
        return Lines({" WARNING: This file contains a digest but the digest ",
                      " does not match the one calculated with the passphrase",
                      " supplied in Options/File Saving/Digests.  If you believe ",
                      " the passphrase specified locally is correct it may be",
                      " that the file is damaged or has been tampered with."});
    case 9:
        return Lines({" This file contains a digest and the digest ", " matches the one calculated with the key supplied ",
                      " in Options/File Saving/Digests.  The integrity of ",
                      " the file can be guaranteed to the level of confidence ", " of the digest used (HMAC SHA256)."});
    // Status 10 means no digest has been calculated yet. It is the one case that leaves the
    // switch, because the explanation depends on where the data came from; a file source with this
    // status ends in an empty text.
    case 10: break;
    default: return Lines({" WARNING: This file has an unknown digest status."});
    }
    if (dataSet.DataSource == src::Logger)
        return Lines({" This data in this dataset is from a logger and no ",
                      " digest has yet been calculated.  When the dataset is ",
                      " saved to a disk file the digest will be calculated ",
                      " if the file save options are set to include a digest. "});
    if (dataSet.DataSource == src::Kernel) {
        constexpr std::uint8_t kLogging = 3;
        constexpr std::uint8_t kStopped = 4;
        // With just the summary loaded, the logger's mode tells whether it holds samples: modes 3
        // and 4 do, and for the rest the text says that nothing has been logged yet.
        if (dataSet.LoggerMode == kLogging || dataSet.LoggerMode == kStopped)
            return Lines({" There is logged data in the logger but the digest ",
                          " will not be calculated until the data has been read ", " and saved to a file. ", "",
                          " When the data has been read from the logger and ",
                          " saved to a disk file the digest will be calculated if the ",
                          " file save options are set to include a digest. "});
        return Lines({" There is no logged data in this logger.  A digest will",
                      " not be calculated until the logger has recorded some ",
                      " samples, the data has been read, and then saved to a ",
                      " file, and only if the file save options are set to ", " include a digest. "});
    }
    return {};
}

}  // namespace

QString DataSetFileNamePart(const TKV6LoggerDataSet& dataSet)
{
    if (IsWebFile(dataSet.DataSource))
        return WebNamePart(dataSet.DataWebFileID);
    // QFileInfo splits the path text, so the file need not exist. Logger data comes through here
    // too when it is checked for saving, but its question does not use the name.
    return QFileInfo(dataSet.DataFileID).fileName();
}

QString GetChildCaptionText(const TKV6LoggerDataSet& dataSet)
{
    const std::uint8_t source = dataSet.DataSource;
    if (source == src::None)
        return QStringLiteral("-- none --");
    if (IsLogger(source))
        return QStringLiteral("Logger %1").arg(dataSet.FormattedSerialNumber);
    if (IsLocalFile(source))
        return QStringLiteral("File %1").arg(DataSetFileNamePart(dataSet));
    if (IsWebFile(source))
        return QStringLiteral("Web file %1").arg(DataSetFileNamePart(dataSet));
    return QStringLiteral("--<unknown>--");
}

// The longer companion of the caption. A local file goes in with its path, shortened against
// currentFolder, so that files of the same name in different folders can be told apart; a web file
// still shows its name alone.
QString GetChildDescription(const TKV6LoggerDataSet& dataSet, const QString& currentFolder)
{
    const std::uint8_t source = dataSet.DataSource;
    if (source == src::None)
        return QStringLiteral("--");
    if (IsLogger(source))
        return QStringLiteral("Logger: %1").arg(dataSet.FormattedSerialNumber);
    if (IsLocalFile(source))
        return QStringLiteral("File: %1").arg(StripFolderPrefix(dataSet.DataFileID, currentFolder));
    if (IsWebFile(source))
        return QStringLiteral("Web file: %1").arg(DataSetFileNamePart(dataSet));
    return QStringLiteral("-?-");
}

// A hidden button returns before any text is built, so its hint stays as TInfoButtonState starts
// out. The picture is set just when the logger reports its remaining charge; otherwise it keeps
// its default too.
TInfoButtonState BatteryInfoButtonState(const TKV6LoggerDataSet& dataSet, bool showBatteryStatus)
{
    TInfoButtonState state;
    state.Visible = showBatteryStatus;
    if (!showBatteryStatus)
        return state;
    QString text;
    if (dataSet.DataSource == src::None) {
        text = QStringLiteral(" No data is loaded.\r");
    } else if (dataSet.BatteryRemainingAvailable) {
        const double percent = dataSet.BatteryRemainingPercent;
        text = QStringLiteral(" Estimated battery remaining = %1%\r").arg(static_cast<long long>(std::llround(percent)));
        // Rounds to the nearest ten percent and keeps the result within 1 to 11. For example 87
        // gives 8.7 + 0.5 = 9.2 and picture 9, 100 gives picture 10, and 4 gives 0.9, cut to 0 and
        // raised to 1.
        state.Picture = std::clamp(static_cast<int>(std::trunc(percent / 10 + 0.5)), 1, 11);
        static const std::array<const char*, 3> warnings = {
            " WARNING! Battery capacity is exhausted! Logger should no longer be used",
            " WARNING! Battery capacity is almost exhausted!", " WARNING! Battery capacity is low!"};
        // Pictures 1 to 3 pick the warning, so the limits follow from the rounding above: below 15
        // percent is exhausted, 15 up to 25 almost exhausted, and 25 up to 35 low. The lower bound
        // of the clamp keeps the index from going below 0.
        if (state.Picture <= 3)
            text += QStringLiteral("\r") + QString::fromUtf8(warnings.at(static_cast<std::size_t>(state.Picture - 1)));
    } else {
        text = QStringLiteral(" Battery remaining information is not available for this logger.");
    }
    state.Hint = QStringLiteral(" Battery Status") + kRule + text;
    return state;
}

// The button belongs to the graph tab; on other tabs the function returns early with no hint. The
// picture number combines two facts: 0 is no comments with display off, 1 comments with display
// off, 2 no comments with display on, and 3 comments with display on. With no data loaded the
// picture keeps its default.
TInfoButtonState CommentsInfoButtonState(const TKV6LoggerDataSet& dataSet, bool graphTabActive)
{
    TInfoButtonState state;
    state.Visible = graphTabActive;
    if (!graphTabActive)
        return state;
    const auto count = static_cast<std::int64_t>(dataSet.Comments.size());
    const bool on = dataSet.ShowGraphComments;
    QString text;
    if (dataSet.DataSource == src::None) {
        text = QStringLiteral(" No data is loaded.\r");
    } else if (count > 0) {
        state.Picture = on ? 3 : 1;
        text = QStringLiteral(" This datafile has %1 stored with it.\r\r").arg(CountText(QStringLiteral("comment"), count)) +
               (on ? QStringLiteral(" Display of comments is currently enabled.\r Click this button to hide the comments")
                   : QStringLiteral(" Display of comments is currently disabled.\r Click this button to show the comments."));
    } else {
        state.Picture = on ? 2 : 0;
        text = QStringLiteral(" This datafile has no comments stored with it.\r\r") +
               (on ? QStringLiteral(" Display of comments is currently enabled.\r Clicking this button will hide the "
                                    "display\r of comments when they are present.")
                   : QStringLiteral(" Display of comments is currently disabled.\r Clicking this button will enable the "
                                    "display \r of comments when they are present."));
    }
    state.Hint = QStringLiteral(" Comments") + kRule + text;
    return state;
}

// Builds the digest hint from the status lines, with an extra warning for files that were
// converted from an older format. A source above WebLegacyFile gets the heading with no text below
// it, so the test relies on the numeric order of the source values.
TInfoButtonState DigestInfoButtonState(const TKV6LoggerDataSet& dataSet, std::uint8_t loadedFileFormatRevision)
{
    TInfoButtonState state;
    QString text;
    if (dataSet.DataSource == src::None) {
        text = QStringLiteral(" No data is loaded.\r");
    } else if (dataSet.DataSource <= src::WebLegacyFile) {
        text = DigestStatusLines(dataSet);
        // Statuses 0 to 10 double as picture numbers; anything higher shows picture 0, next to the
        // text for an unknown status.
        state.Picture = dataSet.DigestStatus <= 10 ? dataSet.DigestStatus : 0;
        constexpr int kFirstDigestRevision = 10;
        // The warning needs both revisions: a file first saved in revision 8 and now loaded as
        // revision 10 gets it, while 8 and 8 or 10 and 10 do not. A digest made at the later save
        // says nothing about the time before it.
        if (dataSet.OriginalFileFormatRevision < kFirstDigestRevision && loadedFileFormatRevision >= kFirstDigestRevision)
            text += QStringLiteral("\r") +
                    QStringList{QStringLiteral(" WARNING: This file was originally saved in an older file format "),
                                QStringLiteral(" and has been re-saved in a file format that can incude a "),
                                QStringLiteral(" digest to protect against damage or tampering."), QString(),
                                QStringLiteral(" Even when the stronger digest is in use, bear in mind that it "),
                                QStringLiteral(" cannot detect damage to the file or tampering with the data"),
                                QStringLiteral(" that might have occurred before the file was saved in the"),
                                QStringLiteral(" current format.")}
                        .join(QLatin1Char('\r'));
    }
    state.Hint = QStringLiteral(" Digest and Encryption Information") + kRule + text;
    return state;
}

namespace {

// The values are used as numbers: they index the three texts of each parameter in SaturationTexts
// and become the picture of the button. SaturationNone has no text, so it must be sorted out
// before the table is read.
enum TSaturation { SaturationUpper = 0, SaturationLower = 1, SaturationBoth = 2, SaturationNone = 3 };

// Merges the flags of several channels into one result. The two limits may come from different
// channels: channel 1 at its maximum and channel 3 at its minimum give SaturationBoth.
TSaturation ChannelsSaturation(const TKV6LoggerDataSet& d, std::initializer_list<int> channels)
{
    bool upper = false;
    bool lower = false;
    for (int channel : channels) {
        upper = upper || d.Channel(channel).MaximumSaturation;
        lower = lower || d.Channel(channel).MinimumSaturation;
    }
    if (upper && lower)
        return SaturationBoth;
    return lower ? SaturationLower : (upper ? SaturationUpper : SaturationNone);
}

// Lines by displayed parameter (1..5) and saturation (upper, lower, both).
using TSaturationTexts = std::array<std::vector<const char*>, 3>;
// The outer index is the displayed parameter less 1, the inner one the TSaturation value, so the
// order of rows and texts must not change on its own. The table is built on the first call and
// shared by later ones.
const std::array<TSaturationTexts, 5>& SaturationTexts()
{
    static const std::array<TSaturationTexts, 5> texts = {{
        {{{" The temperature data shows evidence of saturation at the upper limit of ",
           " the logging range.  The statistical values for the maximum and mean values, ",
           " and the derived statistical data such as the Mean Kinetic Temperature and ",
           " the Refrigeration Index are unreliable and should not be used."},
          {" The temperature data shows evidence of saturation at the lower limit of ",
           " the logging range.  The statistical values for the minimum and mean values, ",
           " and the derived statistical data such as the Mean Kinetic Temperature and ",
           " the Refrigeration Index are unreliable and should not be used."},
          {" The temperature data shows evidence of saturation at both the upper and ",
           " lower limits of the logging range.  The statistical values for the maximum ",
           " and minimum and mean values, and the derived statistical data such as the ",
           " Mean Kinetic Temperature and the Refrigeration Index are unreliable and ", " should not be used."}}},
        {{{" The humidity data shows evidence of saturation at the upper limit of ",
           " the logging range.  The statistical values for the maximum and mean values ",
           " are unreliable and should not be used."},
          {" The humidity data shows evidence of saturation at the lower limit of ",
           " the logging range.  The statistical values for the minimum and mean values ",
           " are unreliable and should not be used."},
          {" The humidity data shows evidence of saturation at both the upper and ",
           " lower limits of the logging range.  The statistical values for the maximum ",
           " and minimum and mean values are unreliable and should not be used."}}},
        {{{" The humidity or temperature data shows evidence of saturation at the upper ",
           " limit of the logging range.  The statistical values for the maximum and mean ",
           " values are unreliable and should not be used."},
          {" The humidity or temperature data shows evidence of saturation at the lower ",
           " limit of the logging range.  The statistical values for the minimum and mean ",
           " values are unreliable and should not be used."},
          {" The humidity or temperature data shows evidence of saturation at both the ",
           " upper and lower limits of the logging range.  The statistical values for the ",
           " maximum and minimum and mean values are unreliable and should not be used."}}},
        {{{" The second temperature channel data shows evidence of saturation at the upper limit of ",
           " the logging range.  The statistical values for the maximum and mean values ",
           " are unreliable and should not be used."},
          {" The second temperature channel data shows evidence of saturation at the lower limit of ",
           " the logging range.  The statistical values for the minimum and mean values ",
           " are unreliable and should not be used."},
          {" The second temperature channel data shows evidence of saturation at both the upper and ",
           " lower limits of the logging range.  The statistical values for the maximum ",
           " and minimum and mean values are unreliable and should not be used."}}},
        {{{" The temperature or second temperature channel data shows evidence of saturation at the upper ",
           " limit of the logging range.  The statistical values for the maximum and mean ",
           " values are unreliable and should not be used."},
          {" The temperature or second temperature channel data shows evidence of saturation at the lower ",
           " limit of the logging range.  The statistical values for the minimum and mean ",
           " values are unreliable and should not be used."},
          {" The temperature or second temperature channel data shows evidence of saturation at both the ",
           " upper and lower limits of the logging range.  The statistical values for the ",
           " maximum and minimum and mean values are unreliable and should not be used."}}},
    }};
    return texts;
}

// Maps the displayed parameter to the channels it shows: 1 is channel 1, 2 is channel 2, 3 is both
// of these, 4 is channel 3, and 5 is channels 1 and 3. Any other value gives SaturationNone, which
// also keeps SaturationInfoButtonState from reading outside its table of texts.
TSaturation ShownSaturation(const TKV6LoggerDataSet& d, std::uint8_t displayedParameter)
{
    switch (displayedParameter) {
    case 1: return ChannelsSaturation(d, {1});
    case 2: return ChannelsSaturation(d, {2});
    case 3: return ChannelsSaturation(d, {1, 2});
    case 4: return ChannelsSaturation(d, {3});
    case 5: return ChannelsSaturation(d, {1, 3});
    default: return SaturationNone;
    }
}

bool AnyLoggedChannelSaturated(const TKV6LoggerDataSet& d)
{
    // Saturation flags count just for channels whose logged parameter is 1 or 2; flags on other
    // channels are ignored.
    for (const TKV6LoggerChannel& c : d.Channels)
        if ((c.LoggedParameter == 1 || c.LoggedParameter == 2) && (c.MaximumSaturation || c.MinimumSaturation))
            return true;
    return false;
}

}  // namespace

// The button stays hidden unless a channel now on display is saturated. The early returns for no
// data and for a summary still set a hint, although the button is not visible then.
TInfoButtonState SaturationInfoButtonState(const TKV6LoggerDataSet& d, std::uint8_t displayedParameter)
{
    TInfoButtonState state;
    state.Visible = false;
    if (d.DataSource == src::None) {
        state.Hint = QStringLiteral(" No data is loaded.");
        return state;
    }
    if (d.DataSource == src::Kernel) {
        state.Hint = QStringLiteral(" Only the summary data from %1 logger %2 has been loaded.\r\r Saturation status "
                                    "can only be displayed once the data has\r been read from the logger.")
                         .arg(d.LoggerDescription, d.FormattedSerialNumber);
        return state;
    }
    if (d.DataSource > src::WebLegacyFile || !AnyLoggedChannelSaturated(d))
        return state;
    // The test above looks at all channels, this one at those on display. A data set with
    // saturated humidity thus passes the first test but shows no button while just temperature is
    // displayed.
    const TSaturation saturation = ShownSaturation(d, displayedParameter);
    if (saturation == SaturationNone)
        return state;
    QStringList lines;
    // The parameter is 1 to 5 here, since other values returned with SaturationNone, so
    // subtracting 1 cannot wrap. Parameter 2 saturated at the lower limit reads row 1, text 1, and
    // shows picture 1.
    for (const char* line : SaturationTexts().at(displayedParameter - 1u).at(saturation))
        lines.append(QString::fromUtf8(line));
    state.Hint = QStringLiteral(" Evidence of Saturation") + kRule + lines.join(QLatin1Char('\r'));
    state.Picture = saturation;
    state.Visible = true;
    return state;
}

QString ChannelFaultNote(const TKV6LoggerDataSet& d, int channel, const QString& name)
{
    const TKV6LoggerChannel& c = d.Channel(channel);
    // An internal error outranks saturation, so a channel yields at most one note. Where the name
    // appears twice in the text, a single arg call fills both places, as arg replaces each
    // occurrence of the marker.
    if (c.InternalError)
        return QStringLiteral("An internal error has occcurred reading the %1 values from this logger.\r\rThe "
                              "recorded values and statistical data are not reliable.").arg(name);
    if (c.MaximumSaturation || c.MinimumSaturation)
        return QStringLiteral("The data read from this logger shows indication of saturation in the %1 values.\r\r"
                              "The %1 has probably exceeded the range of the logger.  The recorded values and "
                              "statistical data should not be relied upon.").arg(name);
    return {};
}

// Gathers the notes of the channels that belong to the parameter, temperature first. It uses the
// same mapping as ShownSaturation, so 5 asks channels 1 and 3. An empty list means that none of
// these channels reports a fault.
QStringList ChannelFaultNotes(const TKV6LoggerDataSet& d, std::uint8_t p)
{
    QStringList notes;
    const auto add = [&](int channel, const char* name) {
        const QString note = ChannelFaultNote(d, channel, QString::fromLatin1(name));
        if (!note.isEmpty())
            notes.append(note);
    };
    if (p == 1 || p == 3 || p == 5)
        add(1, "temperature");
    if (p == 2 || p == 3)
        add(2, "humidity");
    if (p == 4 || p == 5)
        add(3, "temperature (2nd ch.)");
    return notes;
}

// Picks one case for the question, even when several things have changed: with both comments and
// limits edited, the comments win. dataSaved matters for logger data alone, while files go by the
// two modified flags. Data sources that match no test, such as a logger summary or an empty
// window, give None, and the window closes without a question.
TUnsavedCase UnsavedChangesCase(const TKV6LoggerDataSet& dataSet, bool dataSaved)
{
    const std::uint8_t source = dataSet.DataSource;
    const bool comments = dataSet.CommentsModified;
    const bool limits = dataSet.DisplayLimitsModified;
    if (source == src::Logger && !dataSaved)
        return TUnsavedCase::LoggerData;
    if (source == src::LegacyFile && (comments || limits))
        return comments ? TUnsavedCase::LegacyComments : TUnsavedCase::LegacyLimits;
    if (IsWebFile(source) && (comments || limits))
        return comments ? TUnsavedCase::WebComments : TUnsavedCase::WebLimits;
    if (source == src::File && (comments || limits))
        return comments ? TUnsavedCase::FileComments : TUnsavedCase::FileLimits;
    return TUnsavedCase::None;
}

// The name part is used for the two native file cases, where the file itself will be overwritten.
// The legacy and web questions explain instead that a new copy is needed, as their source cannot
// take the changes.
QString UnsavedChangesQuestion(TUnsavedCase unsavedCase, const QString& fileNamePart)
{
    switch (unsavedCase) {
    case TUnsavedCase::None: return {};
    case TUnsavedCase::LoggerData:
        return QStringLiteral("Data read from logger has not yet been saved.  Save first ?");
    case TUnsavedCase::LegacyComments:
        return QStringLiteral("Comments have been edited in this data set but the datafile\ris an older format that "
                              "cannot store comments.  If you want\rto retain the changes Kelvanorix needs to save a "
                              "copy of the\rdata set in the current KVX file format.\r\rDo you want to save the file in "
                              "the current Kelvanorix KVX format ?");
    case TUnsavedCase::LegacyLimits:
        return QStringLiteral("Display limits have been changed in this data set but the datafile\ris an older format "
                              "that cannot remember display limits.  If you want\rto retain the changes Kelvanorix "
                              "needs to save a copy of the data set\rin the current KVX file format.\r\rDo you want to "
                              "save the file in the current Kelvanorix KVX format ?");
    case TUnsavedCase::WebComments:
        return QStringLiteral("Comments have been edited in this data set read from a web file\rbut if you want to "
                              "retain the changes Kelvanorix needs to create\ra local copy of the data set on your "
                              "computer.\r\rDo you want to save a local copy of the file ?");
    case TUnsavedCase::WebLimits:
        return QStringLiteral("Display limits have been edited in this data set read from a web file\rbut if you want "
                              "to retain the changes Kelvanorix needs to create\ra local copy of the data set on your "
                              "computer.\r\rDo you want to save a local copy of the file ?");
    case TUnsavedCase::FileComments:
        return QStringLiteral("Comments in the file:\r\r  %1\r\rhave been edited but the changes have\rnot yet been "
                              "saved.  Save the file ?").arg(fileNamePart);
    case TUnsavedCase::FileLimits:
        return QStringLiteral("The display limits in the file:\r\r  %1\r\rhave been edited but the changes have\rnot "
                              "yet been saved.  Save the file ?").arg(fileNamePart);
    }
    return {};
}

// Adds the logger below the question, so that the user can tell which of several open windows is
// meant. Serial number 1234 with the description "Cold room" adds a blank line and "Logger 1234
// (Cold room)". With a blank serial number the question comes back unchanged, and a blank
// description drops the brackets.
QString NamingLogger(const QString& question, const TKV6LoggerDataSet& dataSet)
{
    constexpr int kLoggerNameId = 533;
    if (dataSet.FormattedSerialNumber.trimmed().isEmpty())
        return question;
    QString name = SafeFormat(TranslateText(QStringLiteral("Logger %s"), kLoggerNameId), {dataSet.FormattedSerialNumber});
    if (!dataSet.LoggerDescription.trimmed().isEmpty())
        name += QStringLiteral(" (%1)").arg(dataSet.LoggerDescription.trimmed());
    return question + QStringLiteral("\r\r") + name;
}

QString UnsavedChangesCaseName(TUnsavedCase unsavedCase)
{
    // Indexed by the numeric value of the case, so the names must keep the order of TUnsavedCase
    // and a new case needs its name at the matching place; at() throws for a value past the end.
    static const std::array<const char*, 8> names = {
        "", "data", "legacy comments", "legacy limits", "web comments", "web limits", "file/comments", "file/limits"};
    const QString name = QString::fromLatin1(names.at(static_cast<std::size_t>(unsavedCase)));
    // The first entry is empty and stays empty, without the prefix. The others become names such
    // as "CheckIfKV6MDIChildNeedsSaving/data", which the dialogs use to hide the progress window.
    return name.isEmpty() ? name : QStringLiteral("CheckIfKV6MDIChildNeedsSaving/") + name;
}

}  // namespace kvw

namespace kvw {

namespace {

const QString kInfoRule = QStringLiteral("\r_____________________________________________\r\r");
// Added where the display settings decide the zone of the times; the texts for data without a
// usable offset leave it out, since changing the settings would not help there.
const QString kChangeDisplay = QStringLiteral(
    " \r\r You can change the way dates and times are displayed in the \r Kelvanorix program and in printed "
    "reports.  Click on \"Options\" \r from the main menu and select \"Date Formatting\".");

// The short digest entry for the dataset information hint, by the same status numbers as
// DigestStatusLines. Statuses 2 and 3 are checked by a 32-bit CRC, so they show that number in
// eight hex digits; 5 to 8 show the stored digest with the reason it was not accepted. An unknown
// format goes through ToPascalLiteral first, while the known ones are shown as they are.
QString DigestText(const TKV6LoggerDataSet& d)
{
    switch (d.DigestStatus) {
    case 1: return QStringLiteral("Error calculating digest");
    case 2: return SafeFormat(QStringLiteral("%8.8x (FAIL)"), {d.LegacyHeaderCRC});
    case 3: return SafeFormat(QStringLiteral("%8.8x (Ok)"), {d.LegacyHeaderCRC});
    case 4: return QStringLiteral("none");
    case 5: return QStringLiteral("%1 (unknown format)").arg(ToPascalLiteral(d.Digest));
    case 6: return QStringLiteral("%1 (no key specified)").arg(d.Digest);
    case 7: return QStringLiteral("%1 (FAIL)").arg(d.Digest);
    case 8: return QStringLiteral("%1 (User key FAIL)").arg(d.Digest);
    case 9: return QStringLiteral("%1 (Ok)").arg(d.Digest);
    case 10: return QStringLiteral("not yet calculated");
    default: return QStringLiteral("Unknown");
    }
}

QString FourParts(const TKV6LoggerDataSet& d, int format, int zone)
{
    // Filling all four markers in one arg call matters: chained calls would search the inserted
    // texts again and could take a percent sign followed by a digit for a marker.
    return QStringLiteral("%1\r\r%2\r\r%3\r\r%4")
        .arg(SamplingInfoText(d), ChannelSummaryInfoText(d), TimeZoneInfoText(d, format, zone), StartTimeZoneInfoText(d));
}

}  // namespace

// Overwriting alone is not enough, as a logger set to overwrite loses nothing until its memory is
// full. With 32000 samples taken and 32000 held this is false; with 40000 taken and 32000 held it
// is true.
bool SamplesWereOverwritten(const TKV6LoggerDataSet& d)
{
    return d.Overwriting && d.AllSamplesLogged > d.SamplesLogged;
}

// With 40000 samples taken and 32000 held, the first line gives 40000 as taken, 8000 as
// overwritten and 32000 as held. The subtraction cannot go negative, because that branch is
// entered just when more samples were taken than are held.
QString SamplingInfoText(const TKV6LoggerDataSet& d)
{
    // A looped logger holds fewer samples than it took: the count held is not the count taken.
    const QString taken =
        SamplesWereOverwritten(d)
            ? QStringLiteral("%1 (the oldest %2 were overwritten: %3 held)")
                  .arg(IntToThousandsText(d.AllSamplesLogged), IntToThousandsText(d.AllSamplesLogged - d.SamplesLogged),
                       IntToThousandsText(d.SamplesLogged))
            : IntToThousandsText(d.SamplesLogged);
    // The duration runs from sample 1 to the last one held, so after overwriting it covers the
    // samples still there and not the whole run.
    return QStringLiteral(" Samples taken: %1\r Over period of: %2\r Sample Period: %3\r Start Delay: %4")
        .arg(taken, d.SampleRangeDurationText(1, d.SamplesLogged), CompactDurationText(d.SamplePeriod),
             CompactDurationText(d.StartDelay));
}

// Lists mean, maximum and minimum for each logged channel. It goes by the logging mode and not by
// the displayed parameter, so a channel hidden in the window is still listed. Mode 3 gives
// temperature and humidity, mode 5 both temperatures, and a mode outside 1 to 5 gives an empty
// text.
QString ChannelSummaryInfoText(const TKV6LoggerDataSet& d)
{
    const auto part = [&d](int channel, const char* name) {
        const TStatisticsRecord2& r = d.Channel(channel).Statistics.at(ChannelStatistics::AllSamples);
        const QString n = QString::fromLatin1(name);
        // The name is passed three times because each %s takes the next argument in turn. The mean
        // has three decimals, the limits two, and the closing return lets the blocks of two
        // channels follow one another.
        return SafeFormat(QStringLiteral(" %s Mean value: %1.3f\r %s Maximum value: %1.2f\r %s Minimum value: %1.2f\r"),
                          {n, r.Mean, n, r.Maximum, n, r.Minimum});
    };
    QString text;
    const std::uint8_t mode = d.LoggingMode;
    if (mode == 1 || mode == 3 || mode == 5)
        text += part(1, "Temperature");
    if (mode == 2 || mode == 3)
        text += part(2, "Humidity");
    if (mode == 4 || mode == 5)
        text += part(3, "Temperature (2)");
    return text;
}

QString TimeZoneInfoText(const TKV6LoggerDataSet& d, int displayDateFormat, int displayZone)
{
    // The offset stored with the samples is judged first: if it is missing, unknown or invalid, no
    // display setting can place the times in a zone, so these cases return before the date format
    // is looked at.
    switch (ClassifyUTCOffset(d.TimeZoneOffsetSamplesRead)) {
    case kOffsetRelativeTimeBase:
        return QStringLiteral(" The logger data set loaded does not have timezone information associated with it.\r "
                              "This may be because the logger battery has failed.  The times on the graph are shown "
                              "as an offset from the time the logger was started.");
    case kOffsetLocalTime:
        return QStringLiteral(" The times on the graph are shown in local time for the timezone where the \r logger "
                              "data was read and this data file created. The actual timezone is unknown");
    case kOffsetInvalid:
        return QStringLiteral(" The logger data set loaded does not have any valid timezone information associated "
                              "with it.\r This may be because the logger battery has failed or the datafile is "
                              "damaged. The times are\r unreliable and should be disregarded.");
    default: break;
    }
    // Format 1 is UTC, format 2 the zone given by displayZone, and any other value the local time
    // of the computer. displayZone is not read except for format 2.
    switch (displayDateFormat) {
    case 1: return QStringLiteral(" The times on the graph are shown in UTC (or GMT).") + kChangeDisplay;
    case 2:
        return QStringLiteral(" The times on the graph are shown in the %1 timezone (%2 - UTC%3).")
                   .arg(TimezoneName(displayZone), TimezoneAbbreviation(displayZone), TimezoneOffsetText(displayZone)) +
               kChangeDisplay;
    default:
        // The name and offset are those in force when the hint is built, so the offset shown can
        // differ from the one that applied when the samples were taken, for example across a
        // daylight saving change.
        return QStringLiteral(" Any dates and times shown in the Kelvanorix program or written \r in PDF reports are "
                              "in local time (%1), currently UTC%2.")
                   .arg(CurrentTimezoneName(), CurrentUTCOffsetHHMMText()) +
               kChangeDisplay;
    }
}

// The offset at the start is a stored fact, but a zone name is an inference, because several zones
// can share one offset. The name is therefore marked as probable, and left out when none is found.
QString StartTimeZoneInfoText(const TKV6LoggerDataSet& d)
{
    if (DataSetStartZoneKnown(d)) {
        const QString zone = DataSetStartZoneName(d);
        const QString offset =
            QStringLiteral(" The logger was started in the %1 timezone").arg(TimeOffsetHHNNText(d.TimeZoneOffsetStarted));
        return zone.isEmpty() ? offset : offset + QStringLiteral(" (probably %1)").arg(zone);
    }
    return QStringLiteral(" The timezone the logger was started in is unknown");
}

// Builds the dataset information hint, with one text for each kind of source. A summary gets the
// sampling part alone, since the rest of the data has not been read, while read data gets all four
// parts. The size and times of the file are passed in through TDataFileFacts, so the caller has to
// look them up first. Picture and visibility keep their defaults.
TInfoButtonState DatasetInformationButtonState(const TKV6LoggerDataSet& d, const TDataFileFacts& file,
                                               int displayDateFormat, int displayZone)
{
    TInfoButtonState state;
    QString text;
    switch (d.DataSource) {
    case src::None: text = QStringLiteral(" No data is loaded."); break;
    case src::Kernel:
        text = QStringLiteral(" Only the summary data from %1 logger %2 has been loaded.\r\r%3\r\r In order to see "
                              "graph data, you will need to read the logger.")
                   .arg(d.LoggerDescription, d.FormattedSerialNumber, SamplingInfoText(d));
        break;
    case src::Logger:
        text = QStringLiteral(" Data shown has been read from %1 logger %2\r\r%3\r\r The data has not yet been saved "
                              "to a file. Click on\r File/Save to save the data to a file.")
                   .arg(d.LoggerDescription, d.FormattedSerialNumber, FourParts(d, displayDateFormat, displayZone));
        break;
    case src::File:
    case src::LegacyFile: {
        // Used just to split the path into name and folder. A relative path is completed with the
        // current folder of the program.
        const QFileInfo info(d.DataFileID);
        const QString none = QStringLiteral("Not available");
        // When the facts could not be read, size and both times say "Not available"; name, folder
        // and digest are still shown, as they come from the data set.
        const QString size = file.Available
                                 ? QStringLiteral("%1b (%2 bytes)").arg(ByteSizeText(file.Size), IntToThousandsText(file.Size))
                                 : none;
        text = QStringLiteral(" Data shown has been read from file %1\r Folder: %2\r Filesize: %3\r Created: %4\r "
                              "Modified: %5\r Digest: %6\r\r%7\r")
                   .arg(info.fileName(), info.absolutePath() + QLatin1Char('/'), size,
                        file.Available ? LocalToDisplayLongDateTimeZoneText(file.Created) : none,
                        file.Available ? LocalToDisplayLongDateTimeZoneText(file.Modified) : none, DigestText(d),
                        FourParts(d, displayDateFormat, displayZone));
        break;
    }
    case src::WebFile:
    case src::WebLegacyFile:
        text = QStringLiteral(" Data shown has been read from Web file %1\r\r%2\r\r Click on File/Save to save the "
                              "data to a local file.")
                   .arg(WebNamePart(d.DataWebFileID), FourParts(d, displayDateFormat, displayZone));
        break;
    default: text = QStringLiteral(" Unknown data set source.  The file is probably damaged."); break;
    }
    state.Hint = QStringLiteral(" Dataset Information") + kInfoRule + text;
    return state;
}

// Explains a limit control. States 0 to 4 each give a reason why the control is disabled, and any
// other value means it is in use. The general text g is part of every answer; the reason stands
// before it and advice on how to enable the control after it. differs, shown and programmed matter
// just for a control in use.
QString DisplayLimitControlHint(int state, bool upper, const QString& c, bool differs, const QString& shown,
                                const QString& programmed)
{
    const QString l = upper ? QStringLiteral("upper") : QStringLiteral("lower");
    const QString g = QStringLiteral(
                          " Use this control to set the display %1 %2 limit.  All logger statistics that\r involve "
                          "upper and lower limits use the values in these display limit controls.\r\r These display "
                          "limits are set to the limits programmed into the logger when\r the logger is read, but can "
                          "subsequently be set to different values.\r\r NOTE.  If the background color of these "
                          "controls is pink, rather than white,\r this indicates that the control value is different "
                          "to the corresponding limit\r that is programmed into the logger.\r")
                          .arg(l, c);
    // The states narrow down step by step: no data, a logger that cannot log the channel, data not
    // yet read, a logger not set up for the channel, and a window that does not show it.
    switch (state) {
    case 0: return QStringLiteral(" This control is disabled as no data is loaded.\r") + QLatin1Char('\r') + g;
    case 1: return QStringLiteral(" This control is disabled as this logger cannot log %1\r").arg(c) + QLatin1Char('\r') + g;
    case 2:
        return QStringLiteral(" This control is disabled as the logger data has not been read.\r") + QLatin1Char('\r') +
               g + QLatin1Char('\r') +
               QStringLiteral(" You can adjust the display limits when the data has been read from the logger.\r");
    case 3:
        return QStringLiteral(" This control is disabled because the logger is not configured to log %1.\r").arg(c) +
               QLatin1Char('\r') + g + QLatin1Char('\r') +
               QStringLiteral(" Use this control to set the display %1 %2 limit when the logger is\r programmed to take "
                              "%3 samples.\r")
                   .arg(l, c, c);
    case 4:
        return QStringLiteral(" This control is disabled because the the window is not configured to display %1.\r")
                   .arg(c) +
               QLatin1Char('\r') + g + QLatin1Char('\r') +
               QStringLiteral(" Use this control to set the display %1 %2 limit when KVW is configured\r to display "
                              "%3.\r\r")
                   .arg(l, c, c) +
               QStringLiteral(" You can change the view mode of the window by right-clicking and selecting\r from the "
                              "options.\r");
    default:
        // With equal limits there is nothing to warn about, so the general text is enough.
        // Otherwise the note gives both values: an upper temperature limit shown as 30 and
        // programmed as 25 puts 30 in the third marker and 25 in the sixth. The words for side and
        // channel are passed twice because the sentence names both limits.
        if (!differs)
            return g;
        return g + QLatin1Char('\r') +
               QStringLiteral(" NOTE: This control's current value (the display %1 %2 limit of\r %3) is different to "
                              "the corresponding logger %4 %5 limit (%6)\r\r As the statistics for samples below "
                              "limits, above limits, etc. are calculated\r by comparing the sample values with the "
                              "values set by these controls, the\r statistical results may not be the same as the "
                              "statistics calculated using\r the limits programmed into the logger.\r")
                   .arg(l, c, shown, l, c, programmed);
    }
}

}  // namespace kvw
