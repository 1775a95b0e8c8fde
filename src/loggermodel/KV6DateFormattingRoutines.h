#pragma once

// Every date and time shown of a trip goes through these routines: data-set and UTC times are
// moved into the display time zone of the settings (local, UTC or a zone of the table), written
// with the locale's or the user's date patterns, a relative time base shows "Day %d" and a data set
// whose stored UTC offset is invalid shows "???" for its dates.

#include "foundation/DateTimeType.h"

#include <QString>

namespace kvw {

class TKV6LoggerDataSet;

// Both families of date texts take the offset in force at the time shown, in local time: a trip's
// times and dates on their own alike. In UTC or a zone of the table both take that one offset.
// - `DataSet…` (trip times): where the trip holds real UTC times, each time at its own offset and
//   named by its own zone ("10:00 CEST" for a July sample seen in January). A trip in local time of
//   unknown zone keeps its wall clock at today's offset, a relative time base counts days.
// - `UTCToDisplay…`, `LocalToDisplay…` (dates on their own: expiry, start at, comment and file
//   dates).
TDateTime DataSetToDisplayTime(const TKV6LoggerDataSet& dataSet, TDateTime time);
// The trip's time shown as `shown`, where a time of the hour repeated when daylight saving ends is
// the instant at the offset `near` (a trip time) was shown at; a time skipped when daylight saving
// begins is read at the standard offset, an hour on.
TDateTime DisplayTimeToDataSetTime(const TKV6LoggerDataSet& dataSet, TDateTime shown, TDateTime near);
TDateTime UTCToDisplayTime(TDateTime utc);  // the offset in force at that date
// The zone a trip's time is shown in: in local time that instant's zone letters ("CET" on a March
// day seen in July) where the trip holds real UTC times; otherwise the display zone's name.
QString DataSetDisplayZoneAt(const TKV6LoggerDataSet& dataSet, TDateTime time);
// What a page's label says of a trip's times: the display zone, and in local time each zone the
// trip's span passes through ("local time (CEST +0200)"; where it crosses a change of daylight
// saving, both and that each time stands at its own). The name alone: "CEST" or "CEST/CET".
QString DataSetDisplayTimeZoneDescription(const TKV6LoggerDataSet& dataSet);
QString DataSetDisplayTimeZoneName(const TKV6LoggerDataSet& dataSet);
QString GetDisplayTimeZoneAbbreviation();
// The display zone's name for a date shown on its own: in local time the abbreviation in force
// at that date ("CEST" for a date in July seen in January).
QString GetDisplayTimeZoneNameAt(TDateTime utc);
// Whether the trip's logger wrote the zone it was started in (only an Orvo does, once started).
bool DataSetStartZoneKnown(const TKV6LoggerDataSet& dataSet);
// The name of the zone a trip was started in: the abbreviation its table row's zone gives the
// offset the logger kept ("BST" for +0100 in "GMT"), else the row's name. A zone the table has no
// row for (Lord Howe, Chatham) is named by the zone the trip was read in where that zone kept the
// same offset at the trip's start; otherwise it is not known and the text is empty.
QString DataSetStartZoneName(const TKV6LoggerDataSet& dataSet);
// The zone the trip was recorded in where its logger kept it ("CET (+0100)"); otherwise what
// is known: that the logger keeps no zone, or that none was written, and the zone it was read in.
QString DataSetRecordedZoneText(const TKV6LoggerDataSet& dataSet);

// A display time already moved by one of the two families, written with the date patterns.
QString DisplayLongDateText(TDateTime value);
QString DisplayShortDateText(TDateTime value);
QString DisplayLongTimeText(TDateTime value);
QString DisplayShortTimeText(TDateTime value);
QString DisplayLongDateLongTimeText(TDateTime value);
QString DisplayDayNumberText(double days); // "Day %d" of trunc(days + 0.99999999)

// ---- Trip times: `DataSet…Text`, each at the offset of its own instant ----
// A relative time base gives "Day n"; the `…ZoneText` forms name each time's own zone.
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
// Where the trip's times pass through more than one zone (it crosses a change of daylight saving,
// or a time lies outside the zone the page's label names), a printed time names its own zone as the
// graph's axis does: " CEST" (else empty), so 02:09:37 of the repeated autumn hour reads as one
// instant. `DataSetShowsSeveralZones` is that question for the whole trip.
bool DataSetShowsSeveralZones(const TKV6LoggerDataSet& dataSet);
QString DataSetZoneIfChangesText(const TKV6LoggerDataSet& dataSet, TDateTime time);
QString DataSetLongDateLongTimeZoneIfChangesText(const TKV6LoggerDataSet& dataSet, TDateTime time);
QString DataSetShortDateLongTimeZoneIfChangesText(const TKV6LoggerDataSet& dataSet, TDateTime time);

// ---- Dates on their own: `UTCToDisplay…Text`, `LocalToDisplay…Text`, at the offset of that date ----
// Each stands at the offset in force at that date (a July expiry read in January shows summer
// time), which need not be the offset the page's label names: the `…ZoneText` forms always name
// the zone (for a dialog, which has no label), the `…ZoneIfOtherText` forms name it only where it
// differs from the label's (for a page).
QString UTCToDisplayDateTimeOrNeverText(TDateTime utc);
QString UTCToDisplayDateTimeZoneText(TDateTime utc);
QString UTCToDisplayLongDateTimeText(TDateTime utc);
QString UTCToDisplayShortDateText(TDateTime utc);
QString UTCToDisplayLongDateText(TDateTime utc);
QString UTCToDisplayLongTimeText(TDateTime utc);
QString UTCToDisplayShortDateLongTimeText(TDateTime utc);
QString UTCToDisplayLongDateLongTimeText(TDateTime utc);
QString UTCToDisplayLongDateLongTimeZoneText(TDateTime utc);
// A date on its own as a record's field gives it, "2026-12-17 22:18:00 EST": fixed digits that read
// alike in every locale, in the display zone at the offset in force at that date, named.
QString UTCToDisplayStampZoneText(TDateTime utc);
// " BST" where the date's zone is not the one zone the trip's page label names
// (`DataSetDisplayTimeZoneDescription`), else empty.
QString DisplayZoneIfOtherText(const TKV6LoggerDataSet& dataSet, TDateTime utc);
QString UTCToDisplayLongDateTimeZoneIfOtherText(const TKV6LoggerDataSet& dataSet, TDateTime utc);
QString UTCToDisplayShortDateLongTimeZoneIfOtherText(const TKV6LoggerDataSet& dataSet, TDateTime utc);
QString LocalToDisplayLongDateTimeText(TDateTime local);
QString LocalToDisplayLongDateTimeZoneText(TDateTime local);

} // namespace kvw
