/*
 * Runs the message dialogs against a scripted presenter, which records the requests it gets and
 * hands back queued answers, so no window opens. The tests compare the recorded kind, buttons,
 * title, text and beeps, together with the returned result and the line sent to the debug log. The
 * dialog options, the debug log receiver and the memory of a shown command-line error are shared
 * by the whole process, so the fixture resets them before and after its tests. The current
 * language and the progress indicator are shared too, but the tests that change them put them back
 * themselves.
 */
#include "foundation/KV6ProgressIndication.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/ScriptedPresenter.h"
#include "foundation/kwmessage.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

// No dialog call takes the presenter as an argument: constructing the member is enough for the
// dialogs to reach it. A test therefore reads its results from `presenter` and `debugLines`.
class MessageDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Assigning an empty value restores the default options, so a setting left changed by an
        // earlier test has no effect here.
        MessageDialogOptions() = {};
        SetPresenterDebugLog([this](const QString& line) { debugLines << line; });
        ResetCommandLineErrorShown();
    }
    void TearDown() override
    {
        // The receiver set in SetUp captures `this`. It has to go before the fixture is destroyed,
        // or a later dialog would write into a dead `debugLines`.
        SetPresenterDebugLog({});
        MessageDialogOptions() = {};
        ResetCommandLineErrorShown();
    }
    TScriptedPresenter presenter;
    QStringList debugLines;
};

// The help context decides about the Help button in an alert: with 0 it offers OK, with 42 OK and
// Help. A verify dialog offers Help even with context 0.
TEST_F(MessageDialogs, ButtonSetsKindsResultsAndDebugLines)
{
    int response = -1;
    struct Case {
        const char* name;
        // Wraps dialogs with different signatures in one form. Those that return nothing yield -1
        // here, so the loop can compare a result in every row.
        std::function<int()> show;
        TMessageAnswer answer;
        TMsgDlgType kind;
        TMsgDlgButtons buttons;
        int result;
        // The error row shows that its message is logged in raw form: text parts are quoted and
        // control characters are named, so "Bad\r\nfile" becomes 'Bad', CR, LF, 'file'. The "%1"
        // must come through as it stands and not be taken as a placeholder.
        QString debugLine;
    } const cases[] = {
        {"verify", [&] { return ShowVerifyDialog(QStringLiteral("Save?"), response, 0); }, {mrNo, false},
         TMsgDlgType::mtConfirmation, Buttons({mbYes, mbNo, mbCancel, mbHelp}), mrNo,
         QStringLiteral("Verify dialog displayed. Message: \"Save?\", response: No")},
        {"verify multiple", [&] { return ShowVerifyDialogWithResponse(QStringLiteral("All?"), response, 7); },
         {mrAll, false}, TMsgDlgType::mtConfirmation, Buttons({mbYes, mbNo, mbCancel, mbAll, mbHelp}), mrAll,
         QStringLiteral("Verify multiple dialog displayed. Message: \"All?\", response: All")},
        {"alert without help", [&] { ShowAlertDialog(QStringLiteral("Low battery"), 0); return -1; }, {mrOk, false},
         TMsgDlgType::mtWarning, Buttons({mbOK}), -1, QStringLiteral("Alert dialog displayed. Message: \"Low battery\"")},
        {"alert with help", [&] { ShowAlertDialog(QStringLiteral("x"), 42); return -1; }, {mrOk, false},
         TMsgDlgType::mtWarning, Buttons({mbOK, mbHelp}), -1, QStringLiteral("Alert dialog displayed. Message: \"x\"")},
        {"alert with response", [&] { return ShowAlertDialogWithResponse(QStringLiteral("y"), response, 0); },
         {mrCancel, false}, TMsgDlgType::mtWarning, Buttons({mbOK, mbCancel}), mrCancel,
         QStringLiteral("Alert dialog displayed. Message: \"y\", response: Cancel")},
        {"error", [&] { ShowErrorDialog(QStringLiteral("Bad\r\nfile\t%1"), 0); return -1; }, {mrOk, false},
         TMsgDlgType::mtError, Buttons({mbOK}), -1,
         QStringLiteral("Error dialog displayed. Raw message: 'Bad', CR, LF, 'file', Tab, '%1'")},
    };
    for (const Case& c : cases) {
        presenter.Requests.clear();
        debugLines.clear();
        // Replaces the whole queue, so an answer left from the row before cannot be taken by this
        // one.
        presenter.Answers = {c.answer};
        EXPECT_EQ(c.show(), c.result) << c.name;
        // A fatal check, because the lines below index element 0.
        ASSERT_EQ(presenter.Requests.size(), 1u) << c.name;
        EXPECT_EQ(presenter.Requests[0].Kind, c.kind) << c.name;
        EXPECT_EQ(presenter.Requests[0].Buttons, c.buttons) << c.name;
        EXPECT_EQ(presenter.Requests[0].Title, MessageKindTitle(c.kind)) << c.name;
        // Comparing whole lists also fails if a dialog logs twice.
        EXPECT_EQ(debugLines, QStringList{c.debugLine}) << c.name;
    }
    // The beep count is not cleared in the loop: six rows with the default options give one beep
    // each.
    EXPECT_EQ(presenter.Beeps, 6);
}

// The box is the inverse of the flag: a flag of true means "go on asking" and shows the box clear.
// In the first row the flag starts true, the user ticks the box and answers Yes, and the flag
// becomes false. With Cancel, or a dialog closed with mrNone, the flag keeps its old value
// whatever the box says.
TEST_F(MessageDialogs, CheckBoxDialogsUpdateTheirFlagOnlyOnAnAnswer)
{
    struct Case {
        const char* name;
        // The three check-box dialogs share this signature, so a plain function pointer is enough
        // to choose one.
        int (*show)(const QString&, const QString&, int32_t, bool&);
        bool flagBefore;
        TMessageAnswer answer;
        bool boxShownTicked;
        bool flagAfter;
        // The logged flag is the value after the answer: the first row starts with true and logs
        // "No".
        QString debugLine;
    } const cases[] = {
        {"confirm yes, box ticked", ShowConfirmDialog, true, {mrYes, true}, false, false,
         QStringLiteral("Confirm dialog displayed (Caller). Message: \"Sure?\", flag: No, response: Yes")},
        {"confirm cancel, box ticked", ShowConfirmDialog, true, {mrCancel, true}, false, true,
         QStringLiteral("Confirm dialog displayed (Caller). Message: \"Sure?\", flag: Yes, response: Cancel")},
        {"confirm no, box clear", ShowConfirmDialog, false, {mrNo, false}, true, true,
         QStringLiteral("Confirm dialog displayed (Caller). Message: \"Sure?\", flag: Yes, response: No")},
        {"closed", ShowConfirmDialog, false, {mrNone, false}, true, false,
         QStringLiteral("Confirm dialog displayed (Caller). Message: \"Sure?\", flag: No, response: None")},
        {"information ok", ShowInformationDialog, true, {mrOk, true}, false, false,
         QStringLiteral("Info dialog displayed (Caller). Message: \"Sure?\", flag: No, response: Ok")},
        {"warning ok", ShowWarningDialog, true, {mrOk, false}, false, true,
         QStringLiteral("Warning dialog displayed (Caller). Message: \"Sure?\", flag: Yes, response: Ok")},
    };
    for (const Case& c : cases) {
        presenter.Requests.clear();
        debugLines.clear();
        presenter.Answers = {c.answer};
        // A fresh copy for the row, since the dialog may write to it through the reference.
        bool flag = c.flagBefore;
        EXPECT_EQ(c.show(QStringLiteral("Caller"), QStringLiteral("Sure?"), 5, flag), c.answer.Result) << c.name;
        EXPECT_EQ(flag, c.flagAfter) << c.name;
        ASSERT_EQ(presenter.Requests.size(), 1u);
        EXPECT_EQ(presenter.Requests[0].CheckBoxChecked, c.boxShownTicked) << c.name;
        EXPECT_EQ(presenter.Requests[0].HelpContext, 5);
        EXPECT_EQ(debugLines, QStringList{c.debugLine}) << c.name;
    }
    // From here on just the recorded requests matter, so the answers and the final value of the
    // flag are not checked.
    bool flag = true;
    ShowConfirmDialog(QStringLiteral("n"), QStringLiteral("t"), 0, flag);
    EXPECT_EQ(presenter.Requests.back().Title, QStringLiteral("Confirm"));
    EXPECT_EQ(presenter.Requests.back().CheckBoxText, QStringLiteral("Don't ask me this again."));
    ShowWarningDialog(QStringLiteral("n"), QStringLiteral("t"), 0, flag);
    // Help is offered although the context is 0, unlike in the plain alert.
    EXPECT_EQ(presenter.Requests.back().Buttons, Buttons({mbOK, mbHelp}));
    EXPECT_EQ(presenter.Requests.back().CheckBoxText, QStringLiteral("Don't tell me about this again."));
    ShowInformationDialog(QStringLiteral("n"), QStringLiteral("t"), 0, flag);
    EXPECT_EQ(presenter.Requests.back().Buttons, Buttons({mbOK, mbCancel, mbHelp}));
}

// The check-box dialogs' titles are in the program's language, as the other dialogs' are.
TEST_F(MessageDialogs, CheckBoxDialogTitlesAreTranslated)
{
    struct TCase {
        int language;
        const char* confirm;
        const char* warning;
        const char* information;
    };
    // "Information" is spelled alike in both languages, so the German row proves the translation
    // through the other two titles.
    const TCase cases[] = {{1, "Confirm", "Warning", "Information"}, {5, "Bestätigen", "Warnung", "Information"}};
    for (const TCase& c : cases) {
        SetCurrentLanguage(c.language);
        bool flag = true;
        ShowConfirmDialog(QStringLiteral("n"), QStringLiteral("t"), 0, flag);
        EXPECT_EQ(presenter.Requests.back().Title, QString::fromUtf8(c.confirm));
        ShowWarningDialog(QStringLiteral("n"), QStringLiteral("t"), 0, flag);
        EXPECT_EQ(presenter.Requests.back().Title, QString::fromUtf8(c.warning));
        ShowInformationDialog(QStringLiteral("n"), QStringLiteral("t"), 0, flag);
        EXPECT_EQ(presenter.Requests.back().Title, QString::fromUtf8(c.information));
    }
    // The fixture does not reset the language, so without this line later tests would run in
    // German.
    SetCurrentLanguage(1);
}

TEST_F(MessageDialogs, SoundsFollowTheirSettingsAndTheDebugLogCanBeOff)
{
    struct Case {
        const char* name;
        std::function<void()> show;
        // A pointer to the option that governs the sound of this row. The panel and the
        // information dialog share one option.
        bool TMessageDialogOptions::*setting;
    } const cases[] = {
        {"error", [] { ShowErrorDialog(QStringLiteral("e"), 0); }, &TMessageDialogOptions::OnErrorMessage},
        {"alert", [] { ShowAlertDialog(QStringLiteral("a"), 0); }, &TMessageDialogOptions::OnwarningMessage},
        {"panel", [] { ShowInformationPanelMessage(QStringLiteral("p")); },
         &TMessageDialogOptions::OnInformationMessage},
        {"information", [] { bool f = true; ShowInformationDialog(QStringLiteral("n"), QStringLiteral("i"), 0, f); },
         &TMessageDialogOptions::OnInformationMessage},
    };
    // Removes the receiver the fixture has set, so `debugLines` must still be empty at the end
    // although the dialogs were shown.
    SetPresenterDebugLog({});
    for (const Case& c : cases) {
        // Back to the defaults, so the option switched off next is the one difference and the row
        // before leaves nothing behind.
        MessageDialogOptions() = {};
        MessageDialogOptions().*c.setting = false;
        const int before = presenter.Beeps;
        // Panel messages are recorded in a list of their own. Adding both sizes lets one check
        // cover either way of showing: the message must appear even when its sound is off.
        const size_t shown = presenter.Requests.size() + presenter.PanelMessages.size();
        c.show();
        EXPECT_EQ(presenter.Beeps, before) << c.name;
        EXPECT_EQ(presenter.Requests.size() + presenter.PanelMessages.size(), shown + 1) << c.name;
        MessageDialogOptions().*c.setting = true;
        c.show();
        EXPECT_EQ(presenter.Beeps, before + 1) << c.name;
    }
    EXPECT_TRUE(debugLines.isEmpty());
    // The panel row shows its message twice, once silent and once with sound.
    EXPECT_EQ(presenter.PanelMessages, (QStringList{QStringLiteral("p"), QStringLiteral("p")}));
}

TEST_F(MessageDialogs, SeparatorLines)
{
    presenter.CharWidth = 5;  // "_" measures 5 pixels
    struct Case {
        QString text;
        int underscores;
    } const cases[] = {
        {QString(20, u'x') + kSeparatorMarker + QStringLiteral("y"), 32},   // 100 px: 160 px line
        {QString(60, u'x') + kSeparatorMarker + QStringLiteral("y"), 62},   // 300 px: 310 px line
        {QString(29, u'x') + kSeparatorMarker, 32},                          // 145 px
        {QString(30, u'x') + kSeparatorMarker, 32},                          // 150 px: 160 px line
    };
    for (const Case& c : cases) {
        presenter.Requests.clear();
        ShowErrorDialog(c.text, 0);
        // Builds the expected text on a copy, because replace() changes the string it is called on
        // and the row is const.
        EXPECT_EQ(presenter.Requests.at(0).Text, QString(c.text).replace(kSeparatorMarker, u'\r' + QString(c.underscores, u'_') + u'\r'))
            << c.text.toStdString();
    }
    int response = 0;
    ShowVerifyDialog(QStringLiteral("a") + kSeparatorMarker + QStringLiteral("b"), response, 0);
    // A verify dialog has a wider minimum: one character already gives 62 underscores, or 310
    // pixels.
    EXPECT_EQ(presenter.Requests.back().Text, QStringLiteral("a\r") + QString(62, u'_') + QStringLiteral("\rb"));

    ShowErrorDialogTwoTexts(QStringLiteral("First"), QStringLiteral("Second"), 0);
    // The second text gets a carriage return before and after it, besides the one that ends the
    // separator.
    EXPECT_EQ(presenter.Requests.back().Text, QStringLiteral("First\r") + QString(32, u'_') + QStringLiteral("\r\rSecond\r"));

    // The debug section needs both options. Further down, switching Diagnostics off removes the
    // stack trace as well, though its own option is still on.
    MessageDialogOptions().Diagnostics = true;
    MessageDialogOptions().ShowErrorExtraInfo = true;
    ShowErrorDialogWithDebugInfo(QStringLiteral("T"), QStringLiteral("D"), QStringLiteral("Info"), 0);
    const QString sep = u'\r' + QString(32, u'_') + u'\r';
    EXPECT_EQ(presenter.Requests.back().Text, QStringLiteral("T") + sep + QStringLiteral("\rD") + sep +
                                                  QStringLiteral("\rDebug Info\r\rInfo\r"));
    MessageDialogOptions().ShowErrorExtraInfo = false;
    MessageDialogOptions().ShowErrorStackTrace = true;
    ShowErrorDialogWithDebugInfo(QStringLiteral("T"), QStringLiteral("D"), QStringLiteral("Info"), 0);
    // The frames of a trace differ between builds, so the test looks for the heading and an
    // indented line and does not compare the whole text.
    EXPECT_TRUE(presenter.Requests.back().Text.contains(QStringLiteral("\rStack Trace\r\r\r\n")));
    EXPECT_TRUE(presenter.Requests.back().Text.contains(QStringLiteral("\r\n    ")));
    EXPECT_FALSE(presenter.Requests.back().Text.contains(QStringLiteral("Debug Info")));
    MessageDialogOptions().Diagnostics = false;
    ShowErrorDialogWithDebugInfo(QStringLiteral("T"), QStringLiteral("D"), QStringLiteral("Info"), 0);
    EXPECT_EQ(presenter.Requests.back().Text, QStringLiteral("T") + sep + QStringLiteral("\rD\r"));
}

// Of four calls two reach the presenter: the first warning and the first error. Once an error has
// been shown, a second error and a later warning are dropped. SetUp clears that memory, which
// makes the test start like a new run.
TEST_F(MessageDialogs, CommandLineErrorIsShownOncePerRunAndSilencesWarnings)
{
    ShowCommandLineWarning(QStringLiteral("odd switch"), 0);
    ShowCommandLineError(QStringLiteral("bad switch"), 0);
    ShowCommandLineError(QStringLiteral("second"), 0);
    ShowCommandLineWarning(QStringLiteral("later"), 0);
    ASSERT_EQ(presenter.Requests.size(), 2u);
    EXPECT_EQ(presenter.Requests[0].Text, QStringLiteral("Command-line warning: odd switch"));
    EXPECT_EQ(presenter.Requests[0].Kind, TMsgDlgType::mtWarning);
    EXPECT_EQ(presenter.Requests[1].Text, QStringLiteral("Command-line error : bad switch"));
    EXPECT_EQ(presenter.Requests[1].Kind, TMsgDlgType::mtError);
}

TEST_F(MessageDialogs, WrappersHideTheProgressFirstAndHeadlessRunsTakeTheDefault)
{
    TNonModalProgress progress([] { return 0u; });
    // The indicator is a pointer to a local object, so it must be set back to null before this
    // test ends.
    SetProgressIndicator(&progress);
    ShowProgress(QStringLiteral("Reading"));
    ASSERT_TRUE(IsProgressVisible());
    // Starts from a disabled main window, so the check below proves that hiding the progress
    // enables it again.
    presenter.Progress.MainWindowEnabled = false;
    bool flag = true;
    int result = 0;
    presenter.Answers = {{mrYes, false}};
    HideProgressAndShowConfirmDialog(QStringLiteral("Op"), QStringLiteral("Name"), QStringLiteral("Go?"), 0, flag, result);
    EXPECT_EQ(result, mrYes);
    EXPECT_FALSE(IsProgressVisible());
    EXPECT_TRUE(presenter.Progress.MainWindowEnabled);
    // Being the first line in the log shows that the progress was hidden before the dialog wrote
    // its own line.
    EXPECT_EQ(debugLines.first(), QStringLiteral("Hide progress (Op)"));
    SetProgressIndicator(nullptr);

    // The answer taken without a display: Yes or OK where offered, Retry among Abort, Retry and
    // Ignore, and Cancel when Help is the sole button.
    struct Case {
        TMsgDlgButtons buttons;
        int result;
    } const defaults[] = {
        {Buttons({mbYes, mbNo, mbCancel, mbHelp}), mrYes},
        {Buttons({mbOK, mbCancel}), mrOk},
        {Buttons({mbAbort, mbRetry, mbIgnore}), mrRetry},
        {Buttons({mbHelp}), mrCancel},
    };
    for (const Case& c : defaults) {
        TMessageRequest request;
        request.Buttons = c.buttons;
        request.CheckBoxChecked = true;
        const TMessageAnswer answer = TConsolePresenter().ShowMessage(request);
        EXPECT_EQ(answer.Result, c.result);
        // The box comes back as it was requested, so a run without a display does not change the
        // user's choice.
        EXPECT_TRUE(answer.CheckBoxChecked);
    }
}

// Without a display a script reads the dialogs on standard error: words, never answer numbers.
TEST(ConsoleMessageTextTest, TellsTheMessageAndTheAnswerTakenInWords)
{
    // An empty title is replaced by the word for the kind, as in "Error:". The answer is told
    // where there was a choice, so a message with just OK and Help ends after its text.
    struct Case {
        TMsgDlgType kind;
        TMsgDlgButtons buttons;
        QString title;
        QString expected;
    } const cases[] = {
        {TMsgDlgType::mtError, Buttons({mbOK, mbHelp}), {}, QStringLiteral("Error: Unable to save\n(disk full)\n")},
        {TMsgDlgType::mtConfirmation, Buttons({mbYes, mbNo, mbHelp}), QStringLiteral("Confirm"),
         QStringLiteral("Confirm: Unable to save\n(disk full)\n  (no display: answered \"Yes\")\n")},
        {TMsgDlgType::mtWarning, Buttons({mbAbort, mbRetry, mbIgnore}), {},
         QStringLiteral("Warning: Unable to save\n(disk full)\n  (no display: answered \"Retry\")\n")},
    };
    for (const Case& c : cases) {
        TMessageRequest request;
        // The CR LF pair must come out as a single line feed.
        request.Text = QStringLiteral("Unable to save\r\n(disk full)");
        request.Kind = c.kind;
        request.Buttons = c.buttons;
        request.Title = c.title;
        EXPECT_EQ(ConsoleMessageText(request, DefaultMessageAnswer(request)), c.expected);
    }
}

}  // namespace
}  // namespace kvw
