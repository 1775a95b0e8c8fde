/*
 * Checks the log frame, a text memo that numbers, stamps, trims, loads and saves its lines, and
 * the display that connects such a frame to the start-up log. Frame tests use the widget directly
 * and read its memo, panel and buttons. The start-up log tests first set a temporary folder and a
 * fixed clock, then reset and create the log, since its lines go through that shared state. They
 * undo both settings and reset the log again at the end, because the folder and the log would
 * otherwise outlast the test.
 */
#include "foundation/KVWStartupLog.h"
#include "foundation/ScriptedPresenter.h"
#include "foundation/ui/DebugLog.h"
#include "foundation/ui/KVWStartupLogDisplay.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kvw {
namespace {

// Month, day, hour, minute and second have one digit and the milliseconds two, so missing or wrong
// zero padding shows up in the expected texts.
const QDateTime kTime(QDate(2026, 3, 5), QTime(7, 8, 9, 12));

// Splits the memo into lines. Splitting an empty string would give one empty line, so an empty
// memo is returned as an empty list.
QStringList MemoLines(const TDebugLogFrame& frame)
{
    const QString text = frame.DebugLogMemo()->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

TEST(DebugLogFrame, TrimsToTheNewestKeepLinesAndCountsOn)
{
    TDebugLogFrame frame(QStringLiteral("Log"), QString(), 100, true, true, false);
    EXPECT_EQ(frame.KeepLines(), 90);
    for (int i = 1; i <= 100; ++i) frame.AddLine(QStringLiteral("line %1").arg(i));
    EXPECT_EQ(MemoLines(frame).size(), 100);  // trimming starts once the memo holds the maximum
    frame.AddLine(QStringLiteral("line 101"));
    const QStringList lines = MemoLines(frame);
    ASSERT_EQ(lines.size(), 91);
    EXPECT_EQ(lines.front(), QStringLiteral("line 11"));
    EXPECT_EQ(lines.back(), QStringLiteral("line 101"));
    EXPECT_EQ(frame.LineCounter(), 101);
    EXPECT_EQ(frame.LinesPanel()->text(), QLocale().toString(101) + QStringLiteral(" lines"));

    // While logging is switched off, both ways of adding a line leave the memo and the counter
    // alone.
    frame.EnableDebugLogCheckBox()->setChecked(false);
    frame.AddLine(QStringLiteral("ignored"));
    frame.AddTimedLine(QStringLiteral("ignored"));
    EXPECT_EQ(frame.LineCounter(), 101);
    EXPECT_EQ(MemoLines(frame).size(), 91);

    // Clearing also restarts the counter, as the "1 line" after the next addition shows.
    frame.Clear();
    EXPECT_EQ(frame.LinesPanel()->text(), QStringLiteral("no lines"));
    frame.EnableDebugLogCheckBox()->setChecked(true);
    frame.AddLine(QStringLiteral("one"));
    EXPECT_EQ(frame.LinesPanel()->text(), QStringLiteral("1 line"));
    frame.AddLine(QStringLiteral("two"));
    // The newest line stays even with a maximum of 1.
    frame.SetMaximumLines(1);  // trims at once
    EXPECT_EQ(MemoLines(frame), QStringList{QStringLiteral("two")});
}

// The letters "mm" mean the month in a date but the minutes after "hh:", so "hh:mm yy/m/d" gives
// "07:08 26/3/5"; "nn" stands for minutes. Text in single or double quotes is copied as it is. A
// bare "#" is the line counter, padded with spaces to six characters.
TEST(DebugLogFrame, TimePrefixesAndDatePatterns)
{
    struct Case {
        const char* pattern;
        const char* text;
    } const cases[] = {
        {"yyyy-mm-dd hh:nn:ss.zzz  ", "2026-03-05 07:08:09.012  "},
        {"d mmm yyyy hh-nn-sss", "5 Mar 2026 07-08-09"},
        {"hh:mm yy/m/d", "07:08 26/3/5"},
        {"\"#\" # hh", "# " "     4 07"},
        {"'nn' \"ss\" h", "nn ss 7"},
    };
    // Remembers the default locale, which is set back at the end. The C locale makes the month
    // name and the digits the same on every machine.
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    for (const Case& c : cases) {
        TDebugLogFrame frame(QStringLiteral("Log"), QString::fromLatin1(c.pattern), 100, true, true, false);
        // Four lines bring the counter to 4, the number the "#" pattern expects.
        for (int i = 0; i < 4; ++i) frame.AddLine(QStringLiteral("x"));
        EXPECT_EQ(frame.TimePrefix(kTime), QString::fromLatin1(c.text)) << c.pattern;
    }
    TDebugLogFrame frame(QStringLiteral("Startup Log"), QStringLiteral("hh:nn "), 100, true, true, false);
    // A fixed clock makes the prefix of a timed line predictable.
    frame.SetClock([] { return kTime; });
    frame.AddTimedLine(QStringLiteral("started"));
    EXPECT_EQ(MemoLines(frame), QStringList{QStringLiteral("07:08 started")});
    // The folder depends on the machine, so just the end of the path is compared. The time is
    // written with hyphens, since a colon is not allowed in Windows file names.
    EXPECT_TRUE(frame.PromptSaveName(kTime).endsWith(QStringLiteral("/Startup Log 5 Mar 2026 07-08-09.log")));
    EXPECT_TRUE(frame.DefaultSaveName().endsWith(QStringLiteral("/Startup Log.log")));
    QLocale::setDefault(saved);
}

TEST(DebugLogFrame, CommandsHintsAndMenu)
{
    TDebugLogFrame frame(QStringLiteral("Log"), QString(), 100, true, true, false);
    // The click handlers are called directly, without a shown window. Scrolling starts off here,
    // so the first click turns it on and the second turns it off again.
    frame.DebugLogScrollButtonClick();
    EXPECT_TRUE(frame.Scrolling());
    EXPECT_EQ(frame.DebugLogScrollButton()->toolTip(),
              QStringLiteral("Enables and disables scrolling of the log display\r(scrolling is currently enabled)"));
    frame.DebugLogScrollButtonClick();
    EXPECT_EQ(frame.DebugLogScrollButton()->toolTip(),
              QStringLiteral("Enables and disables scrolling of the log display\r(scrolling is currently disabled)"));
    EXPECT_TRUE(frame.DebugLogFontButton()->toolTip().endsWith(QStringLiteral("(current font is monospaced)")));
    frame.DebugLogFontButtonClick();
    EXPECT_EQ(frame.DebugLogFontButton()->toolTip(),
              QStringLiteral("Switches between proportional and monospaced fonts\r(current font is proportional)"));
    // Opening the menu brings its items in line with the state of the frame: the scroll item is
    // unchecked because the second click above switched scrolling off.
    frame.DebugLogPopupPopup();
    EXPECT_FALSE(frame.WrapItem()->isEnabled());
    EXPECT_FALSE(frame.ScrollItem()->isChecked());
    EXPECT_EQ(frame.DebugLogMemo()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // Wrapped lines need no sideways scrolling, so the horizontal bar goes.
    frame.WrapItemClick();
    EXPECT_EQ(frame.DebugLogMemo()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST(DebugLogFrame, LoadAndSaveFiles)
{
    // Catches the error message of the failing save below.
    TScriptedPresenter presenter;
    QTemporaryDir dir;
    TDebugLogFrame frame(QStringLiteral("Log"), QString(), 100, true, true, false);
    // A missing file is no error: the memo stays empty and no dialog appears.
    frame.LoadFromFile(dir.filePath(QStringLiteral("missing.log")));
    EXPECT_TRUE(MemoLines(frame).isEmpty());
    EXPECT_TRUE(presenter.Requests.empty());

    const QString path = dir.filePath(QStringLiteral("in.log"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The last two bytes before the line end are one character in UTF-8. The closing CR LF ends
    // the second line and does not start a third, empty one.
    file.write("first\r\nsecond \xc3\xa9\r\n");
    // Closing writes the buffered bytes out, so the frame can read them.
    file.close();
    frame.LoadFromFile(path);
    EXPECT_EQ(MemoLines(frame), (QStringList{QStringLiteral("first"), QStringLiteral("second \u00e9")}));
    EXPECT_EQ(frame.LineCounter(), 2);

    const QString out = dir.filePath(QStringLiteral("out.log"));
    // Stands in for the file dialog and ignores the suggested name.
    frame.SetSaveFileChooser([&out](const QString&) { return out; });
    frame.SaveWithPrompt();
    EXPECT_EQ(frame.LastSavedFileName(), out);
    EXPECT_EQ(frame.LinesAtLastSave(), 2);
    QFile saved(out);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Without the Text flag QFile leaves line ends alone, so this compares the real bytes on disk
    // with those loaded before.
    EXPECT_EQ(saved.readAll(), QByteArray("first\r\nsecond \xc3\xa9\r\n"));

    frame.SaveToFile(dir.path());  // a folder in the way
    ASSERT_EQ(presenter.Requests.size(), 1u);
    EXPECT_TRUE(presenter.Requests[0].Text.startsWith(QStringLiteral("Error saving memo to file: ")));
    EXPECT_TRUE(presenter.Requests[0].Text.endsWith(u'\r' + dir.path()));
    EXPECT_EQ(presenter.Requests[0].Kind, TMsgDlgType::mtError);
    // A failed save keeps the name of the last successful one.
    EXPECT_EQ(frame.LastSavedFileName(), out);
}

TEST(DebugLogFrame, StartupLogDisplayShowsEarlierAndLaterLines)
{
    QTemporaryDir dir;
    // The source captures `dir` by reference, so it is removed before the folder object ends.
    SetStartupLogFolderSource([&dir] { return dir.path(); });
    SetStartupLogClock([] { return kTime; });
    ResetStartupLog();
    CreateStartupLog();
    LogStartupInfo(QStringLiteral("before the display"));

    QWidget tab;
    TDebugLogFrame* frame = CreateStartupLogDisplay(&tab);
    frame->SetClock([] { return kTime; });
    // Lines logged before the display existed come from the file. There are two: the one written
    // when the log was created and the one logged above.
    frame->LoadFromFile(GetStartupLogFileName());
    EXPECT_EQ(frame->LineCounter(), 2);
    EXPECT_EQ(frame->DebugLogLabel()->text(), QStringLiteral("Startup Log"));
    EXPECT_EQ(frame->MaximumLines(), 100000);
    // Logged after the display was made, this line reaches the memo without another load.
    LogStartupWarning(QStringLiteral("after"));
    const QStringList lines = MemoLines(*frame);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], QStringLiteral("2026-03-05 07:08:09.012  INFO  before the display"));
    EXPECT_EQ(lines[2], QStringLiteral("2026-03-05 07:08:09.012  WARNING after"));
    // Destroying the frame also clears the global display pointer, so later log lines do not go to
    // a dead widget. Qt takes the frame out of its parent, so `tab` does not delete it again.
    delete frame;
    EXPECT_EQ(StartupLogDisplay(), nullptr);
    SetStartupLogFolderSource({});
    SetStartupLogClock({});
    ResetStartupLog();
}

// The tab's pane is hidden at most starts: its display is made when the tab shows, with every
// line logged before, and takes the later lines from then on.
TEST(DebugLogFrame, StartupLogDisplayWaitsForItsTabToShow)
{
    QTemporaryDir dir;
    SetStartupLogFolderSource([&dir] { return dir.path(); });
    SetStartupLogClock([] { return kTime; });
    ResetStartupLog();
    CreateStartupLog();
    LogStartup(QStringLiteral("first"));

    QWidget window;
    auto* tab = new QWidget(&window);
    // Hidden explicitly, because showing the window would otherwise show its child as well.
    tab->hide();
    window.show();
    CreateStartupLogDisplayWhenShown(*tab);
    LogStartup(QStringLiteral("while hidden"));
    EXPECT_EQ(tab->findChild<TDebugLogFrame*>(), nullptr);
    EXPECT_EQ(StartupLogDisplay(), nullptr);

    // The window is already visible, so this makes the tab visible and creates the display at
    // once, without running an event loop.
    tab->show();
    auto* frame = tab->findChild<TDebugLogFrame*>();
    ASSERT_NE(frame, nullptr);
    frame->SetClock([] { return kTime; });
    LogStartup(QStringLiteral("after showing"));
    const QStringList lines = MemoLines(*frame);
    // The line from creating the log comes first, followed by the three logged in this test.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("first")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("while hidden")));
    EXPECT_EQ(lines[3], QStringLiteral("2026-03-05 07:08:09.012  after showing"));

    tab->hide();
    tab->show(); // one display, however often the tab shows
    EXPECT_EQ(tab->findChildren<TDebugLogFrame*>().size(), 1);

    // A widget that is already visible gets its display at once, as there is no later show to wait
    // for.
    QWidget shown;
    shown.show();
    CreateStartupLogDisplayWhenShown(shown);
    EXPECT_NE(shown.findChild<TDebugLogFrame*>(), nullptr);
    delete frame;
    SetStartupLogFolderSource({});
    SetStartupLogClock({});
    ResetStartupLog();
}

}  // namespace
}  // namespace kvw
