#include "loggerops/KV6LoggerOperationEventLines.h"

#include "foundation/FormattingUtilities.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"
#include "foundation/DateTimeValue.h"
#include "settings/ProgramState.h"

namespace kvw {

namespace {

// Serial number, sample period and start delay: the fields every line starts with.
FormatArgs LeadingFields(const TKV6LoggerDataSet& d)
{
    return {d.FormattedSerialNumber, HoursMinutesSecondsText(d.SamplePeriod), HoursMinutesSecondsText(d.StartDelay)};
}

QString ShortTrip(const QString& heading, const TKV6LoggerDataSet& d)
{
    FormatArgs args = LeadingFields(d);
    args.insert(args.end(), {LoggingModeName(d.LoggingMode), GlobalProgramState().LoggedOnUserName});
    return SafeFormat(heading + QStringLiteral(": %s;Sample Period,%s;Start Delay,%s;Logging,%s;User,%s;"), args);
}

QString WholeTrip(const QString& heading, const TKV6LoggerDataSet& d)
{
    FormatArgs args = LeadingFields(d);
    args.insert(args.end(), {QString::number(d.SamplesLogged), LoggingModeName(d.LoggingMode),
                             DataSetShortDateLongTimeZoneText(d, d.LDSDateOfFirstSample),
                             DataSetShortDateLongTimeZoneText(d, d.LDSDateOfLastSample),
                             GlobalProgramState().LoggedOnUserName});
    return SafeFormat(heading + QStringLiteral(": %s;Sample Period,%s;Start Delay,%s;Samples,%s;Logging,%s;From,%s;"
                                               "Until,%s;User,%s;"),
                      args);
}

}  // namespace

QString LoggerSamplesReadEventText(const TKV6LoggerDataSet& dataSet)
{
    return WholeTrip(QStringLiteral("Logger samples read"), dataSet);
}

QString LoggerStartedEventText(const TKV6LoggerDataSet& dataSet)
{
    return ShortTrip(QStringLiteral("Logger started"), dataSet);
}

QString LoggerStoppedEventText(const TKV6LoggerDataSet& dataSet)
{
    return WholeTrip(QStringLiteral("Logger stopped"), dataSet);
}

QString LoggerReusedEventText(const TKV6LoggerDataSet& dataSet)
{
    return ShortTrip(QStringLiteral("Logger reused"), dataSet);
}

QString LoggerProgrammedEventText(const QString& serialNumberText, const TNamedParameterSet& set,
                                  const QString& setName, int loggingMode)
{
    const QString start =
        set.StartOnDateTimeEnable
            ? QStringLiteral("Start At,%1 UTC")
                  .arg(DateTimeToQDateTime(set.StartOnUTCDateTime, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
            : SafeFormat(QStringLiteral("Start Delay,%s"), {HoursMinutesSecondsText(set.StartDelay)});
    return SafeFormat(QStringLiteral("Logger programmed: %s;Sample Period,%s;%s;Logging,%s;Parameter Set,%s;User,%s;"),
                      {serialNumberText, HoursMinutesSecondsText(set.SamplePeriod), start,
                       LoggingModeName(unsigned(loggingMode)), setName, GlobalProgramState().LoggedOnUserName});
}

}  // namespace kvw
