// A user keeps a trip's readings in a workbook and a text export: every reading the file holds is
// written, a missing one leaves its place empty, and a humidity is rounded by the value the screens
// show, not by its binary neighbour.

#include "datawindow/journeys/MainWindowFixture.h"

#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kvw {
namespace {

using test::MainWindowJourney;

constexpr double kMissingInFile = -123456.78;

class ExportValuesJourney : public MainWindowJourney {};

// fixture-plain.kvx names no logging mode; it holds temperatures (23.457, a missing sample, 1024.0)
// and humidities. The sheet had the dates alone.
TEST_F(ExportValuesJourney, CopyToExcelWritesEveryReadingTheFileHolds)
{
    const QString fixture = test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx"));
    TKV6MDIChildDataForm& window = OpenTrip(fixture);
    GlobalSettings().GraphDisplay.OpenSpreadsheetAfterCopy = false;
    GlobalSettings().CopyToExcel.IncludeDate = true;
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("SelectGraphView")));
    Actions().UpdateCommandStates();
    const QString book = Home.filePath(QStringLiteral("plain.xls"));
    AnswerFileDialog({book});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("CopyToExcel")));
    SaveGrab("copy-to-excel-unknown-mode");
    const auto cells = test::WorkbookCells(book);

    // The readings as the file keeps them, from its own text.
    const QJsonObject file = QJsonDocument::fromJson(test::ReadFileBytes(fixture)).object();
    const int first = file[QStringLiteral("Header")][QStringLiteral("StartSample")].toInt();
    const int last = file[QStringLiteral("Header")][QStringLiteral("EndSample")].toInt();
    const QJsonArray channels = file[QStringLiteral("Body")][QStringLiteral("Channels")].toArray();
    ASSERT_EQ(std::make_pair(first, last), std::make_pair(1, 3));

    int heading = 0;
    for (const auto& [at, cell] : cells)
        if (at.second == 1 && cell[QStringLiteral("value")].toString() == QStringLiteral("Date")) heading = at.first;
    ASSERT_GT(heading, 0);
    EXPECT_EQ(cells.at({heading, 2})[QStringLiteral("value")].toString(), QStringLiteral("Temperature"));
    EXPECT_EQ(cells.at({heading, 3})[QStringLiteral("value")].toString(), QStringLiteral("Humidity"));
    EXPECT_EQ(cells.count({heading, 4}), 0U) << "the file holds no second temperature";
    int missing = 0;
    for (int sample = first; sample <= last; ++sample) {
        SCOPED_TRACE(sample);
        const int row = heading + 1 + sample - first;
        EXPECT_EQ(cells.count({row, 1}), 1U) << "the date";
        for (int channel = 1; channel <= 2; ++channel) {
            const double stored = channels[channel - 1][QStringLiteral("Samples")][sample - 1].toDouble();
            const int column = channel + 1;
            if (stored == kMissingInFile) {
                EXPECT_EQ(cells.count({row, column}), 0U) << "a missing sample is an empty cell";
                ++missing;
                continue;
            }
            ASSERT_EQ(cells.count({row, column}), 1U) << "channel " << channel;
            EXPECT_DOUBLE_EQ(cells.at({row, column})[QStringLiteral("value")].toDouble(), stored);
            EXPECT_EQ(cells.at({row, column})[QStringLiteral("format")].toString(), QStringLiteral("0.00"));
        }
    }
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(cells.count({heading + 1 + last - first + 1, 1}), 0U) << "no row past the end marker";
    EXPECT_TRUE(window.DataSet().Channel(3).Samples.empty());
}

// Humidities whose second decimal is 5, as a Jov or Orvo records them in tenths of a step: the
// export's one decimal rounds each half up, as the decimal value the screens show says, where 15
// of 31 went down by the binary value.
TEST_F(ExportValuesJourney, TheTextExportRoundsHumidityByItsStoredDecimals)
{
    std::vector<double> humidity;
    for (int k = 0; k <= 30; ++k) humidity.push_back((6005 + 10 * k) / 100.0); // 60.05 .. 63.05
    humidity.insert(humidity.end(), {64.45, 64.55, 99.95, 0.05, kMissingInFile, 12.349, 12.351});
    TKV6LoggerDataSet d = test::TemperatureTrip(46000.0, 1.0 / 96, std::vector<double>(humidity.size(), 5.0));
    d.LoggingMode = 3;
    d.Channel(2).Samples = humidity;
    d.Channel(2).LoggedParameter = 2;
    const QString trip = test::SaveTrip(d, Home.filePath(QStringLiteral("humid.kvx")));
    TKV6MDIChildDataForm& window = OpenTrip(trip);
    ASSERT_EQ(window.GetChildDisplayedParameter(), 3);

    ExportOptionsSettings& options = GlobalSettings().ExportOptions;
    options.ExportedData = 2;
    options.Columns = 1;
    options.DateFormat = 0;
    const QString exported = Home.filePath(QStringLiteral("humid.prn"));
    AnswerFileDialog({exported});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("Export")));
    const QString text = QString::fromUtf8(test::ReadFileBytes(exported));

    QByteArray expected;
    ASSERT_EQ(test::RunPython(QStringLiteral("datafiles/stored_values_export.py"),
                              {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1")}, &expected,
                              test::ReadFileBytes(trip)),
              0)
        << expected.toStdString();
    const QStringList lines = QString::fromUtf8(expected).split(u'\n');
    EXPECT_EQ(text, lines.mid(0, lines.size() - 1).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("60.1\r\n60.2\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n64.5\r\n64.6\r\n100.0\r\n0.1\r\n\r\n12.3\r\n12.4\r\n"))) << text.toStdString();
}

} // namespace
} // namespace kvw
