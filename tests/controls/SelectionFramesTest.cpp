/*
 * Drives the frames that pick a text, a list, a colour, a file or a folder, and the caps lock
 * warning. Frames with a history edit the caller's QStringList through a pointer, so the tests
 * compare that list as well as the shown text. Modal dialogs are answered by WhenModal, which has
 * to be called before the click that opens the dialog, because the click returns only when the
 * dialog has closed. File and folder dialogs go through a replaceable chooser function, which the
 * FileChoosers fixture swaps for one that records requests.
 */
#include "ModalAnswer.h"
#include "foundation/ScriptedPresenter.h"
#include "controls/ColourSelectorFrame.h"
#include "controls/FileChooser.h"
#include "controls/FilenameComboFrame.h"
#include "controls/FolderComboFrame.h"
#include "controls/HistoryComboFrame.h"
#include "controls/MultiLineComboFrame.h"
#include "controls/PasswordCapsLockWarning.h"
#include "support/QStringPrinter.h"

#include <QColorDialog>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kvw {
namespace {

QStringList Items(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Entries come in by SetText, by Return, by picking an item and by leaving the field. Each way
// puts the text on top, drops an equal entry further down and cuts the list at the limit of 3.
TEST(HistoryComboFrame, TextsEnterTheHistoryNewestFirst)
{
    QStringList history{QStringLiteral("b"), QStringLiteral("a")};
    THistoryComboFrame frame;
    frame.AttachHistory(&history, 3);
    QSignalSpy enters(&frame, &THistoryComboFrame::EnterPressed);

    frame.SetText(QStringLiteral("c"));
    EXPECT_EQ(history, QStringList({"c", "b", "a"}));
    EXPECT_EQ(Items(frame.Combo()), history);
    EXPECT_EQ(frame.GetText(), QStringLiteral("c"));

    // The field still shows c, so it is emptied or the typed D would be added to that text.
    frame.Combo()->lineEdit()->clear();
    QTest::keyClicks(frame.Combo(), QStringLiteral("D"));
    QTest::keyClick(frame.Combo(), Qt::Key_Return);
    EXPECT_EQ(history, QStringList({"D", "c", "b"})); // at most 3
    EXPECT_EQ(enters.count(), 1);

    // Picking an item moves it to the top, and the top item is what shows.
    frame.Combo()->setCurrentIndex(2);
    // setCurrentIndex doesn't emit activated, so the pick is completed by hand. Index 2 is b,
    // which moves up and pushes D and c down.
    Q_EMIT frame.Combo()->activated(2);
    EXPECT_EQ(history, QStringList({"b", "D", "c"}));
    EXPECT_EQ(frame.Combo()->currentIndex(), 0);
    EXPECT_EQ(frame.GetText(), QStringLiteral("b"));

    // Setting the text alone changes no history; the focus event below does. The d then replaces
    // the D it matches, so the new spelling is kept and the list stays at three entries.
    frame.Combo()->setEditText(QStringLiteral("d")); // equal ignoring case
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(frame.Combo(), &out);
    EXPECT_EQ(history, QStringList({"d", "b", "c"}));
}

TEST(HistoryComboFrame, WithoutAHistoryTheTextIsSimplyKept)
{
    THistoryComboFrame frame;
    frame.SetText(QStringLiteral("kept"));
    // Return must cope with no list attached: nothing is added to the combo and the text stays.
    QTest::keyClick(frame.Combo(), Qt::Key_Return);
    EXPECT_EQ(frame.GetText(), QStringLiteral("kept"));
    EXPECT_EQ(frame.Combo()->count(), 0);
}

TEST(MultiLineComboFrame, EditsTheListOneEntryPerLine)
{
    QStringList history;
    TMultiLineComboFrame frame;
    frame.AttachHistory(&history, 20);
    frame.SetText(QStringLiteral("a@x.org,b@x.org,c@x.org"));
    QString shown;
    QString title;
    // The steps run inside the click further down, so the locals they capture by reference are
    // still alive then. An ASSERT that fails in here leaves just these steps, not the test, and
    // WhenModal then closes the dialog.
    test::WhenModal<TMultiLineComboEditorForm>([&](TMultiLineComboEditorForm* editor) {
        ASSERT_NE(editor, nullptr);
        title = editor->windowTitle();
        shown = editor->MultiLineMemo()->toPlainText();
        editor->MultiLineMemo()->moveCursor(QTextCursor::End);
        QTest::keyClick(editor->MultiLineMemo(), Qt::Key_Return); // a new line, not OK
        // Checked before typing on, because a Return that closed the dialog would make the
        // following keys pointless.
        ASSERT_TRUE(editor->isVisible());
        QTest::keyClicks(editor->MultiLineMemo(), QStringLiteral("d@x.org"));
        // Ends the last line with a line break; the result below shows that this adds no empty
        // entry.
        QTest::keyClick(editor->MultiLineMemo(), Qt::Key_Return);
        editor->OKButton()->click();
    });
    frame.EditLinesButton()->click();
    EXPECT_EQ(title, QStringLiteral("Enter List"));
    EXPECT_EQ(shown, QStringLiteral("a@x.org\nb@x.org\nc@x.org"));
    EXPECT_EQ(frame.GetText(), QStringLiteral("a@x.org,b@x.org,c@x.org,d@x.org"));
    EXPECT_EQ(history.first(), frame.GetText());

    // The memo is emptied and then cancelled, so an edit that leaked through would show as an
    // empty text.
    test::WhenModal<TMultiLineComboEditorForm>([](TMultiLineComboEditorForm* editor) {
        ASSERT_NE(editor, nullptr);
        editor->MultiLineMemo()->clear();
        editor->CancelButton()->click();
    });
    frame.EditLinesButtonClick();
    EXPECT_EQ(frame.GetText(), QStringLiteral("a@x.org,b@x.org,c@x.org,d@x.org"));
    // A line may end in CR LF or LF alone. The blank line between a and b stays as an empty entry,
    // while blank lines at the end are dropped.
    EXPECT_EQ(LinesToCommaList(QStringLiteral("a\r\n\r\nb\n\n")), QStringLiteral("a,,b"));
}

TEST(ColourSelectorFrame, TakesTheColourConfirmedInTheDialog)
{
    TColourSelectorFrame frame;
    frame.SetColour(0x0000FF);
    QSignalSpy chosen(&frame, &TColourSelectorFrame::ColourChosen);
    QColor preset;
    // Reads the dialog's colour before changing it, which shows that the frame passed its own
    // colour in: 0x0000FF arrives as pure red. The confirmed green comes back as 0x008000, with
    // green in the middle byte.
    test::WhenModal<QColorDialog>([&](QColorDialog* dialog) {
        ASSERT_NE(dialog, nullptr);
        preset = dialog->currentColor();
        dialog->setCurrentColor(QColor(0, 0x80, 0));
        static_cast<QDialog*>(dialog)->accept();
    });
    frame.Button1()->click();
    EXPECT_EQ(preset, QColor(255, 0, 0));
    EXPECT_EQ(frame.GetColour(), 0x008000);
    EXPECT_EQ(chosen.count(), 1);

    test::WhenModal<QColorDialog>([](QColorDialog* dialog) {
        ASSERT_NE(dialog, nullptr);
        dialog->setCurrentColor(Qt::blue);
        dialog->reject();
    });
    // A click on the panel opens the same dialog as the button. This time it is rejected, so the
    // blue set in it must reach neither the value nor the panel.
    QTest::mouseClick(frame.ColourPanel(), Qt::LeftButton);
    EXPECT_EQ(frame.GetColour(), 0x008000);
    EXPECT_EQ(frame.ColourPanel()->palette().color(QPalette::Window), QColor(0, 0x80, 0));
}

// The program's chooser replaced: it records each request and answers with `Answer`.
class FileChoosers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Returning false for an empty Answer plays a cancelled dialog. Tests set Answer before
        // the click, since the chooser is called during it.
        SetFileChooser([this](const TFileDialogRequest& request, QStringList& chosen) {
            Requests.push_back(request);
            chosen = Answer;
            return !Answer.isEmpty();
        });
    }
    // The installed function holds a pointer to this fixture, so it has to go before the fixture
    // does.
    void TearDown() override { SetFileChooser({}); }

    std::vector<TFileDialogRequest> Requests;
    QStringList Answer;
};

TEST_F(FileChoosers, FileChooserStartsAtTheShownFileAndTakesTheChoice)
{
    TFilenameComboFrame frame;
    frame.SetDialogTitle(QStringLiteral("Pick"));
    frame.SetFilter(QStringLiteral("Sets|*.nps"));
    // The surrounding blanks must be gone before the path is split into the folder and the file
    // name of the request.
    frame.SetText(QStringLiteral(" /data/sets/one.nps "));
    Answer = {QStringLiteral("/data/sets/two.nps")};
    frame.ChooseFileButton()->click();
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Requests[0].Title, QStringLiteral("Pick"));
    EXPECT_EQ(Requests[0].Filter, QStringLiteral("Sets|*.nps"));
    EXPECT_EQ(Requests[0].InitialFolder, QStringLiteral("/data/sets"));
    EXPECT_EQ(Requests[0].FileName, QStringLiteral("one.nps"));
    EXPECT_EQ(frame.GetText(), QStringLiteral("/data/sets/two.nps"));
    EXPECT_EQ(frame.Files(), Answer);

    // Several files share the one text field as a comma list, and the path with a blank in it is
    // quoted so that the list can be told apart again.
    Answer = {QStringLiteral("/a b/x.nps"), QStringLiteral("/c/y.nps")};
    EXPECT_TRUE(frame.ChooseFile());
    EXPECT_EQ(frame.GetText(), QStringLiteral("\"/a b/x.nps\",/c/y.nps"));

    // An empty answer counts as a cancel, so the text from the choice before stays.
    Answer.clear();
    EXPECT_FALSE(frame.ChooseFile());
    EXPECT_EQ(frame.GetText(), QStringLiteral("\"/a b/x.nps\",/c/y.nps"));
}

TEST_F(FileChoosers, ChoosingTheShownFolderAgainStillAnnouncesAChange)
{
    QStringList history;
    TFolderComboFrame frame;
    frame.AttachHistory(&history, 20);
    const QString folder = QStringLiteral("/data/kv");
    frame.SetText(folder);
    // Attached after SetText, so the count covers the chooser alone. The text is the same before
    // and after, yet one change is announced, and the history keeps a single copy of the folder.
    QSignalSpy changes(&frame, &TFolderComboFrame::Changed);
    Answer = {folder};
    frame.ChooseFolderButton()->click();
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_TRUE(Requests[0].Folder);
    EXPECT_EQ(Requests[0].Title, QStringLiteral("Select a folder"));
    EXPECT_EQ(Requests[0].InitialFolder, folder);
    EXPECT_EQ(frame.GetText(), folder);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(history, QStringList{folder});

    frame.SetEnabled(false);
    EXPECT_FALSE(frame.HistoryComboFrame1()->Combo()->isEnabled());
    EXPECT_FALSE(frame.ChooseFolderButton()->isEnabled());
    // Disabling the frame stops changes to the folder, but the shown folder can still be explored.
    EXPECT_TRUE(frame.ExploreFolderButton()->isEnabled());
}

// Without a display a save takes the name it proposes, but never overwrites after a question
// nobody could answer nor writes into a folder that is not there; other dialogs are cancelled.
TEST(DefaultAnswerFileChooser, TakesTheProposedNameOnlyWhereSavingItIsSafe)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Only the file's existence matters, so it is left empty.
    QFile existing(dir.filePath(QStringLiteral("old.kvx")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    struct TCase
    {
        const char* Name;
        TFileDialogRequest Request;
        QString Expected; // empty when cancelled
    };
    const auto save = [&dir](const QString& folder, const QString& name, bool overwritePrompt) {
        TFileDialogRequest request;
        request.Save = true;
        request.DefaultExtension = QStringLiteral("kvx");
        request.InitialFolder = folder;
        request.FileName = name;
        request.OverwritePrompt = overwritePrompt;
        return request;
    };
    // Identical to the refused overwrite request but for Save, so it shows that an open dialog is
    // cancelled even when its file exists.
    TFileDialogRequest open = save(dir.path(), QStringLiteral("old.kvx"), true);
    open.Save = false;
    // The default extension is added before the check for an existing file: "trip" becomes
    // trip.kvx, and "old" is matched against old.kvx. So "old" is taken when no question would be
    // asked and refused when one would.
    const std::vector<TCase> cases = {
        {"new file", save(dir.path(), QStringLiteral("trip"), true), dir.filePath(QStringLiteral("trip.kvx"))},
        {"overwrite without asking", save(dir.path(), QStringLiteral("old"), false), dir.filePath(QStringLiteral("old.kvx"))},
        {"overwrite would ask", save(dir.path(), QStringLiteral("old"), true), {}},
        {"missing folder", save(dir.filePath(QStringLiteral("gone")), QStringLiteral("trip.kvx"), true), {}},
        {"no name proposed", save(dir.path(), {}, true), {}},
        {"open dialog", open, {}},
    };
    for (const TCase& c : cases) {
        QStringList chosen;
        EXPECT_EQ(DefaultAnswerFileChooser(c.Request, chosen), !c.Expected.isEmpty()) << c.Name;
        // A refusal must leave the list empty as well as return false.
        EXPECT_EQ(chosen, c.Expected.isEmpty() ? QStringList{} : QStringList{c.Expected}) << c.Name;
    }
}

TEST(PasswordCapsLockWarning, FollowsTheCapsLockStateEverySecond)
{
    QWidget owner;
    bool capsLock = false;
    // The state comes from a function, so the test can switch caps lock by changing a variable.
    // The owner widget deletes the warning as its child.
    auto* warning = new TfrPasswordCapsLockWarning(&owner, [&capsLock] { return capsLock; });
    owner.show();
    EXPECT_FALSE(warning->isVisible());
    EXPECT_EQ(warning->Timer1().interval(), 1000);
    EXPECT_TRUE(warning->Timer1().isActive());
    EXPECT_EQ(warning->CapsLockWarningPanel()->text(), QStringLiteral("Warning - \"Caps Lock\" is on"));
    EXPECT_TRUE(warning->toolTip().contains(QStringLiteral("passphrases, and encyption")));
    capsLock = true;
    QSignalSpy ticks(&warning->Timer1(), &QTimer::timeout);
    // The first change goes through the real timer. The wait allows twice the interval of 1000 ms
    // and ends as soon as a tick arrives.
    ASSERT_TRUE(ticks.wait(2000));
    EXPECT_TRUE(warning->isVisible());
    capsLock = false;
    // Calls the timer's handler directly, which saves waiting another second.
    warning->Timer1Timer();
    EXPECT_FALSE(warning->isVisible());
}

} // namespace
} // namespace kvw
