#pragma once

// Reads a workbook back through xlrd (tests/datafiles/xls_dump.py) into plain values.

#include <QJsonObject>
#include <QString>

#include <map>
#include <utility>

namespace kvw::test {

struct XlsCell {
    bool IsText = false;
    QString Text;
    double Number = 0;
    QString Format;
};

struct XlsName {
    int Scope = -1;
    int FirstRow = 0, LastRow = 0, FirstColumn = 0, LastColumn = 0;
};

struct XlsContents {
    int Sheets = 0;
    std::map<std::pair<int, int>, XlsCell> Cells; // (row, column) from 1
    std::map<QString, XlsName> Names;
    std::map<int, int> Widths; // column from 1 -> 1/256 characters
};

// False (with a gtest failure) when xlrd cannot read the file.
bool ReadXls(const QString& path, XlsContents& contents);

} // namespace kvw::test
