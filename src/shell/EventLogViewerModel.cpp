/*
 * Turns stored event log lines into the cells, detail rows and plain text that the viewer shows,
 * and keeps its scroll position. A line is cut by position into time, kind and text. The grid
 * cell, the detail rows and the full entry text all find fields through the same separator test,
 * so they agree on where a field starts. The scroll state works on line numbers alone and never
 * reads a line.
 */
#include "shell/EventLogViewerModel.h"

#include "foundation/DateTimeValue.h"
#include "foundation/EventLogFile.h"

#include <QLocale>

#include <algorithm>

namespace kvw {

namespace {

// The time fills indexes 0 to 14, the kind is the character at index 15 and the text starts at 16.
constexpr int kTimeWidth = 15;
constexpr int kMaxEventText = 1024;
constexpr int kMaxFieldName = 40;

bool FieldNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u' ' || c == u'_' || c == u'-' || c == u'.' || c == u'/' || c == u'(' ||
           c == u')';
}

// A semicolon separates when it ends the text or a field name and its comma follow it: writers
// never put a blank after a separating semicolon, and a name starts with a letter.
bool SeparatingSemicolon(const QString& text, qsizetype at)
{
    const qsizetype start = at + 1;
    if (start >= text.size())
        return true;
    if (!text.at(start).isLetter())
        return false;
    // The window holds 40 name characters plus the comma, so a comma at start + 40 still counts
    // and a longer name does not.
    const qsizetype end = std::min<qsizetype>(text.size(), start + kMaxFieldName + 1);
    for (qsizetype i = start; i < end; ++i) {
        const QChar c = text.at(i);
        if (c == u',')
            return true;
        // In "a;b;Name,1" the first semicolon fails here, because another semicolon comes before
        // any comma; the second one separates.
        if (!FieldNameCharacter(c))
            return false;
    }
    return false;
}

qsizetype FirstSeparator(const QString& text, qsizetype from)
{
    for (qsizetype at = text.indexOf(u';', from); at >= 0; at = text.indexOf(u';', at + 1))
        if (SeparatingSemicolon(text, at))
            return at;
    return -1;
}

}  // namespace

QStringList EventTextParts(const QString& text)
{
    QStringList parts;
    qsizetype from = 0;
    for (qsizetype at = FirstSeparator(text, 0); at >= 0; at = FirstSeparator(text, from)) {
        parts << text.mid(from, at - from);
        from = at + 1;
    }
    // "Sale;Item,4;" gives "Sale" and "Item,4" with no empty part after the last semicolon. Empty
    // text still gives one empty part, so the result is never empty.
    if (from < text.size() || parts.isEmpty())
        parts << text.mid(from);
    return parts;
}

TEventLineCells EventLineCells(const QString& line)
{
    TEventLineCells cells;
    if (line.size() <= kTimeWidth - 1)
        return cells;
    cells.shown = true;
    cells.time = TEventLogFile::LineDateTime(line);
    // A line of exactly 15 characters has a time but no kind, so it gets a blank.
    cells.kind = line.size() > kTimeWidth ? line.at(kTimeWidth) : QChar(u' ');
    cells.whole = line.mid(kTimeWidth + 1);
    // Only the cell text is capped, which bounds the separator search for each row; the whole text
    // keeps its full length.
    const QString text = cells.whole.left(kMaxEventText);
    const qsizetype separator = FirstSeparator(text, 0);
    cells.text = separator >= 0 ? text.left(separator) + QStringLiteral(" ...") : text;
    return cells;
}

QStringList EventDetailDateRow(TDateTime time)
{
    const QDateTime when = DateTimeToQDateTime(time);
    const QLocale locale;
    const QString date = QStringLiteral("%1 %2 %3 %4")
                             .arg(locale.dayName(when.date().dayOfWeek(), QLocale::ShortFormat))
                             .arg(when.date().day())
                             .arg(locale.monthName(when.date().month(), QLocale::ShortFormat))
                             .arg(when.date().year(), 4, 10, QChar(u'0'));
    const QTime t = when.time();
    const QString clock = QStringLiteral("%1:%2:%3")
                              .arg(t.hour(), 2, 10, QChar(u'0'))
                              .arg(t.minute(), 2, 10, QChar(u'0'))
                              .arg(t.second(), 2, 10, QChar(u'0'));
    return {QStringLiteral("Date"), date, clock};
}

QList<QStringList> EventDetailRows(const QString& line, int64_t lineNumber, int64_t totalLines)
{
    QList<QStringList> rows;
    rows << QStringList{lineNumber < 1 || lineNumber > totalLines ? QStringLiteral("---")
                                                                  : QStringLiteral("Event Line %1").arg(lineNumber)};
    rows << EventDetailDateRow(TEventLogFile::LineDateTime(line));
    // The first part is time, kind and message, which the title row stands for.
    const QStringList parts = EventTextParts(line);
    // Only the first comma splits name from value: "Price,1,50" becomes "Price" and "1,50".
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& field = parts.at(i);
        const qsizetype comma = field.indexOf(u',');
        rows << (comma < 0 ? QStringList{field} : QStringList{field.left(comma), field.mid(comma + 1)});
    }
    return rows;
}

namespace {

// Codes are case-sensitive, and an unknown one gives an empty name, which the heading then leaves
// out.
QString KindName(QChar kind)
{
    switch (kind.unicode()) {
    case u'!': return QStringLiteral("Alert");
    case u'E': return QStringLiteral("Error");
    case u'I': return QStringLiteral("Information");
    case u'W': return QStringLiteral("Warning");
    case u'v': return QStringLiteral("Success");
    default: return {};
    }
}

}  // namespace

QString EventEntryText(const QString& line)
{
    if (line.size() <= kTimeWidth - 1)
        return line;
    const QStringList date = EventDetailDateRow(TEventLogFile::LineDateTime(line));
    QString heading = date.value(1) + QLatin1Char(' ') + date.value(2);
    if (const QString kind = KindName(line.size() > kTimeWidth ? line.at(kTimeWidth) : QChar()); !kind.isEmpty())
        heading += QStringLiteral("  ") + kind;
    const QStringList parts = EventTextParts(line.mid(kTimeWidth + 1));
    QStringList text{heading, QString(), parts.value(0)};
    if (parts.size() > 1)
        text << QString();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& field = parts.at(i);
        const qsizetype comma = field.indexOf(u',');
        text << (comma < 0 ? field : field.left(comma) + QStringLiteral(": ") + field.mid(comma + 1));
    }
    return text.join(QLatin1Char('\n'));
}

// Follows by one line per call, so it must run once for each line written. With the total going
// from 9 to 10, a top line of 9 moves to 10, while 7 stays for a reader of older lines.
void TEventLogViewState::EventLogChanged()
{
    if (FTopLine < 1)
        FTopLine = 1;
    if (FTopLine == FTotal - 1)
        ++FTopLine;  // the newest line was on top: keep it there
}

void TEventLogViewState::PageUp()
{
    if (FTopLine < FTotal)
        FTopLine = std::min(FTotal, FTopLine + FVisibleRows);
}

void TEventLogViewState::PageDown()
{
    // With 10 visible rows a top line of 12 goes to 2, and 10 goes to 1 rather than 0.
    if (FTopLine >= 2)
        FTopLine = FTopLine - FVisibleRows > 0 ? FTopLine - FVisibleRows : 1;
}

void TEventLogViewState::MoveUpOneLine()
{
    // Row 1 holds the newest visible line, so from there the view moves instead of the row. Either
    // way the selected line number rises by one.
    if (FSelectedRow <= 1) {
        if (FTopLine < FTotal)
            ++FTopLine;
    } else {
        --FSelectedRow;
    }
}

void TEventLogViewState::MoveDownOneLine()
{
    if (SelectedLine() <= 1)
        return;
    if (FSelectedRow >= FVisibleRows - 1)
        --FTopLine;  // the selection stays on its row and the view follows the older line
    else
        ++FSelectedRow;
}

}  // namespace kvw
