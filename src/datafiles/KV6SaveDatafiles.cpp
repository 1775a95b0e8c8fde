/*
 * Saves data sets to KVX files and runs the Save and Save As commands of a data window. A command
 * writes straight to the set's own file or goes through a file dialog; both ways meet in
 * SaveChildDataSetToKVXFile, which has SaveDatasetToKVXFile do the write and then sees to
 * messages, log line and window updates. Before a write, the stamp kept in the set shows whether
 * the file was changed elsewhere. The set's source decides the proposed folder and name, and
 * becomes a local file after a successful save. The last folder, name and logger trips live in the
 * global program state.
 */
#include "datafiles/KV6SaveDatafiles.h"

#include "foundation/AtomicFileSave.h"

#include "datafiles/KV6FormattedFoldersAndFilenames.h"
#include "datafiles/KV6SaveDatasetToKVXFile.h"
#include "foundation/AtomicFileSave.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/FileStamp.h"
#include "foundation/FileUtilities.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KV6DataFileMetaDataRoutines.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "foundation/kwmessage.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/Kwformat.h"
#include "settings/ProgramSettings.h"
#include "settings/ProgramState.h"
#include "loggercomms/facade/KV6LoggerIdentityCheck.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

namespace kvw {

namespace {

// The trip kept as the last save of its logger in this run (one entry per logger).
void RecordSavedLoggerTrip(const TKV6LoggerDataSet& dataSet)
{
    SavedLoggerTrip trip;
    trip.LoggerClass = dataSet.LoggerClass;
    // The same unsigned form as LastSavedLoggerSerialNumber: a serial number held as -1 is
    // recorded as 4294967295.
    trip.SerialNumber = static_cast<std::uint32_t>(dataSet.SerialNumber);
    trip.TripStart = dataSet.LDSDateStarted;
    trip.SamplesLogged = dataSet.SamplesLogged;
    trip.SavedUTC = GlobalProgramState().LastSavedLoggerSaveTime;
    std::vector<SavedLoggerTrip>& trips = GlobalProgramState().SavedLoggerTrips;
    const auto named = [](const SavedLoggerTrip& t) {
        return TLoggerIdentity{.serialNumber = t.SerialNumber, .loggerClass = t.LoggerClass};
    };
    // Older entries of the same unit go before the new one is added, which also leaves the most
    // recently saved logger at the end of the list.
    std::erase_if(trips, [&](const SavedLoggerTrip& kept) { return IsSameLoggerUnit(named(kept), named(trip)); });
    trips.push_back(trip);
}

constexpr int kSaveErrorHelp = 50620;
constexpr int kCreateFolderHelp = 907847;
constexpr int kFolderErrorHelp = 100026;
constexpr int kSaveDialogHelp = 10400;
constexpr int kNoDataHelp = 907917;
constexpr int kSaveDialogTitleId = 583;

// Ten places, filled in this order by the ten values of EventFieldArgs; a field added to one must
// be added to the other at the same position.
const char* const kEventFields =
    "Name,%s;Path,%s;Logger,%s;Sample Period,%s;Start Delay,%s;Samples,%s;Logging,%s;From,%s;Until,%s;User,%s;";

FormatArgs EventFieldArgs(const TKV6LoggerDataSet& d, const QString& fileName)
{
    const QFileInfo info(fileName);
    return {info.fileName(),
            IncludeTrailingSlash(info.absolutePath()),
            d.FormattedSerialNumber,
            DurationHoursText(d.SamplePeriod),
            DurationHoursText(d.StartDelay),
            QString::number(d.SamplesLogged),
            LoggingModeName(d.LoggingMode),
            DataSetShortDateLongTimeZoneText(d, d.LDSDateOfFirstSample),
            DataSetShortDateLongTimeZoneText(d, d.LDSDateOfLastSample),
            ProgramUserName()};
}

// For these sources RunSaveDialog takes the folder from the settings or the last save; for the
// others it uses the folder of the set's stored file name.
bool FromLoggerOrWeb(std::uint8_t source)
{
    return source == KV6DataSetSource::Logger || source == KV6DataSetSource::WebFile ||
           source == KV6DataSetSource::WebLegacyFile;
}

// The formatted folder, created after the user agreed; false ends the command with the results set.
bool PrepareFormattedFolder(const QString& folder, int& dialogResult, TKV6InterfaceResult& result)
{
    PromptsSettings& prompts = GlobalSettings().Prompts;
    // With the prompt switched off, a missing folder is created without asking.
    if (!QFileInfo(folder).isDir() && prompts.CreateFolder()) {
        const QString text = TranslateFormat(
            QStringLiteral("If you continue, the folder %s will be created. Continue?"), {u'\r' + folder + u'\r'});
        const int answer = ShowConfirmDialog(QStringLiteral("DoSaveKV6DatafileDialog"), text, kCreateFolderHelp,
                                             prompts.CreateFolder());
        if (answer != mrYes) {
            // Declining is no error: the result stays OK, and only the dialog answer tells the
            // caller that nothing was saved.
            result = KV6Result::OK;
            dialogResult = answer;
            return false;
        }
    }
    if (!folder.isEmpty() && !QFileInfo(folder).isDir() && !MakeFolderPath(folder)) {
        ShowErrorDialog(TranslateFormat(QStringLiteral("Unable to create folder %s"), {folder}), kFolderErrorHelp);
        result = kFolderCannotBeCreated;
        dialogResult = SaveDialogResult::Cancel;
        return false;
    }
    return true;
}

QString ProposedFileName(const TKV6LoggerDataSet& d)
{
    const QFileInfo stored(d.DataFileID);
    switch (d.DataSource) {
    case KV6DataSetSource::Logger:
        // A trip read from a logger is named after itself: the last save's name belongs to another
        // trip, and Enter on it would write over that one. Without the user's file-name format
        // for manual saves, the built-in one names it.
        return GlobalSettings().Files.UseTheseSaveSettingsKVXFiles
                   ? FormattedKVXFileName(d)
                   : FormattedKVXFileNameFromFormat(QString(), d, GetFileNameDate(d));
    case KV6DataSetSource::LegacyFile:
    case KV6DataSetSource::WebLegacyFile:
        // completeBaseName() drops only the last suffix, so a stored name trip.1.old is proposed
        // as trip.1.kvx.
        return stored.completeBaseName() + QStringLiteral(".kvx");
    default:
        return stored.fileName();
    }
}

void RunSaveDialog(IKV6DataFileWindow& window, int& dialogResult, TKV6InterfaceResult& result)
{
    TKV6LoggerDataSet& d = window.DataSet();
    QString folder;
    if (FromLoggerOrWeb(d.DataSource)) {
        if (GlobalSettings().Files.UseTheseSaveSettingsKVXFolder) {
            folder = FormattedKVXFolder(d);
            // The helper has already set both results, so they are left alone here.
            if (!PrepareFormattedFolder(folder, dialogResult, result))
                return;
        } else {
            // Before the first save of the run, the data folder rather than the file-system root.
            const QString last = GlobalProgramState().LastSaveFolder;
            folder = IncludeTrailingSlash(last.isEmpty() ? GlobalSettings().Preferences.SaveKVFilesFolder : last);
        }
    } else {
        folder = IncludeTrailingSlash(QFileInfo(d.DataFileID).absolutePath());
    }
    TSaveFileDialogRequest request;
    request.Title = TranslateText(QStringLiteral("Save Kelvanorix Data File"), kSaveDialogTitleId);
    request.Filter = Translate(QStringLiteral("Kelvanorix KVX Data File")) + QStringLiteral(" (*.kvx)|*.kvx");
    request.DefaultExtension = QStringLiteral("kvx");
    // Folder and name are joined without a separator, which is why the branches that build the
    // folder from a path add the trailing slash.
    request.InitialFileName = folder + ProposedFileName(d);
    request.HelpContext = kSaveDialogHelp;
    // The setting says whether to ask and the request whether not to, hence the negation.
    request.NoOverwritePrompt = !GlobalSettings().Prompts.OverwritingKVFiles;
    QString chosen;
    if (DataFileShell().DoSaveFileDialog(request, chosen)) {
        // dialogResult stays OK even when the write fails, as the user did choose a file; the
        // failure is in result, and the call has already reported it.
        SaveChildDataSetToKVXFile(window, chosen, result);
    } else {
        result = KV6Result::Canceled;
        dialogResult = SaveDialogResult::Cancel;
    }
}

}  // namespace

namespace {

QByteArray DigestKeyText(bool useProvidedKey, const QString& storedKey)
{
    if (!useProvidedKey)
        return GetDefaultDigestKeyText();
    // There is no fallback to the default key from here on: a set that asks for a provided key
    // gets what the stored text yields, even if that is empty.
    QByteArray key;
    DecryptSettingText(storedKey, key);
    return key;
}

}  // namespace

QByteArray GetLocalFilesDigestKeyText()
{
    const FilesSettings& files = GlobalSettings().Files;
    return DigestKeyText(files.LocalFilesUseProvidedKey, files.LocalFilesDigestKey);
}

QByteArray GetWebFilesDigestKeyText()
{
    const FilesSettings& files = GlobalSettings().Files;
    return DigestKeyText(files.WebFilesUseProvidedKey, files.WebFilesDigestKey);
}

namespace {

bool SameFile(const QString& a, const QString& b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    // canonicalFilePath() resolves links, so two spellings of one file match. It is empty for a
    // file that does not exist; the absolute paths are then compared. If just the second file is
    // missing, its empty path cannot equal the first.
    const QString canonical = first.canonicalFilePath();
    return canonical.isEmpty() ? first.absoluteFilePath() == second.absoluteFilePath()
                               : canonical == second.canonicalFilePath();
}

// The set's own file was written by another window or program since the set read or wrote it:
// overwriting it would drop what that save holds. The user decides; the answer a run without a
// display takes (Yes) keeps the file.
bool KeepFileChangedElsewhere(const TKV6LoggerDataSet& dataSet, const QString& fileName)
{
    // The stamp speaks only of the set's own file, so a set without one, or a save under another
    // name, raises no question.
    if (!dataSet.DataFileStamp.Exists || !SameFile(dataSet.DataFileID, fileName))
        return false;
    const TFileStamp now = FileStampOf(fileName);
    // A file that has since gone, or whose stamp still matches, gives no reason to ask.
    if (!now.Exists || now == dataSet.DataFileStamp)
        return false;
    const QString question = TranslateFormat(
        QStringLiteral("The file %s has been saved by another window or program since this window opened or last "
                       "saved it.\r\rSaving now would replace what was saved there with this window's data.\r\r"
                       "Keep the file as it is and cancel this save?\r\r"
                       "Yes: keep the file (you can save this window's data under another name with Save As).\r"
                       "No: replace the file with this window's data."),
        {fileName});
    // Only No allows the overwrite; whatever else the message returns keeps the file.
    return ShowMessageForm(question, TMsgDlgType::mtWarning, Buttons({mbYes, mbNo}), kSaveErrorHelp) != mrNo;
}

}  // namespace

void SaveDatasetToKVXFile(TKV6LoggerDataSet& dataSet, const QString& fileName, TKV6InterfaceResult& result)
{
    // Comes before DataFileID is changed, since the check compares the set's present file with the
    // new name.
    if (KeepFileChangedElsewhere(dataSet, fileName)) {
        NoteFileSaveFailure(fileName, QStringLiteral("the file was saved by another window or program since this "
                                                     "window opened or last saved it, and was kept"));
        result = KV6Result::Canceled;
        return;
    }
    const FilesSettings& files = GlobalSettings().Files;
    // A setting of 2 is passed on as 3, and other values are not remapped. The failure note below
    // quotes the setting itself, not this value.
    const int encoding = files.LocalFilesKVXEncodingFormat == 2 ? 3 : files.LocalFilesKVXEncodingFormat;
    // The file names itself, not the file this set was saved to or loaded from before. (The name
    // may be the set's own field: copied, not moved.)
    const QString previousFile = dataSet.DataFileID;
    dataSet.DataFileID = fileName;
    SaveDatasetToKVXFileByFormat(dataSet, GetLocalFilesDigestKeyText(), fileName, result, files.LocalFilesEncrypt,
                                 static_cast<std::uint8_t>(encoding), files.LocalFilesSaveAsPlainText);
    // The set goes back to its former file, so a later plain Save does not aim at a name this save
    // failed to write.
    if (result != KV6Result::OK)
        dataSet.DataFileID = previousFile;
    // A refusal by the settings names the setting, which the result code's text does not.
    if (result == KVXSaveResult::PlainTextOff)
        NoteFileSaveFailure(fileName, QStringLiteral("the setting [Files] LocalFilesSaveAsPlainText is off, and only "
                                                     "plain-text KVX files are written"));
    else if (result == KVXSaveResult::UnknownEncoding)
        NoteFileSaveFailure(fileName, QStringLiteral("the setting [Files] LocalFilesKVXEncodingFormat=%1 names no "
                                                     "form this version writes")
                                          .arg(files.LocalFilesKVXEncodingFormat));
    if (result != KV6Result::OK)
        return;
    // Tested while DataSource still says Logger. It becomes File below, so saving the same set
    // again does not record the trip a second time.
    if (dataSet.DataSource == KV6DataSetSource::Logger) {
        // The logger's own unsigned number: an Orvo's lies above the signed range of the field.
        GlobalProgramState().LastSavedLoggerSerialNumber =
            QString::number(static_cast<std::uint32_t>(dataSet.SerialNumber));
        // Must come before RecordSavedLoggerTrip, which copies this time into the trip.
        GlobalProgramState().LastSavedLoggerSaveTime = NowUTC();
        RecordSavedLoggerTrip(dataSet);
    }
    dataSet.DataSource = KV6DataSetSource::File;
    dataSet.DataFileID = fileName;
    // Taken after the write, so the next save compares the file with what this one left and asks
    // only if it has changed since.
    dataSet.DataFileStamp = FileStampOf(fileName);
}

QString KVXSaveEventText(const TKV6LoggerDataSet& dataSet, const QString& fileName)
{
    // The path fills the one place ahead of the shared fields, which makes eleven values for
    // eleven places.
    FormatArgs args{QFileInfo(fileName).absoluteFilePath()};
    const FormatArgs fields = EventFieldArgs(dataSet, fileName);
    args.insert(args.end(), fields.begin(), fields.end());
    return SafeFormat(QStringLiteral("KVX file saved to: %s;") + QString::fromLatin1(kEventFields), args);
}

QString KVXSaveErrorEventText(const TKV6LoggerDataSet& dataSet, const QString& fileName, TKV6InterfaceResult result)
{
    // Two values lead here, the path and the result text, so the shared fields start at the third
    // of twelve places.
    FormatArgs args{QFileInfo(fileName).absoluteFilePath(), ResultText(result)};
    const FormatArgs fields = EventFieldArgs(dataSet, fileName);
    args.insert(args.end(), fields.begin(), fields.end());
    return SafeFormat(QStringLiteral("Error saving KVX file: %s;Error,%s;") + QString::fromLatin1(kEventFields), args);
}

void SaveChildDataSetToKVXFile(IKV6DataFileWindow& window, const QString& fileName, TKV6InterfaceResult& result)
{
    TKV6LoggerDataSet& d = window.DataSet();
    SaveDatasetToKVXFile(d, fileName, result);
    const QFileInfo info(fileName);
    // Recorded before the result is looked at, so a failed save also changes the folder offered by
    // the next dialog.
    GlobalProgramState().LastSaveFolder = IncludeTrailingSlash(info.absolutePath());
    GlobalProgramState().LastSaveFileName = info.fileName();
    GlobalSettings().Preferences.SaveKVFilesFolder = GlobalProgramState().LastSaveFolder;
    // A file kept by the user's answer arrives as Canceled and takes this branch too. Returning
    // here leaves the modified flags set and the sequence number unused, so the window still
    // counts as unsaved.
    if (result != KV6Result::OK) {
        ShowErrorDialog(TranslateFormat(QStringLiteral("Unable to save file %s\r\rError: %s"),
                                        {fileName, ResultText(result)}),
                        kSaveErrorHelp);
        DataFileShell().LogEventError(KVXSaveErrorEventText(d, fileName, result));
        return;
    }
    window.SetDataSetHeldInFile();
    d.ClearModifiedFlags();
    window.UpdateChildDatasetInformation();
    DataFileShell().AddToRecentFiles(d.DataFileID);
    IncrementSequenceNumber();
    window.UpdateChildCaption();
    DataFileShell().LogEventSuccess(KVXSaveEventText(d, fileName));
    window.RefreshChildViews();
}

void DoSaveKV6DatafileDialog(IKV6DataFileWindow& window, int& dialogResult, TKV6InterfaceResult& result)
{
    // RunSaveDialog writes these only where something departs from success, so both must start as
    // OK.
    result = KV6Result::OK;
    dialogResult = SaveDialogResult::OK;
    try {
        RunSaveDialog(window, dialogResult, result);
    } catch (const std::exception& e) {
        // Exceptions end here and do not reach the command's caller, which sees a cancelled dialog
        // together with the Exception result.
        RecordException(QStringLiteral("DoSaveKV6DatafileDialog"), QString::fromUtf8(e.what()));
        result = KV6Result::Exception;
        dialogResult = SaveDialogResult::Cancel;
    }
}

void SaveKV6DatafileAs(IKV6DataFileWindow& window, int& dialogResult, TKV6InterfaceResult& result)
{
    // The dialog comes up whatever the data source is, whereas SaveKV6Datafile goes by the source.
    DoSaveKV6DatafileDialog(window, dialogResult, result);
}

void SaveKV6Datafile(IKV6DataFileWindow& window, int& dialogResult, TKV6InterfaceResult& result)
{
    result = KV6Result::OK;
    dialogResult = SaveDialogResult::OK;
    TKV6LoggerDataSet& d = window.DataSet();
    switch (d.DataSource) {
    case KV6DataSetSource::None:
    case KV6DataSetSource::Kernel:
        // The message is all that happens for an empty window; both results stay OK.
        ShowErrorDialog(Translate(QStringLiteral("No data loaded")), kNoDataHelp);
        break;
    case KV6DataSetSource::File:
        // The name passed is a reference to the set's own DataFileID, so code further down must
        // not clear or move that field while it still uses fileName.
        SaveChildDataSetToKVXFile(window, d.DataFileID, result);
        break;
    case KV6DataSetSource::Logger:
    case KV6DataSetSource::LegacyFile:
    case KV6DataSetSource::WebFile:
    case KV6DataSetSource::WebLegacyFile:
        DoSaveKV6DatafileDialog(window, dialogResult, result);
        break;
    default:
        break;
    }
}

}  // namespace kvw
