/*
 * Writes data sets and reports to private local copies and hands them to the upload queue. The
 * window functions work out the remote name, call the general save function and, on success,
 * advance the sequence number. Success here means that the file was written and queued; the upload
 * itself runs later and reports its own outcome. Failures are passed back as result codes, and
 * exceptions inside the save functions are recorded and turned into such codes.
 */
#include "distribution/WebSaveDataFiles.h"

#include "datafiles/KV6FormattedFoldersAndFilenames.h"
#include "datafiles/KV6SaveDatafiles.h"
#include "datafiles/KV6SaveDatasetToKVXFile.h"
#include "distribution/WebQueues.h"
#include "distribution/WebStoreRequests.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/FileUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/ProgramFolders.h"
#include "loggermodel/DataWindowView.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "reports/KV6ReportGeneration.h"
#include "settings/ProgramSettings.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

namespace kvw {

namespace {

constexpr int kStoredXMLEncoding = 2;
constexpr int kJSONEncoding = 3;

// Web-store paths use forward slashes and start at the user's own folder.
QString RemoteName(const QString& folder, const QString& fileName)
{
    // No separator is put between the two parts, so a folder that is not empty must end in one:
    // "Data\" and "a.kvx" give "Data/a.kvx".
    return ExcludeLeadingSlash(WebPath(folder + fileName));
}

QString DataFileName(const TKV6LoggerDataSet& dataSet)
{
    return QFileInfo(dataSet.DataFileID).fileName();
}

bool FromLogger(const TKV6LoggerDataSet& dataSet)
{
    // A data set without a file name is treated like a logger read, because it has no name of its
    // own to use in the store.
    return dataSet.DataSource == KV6DataSetSource::Logger || DataFileName(dataSet).isEmpty();
}

}  // namespace

TKV6InterfaceResult QueueFileForKV6WebSave(const QString& name, const QString& localFile, const QString& remoteName)
{
    try {
        // Turns the queue's yes or no into a result code that the callers can pass on.
        return QueueWebSaveJob(name, localFile, remoteName) ? KV6Result::OK : kErrorSavingTemporaryFile;
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("QueueFileForKV6WebSave"), QString::fromLocal8Bit(e.what()));
        return kErrorSavingTemporaryFile;
    }
}

QString WebKVXRemoteName(const TKV6LoggerDataSet& dataSet)
{
    const QString folder = FormattedWebKVXFolder(dataSet);
    // A logger read gets a name from the templates; a data set opened from a file keeps that
    // file's name. The folder comes from the templates in both cases.
    return RemoteName(folder, FromLogger(dataSet) ? FormattedWebKVXFileName(dataSet) : DataFileName(dataSet));
}

QString WebPDFRemoteName(const TKV6LoggerDataSet& dataSet)
{
    const QString folder = FormattedWebPDFFolder(dataSet);
    if (FromLogger(dataSet))
        return RemoteName(folder, FormattedWebPDFFileName(dataSet));
    // Only the last suffix is replaced: "run.1.kvx" becomes "run.1.pdf".
    return RemoteName(folder, QFileInfo(DataFileName(dataSet)).completeBaseName() + QStringLiteral(".pdf"));
}

void SaveLoggerDataToWeb(TKV6LoggerDataSet& dataSet, const QString& remoteName, TKV6InterfaceResult& result)
{
    try {
        const FilesSettings& files = GlobalSettings().Files;
        const QString localFile = WebSaveCopyFileName(remoteName);
        // The folder must exist before the writer opens the copy in it.
        EnsureFolderExists(GetWebSaveFilesFolder());
        // A setting of 2 is written as 3; other values go through unchanged.
        const int encoding = files.WebFilesKVXEncodingFormat == kStoredXMLEncoding ? kJSONEncoding
                                                                                   : files.WebFilesKVXEncodingFormat;
        SaveDatasetToKVXFileByFormat(dataSet, GetWebFilesDigestKeyText(), localFile, result, files.WebFilesEncrypt,
                                     static_cast<std::uint8_t>(encoding), files.WebFilesSaveAsPlainText);
        // Queued only after a successful write, so an incomplete copy is not uploaded. The
        // writer's own error code is otherwise left in result for the caller.
        if (result == KV6Result::OK)
            result = QueueFileForKV6WebSave(Translate(QStringLiteral("Save logger data file to web")), localFile,
                                            remoteName);
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("SaveLoggerDataToWeb"), QString::fromLocal8Bit(e.what()));
        result = KV6Result::ErrorSavingDataFile;
    }
}

void SaveDataSetToWebPDFFileEx(const TKV6LoggerDataSet& dataSet, const TReportContent& content,
                               TKV6InterfaceResult& result, const QString& remoteName)
{
    try {
        const QString localFile = WebSaveCopyFileName(remoteName);
        EnsureFolderExists(GetWebSaveFilesFolder());
        // A failed rendering ends here, before a job could refer to the copy.
        if (!RenderDataSetToPDFFile(dataSet, content, localFile)) {
            result = kErrorSavingReportFile;
            return;
        }
        result = QueueFileForKV6WebSave(Translate(QStringLiteral("Save PDF file to web")), localFile, remoteName);
        // Without a job no completion handler would ever remove the copy, so it is deleted here.
        if (result != KV6Result::OK)
            QFile::remove(localFile);
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("SaveDataSetToWebPDFFileEx"), QString::fromLocal8Bit(e.what()));
        result = kErrorSavingReportFile;
    }
}

void SaveDataSetToWebPDFFile(IDataWindowView& window, TKV6InterfaceResult& result)
{
    SaveDataSetToWebPDFFileEx(window.DataSet(), ReportContentOf(window), result, WebPDFRemoteName(window.DataSet()));
    // A failed save leaves the sequence number as it was.
    if (result == KV6Result::OK)
        IncrementSequenceNumber();
}

void SaveDataSetToWebKVXFile(IDataWindowView& window, TKV6InterfaceResult& result)
{
    // Failure is the starting value, so result cannot read as success unless a later step sets it.
    result = KV6Result::UnknownError;
    TKV6LoggerDataSet& dataSet = window.DataSet();
    const QString remoteName = WebKVXRemoteName(dataSet);
    // Set before the data set is handed to the writer, and the same name is used for the upload,
    // so the two agree.
    dataSet.DataWebFileID = remoteName;
    SaveLoggerDataToWeb(dataSet, remoteName, result);
    if (result != KV6Result::OK)
        return;
    // The recent files take the web file once its upload has succeeded (WebSaveJobCompleted).
    IncrementSequenceNumber();
}

}  // namespace kvw
