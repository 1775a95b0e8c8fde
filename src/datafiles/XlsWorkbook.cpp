/*
 * Collects cells, column widths and defined names for one worksheet and turns them into a BIFF8
 * stream inside a compound file. The setters check their 1-based input and store it 0-based in
 * ordered maps; a number format must be added before a cell can use its index. On saving,
 * WorkbookStream puts the globals (fonts, formats, XFs, names, shared strings) ahead of the sheet,
 * and the string list filled by GlobalsStream is the one SheetStream looks its indexes up in.
 * Record bodies are built with the Put helpers and framed by Record. Saving changes no member, so
 * it can be repeated.
 */
#include "datafiles/XlsWorkbook.h"

#include "datafiles/XlsCompoundFile.h"
#include "foundation/FileUtilities.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace kvw {

namespace {

// BIFF8 record types.
constexpr std::uint16_t rtBOF = 0x0809, rtEOF = 0x000A, rtCodepage = 0x0042, rtWindow1 = 0x003D,
                        rtFont = 0x0031, rtFormat = 0x041E, rtXF = 0x00E0, rtStyle = 0x0293,
                        rtBoundSheet = 0x0085, rtSupBook = 0x01AE, rtExternSheet = 0x0017, rtName = 0x0018,
                        rtSST = 0x00FC, rtContinue = 0x003C, rtDimensions = 0x0200, rtColInfo = 0x007D,
                        rtNumber = 0x0203, rtLabelSST = 0x00FD, rtWindow2 = 0x023E;

// The largest body a BIFF8 record may have, without its four header bytes. WriteSST splits at this
// limit; Record itself does not check it.
constexpr int kMaxRecordBody = 8224;
constexpr std::uint8_t ptgArea3d = 0x3B;
constexpr int kFontCount = 4; // font 4 does not exist in BIFF; four are what a workbook needs

void Put8(QByteArray& b, unsigned v) { b.append(char(v & 0xFF)); }
// Low byte first whatever the host's byte order: 0x0809 goes out as 09 08. Put32 and PutDouble
// build on this, so they write their low halves first too.
void Put16(QByteArray& b, unsigned v)
{
    Put8(b, v);
    Put8(b, v >> 8);
}
void Put32(QByteArray& b, std::uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void PutDouble(QByteArray& b, double v)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    Put32(b, std::uint32_t(bits));
    Put32(b, std::uint32_t(bits >> 32));
}
// Characters as UTF-16LE, always the wide form so that no text depends on a code page.
void PutChars(QByteArray& b, const QString& s)
{
    for (const QChar c : s) Put16(b, c.unicode());
}
// XLUnicodeString: 16-bit count, flags, characters.
void PutString16(QByteArray& b, const QString& s)
{
    Put16(b, unsigned(s.size()));
    Put8(b, 1);
    PutChars(b, s);
}
// ShortXLUnicodeString: 8-bit count, flags, characters.
void PutString8(QByteArray& b, const QString& s)
{
    Put8(b, unsigned(s.size()));
    Put8(b, 1);
    PutChars(b, s);
}

// Frames a finished body with its type and 16-bit length. The body has to be complete by then,
// since the length is taken from it and not patched later.
void Record(QByteArray& stream, std::uint16_t type, const QByteArray& body)
{
    Put16(stream, type);
    Put16(stream, unsigned(body.size()));
    stream.append(body);
}

QByteArray BOFBody(std::uint16_t kind)
{
    QByteArray b;
    Put16(b, 0x0600); // BIFF8
    Put16(b, kind);
    Put16(b, 0x0DBB); // build and year of the writing application, as the format's readers expect
    Put16(b, 0x07CC);
    Put32(b, 0);
    Put32(b, 0x06);
    return b;
}

// Fills the 20 bytes of an XF. The third word holds the parent in its upper 12 bits: 0xFFF5 is
// parent 0xFFF, meaning none, with the style and locked bits, while 0x0001 is parent XF 0 with the
// locked bit alone.
QByteArray XFBody(int font, int format, bool style, std::uint8_t usedAttributes)
{
    QByteArray b;
    Put16(b, unsigned(font));
    Put16(b, unsigned(format));
    Put16(b, style ? 0xFFF5 : 0x0001); // locked; a style XF has no parent
    Put8(b, 0x20);                     // bottom aligned
    Put8(b, 0);
    Put8(b, 0);
    Put8(b, usedAttributes);
    Put32(b, 0);
    Put32(b, 0);
    Put16(b, 0x20C0); // automatic pattern colours
    return b;
}

// The SST with CONTINUE records: a string's header never splits, and a string carried into a
// CONTINUE starts it with its flags byte again.
void WriteSST(QByteArray& stream, const std::vector<QString>& strings, std::uint32_t total)
{
    std::vector<QByteArray> bodies(1);
    Put32(bodies[0], total);
    Put32(bodies[0], std::uint32_t(strings.size()));
    for (const QString& s : strings) {
        // Five bytes are a string's count, its flags and one character. Asking for that much room
        // keeps the header whole and puts the first character beside it.
        if (bodies.back().size() + 5 > kMaxRecordBody) bodies.emplace_back();
        Put16(bodies.back(), unsigned(s.size()));
        Put8(bodies.back(), 1);
        qsizetype done = 0;
        while (done < s.size()) {
            // Room counts whole characters, so an odd last byte stays unused. A first string of
            // 5000 characters starts after 11 bytes and finds room for (8224 - 11) / 2 = 4106; one
            // byte is left, which makes room 0, and the other 894 go into a CONTINUE after its
            // flags byte.
            qsizetype room = (kMaxRecordBody - bodies.back().size()) / 2;
            if (room == 0) {
                bodies.emplace_back();
                Put8(bodies.back(), 1);
                room = (kMaxRecordBody - 1) / 2;
            }
            const qsizetype n = std::min(room, s.size() - done);
            PutChars(bodies.back(), s.mid(done, n));
            done += n;
        }
    }
    for (std::size_t i = 0; i < bodies.size(); ++i) Record(stream, i == 0 ? rtSST : rtContinue, bodies[i]);
}

// Base 26 with digits 1 to 26 and no zero: "IV" is 9 * 26 + 22 = 256. The caller passes letters
// only, as nothing is checked here.
int ParseColumnLetters(const QString& letters)
{
    int column = 0;
    for (const QChar c : letters) column = column * 26 + (c.toUpper().unicode() - 'A' + 1);
    return column;
}

} // namespace

// The reverse of ParseColumnLetters. Taking one off before dividing makes up for the missing zero
// digit: 28 gives "B", then 27 / 26 = 1 gives "A", so "AB". Zero or less yields an empty string.
QString XlsColumnLetters(int column)
{
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26) letters.prepend(QChar('A' + (c - 1) % 26));
    return letters;
}

// Entry 0 is the General format behind DefaultFormat, so formats_ is never empty.
TXlsWorkbook::TXlsWorkbook() { formats_.push_back(QString()); }

// The result is the XF index the file will use: the first added format gets 16. Equal patterns are
// not merged, and entries must keep their position because cells store this index.
int TXlsWorkbook::AddFormat(const QString& numberFormat)
{
    formats_.push_back(numberFormat);
    return kFirstCellXF + int(formats_.size()) - 1;
}

QString TXlsWorkbook::FormatOf(int format) const
{
    const int i = format - kFirstCellXF;
    if (i < 0 || i >= int(formats_.size())) throw std::out_of_range("unknown cell format");
    return formats_[std::size_t(i)];
}

void TXlsWorkbook::CheckCell(int row, int column, int format) const
{
    if (row < 1 || row > kXlsMaxRows || column < 1 || column > kXlsMaxColumns)
        throw std::out_of_range("cell outside the worksheet");
    // Called for its throw alone; the pattern it returns is dropped.
    FormatOf(format);
}

void TXlsWorkbook::SetCellText(int row, int column, const QString& text, int format)
{
    CheckCell(row, column, format);
    // Setting a cell again replaces it, whether it held text or a number. 32767 characters is the
    // most a cell can hold, and it also fits the 16-bit count in the string table.
    cells_[{row - 1, column - 1}] = TCell{true, text.left(32767), 0, format};
}

void TXlsWorkbook::SetCellNumber(int row, int column, double value, int format)
{
    CheckCell(row, column, format);
    cells_[{row - 1, column - 1}] = TCell{false, QString(), value, format};
}

bool TXlsWorkbook::HasCell(int row, int column) const { return cells_.count({row - 1, column - 1}) != 0; }

// Estimates the shown text for AutofitColumn rather than formatting the number. With "0.00",
// 12345.6 gives "12345", as its whole digits outgrow the pattern, while 7 gives "0.00".
QString TXlsWorkbook::CellDisplayText(int row, int column) const
{
    const auto it = cells_.find({row - 1, column - 1});
    if (it == cells_.end()) return {};
    const TCell& cell = it->second;
    if (cell.IsText) return cell.Text;
    QString pattern = FormatOf(cell.XF);
    if (pattern.isEmpty()) return QString::number(cell.Number, 'g', 10);
    // A number shows about as wide as its pattern; "am/pm" shows as two letters, quotes vanish.
    pattern.replace(QStringLiteral("am/pm"), QStringLiteral("AM"), Qt::CaseInsensitive);
    pattern.remove(QLatin1Char('"'));
    pattern = pattern.section(QLatin1Char(';'), 0, 0);
    pattern.remove(QRegularExpression(QStringLiteral("[\\[\\]\\\\]")));
    const QString digits = QString::number(std::trunc(std::fabs(cell.Number)), 'f', 0);
    return pattern.size() >= digits.size() ? pattern : digits;
}

void TXlsWorkbook::AddName(const QString& name, int sheet, const QString& formula)
{
    static const QRegularExpression area(QStringLiteral("^=\\$([A-Za-z]{1,2})\\$(\\d+):\\$([A-Za-z]{1,2})\\$(\\d+)$"));
    const auto m = area.match(formula);
    if (name.isEmpty() || name.size() > 255 || !m.hasMatch() || sheet != 1)
        throw std::invalid_argument("defined name or range not valid");
    for (const TName& n : names_)
        if (n.Sheet == sheet && n.Name.compare(name, Qt::CaseInsensitive) == 0)
            throw std::invalid_argument("defined name given twice");
    // "=$B$3:$C$10" becomes rows 2 to 9 and columns 1 to 2. A row number too large for an int is
    // read by toInt as 0, turns into -1 and so fails the range check below.
    TName n{name, sheet, m.captured(2).toInt() - 1, m.captured(4).toInt() - 1,
            ParseColumnLetters(m.captured(1)) - 1, ParseColumnLetters(m.captured(3)) - 1};
    if (n.FirstRow < 0 || n.LastRow >= kXlsMaxRows || n.LastRow < n.FirstRow || n.FirstColumn < 0 ||
        n.LastColumn >= kXlsMaxColumns || n.LastColumn < n.FirstColumn)
        throw std::invalid_argument("defined name range outside the worksheet");
    names_.push_back(n);
}

void TXlsWorkbook::SetColumnWidth(int column, double characters)
{
    if (column < 1 || column > kXlsMaxColumns) throw std::out_of_range("column outside the worksheet");
    // The upper limit also keeps the stored width within 16 bits: 255 * 256 = 65280.
    widths_[column - 1] = std::clamp(characters, 0.0, 255.0);
}

// One character is added as margin before scaling: a longest text of 10 with factor 1.1 gives
// 12.1. A column with no cells, or with empty texts alone, keeps its width.
void TXlsWorkbook::AutofitColumn(int column, double factor)
{
    qsizetype longest = 0;
    for (const auto& [key, cell] : cells_)
        if (key.second == column - 1) longest = std::max(longest, CellDisplayText(key.first + 1, column).size());
    if (longest > 0) SetColumnWidth(column, double(longest + 1) * factor);
}

double TXlsWorkbook::ColumnWidth(int column) const
{
    const auto it = widths_.find(column - 1);
    return it == widths_.end() ? 8.43 : it->second;
}

// Writes the workbook-wide records and refills strings with the distinct cell texts. The sheet
// offset takes four bytes whatever its value, which WorkbookStream relies on when it measures the
// result.
QByteArray TXlsWorkbook::GlobalsStream(std::uint32_t sheetOffset, std::vector<QString>& strings) const
{
    QByteArray s;
    Record(s, rtBOF, BOFBody(0x0005));
    QByteArray b;
    Put16(b, 1200); // UTF-16
    Record(s, rtCodepage, b);
    b.clear();
    for (unsigned v : {0u, 0u, 0x4000u, 0x2000u, 0x38u, 0u, 0u, 1u, 0x258u}) Put16(b, v);
    Record(s, rtWindow1, b);
    for (int i = 0; i < kFontCount; ++i) {
        b.clear();
        for (unsigned v : {200u, 0u, 0x7FFFu, 400u, 0u}) Put16(b, v);
        Put32(b, 0);
        PutString8(b, QStringLiteral("Arial"));
        Record(s, rtFont, b);
    }
    // Entry 0 is General, built in as format 0, and needs no record. Custom numbers start at 164,
    // so formats_[1] is format 164 here and in its XF below.
    for (std::size_t i = 1; i < formats_.size(); ++i) {
        b.clear();
        Put16(b, unsigned(kFirstCustomFormat + i - 1));
        PutString16(b, formats_[i]);
        Record(s, rtFormat, b);
    }
    for (int i = 0; i < kFirstCellXF; ++i) Record(s, rtXF, XFBody(i >= 1 && i <= 4 ? 1 : 0, 0, true, i == 0 ? 0 : 0xF4));
    // These follow the 15 style XFs directly, so formats_[i] lands on XF 15 + i, the index
    // AddFormat handed out. An XF added or dropped before them would shift the format of the
    // cells.
    for (std::size_t i = 0; i < formats_.size(); ++i)
        Record(s, rtXF, XFBody(0, i == 0 ? 0 : unsigned(kFirstCustomFormat + i - 1), false, i == 0 ? 0 : 0x04));
    b.clear();
    Put16(b, 0x8000); // built-in style "Normal" on XF 0
    Put8(b, 0);
    Put8(b, 0xFF);
    Record(s, rtStyle, b);
    b.clear();
    Put32(b, sheetOffset);
    Put16(b, 0); // visible worksheet
    PutString8(b, SheetName.left(31));
    Record(s, rtBoundSheet, b);
    // The area token in a name points to a sheet through EXTERNSHEET, which in turn points to
    // SUPBOOK; both have to precede the names. Without names neither is written.
    if (!names_.empty()) {
        b.clear();
        Put16(b, 1); // this workbook, one sheet
        Put16(b, 0x0401);
        Record(s, rtSupBook, b);
        b.clear();
        for (unsigned v : {1u, 0u, 0u, 0u}) Put16(b, v);
        Record(s, rtExternSheet, b);
        for (const TName& n : names_) {
            QByteArray formula;
            Put8(formula, ptgArea3d);
            // The leading 0 is the EXTERNSHEET entry written above. Columns stay below 256, so the
            // relative-reference flags in their upper bits are zero and the area is absolute. The
            // token takes 11 bytes.
            for (int v : {0, n.FirstRow, n.LastRow, n.FirstColumn, n.LastColumn}) Put16(formula, unsigned(v));
            b.clear();
            Put16(b, 0);
            Put8(b, 0);
            // AddName refuses names over 255 characters, so the count fits its byte. Count and
            // flags lie apart in this record, which is why PutString8 does not serve here.
            Put8(b, unsigned(n.Name.size()));
            Put16(b, unsigned(formula.size()));
            Put16(b, 0);
            Put16(b, unsigned(n.Sheet)); // sheet-scoped
            Put32(b, 0);
            Put8(b, 1);
            PutChars(b, n.Name);
            b.append(formula);
            Record(s, rtName, b);
        }
    }
    std::uint32_t total = 0;
    // WorkbookStream passes the same list twice, so the first pass's texts must go.
    strings.clear();
    std::map<QString, std::uint32_t> seen;
    for (const auto& [key, cell] : cells_) {
        if (!cell.IsText) continue;
        // Counts text cells with their repeats, while strings takes each text once: "a", "b", "a"
        // give a total of 3 and two strings.
        ++total;
        if (seen.emplace(cell.Text, std::uint32_t(strings.size())).second) strings.push_back(cell.Text);
    }
    WriteSST(s, strings, total);
    Record(s, rtEOF, {});
    return s;
}

// Writes the worksheet's records. The strings must come from GlobalsStream for the same cells,
// otherwise index.at throws for a text it does not find.
QByteArray TXlsWorkbook::SheetStream(const std::vector<QString>& strings) const
{
    std::map<QString, std::uint32_t> index;
    for (std::size_t i = 0; i < strings.size(); ++i) index.emplace(strings[i], std::uint32_t(i));
    QByteArray s;
    Record(s, rtBOF, BOFBody(0x0010));
    QByteArray b;
    // The end values are written plus one, so an empty sheet gets the empty range 0 to 0.
    int firstRow = 0, lastRow = -1, firstColumn = 0, lastColumn = -1;
    if (!cells_.empty()) {
        // The map is ordered by row first, so its ends give the row range; the columns need the
        // full pass.
        firstRow = cells_.begin()->first.first;
        lastRow = cells_.rbegin()->first.first;
        firstColumn = kXlsMaxColumns;
        for (const auto& [key, cell] : cells_) {
            firstColumn = std::min(firstColumn, key.second);
            lastColumn = std::max(lastColumn, key.second);
        }
    }
    Put32(b, std::uint32_t(firstRow));
    Put32(b, std::uint32_t(lastRow + 1));
    Put16(b, unsigned(firstColumn));
    Put16(b, unsigned(lastColumn + 1));
    Put16(b, 0);
    Record(s, rtDimensions, b);
    for (const auto& [column, width] : widths_) {
        b.clear();
        Put16(b, unsigned(column));
        Put16(b, unsigned(column));
        // Widths are stored in 1/256 of a character: 8.43 becomes 2158.
        Put16(b, unsigned(std::lround(width * 256)));
        Put16(b, unsigned(kFirstCellXF));
        Put16(b, 0x0002); // width set by the user, not the default
        Put16(b, 0);
        Record(s, rtColInfo, b);
    }
    // The map's order puts the cells out row by row with rising columns.
    for (const auto& [key, cell] : cells_) {
        b.clear();
        Put16(b, unsigned(key.first));
        Put16(b, unsigned(key.second));
        Put16(b, unsigned(cell.XF));
        if (cell.IsText) {
            Put32(b, index.at(cell.Text));
            Record(s, rtLabelSST, b);
        } else {
            PutDouble(b, cell.Number);
            Record(s, rtNumber, b);
        }
    }
    b.clear();
    Put16(b, 0x06B6); // gridlines, headers, zeros, first sheet selected
    Put16(b, 0);
    Put16(b, 0);
    Put32(b, 0x40);
    Put16(b, 0);
    Put16(b, 0);
    Put32(b, 0);
    Record(s, rtWindow2, b);
    Record(s, rtEOF, {});
    return s;
}

// The sheet's offset equals the length of the globals that contain it. The first pass writes 0
// there and serves to measure; the second has the same length, so the appended sheet starts
// exactly at the offset given.
QByteArray TXlsWorkbook::WorkbookStream() const
{
    std::vector<QString> strings;
    const QByteArray sizing = GlobalsStream(0, strings);
    QByteArray stream = GlobalsStream(std::uint32_t(sizing.size()), strings);
    stream.append(SheetStream(strings));
    return stream;
}

QByteArray TXlsWorkbook::SaveToBytes() const { return CompoundFileWithStream(QStringLiteral("Workbook"), WorkbookStream()); }

// A std::runtime_error from building the compound file passes through to the caller; the result
// and the error text concern the writing of the file.
bool TXlsWorkbook::SaveToFile(const QString& path, QString& error) const
{
    return SaveFileAtomically(path, SaveToBytes(), &error);
}

} // namespace kvw
