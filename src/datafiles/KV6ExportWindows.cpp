/*
 * Holds the two hooks that can be installed for exports, the windows interface and the naming
 * routine, and derives the file name an export starts from. Both hooks are function-local statics,
 * created on first use, so installing them does not depend on initialisation order.
 */
#include "datafiles/KV6ExportWindows.h"

#include "foundation/FileUtilities.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include <QFileInfo>

namespace kvw {

namespace {

IExportWindows*& Installed()
{
    static IExportWindows* windows = nullptr;
    return windows;
}

TExportNameSource& NameSource()
{
    static TExportNameSource source;
    return source;
}

} // namespace

void SetExportWindows(IExportWindows* windows) { Installed() = windows; }
IExportWindows* ExportWindows() { return Installed(); }

void SetExportNameSource(TExportNameSource source) { NameSource() = std::move(source); }

QString ExportKVXFileName(const TKV6LoggerDataSet& dataSet)
{
    if (NameSource()) return NameSource()(dataSet);
    return dataSet.FormattedSerialNumber + QStringLiteral(".kvx");
}

QString ExportFileNameFor(const TKV6LoggerDataSet& dataSet, const QString& extension)
{
    const QString name = dataSet.DataSource == KV6DataSetSource::Logger ? QFileInfo(ExportKVXFileName(dataSet)).fileName()
                                                                      : QFileInfo(dataSet.DataFileID).fileName();
    // Only the last dot counts: "run.2.kvx" with extension "PRN" becomes "run.2.PRN" before
    // sanitising, and a name without a dot is kept whole.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot >= 0 ? name.left(dot) : name;
    // The name comes from the logger or the file: it must stay one name inside the export folder.
    return SanitisePathComponent(base + QLatin1Char('.') + extension);
}

} // namespace kvw
