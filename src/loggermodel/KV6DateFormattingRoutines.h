#pragma once

// Every date and time shown of a trip goes through these routines: data-set and UTC times are
// moved into the display time zone of the settings (local, UTC or a zone of the table), written
// with the locale's or the user's date patterns, a relative time base shows "Day %d" and a data set
// whose stored UTC offset is invalid shows "???" for its dates.

#include "foundation/DateTimeType.h"

#include <QString>

namespace kvw {

class TKV6LoggerDataSet;

TDateTime DataSetToDisplayTime(const TKV6LoggerDataSet& dataSet, TDateTime time);
TDateTime UTCToDisplayTime(TDateTime utc);
QString GetDisplayTimeZoneAbbreviation();
// The display zone's name for a date shown on its own: in local time the abbreviation in force
// at that date ("CEST" for a date in July seen in January).
QString GetDisplayTimeZoneNameAt(TDateTime utc);
// The zone the trip's samples were read in, as its file keeps it: "W. Europe Standard Time (+0100)".
QString DataSetRecordedZoneText(const TKV6LoggerDataSet& dataSet);

QString DisplayLongDateText(TDateTime value);
QString DisplayShortDateText(TDateTime value);
QString DisplayLongTimeText(TDateTime value);
QString DisplayShortTimeText(TDateTime value);
QString DisplayLongDateLongTimeText(TDateTime value);
QString DisplayDayNumberText(double days); // "Day %d" of trunc(days + 0.99999999)

QString DataSetLongDateText(const TKV6LoggerDataSet& dataSet, TDateTime time);
QString DataSetShortDateText(const TKV6LoggerDataSet& dataSet, TDateTime time);
QString DataSetDisplayLongDateText(const TKV6LoggerDataSet& dataSet, TDateTime time);
QString DataSetDisplayShortDateText(const TKV6LoggerDataSet& dataSet, TDateTime time);

QString DataSetLongTimeText(const TKV6LoggerDataSet& dataSet, TDateTime time);
QString DataSetShortTimeText(const TKV6LoggerDataSet& dataSet, TDateTime time);
QString DataSetDisplayLongTimeText(const TKV6LoggerDataSet& dataSet, TDateTime time);
QString DataSetShortDateLongTimeText(const TKV6LoggerDataSet& dataSet, TDateTime time);
QString DataSetShortDateLongTimeZoneText(const TKV6LoggerDataSet& dataSet, TDateTime time);
QString DataSetLongDateLongTimeText(const TKV6LoggerDataSet& dataSet, TDateTime time);
QString DataSetLongDateTimeText(const TKV6LoggerDataSet& dataSet, TDateTime time);
QString DataSetLongDateShortTimeText(const TKV6LoggerDataSet& dataSet, TDateTime time);
QString DataSetLongDateLongTimeZoneText(const TKV6LoggerDataSet& dataSet, TDateTime time);
QString DataSetLongDateTimeZoneText(const TKV6LoggerDataSet& dataSet, TDateTime time);
QString DataSetLongDateShortTimeZoneText(const TKV6LoggerDataSet& dataSet, TDateTime time);
QString DataSetDisplayDateTimeText(const TKV6LoggerDataSet& dataSet, TDateTime time);
QString DataSetDisplayLongDateTimeText(const TKV6LoggerDataSet& dataSet, TDateTime time);

QString UTCToDisplayDateTimeOrNeverText(TDateTime utc);
QString UTCToDisplayDateTimeZoneText(TDateTime utc);
QString UTCToDisplayLongDateTimeText(TDateTime utc);
QString UTCToDisplayShortDateText(TDateTime utc);
QString UTCToDisplayLongDateText(TDateTime utc);
QString UTCToDisplayLongTimeText(TDateTime utc);
QString UTCToDisplayShortDateLongTimeText(TDateTime utc);
QString UTCToDisplayLongDateLongTimeText(TDateTime utc);
QString LocalToDisplayLongDateTimeText(TDateTime local);
QString LocalToDisplayLongDateTimeZoneText(TDateTime local);

} // namespace kvw
