#pragma once

// The name,value pairs of a tracking transaction that describe a logger operation's data set.

#include "foundation/DateTimeType.h"

#include <QString>

namespace kvw {

class IDataWindowView;
class TKV6LoggerDataSet;

// A day number as "%14.8f" with "." (the text travels in a query and a queue file).
QString TransactionDateText(TDateTime value);

// "FWVer" .. "SRSH1" of the data set, as a flat comma text; the means, maxima and minima are read
// from the channels' all-samples statistics, which the caller has calculated.
QString DataSetTransactionPairs(const TKV6LoggerDataSet& dataSet);

// Appends the data-set pairs to `data` and logs the transaction (when tracking is on).
void LogWebTransaction(IDataWindowView& window, const QString& tags, const QString& data);
void LogWebTransactionStart(IDataWindowView& window);
void LogWebTransactionStop(IDataWindowView& window);
void LogWebTransactionRead(IDataWindowView& window);
void LogWebTransactionReuse(IDataWindowView& window);

}  // namespace kvw
