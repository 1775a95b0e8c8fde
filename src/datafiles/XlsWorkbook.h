#pragma once

// A one-sheet ".xls" workbook: cells holding texts or numbers with number formats, sheet-scoped
// defined names over cell ranges and column widths. The workbook stream is written as BIFF8
// records of our own; the OLE2 compound file around it comes from libgsf. Rows and columns are
// counted from 1, as the export addresses them.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace kvw {

inline constexpr int kXlsMaxRows = 65536;
inline constexpr int kXlsMaxColumns = 256;

// "A".."IV" for columns 1..256.
QString XlsColumnLetters(int column);

class TXlsWorkbook {
public:
    TXlsWorkbook();

    QString SheetName = QStringLiteral("Sheet1");

    // The default format's number format is empty (General); each added format gets a new cell
    // format index to pass to the cell setters.
    int DefaultFormat() const { return kFirstCellXF; }
    int AddFormat(const QString& numberFormat);
    QString FormatOf(int format) const;

    // Out-of-range rows or columns and unknown formats throw std::out_of_range.
    void SetCellText(int row, int column, const QString& text, int format);
    void SetCellNumber(int row, int column, double value, int format);
    bool HasCell(int row, int column) const;
    QString CellDisplayText(int row, int column) const;

    // Formula "=$B$3:$B$3" (absolute area on the one sheet); sheet is 1-based. A name already
    // given on the same sheet, an empty name or a formula of another shape throws std::invalid_argument.
    void AddName(const QString& name, int sheet, const QString& formula);

    // Width in characters of the default font.
    void SetColumnWidth(int column, double characters);
    // Width from the longest display text of the column's cells, times the factor.
    void AutofitColumn(int column, double factor);
    double ColumnWidth(int column) const;

    // The compound file's bytes; SaveToFile writes them atomically. False and an error text when
    // the file cannot be written.
    QByteArray SaveToBytes() const;
    bool SaveToFile(const QString& path, QString& error) const;

private:
    static constexpr int kFirstCellXF = 15; // XFs 0..14 are the style formats every workbook has
    static constexpr int kFirstCustomFormat = 164;

    struct TCell {
        bool IsText = false;
        QString Text;
        double Number = 0;
        int XF = 0;
    };
    struct TName {
        QString Name;
        int Sheet = 1;
        int FirstRow = 0, LastRow = 0, FirstColumn = 0, LastColumn = 0; // 0-based
    };

    std::vector<QString> formats_; // number formats of cell XFs from kFirstCellXF
    std::map<std::pair<int, int>, TCell> cells_; // (row, column), 0-based
    std::vector<TName> names_;
    std::map<int, double> widths_; // 0-based column -> characters

    void CheckCell(int row, int column, int format) const;
    QByteArray GlobalsStream(std::uint32_t sheetOffset, std::vector<QString>& strings) const;
    QByteArray SheetStream(const std::vector<QString>& strings) const;
    QByteArray WorkbookStream() const;
};

} // namespace kvw
