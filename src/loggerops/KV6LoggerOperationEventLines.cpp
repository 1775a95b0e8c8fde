/*
 * Builds event-log lines for logger operations, each a heading followed by fields that end in
 * semicolons. LoggerActionRecordText is the entry point for a finished action: it picks the layout
 * by the account's action and fills it from the figures read back, or writes a shorter line with
 * the reason when there are none. Starting and reusing share the short layout, reading and
 * stopping the one with the sample count and dates, and programming has its own. Each builder
 * keeps its arguments in the order of the placeholders in its format.
 */
#include "loggerops/KV6LoggerOperationEventLines.h"

#include "foundation/FormattingUtilities.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"
#include "foundation/DateTimeValue.h"
#include "loggercomms/facade/KV6LoggerAccount.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "settings/ProgramState.h"

namespace kvw {

namespace {

// Serial number, sample period and start delay: the fields every line starts with.
FormatArgs LeadingFields(const TKV6LoggerDataSet& d)
{
    return {d.FormattedSerialNumber, HoursMinutesSecondsText(d.SamplePeriod), HoursMinutesSecondsText(d.StartDelay)};
}

// The heading becomes part of the format itself, so it must hold no percent sign. Three leading
// fields and two added here fill the five placeholders.
QString ShortTrip(const QString& heading, const TKV6LoggerDataSet& d)
{
    FormatArgs args = LeadingFields(d);
    args.insert(args.end(), {LoggingModeName(d.LoggingMode), ProgramUserName()});
    return SafeFormat(heading + QStringLiteral(": %s;Sample Period,%s;Start Delay,%s;Logging,%s;User,%s;"), args);
}

// The count and both dates come from the data set's own fields, not from its channels, so the line
// can still be built from figures that FiguresOf has emptied of samples. Eight arguments, three of
// them leading, match eight placeholders.
QString WholeTrip(const QString& heading, const TKV6LoggerDataSet& d)
{
    FormatArgs args = LeadingFields(d);
    args.insert(args.end(), {QString::number(d.SamplesLogged), LoggingModeName(d.LoggingMode),
                             DataSetShortDateLongTimeZoneText(d, d.LDSDateOfFirstSample),
                             DataSetShortDateLongTimeZoneText(d, d.LDSDateOfLastSample),
                             ProgramUserName()});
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

namespace {

// The start is formatted first, with its field name, and goes in as one argument: a start at a
// date replaces the delay, so the line carries one or the other.
QString Programmed(const QString& serialNumberText, TDateTime samplePeriod, bool atDate, TDateTime utcStart,
                   TDateTime startDelay, const QString& setName, int loggingMode)
{
    // The start date as the user sees it, beside the log's other times, with its zone.
    const QString start =
        atDate ? QStringLiteral("Start At,") + UTCToDisplayStampZoneText(utcStart)
               : SafeFormat(QStringLiteral("Start Delay,%s"), {HoursMinutesSecondsText(startDelay)});
    return SafeFormat(QStringLiteral("Logger programmed: %s;Sample Period,%s;%s;Logging,%s;Parameter Set,%s;User,%s;"),
                      {serialNumberText, HoursMinutesSecondsText(samplePeriod), start,
                       LoggingModeName(unsigned(loggingMode)), setName, ProgramUserName()});
}

}  // namespace

QString LoggerProgrammedEventText(const QString& serialNumberText, const TNamedParameterSet& set,
                                  const QString& setName, int loggingMode)
{
    // These values come from the parameter set; LoggerActionRecordText passes the ones read back
    // from the logger instead.
    return Programmed(serialNumberText, set.SamplePeriod, set.StartOnDateTimeEnable, set.StartOnUTCDateTime,
                      set.StartDelay, setName, loggingMode);
}

QString LoggerActionRecordText(const TLoggerAccount& account)
{
    // Indexed by the action's numeric value, so the order must follow TLoggerAction. The texts
    // repeat the headings used with figures, so a line starts alike either way.
    static const char* const kHeadings[] = {"Logger samples read", "Logger stopped", "Logger reused",
                                            "Logger programmed", "Logger started"};
    // This must come before the figures are dereferenced below.
    if (account.readBack == nullptr)
        return SafeFormat(QStringLiteral("%s: %s;Information,not read back (%s);User,%s;"),
                          {QString::fromLatin1(kHeadings[std::size_t(account.action)]),
                           LoggerSerialNumberText(account.logger.serialNumber), account.readBackFailure,
                           ProgramUserName()});
    const TKV6LoggerDataSet& d = *account.readBack;
    switch (account.action) {
    case TLoggerAction::Read:
        return LoggerSamplesReadEventText(d);
    case TLoggerAction::Stop:
        return LoggerStoppedEventText(d);
    case TLoggerAction::Reuse:
        return LoggerReusedEventText(d);
    case TLoggerAction::Program:
        return Programmed(d.FormattedSerialNumber, d.SamplePeriod, d.StartOnDateTimeEnable, d.StartOnUTCDateTime,
                          d.StartDelay, account.parameterSet, d.LoggingMode);
    case TLoggerAction::Start:
        return LoggerStartedEventText(d);
    }
    return {};
}

}  // namespace kvw
