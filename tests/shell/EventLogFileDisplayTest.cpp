/*
 * Drives the event log viewer through a real log in a temporary folder and checks what its grids,
 * scroll bar, hint and entry window then show. An event is written to the log, the display hears
 * of it and repaints, and the tests read the result back as cell text, detail rows or view state.
 * Grid row 0 holds the headings and row 1 the line at the top of the view, with older lines below
 * it. The display works on a log it does not own, so each test lets go of the log in the display
 * before closing it.
 */
#include "shell/EventLogFileDisplay.h"
#include "shell/EventLogEntryView.h"

#include "foundation/EventLogFile.h"
#include "foundation/KVWEventLog.h"

#include "support/QStringPrinter.h"
#include "support/ScopedLocale.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolTip>
#include <QFile>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace kvw {
namespace {

// A log of small files in a temporary folder, its clock fixed at 2026-03-04 05:06:07.
class EventLogFileDisplayTest : public testing::Test {
protected:
    // The log must exist before the display, which is given a plain pointer to it. The page gets
    // its size and is shown before the newest events are asked for, so the number of visible rows
    // comes from a real layout.
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // The fixed clock makes every time stamp predictable: the fraction 0.212581019 of a day is
        // 18367 seconds, which is 05:06:07.
        Log = OpenEventLogFile(Dir.path(), QStringLiteral("KVW Event Log "), 10, false,
                               [] { return 46085.212581019; });
        ASSERT_TRUE(Log);
        Page.resize(500, 600);
        Display = CreateEventLogFileDisplay(Log.get(), &Page);
        Page.show();
        Display->SetDetailHeight(192);
        Display->ShowNewestEvents();
    }

    // The display is detached first because it outlives the log here: Page and its display go with
    // the fixture, after this method has closed the log.
    void TearDown() override
    {
        Display->SetEventLogFile(nullptr);
        CloseEventLogFile(Log);
    }

    // Numbering runs on across calls, so Write(25) followed by Write(1) ends with "Event 26". Each
    // text carries one field, which is why the grid shows it cut to "Event 25 ...".
    void Write(int count)
    {
        for (int i = 0; i < count; ++i)
            Log->WriteOK(QStringLiteral("Event %1;Field,%1;").arg(++Written));
    }

    // Clicks an event row as the user does; its fields fill the detail grid.
    QList<QStringList> FieldsOfRow(int row)
    {
        // Row 0 is the heading, so row 1 starts one row height down; the 5 extra pixels put the
        // click inside the row and not on its edge.
        QTest::mouseClick(Display->EventGrid(), Qt::LeftButton, {},
                          QPoint(100, row * TEventLogFileDisplay::kEventRowHeight + 5));
        QList<QStringList> rows = Display->DetailRows();
        rows.remove(0, 2);  // title and date
        // Empty rows after the last field are dropped so that callers can compare with exactly the
        // fields they expect; an empty row between fields would stay and fail the comparison.
        while (!rows.isEmpty() && rows.last().isEmpty())
            rows.removeLast();
        return rows;
    }

    // The date and time cells are painted wide enough for their text.
    void ExpectDateAndTimeWhole(int row)
    {
        // Measured with the grid's own font, so the check holds whatever font the machine has. The
        // 4 pixels on top are room beside the text.
        const QFontMetrics metrics = Display->EventGrid()->fontMetrics();
        for (int column : {0, 1})
            EXPECT_GE(Display->ShownColumnWidth(column),
                      metrics.horizontalAdvance(Display->EventCellText(row, column)) + 4)
                << Display->EventCellText(row, column).toStdString();
    }

    // Sends a key release with no press before it, since the grid acts on the release. sendEvent
    // returns after the event is handled, so the caller can check the view on its next line, and
    // the event can live on the stack.
    void Release(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(Display->EventGrid(), &event);
    }

    // Members are destroyed in reverse order, so the folder is removed last, after the page and
    // the log that use it.
    QTemporaryDir Dir;
    std::unique_ptr<TEventLogFile> Log;
    QWidget Page;
    // Made in SetUp with Page as its parent; the fixture does not delete it itself.
    TEventLogFileDisplay* Display = nullptr;
    // Events written so far by Write, kept here so that no two of its events in a test share a
    // number.
    int Written = 0;
};

// An empty view still has its heading row; the notice takes the place of the first event in row 1
// and the rows below it stay blank.
TEST_F(EventLogFileDisplayTest, EmptyLogSaysSoAndHasNoDetail)
{
    Display->SetEventLogFile(nullptr);  // a log always starts its file with a line of its own
    Display->ShowNewestEvents();
    EXPECT_EQ(Display->EventCellText(0, 3), QStringLiteral("Event"));
    EXPECT_EQ(Display->EventCellText(1, 3), QStringLiteral("No events logged."));
    EXPECT_EQ(Display->EventCellText(2, 3), QString());
    EXPECT_EQ(Display->DetailRows().first(), QStringList{QStringLiteral("---")});
}

TEST_F(EventLogFileDisplayTest, NewestEventOnTopFollowsUntilTheUserScrolls)
{
    const test::ScopedLocale english(QLocale::c());  // the date column follows the locale's short date
    Write(25);
    const int64_t total = Log->GetTotalLines();  // the event lines and each file's first line
    // Lines are numbered from 1, the oldest, so the newest line's number equals the total.
    EXPECT_EQ(Display->ViewState().TopLine(), total);
    EXPECT_EQ(Display->EventCellText(1, 3), QStringLiteral("Event 25 ..."));
    EXPECT_EQ(Display->EventCellText(2, 3), QStringLiteral("Event 24 ..."));
    EXPECT_EQ(Display->EventCellText(1, 2), QStringLiteral("v"));
    EXPECT_EQ(Display->EventCellText(1, 0), QStringLiteral("04/03/26"));
    EXPECT_EQ(Display->EventCellText(1, 1), QStringLiteral("05:06:07"));
    const QList<QStringList> detail = Display->DetailRows();
    ASSERT_GE(detail.size(), 3);
    EXPECT_EQ(detail[0], QStringList{QStringLiteral("Event Line %1").arg(total)});
    EXPECT_EQ(detail[1].value(0), QStringLiteral("Date"));
    EXPECT_EQ(detail[2], (QStringList{QStringLiteral("Field"), QStringLiteral("25")}));
    // The scroll bar counts the other way from the line numbers: position 1 is the newest line,
    // and the position is total - top line + 1.
    EXPECT_EQ(Display->ScrollBar()->value(), 1);

    Release(Qt::Key_PageUp);  // already the newest
    EXPECT_EQ(Display->ViewState().TopLine(), total);
    Release(Qt::Key_PageDown, Qt::ShiftModifier);  // nothing while Shift is held
    EXPECT_EQ(Display->ViewState().TopLine(), total);
    Release(Qt::Key_PageDown);
    const int64_t scrolled = Display->ViewState().TopLine();
    // Paging down goes to older events, so the top line number falls by the count of visible rows.
    EXPECT_EQ(scrolled, total - Display->ViewState().VisibleRows());
    // With the newest line scrolled out of the top row, a new event must not move what the user is
    // reading.
    Write(1);
    EXPECT_EQ(Display->ViewState().TopLine(), scrolled);
    for (int i = 0; i < 5; ++i)
        Release(Qt::Key_PageDown);
    EXPECT_EQ(Display->ViewState().TopLine(), 1);
    // The total is read again because the event written above made the earlier value one too
    // small.
    EXPECT_EQ(Display->ScrollBar()->value(), Log->GetTotalLines());
}

TEST_F(EventLogFileDisplayTest, ScrollBarMovesTheTopLine)
{
    Write(30);
    const int64_t total = Log->GetTotalLines();
    // Position 11 is ten lines back from the newest, hence total - 10 in row 1 and total - 11 in
    // row 2.
    Display->ScrollBar()->setValue(11);
    EXPECT_EQ(Display->ViewState().TopLine(), total - 10);
    // The expected text is taken from the log line itself, as the line at this place may be a
    // file's first line and not one of the numbered events.
    EXPECT_EQ(Display->EventCellText(1, 3), EventLineCells(Log->GetLine(total - 10)).text);
    EXPECT_EQ(Display->EventCellText(2, 3), EventLineCells(Log->GetLine(total - 11)).text);
}

TEST_F(EventLogFileDisplayTest, ColumnWidthsAsSettingsText)
{
    // The "x" is not a number, so that column stays at 48 while the widths on either side of it
    // are taken.
    Display->SetEventColWidths(QStringLiteral("60 x 30"));
    EXPECT_TRUE(Display->GetEventColWidths().startsWith(QStringLiteral("60 48 30 ")));
    // Settings text with fewer widths than columns changes the leading columns; the others keep
    // theirs. The text read back lists every column, with no separator left at the end.
    Display->SetDetailColWidths(QStringLiteral("90 80"));
    EXPECT_TRUE(Display->GetDetailColWidths().startsWith(QStringLiteral("90 80 100 72 100")));
    EXPECT_EQ(Display->GetDetailColWidths().split(u' ').size(), TEventLogFileDisplay::kDetailColumns);
}

// Events written through the program's writers come back whole in the viewer: a German limit
// and an English long date keep their commas, a message listing its parts with "; " stays one
// message; the date and time columns show their whole text even from narrow saved widths.
TEST_F(EventLogFileDisplayTest, EventsWithCommasAndSemicolonsShowWhole)
{
    const test::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    // The program's writers now hold a plain pointer to the fixture's log, which is cleared at the
    // end of the test. Keep to EXPECT in between: a failed ASSERT would return early and leave the
    // pointer set after TearDown closes the log.
    SetProgramEventLog(Log.get());
    Display->SetEventColWidths(QStringLiteral("30 30 23 64"));
    const QString limits = QStringLiteral("-15,00 °C bis 40,00 °C");
    const QString from = QStringLiteral("Sunday, 13 December 2026 03:56:30 (UTC+10:30)");
    const QString parameters = QStringLiteral("Parameters written to logger S1234567 from \"Cold chain\": sample "
                                              "period 10m; start delay 00:00:00; Temperature -15,00 °C to "
                                              "40,00 °C, alarm delay 3 samples");
    // A name ends at its first comma and the rest is the value, so "From,Sunday, 13 December ..."
    // gives the name "From" and a value that keeps its own comma.
    EventLogOK(QStringLiteral("Logger stopped: S1234567;Temperatur,%1;From,%2;User,fred;").arg(limits, from));
    EXPECT_EQ(Display->EventCellText(1, 3), QStringLiteral("Logger stopped: S1234567 ..."));
    EXPECT_EQ(Display->EventCellText(1, 0), QStringLiteral("04.03.26"));
    EXPECT_EQ(Display->EventCellText(1, 1), QStringLiteral("05:06:07"));
    EXPECT_EQ(FieldsOfRow(1), (QList<QStringList>{{QStringLiteral("Temperatur"), limits},
                                                  {QStringLiteral("From"), from},
                                                  {QStringLiteral("User"), QStringLiteral("fred")}}));
    ExpectDateAndTimeWhole(1);
    EXPECT_GE(Display->DetailGrid()->columnWidth(1),
              Display->DetailGrid()->fontMetrics().horizontalAdvance(QStringLiteral(" ") + from));

    // The new event takes row 1 and pushes the earlier one to row 2, where its fields must still
    // be found.
    EventLogInfo(parameters);
    EXPECT_EQ(Display->EventCellText(1, 3), parameters);
    EXPECT_EQ(FieldsOfRow(1), QList<QStringList>{});
    EXPECT_EQ(Display->EventCellText(2, 3), QStringLiteral("Logger stopped: S1234567 ..."));
    EXPECT_EQ(FieldsOfRow(2).value(0), (QStringList{QStringLiteral("Temperatur"), limits}));
    Display->EventGrid()->grab().save(test::ArtefactPath(QStringLiteral("shell-event-log-grid.png")));
    Page.grab().save(test::ArtefactPath(QStringLiteral("shell-event-log-whole-values.png")));
    SetProgramEventLog(nullptr);
}

// A message longer than the pane (a settings-changed line of about 640 characters) is read whole:
// its hint wraps it on the screen, and a double-click or Enter shows the event in a window of its
// own, which follows the selection.
TEST_F(EventLogFileDisplayTest, ALongEventIsReadWholeInItsHintAndItsOwnWindow)
{
    const test::ScopedLocale english(QLocale::c());
    QStringList changes;
    for (const char* setting : {"sample period", "start delay", "Temperature upper limit", "Temperature lower limit",
                                "Temperature alarm delay", "Humidity upper limit", "Humidity lower limit",
                                "Humidity alarm delay", "user data line 1", "user data line 2", "user data line 3"})
        changes << QStringLiteral("%1 from 1m 0s (0.00 \u00b0C) to 2m 30s (40.00 \u00b0C)").arg(QLatin1String(setting));
    const QString message = QStringLiteral("Settings changed in logger ?1400023: ") + changes.join(QStringLiteral("; "));
    ASSERT_GT(message.size(), 600);
    Log->WriteOK(QStringLiteral("Logger stopped: S1;File,/data/trip 7.kvx;User,fred;"));
    Log->WriteOK(message);
    // Taken right after the write, so this is the long message's line number, shown in the window
    // title later.
    const int64_t longLine = Log->GetTotalLines();
    EXPECT_EQ(Display->EventCellText(1, 3), message);
    // The event column takes what the first three columns leave of the grid's width.
    const int cellWidth = Display->EventGrid()->width() - Display->ShownColumnWidth(0) - Display->ShownColumnWidth(1) -
                          Display->ShownColumnWidth(2);
    ASSERT_GT(Display->EventGrid()->fontMetrics().horizontalAdvance(message), 2 * cellWidth) << "cut at the edge";
    EXPECT_EQ(Display->EventCellHint(1), message);
    EXPECT_EQ(Display->EventCellHint(2), QStringLiteral("Logger stopped: S1;File,/data/trip 7.kvx;User,fred;"))
        << "fields cut off by \" ...\"";

    // A point in the middle of the event column in row 1, used for both the hint and the
    // double-click.
    const QPoint inCell(Display->EventGrid()->width() - cellWidth / 2, TEventLogFileDisplay::kEventRowHeight + 5);
    // Sent straight to the grid, so the test does not wait for the mouse to rest over the cell.
    QHelpEvent help(QEvent::ToolTip, inCell, Display->EventGrid()->mapToGlobal(inCell));
    QApplication::sendEvent(Display->EventGrid(), &help);
    ASSERT_TRUE(QToolTip::isVisible());
    // Qt wraps a tip by itself when its text is rich text, so the message is looked for in its
    // HTML-escaped form.
    EXPECT_TRUE(QToolTip::text().contains(message.toHtmlEscaped())) << QToolTip::text().toStdString();
    // Qt gives no public access to the tip's widget, so it is picked out of the top-level windows
    // by the object name Qt gives it; that widget is a QLabel, which the cast relies on.
    for (QWidget* tip : QApplication::topLevelWidgets()) {
        if (tip->objectName() != QStringLiteral("qtooltip_label") || !tip->isVisible())
            continue;
        EXPECT_TRUE(static_cast<QLabel*>(tip)->wordWrap());
        EXPECT_LE(tip->width(), tip->screen()->geometry().width()) << "the tip fits on the screen";
        tip->grab().save(test::ArtefactPath(QStringLiteral("shell-event-log-long-hint.png")));
    }
    QToolTip::hideText();

    QTest::mouseDClick(Display->EventGrid(), Qt::LeftButton, {}, inCell);
    TEventLogEntryView* view = Display->EntryView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Event Line %1").arg(longLine));
    EXPECT_EQ(view->Text(), QStringLiteral("Wed 4 Mar 2026 05:06:07  Success\n\n") + message);
    // Lets the shown window finish its layout, without which the line count below would not
    // reflect its width.
    QCoreApplication::processEvents();
    // Block 0 is the date line and block 1 the empty line, so the message is block 2.
    const QTextLayout* wrapped = view->TextBox()->document()->findBlockByNumber(2).layout();
    EXPECT_GT(wrapped->lineCount(), 2) << "the message wraps within the window";
    view->grab().save(test::ArtefactPath(QStringLiteral("shell-event-log-entry-view.png")));

    // Down selects the next older event, in row 2, and the open window changes to it without being
    // opened again.
    Release(Qt::Key_Down);
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Event Line %1").arg(longLine - 1));
    EXPECT_EQ(view->Text(), QStringLiteral("Wed 4 Mar 2026 05:06:07  Success\n\nLogger stopped: S1\n\n"
                                           "File: /data/trip 7.kvx\nUser: fred"));
    // Closing must only hide the window: the same pointer is used again once Enter has brought it
    // back.
    view->close();
    Release(Qt::Key_Return);
    EXPECT_TRUE(view->isVisible());
    Page.grab().save(test::ArtefactPath(QStringLiteral("shell-event-log-long-event.png")));
}

// A file an earlier version wrote (Windows-1252 text, time stamps with a decimal comma) is read
// with the new lines after it, its fields whole.
TEST(EventLogFileDisplayOldFiles, AnOlderFileIsReadWithItsFieldsWhole)
{
    const test::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile old(dir.filePath(QStringLiteral("KVW Event Log 260301080000.log")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The literal is split after \xB0, the degree sign in Windows-1252, because the C behind it is
    // a hex digit and would be read as part of the escape. The stamps are 08:00 and 08:10 on 1
    // March 2026.
    old.write("46082,333333333ILogger samples read: S7;Samples,12;Limits,-15,00 \xB0" "C to 40,00 \xB0" "C;\r\n"
              "46082,340277778vKVX file saved to: C:\\Data\\trip.kvx;File,C:\\Data\\trip.kvx;\r\n");
    old.close();
    std::unique_ptr<TEventLogFile> log =
        OpenEventLogFile(dir.path(), QStringLiteral("KVW Event Log "), 10, false, [] { return 46085.212581019; });
    ASSERT_EQ(log->GetTotalLines(), 2);
    QWidget page;
    page.resize(500, 600);
    TEventLogFileDisplay* display = CreateEventLogFileDisplay(log.get(), &page);
    page.show();
    log->WriteOK(QStringLiteral("Settings saved;Path,/home/fred/.config;"));
    EXPECT_EQ(display->EventCellText(1, 3), QStringLiteral("Settings saved ..."));
    EXPECT_EQ(display->EventCellText(3, 3), QStringLiteral("Logger samples read: S7 ..."));
    EXPECT_EQ(display->EventCellText(3, 0), QStringLiteral("01/03/26"));
    EXPECT_EQ(display->EventCellText(3, 1), QStringLiteral("08:00:00"));
    EXPECT_EQ(display->EventCellText(2, 1), QStringLiteral("08:10:00"));
    QTest::mouseClick(display->EventGrid(), Qt::LeftButton, {}, QPoint(100, 3 * TEventLogFileDisplay::kEventRowHeight + 5));
    const QList<QStringList> rows = display->DetailRows();
    ASSERT_GE(rows.size(), 4);
    EXPECT_EQ(rows[2], (QStringList{QStringLiteral("Samples"), QStringLiteral("12")}));
    // The first comma ends the name "Limits"; the decimal commas stay in the value, and the single
    // byte has become a proper degree sign.
    EXPECT_EQ(rows[3], (QStringList{QStringLiteral("Limits"), QStringLiteral("-15,00 °C to 40,00 °C")}));
    // Same order as in the fixture's TearDown: the display lets go of the log before it is closed.
    display->SetEventLogFile(nullptr);
    CloseEventLogFile(log);
}

}  // namespace
}  // namespace kvw
