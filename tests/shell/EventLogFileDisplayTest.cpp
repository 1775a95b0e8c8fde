#include "shell/EventLogFileDisplay.h"

#include "foundation/EventLogFile.h"

#include "support/QStringPrinter.h"
#include "support/ScopedLocale.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kvw {
namespace {

// A log of small files in a temporary folder, its clock fixed at 2026-03-04 05:06:07.
class EventLogFileDisplayTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Log = OpenEventLogFile(Dir.path(), QStringLiteral("KVW Event Log "), 10, false,
                               [] { return 46085.212581019; });
        ASSERT_TRUE(Log);
        Page.resize(500, 600);
        Display = CreateEventLogFileDisplay(Log.get(), &Page);
        Page.show();
        Display->SetDetailHeight(192);
        Display->ShowNewestEvents();
    }

    void TearDown() override
    {
        Display->SetEventLogFile(nullptr);
        CloseEventLogFile(Log);
    }

    void Write(int count)
    {
        for (int i = 0; i < count; ++i)
            Log->WriteOK(QStringLiteral("Event %1;Field,%1;").arg(++Written));
    }

    void Release(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(Display->EventGrid(), &event);
    }

    QTemporaryDir Dir;
    std::unique_ptr<TEventLogFile> Log;
    QWidget Page;
    TEventLogFileDisplay* Display = nullptr;
    int Written = 0;
};

TEST_F(EventLogFileDisplayTest, EmptyLogSaysSoAndHasNoDetail)
{
    Display->SetEventLogFile(nullptr);  // a log always starts its file with a line of its own
    Display->ShowNewestEvents();
    EXPECT_EQ(Display->EventCellText(0, 3), QStringLiteral("Event"));
    EXPECT_EQ(Display->EventCellText(1, 3), QStringLiteral("No events logged."));
    EXPECT_EQ(Display->EventCellText(2, 3), QString());
    EXPECT_EQ(Display->DetailRowTexts().first(), QStringLiteral("---"));
}

TEST_F(EventLogFileDisplayTest, NewestEventOnTopFollowsUntilTheUserScrolls)
{
    const test::ScopedLocale english(QLocale::c());  // the date column follows the locale's short date
    Write(25);
    const int64_t total = Log->GetTotalLines();  // the event lines and each file's first line
    EXPECT_EQ(Display->ViewState().TopLine(), total);
    EXPECT_EQ(Display->EventCellText(1, 3), QStringLiteral("Event 25 ..."));
    EXPECT_EQ(Display->EventCellText(2, 3), QStringLiteral("Event 24 ..."));
    EXPECT_EQ(Display->EventCellText(1, 2), QStringLiteral("v"));
    EXPECT_EQ(Display->EventCellText(1, 0), QStringLiteral("04/03/26"));
    EXPECT_EQ(Display->EventCellText(1, 1), QStringLiteral("05:06:07"));
    const QStringList detail = Display->DetailRowTexts();
    ASSERT_GE(detail.size(), 3);
    EXPECT_EQ(detail[0], QStringLiteral("Event Line %1").arg(total));
    EXPECT_TRUE(detail[1].startsWith(QStringLiteral("Date,")));
    EXPECT_EQ(detail[2], QStringLiteral("Field,25"));
    EXPECT_EQ(Display->ScrollBar()->value(), 1);

    Release(Qt::Key_PageUp);  // already the newest
    EXPECT_EQ(Display->ViewState().TopLine(), total);
    Release(Qt::Key_PageDown, Qt::ShiftModifier);  // nothing while Shift is held
    EXPECT_EQ(Display->ViewState().TopLine(), total);
    Release(Qt::Key_PageDown);
    const int64_t scrolled = Display->ViewState().TopLine();
    EXPECT_EQ(scrolled, total - Display->ViewState().VisibleRows());
    Write(1);
    EXPECT_EQ(Display->ViewState().TopLine(), scrolled);
    for (int i = 0; i < 5; ++i)
        Release(Qt::Key_PageDown);
    EXPECT_EQ(Display->ViewState().TopLine(), 1);
    EXPECT_EQ(Display->ScrollBar()->value(), Log->GetTotalLines());
}

TEST_F(EventLogFileDisplayTest, ScrollBarMovesTheTopLine)
{
    Write(30);
    const int64_t total = Log->GetTotalLines();
    Display->ScrollBar()->setValue(11);
    EXPECT_EQ(Display->ViewState().TopLine(), total - 10);
    EXPECT_EQ(Display->EventCellText(1, 3), EventLineCells(Log->GetLine(total - 10)).text);
    EXPECT_EQ(Display->EventCellText(2, 3), EventLineCells(Log->GetLine(total - 11)).text);
}

TEST_F(EventLogFileDisplayTest, ColumnWidthsAsSettingsText)
{
    Display->SetEventColWidths(QStringLiteral("60 x 30"));
    EXPECT_TRUE(Display->GetEventColWidths().startsWith(QStringLiteral("60 48 30 ")));
    Display->SetDetailColWidths(QStringLiteral("90 80"));
    EXPECT_TRUE(Display->GetDetailColWidths().startsWith(QStringLiteral("90 80 100 72 100")));
    EXPECT_EQ(Display->GetDetailColWidths().split(u' ').size(), TEventLogFileDisplay::kDetailColumns);
}

}  // namespace
}  // namespace kvw
