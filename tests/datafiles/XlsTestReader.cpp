/*
 * Turns an .xls file into an XlsContents by running a Python dump script on it and parsing the
 * JSON the script prints. Cells, names and column widths are copied into maps, so tests can look
 * them up by position or name without touching JSON.
 */
#include "XlsTestReader.h"

#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace kvw::test {

// Entries are added to the maps without clearing them first, so pass a fresh XlsContents for each
// file.
bool ReadXls(const QString& path, XlsContents& contents)
{
    QByteArray output;
    const int code = RunPython(QStringLiteral("datafiles/xls_dump.py"), {path}, &output);
    // EXPECT rather than ASSERT, since ASSERT returns void and cannot be used in a function
    // returning bool. The script's output becomes the failure message.
    EXPECT_EQ(code, 0) << output.constData();
    if (code != 0) return false;
    const QJsonObject root = QJsonDocument::fromJson(output).object();
    contents.Sheets = root.value(QStringLiteral("sheets")).toInt();
    for (const auto v : root.value(QStringLiteral("cells")).toArray()) {
        const QJsonObject c = v.toObject();
        XlsCell cell;
        cell.IsText = c.value(QStringLiteral("type")).toString() == QStringLiteral("text");
        if (cell.IsText)
            cell.Text = c.value(QStringLiteral("value")).toString();
        else
            cell.Number = c.value(QStringLiteral("value")).toDouble();
        cell.Format = c.value(QStringLiteral("format")).toString();
        contents.Cells[{c.value(QStringLiteral("row")).toInt(), c.value(QStringLiteral("col")).toInt()}] = cell;
    }
    for (const auto v : root.value(QStringLiteral("names")).toArray()) {
        const QJsonObject n = v.toObject();
        contents.Names[n.value(QStringLiteral("name")).toString()] =
            XlsName{n.value(QStringLiteral("scope")).toInt(), n.value(QStringLiteral("firstRow")).toInt(),
                    n.value(QStringLiteral("lastRow")).toInt(), n.value(QStringLiteral("firstCol")).toInt(),
                    n.value(QStringLiteral("lastCol")).toInt()};
    }
    const QJsonObject widths = root.value(QStringLiteral("widths")).toObject();
    // JSON object keys are strings, so the column number has to be converted back to an integer.
    for (auto it = widths.begin(); it != widths.end(); ++it) contents.Widths[it.key().toInt()] = it.value().toInt();
    return true;
}

} // namespace kvw::test
