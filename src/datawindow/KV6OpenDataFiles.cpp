#include "datawindow/KV6OpenDataFiles.h"

#include "datafiles/KV6LoadDataFileByExtension.h"
#include "datafiles/KVXDigestKeyCache.h"
#include "datawindow/KV6DataWindowHost.h"
#include "datawindow/KV6FileDialogs.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "datawindow/KV6PreviousFilesListRoutines.h"
#include "datawindow/graph/GraphPaintContext.h"
#include "foundation/FileStamp.h"
#include "foundation/KV6DataFileMetaDataRoutines.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "foundation/Libeay32HMAC.h"
#include "foundation/KVWStartupLog.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/kwmessage.h"
#include "settings/ProgramSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>

#include <future>
#include <optional>
#include <system_error>
#include <utility>

namespace kvw {

namespace src = KV6DataSetSource;

namespace {

constexpr int kDamagedFileHelpContext = 907950;
constexpr int kDigestMismatchHelpContext = 907949;
constexpr int kOpenDialogHelpContext = 10310;
constexpr std::uint8_t kDigestLegacyCRCFailed = 2;
constexpr std::uint8_t kDigestMismatch = 7;
constexpr std::uint8_t kDigestUserKeyMismatch = 8;

const char* const kDigestWarningStart =
    "This file does not pass integrity checking.\r\rFile: %s\r\rThe data in this file is protected with a digest "
    "that was generated \rfrom the data in the file when the file was written.  The digest present\rin the file "
    "does not match the digest calculated from the data.\r\rThe file could be damaged, missing some data, or it may "
    "have been\rtampered with.\r";
const char* const kUserKeyLocal =
    "\rThe digest in the file was generated using a passphrase (or \"key\").\rYou will not be able to verify whether "
    "the file passes the integrity\rcheck unless you know that key, and you enter it in the Digest Options\rof the "
    "Kelvanorix program.\r\rYou may need to try a different key.\r\rIf you are certain that the key is correct then "
    "the file could be\rdamaged, or it may have been tampered with.\r";
const char* const kUserKeyWeb =
    "\rThe digest in the file was generated using a passphrase (or \"key\").\rYou will not be able to verify whether "
    "the file passes the integrity\rcheck unless you know that key, and you enter it in the Digest Options\rof "
    "Kelvanorix programYou may need to try a different key.\r\rIf you are certain that the key is correct then the "
    "file could be\rdamaged, or it may have been tampered with.\r";

// A file without read permission exists but cannot be opened: say so instead of a format error.
bool ReadableOrTold(const QString& fileName, TKV6InterfaceResult& result, QString& detail)
{
    const QFileInfo info(fileName);
    if (!info.isFile() || info.isReadable())
        return true;
    result = KV6Result::ErrorOpeningFile;
    detail = QStringLiteral("Permission denied");
    return false;
}

// A file's load into a data set of its own. It runs on a second thread while the window that
// will show it is made on this one: the two are the larger part of an open and neither needs the
// other. The settings are read here, on the thread that owns them.
struct TLoadedFile {
    TKV6LoggerDataSet DataSet;
    TKV6InterfaceResult Result = KV6Result::OK;
    QString Detail;
    std::optional<std::int32_t> StatedSamples;  // a count of samples the file does not hold
};

// A data file's digest is checked with the crypto library, whose first use (loading and starting
// it) costs more than reading a file of megabytes: for a .kvx file it starts while the file is read,
// and derives the digest's key from `keyText` (kept for the process), so that the digest can read
// the body as soon as the file is in. Started here, before the window is made: making the window
// loads plugins for its pictures, and a thread is only made once a library being loaded is in.
std::shared_future<void> StartCryptoLibrary(const QString& fileName, const QByteArray& keyText)
{
    if (!fileName.endsWith(QStringLiteral(".kvx"), Qt::CaseInsensitive))
        return {};
    try {
        return std::async(std::launch::async, [keyText] {
                   if (keyText.trimmed().isEmpty()) {
                       TDigest32 unused{};
                       SHA256OfText(QByteArray(), unused);
                       return;
                   }
                   QByteArray digestKey;
                   GetKVXDigestKey(keyText, digestKey);
                   digestKey.fill('\0');
               }).share();
    } catch (const std::system_error&) {
        return {};  // no thread to be had: the library starts at its first use
    }
}

// What a file states that no trip can be is refused with the reason; samples that are not numbers
// are missing ones; a count past the samples held is lowered to them.
void CheckLoadedTrip(TLoadedFile& loaded)
{
    QString fault = TripTimesFault(loaded.DataSet);
    if (!fault.isEmpty()) {
        loaded.Result = KV6Result::DataFormatError;
        loaded.Detail = std::move(fault);
        return;
    }
    MarkNonNumericSamplesMissing(loaded.DataSet);
    loaded.StatedSamples = FitSamplesLoggedToSamples(loaded.DataSet);
}

std::future<TLoadedFile> StartLoad(const QString& fileName, bool web)
{
    const FilesSettings& files = GlobalSettings().Files;
    QByteArray userKey;
    DecryptSettingText(web ? files.WebFilesDigestKey : files.LocalFilesDigestKey, userKey);
    const bool useUserKey = web ? files.WebFilesUseProvidedKey : files.LocalFilesUseProvidedKey;
    const QByteArray defaultKey = GetDefaultDigestKeyText();
    std::shared_future<void> crypto = StartCryptoLibrary(fileName, useUserKey ? userKey : defaultKey);
    auto load = [fileName, web, useUserKey, userKey = std::move(userKey), defaultKey, crypto = std::move(crypto)] {
        TLoadedFile loaded;
        // Only the local open tells of a file without read permission.
        // Taken before the read: a save by someone else during the read then counts as after it.
        const TFileStamp stamp = web ? TFileStamp() : FileStampOf(fileName);
        if (web || ReadableOrTold(fileName, loaded.Result, loaded.Detail))
            LoadDataFileByExtension(fileName, defaultKey, useUserKey, loaded.Detail, loaded.Result, loaded.DataSet,
                                    userKey);
        if (loaded.Result == KV6Result::OK) {
            loaded.DataSet.DataFileStamp = stamp;
            CheckLoadedTrip(loaded);
        }
        if (crypto.valid())
            crypto.wait();  // no thread outlives the load
        return loaded;
    };
    try {
        return std::async(std::launch::async, std::move(load));
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, std::move(load));  // no thread to be had: loaded when asked
    }
}

// The window's data become the loaded ones; the window keeps its graph size, as a refill does.
TKV6InterfaceResult TakeLoad(TKV6MDIChildDataForm& window, std::future<TLoadedFile>& pending, QString& detail,
                             std::optional<std::int32_t>& statedSamples)
{
    TLoadedFile loaded = pending.get();
    detail = std::move(loaded.Detail);
    statedSamples = loaded.StatedSamples;
    if (loaded.Result == KV6Result::OK) {
        TKV6LoggerDataSet& d = window.DataSet();
        loaded.DataSet.GraphWidthPixels = d.GraphWidthPixels;
        loaded.DataSet.GraphHeightPixels = d.GraphHeightPixels;
        d = std::move(loaded.DataSet);
    }
    return loaded.Result;
}

// The integrity messages; the data stay in the window whatever they say.
void ShowIntegrityMessages(const TKV6LoggerDataSet& d, const QString& namePart, bool web)
{
    if (d.DigestStatus == kDigestLegacyCRCFailed) {
        ShowAlertDialog(LegacyCRCAlertText(d.LegacyHeaderCRC, d.LegacyCalculatedCRC), kDamagedFileHelpContext);
        return;
    }
    if (d.DigestStatus != kDigestMismatch && d.DigestStatus != kDigestUserKeyMismatch)
        return;
    PromptsSettings& prompts = GlobalSettings().Prompts;
    if (!prompts.WarnIfFileDigestDoesntMatch)
        return;
    ShowWarningDialog(web ? QStringLiteral("LoadKelvanorixWebDataFileIntoNewChild")
                          : QStringLiteral("LoadKelvanorixLocalDataFileIntoNewChild"),
                      DigestMismatchWarningText(namePart, d.DigestStatus == kDigestUserKeyMismatch, web),
                      kDigestMismatchHelpContext, prompts.WarnIfFileDigestDoesntMatch);
}

// Told once, as the file opens: the pages, the export and the report then agree on the samples held.
void ShowSampleCountMessage(const TKV6LoggerDataSet& d, const QString& namePart,
                            const std::optional<std::int32_t>& statedSamples)
{
    if (!statedSamples)
        return;
    if (*statedSamples < 0) {
        ShowAlertDialog(SafeFormat(QStringLiteral("This file states a negative number of samples (%d).\r\rFile: %s\r\r"
                                                  "The file is possibly damaged. It is shown without samples."),
                                   {*statedSamples, namePart}),
                        kDamagedFileHelpContext);
        return;
    }
    ShowAlertDialog(SafeFormat(QStringLiteral("This file states that it holds %d samples, but it holds %d.\r\r"
                                              "File: %s\r\rThe file is possibly damaged. Only the samples it "
                                              "holds are shown, exported and reported."),
                               {*statedSamples, d.SamplesLogged, namePart}),
                    kDamagedFileHelpContext);
}

QString LoadFailureText(const QString& namePart, TKV6InterfaceResult result, const QString& detail)
{
    return SafeFormat(QStringLiteral("Unable to load file\r\r  File: %s\r  Error: %s\r  Detail: %s"),
                      {namePart, ResultText(result), detail});
}

QString MissingFileDetail(const QString& fileName)
{
    return SafeFormat(QStringLiteral("There is no such file in %s."), {QFileInfo(fileName).absolutePath()});
}

void FinishLoad(TKV6MDIChildDataForm& window)
{
    window.SetDataSaved(true);
    window.DataSet().ClearModifiedFlags();
    window.RefreshChildViews();
    window.UpdateChildCaption();
    window.show();
}

}  // namespace

QString LegacyCRCAlertText(quint32 headerCRC, quint32 calculatedCRC)
{
    return QStringList{QStringLiteral("File may be damaged"), QString(),
                       QStringLiteral("The data in this file originates from a file saved"),
                       QStringLiteral("with a previous version of KVW and the data in that"),
                       QStringLiteral("file did not pass a CRC32 integrity check."), QString(),
                       SafeFormat(QStringLiteral("File header CRC: %8.8x"), {headerCRC}),
                       SafeFormat(QStringLiteral("Calculated CRC: %8.8x"), {calculatedCRC})}
        .join(QLatin1Char('\r'));
}

QString DigestMismatchWarningText(const QString& fileNamePart, bool userKey, bool webFile)
{
    QString format = QString::fromUtf8(kDigestWarningStart);
    if (userKey)
        format += QString::fromUtf8(webFile ? kUserKeyWeb : kUserKeyLocal);
    return SafeFormat(format, {fileNamePart});
}

TKV6MDIChildDataForm* LoadKelvanorixLocalDataFileIntoNewChild(const QString& fileName)
{
    if (DataWindowHost().MDIArea == nullptr)
        return nullptr;
    // One window per file: a second one would drop the first one's saves at its own.
    if (const int open = FindKV6MDIChildForLocalFile(fileName); open >= 0) {
        ActivateKV6MDIChild(open);
        return dynamic_cast<TKV6MDIChildDataForm*>(KV6MDIChildren().at(static_cast<std::size_t>(open)));
    }
    std::future<TLoadedFile> pending = StartLoad(fileName, false);
    TKV6MDIChildDataForm* window = CreateKV6MDIChildDataForm();
    PrepareGraphFonts();
    QString detail;
    std::optional<std::int32_t> statedSamples;
    const TKV6InterfaceResult result = TakeLoad(*window, pending, detail, statedSamples);
    const QString namePart = QFileInfo(fileName).fileName();
    if (result != KV6Result::OK) {
        window->DiscardChild();
        if (result == KV6Result::FileNotFound && detail.isEmpty())
            detail = MissingFileDetail(fileName);
        ShowErrorDialog(LoadFailureText(namePart, result, detail), 0);
        return nullptr;
    }
    ShowIntegrityMessages(window->DataSet(), namePart, false);
    ShowSampleCountMessage(window->DataSet(), namePart, statedSamples);
    window->InitialiseChildMarkersAfterLoad();
    RestoreChildFromPreviousFilesList(PreviousFilesList(), *window);
    AddToRecentFiles(fileName);
    GlobalSettings().Preferences.OpenKVFilesFolder = QFileInfo(fileName).absolutePath() + QLatin1Char('/');
    LogStartupMessage(QStringLiteral("Loaded datafile: %1").arg(window->DataSet().DataFileID));
    FinishLoad(*window);
    return window;
}

void LoadDataFilesIntoNewChildren(const QStringList& fileNames)
{
    for (const QString& fileName : fileNames)
        LoadKelvanorixLocalDataFileIntoNewChild(fileName);
}

TKV6MDIChildDataForm* LoadKelvanorixWebDataFileIntoNewChild(const QString& webPath, const QString& localFileName)
{
    if (DataWindowHost().MDIArea == nullptr)
        return nullptr;
    std::future<TLoadedFile> pending = StartLoad(localFileName, true);
    TKV6MDIChildDataForm* window = CreateKV6MDIChildDataForm();
    PrepareGraphFonts();
    QString detail;
    std::optional<std::int32_t> statedSamples;
    const TKV6InterfaceResult result = TakeLoad(*window, pending, detail, statedSamples);
    if (result != KV6Result::OK) {
        window->DiscardChild();
        ShowErrorDialog(SafeFormat(QStringLiteral("Unable to load web file (%s:%s)"), {ResultText(result), detail}), 0);
        return nullptr;
    }
    TKV6LoggerDataSet& d = window->DataSet();
    const QString webName = webPath.mid(webPath.lastIndexOf(QLatin1Char('/')) + 1);
    ShowIntegrityMessages(d, webName, true);
    ShowSampleCountMessage(d, webName, statedSamples);
    d.DataWebFileID = webPath;
    if (d.DataSource == src::File)
        d.DataSource = src::WebFile;
    else if (d.DataSource == src::LegacyFile)
        d.DataSource = src::WebLegacyFile;
    window->InitialiseChildMarkersAfterLoad();
    LogStartupMessage(QStringLiteral("Loaded web datafile: %1").arg(webPath));
    AddToRecentWebFiles(webPath);
    FinishLoad(*window);
    return window;
}

namespace {

// The open dialog's filter and folder stay for the delete dialog.
TFileDialogRequest& OpenDialogRequest()
{
    static TFileDialogRequest request{QString(), QStringLiteral("Kelvanorix Files (*.KV)|*.KV|All Files (*.*)|*.*")};
    return request;
}

}  // namespace

TFileDialogRequest LastOpenDialogRequest()
{
    return OpenDialogRequest();
}

void DoOpenKelvanorixDataFilesDialog()
{
    TFileDialogRequest& request = OpenDialogRequest();
    request.Title = TranslateText(QStringLiteral("Open Kelvanorix Data File"), 520);
    request.Filter = Translate(QStringLiteral("Kelvanorix Files")) + QStringLiteral(" (*.KV, *.KVX)|*.KV;*.KVX|") +
                     Translate(QStringLiteral("Kelvanorix KV Files")) + QStringLiteral(" (*.KV)|*.KV|") +
                     Translate(QStringLiteral("Kelvanorix KVX Files")) + QStringLiteral(" (*.KVX)|*.KVX|") +
                     Translate(QStringLiteral("All Files")) + QStringLiteral(" (*.*)|*.*");
    request.InitialFolder = GlobalSettings().Preferences.OpenKVFilesFolder;
    request.HelpContext = kOpenDialogHelpContext;
    request.MultiSelect = true;
    QStringList chosen;
    if (ChooseFiles(TFileDialogRequest(request), chosen))
        LoadDataFilesIntoNewChildren(chosen);
}

void OpenRecentFile(const QString& entry)
{
    if (entry.startsWith(kWebFilePrefix, Qt::CaseInsensitive)) {
        const QString webPath = entry.mid(kWebFilePrefix.size());
        const int index = FindKV6MDIChildForWebFile(webPath);
        if (index >= 0)
            ActivateKV6MDIChild(index);
        else if (DataWindowHost().StartWebFileLoad)
            DataWindowHost().StartWebFileLoad(webPath);
        return;
    }
    const QString fileName = QDir::current().absoluteFilePath(entry);
    const int index = FindKV6MDIChildForLocalFile(fileName);
    if (index >= 0) {
        ActivateKV6MDIChild(index);
        return;
    }
    // A file deleted or moved since is told once and leaves the list, so that it is not offered again.
    if (!QFileInfo::exists(fileName)) {
        GlobalSettings().History.RecentFiles.removeAll(entry);
        ShowErrorDialog(LoadFailureText(QFileInfo(fileName).fileName(), KV6Result::FileNotFound,
                                        MissingFileDetail(fileName) + QStringLiteral(" It has been removed from the "
                                                                                     "recent files.")),
                        0);
        return;
    }
    LoadKelvanorixLocalDataFileIntoNewChild(fileName);
}

}  // namespace kvw
