/*
 * Answers the program's message dialogs with real clicks and key presses and checks the result,
 * the texts and the layout. The fixture installs one Qt presenter as the program-wide one, so the
 * free functions that show a dialog reach it. Those calls block until the form is answered, so a
 * test first hands its steps to WhenShown and then makes the call, and the steps run inside the
 * modal loop. The layout test builds forms directly and needs no loop.
 */
#include "foundation/ui/QtUserInterfacePresenter.h"
#include "foundation/ui/kwmsgdlg.h"
#include "foundation/kwmessage.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace kvw {
namespace {

class QtPresenter : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetUserInterfacePresenter(&presenter);
        presenter.SetHelpHandler([this](int32_t context) { helpContexts.push_back(context); });
    }
    // The program-wide pointer is cleared while the presenter still exists, because the member is
    // destroyed only after TearDown. This also drops a presenter that a test put in its place.
    void TearDown() override { SetUserInterfacePresenter(nullptr); }
    // Runs `steps` on the form once its modal loop is running.
    void WhenShown(std::function<void(TMessageForm&)> steps)
    {
        // The zero timer fires only when an event loop runs, which puts the steps after the form
        // has entered its own. The hook copies the steps since it outlives this call, and the form
        // as timer context cancels them if it is destroyed first.
        presenter.SetFormShownHook([steps](TMessageForm& form) {
            QTimer::singleShot(0, &form, [&form, steps] { steps(form); });
        });
    }
    TQtUserInterfacePresenter presenter;
    std::vector<int32_t> helpContexts;
};

TEST_F(QtPresenter, ARealConfirmDialogIsAnsweredByClicks)
{
    QString title;
    QString shownText;
    WhenShown([&](TMessageForm& form) {
        title = form.windowTitle();
        shownText = form.MessageLabel()->text();
        ASSERT_NE(form.Button(mbHelp), nullptr);
        form.Button(mbHelp)->click();  // shows help, stays open
        ASSERT_TRUE(form.isVisible());
        EXPECT_FALSE(form.CheckBox()->isChecked());
        form.CheckBox()->setChecked(true);
        form.Button(mbYes)->click();
    });
    // Starts true so that the false expected below can only come from the ticked box being written
    // back through the reference.
    bool askFlag = true;
    const int result = ShowConfirmDialog(QStringLiteral("Test"), QStringLiteral("Overwrite?\r\nReally"), 77, askFlag);
    EXPECT_EQ(result, mrYes);
    EXPECT_FALSE(askFlag);
    EXPECT_EQ(title, QStringLiteral("Confirm"));
    EXPECT_EQ(shownText, QStringLiteral("Overwrite?\nReally"));
    EXPECT_EQ(helpContexts, std::vector<int32_t>{77});
    EXPECT_EQ(QStringLiteral("&No"), TMessageForm::ButtonCaption(mbNo));
}

TEST_F(QtPresenter, EscapeAnswersCancelOnlyWhereThereIsACancelButton)
{
    struct Case {
        TMsgDlgButtons buttons;
        int result;
    } const cases[] = {
        {Buttons({mbYes, mbNo, mbCancel}), mrCancel},
        {Buttons({mbOK}), mrOk},
    };
    for (const Case& c : cases) {
        WhenShown([](TMessageForm& form) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&form, &escape);
            // If Escape leaves the OK-only form open, this click ends the modal loop, which would
            // otherwise block the test.
            if (form.isVisible()) form.Button(mbOK)->click();
        });
        EXPECT_EQ(ShowMessageForm(QStringLiteral("x"), TMsgDlgType::mtWarning, c.buttons, 0), c.result);
    }
}

// A question whose Yes cannot be undone: Enter, Escape and a run without a display answer No.
TEST_F(QtPresenter, EnterEscapeAndNoDisplayAnswerAQuestionThatDefaultsToNoWithNo)
{
    for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        WhenShown([key](TMessageForm& form) {
            ASSERT_NE(form.Button(mbNo), nullptr);
            EXPECT_TRUE(form.Button(mbNo)->isDefault());
            EXPECT_FALSE(form.Button(mbYes)->isDefault());
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(&form, &press);
            // A key that did nothing would leave the loop running. Answering Yes here ends it with
            // a result that fails the check for mrNo.
            if (form.isVisible()) form.Button(mbYes)->click();
        });
        EXPECT_EQ(ShowQuestionDefaultNoAfterProgress(QStringLiteral("test"), QStringLiteral("Erase it?"), 0), mrNo);
    }
    TConsolePresenter console;
    SetUserInterfacePresenter(&console);
    EXPECT_EQ(ShowQuestionDefaultNoAfterProgress(QStringLiteral("test"), QStringLiteral("Erase it?"), 0), mrNo);
}

TEST_F(QtPresenter, FormLayoutFollowsTheTextAndTheButtonRow)
{
    TMessageRequest small;
    small.Text = QStringLiteral("Hi");
    small.Buttons = Buttons({mbOK});
    small.Title = QStringLiteral("Information");
    TMessageForm one(small);
    EXPECT_GE(one.MessageLabel()->height(), 32);
    EXPECT_EQ(one.property("helpContext").toInt(), 0);

    TMessageRequest many = small;
    many.Buttons = Buttons({mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbHelp});
    many.HelpContext = 9;
    TMessageForm row(many);
    EXPECT_GT(row.width(), one.width());
    int previousRight = 0;
    for (const TMsgDlgBtn b : {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbHelp}) {
        QPushButton* button = row.Button(b);
        ASSERT_NE(button, nullptr);
        // QRect's right edge is x + width - 1, so a button at 10 that is 75 wide ends at 84 and
        // the next may start at 84 or later. Starting from 0, the check lets the first button sit
        // at the left edge.
        EXPECT_GT(button->x(), previousRight - 1);
        EXPECT_LE(button->geometry().right(), row.width());
        previousRight = button->geometry().right();
    }
    EXPECT_EQ(row.Button(mbNoToAll), nullptr);
    EXPECT_EQ(row.property("helpContext").toInt(), 9);

    TMessageRequest boxed = small;
    boxed.CheckBoxText = QStringLiteral("Don't tell me about this again.");
    TMessageForm withBox(boxed);
    // Only the check box text differs between the two requests, so the 24 pixels are the height
    // its row adds.
    EXPECT_EQ(withBox.height(), one.height() + 24);
    EXPECT_EQ(withBox.CheckBox()->x(), 10);

    // The title bar shows the title and the program's name whole, however short the message.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Kelvanorix"));
    TMessageRequest titled = small;
    titled.Title = QStringLiteral("Error");
    TMessageForm error(titled);
    const QFontMetrics metrics(QGuiApplication::font());
    EXPECT_GT(error.width(), metrics.horizontalAdvance(QStringLiteral("Error \u2014 Kelvanorix")));
    EXPECT_GE(error.width(), WindowTitleWidth(titled.Title));
    // The display name belongs to the whole application, so it is emptied again for the tests that
    // run later in this process.
    QGuiApplication::setApplicationDisplayName(QString());
}

}  // namespace
}  // namespace kvw
