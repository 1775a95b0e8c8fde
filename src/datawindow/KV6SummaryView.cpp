/*
 * Describes a data set in two parts: a short coloured header and a page of label lines.
 * SummaryHeader goes by the data source, giving logger data a header that follows the logger's
 * mode and file data one with the file name and sample count. BuildSummaryPage appends its lines
 * from top to bottom and leaves out those that the source, the mode or the options make pointless.
 * Both only read the data set, so they can be called in either order and again after each change.
 */
#include "datawindow/KV6SummaryView.h"

#include "datawindow/KV6DataWindowInfoTexts.h"
#include "foundation/StringUtilities.h"
#include "foundation/TimingUtilities.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include <QFileInfo>

#include <cmath>

namespace kvw {

namespace src = KV6DataSetSource;

namespace {

namespace Mode {
// These values are compared with the data set's LoggerMode. A mode outside 1 to 4 is shown as
// "Unknown" in the header and gets no sample lines on the page.
constexpr std::uint8_t Ready = 1;
constexpr std::uint8_t StartDelay = 2;
constexpr std::uint8_t Logging = 3;
constexpr std::uint8_t Stopped = 4;
}  // namespace Mode

// Last of the logger classes, counted from 1, for which a ready logger can show a timed start;
// class 0 and those above 2 show plain "Ready".
constexpr std::uint8_t kJovClassLast = 2;

QString SamplesTakenText(const TKV6LoggerDataSet& d)
{
    return QStringLiteral("%1 taken").arg(CountText(QStringLiteral("sample"), d.SamplesLogged));
}

// A lost configuration is reported before the mode is looked at. The number that ends each result
// goes with the state: a timed start and a start delay share 5, while SummaryHeader uses 0 for
// files and for no data.
TSummaryHeader LoggerHeader(const TKV6LoggerDataSet& d)
{
    const QColor orange(255, 165, 0);
    const QColor grey(128, 128, 128);
    if (!d.FactoryConfigOK)
        return {QStringLiteral("Unconfigured"), QStringLiteral("Return logger to Kelvanorix"), grey, 8};
    // Both flags are needed: a start time that is enabled but not available is ignored, and the
    // mode's ordinary text is shown.
    const bool atTime = d.StartOnDateTimeAvailable && d.StartOnDateTimeEnable;
    const QString startAt = QStringLiteral("Logger will start at %1").arg(LongDateTimeText(d.StartOnUTCDateTime));
    switch (d.LoggerMode) {
    case Mode::Ready:
        if (atTime && d.LoggerClass >= 1 && d.LoggerClass <= kJovClassLast)
            return {QStringLiteral("Start at time and date"), startAt, orange, 5};
        return {QStringLiteral("Ready"), QStringLiteral("Logger is ready to be started"), QColor(0, 128, 0), 4};
    case Mode::StartDelay:
        // Here the class is not asked for. A timed start takes precedence over the remaining
        // delay, which is shown only when no start time applies.
        if (atTime)
            return {QStringLiteral("Start at time and date"), startAt, orange, 5};
        return {QStringLiteral("Start delay"),
                QStringLiteral("Logger will start taking samples in %1").arg(CompactDurationText(d.StartDelayRemaining)),
                orange, 5};
    case Mode::Logging: return {QStringLiteral("Logging..."), SamplesTakenText(d), QColor(0, 0, 255), 6};
    case Mode::Stopped: return {QStringLiteral("Stopped"), SamplesTakenText(d), QColor(128, 0, 0), 7};
    default: return {QStringLiteral("Unknown"), QStringLiteral("Logger status is invalid"), grey, 1};
    }
}

QString OnOff(bool on) { return on ? QStringLiteral("ON") : QStringLiteral("OFF"); }

// Web data carry their path in a different field from local files, so the source decides which one
// is split.
void AddFileLines(TTextPage& page, const TKV6LoggerDataSet& d)
{
    const bool web = d.DataSource == src::WebFile || d.DataSource == src::WebLegacyFile;
    const QString path = web ? d.DataWebFileID : d.DataFileID;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    AddLabelLine(page, QStringLiteral("File:"), DataSetFileNamePart(d));
    // The slash stays with the folder: "/data/trips/a" gives "/data/trips/". A path without a
    // slash gives an empty folder.
    AddLabelLine(page, QStringLiteral("Folder:"), slash >= 0 ? path.left(slash + 1) : QString());
    AddLabelLine(page, QStringLiteral("Integrity:"), DigestStatusName(d.DigestStatus));
}

}  // namespace

// Kernel and Logger both describe the logger itself and share one header. A source not named in
// the switch is treated as a file, with only the colour telling web from local.
TSummaryHeader SummaryHeader(const TKV6LoggerDataSet& d)
{
    switch (d.DataSource) {
    case src::None: return {QStringLiteral("no data loaded"), QString(), QColor(128, 128, 128), 0};
    case src::Kernel:
    case src::Logger: return LoggerHeader(d);
    default: break;
    }
    const bool web = d.DataSource == src::WebFile || d.DataSource == src::WebLegacyFile;
    // The logger's configuration is not looked at for files, so the header still names the file
    // when the page below reports a lost configuration.
    return {QStringLiteral("File"),
            QStringLiteral("%1 (%2)").arg(DataSetFileNamePart(d), CountText(QStringLiteral("sample"), d.SamplesLogged)),
            web ? QColor(0, 0, 255) : QColor(255, 140, 0), 0};
}

QString SummaryMemoryText(int bytes)
{
    // Dividing by 1024.0 keeps the fraction: 512 bytes show as 0.5k and 32768 as 32.0k. From 1024
    // kilobytes on the fraction is cut off and the unit stays k, so 2097152 bytes show as 2048k.
    const double kilobytes = bytes / 1024.0;
    if (kilobytes < 1024)
        return QString::asprintf("%1.1fk", kilobytes);
    return QStringLiteral("%1k").arg(static_cast<long long>(std::trunc(kilobytes)));
}

TTextPage BuildSummaryPage(const TKV6LoggerDataSet& d, const TSummaryOptions& options)
{
    TTextPage page;
    // No data gives a wholly empty page, without even the "End" line.
    if (d.DataSource == src::None)
        return page;
    const bool logger = d.DataSource == src::Kernel || d.DataSource == src::Logger;
    // Without its configuration the rest of the logger's details are not listed, so the page stops
    // after this message. The hint that data may still be read appears only for a logger source,
    // not for data from a file.
    if (!d.FactoryConfigOK) {
        AddTextLine(page, logger && d.LoggedSamplesRecoverable
                              ? QStringLiteral("This logger has lost its configuration but still contains logged "
                                               "data.\r\rYou may be able to read the data stored in the logger, but you "
                                               "will not be able to use the logger again and it should be returned to "
                                               "Kelvanorix.")
                              : QStringLiteral("This logger has lost its configuration.\r\rYou will not be able to use "
                                               "the logger again and it should be returned to Kelvanorix."),
                    QColor(255, 0, 0));
        return page;
    }
    if (!logger)
        AddFileLines(page, d);
    AddLabelLine(page, QStringLiteral("Logger:"), d.LoggerDescription);
    AddLabelLine(page, QStringLiteral("Logger Version:"),
                 QStringLiteral("%1.%2").arg(d.GetFirmwareVersionText()).arg(d.FirmwareBuildNumber));
    AddLabelLine(page, QStringLiteral("Serial Number:"), d.FormattedSerialNumber);
    AddLabelLine(page, QStringLiteral("Memory:"), SummaryMemoryText(d.LoggerCapacity));
    // A name made only of blanks counts as missing; any other name is shown as stored, blanks
    // included.
    if (options.ShowOwnerName)
        AddLabelLine(page, QStringLiteral("Owner:"),
                     d.OwnerName.trimmed().isEmpty() ? QStringLiteral("<none>") : d.OwnerName);
    // The line appears only for a locked logger; no line means it is not locked.
    if (d.Locked)
        AddLabelLine(page, QStringLiteral("Locked:"), QStringLiteral("Yes"));
    // The option decides whether the line is there, the data set whether it has a figure: a logger
    // without a battery reading still gets the line, with "not available".
    if (options.ShowBatteryStatus)
        AddLabelLine(page, QStringLiteral("Battery remaining:"),
                     d.BatteryRemainingAvailable ? QString::asprintf("%1.0f %%", d.BatteryRemainingPercent)
                                                 : QStringLiteral("not available"));
    if (options.ShowManufactureDate)
        AddLabelLine(page, QStringLiteral("Manufactured:"), LongDateTimeText(d.ManufactureUTCDate));
    AddBlankLine(page);
    AddLabelLine(page, QStringLiteral("Logger Status:"), LoggerModeName(d.LoggerMode));
    AddLabelLine(page, QStringLiteral("Logging:"), LoggingModeName(d.LoggingMode));
    AddLabelLine(page, QStringLiteral("Sample period:"), CompactDurationText(d.SamplePeriod));
    // Only a logger that is logging or has stopped has a trip to describe; when it is ready or
    // waiting to start, the sample count and the dates are left out.
    if (d.LoggerMode == Mode::Logging || d.LoggerMode == Mode::Stopped) {
        QString samples = IntToThousandsText(d.SamplesLogged);
        // With both flags set only "(overwriting)" is shown.
        if (d.Overwriting)
            samples += QStringLiteral(" (overwriting)");
        else if (d.Full)
            samples += QStringLiteral(" (full)");
        AddLabelLine(page, QStringLiteral("Samples in logger:"), samples);
        AddBlankLine(page);
        AddLabelLine(page, QStringLiteral("Logger started:"), LongDateTimeText(d.LDSDateStarted));
        AddLabelLine(page, QStringLiteral("First sample:"), LongDateTimeText(d.LDSDateOfFirstSample));
        AddLabelLine(page, QStringLiteral("Last sample:"), LongDateTimeText(d.LDSDateOfLastSample));
        // Kernel data come without the samples having been read, as the Statistics page also
        // assumes, so there is no reading time to show.
        if (d.DataSource != src::Kernel)
            AddLabelLine(page, QStringLiteral("Data read:"), LongDateTimeText(d.LDSDateTimeSamplesRead));
    }
    AddBlankLine(page);
    // From here on the lines appear in every mode, as they tell of settings and lifetime totals
    // and not of the present trip.
    AddLabelLine(page, QStringLiteral("Loop overwrite:"), OnOff(d.LoopOverwrite));
    AddLabelLine(page, QStringLiteral("Start with button:"), OnOff(d.StartWithButton));
    AddLabelLine(page, QStringLiteral("Stop with button:"), OnOff(d.StopWithButton));
    AddBlankLine(page);
    AddLabelLine(page, QStringLiteral("Total samples:"), IntToThousandsText(d.TotalSamples));
    AddLabelLine(page, QStringLiteral("Total trips:"), IntToThousandsText(d.TotalTrips));
    AddTextLine(page, QStringLiteral("End"), kAnnotationColour);
    return page;
}

}  // namespace kvw
