/*
 * Sends progress reports through the free functions and checks the real window they produce. A
 * report goes to the installed indicator, which holds the logic and takes its time from a function
 * the test supplies, and the installed presenter shows the result in its form. Both are
 * program-wide pointers to locals of the test, so each test sets them first and clears them at the
 * end.
 */
#include "foundation/KV6ProgressIndication.h"
#include "foundation/ui/KV6ProgressForm.h"
#include "foundation/ui/QtUserInterfacePresenter.h"

#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QProgressBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(ProgressWindow, ReportsDriveTheRealWindowAndHidingEnablesTheMainWindow)
{
    uint32_t now = 0;
    TNonModalProgress logic([&now] { return now; });
    SetProgressIndicator(&logic);
    TQtUserInterfacePresenter presenter;
    SetUserInterfacePresenter(&presenter);
    QWidget mainWindow;
    presenter.SetMainWindow(&mainWindow);
    // Disabled by hand so that the enabled state checked at the end must come from HideProgress.
    mainWindow.setEnabled(false);

    UpdateProgress(QStringLiteral("Reading logger"), 50, 200);
    TfrmNonModalProgress* form = presenter.ProgressForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Timer1().isActive());
    EXPECT_EQ(form->width(), 300);
    EXPECT_EQ(form->ProgressTextLabel()->text(), QStringLiteral("Reading logger"));
    EXPECT_TRUE(form->ProgressBar1()->isVisible());
    // 50 of 200 is 25 percent, the value the bar shows.
    EXPECT_EQ(form->ProgressBar1()->value(), 25);
    EXPECT_FALSE(form->AbortSpeedButton()->isVisible());

    // Text this wide takes the window to 600 pixels, against 300 for the short one, and a total of
    // 0 leaves no fraction to show, so the bar goes.
    UpdateProgress(QString(200, u'w'), 0, 0);
    EXPECT_EQ(form->width(), 600);
    EXPECT_FALSE(form->ProgressBar1()->isVisible());

    bool aborted = false;
    UpdateProgressWithAbort(QStringLiteral("Reading"), 1, 2, aborted);
    ASSERT_TRUE(form->AbortSpeedButton()->isVisible());
    form->AbortSpeedButton()->click();
    // The click itself does not touch the caller's flag; the flag is read after the next report,
    // which carries the request back.
    UpdateProgressWithAbort(QStringLiteral("Reading"), 2, 2, aborted);
    EXPECT_TRUE(aborted);

    HideProgress(QStringLiteral("Test"));
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->Timer1().isActive());
    EXPECT_TRUE(mainWindow.isEnabled());
    SetUserInterfacePresenter(nullptr);
    SetProgressIndicator(nullptr);
}

// What an operation reports is read whole, and a dialog opened during the operation is not hidden
// under the window, which stays on top of every other.
TEST(ProgressWindow, ShowsItsWholeTextAndStepsAsideForADialog)
{
    TNonModalProgress logic([] { return uint32_t(0); });  // a stopped clock: it never fades out by itself
    SetProgressIndicator(&logic);
    TQtUserInterfacePresenter presenter;
    SetUserInterfacePresenter(&presenter);

    for (const QString& text : {QStringLiteral("Checking for logger ... reading logger information"),
                                QStringLiteral("Reading R0004660 (sample 12,345 of 32,000)")}) {
        UpdateProgress(text, 0, 0);
        const QLabel* label = presenter.ProgressForm()->ProgressTextLabel();
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(text)) << text.toStdString();
    }

    TfrmNonModalProgress* form = presenter.ProgressForm();
    ASSERT_TRUE(form->isVisible());
    QDialog dialog;
    bool hiddenWhileAsked = false;
    // Runs once exec has started the dialog's loop. The wait keeps handling events for up to 2000
    // ms, so the progress window can hide meanwhile, and accept follows either way so that exec
    // returns.
    QTimer::singleShot(0, &dialog, [&] {
        hiddenWhileAsked = QTest::qWaitFor([form] { return !form->isVisible(); }, 2000);
        dialog.accept();
    });
    dialog.exec();
    EXPECT_TRUE(hiddenWhileAsked);
    UpdateProgress(QStringLiteral("Saving"), 0, 0);
    EXPECT_TRUE(form->isVisible()) << "the next report brings it back";

    HideProgress(QStringLiteral("Test"));
    SetUserInterfacePresenter(nullptr);
    SetProgressIndicator(nullptr);
}

}  // namespace
}  // namespace kvw
