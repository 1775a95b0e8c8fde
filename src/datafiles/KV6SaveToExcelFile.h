#pragma once

// The copy of a data window's trip into a one-sheet ".xls" workbook: labelled header values, the
// time-temperature and rate-of-cooling tables and the samples between the markers, each value and
// sample column under a defined name, as the [Copy to Excel] settings choose.

#include <QLocale>
#include <QString>

namespace kvw {

class IDataWindowView;
class TXlsWorkbook;
struct ProgramSettings;

// The locale's short date pattern in the workbook's tokens, a blank, then the locale's long time
// pattern, the one every screen shows (24-hour where the locale's clock is).
QString ExcelDateTimeFormat(const QLocale& locale);

// Fills an empty workbook; throws std::runtime_error when the samples do not fit on the sheet.
void BuildExcelWorkbook(TXlsWorkbook& book, IDataWindowView& window, const ProgramSettings& settings);

// The whole export with its dialogs, messages and event-log lines.
void DoCopyDataSetSamplesToExcelFile(IDataWindowView& window);

} // namespace kvw
