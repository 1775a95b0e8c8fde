/*
 * Follows data files from their path to an open window: local and web files, failed loads, damaged
 * files, the open dialog and the recent list. A successful load returns the new window and also
 * updates the recent files and the preferred folder, while a failed one returns null, tells the
 * reason and leaves no window. The scope's presenter collects the messages, so a test can check
 * that exactly one or none was shown. Damaged and foreign files are written to a temporary folder,
 * so the fixtures stay unchanged.
 */
#include "DataWindowTestScope.h"

#include "datawindow/KV6OpenDataFiles.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kvw {
namespace {

namespace src = KV6DataSetSource;

QString Fixture(const char* relative) { return test::FixturePath(QString::fromUtf8(relative)); }

// A copy of a fixture whose body has one value changed, so its digest no longer matches.
QString TamperedCopy(const QTemporaryDir& dir)
{
    QByteArray bytes = test::ReadFileBytes(Fixture("kvx/fixture-plain.kvx"));
    const qsizetype at = bytes.indexOf("\"SamplePeriod\"");
    // An EXPECT, because ASSERT returns without a value and cannot be used in a function that
    // returns a QString.
    EXPECT_GT(at, 0);
    // The byte right after the colon is taken as the first digit of the value, which relies on the
    // plain fixture having no space there.
    const qsizetype digit = bytes.indexOf(':', at) + 1;
    // A 1 becomes 2 and anything else becomes 1, so the byte differs in every case. The length
    // stays the same and the value is still a number, so the file can be read and only its digest
    // fails.
    bytes[digit] = bytes[digit] == '1' ? '2' : '1';
    const QString path = dir.filePath(QStringLiteral("tampered.kvx"));
    test::WriteFileBytes(path, bytes);
    return path;
}

TEST(OpeningDataFiles, KVXAndLegacyFilesOpenInNewWindows)
{
    test::DataWindowTestScope scope;
    struct Case {
        const char* fixture;
        std::uint8_t source;
        const char* caption;
    };
    // The legacy file has to be the last row, because the checks after the loop take the active
    // window to be that file.
    const Case cases[] = {{"kvx/fixture-plain.kvx", src::File, "File fixture-plain.kvx"},
                          {"kvx/fixture-formatted.kvx", src::File, "File fixture-formatted.kvx"},
                          {"legacy/v7-trip.kv", src::LegacyFile, "File v7-trip.kv"}};
    for (const Case& c : cases) {
        const QString path = Fixture(c.fixture);
        TKV6MDIChildDataForm* window = LoadKelvanorixLocalDataFileIntoNewChild(path);
        ASSERT_NE(window, nullptr) << c.fixture;
        EXPECT_EQ(GetActiveKV6MDIChild(), window);
        EXPECT_EQ(window->DataSet().DataSource, c.source);
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_TRUE(window->DataSaved());
        // Loading must not count as editing, otherwise closing a freshly opened file would ask
        // whether to save it.
        EXPECT_FALSE(window->DataSet().CommentsModified || window->DataSet().DisplayLimitsModified);
        EXPECT_EQ(GlobalSettings().History.RecentFiles.front(), path);
        // The folder is remembered with a trailing slash.
        EXPECT_EQ(GlobalSettings().Preferences.OpenKVFilesFolder, QFileInfo(path).absolutePath() + QLatin1Char('/'));
        // The newest window is at the front, so its file is found at index 0.
        EXPECT_EQ(FindKV6MDIChildForLocalFile(path), 0);
    }
    // A legacy file shows every sample between its markers.
    const TKV6LoggerDataSet& legacy = GetActiveKV6MDIChild()->DataSet();
    EXPECT_EQ(legacy.StartSample, 1);
    EXPECT_EQ(legacy.EndSample, legacy.SamplesLogged);
    EXPECT_TRUE(scope.Presenter.Requests.empty());
}

// A file is loaded into a data set of its own while its window is made, and the window takes it
// over keeping only its graph size: so a new window must hold nothing else of its own.
TEST(OpeningDataFiles, ANewWindowHoldsANewDataSetButItsGraphSize)
{
    test::DataWindowTestScope scope;
    TKV6MDIChildDataForm* window = CreateKV6MDIChildDataForm();
    ASSERT_NE(window, nullptr);
    TKV6LoggerDataSet fresh;
    // Takes over the two fields the window may set for itself; all others must still have their
    // default values.
    fresh.GraphWidthPixels = window->DataSet().GraphWidthPixels;
    fresh.GraphHeightPixels = window->DataSet().GraphHeightPixels;
    // Compares whole data sets. A value that a new window put into another field would fail here,
    // as it would be lost once a loaded file replaces the data set.
    EXPECT_TRUE(window->DataSet() == fresh);
}

TEST(OpeningDataFiles, FailedLoadsAreToldAndLeaveNoWindow)
{
    test::DataWindowTestScope scope;
    QTemporaryDir dir;
    // Has the right extension but begins like a zip archive, so the content and not the name must
    // lead to the format error.
    test::WriteFileBytes(dir.filePath(QStringLiteral("foreign.kvx")), "PK\x03\x04 not a data file");
    // The first 300 bytes of a real file: it begins correctly and then breaks off.
    test::WriteFileBytes(dir.filePath(QStringLiteral("truncated.kvx")),
                         test::ReadFileBytes(Fixture("kvx/fixture-plain.kvx")).left(300));
    // A folder with a data file's extension: it exists, but is reported as not found just like a
    // missing file.
    QDir(dir.path()).mkdir(QStringLiteral("folder.kvx"));
    struct Case {
        QString path;
        const char* error;
    };
    // A null error means that only the start of the message is checked, up to "Error: ", and not
    // the reason after it.
    const Case cases[] = {{dir.filePath(QStringLiteral("vanished.kvx")), "File not found"},
                          {dir.filePath(QStringLiteral("folder.kvx")), "File not found"},
                          {dir.filePath(QStringLiteral("foreign.kvx")), "File format error"},
                          {dir.filePath(QStringLiteral("truncated.kvx")), nullptr},
                          {Fixture("legacy/truncated-samples.kv"), nullptr}};
    for (const Case& c : cases) {
        // Cleared for each path, so the count of one below means one message per failed load.
        scope.Presenter.Requests.clear();
        EXPECT_EQ(LoadKelvanorixLocalDataFileIntoNewChild(c.path), nullptr) << c.path.toStdString();
        // Carries out pending deletions, so that a window made for the failed load no longer
        // appears in the list.
        test::DataWindowTestScope::FlushDeletes();
        EXPECT_TRUE(KV6DataWindows().empty());
        ASSERT_EQ(scope.Presenter.Requests.size(), 1U);
        const TMessageRequest& shown = scope.Presenter.Requests.front();
        EXPECT_EQ(shown.Kind, TMsgDlgType::mtError);
        const QString start = QStringLiteral("Unable to load file\r\r  File: %1\r  Error: ").arg(QFileInfo(c.path).fileName());
        EXPECT_TRUE(shown.Text.startsWith(start)) << shown.Text.toStdString();
        if (c.error != nullptr) {
            EXPECT_TRUE(shown.Text.startsWith(start + QString::fromUtf8(c.error))) << shown.Text.toStdString();
        }
    }
    EXPECT_EQ(PreviousFilesList().Count(), 0); // windows of failed loads are not remembered
    EXPECT_TRUE(GlobalSettings().History.RecentFiles.isEmpty());
}

TEST(OpeningDataFiles, IntegrityProblemsAreToldAndTheDataStay)
{
    test::DataWindowTestScope scope;
    QTemporaryDir dir;
    const QString tampered = TamperedCopy(dir);

    // The data do not pass the check, yet a window is returned: the user is warned and keeps the
    // data.
    TKV6MDIChildDataForm* legacy = LoadKelvanorixLocalDataFileIntoNewChild(Fixture("legacy/v7-bad-crc.kv"));
    ASSERT_NE(legacy, nullptr);
    ASSERT_EQ(scope.Presenter.Requests.size(), 1U);
    EXPECT_EQ(scope.Presenter.Requests[0].HelpContext, 907950);
    // The two CRC values differ in their last digit only, 04 against 05, and are printed as eight
    // hexadecimal digits.
    EXPECT_EQ(scope.Presenter.Requests[0].Text,
              QStringLiteral("File may be damaged\r\rThe data in this file originates from a file saved\rwith a "
                             "previous version of KVW and the data in that\rfile did not pass a CRC32 integrity "
                             "check.\r\rFile header CRC: E9825B04\rCalculated CRC: E9825B05"));

    scope.Presenter.Requests.clear();
    scope.Presenter.Answers.push_back({mrOk, true}); // "Don't tell me about this again."
    TKV6MDIChildDataForm* window = LoadKelvanorixLocalDataFileIntoNewChild(tampered);
    ASSERT_NE(window, nullptr);
    // The altered value does not stop the load; it shows up as digest status 7 and as one warning.
    EXPECT_EQ(window->DataSet().DigestStatus, 7);
    ASSERT_EQ(scope.Presenter.Requests.size(), 1U);
    // The expected text comes from the program's own function, so the next check compares its
    // beginning with a literal to pin the wording as well.
    EXPECT_EQ(scope.Presenter.Requests[0].Text, DigestMismatchWarningText(QStringLiteral("tampered.kvx"), false, false));
    EXPECT_TRUE(scope.Presenter.Requests[0].Text.startsWith(
        QStringLiteral("This file does not pass integrity checking.\r\rFile: tampered.kvx\r\r")));
    // The ticked box in the queued answer must reach the settings, which is what silences the
    // warning for the next file.
    EXPECT_FALSE(GlobalSettings().Prompts.WarnIfFileDigestDoesntMatch);

    scope.Presenter.Requests.clear();
    const QString again = dir.filePath(QStringLiteral("tampered-again.kvx"));
    // A copy under another name has the same broken digest but is a file that no window shows yet,
    // so the silence below comes from the setting.
    ASSERT_TRUE(QFile::copy(tampered, again));
    ASSERT_NE(LoadKelvanorixLocalDataFileIntoNewChild(again), nullptr); // the warning is off now
    EXPECT_TRUE(scope.Presenter.Requests.empty());
    // The legacy file, the altered file and its copy each keep their window.
    EXPECT_EQ(KV6DataWindows().size(), 3U);
}

// A web download keeps its web path and becomes a web file; a legacy one shows all its samples.
TEST(OpeningDataFiles, WebFilesBecomeWebSources)
{
    test::DataWindowTestScope scope;
    struct Case {
        const char* fixture;
        std::uint8_t source;
    };
    const Case cases[] = {{"kvx/fixture-plain.kvx", src::WebFile}, {"legacy/v7-trip.kv", src::WebLegacyFile}};
    for (const Case& c : cases) {
        // The web path and the downloaded file are separate: the first names the file to the user,
        // the second is only where the bytes are read from.
        const QString webPath = QStringLiteral("/folder/") + QFileInfo(QString::fromUtf8(c.fixture)).fileName();
        TKV6MDIChildDataForm* window = LoadKelvanorixWebDataFileIntoNewChild(webPath, Fixture(c.fixture));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->DataSet().DataSource, c.source);
        EXPECT_EQ(window->DataSet().DataWebFileID, webPath);
        // The "Web:" prefix tells web entries from local paths in the shared recent list;
        // OpenRecentFile relies on it.
        EXPECT_EQ(GlobalSettings().History.RecentFiles.front(), QStringLiteral("Web:") + webPath);
        EXPECT_EQ(FindKV6MDIChildForWebFile(webPath), 0);
    }
    // The active window is that of the last row, the legacy file, whose start marker must be at
    // the first sample.
    EXPECT_EQ(GetActiveKV6MDIChild()->DataSet().StartSample, 1);
    // The download is missing, so nothing opens. The message differs from the one for local files
    // and names no file.
    EXPECT_EQ(LoadKelvanorixWebDataFileIntoNewChild(QStringLiteral("/x.kvx"), QStringLiteral("/no/such.kvx")), nullptr);
    ASSERT_EQ(scope.Presenter.Requests.size(), 1U);
    EXPECT_EQ(scope.Presenter.Requests[0].Text, QStringLiteral("Unable to load web file (File not found:)"));
}

// The open dialog loads every chosen file; a recent entry already shown is brought to the front.
TEST(OpeningDataFiles, OpenDialogAndRecentFiles)
{
    test::DataWindowTestScope scope;
    TFileDialogRequest asked;
    // Stands in for the file dialog: it keeps the request for the checks below, fills in two files
    // and returns true as if the user had confirmed.
    SetFileChooser([&asked](const TFileDialogRequest& request, QStringList& chosen) {
        asked = request;
        chosen = {test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx")),
                  test::FixturePath(QStringLiteral("legacy/v7-trip.kv"))};
        return true;
    });
    GlobalSettings().Preferences.OpenKVFilesFolder = QStringLiteral("/tmp/");
    DoOpenKelvanorixDataFilesDialog();
    EXPECT_TRUE(asked.MultiSelect);
    EXPECT_EQ(asked.InitialFolder, QStringLiteral("/tmp/"));
    EXPECT_EQ(asked.Title, QStringLiteral("Open Kelvanorix Data File"));
    ASSERT_EQ(KV6DataWindows().size(), 2U);

    // After the dialog the legacy file, chosen last, was in front. The count stays at 2 and the
    // active source becomes File, so the existing window was raised and not loaded a second time.
    OpenRecentFile(Fixture("kvx/fixture-plain.kvx"));
    EXPECT_EQ(KV6DataWindows().size(), 2U);
    EXPECT_EQ(GetActiveKV6MDIChild()->DataSet().DataSource, src::File);
    QString started;
    // Catches the start of a web load, so no network is needed. The path arrives without its
    // "Web:" prefix.
    DataWindowHost().StartWebFileLoad = [&started](const QString& path) { started = path; };
    OpenRecentFile(QStringLiteral("Web:/shop/a.kvx"));
    EXPECT_EQ(started, QStringLiteral("/shop/a.kvx"));
}

}  // namespace
}  // namespace kvw
