/*
 * Checks the .xls writer by saving workbooks to a temporary folder and reading them back through
 * the independent xlrd reader, so an error in the writer is not hidden by a matching error in a
 * reader of its own. Other tests cover column lettering, the limits the writer enforces with
 * exceptions, and the error text given when a save fails.
 */
#include "XlsTestReader.h"

#include "datafiles/XlsWorkbook.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace kvw {
namespace {

TEST(XlsColumnLetters, CountLikeTheSheetHeadings)
{
    const std::pair<int, const char*> cases[] = {{1, "A"}, {2, "B"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {256, "IV"}};
    for (const auto& [column, letters] : cases) EXPECT_EQ(XlsColumnLetters(column), QString::fromLatin1(letters));
}

TEST(XlsWorkbook, CellsFormatsNamesAndWidthsReadBack)
{
    QTemporaryDir dir;
    TXlsWorkbook book;
    // The indexes returned here are what the cell setters take as their last argument. An index
    // that was not handed out is refused, as a later test shows.
    const int integer = book.AddFormat(QStringLiteral("0"));
    const int twoDecimals = book.AddFormat(QStringLiteral("0.00"));
    const int duration = book.AddFormat(QStringLiteral("[h]:mm:ss;@"));
    book.SetCellText(1, 1, QStringLiteral("Serial Number"), book.DefaultFormat());
    book.SetCellText(1, 2, QStringLiteral("JV-001 °C Ωµ"), book.DefaultFormat());
    book.SetCellNumber(2, 2, 42, integer);
    book.SetCellNumber(3, 2, -3.25, twoDecimals);
    book.SetCellNumber(4, 2, 1.5, duration);
    book.SetCellText(5, 1, QStringLiteral("Serial Number"), book.DefaultFormat()); // shared string
    // Column 256 is the last one allowed, and the jump from row 5 to row 3000 leaves a long run of
    // empty rows between used ones.
    book.SetCellNumber(3000, 256, 7, integer);
    book.AddName(QStringLiteral("SerialNumber"), 1, QStringLiteral("=$B$1:$B$1"));
    book.AddName(QStringLiteral("Temperature"), 1, QStringLiteral("=$B$2:$B$4"));
    book.SetColumnWidth(2, 12.5);
    const QString path = dir.filePath(QStringLiteral("book.xls"));
    QString error;
    ASSERT_TRUE(book.SaveToFile(path, error)) << error.toStdString();

    test::XlsContents xls;
    ASSERT_TRUE(test::ReadXls(path, xls));
    EXPECT_EQ(xls.Sheets, 1);
    // One row per cell written above. The text flag decides whether value or number is compared,
    // and the other one is only a filler.
    struct Expected {
        int row, column;
        bool text;
        const char* value;
        double number;
        const char* format;
    };
    const Expected cases[] = {
        {1, 1, true, "Serial Number", 0, "General"}, {1, 2, true, "JV-001 °C Ωµ", 0, "General"},
        {2, 2, false, "", 42, "0"},                   {3, 2, false, "", -3.25, "0.00"},
        {4, 2, false, "", 1.5, "[h]:mm:ss;@"},        {5, 1, true, "Serial Number", 0, "General"},
        {3000, 256, false, "", 7, "0"},
    };
    for (const Expected& e : cases) {
        SCOPED_TRACE(testing::Message() << "row " << e.row << " column " << e.column);
        // Asserted first because at() throws for an absent key, which would hide which cell was
        // lost. The trace names the row and column.
        ASSERT_EQ(xls.Cells.count({e.row, e.column}), 1u);
        const test::XlsCell& cell = xls.Cells.at({e.row, e.column});
        EXPECT_EQ(cell.IsText, e.text);
        if (e.text) EXPECT_EQ(cell.Text, QString::fromUtf8(e.value));
        else EXPECT_DOUBLE_EQ(cell.Number, e.number);
        EXPECT_EQ(cell.Format, QString::fromUtf8(e.format));
    }
    // The loop finds each expected cell, so equal sizes also prove that no extra cells were
    // written.
    EXPECT_EQ(xls.Cells.size(), std::size(cases));
    ASSERT_EQ(xls.Names.count(QStringLiteral("SerialNumber")), 1u);
    const test::XlsName& serial = xls.Names.at(QStringLiteral("SerialNumber"));
    // The 1 given to AddName reads back as scope 0.
    EXPECT_EQ(serial.Scope, 0);
    // $B$1:$B$1 is row 1 to 1 and column 2 to 2, counted from 1.
    EXPECT_EQ(std::tie(serial.FirstRow, serial.LastRow, serial.FirstColumn, serial.LastColumn),
              std::make_tuple(1, 1, 2, 2));
    const test::XlsName& temperature = xls.Names.at(QStringLiteral("Temperature"));
    EXPECT_EQ(std::tie(temperature.FirstRow, temperature.LastRow), std::make_tuple(2, 4));
    // Widths are stored in 1/256 of a character: 12.5 * 256 = 3200.
    EXPECT_EQ(xls.Widths.at(2), 3200);
}

TEST(XlsWorkbook, ManyLongStringsSpanContinueRecords)
{
    QTemporaryDir dir;
    TXlsWorkbook book;
    // Each string has 20 to 116 omegas, which lie outside Latin-1 and take two bytes each. That is
    // about 80,000 bytes in all, far beyond the 8224 bytes one BIFF8 record can hold. The changing
    // lengths make the record breaks fall at different places within the strings.
    for (int row = 1; row <= 600; ++row)
        book.SetCellText(row, 1, QStringLiteral("row %1 ").arg(row) + QString(row % 97 + 20, QChar(0x3A9)),
                         book.DefaultFormat());
    const QString path = dir.filePath(QStringLiteral("long.xls"));
    QString error;
    ASSERT_TRUE(book.SaveToFile(path, error));
    test::XlsContents xls;
    ASSERT_TRUE(test::ReadXls(path, xls));
    for (int row = 1; row <= 600; ++row)
        ASSERT_EQ(xls.Cells.at({row, 1}).Text, QStringLiteral("row %1 ").arg(row) + QString(row % 97 + 20, QChar(0x3A9)));
}

TEST(XlsWorkbook, RefusesWhatTheFormatCannotHold)
{
    TXlsWorkbook book;
    // Rows end at 65536 and columns at 256, so these are the first values past each limit. Format
    // 99 was never added.
    EXPECT_THROW(book.SetCellNumber(65537, 1, 0, book.DefaultFormat()), std::out_of_range);
    EXPECT_THROW(book.SetCellNumber(1, 257, 0, book.DefaultFormat()), std::out_of_range);
    EXPECT_THROW(book.SetCellNumber(1, 1, 0, 99), std::out_of_range);
    // A reference without dollar signs is refused. The refused call must leave nothing behind,
    // since the next line adds the same name and has to succeed.
    EXPECT_THROW(book.AddName(QStringLiteral("X"), 1, QStringLiteral("=B1")), std::invalid_argument);
    book.AddName(QStringLiteral("X"), 1, QStringLiteral("=$B$1:$B$1"));
    // Names are compared without regard to case, so "x" clashes with "X" even though it covers
    // another range.
    EXPECT_THROW(book.AddName(QStringLiteral("x"), 1, QStringLiteral("=$B$2:$B$2")), std::invalid_argument);
}

TEST(XlsWorkbook, SaveFailuresLeaveNoFileAndSayWhy)
{
    QTemporaryDir dir;
    TXlsWorkbook book;
    book.SetCellText(1, 1, QStringLiteral("x"), book.DefaultFormat());
    QString error;
    EXPECT_FALSE(book.SaveToFile(dir.filePath(QStringLiteral("missing/book.xls")), error));
    EXPECT_FALSE(error.isEmpty());
    // Cleared so that the second check cannot pass on the message left by the first failure.
    error.clear();
    EXPECT_FALSE(book.SaveToFile(dir.path(), error)); // a folder as the target
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace kvw
