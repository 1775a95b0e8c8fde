/*
 * Tests the file dialogs of the data windows, from filter strings up to the services that exports,
 * parameter sets and PDF reports call. A scripted file chooser replaces the real dialog: it
 * records each request and returns a fixed path, so the tests see both what was proposed and what
 * was made of the reply. DataWindowTestScope installs the services and restores the global
 * settings, which the dialogs change as they remember folders and names.
 */
#include "DataWindowTestScope.h"

#include "datafiles/KV6FormattedFoldersAndFilenames.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"
#include "support/QStringPrinter.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(DataWindowDialogs, FiltersAndDefaultExtension)
{
    // The filter is a list of label and pattern pairs split by bars. A label that already shows
    // its pattern is kept as it is. Otherwise the pattern is added in brackets, with semicolons
    // turned into spaces, as in "Parameter sets (*.nps *.NPS)".
    EXPECT_EQ(DialogFilterToNameFilters(QStringLiteral("ASCII (*.PRN)|*.PRN|All files (*.*)|*.*")),
              (QStringList{QStringLiteral("ASCII (*.PRN)"), QStringLiteral("All files (*.*)")}));
    EXPECT_EQ(DialogFilterToNameFilters(QStringLiteral("Parameter sets|*.nps;*.NPS")),
              QStringList{QStringLiteral("Parameter sets (*.nps *.NPS)")});
    EXPECT_TRUE(DialogFilterToNameFilters(QString()).isEmpty());
    struct Case {
        const char* name;
        const char* expected;
    };
    // An existing extension is kept and an empty name stays empty. The dot in the folder "/a.b"
    // must not count as an extension, so "out" still gets one.
    const Case cases[] = {{"/a/out", "/a/out.csv"}, {"/a/out.txt", "/a/out.txt"}, {"", ""}, {"/a.b/out", "/a.b/out.csv"}};
    for (const Case& c : cases)
        EXPECT_EQ(WithDefaultExtension(QString::fromUtf8(c.name), QStringLiteral("csv")), QString::fromUtf8(c.expected));
}

// The installed services give the exports and parameter sets the real windows and dialogs.
TEST(DataWindowDialogs, WindowsAndDialogsReachTheExportsAndParameterSets)
{
    test::DataWindowTestScope scope;
    CreateKV6MDIChildDataForm();
    TKV6MDIChildDataForm* second = CreateKV6MDIChildDataForm();
    int calls = 0;
    bool answer = true;
    std::vector<TFileDialogRequest> requests;
    // chosen is filled even when the answer is false, so the cancel check below proves that a
    // refused dialog's path is ignored.
    SetFileChooser([&](const TFileDialogRequest& request, QStringList& chosen) {
        ++calls;
        requests.push_back(request);
        chosen = {request.Save ? QStringLiteral("/tmp/chosen") : QStringLiteral("/tmp/picked.nps")};
        return answer;
    });
    // The window created last is the active one. The cast is needed to compare pointers of the
    // same interface type.
    EXPECT_EQ(ExportWindows()->GetActiveKV6MDIChild(), static_cast<IDataWindowView*>(second));
    EXPECT_EQ(ExportWindows()->DataWindowChildren().size(), 2U);

    TExportFileDialogRequest request;
    request.Filter = QStringLiteral("CSV (*.csv)|*.csv");
    request.DefaultExtension = QStringLiteral("csv");
    request.FileName = QStringLiteral("/tmp/old.csv");
    EXPECT_TRUE(ExportWindows()->ExecuteExportSaveDialog(request));
    EXPECT_EQ(request.FileName, QStringLiteral("/tmp/chosen.csv"));
    // The proposed path is split for the dialog: "/tmp/old.csv" opens in "/tmp" with "old.csv"
    // filled in.
    EXPECT_EQ(requests.back().InitialFolder, QStringLiteral("/tmp"));
    EXPECT_EQ(requests.back().FileName, QStringLiteral("old.csv"));
    request.FileName = QStringLiteral("/tmp/old.xls");
    // The request was set up for CSV, yet the Excel dialog must give the extensionless reply
    // ".xls".
    EXPECT_TRUE(ExportWindows()->DoSaveExcelFileDialog(request));
    EXPECT_EQ(request.FileName, QStringLiteral("/tmp/chosen.xls"));
    // The folder is remembered with a trailing slash, while the folder passed to the chooser above
    // has none.
    EXPECT_EQ(GlobalSettings().Preferences.SaveXLSFilesFolder, QStringLiteral("/tmp/"));
    answer = false;
    request.FileName = QStringLiteral("/tmp/old.csv");
    EXPECT_FALSE(ExportWindows()->DoSaveExcelFileDialog(request));
    EXPECT_EQ(request.FileName, QStringLiteral("/tmp/old.csv")); // cancel keeps the name
    EXPECT_FALSE(ExportWindows()->OpenDocument(QStringLiteral("/no/such/file.pdf")));

    answer = true;
    QString chosen;
    EXPECT_TRUE(DoLoadNPSFileDialog(QStringLiteral("Defaults"), chosen));
    EXPECT_EQ(chosen, QStringLiteral("picked")); // the set is named by its file's base name
    // Two accepted saves, one cancelled save and one load. OpenDocument on a file that does not
    // exist opened no chooser.
    EXPECT_EQ(calls, 4);
}

// The PDF report file: the file's own name with ".pdf", the trip's composed name for a logger
// read, no dialog while [Prompts] PDFFilename is off.
TEST(DataWindowDialogs, PDFReportFileNames)
{
    test::DataWindowTestScope scope;
    QStringList proposed;
    // Keeps each proposal as folder plus name, so the final check shows both what was proposed and
    // how often the chooser ran.
    SetFileChooser([&](const TFileDialogRequest& request, QStringList& chosen) {
        proposed << request.InitialFolder + QLatin1Char('/') + request.FileName;
        chosen = {QStringLiteral("/reports/chosen")};
        return true;
    });
    ProgramSettings& settings = GlobalSettings();
    settings.Preferences.SavePDFFilesFolder = QStringLiteral("/pdf");
    settings.Preferences.SavePDFFilesFilename = QStringLiteral("last.pdf");
    TKV6LoggerDataSet file;
    file.DataSource = KV6DataSetSource::File;
    file.DataFileID = QStringLiteral("/data/Trip 12.kvx");
    QString name;
    // The proposal takes its folder from the remembered "/pdf" but its name from the data file,
    // giving "Trip 12.pdf" and not the remembered "last.pdf". The reply then becomes the
    // remembered folder and name.
    ASSERT_TRUE(DoSavePDFFileDialogFromKV6LoggerDataSet(file, false, 0, name));
    EXPECT_EQ(name, QStringLiteral("/reports/chosen.pdf"));
    EXPECT_EQ(settings.Preferences.SavePDFFilesFolder, QStringLiteral("/reports/"));
    EXPECT_EQ(settings.Preferences.SavePDFFilesFilename, QStringLiteral("chosen.pdf"));

    // Two logger reads, the composed-name setting off: each trip proposes its own name, never the
    // name remembered from the last save.
    settings.Files.UseTheseSaveSettingsPDFFiles = false;
    // With this prompt off the name is returned without the chooser being called.
    settings.Prompts.PDFFilename = false;
    QStringList loggerNames;
    for (const char* serial : {"J1000123", "J1000456"}) {
        TKV6LoggerDataSet logger;
        logger.DataSource = KV6DataSetSource::Logger;
        logger.FormattedSerialNumber = QString::fromLatin1(serial);
        ASSERT_TRUE(DoSavePDFFileDialogFromKV6LoggerDataSet(logger, false, 0, name));
        // The folder comes from the PDF saved above, since that save stored "/reports/" in the
        // preferences.
        EXPECT_EQ(QFileInfo(name).path(), QStringLiteral("/reports"));
        EXPECT_EQ(QFileInfo(name).fileName(), FormattedPDFFileName(logger));
        EXPECT_TRUE(name.contains(QLatin1String(serial))) << name.toStdString();
        loggerNames << name;
    }
    EXPECT_NE(loggerNames[0], loggerNames[1]);
    // Names composed without a dialog must not replace the one the user last chose.
    EXPECT_EQ(settings.Preferences.SavePDFFilesFilename, QStringLiteral("chosen.pdf"));
    // One entry only: the file report asked, and the two logger reads did not.
    EXPECT_EQ(proposed, QStringList{QStringLiteral("/pdf/Trip 12.pdf")});
}

}  // namespace
}  // namespace kvw
