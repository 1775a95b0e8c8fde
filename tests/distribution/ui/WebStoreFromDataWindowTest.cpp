// The web store from the main window: a data window's file uploaded, the store's folders browsed
// in the web file dialog (listings cached for an hour) and a chosen file downloaded into the web
// files folder and opened in a data window, against the local web-store server.

#include "DistributionWindowFixture.h"

#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6DataWindowHost.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "distribution/LoadWebFileDialog.h"
#include "distribution/QueuedJobs.h"
#include "distribution/WebFileLoad.h"
#include "distribution/WebFolderCache.h"
#include "distribution/WebFolderListModel.h"
#include "distribution/WebQueues.h"
#include "foundation/FileUtilities.h"
#include "foundation/KV6DataFileMetaDataRoutines.h"
#include "foundation/ProgramFolders.h"
#include "foundation/SuccessNotices.h"
#include "foundation/ui/QtUserInterfacePresenter.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "settings/ProgramSettings.h"
#include "shell/KVWMainForm.h"
#include "shell/KVWMainStatusBar.h"
#include "distribution/LocalPeers.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QStatusBar>
#include <QTreeWidget>
#include <QTimer>

namespace kvw {
namespace {

using test::DistributionWindowTest;
using test::WaitUntil;

using test::LocalWebStore;

// Points the program's web settings at a local store server and drives the modal web file dialog
// from the tests. Each test changes settings on top of the values SetUp gives, so the Address,
// MaxAttempts and Disable values set here are the starting point the expectations count from.
class WebStoreFromDataWindowTest : public DistributionWindowTest {
protected:
    void SetUp() override
    {
        DistributionWindowTest::SetUp();
        ProgramSettings& s = GlobalSettings();
        s.Web.Enable = true;
        s.Web.Username = QStringLiteral("Ann");
        // The password is kept in encrypted form, so it goes in through EncryptSettingText as
        // UTF-8. The "ä" makes its 8 characters 9 bytes, which tells a byte-wise treatment from a
        // character-wise one.
        EncryptSettingText(QStringLiteral("p\u00e4ssword").toUtf8(), s.Web.Password);
        s.Web.KelvanorixURL = FStore.Address();
        s.WebSave.Disable = false;
        // Two attempts give a failing save exactly one retry before it fails for good; the
        // expected message and attempt counts below rest on this.
        s.WebSave.MaxAttempts = 2;
    }

    // "Load from the Web"; `choose` acts on the dialog once the listing of the folder on show has
    // ended, and the dialog is cancelled when it is still open afterwards.
    void LoadFromWeb(const std::function<void(TLoadWebFileDialog&)>& choose)
    {
        // The timer is queued before the command because the dialog runs its own modal event loop
        // inside Trigger: nothing after Trigger runs until the dialog closes. The zero timer fires
        // within that loop. `choose` is captured by reference, so it must run before this method
        // returns.
        QTimer::singleShot(0, [&choose] {
            auto* dialog = qobject_cast<TLoadWebFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no web file dialog";
                return;
            }
            // A folder with no cache entry yet counts as not ready, just like one still loading.
            // An entry in error ends the wait too, so a test can look at a refused listing.
            EXPECT_TRUE(WaitUntil([dialog] {
                const TWebFolderCache* cache = FindWebFolderCache(dialog->CurrentWebFolder());
                return cache && cache->Status != TCacheStatus::csLoading;
            }));
            choose(*dialog);
            // A `choose` that leaves the dialog open, such as an empty one or one stopped early by
            // an ASSERT, would otherwise keep the modal loop, and with it Trigger, from ever
            // ending.
            if (dialog->isVisible())
                dialog->reject();
        });
        ASSERT_TRUE(Trigger("LoadFromWeb"));
    }

    // Finds the row whose entry has exactly this path, or gives -1. Rows without an entry are
    // passed over, so the result can be handed to the grid click methods once it is checked to be
    // 0 or more.
    static int RowOf(const TLoadWebFileDialog& dialog, const QString& path)
    {
        for (int row = 0; row < dialog.Model().rowCount(); ++row) {
            const auto entry = dialog.Model().EntryAt(row);
            if (entry && entry->Path == path)
                return row;
        }
        return -1;
    }

    // Waits for the download to end and for what it opens.
    void WaitForDownload()
    {
        // Looks at the load thread alone. A test that needs the new window as well waits for the
        // window count afterwards.
        ASSERT_TRUE(WaitUntil([] { return !WebLoadThreadRunning(); }));
    }

    // Must be declared before FStore, whose initializer uses its path. Members are destroyed in
    // reverse order, so the store goes before the folder it was given.
    QTemporaryDir FOut;
    LocalWebStore FStore{FOut.path()};
};

// Follows one file round the whole circle: upload, listing, download and opening, then checks the
// bytes at both ends. The folder cache is tested last because it counts the listing requests made
// up to then.
TEST_F(WebStoreFromDataWindowTest, UploadedDataFileIsListedDownloadedAndOpenedInADataWindow)
{
    TKV6MDIChildDataForm* trip = OpenTrip(QStringLiteral("Trip 1.kvx"));
    ASSERT_NE(trip, nullptr);
    ASSERT_TRUE(Trigger("SaveToWeb"));
    EXPECT_EQ(Shown(), QStringList());
    ASSERT_EQ(WebSaveJobQueue().Count(), 1);
    // The shared pointer keeps the job readable after the queue has finished with it, for the
    // result and the local file name checked below.
    const std::shared_ptr<TQueuedWebSaveJob> job = WebSaveJobQueue().Item(0);
    const QString remote = job->RemoteName;
    // The store name may or may not have a folder in front, so both forms are accepted here and
    // the folder is worked out from the name further down.
    EXPECT_TRUE(remote.endsWith(QLatin1String("/Trip 1.kvx")) || remote == QLatin1String("Trip 1.kvx"))
        << remote.toStdString();
    EXPECT_EQ(trip->DataSet().DataWebFileID, remote);
    // State 5 is where these tests take a job as ended, whether it worked or not; Result tells
    // which. A stored file gives 4, and a save refused for good gives 3 in the recent files test.
    ASSERT_TRUE(WaitUntil([&job] { return job->State == 5; }, [this] { Second(); }));
    EXPECT_EQ(job->Result, 4) << job->ResultDetail.toStdString();
    // Kept as the reference for the end of the test: the downloaded file must match these bytes
    // exactly.
    const QByteArray stored = FStore.Stored(remote);
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_FALSE(QFile::exists(job->LocalFile)) << "the private copy goes once uploaded";

    // The report, under the same folder with the report's extension.
    ASSERT_TRUE(Trigger("SavePDFToWeb"));
    EXPECT_EQ(Shown(), QStringList());
    ASSERT_EQ(WebSaveJobQueue().Count(), 2);
    const std::shared_ptr<TQueuedWebSaveJob> report = WebSaveJobQueue().Item(1);
    EXPECT_TRUE(report->RemoteName.endsWith(QLatin1String("Trip 1.pdf"))) << report->RemoteName.toStdString();
    ASSERT_TRUE(WaitUntil([&report] { return report->State == 5; }, [this] { Second(); }));
    EXPECT_EQ(report->Result, 4) << report->ResultDetail.toStdString();
    EXPECT_TRUE(PDFChecks(FStore.Stored(report->RemoteName)));

    // Keeps the trailing slash: "a/Trip 1.kvx" gives "a/". A name without a slash gives
    // lastIndexOf -1, so left(0) yields an empty folder, which also makes the joined names below
    // come out right.
    const QString folder = remote.left(remote.lastIndexOf(u'/') + 1);
    GlobalSettings().Preferences.WebFolder = folder;
    // The report is only looked for in the listing when it was stored in the same folder as the
    // data file.
    const bool reportListed = report->RemoteName == folder + QStringLiteral("Trip 1.pdf");
    LoadFromWeb([reportListed](TLoadWebFileDialog& dialog) {
        const int row = RowOf(dialog, QStringLiteral("Trip 1.kvx"));
        // An ASSERT inside this lambda leaves the lambda only. LoadFromWeb then cancels the dialog
        // and the test goes on, so the later checks fail as well instead of hanging.
        ASSERT_GE(row, 0) << FindWebFolderCache(dialog.CurrentWebFolder())->Lines.join(u'|').toStdString() << " in "
                          << dialog.CurrentWebFolder().toStdString();
        EXPECT_EQ(dialog.Model().data(dialog.Model().index(row, TWebFolderListModel::SizeColumn), Qt::DisplayRole),
                  QString::number(dialog.Model().EntryAt(row)->Size.toInt()));
        if (reportListed) {
            EXPECT_GE(RowOf(dialog, QStringLiteral("Trip 1.pdf")), 0) << "the report is listed beside the data file";
        }
        // A single click only fills the file name box and leaves the dialog up, so the name can be
        // checked and the grab taken before the double click chooses the file.
        dialog.FileListGridClick(row);
        EXPECT_EQ(dialog.FileNameBox()->currentText(), QStringLiteral("Trip 1.kvx"));
        SaveGrab(dialog, QStringLiteral("web-file-dialog.png"));
        dialog.FileListGridDblClick(row);
    });
    WaitForDownload();
    // The thread's end does not by itself prove that the window exists, hence this second wait.
    // Two windows are expected: the trip opened at the start and the downloaded copy.
    ASSERT_TRUE(WaitUntil([] { return KV6DataWindows().size() == 2; }));
    // The downloaded file's window is expected at the front of the list, ahead of the trip that
    // was opened earlier; the WebFile source checked next confirms that it is the right one.
    const TKV6MDIChildDataForm* opened = KV6DataWindows().front();
    EXPECT_EQ(opened->DataSet().DataSource, KV6DataSetSource::WebFile);
    EXPECT_EQ(opened->DataSet().SamplesLogged, trip->DataSet().SamplesLogged);
    EXPECT_EQ(test::ReadFileBytes(GetWebFilesFolder() + QStringLiteral("Trip 1.kvx")), stored);
    EXPECT_EQ(GlobalSettings().Files.LastWebFile, folder + QStringLiteral("Trip 1.kvx"));
    EXPECT_EQ(Shown(), QStringList());
    SaveGrab(Form(), QStringLiteral("web-file-opened.png"));

    // Within the hour the folder comes from its cache; after it, the store is asked again.
    EXPECT_EQ(FStore.RequestCount("listfolder.asp"), 1);
    // Opens the dialog and cancels it with no choice made, just to see whether showing the folder
    // costs a request.
    LoadFromWeb([](TLoadWebFileDialog&) {});
    EXPECT_EQ(FStore.RequestCount("listfolder.asp"), 1);
    // FNow counts in days and a day has 1440 minutes, so this moves the clock on by 61 minutes,
    // one past the hour a listing is kept. The request count therefore goes 1, 1, 2.
    FNow += 61.0 / 1440.0;
    LoadFromWeb([](TLoadWebFileDialog&) {});
    EXPECT_EQ(FStore.RequestCount("listfolder.asp"), 2);
}

// The listing keeps hostile names as they are, since the store needs the exact name to find the
// file; only the name on disk is changed. The test thus checks the rows by their raw paths and the
// folder by the altered names.
TEST_F(WebStoreFromDataWindowTest, HostileListingNamesAreShownButDownloadsStayInTheWebFilesFolder)
{
    // 300 letters and the extension make 304 characters, longer than common file systems allow for
    // one name.
    const QString longName = QString(300, u'x') + QStringLiteral(".kvx");
    // Each line gives a kind and its fields: a folder has a path, a file has a time, a size and a
    // name. The names try parent folders with both kinds of slash, a bare ".." and an overlong
    // name.
    const QStringList lines = {
        QStringLiteral("Folder,../"),
        QStringLiteral("File,2024-01-02T03:04:05,10,../../escape.kvx"),
        QStringLiteral("File,2024-01-02T03:04:05,10,..\\..\\back.kvx"),
        QStringLiteral("File,2024-01-02T03:04:05,10,.."),
        QStringLiteral("File,2024-01-02T03:04:05,10,") + longName,
    };
    // The test relies on the store server answering the listing with this text and every file
    // request with the bytes of "any-file", since no file of these names exists in the store.
    test::WriteFileBytes(FOut.filePath(QStringLiteral("listing.txt")), lines.join(QStringLiteral("\r\n")).toUtf8());
    test::WriteFileBytes(FOut.filePath(QStringLiteral("any-file")),
                         test::ReadFileBytes(test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx"))));
    GlobalSettings().Preferences.WebFolder = QStringLiteral("trips/");

    const QStringList hostile = {QStringLiteral("../../escape.kvx"), QStringLiteral("..\\..\\back.kvx"),
                                 QStringLiteral(".."), longName};
    for (const QString& name : hostile) {
        SCOPED_TRACE(name.left(40).toStdString());
        LoadFromWeb([&name](TLoadWebFileDialog& dialog) {
            // The tester checks the model's consistency as soon as it is built and, in Fatal mode,
            // ends the program on a breach, so a malformed model cannot pass unseen.
            const QAbstractItemModelTester tester(&dialog.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
            // One folder and four files: no listed line is dropped for its odd name.
            EXPECT_EQ(dialog.Model().rowCount(), 5);
            const int row = RowOf(dialog, name);
            ASSERT_GE(row, 0);
            if (name == QLatin1String(".."))
                SaveGrab(dialog, QStringLiteral("web-file-dialog-hostile.png"));
            dialog.FileListGridDblClick(row);
        });
        // Each download ends before the next dialog opens, so the four files are written one after
        // another.
        WaitForDownload();
    }
    const QString webFiles = GetWebFilesFolder();
    QStringList written;
    // Without the Subdirectories flag only files directly in the folder are listed, so a file put
    // in a subfolder would be missing from the comparison.
    for (QDirIterator it(webFiles, QDir::Files); it.hasNext();)
        written << QFileInfo(it.next()).fileName();
    written.sort();
    // The name on disk is cut to 240 characters, 236 letters and the 4 of ".kvx": the cut is taken
    // from the stem so that the extension, by which the file is opened, survives.
    const QString cut = QString(236, u'x') + QStringLiteral(".kvx");
    // The expected list is in sorted order. Names with slashes of either kind are reduced to their
    // last part, and ".." turns into "__".
    EXPECT_EQ(written, (QStringList{QStringLiteral("__"), QStringLiteral("back.kvx"), QStringLiteral("escape.kvx"), cut}));
    // Nothing next to or above the web files folder.
    for (QDirIterator it(GetTempBaseFolder(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        EXPECT_TRUE(PathStaysInside(it.next(), webFiles)) << it.filePath().toStdString();
    // The folder name ends with a separator, so QFileInfo's dir() is the web files folder itself,
    // and "../../" from there is just where the listed names would have led.
    for (const char* name : {"escape.kvx", "back.kvx"})
        EXPECT_FALSE(QFile::exists(QFileInfo(webFiles).dir().filePath(QStringLiteral("../../") + QLatin1String(name))));
    // Data files opened in data windows; the other name was kept, not opened.
    EXPECT_EQ(KV6DataWindows().size(), 3u);
    // Of the four downloads, the three ending in ".kvx" open and "__" does not, which leaves a
    // single message.
    EXPECT_EQ(Shown().size(), 1) << Shown().join(u'|').toStdString();
    EXPECT_TRUE(Shown().value(0).contains(QLatin1String("not opened"))) << Shown().value(0).toStdString();
}

// The store refuses the salt, the step before a listing or a file can be asked for. Both the
// folder on show and a typed file name must therefore end in an error the user can read, with no
// window opened.
TEST_F(WebStoreFromDataWindowTest, StoreRefusalsShowAsAFolderErrorAndADownloadError)
{
    QTemporaryDir out;
    // A second server with its own folder answers salt requests with status 500. FStore keeps
    // running but is no longer addressed.
    LocalWebStore refusing(out.path(), {QStringLiteral("--salt-status"), QStringLiteral("500")});
    GlobalSettings().Web.KelvanorixURL = refusing.Address();
    GlobalSettings().Preferences.WebFolder = QStringLiteral("trips/");
    LoadFromWeb([](TLoadWebFileDialog& dialog) {
        EXPECT_EQ(FindWebFolderCache(QStringLiteral("trips/"))->Status, TCacheStatus::csError);
        EXPECT_EQ(dialog.Model().MessageText(), QStringLiteral("Error reading folder"));
        // Told as a failure, not as a finished listing with a file of that name; folders named with "/".
        const QString status = dialog.findChild<QStatusBar*>(QStringLiteral("StatusBar"))->currentMessage();
        EXPECT_TRUE(status.startsWith(QStringLiteral("Error reading folder Web:/trips/: "))) << status.toStdString();
        EXPECT_TRUE(status.contains(QStringLiteral("500"))) << status.toStdString();
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("FolderLabel"))->text(), QStringLiteral("Web:/trips/"));
        const auto* tree = dialog.findChild<QTreeWidget*>(QStringLiteral("FolderTreeView"));
        EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Web:/"));
        // The message takes row 0 of the list in place of an entry, so it must not be selectable,
        // or the user could pick it as a file.
        const QModelIndex message = dialog.Model().index(0, TWebFolderListModel::NameColumn);
        EXPECT_FALSE(dialog.Model().flags(message) & Qt::ItemIsSelectable) << "no entry to choose";
        SaveGrab(dialog, QStringLiteral("web-file-dialog-error.png"));
        // With no row to click, the name is typed. Accepting joins it to the folder on show:
        // "trips/" and "Trip 9.kvx" become "trips/Trip 9.kvx", the name in the error below.
        dialog.FileNameBox()->setEditText(QStringLiteral("Trip 9.kvx"));
        dialog.accept();
    });
    WaitForDownload();
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Error loading web file: trips/Trip 9.kvx")});
    EXPECT_TRUE(KV6DataWindows().empty());
    EXPECT_EQ(refusing.RequestCount("getfile.asp"), 0) << "nothing asked for after the refused salt";
}

// A save to the web tells at once that the file is queued, then that it was sent, or that it will be
// tried again and finally that it failed, as e-mails do; the event log is not the only witness.
TEST_F(WebStoreFromDataWindowTest, WebSavesTellQueuedSentRetriedAndFailed)
{
    ASSERT_NE(OpenTrip(QStringLiteral("Trip 1.kvx")), nullptr);
    // Saves the active trip and waits for the job to end. The messages are cleared first, so index
    // 0 is the queued notice and the later ones belong to this save alone. The queued notice is
    // compared before the wait, while it must still be the only one. New jobs go to the end of the
    // queue, so the last item is this one.
    const auto saveToWeb = [this] {
        FPresenter.PanelMessages.clear();
        EXPECT_TRUE(Trigger("SaveToWeb"));
        const std::shared_ptr<TQueuedWebSaveJob> job = WebSaveJobQueue().Item(WebSaveJobQueue().Count() - 1);
        EXPECT_EQ(FPresenter.PanelMessages, QStringList{job->RemoteName + QStringLiteral(" queued for saving to web")});
        EXPECT_TRUE(WaitUntil([&job] { return job->State == 5; }, [this] { Second(); }));
        return job->RemoteName;
    };
    const QString sent = saveToWeb();
    // value(1) yields an empty string when the message is absent, so a missing notice fails the
    // comparison rather than reading past the list.
    EXPECT_EQ(FPresenter.PanelMessages.value(1), sent + QStringLiteral(" saved to web"));
    EXPECT_EQ(Shown(), QStringList());

    QTemporaryDir out;
    LocalWebStore missing(out.path(), {QStringLiteral("--salt-status"), QStringLiteral("404")});
    GlobalSettings().Web.KelvanorixURL = missing.Address();
    // Without a pause between attempts, the second one follows without the clock having to pass a
    // retry interval.
    GlobalSettings().WebSave.MinutesBetweenRetries = 0;
    const QString failed = saveToWeb();
    const QStringList told = FPresenter.PanelMessages;
    // Queued, not saved yet, failed: one message for the queueing and one for each of the two
    // attempts. This has to be an ASSERT, as the lines below index into the list.
    ASSERT_EQ(told.size(), 3) << told.join(u'|').toStdString();
    EXPECT_TRUE(told[1].startsWith(failed + QStringLiteral(" not saved to web yet ("))) << told[1].toStdString();
    EXPECT_TRUE(told[1].endsWith(QStringLiteral("): it will be tried again"))) << told[1].toStdString();
    EXPECT_TRUE(told[1].contains(QStringLiteral("404"))) << told[1].toStdString();
    EXPECT_TRUE(told[2].startsWith(QStringLiteral("Saving ") + failed + QStringLiteral(" to web failed: ")))
        << told[2].toStdString();

    // Queued while web saves are off: said, since nothing will be sent until they are on.
    GlobalSettings().WebSave.Disable = true;
    FPresenter.PanelMessages.clear();
    // Triggered directly and not through saveToWeb, whose wait for the job's end would not be met
    // while web saves are off.
    ASSERT_TRUE(Trigger("SaveToWeb"));
    ASSERT_EQ(FPresenter.PanelMessages.size(), 1);
    EXPECT_TRUE(FPresenter.PanelMessages[0].endsWith(
        QStringLiteral(" queued for saving to web: web saves are turned off in the options")));
}

// The information panel as the user sees it: a save that reached the store in the success
// colours, one that failed for good in the failure's, each as its own panel grab.
TEST_F(WebStoreFromDataWindowTest, AWebSaveThatWorkedIsNotToldInTheFailuresRed)
{
    ASSERT_NE(OpenTrip(QStringLiteral("Trip 1.kvx")), nullptr);
    TQtUserInterfacePresenter dialogs;
    dialogs.SetMainWindow(&Form());
    dialogs.SetInformationPanel([this](const QString& text) { Form().ShowTimedInformation(text); });
    // Successes and other information reach the panel by two separate routes, and the route
    // decides the colouring; both have to be connected for the comparison to mean anything.
    SuccessNoticeHandler() = [this](const QString& text) { Form().ShowTimedSuccess(text); };
    SetUserInterfacePresenter(&dialogs);
    QWidget* panel = Form().StatusPanels().Panel(TKVMainStatusBar::kInformationPanel);
    const auto saveToWeb = [&](const char* grab) {
        EXPECT_TRUE(Trigger("SaveToWeb"));
        const std::shared_ptr<TQueuedWebSaveJob> job = WebSaveJobQueue().Item(WebSaveJobQueue().Count() - 1);
        EXPECT_TRUE(WaitUntil([&job] { return job->State == 5; }, [this] { Second(); }));
        // Lets pending events, repaints among them, be handled before the panel is grabbed.
        QCoreApplication::processEvents();
        SaveGrab(*panel, QString::fromLatin1(grab));
        // Samples one pixel near the bottom left corner, one in from the left and one up from the
        // lowest row, to read the panel's own colour.
        return panel->grab().toImage().pixelColor(1, panel->height() - 2);
    };

    const QColor saved = saveToWeb("web-save-succeeded-panel.png");
    EXPECT_TRUE(Form().InformationPanelText().contains(QStringLiteral(" saved to web")))
        << Form().InformationPanelText().toStdString();
    EXPECT_TRUE(Form().StatusPanels().InformationShowsSuccess());
    // Compares the channels rather than an exact colour, so a change of shade does not break the
    // test as long as success stays greener than red.
    EXPECT_GT(saved.green(), saved.red()) << saved.name().toStdString();

    QTemporaryDir out;
    LocalWebStore missing(out.path(), {QStringLiteral("--salt-status"), QStringLiteral("404")});
    GlobalSettings().Web.KelvanorixURL = missing.Address();
    // With a single attempt the first refusal is final, so the panel goes to the failure message
    // without a retry notice.
    GlobalSettings().WebSave.MaxAttempts = 1;
    const QColor failed = saveToWeb("web-save-failed-panel.png");
    EXPECT_TRUE(Form().InformationPanelText().contains(QStringLiteral(" to web failed: ")))
        << Form().InformationPanelText().toStdString();
    EXPECT_FALSE(Form().StatusPanels().InformationShowsSuccess());
    EXPECT_GT(failed.red(), failed.green()) << failed.name().toStdString();

    // The handler and the presenter refer to this test and to the local `dialogs`, so both must be
    // put back before the test returns. No ASSERT may stand between their setting and this line,
    // as it would leave early and skip the reset.
    SuccessNoticeHandler() = {};
    SetUserInterfacePresenter(&FPresenter);
}

// A data file enters the recent files as a web file once the store holds it: an upload that failed
// for good leaves the user's local files where they were, and a report is no file to open again.
TEST_F(WebStoreFromDataWindowTest, OnlyADataFileTheStoreTookEntersTheRecentFiles)
{
    ProgramSettings& s = GlobalSettings();
    // Three places, all filled by the local trips, so that one more entry has to push out the
    // oldest and any wrongly added entry shows.
    s.Preferences.FilesToKeepInHistory = 3;
    s.History.RecentFiles.clear();
    for (const char* name : {"Trip 1.kvx", "Trip 2.kvx", "Trip 3.kvx"})
        ASSERT_NE(OpenTrip(QString::fromLatin1(name)), nullptr);
    // The most recently opened file comes first.
    const QStringList local = {TripPath(QStringLiteral("Trip 3.kvx")), TripPath(QStringLiteral("Trip 2.kvx")),
                               TripPath(QStringLiteral("Trip 1.kvx"))};
    ASSERT_EQ(s.History.RecentFiles, local);
    // Runs a save command and hands back its job once it has ended, so the caller can read the
    // result and the attempts.
    const auto upload = [this](const char* command) {
        EXPECT_TRUE(Trigger(command));
        const std::shared_ptr<TQueuedWebSaveJob> job = WebSaveJobQueue().Item(WebSaveJobQueue().Count() - 1);
        EXPECT_TRUE(WaitUntil([&job] { return job->State == 5; }, [this] { Second(); }));
        return job;
    };

    QTemporaryDir out;
    LocalWebStore refusing(out.path(), {QStringLiteral("--salt-status"), QStringLiteral("404")});
    s.Web.KelvanorixURL = refusing.Address();
    s.WebSave.MinutesBetweenRetries = 0;
    // The job ends only after both attempts are used up, as the interval is zero; the list must be
    // the same as before the first of them.
    const auto failed = upload("SaveToWeb");
    EXPECT_EQ(failed->Result, 3);
    EXPECT_EQ(failed->Attempts, s.WebSave.MaxAttempts);
    EXPECT_EQ(s.History.RecentFiles, local);

    s.Web.KelvanorixURL = FStore.Address();
    const auto report = upload("SavePDFToWeb");
    EXPECT_EQ(report->Result, 4) << report->ResultDetail.toStdString();
    EXPECT_EQ(s.History.RecentFiles, local);
    // Not done through `upload`, which returns only after the job has ended: the list has to be
    // looked at between queueing and sending.
    ASSERT_TRUE(Trigger("SaveToWeb"));
    EXPECT_EQ(s.History.RecentFiles, local) << "not while it is only queued";
    const std::shared_ptr<TQueuedWebSaveJob> sent = WebSaveJobQueue().Item(WebSaveJobQueue().Count() - 1);
    ASSERT_TRUE(WaitUntil([&sent] { return sent->State == 5; }, [this] { Second(); }));
    EXPECT_EQ(sent->Result, 4) << sent->ResultDetail.toStdString();
    // The web file enters at the front under its store name with "Web:" before it. Trip 3 and Trip
    // 2 move down and Trip 1 drops out, keeping the list at three.
    EXPECT_EQ(s.History.RecentFiles, (QStringList{QStringLiteral("Web:") + sent->RemoteName, local[0], local[1]}));
}

// Several files handed over at once load one after another in the order given; one that fails
// does not stop the rest.
TEST_F(WebStoreFromDataWindowTest, SeveralChosenFilesLoadInTurn)
{
    const QByteArray trip = test::ReadFileBytes(test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx")));
    // The two files are put straight into the store's folder without an upload. Gone.kvx is left
    // out on purpose, so the middle load fails between two good ones.
    QDir(FOut.path()).mkpath(QStringLiteral("store/trips"));
    test::WriteFileBytes(FOut.filePath(QStringLiteral("store/trips/A.kvx")), trip);
    test::WriteFileBytes(FOut.filePath(QStringLiteral("store/trips/B.kvx")), trip);
    const QStringList chosen = {QStringLiteral("trips/A.kvx"), QStringLiteral("trips/Gone.kvx"),
                                QStringLiteral("trips/B.kvx")};
    // The first two names go in as one batch and the third is added on its own, so the order must
    // hold across both ways in.
    StartWebFileLoads(chosen.mid(0, 2));
    // As the files open at the last exit are reopened, one by one while the first still loads.
    DataWindowHost().StartWebFileLoad(chosen[2]);
    DataWindowHost().StartWebFileLoad(chosen[2]);  // already waiting: not asked for twice
    // The request count shows that the third file was asked for, and the idle thread that its load
    // has ended; either alone could be true too early.
    ASSERT_TRUE(WaitUntil([this] { return FStore.RequestCount("getfile.asp") == 3 && !WebLoadThreadRunning(); }));

    QStringList asked;
    // Collects the names from the requests' "File" pairs in the order they arrived. A second
    // request for B.kvx would appear here as a fourth name.
    for (const QJsonObject& request : FStore.Requests()) {
        for (const QJsonValue& pair : request[QStringLiteral("pairs")].toArray()) {
            if (pair[0] == QStringLiteral("File"))
                asked << pair[1].toString();
        }
    }
    EXPECT_EQ(asked, chosen);
    QStringList opened;
    for (const TKV6MDIChildDataForm* window : KV6DataWindows())
        opened << window->DataSet().DataWebFileID;
    // Sorted because the order of the windows is not what is tested; the order of loading is
    // settled by the requests above.
    opened.sort();
    EXPECT_EQ(opened, QStringList({QStringLiteral("trips/A.kvx"), QStringLiteral("trips/B.kvx")}));
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Error loading web file: trips/Gone.kvx")});
}

}  // namespace
}  // namespace kvw
