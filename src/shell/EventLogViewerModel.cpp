#include "shell/EventLogViewerModel.h"

#include "foundation/DateTimeValue.h"
#include "foundation/EventLogFile.h"

#include <QLocale>

#include <algorithm>

namespace kvw {

namespace {

constexpr int kTimeWidth = 15;
constexpr int kMaxEventText = 1024;

}  // namespace

TEventLineCells EventLineCells(const QString& line)
{
    TEventLineCells cells;
    if (line.size() <= kTimeWidth - 1)
        return cells;
    cells.shown = true;
    cells.time = TEventLogFile::LineDateTime(line);
    cells.kind = line.size() > kTimeWidth ? line.at(kTimeWidth) : QChar(u' ');
    QString text = line.mid(kTimeWidth + 1, kMaxEventText);
    const qsizetype semicolon = text.indexOf(u';');
    if (semicolon >= 0)
        text = text.left(semicolon) + QStringLiteral(" ...");
    cells.text = text;
    return cells;
}

QString EventDetailDateRow(TDateTime time)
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
    return QStringLiteral("Date,%1,%2").arg(date, clock);
}

QStringList EventDetailRows(const QString& line, int64_t lineNumber, int64_t totalLines)
{
    QStringList rows = line.split(u';');
    if (rows.size() > 1 && rows.last().isEmpty())
        rows.removeLast();  // the semicolon ends the last field
    rows.insert(1, EventDetailDateRow(TEventLogFile::LineDateTime(line)));
    rows[0] = lineNumber < 1 || lineNumber > totalLines ? QStringLiteral("---")
                                                         : QStringLiteral("Event Line %1").arg(lineNumber);
    return rows;
}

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
    if (FTopLine >= 2)
        FTopLine = FTopLine - FVisibleRows > 0 ? FTopLine - FVisibleRows : 1;
}

void TEventLogViewState::MoveUpOneLine()
{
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
