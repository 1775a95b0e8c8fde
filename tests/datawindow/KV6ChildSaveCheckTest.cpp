/*
 * Exercises CheckIfKV6MDIChildNeedsSaving, which decides whether a data window may close and what
 * is saved first. Most tests set the data source and modified flags of a window, pass in fake
 * actions that count their calls, and compare the answer, the calls and the flags left behind. The
 * last test swaps in the program's real save actions and reads the saved file back. In all of them
 * Cancel is the result that keeps the window open, whether the user chose it or a save failed.
 */
#include "datawindow/KV6ChildSaveCheck.h"

#include "DataWindowTestScope.h"
#include "datawindow/KV6OpenDataFiles.h"

#include "datafiles/KV6DataFileHost.h"
#include "datawindow/KV6MDIChildForm.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include "settings/SettingsProgramViews.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

// Counts the calls the fake actions receive and keeps the last case name passed to a question.
// ownSaveWorks is an input: it sets what SaveToOwnFile reports.
struct Recorder {
    int asked = 0;
    int confirmed = 0;
    int savedAs = 0;
    int savedOwn = 0;
    bool ownSaveWorks = true;
    QString caseName;
};

// The lambdas hold r by reference, so the Recorder must outlive the returned actions. The answers
// are copied, which fixes them for the life of the actions.
TChildSaveActions Actions(Recorder& r, int answer, bool saveAsWorks, bool tickDontAsk = false)
{
    TChildSaveActions a;
    a.AskYesNoCancel = [&r, answer](const QString& name, const QString&) {
        ++r.asked;
        r.caseName = name;
        return answer;
    };
    // dontAsk is an output, standing for the tick box in the dialog. It is written whatever the
    // answer is.
    a.Confirm = [&r, answer, tickDontAsk](const QString& name, const QString&, bool& dontAsk) {
        ++r.confirmed;
        r.caseName = name;
        dontAsk = tickDontAsk;
        return answer;
    };
    a.SaveAs = [&r, saveAsWorks](TKV6MDIChildDataForm&) {
        ++r.savedAs;
        return saveAsWorks;
    };
    // ownSaveWorks is read when the action runs, so a test may change it after building the
    // actions.
    a.SaveToOwnFile = [&r](TKV6MDIChildDataForm&) {
        ++r.savedOwn;
        return r.ownSaveWorks;
    };
    return a;
}

TEST(ChildSaveCheck, LoggerAndWebDataAskAndActOnTheAnswer)
{
    struct Case {
        std::uint8_t source;
        bool saved;
        int answer;
        bool saveAsWorks;
        int result;
        bool savedAfter;
        int asked;
    };
    // Yes turns into SavedAs when Save As works and into Cancel when it does not. Neither result
    // sets the saved flag here, because the fake Save As leaves the window alone. No marks the
    // data as saved, so the same question does not come up again. The last row is already flagged
    // as saved but still asks, because its comments were edited.
    const Case cases[] = {
        {2, false, ChildAnswer::Yes, true, ChildAnswer::SavedAs, false, 1},
        {2, false, ChildAnswer::Yes, false, ChildAnswer::Cancel, false, 1},
        {2, false, ChildAnswer::No, true, ChildAnswer::No, true, 1},
        {2, false, ChildAnswer::Cancel, true, ChildAnswer::Cancel, false, 1},
        {2, true, ChildAnswer::Cancel, true, ChildAnswer::Yes, true, 0}, // already saved: no question
        {5, true, ChildAnswer::No, true, ChildAnswer::No, true, 1},
    };
    for (const Case& c : cases) {
        TKV6MDIChildDataForm window;
        window.DataSet().DataSource = c.source;
        // Only the web rows (source 5) carry comment edits. The logger rows depend on the saved
        // flag alone.
        window.DataSet().CommentsModified = c.source == 5;
        window.SetDataSaved(c.saved);
        PromptsSettings prompts;
        Recorder r;
        EXPECT_EQ(CheckIfKV6MDIChildNeedsSaving(window, prompts, Actions(r, c.answer, c.saveAsWorks)), c.result)
            << int(c.source) << " answer " << c.answer;
        EXPECT_EQ(r.asked, c.asked);
        EXPECT_EQ(window.DataSaved(), c.savedAfter);
        // Answering No gives up the comment edits, so their flag has to be cleared as well.
        if (c.answer == ChildAnswer::No) {
            EXPECT_FALSE(window.DataSet().CommentsModified);
        }
    }
}

// The question about a read not yet saved names the logger it came from, as the window's data set
// has it; data without a serial number, or from a web file, is asked about as before.
TEST(ChildSaveCheck, AnUnsavedReadNamesItsLogger)
{
    const QString readQuestion = QStringLiteral("Data read from logger has not yet been saved.  Save first ?");
    struct Case {
        std::uint8_t source;
        const char* serial;
        const char* description;
        QString question;
    };
    // The logger line needs a serial number: with an empty one even a real description is left
    // out. A description of only blanks is dropped together with its brackets. A web file keeps
    // its own question although it has both a serial number and a description.
    const Case cases[] = {
        {2, "T7654321", "Yolt", readQuestion + QStringLiteral("\r\rLogger T7654321 (Yolt)")},
        {2, "A123", " ", readQuestion + QStringLiteral("\r\rLogger A123")},
        {2, "", "Yolt", readQuestion},
        {5, "T7654321", "Yolt", QStringLiteral("Comments have been edited in this data set read from a web file\rbut "
                                               "if you want to retain the changes Kelvanorix needs to create\ra local "
                                               "copy of the data set on your computer.\r\rDo you want to save a "
                                               "local copy of the file ?")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        TKV6MDIChildDataForm window;
        window.DataSet().DataSource = c.source;
        window.DataSet().CommentsModified = c.source == 5;
        window.DataSet().FormattedSerialNumber = QString::fromUtf8(c.serial);
        window.DataSet().LoggerDescription = QString::fromUtf8(c.description);
        window.SetDataSaved(false);
        PromptsSettings prompts;
        Recorder r;
        TChildSaveActions actions = Actions(r, ChildAnswer::Cancel, true);
        QString asked;
        // Replaces the counting question with one that keeps the full text, so r.asked stays 0 in
        // this test. Cancel ends the check before anything is saved.
        actions.AskYesNoCancel = [&asked](const QString&, const QString& question) {
            asked = question;
            return ChildAnswer::Cancel;
        };
        EXPECT_EQ(CheckIfKV6MDIChildNeedsSaving(window, prompts, actions), ChildAnswer::Cancel);
        EXPECT_EQ(asked, c.question);
    }
}

TEST(ChildSaveCheck, NativeFileEditsFollowTheRememberedChoice)
{
    struct Case {
        bool saveEdits;
        bool choice;
        int answer;
        bool tick;
        int confirmed;
        int savedOwn;
        bool saveEditsAfter;
        bool choiceAfter;
    };
    // With SaveEdits on, the user is asked and the answer becomes the new SaveEditsChoice; ticking
    // the box turns SaveEdits off. With it off, nobody is asked and the remembered choice decides.
    // In the fourth row the choice is true, so the file is saved once without a question, and the
    // answer No in that row is never used.
    const Case cases[] = {
        {true, false, ChildAnswer::Yes, false, 1, 1, true, true},
        {true, true, ChildAnswer::No, false, 1, 0, true, false},
        {true, true, ChildAnswer::Yes, true, 1, 1, false, true},
        {false, true, ChildAnswer::No, false, 0, 1, false, true},  // saved silently
        {false, false, ChildAnswer::Yes, false, 0, 0, false, false}, // closed unsaved
    };
    for (const Case& c : cases) {
        TKV6MDIChildDataForm window;
        window.DataSet().DataSource = 3;
        window.DataSet().DataFileID = QStringLiteral("/d/trip.kvx");
        // Display limits are the only edit made, which is why the case name checked below ends in
        // "limits".
        window.DataSet().DisplayLimitsModified = true;
        window.SetDataSaved(true);
        PromptsSettings prompts;
        prompts.SaveEdits = c.saveEdits;
        prompts.SaveEditsChoice = c.choice;
        Recorder r;
        const int result = CheckIfKV6MDIChildNeedsSaving(window, prompts, Actions(r, c.answer, true, c.tick));
        // Without a question the result is Yes even if the edits were dropped, since the window
        // may close either way.
        EXPECT_EQ(result, c.saveEdits ? c.answer : ChildAnswer::Yes);
        EXPECT_EQ(r.confirmed, c.confirmed);
        EXPECT_EQ(r.savedOwn, c.savedOwn);
        // Edits to a native file go through Confirm, never through the question used for logger
        // and web data.
        EXPECT_EQ(r.asked, 0);
        EXPECT_EQ(prompts.SaveEdits, c.saveEditsAfter);
        EXPECT_EQ(prompts.SaveEditsChoice, c.choiceAfter);
        if (c.confirmed > 0) {
            EXPECT_EQ(r.caseName, QStringLiteral("CheckIfKV6MDIChildNeedsSaving/file/limits"));
        }
    }
    // Edits whose save fails keep the window open rather than being closed away.
    TKV6MDIChildDataForm window;
    window.DataSet().DataSource = 3;
    window.DataSet().CommentsModified = true;
    PromptsSettings prompts;
    prompts.SaveEdits = false;
    Recorder r;
    r.ownSaveWorks = false;
    EXPECT_EQ(CheckIfKV6MDIChildNeedsSaving(window, prompts, Actions(r, ChildAnswer::Yes, true)), ChildAnswer::Cancel);
}

// Stands in for the program's shell during a real save. The save dialog is accepted at once with a
// fixed file name, and log entries and the recent-files list are ignored.
class ChosenFileShell : public IKV6DataFileShell {
public:
    explicit ChosenFileShell(QString file) : file_(std::move(file)) {}
    void LogEventSuccess(const QString&) override {}
    void LogEventError(const QString&) override {}
    void AddToRecentFiles(const QString&) override {}
    bool DoSaveFileDialog(const TSaveFileDialogRequest&, QString& fileName) override
    {
        fileName = file_;
        return true;
    }

private:
    QString file_;
};

// Logger data answered Yes is saved through the real Save As and reads back; a save that fails
// keeps the window open.
TEST(ChildSaveCheck, YesSavesLoggerDataThroughSaveAs)
{
    // Declared first so that it is destroyed last: its destructor discards the windows opened
    // below, which this test does not delete itself.
    test::DataWindowTestScope scope;
    QTemporaryDir dir;
    struct Case {
        QString target;
        int result;
    };
    // The second target is a folder, so writing to it fails and the check must answer Cancel.
    const Case cases[] = {{dir.filePath(QStringLiteral("saved.kvx")), ChildAnswer::SavedAs},
                          {dir.path(), ChildAnswer::Cancel}};
    for (const Case& c : cases) {
        TKV6MDIChildDataForm* window =
            LoadKelvanorixLocalDataFileIntoNewChild(test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx")));
        ASSERT_NE(window, nullptr);
        // The fixture is loaded from a file, so it is relabelled as an unsaved logger read to
        // reach the question that leads to Save As.
        window->DataSet().DataSource = KV6DataSetSource::Logger;
        window->SetDataSaved(false);
        ChosenFileShell shell(c.target);
        SetDataFileShell(&shell);
        // The real save actions are kept and only the question is replaced, so no dialog waits for
        // a user.
        TChildSaveActions actions = DataFileSaveActions();
        actions.AskYesNoCancel = [](const QString&, const QString&) { return ChildAnswer::Yes; };
        PromptsSettings prompts;
        EXPECT_EQ(CheckIfKV6MDIChildNeedsSaving(*window, prompts, actions), c.result) << c.target.toStdString();
        // The shell is a local of this loop pass, so the global pointer must be reset before it
        // goes out of scope.
        SetDataFileShell(nullptr);
        if (c.result == ChildAnswer::SavedAs) {
            // Loading the saved file into a second window shows that the data reached the disk,
            // not just that the save reported success.
            TKV6MDIChildDataForm* reread = LoadKelvanorixLocalDataFileIntoNewChild(c.target);
            ASSERT_NE(reread, nullptr);
            EXPECT_EQ(reread->DataSet().SamplesLogged, window->DataSet().SamplesLogged);
            EXPECT_EQ(reread->DataSet().DigestStatus, 9);
        }
    }
}

}  // namespace
}  // namespace kvw
