/*
 * Builds the text of a tracking transaction from a logger's data set and hands it on for logging.
 * LogWebTransaction is the path everything takes: it brings the statistics up to date, has
 * DataSetTransactionPairs turn the data set into alternating names and values, puts the caller's
 * own pairs in front and passes the result to LogTrackingTransaction. The start, stop, read and
 * reuse functions differ just in their tag and add no pairs of their own. Nothing is kept between
 * calls.
 */
#include "distribution/WebTransactionData.h"

#include "distribution/WebQueues.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/FloatDigits.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/Rounding.h"
#include "foundation/StringUtilities.h"
#include "loggermodel/DataWindowView.h"
#include "loggermodel/GeneralStatisticsPasses.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include <exception>

namespace kvw {

namespace {

// Five digits, the point and eight decimals make 14 characters: 45000.5 becomes "45000.50000000".
// The last decimal is a hundred-millionth of a day, a little under a millisecond.
constexpr int kDateWidth = 14;
constexpr int kDateDecimals = 8;
constexpr int kGeneralDigits = 15;

QString GeneralFloat(double value)
{
    return GeneralText(value, kGeneralDigits, 0, QLatin1Char('.'));
}

// Each call appends a name and then its value, so the text keeps an even number of items and
// readers can take them two by two.
class TPairs {
public:
    TPairs& Add(const char* name, const QString& value)
    {
        AddCommaTextItem(FText, QString::fromLatin1(name));
        AddCommaTextItem(FText, value);
        return *this;
    }
    TPairs& Add(const char* name, qint64 value) { return Add(name, QString::number(value)); }
    // The variants below have names of their own because a bool or double given to Add would
    // convert silently to qint64: true would be sent as 1, and 21.7 as 21.
    TPairs& AddYesNo(const char* name, bool value) { return Add(name, YesNoText(value)); }
    TPairs& AddDate(const char* name, TDateTime value) { return Add(name, TransactionDateText(value)); }
    TPairs& AddFloat(const char* name, double value) { return Add(name, GeneralFloat(value)); }
    const QString& Text() const { return FText; }

private:
    QString FText;
};

}  // namespace

QString TransactionDateText(TDateTime value)
{
    // Padding never cuts: 12.5 gets three leading blanks, while a six-digit day number stays whole
    // at 15 characters.
    return FixedText(value, kDateDecimals, QLatin1Char('.')).rightJustified(kDateWidth, QLatin1Char(' '));
}

QString DataSetTransactionPairs(const TKV6LoggerDataSet& d)
{
    // Channel 1 supplies the values whose names end in T1, channel 2 those ending in H1; both are
    // read unconditionally.
    const TKV6LoggerChannel& t = d.Channel(1);
    const TKV6LoggerChannel& h = d.Channel(2);
    const TStatisticsRecord2& ts = t.Statistics[ChannelStatistics::AllSamples];
    const TStatisticsRecord2& hs = h.Statistics[ChannelStatistics::AllSamples];
    TPairs pairs;
    // The order of the calls is the order in the text. MFDate and BirthDate carry the same
    // manufacture date.
    pairs.Add("FWVer", d.GetFirmwareVersionText())
        .Add("SN", d.FormattedSerialNumber)
        .Add("TSN", static_cast<qint64>(d.TSN))
        .Add("Mode", LoggerModeName(d.LoggerMode))
        .Add("Samples", d.SamplesLogged)
        .Add("Markers", static_cast<qint64>(d.Markers.size()))
        .AddFloat("SamplePeriod", d.SamplePeriod)
        .Add("OrigFN", d.OriginalFileID)
        .Add("User", d.UserName)
        .Add("Computer", d.Computer)
        .Add("Workgroup", d.Workgroup)
        .Add("Org", d.Organization)
        .AddYesNo("REN", d.RecalExpiryEnable)
        .Add("REGP", Round(d.GracePeriod))
        .Add("REP", Round(d.RecalExpiryPeriod))
        .AddDate("RED", d.ProgrammedRecalExpiryUTCDate)
        .AddDate("MFDate", d.ManufactureUTCDate)
        .Add("OwnerName", d.OwnerName)
        .AddYesNo("Locked", d.Locked)
        .AddDate("BuildDate", d.UTCDateOfBuild)
        .AddDate("BirthDate", d.ManufactureUTCDate)
        .AddDate("FirstDate", d.LDSDateOfFirstSample)
        .AddFloat("MeanT1", ts.Mean)
        .AddFloat("MaxT1", ts.Maximum)
        .AddFloat("MinT1", ts.Minimum)
        .AddFloat("MeanH1", hs.Mean)
        .AddFloat("MaxH1", hs.Maximum)
        .AddFloat("MinH1", hs.Minimum)
        .AddYesNo("Overwriting", d.Overwriting)
        .AddYesNo("UpperT1", t.UpperLimitExceeded)
        .AddYesNo("LowerT1", t.LowerLimitExceeded)
        .Add("SRST1", t.SafeRangeStatus)
        .AddYesNo("UpperH1", h.UpperLimitExceeded)
        .AddYesNo("LowerH1", h.LowerLimitExceeded)
        .Add("SRSH1", h.SafeRangeStatus);
    return pairs.Text();
}

void LogWebTransaction(IDataWindowView& window, const QString& tags, const QString& data)
{
    try {
        // Must come before the pairs are built, since they copy the means and extremes as they
        // stand.
        CalculateGeneralStatisticsAllSamples(window);
        QString pairs = data;
        const QString dataSetPairs = DataSetTransactionPairs(window.DataSet());
        // The comma goes in only after existing pairs, as a leading one would add an empty item
        // and shift names against values.
        pairs = pairs.isEmpty() ? dataSetPairs : pairs + QLatin1Char(',') + dataSetPairs;
        LogTrackingTransaction(tags, pairs);
    } catch (const std::exception& e) {
        // A failed log entry is recorded here and goes no further, so the logger operation that
        // caused it can carry on.
        RecordException(QStringLiteral("LogWebTransaction"), QString::fromLocal8Bit(e.what()));
    }
}

void LogWebTransactionStart(IDataWindowView& window) { LogWebTransaction(window, QStringLiteral("start"), {}); }
void LogWebTransactionStop(IDataWindowView& window) { LogWebTransaction(window, QStringLiteral("stop"), {}); }
void LogWebTransactionRead(IDataWindowView& window) { LogWebTransaction(window, QStringLiteral("read"), {}); }
void LogWebTransactionReuse(IDataWindowView& window) { LogWebTransaction(window, QStringLiteral("reuse"), {}); }

}  // namespace kvw
