// The data-set tokens of the meta strings and the file-name and folder formats built on them.

#include "foundation/DateTimeValue.h"
#include "foundation/FileUtilities.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/ProgramFolders.h"
#include "foundation/StringUtilities.h"
#include "foundation/TimingUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "foundation/WindowsUtilities.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "loggermodel/KVWNamedParameterSetsUserData.h"
#include "loggermodel/Kwformat.h"
#include "loggermodel/MetaStringsRoutines.h"
#include "settings/ProgramSettings.h"

#include <QDate>

namespace kvw {

namespace {

using ValueOf = std::function<QString(const TKV6LoggerDataSet&)>;
using ValueFilter = TMetaValueFilter;

// One %Name% macro: how its value is made from a data set, and the sample text shown in its place
// when there is no data set to read.
struct TDataSetToken
{
    // Written without the percent signs; ExpandDataSetValues puts them round it and ignores case
    // when it looks for the macro.
    QString Name;
    // Called at expansion time with the data set in hand, so the table itself holds no logger data
    // and can be shared between data sets.
    ValueOf Value;
    // Passes through the same filter as a real value, so a preview is treated like the real name
    // or text.
    QString Preview;
};

QString Number(std::int64_t value)
{
    return QString::number(value);
}
QString YN(bool value)
{
    return value ? QStringLiteral("Y") : QStringLiteral("N");
}

// Date-times of data-set tokens are shown in the file-name time zone; a trip in real UTC times, as
// its pages show it, each at the offset in force at it.
QString TokenDateText(const TKV6LoggerDataSet& ds, TDateTime utc)
{
    // A valid offset class means the sample times are true UTC instants, and these take the trip
    // conversion. With another class the plain conversion is used. DateTimeOrNeverText then turns
    // either result into text.
    const bool instant = ClassifyUTCOffset(ds.TimeZoneOffsetSamplesRead) == kOffsetValid;
    return DateTimeOrNeverText(instant ? TripUTCToFilenameDateTime(utc) : UTCToFilenameDateTime(utc));
}

QString FolderPartOf(const QString& path)
{
    // Both kinds of slash count, and the later one wins. With neither present cut is -1, so
    // left(0) gives an empty folder; otherwise the slash stays on the folder, as in "/data/" from
    // "/data/a.kvx".
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.left(cut + 1);
}

QString FilePartOf(const QString& path)
{
    // Skips exactly what FolderPartOf returns, so folder and file part joined give the path again.
    // A path without a slash is returned whole.
    return path.mid(FolderPartOf(path).size());
}

QString FilePartWithoutExtension(const QString& path)
{
    // The folder is taken off first, so a dot in a folder name is not mistaken for the start of
    // the extension.
    const QString name = FilePartOf(path);
    // The last dot counts: "trip.1.kvx" gives "trip.1". A name without a dot is returned as it is,
    // and ".kvx" gives an empty text.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

// The statistics of the marked range, not of the whole trip. The result refers into the data set
// and must not outlive it.
const TStatisticsRecord2& RangeStatistics(const TKV6LoggerDataSet& ds, int channel)
{
    return ds.Channel(channel).Statistics[ChannelStatistics::StartToEnd];
}

// Takes an index that counts from 0, as the statistics hold it, while SampleTime counts from 1:
// index 0 asks for sample 1.
TDateTime SampleDate(const TKV6LoggerDataSet& ds, std::int32_t index)
{
    return ds.SampleTime(index + 1);
}

// A channel token shows "-" while its channel holds no samples.
ValueOf OfChannel(int channel, std::function<QString(const TKV6LoggerDataSet&, int)> value)
{
    // The emptiness test runs before the value function, so the statistics of an empty channel are
    // never read. The function is moved into the closure because the token table keeps it long
    // after this call.
    return [channel, value = std::move(value)](const TKV6LoggerDataSet& ds) {
        return ds.Channel(channel).Samples.empty() ? QStringLiteral("-") : value(ds, channel);
    };
}

// Makes the sample date of a preview from a day number whose fraction is the time of day: .75 is
// 18:00 UTC before the shift to the file-name time zone.
QString Day(double day)
{
    return DateTimeOrNeverText(UTCToFilenameDateTime(day));
}

// Adds the tokens of one channel. Temperature and humidity share the suffixes and differ in
// prefix, channel number, number format and sample texts, so "Mean" becomes TMean or HMean.
void AddChannelTokens(std::vector<TDataSetToken>& tokens, bool temperature)
{
    const int ch = temperature ? 1 : 2;
    const QString p = temperature ? QStringLiteral("T") : QStringLiteral("H");
    // Captures the flag by value, as does the mean formatter below: copies of both go into the
    // stored closures, which run after this function has returned.
    const auto shown = [temperature](double value) {
        return temperature ? DisplayTemperatureText(value) : SafeFormat(QStringLiteral("%1.2f"), {value});
    };
    // The temperature mean goes through DisplayTemperature3Text, not the function used for the
    // extremes and limits. For humidity both formatters give two decimals.
    const auto mean = [temperature](double value) {
        return temperature ? DisplayTemperature3Text(value) : SafeFormat(QStringLiteral("%1.2f"), {value});
    };
    // Captures by reference, which holds because it is called within this function and is not
    // stored. It wraps the value in OfChannel, so each token added through it shows "-" for an
    // empty channel.
    const auto add = [&](const char* suffix, std::function<QString(const TKV6LoggerDataSet&, int)> value,
                         QString preview) {
        tokens.push_back({p + QLatin1String(suffix), OfChannel(ch, std::move(value)), std::move(preview)});
    };
    add(
        "Mean", [mean](const auto& ds, int c) { return mean(RangeStatistics(ds, c).Mean); },
        temperature ? QStringLiteral("15.000") : QStringLiteral("50.0"));
    add(
        "Max", [shown](const auto& ds, int c) { return shown(RangeStatistics(ds, c).Maximum); },
        temperature ? QStringLiteral("20.00") : QStringLiteral("70.0"));
    add(
        "Min", [shown](const auto& ds, int c) { return shown(RangeStatistics(ds, c).Minimum); },
        temperature ? QStringLiteral("10.00") : QStringLiteral("30.0"));
    // Sample numbers are shown counting from 1, so MaximumIndex 0 reads "1". SampleDate adds the
    // same 1, which keeps this number and the date below on the same sample.
    add(
        "MaxSample", [](const auto& ds, int c) { return Number(RangeStatistics(ds, c).MaximumIndex + 1); },
        QStringLiteral("1234"));
    add(
        "MinSample", [](const auto& ds, int c) { return Number(RangeStatistics(ds, c).MinimumIndex + 1); },
        QStringLiteral("2345"));
    add(
        "MaxDate",
        [](const auto& ds, int c) {
            return TokenDateText(ds, SampleDate(ds, RangeStatistics(ds, c).MaximumIndex));
        },
        Day(temperature ? 40000.75 : 40000.875));
    add(
        "MinDate",
        [](const auto& ds, int c) {
            return TokenDateText(ds, SampleDate(ds, RangeStatistics(ds, c).MinimumIndex));
        },
        Day(temperature ? 40001.25 : 40000.125));
    // Pushed directly and not through the add helper, which would put the prefix in front and name
    // it "TMKT". OfChannel is therefore applied by hand. Humidity has no such token.
    if (temperature)
        tokens.push_back(
            {QStringLiteral("MKT"),
             OfChannel(ch, [](const auto& ds,
                              int c) { return DisplayTemperature3Text(ds.Channel(c).ColdChain.MKT); }),
             QStringLiteral("12.345")});
    add(
        "Upper", [shown](const auto& ds, int c) { return shown(ds.Channel(c).UpperLimit); },
        temperature ? QStringLiteral("20.00") : QStringLiteral("60.00"));
    add(
        "Lower", [shown](const auto& ds, int c) { return shown(ds.Channel(c).LowerLimit); },
        temperature ? QStringLiteral("10.00") : QStringLiteral("30.00"));
    add(
        "Above", [](const auto& ds, int c) { return YN(ds.Channel(c).UpperLimitExceeded); },
        QStringLiteral("Y"));
    add(
        "Below", [](const auto& ds, int c) { return YN(ds.Channel(c).LowerLimitExceeded); },
        QStringLiteral("N"));
}

// The "MKT" token sits between the temperature extremes' dates and the limits; channel tokens keep
// that order, so the T group reads Mean, Max, Min, MaxSample, MinSample, MaxDate, MinDate, MKT,
// Upper, Lower, Above, Below.
std::vector<TDataSetToken> BuildDataSetTokens()
{
    // Table order is also the order of expansion. Each token is looked for in the text as the
    // earlier ones left it, so a macro name brought in by a value is expanded if its own entry
    // comes later.
    std::vector<TDataSetToken> t = {
        {QStringLiteral("LoggerType"), [](const auto& ds) { return LoggerTypeShortName(ds.LoggerType); },
         QStringLiteral("TH")},
        {QStringLiteral("LoggingMode"), [](const auto& ds) { return LoggingModeShortName(ds.LoggingMode); },
         QStringLiteral("H")},
        {QStringLiteral("LoggerCapacity"), [](const auto& ds) { return Number(ds.LoggerCapacity); },
         QStringLiteral("32768")},
        {QStringLiteral("Samples"), [](const auto& ds) { return Number(ds.SamplesLogged); },
         QStringLiteral("1234")},
        {QStringLiteral("Markers"),
         [](const auto& ds) { return Number(static_cast<std::int64_t>(ds.Markers.size())); },
         QStringLiteral("23")},
        {QStringLiteral("AllSamples"), [](const auto& ds) { return Number(ds.AllSamplesLogged); },
         QStringLiteral("12345")},
        {QStringLiteral("TotalSamples"), [](const auto& ds) { return Number(ds.TotalSamples); },
         QStringLiteral("123456")},
        {QStringLiteral("Trips"), [](const auto& ds) { return Number(ds.TotalTrips); },
         QStringLiteral("123")},
        {QStringLiteral("Full"), [](const auto& ds) { return YN(ds.Full); }, QStringLiteral("Y")},
        {QStringLiteral("Overwriting"), [](const auto& ds) { return YN(ds.Overwriting); },
         QStringLiteral("N")},
        {QStringLiteral("SamplePeriod"),
         [](const auto& ds) { return HoursMinutesSecondsText(ds.SamplePeriod); }, QStringLiteral("01:00")},
        {QStringLiteral("StartDelay"), [](const auto& ds) { return HoursMinutesSecondsText(ds.StartDelay); },
         QStringLiteral("05:00")},
        {QStringLiteral("Overwrite"), [](const auto& ds) { return YN(ds.LoopOverwrite); },
         QStringLiteral("Y")},
        {QStringLiteral("StartSample"), [](const auto& ds) { return Number(ds.StartSample); },
         QStringLiteral("1000")},
        {QStringLiteral("EndSample"), [](const auto& ds) { return Number(ds.EndSample); },
         QStringLiteral("2000")},
        {QStringLiteral("StartDate"), [](const auto& ds) { return TokenDateText(ds, ds.StartSampleTime()); },
         Day(40000.5)},
        {QStringLiteral("EndDate"), [](const auto& ds) { return TokenDateText(ds, ds.EndSampleTime()); },
         Day(40001.5)},
        {QStringLiteral("FirstDate"), [](const auto& ds) { return TokenDateText(ds, ds.LDSDateOfFirstSample); },
         Day(40000.25)},
        {QStringLiteral("LastDate"), [](const auto& ds) { return TokenDateText(ds, ds.LDSDateOfLastSample); },
         Day(40002.25)},
    };
    // Gives User1 to User5. The line number is captured by value, because the closures run when
    // the loop variable is long gone.
    for (int line = 1; line <= 5; ++line)
        t.push_back({QStringLiteral("User%1").arg(line),
                     [line](const auto& ds) { return ds.GetUserDataLineDisplayText(line).trimmed(); },
                     QStringLiteral("Line %1").arg(line)});
    const std::vector<TDataSetToken> rest = {
        {QStringLiteral("NPS"), [](const auto& ds) { return ExtractNPSNameFromLine(ds.GetUserDataLine(5)); },
         QStringLiteral("My NPS")},
        {QStringLiteral("Filepath"), [](const auto& ds) { return FolderPartOf(ds.DataFileID); },
         QStringLiteral("/Filepath/")},
        {QStringLiteral("Filename"), [](const auto& ds) { return FilePartWithoutExtension(ds.DataFileID); },
         QStringLiteral("MyDataFile")},
        {QStringLiteral("FileID"), [](const auto& ds) { return FilePartOf(ds.DataFileID); },
         QStringLiteral("MyDataFile.KVX")},
        {QStringLiteral("SN"), [](const auto& ds) { return ds.FormattedSerialNumber; },
         QStringLiteral("S1234567")},
        {QStringLiteral("TSN"), [](const auto& ds) { return SerialNumberText(ds.TSN); },
         QStringLiteral("12345678")},
        {QStringLiteral("Owner"), [](const auto& ds) { return ds.OwnerName; }, QStringLiteral("Owner1")},
        {QStringLiteral("Locked"), [](const auto& ds) { return YN(ds.Locked); }, QStringLiteral("N")},
        {QStringLiteral("Firmware"), [](const auto& ds) { return ds.GetFirmwareVersionText(); },
         QStringLiteral("1.2.3.4567")},
    };
    // From here the order is temperature tokens, humidity tokens, then the two that describe the
    // file format and the memory.
    t.insert(t.end(), rest.begin(), rest.end());
    AddChannelTokens(t, true);
    AddChannelTokens(t, false);
    t.push_back({QStringLiteral("OFFV"), [](const auto& ds) { return Number(ds.OriginalFileFormatRevision); },
                 QStringLiteral("8")});
    t.push_back({QStringLiteral("MemSize"), [](const auto& ds) { return Number(ds.MemorySize); },
                 QStringLiteral("1024")});
    return t;
}

const std::vector<TDataSetToken>& DataSetTokens()
{
    // Built on the first call and constant from then on. The language guarantees that a static
    // local is initialised once even when threads arrive together.
    static const std::vector<TDataSetToken> tokens = BuildDataSetTokens();
    return tokens;
}

// The filter for plain text, where a value needs no change to fit the place it goes to.
QString Unfiltered(const QString&, const QString& value)
{
    return value;
}

// A double quote would end the quoted part a value sits in.
QString PathComponentValue(const QString& value)
{
    QString text = SanitisePathComponent(value);
    return text.remove(u'"');
}

// Values become single path components, so none can add a folder level or climb out of one. The
// data file's own folder is the exception: the program set that path itself when it opened the file,
// and a format asks for it to place a file beside the data file.
QString PathValue(const QString& name, const QString& value)
{
    // The name is compared exactly as the table spells it, since the filter receives the token's
    // own name and not what the user typed.
    return name == QLatin1String("Filepath") ? value : PathComponentValue(value);
}

// Replaces the data-set macros in a text. A null data set selects the preview texts, and the
// filter sees every value before it goes in. With insideQuotes the text is a format with quoted
// parts, and the values must end up within quotes.
QString ExpandDataSetValues(const QString& text, const TKV6LoggerDataSet* dataSet, bool insideQuotes,
                            const ValueFilter& filter)
{
    QString result = text;
    for (const TDataSetToken& token : DataSetTokens()) {
        if (!result.contains(u'%' + token.Name + u'%', Qt::CaseInsensitive))
            continue; // values are costly to make only when asked for
        // The filter runs on the bare value, before any quoting, so it does not have to deal with
        // quotes added by the replacement.
        const QString value = filter(token.Name, dataSet != nullptr ? token.Value(*dataSet) : token.Preview);
        result = insideQuotes ? ReplaceMacroInsideQuotes(result, token.Name, value)
                              : ReplaceMacro(result, token.Name, value);
    }
    return result;
}

// Fills in the format's own letters and then the date pattern. It works outside quotes, so the
// values of macros expanded earlier with insideQuotes are not read as letters: the S of a serial
// number in quotes stays an S.
QString ApplyDateLetters(const QString& format, const QString& serialNumber, TDateTime date)
{
    // Read as UTC so that the day is taken from the date as it stands, without a second shift. The
    // preview, for one, passes a value already converted to the file-name time zone.
    const QDate day = DateTimeToQDateTime(date, Qt::UTC).date();
    // The ISO week, so the first days of January can belong to week 52 or 53. An invalid date
    // gives 0.
    const int week = day.isValid() ? day.weekNumber() : 0;
    QString result = ReplaceCharOutsideQuotes(format, u'#', Number(GlobalSettings().AutoMode.SequenceNumber));
    // Serial number, user and zone names are free text, so they are cleaned to a single path
    // component. A slash in one of them would otherwise add a folder level.
    result = ReplaceCharOutsideQuotes(result, u'L', PathComponentValue(serialNumber));
    result = ReplaceCharOutsideQuotes(result, u'U', PathComponentValue(GetLoggedOnUserName()));
    result = ReplaceCharOutsideQuotes(result, u'Z', PathComponentValue(GetDisplayTimeZoneName()));
    result = ReplaceCharOutsideQuotes(result, u'O', GetFilenameTimeZoneOffsetText());
    // WW has to go before W. In week 7 it gives "07"; were the single letter replaced first, both
    // letters would turn into a 7 of their own.
    result =
        ReplaceWordOutsideQuotes(result, QStringLiteral("WW"), SafeFormat(QStringLiteral("%.2d"), {week}));
    result = ReplaceCharOutsideQuotes(result, u'W', Number(week));
    // Last, because the date formatter reads the letters that are still unquoted as parts of the
    // date pattern.
    return SafeDateTimeToString(result, date);
}

// Host macros go first, then data-set macros, both quoted and both filtered by PathValue. The
// result is still a format: it needs ApplyDateLetters before it is a name. A null data set gives
// the preview.
QString ExpandAllForPath(const QString& format, const TKV6LoggerDataSet* dataSet)
{
    return ExpandDataSetValues(ExpandHostMetaStringsFiltered(format, true, PathValue), dataSet, true,
                               PathValue);
}

} // namespace

// The unfiltered expansion the public functions below share. Preview drops the data set even when
// one is given, and a null data set gives preview values without the flag.
QString ExpandMetaStrings(const QString& text, const TKV6LoggerDataSet* dataSet, bool insideQuotes,
                          bool preview)
{
    return ExpandDataSetValues(text, preview ? nullptr : dataSet, insideQuotes, Unfiltered);
}

// For text that is final after this step. A format that still goes through the date letters needs
// the variant inside quotes.
QString ExpandDataSetMetaStrings(const QString& text, const TKV6LoggerDataSet& dataSet)
{
    return ExpandMetaStrings(text, &dataSet, false, false);
}

QString ExpandDataSetMetaStringsInsideQuotes(const QString& text, const TKV6LoggerDataSet& dataSet)
{
    return ExpandMetaStrings(text, &dataSet, true, false);
}

// Quotes its values like the real format expansion, so the result can go on to
// PreviewFileNameDateFormat.
QString PreviewDataSetMetaStrings(const QString& text)
{
    return ExpandMetaStrings(text, nullptr, true, true);
}

QString ExpandAllMetaStringsInsideQuotes(const QString& text, const TKV6LoggerDataSet& dataSet)
{
    return ExpandDataSetMetaStringsInsideQuotes(ExpandHostMetaStringsInsideQuotes(text), dataSet);
}

// The host values are the real ones of this computer; only the data-set values are samples.
QString PreviewAllMetaStrings(const QString& text)
{
    return PreviewDataSetMetaStrings(ExpandHostMetaStringsInsideQuotes(text));
}

// Uses the date as given; a caller that wants the file-name time zone converts it beforehand.
QString ApplyFileNameDateFormat(const QString& format, const TKV6LoggerDataSet& dataSet, TDateTime date)
{
    return ApplyDateLetters(format, dataSet.FormattedSerialNumber, date);
}

// Uses the same sample serial number as the preview of the SN token, so letter and macro agree,
// and the present time in the file-name time zone.
QString PreviewFileNameDateFormat(const QString& format)
{
    return ApplyDateLetters(format, QStringLiteral("S1234567"), UTCToFilenameDateTime(NowUTC()));
}

// The order is fixed: macros, date letters, cleaning, then the cut to the last path component. The
// cut comes last so that a format with slashes in it still yields a bare file name.
QString ExpandFileNameFormat(const QString& format, const TKV6LoggerDataSet& dataSet, TDateTime date)
{
    const QString expanded = ExpandAllForPath(format, &dataSet);
    return SlashPathFileName(SanitiseFileName(ApplyFileNameDateFormat(expanded, dataSet, date)));
}

// The same steps as for a file name but without the final cut, so the folder levels written in the
// format remain.
QString ExpandFolderFormat(const QString& format, const TKV6LoggerDataSet& dataSet, TDateTime date)
{
    return SanitisePathName(ApplyFileNameDateFormat(ExpandAllForPath(format, &dataSet), dataSet, date));
}

// Differs from ExpandFolderFormat in the last step, which applies the rules for web names.
QString ExpandWebFolderFormat(const QString& format, const TKV6LoggerDataSet& dataSet, TDateTime date)
{
    return SanitiseWebName(ApplyFileNameDateFormat(ExpandAllForPath(format, &dataSet), dataSet, date));
}

// Runs the same chain as ExpandFileNameFormat with sample values. A change to the steps there has
// to be made here too, or the preview no longer shows the name that will be used.
QString PreviewFileNameFormat(const QString& format)
{
    return SlashPathFileName(SanitiseFileName(PreviewFileNameDateFormat(ExpandAllForPath(format, nullptr))));
}

QString PreviewFolderFormat(const QString& format)
{
    return SanitisePathName(PreviewFileNameDateFormat(ExpandAllForPath(format, nullptr)));
}

QString PreviewWebFolderFormat(const QString& format)
{
    return SanitiseWebName(PreviewFileNameDateFormat(ExpandAllForPath(format, nullptr)));
}

} // namespace kvw
