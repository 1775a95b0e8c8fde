// The ancillary sections of a temperature channel on the Statistics tab: time-temperature
// periods, bacterial growth, rate of cooling, cooling alerts, refrigeration index, mean kinetic
// temperature and the product integrity profile. Each shows only while its setting is on.

#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/views/KV6StatisticsPainter.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/StringUtilities.h"
#include "foundation/kwmessage.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/Kwformat.h"

#include <array>

namespace kvw {

namespace {

// Writes the optional cold-chain sections of a temperature channel, taking most figures ready-made
// from the channel's ColdChain record and adding unit conversion, text formatting and a little
// sample arithmetic. AncillaryStatistics is the way in and runs the sections in a fixed order down
// the page. Each section opens with Heading, writes label rows with Line and ends with a separator
// line. They all draw through s_, whose cursor, font and tab stops carry over from one call to the
// next. A table that sets its own stops must therefore call LabelStops before the next Line, and
// the TTV section must also go back to PageFont.
constexpr int kDurationWidth = 10;
// Extra width for the two left-aligned columns of the rate of cooling table, date and time, on top
// of the blanks that its padded helper measures in.
constexpr int kColumnPadding = 16;
// In Celsius, and used only for the text of the threshold. The sample where the channel got there
// comes from RIFirstBelowSeven, so a change here alone alters the label and not the crossing
// reported.
constexpr double kRILowerThreshold = 7.0;
// Position of the first "..." row in the RI listing: the 11 values at offsets 0 to 10 come before
// it. The tail uses the same number less one, so the last 10 values are listed.
constexpr int kRIListingHead = 11;
// Applied to the sample number in the logger's data, not to the offset from the start marker, so
// the middle rows fall on round numbers such as 1100 and 1200.
constexpr int kRIListingStep = 100;

// Formats one floating-point value, so the format must hold exactly one placeholder for a double,
// such as %1.2f.
QString Fixed(const char* format, double value) { return SafeFormat(QString::fromLatin1(format), {value}); }

// The multiplier is a setting and is clamped before the lookup: -1 reads as minutes and 9 as
// weeks, so at() cannot throw here.
QString TTVUnitName(int multiplier)
{
    static const std::array<const char*, 4> names = {"minutes", "hours", "days", "weeks"};
    return Translate(QString::fromLatin1(names.at(static_cast<std::size_t>(std::clamp(multiplier, 0, 3)))));
}

// An index outside the six names gives an empty text instead of the nearest name, unlike
// TTVUnitName, since a neighbouring product would be a wrong statement on the page. The order of
// the names must match the numbers stored in RIProductType.
QString RIProductTypeName(int type)
{
    static const std::array<const char*, 6> names = {"Carcass", "Boxed Trim", "Primal (lean)",
                                                     "Primal (fat/mixture/not sure)", "Offal", "Recovered meat products"};
    return type >= 0 && type < static_cast<int>(names.size()) ? Translate(QString::fromLatin1(names.at(
                                                                    static_cast<std::size_t>(type))))
                                                              : QString();
}

}  // namespace

// One try block spans all the sections. An exception in one of them is recorded and skips the
// sections after it, while what was already drawn stays and the exception does not reach the
// caller. A section that fails halfway also leaves the font and tab stops as they were at that
// moment.
void TStatisticsPainter::AncillaryStatistics(int channel)
{
    try {
        // Either setting brings up the section; TTVStatistics then picks the table, and the brief
        // one wins when both are on.
        if (settings_.ShowTTVStatistics || settings_.ShowBriefTTVStatistics)
            TTVStatistics(channel);
        if (settings_.ShowGrowthStatistics)
            GrowthStatistics(channel);
        if (settings_.ShowROCStatistics)
            ROCStatistics(channel);
        if (settings_.ShowProductCoolingAlerts)
            CoolingAlerts(channel);
        if (settings_.ShowRIStatistics)
            RIStatistics(channel);
        if (settings_.ShowMKTStatistics)
            MKTStatistics(channel);
        if (settings_.ShowProductIntegrityStatistics)
            PIPStatistics(channel);
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("WriteAncillaryTemperatureStatistics"), QString::fromLocal8Bit(e.what()));
    }
}

// Shared by the RI, MKT and product integrity sections, so that each states the same marker range
// its figures refer to.
void TStatisticsPainter::StartAndEndSampleLines(int channel)
{
    Line(Translate(QStringLiteral("Start sample")), IntToThousandsText(d_.StartSample),
         SampleAtText(channel, d_.StartSample));
    Line(Translate(QStringLiteral("End sample")), IntToThousandsText(d_.EndSample), SampleAtText(channel, d_.EndSample));
}

// The two texts are treated differently: first is translated here and must hold two %d
// placeholders, for the start and end samples in that order, while more is appended as it comes
// and so must be translated by the caller. A translation of first has to keep both placeholders.
void TStatisticsPainter::MarkersNote(const QString& first, const QString& more)
{
    QString text = SafeFormat(Translate(first), {d_.StartSample, d_.EndSample});
    if (!more.isEmpty())
        text += QLatin1Char(' ') + more;
    // The box takes the width from the present cursor to the right rule, so the cursor must stand
    // where its left edge belongs.
    s_.InformationBox(s_.CursorX, s_.CursorY, text, s_.RuleRight - s_.CursorX);
    // Sets the page font and label stops again after the box, because the callers go straight on
    // with Line rows that depend on both.
    PageFont();
    LabelStops();
}

// Writes the settings and counts behind the table as label rows, then hands the record to one of
// the two table methods. The period length appears twice: as the user entered it with its unit,
// and as the number of samples it came to.
void TStatisticsPainter::TTVStatistics(int channel)
{
    const TTTVStatistics& ttv = d_.Channel(channel).ColdChain.TTVStatistics;
    Heading(Translate(QStringLiteral("Total Temperature Value (TTV) Statistics")), channel);
    Line(Translate(QStringLiteral("Logger")), d_.FormattedSerialNumber);
    Line(Translate(QStringLiteral("Sample Period")), RightAlignedHoursText(kDurationWidth, d_.SamplePeriod),
         QStringLiteral("(%1)").arg(SampleRateText(d_.SamplePeriod)));
    Line(Translate(QStringLiteral("TTV Period")), Fixed("%1.2f", settings_.TTVDuration),
         QStringLiteral("%1 (%2)").arg(TTVUnitName(settings_.TTVMultiplier),
                                       CountText(QStringLiteral("sample"), ttv.SamplesPerPeriod)));
    Line(Translate(QStringLiteral("Periods Specified")), QString::number(settings_.TTVPeriodsToShow));
    Line(Translate(QStringLiteral("Periods Shown")), QString::number(ttv.PeriodCount));
    Line(Translate(QStringLiteral("Start sample")), IntToThousandsText(d_.StartSample), SampleAtText(channel, d_.StartSample));
    s_.NewLine();
    // Must come before the table call, because FullTTVTable measures its column widths in the font
    // that is current at that time.
    TableFont();
    if (settings_.ShowBriefTTVStatistics)
        BriefTTVTable(ttv);
    else
        FullTTVTable(ttv);
    PageFont();
    s_.SeparatorLine();
}

// Sets no tab stops: the columns are kept apart by the fixed gap and by the eight-character number
// format. With no periods the heading and the totals are still written.
void TStatisticsPainter::BriefTTVTable(const TTTVStatistics& ttv)
{
    const QString gap = QStringLiteral("   ");
    s_.WriteLine(Translate(QStringLiteral("Period")) + gap + Translate(QStringLiteral("Below")) + gap +
                 Translate(QStringLiteral("Above")));
    s_.NewLine();
    // Keeps the index inside the fixed-size period arrays when the record counts more periods than
    // they hold; at() would otherwise throw and end all the ancillary sections.
    const int periods = std::min<int>(ttv.PeriodCount, kTTVPeriodCount);
    for (int p = 0; p < periods; ++p) {
        const auto i = static_cast<std::size_t>(p);
        s_.WriteLine(QString::number(p + 1) + gap + Fixed("%8.0f", ToDisplayTemperatureDelta(ttv.PeriodDegreesBelow.at(i))) +
                     gap + Fixed("%8.0f", ToDisplayTemperatureDelta(ttv.PeriodDegreesAbove.at(i))));
    }
    s_.WriteLine(Translate(QStringLiteral("Totals")) + gap + Fixed("%8.0f", ToDisplayTemperatureDelta(ttv.DegreesBelow)) +
                 gap + Fixed("%8.0f", ToDisplayTemperatureDelta(ttv.DegreesAbove)));
    s_.NewLine();
}

// Writes two heading rows, one row per period and a totals row, all through the same twelve stops.
// Column widths, headings and cells are matched by position only, so a column added or moved must
// change in all of them.
void TStatisticsPainter::FullTTVTable(const TTTVStatistics& ttv)
{
    // Each text stands for the widest content expected in its column, and only its measured width
    // is used. The blanks around the numbers become the space between columns.
    static const std::array<const char*, 12> sizes = {"Number", " -123.45 ", " -123.45 ", " -123.45 ", " -123.45 ",
                                                      " 123:56:56 ", " 12345678 ", " -123.45 ", " 123:56:56 ",
                                                      " 12345678 ", " 123:56:56 ", " 12345678 "};
    s_.ClearTabStops();
    for (const char* size : sizes)
        s_.AddTabStop(s_.TextWidth(QString::fromLatin1(size)), TTabKind::Right);
    // Returning the cursor to the left margin makes the first cell land on the first stop again.
    // The fixed array size forces every row to supply twelve cells, blank ones included.
    const auto row = [this](const std::array<QString, 12>& cells) {
        s_.CursorX = s_.LeftMargin;
        for (const QString& cell : cells)
            s_.WriteAtNextTab(cell);
        s_.NewLine();
    };
    // Fewer than twelve words would leave the last headings blank; a thirteenth would make at()
    // throw.
    const auto words = [](std::initializer_list<const char*> list) {
        std::array<QString, 12> cells;
        std::size_t i = 0;
        for (const char* word : list)
            cells.at(i++) = Translate(QString::fromLatin1(word));
        return cells;
    };
    row(words({"Period", "Min", "Max", "Mean", "Lower", "Time", "TTV", "Upper", "Time", "TTV", "Time", "TTV"}));
    row(words({"Number", "Temp", "Temp", "Temp", "Limit", "Below", "Below", "Limit", "Above", "Above", "Outside",
               "Outside"}));
    const auto temperature = [](double c) { return Fixed("%8.2f", ToDisplayTemperature(c)); };
    // Sums of degrees are differences and use the delta conversion, while readings use the full
    // one. In Fahrenheit a difference of 10 Celsius degrees is 18, but a reading of 10 °C is 50;
    // swapping the two would add the 32 degree offset to a total.
    const auto degrees = [](double c) { return Fixed("%8.0f", ToDisplayTemperatureDelta(c)); };
    const int periods = std::min<int>(ttv.PeriodCount, kTTVPeriodCount);
    for (int p = 0; p < periods; ++p) {
        const auto i = static_cast<std::size_t>(p);
        // The limits come from the settings by period number and the measured figures from the
        // record, so both must use the same index. The last two cells, time and degrees outside
        // the limits, are added up here from the parts below and above.
        row({QString::number(p + 1), temperature(ttv.PeriodMinimum.at(i)), temperature(ttv.PeriodMaximum.at(i)),
             Fixed("%8.3f", ToDisplayTemperature(ttv.PeriodMean.at(i))), temperature(settings_.TTVLower.at(i)),
             DurationHoursText(ttv.PeriodTimeBelow.at(i)), degrees(ttv.PeriodDegreesBelow.at(i)),
             temperature(settings_.TTVUpper.at(i)), DurationHoursText(ttv.PeriodTimeAbove.at(i)),
             degrees(ttv.PeriodDegreesAbove.at(i)), DurationHoursText(ttv.PeriodTimeBelow.at(i) + ttv.PeriodTimeAbove.at(i)),
             degrees(ttv.PeriodDegreesBelow.at(i) + ttv.PeriodDegreesAbove.at(i))});
    }
    // The limit cells stay empty because each period has limits of its own; the empty texts hold
    // their places so the later totals stay under their headings.
    row({Translate(QStringLiteral("Totals")), temperature(ttv.Minimum), temperature(ttv.Maximum),
         Fixed("%8.3f", ToDisplayTemperature(ttv.Mean)), QString(), DurationHoursText(ttv.TimeBelow),
         degrees(ttv.DegreesBelow), QString(), DurationHoursText(ttv.TimeAbove), degrees(ttv.DegreesAbove),
         DurationHoursText(ttv.TimeBelow + ttv.TimeAbove), degrees(ttv.DegreesBelow + ttv.DegreesAbove)});
    // Puts back the label stops that ClearTabStops removed above.
    LabelStops();
}

// Prints four growth figures from the record, aerobic and anaerobic, with and without lag, each
// rounded to one decimal.
void TStatisticsPainter::GrowthStatistics(int channel)
{
    const TPHIStatistics& phi = d_.Channel(channel).ColdChain.PHIStatistics;
    Heading(Translate(QStringLiteral("Bacterial Growth Statistics")), channel);
    MarkersNote(QStringLiteral("The following growth statistics pertain to the data between the start and end markers "
                               "(samples %d through %d)."),
                Translate(QStringLiteral("These growth statistics are a guide only and do not represent any actual "
                                         "measured growth.")));
    const QString generations = Translate(QStringLiteral("generations"));
    Line(Translate(QStringLiteral("Anaerobic Growth")), Fixed("%1.1f", phi.AnaerobicGrowth), generations);
    Line(Translate(QStringLiteral("Aerobic Growth")), Fixed("%1.1f", phi.AerobicGrowth), generations);
    Line(Translate(QStringLiteral("Anaerobic Growth with Lag")), Fixed("%1.1f", phi.AnaerobicGrowthWithLag), generations);
    Line(Translate(QStringLiteral("Aerobic Growth with Lag")), Fixed("%1.1f", phi.AerobicGrowthWithLag), generations);
    s_.SeparatorLine();
}

// Names the start marker, end marker and warmest sample first, then writes a row per cooling zone
// and two totals. The warmest sample is looked up in the marker range here; the zone figures come
// from the record.
void TStatisticsPainter::ROCStatistics(int channel)
{
    const TROCStatistics& roc = d_.Channel(channel).ColdChain.ROCStatistics;
    Heading(Translate(QStringLiteral("Rate of Cooling Statistics")), channel);
    MarkersNote(QStringLiteral("The following rate of cooling statistics pertain to the data between the start and "
                               "end markers (samples %d through %d)."));
    Line(Translate(QStringLiteral("Start Marker is at sample")), IntToThousandsText(d_.StartSample),
         SampleAtText(channel, d_.StartSample));
    Line(Translate(QStringLiteral("End Marker is at sample")), IntToThousandsText(d_.EndSample),
         SampleAtText(channel, d_.EndSample));
    const std::int32_t maximum = d_.MaximumSampleInRange(channel);
    Line(Translate(QStringLiteral("Maximum at sample")), IntToThousandsText(maximum), SampleAtText(channel, maximum));
    s_.NewLine();
    // Measures a text with two blanks on each side, so neighbouring columns do not touch.
    const auto padded = [this](const QString& text) { return s_.TextWidth(QStringLiteral("  ") + text + QStringLiteral("  ")); };
    s_.ClearTabStops();
    s_.AddTabStop(padded(Translate(QStringLiteral("Zone"))), TTabKind::Right);
    s_.AddTabStop(padded(Translate(QStringLiteral("ends at"))), TTabKind::Right);
    // A long weekday and month name serve as the measure for the date column. The seven stops are
    // added in the order in which the rows below pass their cells.
    s_.AddTabStop(padded(QStringLiteral("Monday, December 22, 2018")) + kColumnPadding, TTabKind::Left);
    // A trip across a change of offset names each time's zone after it.
    const QString zone = DataSetShowsSeveralZones(d_) ? QStringLiteral(" +1030") : QString();
    s_.AddTabStop(padded(QStringLiteral("22:22:22 a.m.") + zone) + kColumnPadding, TTabKind::Left);
    s_.AddTabStop(padded(QStringLiteral("-123.45 ") + TemperatureUnitText()), TTabKind::Right);
    s_.AddTabStop(padded(QStringLiteral("1234:56:56")), TTabKind::Right);
    s_.AddTabStop(padded(QStringLiteral("-123.45")), TTabKind::Right);
    // Unlike the row helper of the TTV table, this one takes a list of any length, so each call
    // must itself pass seven cells, with empty texts for blanks.
    const auto row = [this](std::initializer_list<QString> cells) {
        s_.CursorX = s_.LeftMargin;
        for (const QString& cell : cells)
            s_.WriteAtNextTab(cell);
        s_.NewLine();
    };
    row({Translate(QStringLiteral("Zone")), Translate(QStringLiteral("Ends at")), Translate(QStringLiteral("Date")),
         Translate(QStringLiteral("Time")), Translate(QStringLiteral("Ending")), Translate(QStringLiteral("Elapsed")),
         Translate(QStringLiteral("Rate"))});
    row({QString(), Translate(QStringLiteral("sample")), QString(), QString(), Translate(QStringLiteral("temp.")),
         Translate(QStringLiteral("time")), QStringLiteral("%1/min").arg(TemperatureUnitText())});
    // Limits the user's setting to the stages the record holds, so that at() stays in range; zero
    // or a negative setting gives a table with headings only.
    const int zones = std::clamp(settings_.ROCZonesToShow, 0, kROCStageCount);
    for (int z = 0; z < zones; ++z) {
        const auto i = static_cast<std::size_t>(z);
        const std::int32_t end = roc.ROCStageEnd.at(i);
        const TDateTime time = d_.SampleTime(end);
        // A zone the trip never entered has no crossing, elapsed time or rate to show.
        if (!roc.ROCStageReached.at(i)) {
            // The target temperature is shown even so, since it comes from the settings and tells
            // the reader what the zone was waiting for.
            row({QString::number(z + 1), QString(), Translate(QStringLiteral("Not reached")), QString(),
                 DisplayTemperatureText(settings_.ROCTemperature.at(i)), QString(), QString()});
            continue;
        }
        // Elapsed time is the stage's sample count times the sample period: 12 samples at five
        // minutes make one hour. The rate is degrees per minute, a difference, and so takes the
        // delta conversion.
        row({QString::number(z + 1), IntToThousandsText(end), DataSetLongDateText(d_, time),
             DataSetLongTimeText(d_, time) + DataSetZoneIfChangesText(d_, time),
             DisplayTemperatureText(settings_.ROCTemperature.at(i)),
             DurationHoursText(roc.ROCStageSamples.at(i) * d_.SamplePeriod),
             Fixed("%1.2f", ToDisplayTemperatureDelta(roc.ROCStageRate.at(i)))});
    }
    s_.NewLine();
    LabelStops();
    // Both totals are read from the record, not summed from the rows above. The %19s format
    // right-aligns the durations: one of 8 characters gets 11 blanks before it, so the two values
    // end at the same character position.
    Line(SafeFormat(Translate(QStringLiteral("Total from maximum temperature (flag 1) to end of zone %d")), {zones}) +
             QStringLiteral("  "),
         SafeFormat(QStringLiteral("%19s"), {DurationHoursText(roc.ROCTotalSamples * d_.SamplePeriod)}));
    Line(SafeFormat(Translate(QStringLiteral("Total from flag 2 to end of zone %d")), {zones}),
         SafeFormat(QStringLiteral("%19s"), {DurationHoursText(roc.ROCSamplesAfterFirstStage * d_.SamplePeriod)}));
    s_.SeparatorLine();
}

// Shows the allowed rise and then either the sample that broke it or a line saying there was none.
// The rise is a difference between temperatures, hence SpreadWithUnit and not ValueWithUnit.
void TStatisticsPainter::CoolingAlerts(int channel)
{
    const TColdChainStatistics& cold = d_.Channel(channel).ColdChain;
    Heading(Translate(QStringLiteral("Product Cooling Alerts")), channel);
    Line(Translate(QStringLiteral("Maximum Rise")), SpreadWithUnit(channel, settings_.MaxProductCoolingRise, 2));
    // CoolingRiseSample is used only under this flag. The temperature is then read from the
    // channel's data at that sample, as the record supplies just the sample number here.
    if (cold.CoolingRiseDetected) {
        const TDateTime time = d_.SampleTime(cold.CoolingRiseSample);
        Line(Translate(QStringLiteral("Alert Sample")), IntToThousandsText(cold.CoolingRiseSample));
        Line(Translate(QStringLiteral("Time")), DataSetLongTimeText(d_, time) + DataSetZoneIfChangesText(d_, time),
             DataSetLongDateText(d_, time));
        Line(Translate(QStringLiteral("Temperature")), ValueWithUnit(channel, d_.GetSampleValue(channel, cold.CoolingRiseSample), 2));
    } else {
        Line(Translate(QStringLiteral("Alert")), Translate(QStringLiteral("None")),
             Translate(QStringLiteral("(No abnormal cooling occurred between start and end markers)")));
    }
    s_.SeparatorLine();
}

// Product type and starting state are read from the global settings, the results from the
// channel's record. An error in the calculation replaces only the final index; the threshold rows
// are decided separately, by the crossing sample.
void TStatisticsPainter::RIStatistics(int channel)
{
    const TRIStatisticsRecord& ri = d_.Channel(channel).ColdChain.RIStatistics;
    const ProgramSettings& settings = GlobalSettings();
    Heading(QStringLiteral("RefrigerationIndex Statistics"), channel);
    MarkersNote(QStringLiteral("The following growth statistics pertain to the data between the start and end markers "
                               "(samples %d through %d)."),
                Translate(QStringLiteral("They are a guide only and do not represent any actual measured growth.")) +
                    QLatin1Char(' ') + Translate(QStringLiteral("For more information, see the on-line help (press F1).")));
    StartAndEndSampleLines(channel);
    Line(Translate(QStringLiteral("Duration")), DurationHoursText(d_.SampleRangeDuration(d_.StartSample, d_.EndSample)));
    Line(Translate(QStringLiteral("Product Type")), RIProductTypeName(settings.Statistics.RIProductType));
    Line(Translate(QStringLiteral("Sample Period")), RightAlignedHoursText(kDurationWidth, d_.SamplePeriod));
    if (settings.Statistics.RIStartingTemperatureIsHot)
        Line(Translate(QStringLiteral("Starting Temperature")), Translate(QStringLiteral("hot")),
             Translate(QStringLiteral("(5 generations of lag applied)")));
    else
        Line(Translate(QStringLiteral("Starting Temperature")), Translate(QStringLiteral("cold")),
             Translate(QStringLiteral("(no lag applied)")));
    const QString threshold = DisplayTemperatureWithUnit(kRILowerThreshold);
    const std::int32_t reached = ri.RIFirstBelowSeven;
    // Turns the crossing's sample number into a position in RIValues: with the start marker at
    // 200, a crossing at sample 260 is value 60. A negative sample, one before the marker or one
    // past the stored values is reported as not reached, which also keeps the at() below in range.
    const auto index = static_cast<qsizetype>(reached) - d_.StartSample;
    if (reached < 0 || index < 0 || index >= static_cast<qsizetype>(ri.RIValues.size())) {
        Line(Translate(QStringLiteral("Lower Threshhold")), threshold, Translate(QStringLiteral("(not reached)")));
    } else {
        Line(Translate(QStringLiteral("Lower Threshhold")), threshold,
             SafeFormat(Translate(QStringLiteral("reached at %s")),
                        {DataSetLongDateLongTimeZoneIfChangesText(d_, d_.SampleTime(reached))}));
        Line(Translate(QStringLiteral("RI at lower threshhold")), Fixed("%1.3f", ri.RIValues.at(static_cast<std::size_t>(index))));
        // Counted from the start marker, not from the warmest sample, so moving the marker changes
        // this time.
        Line(Translate(QStringLiteral("Time to cool to threshhold")),
             DurationHoursText(d_.SampleTime(reached) - d_.SampleTime(d_.StartSample)));
    }
    Line(Translate(QStringLiteral("RI at End Sample")),
         ri.RIError ? Translate(QStringLiteral("Error in calculation")) : Fixed("%1.3f", ri.RIFinal));
    // The value-by-value listing is a diagnostic aid and is left out of the normal page.
    if (MessageDialogOptions().Diagnostics)
        RIListing(channel);
    s_.SeparatorLine();
}

// Lists the head and tail of the index values in full and the middle thinly. It sets no stops of
// its own and relies on the label stops that RIStatistics has in force.
void TStatisticsPainter::RIListing(int channel)
{
    const TDynamicArrayOfDouble& values = d_.Channel(channel).ColdChain.RIStatistics.RIValues;
    const auto n = static_cast<std::int32_t>(values.size());
    s_.NewLine();
    s_.WriteAtNextTabs({QStringLiteral("Sample  "), Translate(QStringLiteral("Temperature")), QStringLiteral("RI Value")});
    s_.NewLine();
    // The index values count from the start marker, so sample i has the value at i - StartSample.
    for (std::int32_t k = 0; k < n && d_.StartSample + k <= d_.EndSample; ++k) {
        const std::int32_t i = d_.StartSample + k;
        // With 500 values from sample 1000, offsets 0 to 10 are listed, 11 gives "...", then come
        // samples 1100, 1200, 1300 and 1400, offset 489 gives "..." again, and 490 to 499 are
        // listed.
        if (k == kRIListingHead || k == n - kRIListingHead) {
            s_.WriteLine(QStringLiteral("..."));
        } else if (k < kRIListingHead || k >= n - (kRIListingHead - 1) || i % kRIListingStep == 0) {
            s_.WriteAtNextTabs({IntToThousandsText(i) + QStringLiteral("  "),
                                DisplayTemperatureText(d_.GetSampleValue(channel, i)),
                                Fixed("%1.3f", values.at(static_cast<std::size_t>(k)))});
            s_.NewLine();
        }
    }
}

// Prints the activation energy from the settings next to the result. When the record flags an
// error, a message takes the place of the temperature and cold.MKT is not shown.
void TStatisticsPainter::MKTStatistics(int channel)
{
    const TColdChainStatistics& cold = d_.Channel(channel).ColdChain;
    Heading(Translate(QStringLiteral("Mean Kinetic Temperature (MKT) Statistics")), channel);
    StartAndEndSampleLines(channel);
    Line(Translate(QStringLiteral("Duration")), DurationHoursText(d_.SampleRangeDuration(d_.StartSample, d_.EndSample)));
    Line(Translate(QStringLiteral("Sample Period")), RightAlignedHoursText(kDurationWidth, d_.SamplePeriod));
    Line(Translate(QStringLiteral("Activation Energy")), Fixed("%8.3f", settings_.MKTDeltaH));
    Line(Translate(QStringLiteral("Mean Kinetic Temperature")),
         cold.MKTError ? Translate(QStringLiteral("Error in calculation")) : ValueWithUnit(channel, cold.MKT, 3));
    s_.SeparatorLine();
}

// Splits the trip by the channel's two display limits, which bound the cool zone, and writes the
// time spent in each part. The limit texts are made once and reused in the labels, so all rows
// quote the same figures.
void TStatisticsPainter::PIPStatistics(int channel)
{
    const TPIPStatisticsRecord& pip = d_.Channel(channel).ColdChain.PIPStatistics;
    const TKV6LoggerChannel& c = d_.Channel(channel);
    const QString upper = ValueWithUnit(channel, c.DisplayUpperLimit, 2);
    const QString lower = ValueWithUnit(channel, c.DisplayLowerLimit, 2);
    // The minimum is taken from the channel's general statistics between the markers, not from the
    // integrity record, whose times to and from the minimum are printed beside it.
    const TStatisticsRecord2& range = c.Statistics.at(ChannelStatistics::StartToEnd);
    Heading(Translate(QStringLiteral("Product Integrity Profile")), channel);
    StartAndEndSampleLines(channel);
    Line(Translate(QStringLiteral("Total Time")), DurationHoursText(pip.TotalTime));
    Line(Translate(QStringLiteral("Cool Zone")), QStringLiteral("%1 - %2").arg(lower, upper));
    // Without any time in the cool zone there is nothing to average, so the row is left out
    // instead of showing a meaningless mean.
    if (pip.CoolZoneTime > 0)
        Line(Translate(QStringLiteral("Mean Temperature in Cool Zone")), ValueWithUnit(channel, pip.MeanTemperature, 2));
    Line(SafeFormat(Translate(QStringLiteral("Time to cool to %s")), {upper}), DurationHoursText(pip.AmbientTimeBefore));
    Line(SafeFormat(Translate(QStringLiteral("Time to cool to min. (%s)")), {ValueWithUnit(channel, range.Minimum, 2)}),
         DurationHoursText(pip.TimeToMinimum));
    Line(Translate(QStringLiteral("Time to warm from min.")), DurationHoursText(pip.MinimumToExitTime));
    Line(SafeFormat(Translate(QStringLiteral("Time in Cool Zone (%s - %s)")), {lower, upper}),
         DurationHoursText(pip.CoolZoneTime));
    Line(SafeFormat(Translate(QStringLiteral("Time below %s")), {lower}), DurationHoursText(pip.BelowTime));
    Line(Translate(QStringLiteral("Time warming")), DurationHoursText(pip.AmbientTimeAfter));
    Line(Translate(QStringLiteral("Minimum Temperature")), ValueWithUnit(channel, range.Minimum, 2));
    s_.NewLine();
    // The single blank fills the value column so that the result text goes into the third one.
    Line(Translate(QStringLiteral("Product Integrity Profile Summary:")), QStringLiteral(" "), pip.ResultText);
    s_.SeparatorLine();
}

}  // namespace kvw
