/*
 * Covers saving data sets as KVX files, from the function that takes the key, encoding and stamp
 * as arguments up to the save commands with their dialogs. The first two tests use that function
 * directly; the others work through the global settings and program state, with a scope object
 * whose Shell and Presenter record dialogs, log lines and messages and supply the user's answers.
 * LoggerRead provides the usual starting data. The last test runs the whole path, from a legacy
 * file through the save command to a Python script that reads the saved file.
 */
#include "datafiles/KV6FormattedFoldersAndFilenames.h"
#include "datafiles/KV6LoadDataFileByExtension.h"
#include "datafiles/KV6SaveDatafiles.h"
#include "datafiles/KV6SaveDatasetToKVXFile.h"
#include "DataFilesTestScope.h"
#include "KVXTestData.h"
#include "foundation/KV6DataFileMetaDataRoutines.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kvw {
namespace {

// Fixed time and names let the tests compare stamps exactly instead of by the clock. Times count
// days, so 45000.5 is noon of a day and an offset of 1.0 / 24 is one hour.
TKVXSaveStamp TestStamp()
{
    TKVXSaveStamp s;
    s.SoftwareVersion = {6, 1, 0, 7};
    s.UserName = QStringLiteral("alice");
    s.Computer = QStringLiteral("bench-2");
    s.Workgroup = QStringLiteral("LAB");
    s.Organization = QStringLiteral("Example Ltd");
    s.UTCNow = 45000.5;
    s.TimezoneOffset = 1.0 / 24;
    s.TimezoneName = QStringLiteral("CET");
    return s;
}

// The source is set to Logger because a save treats such data as new: it stamps the creation
// fields as well as the saved ones. Some tests change the source afterwards to see the other
// paths.
TKV6LoggerDataSet LoggerRead()
{
    TKV6LoggerDataSet d = test::MakeKVXFixtureDataSet();
    d.DataSource = KV6DataSetSource::Logger;
    d.DigestStatus = 10;
    return d;
}

TEST(KVXSave, SettingChecksAndEncodingsGiveTheirCodesAndResetTheStamps)
{
    QTemporaryDir dir;
    struct Case {
        QByteArray key;
        std::uint8_t encoding;
        bool plainText;
        TKV6InterfaceResult result;
    };
    // The first row has a good key but plain text off. The next two have a blank key, where
    // spaces, tabs and line breaks count as blank, and the last two an encoding this save does not
    // write.
    const Case cases[] = {
        {"key", KVXEncoding::JSON, false, KVXSaveResult::PlainTextOff},
        {" \t\r\n", KVXEncoding::JSON, true, KVXSaveResult::BlankKey},
        {"", KVXEncoding::JSON, true, KVXSaveResult::BlankKey},
        {"key", KVXEncoding::XML, true, KVXSaveResult::UnknownEncoding},
        {"key", 9, true, KVXSaveResult::UnknownEncoding},
    };
    for (const Case& c : cases) {
        TKV6LoggerDataSet d = LoggerRead();
        const QString path = dir.filePath(QStringLiteral("x.kvx"));
        TKV6InterfaceResult result = 0;
        SaveDatasetToKVXFileByFormat(d, c.key, path, result, false, c.encoding, c.plainText, TestStamp());
        EXPECT_EQ(result, c.result) << int(c.encoding);
        // A refused save leaves no file, which is why all rows can share one path. The data set
        // does change, though: its saved and created stamps go back to 0, -1.0 and "Unknown",
        // while the source stays Logger.
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(d.UTCDateTimeFileLastSaved, 0);
        EXPECT_EQ(d.TimezoneOffsetFileLastSaved, -1.0);
        EXPECT_EQ(d.TimezoneNameFileLastSaved, QStringLiteral("Unknown"));
        EXPECT_EQ(d.UTCDateTimeFileCreated, 0);
        EXPECT_EQ(d.TimezoneOffsetFileCreated, -1.0);
        EXPECT_EQ(d.TimezoneNameFileCreated, QStringLiteral("Unknown"));
        EXPECT_EQ(d.DataSource, KV6DataSetSource::Logger);
    }
}

TEST(KVXSave, ALoggerReadIsStampedAsCreatedAndALoadedFileOnlyAsSaved)
{
    QTemporaryDir dir;
    const TKVXSaveStamp stamp = TestStamp();
    // Both passes start from the same data and differ in the source alone, so any difference in
    // the origin fields comes from it.
    for (const std::uint8_t source : {KV6DataSetSource::Logger, KV6DataSetSource::File}) {
        TKV6LoggerDataSet d = LoggerRead();
        d.DataSource = source;
        const TKV6LoggerDataSet before = d;
        const QString path = dir.filePath(QStringLiteral("s%1.kvx").arg(source));
        TKV6InterfaceResult result = 99;
        SaveDatasetToKVXFileByFormat(d, "key", path, result, true, KVXEncoding::FormattedJSON, true, stamp);
        ASSERT_EQ(result, 0);
        EXPECT_EQ(d.EncodingFormat, KVXEncoding::FormattedJSON);
        EXPECT_EQ(d.FileFormatRevision, 10);
        EXPECT_EQ(d.SoftwareVersionSaved, stamp.SoftwareVersion);
        EXPECT_EQ(d.UTCDateTimeFileLastSaved, stamp.UTCNow);
        EXPECT_EQ(d.TimezoneNameFileLastSaved, stamp.TimezoneName);
        if (source == KV6DataSetSource::Logger) {
            EXPECT_EQ(d.OriginalFileID, QFileInfo(path).absoluteFilePath());
            EXPECT_EQ(d.OriginalFileFormatRevision, 10);
            EXPECT_EQ(d.UserName, stamp.UserName);
            EXPECT_EQ(d.Computer, stamp.Computer);
            EXPECT_EQ(d.Workgroup, stamp.Workgroup);
            EXPECT_EQ(d.Organization, stamp.Organization);
            EXPECT_EQ(d.UTCDateTimeFileCreated, stamp.UTCNow);
            EXPECT_EQ(d.TimezoneOffsetFileCreated, stamp.TimezoneOffset);
        } else {
            EXPECT_EQ(d.OriginalFileID, before.OriginalFileID);
            EXPECT_EQ(d.OriginalFileFormatRevision, before.OriginalFileFormatRevision);
            EXPECT_EQ(d.UserName, before.UserName);
            EXPECT_EQ(d.UTCDateTimeFileCreated, before.UTCDateTimeFileCreated);
        }
        const QByteArray text = test::ReadWholeFile(path);
        // The stamp's computer name must appear in a logger read's file and be absent from the
        // other; comparing the two booleans demands both. Searching the raw bytes works because
        // the file is plain JSON text.
        EXPECT_TRUE(text.contains("bench-2") == (source == KV6DataSetSource::Logger));
    }
}

TEST(KVXSave, LocalSettingsChooseKeyAndForm)
{
    test::DataFilesTestScope scope;
    QTemporaryDir dir;
    FilesSettings& files = GlobalSettings().Files;
    EXPECT_EQ(GetLocalFilesDigestKeyText(), GetDefaultDigestKeyText());

    files.LocalFilesUseProvidedKey = true;
    // The setting holds the key encrypted; GetLocalFilesDigestKeyText has to turn it back into the
    // text given here.
    ASSERT_TRUE(EncryptSettingText("user key", files.LocalFilesDigestKey));
    EXPECT_EQ(GetLocalFilesDigestKeyText(), QByteArray("user key"));

    files.LocalFilesKVXEncodingFormat = 2;  // an old setting: saved as JSON
    TKV6LoggerDataSet d = LoggerRead();
    const QString path = dir.filePath(QStringLiteral("local.kvx"));
    TKV6InterfaceResult result = 99;
    // Taken before the save as a lower bound: this save stamps by the real clock, not by a fixed
    // stamp.
    const TDateTime before = NowUTC();
    SaveDatasetToKVXFile(d, path, result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(d.EncodingFormat, KVXEncoding::JSON);
    EXPECT_EQ(d.DataSource, KV6DataSetSource::File);
    EXPECT_EQ(d.DataFileID, path);
    EXPECT_EQ(GlobalProgramState().LastSavedLoggerSerialNumber, QStringLiteral("1234567"));
    EXPECT_GE(GlobalProgramState().LastSavedLoggerSaveTime, before);

    TKV6LoggerDataSet loaded;
    QString text;
    LoadLocalDataFile(path, text, result, loaded);
    EXPECT_EQ(result, 0) << text.toStdString();
    // Loading goes through the same settings and so checks with the same user key; 9 is the state
    // the XML tests get for a matching key.
    EXPECT_EQ(loaded.DigestStatus, 9);

    // A wrapped key that cannot be unwrapped is no key: the save is refused, never signed with garbage.
    files.LocalFilesDigestKey = QStringLiteral("not a wrapped key");
    // Unwrapping fails to an empty text, which the save then reports as a blank key.
    EXPECT_TRUE(GetLocalFilesDigestKeyText().isEmpty());
    TKV6LoggerDataSet again = LoggerRead();
    SaveDatasetToKVXFile(again, dir.filePath(QStringLiteral("refused.kvx")), result);
    EXPECT_EQ(result, KVXSaveResult::BlankKey);
    EXPECT_EQ(again.DataSource, KV6DataSetSource::Logger);
}

TEST(KVXSave, FailedWriteKeepsSourceAndOldFile)
{
    test::DataFilesTestScope scope;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.kvx"));
    ASSERT_TRUE(test::WriteWholeFile(path, "old contents"));
    // Neither target can be written: the first uses the existing file kept.kvx as a folder, the
    // second is itself a folder. Neither attempt may mark the data as saved, and the old file has
    // to keep its bytes.
    const QString targets[] = {dir.filePath(QStringLiteral("kept.kvx/x.kvx")), dir.path()};
    for (const QString& target : targets) {
        TKV6LoggerDataSet d = LoggerRead();
        // Starting at 0, the success code, exposes a save that fails without reporting it.
        TKV6InterfaceResult result = 0;
        SaveDatasetToKVXFile(d, target, result);
        EXPECT_NE(result, 0) << target.toStdString();
        EXPECT_EQ(d.DataSource, KV6DataSetSource::Logger);
        EXPECT_EQ(d.UTCDateTimeFileLastSaved, 0);
    }
    EXPECT_EQ(test::ReadWholeFile(path), QByteArray("old contents"));
}

TEST(KVXSave, WindowSaveUpdatesWindowEventLogAndRecentFiles)
{
    test::DataFilesTestScope scope;
    QTemporaryDir dir;
    test::TFakeDataFileWindow window;
    window.Data = LoggerRead();
    window.Data.CommentsModified = true;
    GlobalSettings().AutoMode.SequenceNumber = 4;
    GlobalProgramState().LoggedOnUserName = QStringLiteral("alice");
    const QString path = dir.filePath(QStringLiteral("trip 1.kvx"));
    TKV6InterfaceResult result = 99;
    SaveChildDataSetToKVXFile(window, path, result);
    ASSERT_EQ(result, 0);
    EXPECT_TRUE(window.HeldInFile);
    EXPECT_FALSE(window.Data.CommentsModified);
    // The fake window records its calls in order, so this also fixes the sequence of the three
    // updates.
    EXPECT_EQ(window.Calls, (QStringList{"information", "caption", "views"}));
    EXPECT_EQ(scope.Shell.RecentFiles, QStringList{path});
    EXPECT_EQ(GlobalSettings().AutoMode.SequenceNumber, 5);
    // The folder is kept with its closing slash, so a file name can be appended directly.
    EXPECT_EQ(GlobalProgramState().LastSaveFolder, dir.path() + u'/');
    EXPECT_EQ(GlobalProgramState().LastSaveFileName, QStringLiteral("trip 1.kvx"));
    ASSERT_EQ(scope.Shell.Successes.size(), 1);
    const QString line = scope.Shell.Successes.first();
    // The log line is a message followed by Name, Path, Logger and other fields as "key,value;".
    // Only its start and end are compared; the middle is left open.
    EXPECT_TRUE(line.startsWith(QStringLiteral("KVX file saved to: ") + path + QStringLiteral(";Name,trip 1.kvx;Path,") +
                                dir.path() + QStringLiteral("/;Logger,S1234567;Sample Period, 0:15:00;")))
        << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral(";User,alice;"))) << line.toStdString();
    EXPECT_TRUE(scope.Presenter.Requests.empty());

    // A failure tells the user and the event log, and still remembers where the user saved.
    ASSERT_TRUE(test::WriteWholeFile(dir.filePath(QStringLiteral("a file")), "x"));
    const QString bad = dir.filePath(QStringLiteral("a file/trip 2.kvx"));
    // The first save has changed the window's data, so the failing one starts from a fresh logger
    // read.
    window.Data = LoggerRead();
    SaveChildDataSetToKVXFile(window, bad, result);
    EXPECT_NE(result, 0);
    ASSERT_EQ(scope.Presenter.Requests.size(), 1u);
    EXPECT_TRUE(scope.Presenter.Requests[0].Text.contains(QStringLiteral("Unable to save file ") + bad));
    EXPECT_EQ(scope.Presenter.Requests[0].HelpContext, 50620);
    ASSERT_EQ(scope.Shell.Errors.size(), 1);
    EXPECT_TRUE(scope.Shell.Errors[0].startsWith(QStringLiteral("Error saving KVX file: ") + bad + QStringLiteral(";Error,")));
    EXPECT_EQ(GlobalProgramState().LastSaveFileName, QStringLiteral("trip 2.kvx"));
    // The sequence number and the recent files move on success only: they are still as the first
    // save left them.
    EXPECT_EQ(GlobalSettings().AutoMode.SequenceNumber, 5);
    EXPECT_EQ(scope.Shell.RecentFiles.size(), 1);
}

// The source decides what a plain save does. A legacy file is offered under its own name with the
// extension changed to kvx, a web file under its own name in the last save folder, and a logger
// read under a formatted name; a local KVX file is written back with no dialog. No row proposes
// last.kvx, although it is the last saved name.
TEST(KVXSave, SaveCommandBySource)
{
    test::DataFilesTestScope scope;
    QTemporaryDir dir;
    struct Case {
        std::uint8_t source;
        QString dataFileID;
        bool dialog;
        QString proposed;  // the dialog's initial file name; empty: the logger read's name by the clock
    };
    GlobalProgramState().LastSaveFolder = dir.path();
    GlobalProgramState().LastSaveFileName = QStringLiteral("last.kvx");
    const Case cases[] = {
        {KV6DataSetSource::LegacyFile, dir.filePath(QStringLiteral("trip 1.kv")), true, dir.filePath(QStringLiteral("trip 1.kvx"))},
        {KV6DataSetSource::WebFile, QStringLiteral("/store/web.kvx"), true, dir.filePath(QStringLiteral("web.kvx"))},
        {KV6DataSetSource::Logger, QString(), true, QString()},
        {KV6DataSetSource::File, dir.filePath(QStringLiteral("local.kvx")), false, QString()},
    };
    for (const Case& c : cases) {
        test::TFakeDataFileWindow window;
        window.Data = LoggerRead();
        window.Data.DataSource = c.source;
        window.Data.DataFileID = c.dataFileID;
        scope.Shell.Dialogs.clear();
        scope.Shell.ChosenFile.clear();  // the user cancels
        int dialogResult = 0;
        TKV6InterfaceResult result = 99;
        // A read's name carries the time of the save: the second may turn during it.
        const QString byClockBefore = dir.filePath(FormattedKVXFileName(window.Data));
        SaveKV6Datafile(window, dialogResult, result);
        const QString byClockAfter = dir.filePath(FormattedKVXFileName(window.Data));
        // Asserted rather than expected, because the next lines index Dialogs[0]. The list is
        // cleared for each row, so the count belongs to this row alone.
        ASSERT_EQ(scope.Shell.Dialogs.size(), c.dialog ? 1u : 0u) << int(c.source);
        if (c.dialog) {
            const TSaveFileDialogRequest& r = scope.Shell.Dialogs[0];
            if (c.proposed.isEmpty())
                EXPECT_TRUE(r.InitialFileName == byClockBefore || r.InitialFileName == byClockAfter)
                    << r.InitialFileName.toStdString() << " / " << byClockBefore.toStdString();
            else
                EXPECT_EQ(r.InitialFileName, c.proposed);
            EXPECT_EQ(r.Title, QStringLiteral("Save Kelvanorix Data File"));
            EXPECT_EQ(r.DefaultExtension, QStringLiteral("kvx"));
            EXPECT_EQ(r.HelpContext, 10400);
            EXPECT_EQ(result, KV6Result::Canceled);
            EXPECT_EQ(dialogResult, SaveDialogResult::Cancel);
            // Cancelling must leave the source alone, so that a later save asks again.
            EXPECT_EQ(window.Data.DataSource, c.source);
        } else {
            EXPECT_EQ(result, 0);
            // The test has not created this file, so its presence shows that the save wrote to
            // DataFileID without asking.
            EXPECT_TRUE(QFileInfo::exists(c.dataFileID));
        }
    }

    // A chosen name is saved and the data set becomes that local file.
    test::TFakeDataFileWindow window;
    window.Data = LoggerRead();
    scope.Shell.ChosenFile = dir.filePath(QStringLiteral("chosen.kvx"));
    int dialogResult = 0;
    TKV6InterfaceResult result = 99;
    SaveKV6DatafileAs(window, dialogResult, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dialogResult, SaveDialogResult::OK);
    EXPECT_EQ(window.Data.DataSource, KV6DataSetSource::File);
    EXPECT_TRUE(QFileInfo::exists(scope.Shell.ChosenFile));
}

// Before anything is saved in this run the dialog opens in the data folder with the formatted
// name, not at the file-system root with no name.
TEST(KVXSave, FirstSaveOfALoggerReadProposesTheDataFolderAndFormattedName)
{
    test::DataFilesTestScope scope;
    QTemporaryDir dir;
    GlobalProgramState().LastSaveFolder.clear();
    GlobalProgramState().LastSaveFileName.clear();
    // With no last folder known, this setting is the one the dialog has to start from.
    GlobalSettings().Preferences.SaveKVFilesFolder = dir.path();
    test::TFakeDataFileWindow window;
    window.Data = LoggerRead();
    int dialogResult = 0;
    TKV6InterfaceResult result = 99;
    const QString byClockBefore = dir.filePath(FormattedKVXFileName(window.Data));  // the second may turn
    // No file has been chosen yet, so only the proposal in the dialog counts for this call.
    SaveKV6DatafileAs(window, dialogResult, result);
    const QString byClockAfter = dir.filePath(FormattedKVXFileName(window.Data));
    ASSERT_EQ(scope.Shell.Dialogs.size(), 1u);
    // This is a reference into the recorded dialogs, so it is read before the next save records
    // another one.
    const QString& proposed = scope.Shell.Dialogs[0].InitialFileName;
    EXPECT_TRUE(proposed == byClockBefore || proposed == byClockAfter) << proposed.toStdString();
    // An empty formatted name would reduce the expected path to the folder and let the comparison
    // above pass for the wrong reason.
    EXPECT_FALSE(FormattedKVXFileName(window.Data).isEmpty());

    // A save remembers its folder as the data folder for the next start.
    scope.Shell.ChosenFile = dir.filePath(QStringLiteral("sub/chosen.kvx"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    SaveKV6DatafileAs(window, dialogResult, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(GlobalSettings().Preferences.SaveKVFilesFolder, dir.filePath(QStringLiteral("sub/")));
}

// A window without data is not an error: the result is 0, no dialog opens and nothing is logged,
// but the user gets one message for each attempt.
TEST(KVXSave, EmptyWindowIsToldNoDataLoaded)
{
    test::DataFilesTestScope scope;
    for (const std::uint8_t source : {KV6DataSetSource::None, KV6DataSetSource::Kernel}) {
        test::TFakeDataFileWindow window;
        window.Data.DataSource = source;
        int dialogResult = 0;
        TKV6InterfaceResult result = 99;
        SaveKV6Datafile(window, dialogResult, result);
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(scope.Shell.Dialogs.empty());
        EXPECT_TRUE(scope.Shell.Successes.empty() && scope.Shell.Errors.empty());
    }
    ASSERT_EQ(scope.Presenter.Requests.size(), 2u);
    EXPECT_TRUE(scope.Presenter.Requests[0].Text.contains(QStringLiteral("No data loaded")));
    EXPECT_EQ(scope.Presenter.Requests[0].HelpContext, 907917);
}

TEST(KVXSave, FormattedFolderIsCreatedOnlyWhenTheUserAgrees)
{
    test::DataFilesTestScope scope;
    QTemporaryDir dir;
    ASSERT_TRUE(test::WriteWholeFile(dir.filePath(QStringLiteral("plain file")), "x"));
    GlobalSettings().Files.UseTheseSaveSettingsKVXFolder = true;
    GlobalSettings().Files.UseTheseSaveSettingsKVXFiles = true;
    GlobalSettings().Prompts.CreateFolder() = true;
    struct Case {
        QString format;
        int answer;  // to the folder question
        TKV6InterfaceResult result;
        int dialogResult;
        bool created;
    };
    // No and Cancel end the command with result 0 and hand the answer back as dialogResult. Yes
    // creates the nested folder, with backslashes taken as separators, and goes on to the file
    // dialog, which is then cancelled. In the last row a plain file stands where the parent folder
    // should be, so creation fails and the dialog is not reached.
    const Case cases[] = {
        {u'"' + dir.path() + QStringLiteral("/no/\""), mrNo, 0, mrNo, false},
        {u'"' + dir.path() + QStringLiteral("/cancel/\""), mrCancel, 0, mrCancel, false},
        {u'"' + dir.path() + QStringLiteral("/yes\\sub\\\""), mrYes, KV6Result::Canceled, SaveDialogResult::Cancel, true},
        {u'"' + dir.path() + QStringLiteral("/plain file\\sub\""), mrYes, kFolderCannotBeCreated,
         SaveDialogResult::Cancel, false},
    };
    for (const Case& c : cases) {
        GlobalSettings().Files.DefaultKVFolder = c.format;
        scope.Presenter.Requests.clear();
        scope.Presenter.Answers = {{c.answer, false}};
        scope.Shell.Dialogs.clear();
        test::TFakeDataFileWindow window;
        window.Data = LoggerRead();
        int dialogResult = 0;
        TKV6InterfaceResult result = 99;
        DoSaveKV6DatafileDialog(window, dialogResult, result);
        EXPECT_EQ(result, c.result) << c.format.toStdString();
        EXPECT_EQ(dialogResult, c.dialogResult) << c.format.toStdString();
        ASSERT_FALSE(scope.Presenter.Requests.empty());
        EXPECT_TRUE(scope.Presenter.Requests[0].Text.contains(QStringLiteral("will be created")));
        // The dialog may open only once its folder exists, so the one row that creates it is the
        // one that counts a dialog.
        EXPECT_EQ(scope.Shell.Dialogs.size(), c.created ? 1u : 0u);
        if (c.created) {
            const QString folder = dir.path() + QStringLiteral("/yes/sub/");
            EXPECT_TRUE(QFileInfo(folder).isDir());
            const QString proposed = scope.Shell.Dialogs[0].InitialFileName;
            EXPECT_TRUE(proposed.startsWith(folder + QStringLiteral("S1234567 ")) && proposed.endsWith(u".kvx"))
                << proposed.toStdString();
        }
    }

    // Without the prompt the folder is made at once.
    GlobalSettings().Prompts.CreateFolder() = false;
    GlobalSettings().Files.DefaultKVFolder = u'"' + dir.path() + QStringLiteral("/quiet\\\"");
    scope.Presenter.Requests.clear();
    scope.Shell.Dialogs.clear();
    test::TFakeDataFileWindow window;
    window.Data = LoggerRead();
    int dialogResult = 0;
    TKV6InterfaceResult result = 99;
    DoSaveKV6DatafileDialog(window, dialogResult, result);
    EXPECT_TRUE(scope.Presenter.Requests.empty());
    EXPECT_TRUE(QFileInfo(dir.path() + QStringLiteral("/quiet")).isDir());
    EXPECT_EQ(scope.Shell.Dialogs.size(), 1u);
}

}  // namespace
}  // namespace kvw

namespace kvw {
namespace {

// A legacy file opened and saved again becomes a KVX file that another reader sees as such: the
// first file's revision and name are kept as its origin, its samples and user fields come along.
TEST(KVXSave, LegacyFileSavedAsKVXReadsBackIndependently)
{
    test::DataFilesTestScope scope;
    QTemporaryDir dir;
    test::TFakeDataFileWindow window;
    QString text;
    TKV6InterfaceResult result = 99;
    LoadLocalDataFile(test::FixturePath(QStringLiteral("legacy/v7-trip.kv")), text, result, window.Data);
    ASSERT_EQ(result, 0) << text.toStdString();
    // The dialog proposes the fixture's own folder, as checked below; choosing a path in the
    // temporary folder keeps the test from writing there.
    scope.Shell.ChosenFile = dir.filePath(QStringLiteral("v7-trip.kvx"));
    int dialogResult = 0;
    SaveKV6Datafile(window, dialogResult, result);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(scope.Shell.Dialogs.size(), 1u);
    EXPECT_TRUE(scope.Shell.Dialogs[0].InitialFileName.endsWith(QStringLiteral("/legacy/v7-trip.kvx")));
    QByteArray output;
    // The saved bytes go to a Python script that returns the fields as JSON, so the file is judged
    // by something other than the C++ loader.
    ASSERT_EQ(test::RunPython(QStringLiteral("datafiles/read_kvx_fields.py"), {}, &output,
                              test::ReadWholeFile(scope.Shell.ChosenFile)),
              0);
    const QJsonObject fields = QJsonDocument::fromJson(output).object();
    EXPECT_EQ(fields[QLatin1String("fefid")].toString(), QLatin1String("SOJSON"));
    EXPECT_EQ(fields[QLatin1String("encoding")].toString(), QLatin1String("JSON"));
    EXPECT_EQ(fields[QLatin1String("revision")].toInt(), 10);
    // The new file has revision 10 while its origin stays 7, the revision of the .kv file: data
    // loaded from a file is not stamped as newly created, so its origin fields survive the save.
    EXPECT_EQ(fields[QLatin1String("originalRevision")].toInt(), 7);
    EXPECT_TRUE(fields[QLatin1String("originalFileID")].toString().endsWith(QLatin1String("/legacy/v7-trip.kv")));
    EXPECT_EQ(fields[QLatin1String("dataFileID")].toString(), scope.Shell.ChosenFile) << "the file names itself";
    EXPECT_EQ(fields[QLatin1String("serial")].toInt(), 1234567);
    // The samples are compared as doubles without tolerance, so the decimals have to survive both
    // conversions exactly.
    EXPECT_EQ(fields[QLatin1String("samples")].toArray(), (QJsonArray{21.5, 21.6, -0.05, 0.0, 12.34}));
    // The legacy user field "Route" with the value "North" arrives as a comment line.
    EXPECT_EQ(fields[QLatin1String("comments")].toArray(), QJsonArray{QLatin1String("Route: North")});
    EXPECT_EQ(window.Data.DataSource, KV6DataSetSource::File);
}

}  // namespace
}  // namespace kvw
