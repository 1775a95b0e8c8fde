/*
 * Writes a data window's contents to a text file, from the user interface or from the command
 * line. Both routes end in ExportDataSetToTextFile, which opens a writer, lets each section the
 * settings ask for append to it, and takes the result from closing it. The interactive route first
 * works out a path, may let the user change it, and afterwards shows an error or advances the
 * sequence number. Windows and dialogs come from the installed IExportWindows, which may be null.
 */
#include "datafiles/KV6ExportRoutines.h"

#include "datafiles/KV6ExportWindows.h"
#include "datafiles/KV6TextExportSections.h"
#include "datafiles/KV6TextExportWriter.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/kwmessage.h"
#include "loggermodel/DataWindowView.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "settings/ProgramSettings.h"

#include <QDir>
#include <QFileInfo>

namespace kvw {

namespace {

constexpr int kExportDialogHelp = 10800;
constexpr int kExportErrorHelp = 50120;

} // namespace

void ExportDataSetToTextFile(IDataWindowView& window, const QString& fileName, TKV6InterfaceResult& result)
{
    const ProgramSettings& settings = GlobalSettings();
    const ExportOptionsSettings& options = settings.ExportOptions;
    // Delimiter setting 1 gives a tab, 2 a comma and 3 a semicolon; any other value, 0 included,
    // falls back to a space.
    TTextExportWriter out(options.QuotedText, options.FieldDelimiter == 1   ? QStringLiteral("\t")
                                              : options.FieldDelimiter == 2 ? QStringLiteral(",")
                                              : options.FieldDelimiter == 3 ? QStringLiteral(";")
                                                                            : QStringLiteral(" "));
    if (out.Open(fileName)) {
        if (options.ExportSummary) WriteExportHeader(out, window, settings);
        if (options.ExportValues) WriteExportSamples(out, window, settings);
        if (options.ExportStats) WriteExportGeneralStatistics(out, window);
        if (settings.StatisticsDisplay.ShowTTVStatistics) WriteExportTTV(out, window, settings);
        if (settings.StatisticsDisplay.ShowGrowthStatistics) WriteExportGrowth(out, window);
        if (settings.StatisticsDisplay.ShowROCStatistics) WriteExportROC(out, window, settings);
    }
    // Close is called even when Open failed, so the caller's result is always set here, whether or
    // not a section was written.
    result = out.Close();
}

void ExportDataSet(IDataWindowView& window)
{
    ProgramSettings& settings = GlobalSettings();
    const TKV6LoggerDataSet& dataSet = window.DataSet();
    const QString extension = settings.ExportOptions.ASCIIFiletype;
    // With the filename prompt off, this proposed path is used as it stands.
    QString path = QDir(settings.Preferences.ExportFilesFolder).filePath(ExportFileNameFor(dataSet, extension));
    if (settings.Prompts.ExportFilename) {
        TExportFileDialogRequest request;
        request.Title = TranslateText(QStringLiteral("Export Kelvanorix Data"), 911);
        request.Filter = QStringLiteral("ASCII (*.") + extension + QStringLiteral(")|*.") + extension + QLatin1Char('|') +
                         Translate(QStringLiteral("All files")) + QStringLiteral(" (*.*)|*.*");
        request.DefaultExtension = extension;
        request.FileName = path;
        request.HelpContext = kExportDialogHelp;
        request.AcceptReadOnly = true;
        request.OverwritePrompt = settings.Prompts.OverwritingExportFiles;
        IExportWindows* windows = ExportWindows();
        // Cancelling, or having no windows installed, ends the export before a file is written or
        // a setting changed.
        if (!windows || !windows->ExecuteExportSaveDialog(request)) return;
        path = request.FileName;
        // The chosen folder becomes the starting folder of the next export, so during
        // ExportAllChildren the next window's dialog already proposes it.
        settings.Preferences.ExportFilesFolder = QFileInfo(path).absolutePath();
    }
    TKV6InterfaceResult result = KV6Result::OK;
    ExportDataSetToTextFile(window, path, result);
    // The sequence number moves on only after a successful export of a data set read from a
    // logger.
    if (result != KV6Result::OK)
        ShowErrorDialog(SafeFormat(TranslateText(QStringLiteral("Error writing file %s"), 912), {path}), kExportErrorHelp);
    else if (dataSet.DataSource == KV6DataSetSource::Logger)
        IncrementSequenceNumber();
}

void ExportActiveChild()
{
    IExportWindows* windows = ExportWindows();
    if (!windows) return;
    if (IDataWindowView* child = windows->GetActiveKV6MDIChild()) ExportDataSet(*child);
}

void ExportAllChildren()
{
    IExportWindows* windows = ExportWindows();
    if (!windows) return;
    // Each window goes through the whole interactive export, so cancelling one dialog skips that
    // window only and the loop goes on.
    for (IDataWindowView* child : windows->DataWindowChildren())
        if (child) ExportDataSet(*child);
}

void CommandLineExport(const QString& fileName, TKV6InterfaceResult& result)
{
    result = KV6Result::OK;
    IExportWindows* windows = ExportWindows();
    if (!windows) return;
    if (IDataWindowView* child = windows->GetActiveKV6MDIChild()) ExportDataSetToTextFile(*child, fileName, result);
}

} // namespace kvw
