#include "shell/EventLogViewerModel.h"

#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

// 2026-03-04 05:06:07 as "%15.9f" days.
const QString kStamp = QStringLiteral("46085.212581019");

// Runs each line through EventLineCells, including lines too short to hold every part.
TEST(EventLogViewerModel, LineCells)
{
    struct Case {
        QString line;
        bool shown;
        QChar kind;
        QString text;
    };
    // The edges are the stamp's 15 characters and the text's length. With 14 characters the line
    // is not shown; with exactly 15 it is, with a blank kind and no text; a text of 2000
    // characters is cut to 1024.
    const Case cases[] = {
        {kStamp + QStringLiteral("vLogger started: J1;Sample Period,1m;User,fred;"), true, u'v',
         QStringLiteral("Logger started: J1 ...")},
        {kStamp + QStringLiteral("EPlain text without fields"), true, u'E', QStringLiteral("Plain text without fields")},
        {kStamp + QStringLiteral(" "), true, u' ', QString()},
        {kStamp.left(14), false, QChar(), QString()},
        {kStamp, true, u' ', QString()},
        {kStamp + u'I' + QString(2000, u'x'), true, u'I', QString(1024, u'x')},
    };
    for (const Case& c : cases) {
        const TEventLineCells cells = EventLineCells(c.line);
        EXPECT_EQ(cells.shown, c.shown) << c.line.toStdString();
        // The other cells of a line that is not shown are left unchecked.
        if (!c.shown)
            continue;
        EXPECT_EQ(cells.kind, c.kind);
        EXPECT_EQ(cells.text, c.text);
        // The tolerance is one unit of the stamp's last decimal, about 0.09 milliseconds.
        EXPECT_NEAR(cells.time, 46085.212581019, 1e-9);
    }
}

TEST(EventLogViewerModel, DetailRowsSplitFieldsUnderATitleAndADateRow)
{
    // The date row is taken from the function itself, because its long date depends on the locale;
    // the checks at the end look just at the parts that do not.
    const QStringList date = EventDetailDateRow(46085.212581019);
    const QString line = kStamp + QStringLiteral("vLogger started: J1;Sample Period,1m;User,fred;");
    EXPECT_EQ(EventDetailRows(line, 7, 9),
              (QList<QStringList>{{QStringLiteral("Event Line 7")}, date, {QStringLiteral("Sample Period"), QStringLiteral("1m")},
                                  {QStringLiteral("User"), QStringLiteral("fred")}}));
    EXPECT_EQ(EventDetailRows(kStamp + QStringLiteral("Ejust text"), 1, 1),
              (QList<QStringList>{{QStringLiteral("Event Line 1")}, date}));
    EXPECT_EQ(EventDetailRows(QString(), 0, 0).first(), QStringList{QStringLiteral("---")});
    EXPECT_EQ(EventDetailRows(QString(), 5, 4).first(), QStringList{QStringLiteral("---")});
    ASSERT_EQ(date.size(), 3);
    EXPECT_EQ(date[0], QStringLiteral("Date"));
    EXPECT_EQ(date[2], QStringLiteral("05:06:07"));
    // The day with a space on each side is found whatever the order of the long date's parts.
    EXPECT_TRUE(date[1].contains(QStringLiteral(" 4 ")));
}

// Writers put values in as they are: a value keeps its commas and semicolons, and a message may
// list its parts with "; ". Only a semicolon that ends the text or starts "Name," separates.
TEST(EventLogViewerModel, ValuesAndMessagesKeepTheirCommasAndSemicolons)
{
    // One text with what the event column and the detail grid should make of it; empty fields mean
    // the detail grid has nothing below its date row.
    struct Case {
        QString text;
        QString shown;            // the event column
        QList<QStringList> fields;
    };
    // In "Message;;Result,a; b;" the first semicolon is followed by another one and not by a name,
    // so it stays in the message; the second starts "Result,"; the one in "a; b" belongs to the
    // value; the last ends the text. "Flag;Done;" has no comma after "Done", so just its last
    // semicolon separates and no field comes out.
    const Case cases[] = {
        {QStringLiteral("Logger stopped: S1;From,Sunday, 13 December 2026 03:56:30 (UTC+10:30);Samples,12;"),
         QStringLiteral("Logger stopped: S1 ..."),
         {{QStringLiteral("From"), QStringLiteral("Sunday, 13 December 2026 03:56:30 (UTC+10:30)")},
          {QStringLiteral("Samples"), QStringLiteral("12")}}},
        {QStringLiteral("Limits;Temperatur,-15,00 °C bis 40,00 °C;"), QStringLiteral("Limits ..."),
         {{QStringLiteral("Temperatur"), QStringLiteral("-15,00 °C bis 40,00 °C")}}},
        {QStringLiteral("Parameters written to logger S1 from \"Cold\": sample period 1m; start delay 0s; "
                        "Temperature -15,00 °C to 40,00 °C, alarm delay 0 samples"),
         QStringLiteral("Parameters written to logger S1 from \"Cold\": sample period 1m; start delay 0s; "
                        "Temperature -15,00 °C to 40,00 °C, alarm delay 0 samples"),
         {}},
        {QStringLiteral("KVX file saved to: /data/a;b.kvx;File,/data/a;b.kvx;User,fred;"),
         QStringLiteral("KVX file saved to: /data/a;b.kvx ..."),
         {{QStringLiteral("File"), QStringLiteral("/data/a;b.kvx")}, {QStringLiteral("User"), QStringLiteral("fred")}}},
        {QStringLiteral("Message;;Result,a; b;"), QStringLiteral("Message; ..."),
         {{QStringLiteral("Result"), QStringLiteral("a; b")}}},
        {QStringLiteral("Ended;"), QStringLiteral("Ended ..."), {}},
        {QStringLiteral("Flag;Done;"), QStringLiteral("Flag;Done ..."), {}},
    };
    for (const Case& c : cases) {
        const QString line = kStamp + u'v' + c.text;
        EXPECT_EQ(EventLineCells(line).text, c.shown) << c.text.toStdString();
        QList<QStringList> rows = EventDetailRows(line, 1, 1);
        // Drops the title and date rows, which the test above covers, to leave the fields alone.
        rows.remove(0, 2);
        EXPECT_EQ(rows, c.fields) << c.text.toStdString();
    }
}

TEST(EventLogViewerModel, NewEventsFollowTheTopOnlyWhenTheNewestWasShown)
{
    TEventLogViewState view;
    view.SetTotal(0);
    // Asked for while the log is still empty, this must hold for the first line to come: the top
    // goes to 1 and then to 2 as lines arrive.
    view.ShowNewestEvents();
    view.SetTotal(1);
    view.EventLogChanged();
    EXPECT_EQ(view.TopLine(), 1);
    view.SetTotal(2);
    view.EventLogChanged();
    EXPECT_EQ(view.TopLine(), 2);

    view.SetTotal(20000);
    view.ShowNewestEvents();
    view.SetVisibleRows(10);
    view.PageDown();
    EXPECT_EQ(view.TopLine(), 19990);
    view.SetTotal(20001);
    view.EventLogChanged();
    EXPECT_EQ(view.TopLine(), 19990);
}

// From 25 the top goes to 15, 5 and then 1, where a full page would have given -5. Paging up from
// there gives 11 and not 15, as it counts from the stopped position.
TEST(EventLogViewerModel, PagingStopsAtBothEnds)
{
    TEventLogViewState view;
    view.SetVisibleRows(10);
    view.SetTotal(25);
    view.ShowNewestEvents();
    view.PageUp();
    EXPECT_EQ(view.TopLine(), 25);
    view.PageDown();
    view.PageDown();
    EXPECT_EQ(view.TopLine(), 5);
    view.PageDown();
    EXPECT_EQ(view.TopLine(), 1);
    view.PageDown();
    EXPECT_EQ(view.TopLine(), 1);
    view.PageUp();
    EXPECT_EQ(view.TopLine(), 11);
}

TEST(EventLogViewerModel, ScrollPositionOneIsTheNewestLine)
{
    TEventLogViewState view;
    view.SetTotal(100);
    view.ShowNewestEvents();
    EXPECT_EQ(view.ScrollPosition(), 1);
    view.ScrollTo(100);
    EXPECT_EQ(view.TopLine(), 1);
    EXPECT_EQ(view.ScrollMaximum(), 100);
    view.SetTotal(1);
    // A single line gives a maximum of 2 and not 1, so the maximum is not simply the total.
    EXPECT_EQ(view.ScrollMaximum(), 2);
}

// The selection moves down through the rows until it reaches the last visible row but one, here
// row 3 of 4; from there it stays in its row and the view scrolls under it.
TEST(EventLogViewerModel, WheelMovesTheSelectionThenTheView)
{
    TEventLogViewState view;
    view.SetVisibleRows(4);
    view.SetTotal(10);
    view.ShowNewestEvents();
    view.MoveUpOneLine();  // newest on top already
    EXPECT_EQ(view.TopLine(), 10);
    EXPECT_EQ(view.SelectedRow(), 1);
    view.MoveDownOneLine();
    view.MoveDownOneLine();
    EXPECT_EQ(view.SelectedRow(), 3);
    EXPECT_EQ(view.TopLine(), 10);
    view.MoveDownOneLine();  // from the last visible row but one the view scrolls
    EXPECT_EQ(view.SelectedRow(), 3);
    EXPECT_EQ(view.TopLine(), 9);
    EXPECT_EQ(view.SelectedLine(), 7);
    view.SetTopLine(4);
    view.MoveDownOneLine();
    EXPECT_EQ(view.SelectedLine(), 1);
    view.MoveDownOneLine();  // line 1 is the oldest
    EXPECT_EQ(view.SelectedLine(), 1);
    // Away from the first row, moving up changes the selected row.
    view.SetSelectedRow(2);
    view.MoveUpOneLine();
    EXPECT_EQ(view.SelectedRow(), 1);
}

}  // namespace
}  // namespace kvw
