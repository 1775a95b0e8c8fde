/*
 * Turns name and folder formats into paths for data files, reports, web uploads and archive
 * copies. The functions that take only a data set pick a format, get the date from GetFileNameDate
 * and hand both to a shared builder. Local folders built from a format then pass through
 * PlaceFolder, which holds relative ones under the documents folder, while web folders stay
 * relative and are only sanitised. The previews apply the same placing and default rules without
 * needing a data set.
 */
#include "datafiles/KV6FormattedFoldersAndFilenames.h"

#include "foundation/FileUtilities.h"
#include "foundation/ProgramFolders.h"
#include "foundation/TimezoneUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/MetaStringsRoutines.h"
#include "settings/ProgramSettings.h"

#include <QDir>
#include <QFileInfo>

namespace kvw {

namespace {

constexpr QChar kSlash = u'/';
constexpr QChar kBackslash = u'\\';
const QString kEmailSubFolderFormat = QStringLiteral("yyyy\\mmm\\");
// The extension is a quoted literal inside the format, so MemoryDumpFileName adds none. The date
// letters stand outside the quotes, where they are expanded.
const QString kMemoryDumpFormat = QStringLiteral(
    "\"Logger Memory Dump %Firmware% %FullVersion% TSN-%TSN% SN-%SN% \"yyyy-mm-dd hh-nn-ss\".bin\"");

QString OrDefaultFormat(const QString& format)
{
    return format.isEmpty() ? QString::fromLatin1(kDefaultFileNameFormat) : format;
}

// Absolute, cleaned of "." and ".." steps, ending with "/"; the folder need not exist.
QString CanonicalFolder(const QString& folder)
{
    // cleanPath drops a trailing slash, so it is put back last. A relative folder would resolve
    // against the working directory, which is why PlaceFolder puts the documents folder in front
    // first.
    return IncludeTrailingSlash(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

// Only a path from the root is absolute here: a drive-letter path of a format written on another
// system has no meaning on this one and is kept under the documents folder like any relative one.
bool IsRootedPath(const QString& folder)
{
    return folder.startsWith(kSlash);
}

// The expanded folder placed and checked: a relative one must stay under the documents folder,
// whatever ".." steps its format holds; one that would leave it gives the documents folder.
QString PlaceFolder(const QString& expanded)
{
    const QString documents = CanonicalFolder(GetDocumentsFolder());
    // Converting first means that a folder starting with a backslash also counts as rooted. Rooted
    // folders are not confined to the documents folder; only relative ones are.
    const QString folder = BackslashesToSlashes(expanded);
    if (IsRootedPath(folder))
        return CanonicalFolder(SanitisePathName(IncludeTrailingSlash(folder)));
    const QString placed = CanonicalFolder(SanitisePathName(IncludeTrailingSlash(documents + folder)));
    // The test needs the cleaned path: before ".." steps are resolved, a path that climbs out
    // still begins with the documents folder.
    return PathStaysInside(placed, documents) ? placed : documents;
}

QString WithTrailingBackslash(const QString& folder)
{
    return folder.endsWith(kBackslash) ? folder : folder + kBackslash;
}

QString ArchiveSubFolder(const QString& base, const TKV6LoggerDataSet& dataSet)
{
    // The sub-folder format separates its steps with backslashes, so the expanded text is
    // converted before it is joined to the base: "2024\May\" becomes "2024/May/".
    const QString sub = BackslashesToSlashes(ExpandFolderFormat(kEmailSubFolderFormat, dataSet, GetFileNameDate(dataSet)));
    return IncludeTrailingSlash(IncludeTrailingSlash(base) + sub);
}

}  // namespace

TDateTime GetFileNameDate(const TKV6LoggerDataSet& dataSet)
{
    return GetFileNameDate(dataSet, NowUTC());
}

TDateTime GetFileNameDate(const TKV6LoggerDataSet& dataSet, TDateTime nowUTC)
{
    TDateTime date = nowUTC;
    const int source = GlobalSettings().FormatDate.Source;
    // Source 0 keeps the time of saving, 1 takes the first sample, and any other value takes the
    // last sample.
    if (source != 0) {
        date = source == 1 ? dataSet.LDSDateOfFirstSample : dataSet.LDSDateOfLastSample;
        // The marker means the samples' zone is unknown, so their times are read as local and
        // brought to UTC before the conversion below. With local time two hours ahead of UTC,
        // 14:00 becomes 12:00. The time of saving is already UTC and skips this.
        if (ClassifyUTCOffset(dataSet.TimeZoneOffsetSamplesRead) == kOffsetMarker)
            date -= CurrentUTCOffsetDays();
    }
    return UTCToFilenameDateTime(date);
}

QString FormattedFolder(const QString& format, const TKV6LoggerDataSet& dataSet, TDateTime date)
{
    return PlaceFolder(format.isEmpty() ? QString() : ExpandFolderFormat(format, dataSet, date));
}

QString FormattedWebFolder(const QString& format, const TKV6LoggerDataSet& dataSet, TDateTime date)
{
    const QString folder = format.isEmpty() ? QString() : ExpandWebFolderFormat(format, dataSet, date);
    // The backslash is added before sanitising, so the sanitiser sees the complete folder. Unlike
    // local folders, nothing is placed under a base and separators are not converted here.
    return SanitiseWebName(WithTrailingBackslash(folder));
}

QString FormattedKVXFolder(const TKV6LoggerDataSet& dataSet)
{
    return FormattedFolder(GlobalSettings().Files.DefaultKVFolder, dataSet, GetFileNameDate(dataSet));
}

QString FormattedPDFFolder(const TKV6LoggerDataSet& dataSet)
{
    return FormattedFolder(GlobalSettings().Files.DefaultPDFFolder, dataSet, GetFileNameDate(dataSet));
}

QString FormattedWebKVXFolder(const TKV6LoggerDataSet& dataSet)
{
    return FormattedWebFolder(GlobalSettings().Files.DefaultWebKVFolder, dataSet, GetFileNameDate(dataSet));
}

QString FormattedWebPDFFolder(const TKV6LoggerDataSet& dataSet)
{
    return FormattedWebFolder(GlobalSettings().Files.DefaultWebPDFFolder, dataSet, GetFileNameDate(dataSet));
}

QString FormattedEmailKVXFolder(const TKV6LoggerDataSet& dataSet)
{
    return ArchiveSubFolder(GetArchiveKVFolder(), dataSet);
}

QString FormattedEmailPDFFolder(const TKV6LoggerDataSet& dataSet)
{
    return ArchiveSubFolder(GetArchiveReportsFolder(), dataSet);
}

QString FormattedKVXFileNameFromFormat(const QString& format, const TKV6LoggerDataSet& dataSet, TDateTime date)
{
    // The extension is added after expansion, so its letters are never read as format letters.
    return ExpandFileNameFormat(OrDefaultFormat(format), dataSet, date) + QStringLiteral(".kvx");
}

QString FormattedPDFFileNameFromFormat(const QString& format, const TKV6LoggerDataSet& dataSet, TDateTime date)
{
    return ExpandFileNameFormat(OrDefaultFormat(format), dataSet, date) + QStringLiteral(".pdf");
}

QString FormattedKVXFileName(const TKV6LoggerDataSet& dataSet)
{
    return FormattedKVXFileNameFromFormat(GlobalSettings().Files.DefaultKVFilename, dataSet, GetFileNameDate(dataSet));
}

QString FormattedPDFFileName(const TKV6LoggerDataSet& dataSet)
{
    return FormattedPDFFileNameFromFormat(GlobalSettings().Files.DefaultPDFFilename, dataSet, GetFileNameDate(dataSet));
}

QString FormattedWebKVXFileName(const TKV6LoggerDataSet& dataSet)
{
    return FormattedKVXFileNameFromFormat(GlobalSettings().Files.DefaultWebKVFilename, dataSet,
                                          GetFileNameDate(dataSet));
}

QString FormattedWebPDFFileName(const TKV6LoggerDataSet& dataSet)
{
    return FormattedWebPDFFileNameAt(dataSet, GetFileNameDate(dataSet));
}

// The caller supplies the date, so the same name can be formed again later. With Source 0, each
// call of FormattedWebPDFFileName reads the clock anew, and two calls may differ by a second or
// more.
QString FormattedWebPDFFileNameAt(const TKV6LoggerDataSet& dataSet, TDateTime date)
{
    return FormattedPDFFileNameFromFormat(GlobalSettings().Files.DefaultWebPDFFilename, dataSet, date);
}

QString FormattedEmailKVXFileName(const TKV6LoggerDataSet& dataSet)
{
    // Archive copies use the built-in format whatever name format the user has set; their date
    // still follows the Source setting.
    return FormattedKVXFileNameFromFormat(QString::fromLatin1(kDefaultFileNameFormat), dataSet,
                                          GetFileNameDate(dataSet));
}

QString FormattedEmailPDFFileName(const TKV6LoggerDataSet& dataSet)
{
    return FormattedPDFFileNameFromFormat(QString::fromLatin1(kDefaultFileNameFormat), dataSet,
                                          GetFileNameDate(dataSet));
}

QString MemoryDumpFileName(const TKV6LoggerDataSet& dataSet)
{
    return ExpandFileNameFormat(kMemoryDumpFormat, dataSet, GetFileNameDate(dataSet));
}

QString PreviewFormattedFolder(const QString& format)
{
    // Sharing PlaceFolder with the real folders makes the preview show the fallback to the
    // documents folder too.
    return PlaceFolder(format.isEmpty() ? QString() : PreviewFolderFormat(format));
}

QString PreviewFormattedWebFolder(const QString& format)
{
    const QString folder = format.isEmpty() ? QString() : PreviewWebFolderFormat(format);
    return SanitiseWebName(WithTrailingBackslash(folder));
}

QString PreviewFormattedKVXFileName(const QString& format)
{
    // An empty format previews the default name, the same substitution the real names get.
    return PreviewFileNameFormat(OrDefaultFormat(format)) + QStringLiteral(".kvx");
}

QString PreviewFormattedPDFFileName(const QString& format)
{
    return PreviewFileNameFormat(OrDefaultFormat(format)) + QStringLiteral(".pdf");
}

}  // namespace kvw
