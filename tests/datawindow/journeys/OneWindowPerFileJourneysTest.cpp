// A file is shown by one window: every route that opens it again brings that window to the front,
// and a save never replaces in silence what another window or program saved to the same file.

#include "datawindow/journeys/MainWindowFixture.h"

#include "datafiles/KV6LoadDataFileByExtension.h"
#include "datawindow/KV6DataWindowSession.h"
#include "datawindow/KV6OpenDataFiles.h"
#include "datawindow/graph/KV6GraphTab.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "shell/CommandLineActions.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kvw {
namespace {

using test::MainWindowJourney;

class OneWindowPerFileJourney : public MainWindowJourney {
protected:
    // A trip of the program's own in the home folder, free to be written.
    QString CopyOfTrip(const QString& name = QStringLiteral("trip.kvx"))
    {
        const QString trip = Home.filePath(name);
        EXPECT_TRUE(QFile::copy(test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx")), trip));
        EXPECT_TRUE(QFile::setPermissions(trip, QFile::ReadOwner | QFile::WriteOwner));
        return trip;
    }

    static void AddComment(TKV6MDIChildDataForm& window, const QString& title)
    {
        TKV6LoggerDataSet& d = window.DataSet();
        TKV6CommentEntry entry;
        entry.Title = title;
        entry.LDSDateTimePosition = d.LDSDateOfFirstSample;
        window.Graph().AppendCommentEntry(entry);
        d.CommentsModified = true;
    }

    // The comment titles the file holds, as a fresh read of it finds them.
    static QStringList CommentsInFile(const QString& fileName)
    {
        TKV6LoggerDataSet d;
        QString detail;
        TKV6InterfaceResult result = KV6Result::UnknownError;
        LoadDataFileByExtension(fileName, GetDefaultDigestKeyText(), false, detail, result, d, {});
        EXPECT_EQ(result, KV6Result::OK) << detail.toStdString();
        QStringList titles;
        for (const TKV6CommentEntry& comment : d.Comments)
            titles << comment.Title;
        return titles;
    }
};

// The file comes back at the next start, and is then opened again by the command line, by a
// second start's hand-over (once through a link to its folder) and by the open dialog: there
// stays one window, and the comment saved in it stays in the file.
TEST_F(OneWindowPerFileJourney, ReopeningAnOpenFileBringsItsWindowAndKeepsWhatItSaved)
{
    const QString trip = CopyOfTrip();
    const QStringList held = CommentsInFile(trip);  // the trip's own comments
    const QString other = CopyOfTrip(QStringLiteral("other.kvx"));
    const QString linked = Home.filePath(QStringLiteral("linked"));
    ASSERT_TRUE(QFile::link(Home.path(), linked));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(GetPreviousFilesListFileName()).path()));
    GlobalSettings().Prompts.Exiting = false;
    GlobalSettings().Preferences.OpenPreviousFiles = true;
    ASSERT_NE(LoadKelvanorixLocalDataFileIntoNewChild(trip), nullptr);
    Form().close();
    for (TKV6MDIChildDataForm* open : KV6DataWindows())
        open->DiscardChild();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PreviousFilesList().Clear();

    // The next start.
    Form().show();
    InitialisePreviousFilesList();
    ReopenPreviousFiles();
    ASSERT_EQ(KV6DataWindows().size(), 1U);
    TKV6MDIChildDataForm* const window = KV6DataWindows().front();
    AddComment(*window, QStringLiteral("Door opened"));
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("SaveFile")));
    EXPECT_EQ(CommentsInFile(trip), held + QStringList{QStringLiteral("Door opened")});
    ASSERT_NE(LoadKelvanorixLocalDataFileIntoNewChild(other), nullptr);
    ASSERT_EQ(KV6DataWindows().size(), 2U);

    TCommandLineOptions options;
    options.Action = options.Open = true;
    options.OpenList = {trip};
    TCommandLineActions(options, {}).Run();
    EXPECT_EQ(KV6DataWindows().size(), 2U);
    EXPECT_EQ(GetActiveKV6MDIChild(), window);

    for (const QString& handed : {trip, linked + QStringLiteral("/trip.kvx")}) {
        ASSERT_NE(LoadKelvanorixLocalDataFileIntoNewChild(other),
                  nullptr);  // the other window in front
        Form().ReceiveFileNames({handed});
        EXPECT_EQ(KV6DataWindows().size(), 2U) << handed.toStdString();
        EXPECT_EQ(GetActiveKV6MDIChild(), window) << handed.toStdString();
    }

    AnswerFileDialog({trip});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("OpenFile")));
    EXPECT_EQ(KV6DataWindows().size(), 2U);
    EXPECT_EQ(GetActiveKV6MDIChild(), window);

    AddComment(*window, QStringLiteral("Door closed"));
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("SaveFile")));
    EXPECT_EQ(CommentsInFile(trip), (held + QStringList{QStringLiteral("Door opened"), QStringLiteral("Door closed")}));
    EXPECT_TRUE(Presenter.Requests.empty()) << DialogTexts().join(QLatin1Char('|')).toStdString();
    SaveGrab("one-window-per-file");
}

// Another program (or another start of this one) saves the file while a window shows it: the
// window's save asks first. Yes, the answer taken without a display, keeps the file and fails the
// save; No replaces the file, and the next save asks no more.
TEST_F(OneWindowPerFileJourney, ASaveAsksBeforeReplacingAFileSavedElsewhere)
{
    const QString trip = CopyOfTrip();
    const QStringList held = CommentsInFile(trip);
    TKV6MDIChildDataForm* const window = LoadKelvanorixLocalDataFileIntoNewChild(trip);
    ASSERT_NE(window, nullptr);
    {
        TKV6LoggerDataSet elsewhere;
        QString detail;
        TKV6InterfaceResult result = KV6Result::UnknownError;
        LoadDataFileByExtension(trip, GetDefaultDigestKeyText(), false, detail, result, elsewhere, {});
        ASSERT_EQ(result, KV6Result::OK);
        TKV6CommentEntry comment;
        comment.Title = QStringLiteral("Saved elsewhere");
        elsewhere.Comments.push_back(comment);
        SaveDatasetToKVXFile(elsewhere, trip, result);
        ASSERT_EQ(result, KV6Result::OK);
    }
    AddComment(*window, QStringLiteral("Saved here"));

    Presenter.Answers.push_back({mrYes, false});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("SaveFile")));
    ASSERT_GE(Presenter.Requests.size(), 1U);
    const TMessageRequest question = Presenter.Requests.front();
    EXPECT_TRUE(question.Text.contains(trip)) << question.Text.toStdString();
    EXPECT_TRUE(question.Text.contains(QStringLiteral("saved by another window or program")));
    EXPECT_EQ(DefaultMessageAnswer(question).Result, mrYes);  // a run without a display keeps the file
    EXPECT_EQ(CommentsInFile(trip), held + QStringList{QStringLiteral("Saved elsewhere")});
    EXPECT_TRUE(window->DataSet().CommentsModified);

    Presenter.Requests.clear();
    Presenter.Answers.push_back({mrNo, false});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("SaveFile")));
    EXPECT_EQ(Presenter.Requests.size(), 1U) << DialogTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(CommentsInFile(trip), held + QStringList{QStringLiteral("Saved here")});

    Presenter.Requests.clear();
    AddComment(*window, QStringLiteral("Saved again"));
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("SaveFile")));
    EXPECT_TRUE(Presenter.Requests.empty()) << DialogTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(CommentsInFile(trip), (held + QStringList{QStringLiteral("Saved here"), QStringLiteral("Saved again")}));
}

}  // namespace
}  // namespace kvw
