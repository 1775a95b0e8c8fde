/*
 * Drives the print and save-to-PDF dialogs as a user would, then reads the written files back to
 * check page counts, text, paper sizes and the event log. A test builds a DialogFixture, queues
 * its answer with AnswerDialog and only then opens the dialog, because the opening call blocks in
 * a modal loop until the queued clicks end it. Print jobs go to a PDF file through the
 * PreparePrinter hook, and file names come from a replaced file chooser. The hook, the chooser,
 * kiosk mode and the settings are shared by the whole program, so the fixture's destructor clears
 * the first three.
 */
#include "reports/KV6PrintToPrinterOrPDFFileDialog.h"
#include "support/ScopedEventLog.h"
#include "support/TestSupport.h"

#include "ReportTestSupport.h"
#include "datawindow/KV6DataWindowHost.h"
#include "datawindow/KVWMainFormServices.h"
#include "reports/KV6ReportOptions.h"
#include "controls/FileChooser.h"
#include "foundation/DateTimeValue.h"
#include "foundation/EventLogFile.h"
#include "foundation/KVWEventLog.h"
#include "foundation/ScopedTimeZone.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kvw {
namespace {

using test::PdfPageCount;
using test::PdfText;
using test::ReportSettingsScope;
using test::ReportTripWindow;

// Answers the dialog once it is shown modally: `act` gets it, then the named button is clicked.
void AnswerDialog(const std::function<void(TKV6PrintToPrinterOrPDFFileDialog&)>& act, const char* button)
{
    // The zero timer fires only when an event loop runs, which here is the dialog's own modal
    // loop. AnswerDialog must therefore be called before the dialog opens. The lambda holds a copy
    // of `act`, but what `act` captured by reference must live until the dialog has closed.
    QTimer::singleShot(0, [act, button] {
        // The dialog is looked up as the modal widget of the moment, so no test has to pass it in.
        // ASSERT_NE leaves only this lambda; the test itself goes on.
        auto* dialog = qobject_cast<TKV6PrintToPrinterOrPDFFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
        // The name must match the button's object name, as the result is used without a null
        // check. Qt ignores click() on a disabled button, so the chosen button must be enabled or
        // the dialog stays open.
        dialog->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    });
}

// Finds a control by type and object name together. It returns null when either does not match,
// and the callers dereference the result directly, so renaming a control in the dialog means
// changing its name here too.
template <typename T>
T* Child(QWidget& dialog, const char* name)
{
    return dialog.findChild<T*>(QString::fromLatin1(name));
}

// Shared set-up for the dialog tests. Members are destroyed in reverse order, so the window and
// the dialog go before the temporary folder, and the settings scope goes last. The folder takes
// the PDFs with it, so files must be read while the fixture lives.
struct DialogFixture
{
    ReportSettingsScope scope;
    QTemporaryDir folder;
    TKV6PrintToPrinterOrPDFFileDialog dialog;
    // With the values printed, 3000 samples make a report of more than three pages. The tests that
    // choose pages 2 to 3 need that, so that a range can be told from the whole report.
    ReportTripWindow window{3000};
    QStringList chosen; // names the file chooser was asked for
    QString answer;     // empty: the user cancels the file dialog

    DialogFixture()
    {
        GlobalSettings().Printing.Values = true; // several pages
        GlobalSettings().Preferences.SavePDFFilesFolder = folder.path() + u'/';
        // Stands in for the system's file dialog. The suggested name is recorded before the answer
        // is looked at, so `chosen` counts a cancelled request as well, and an empty `chosen`
        // means the chooser was never asked.
        SetFileChooser([this](const TFileDialogRequest& request, QStringList& files) {
            chosen << request.FileName;
            if (answer.isEmpty())
                return false;
            files = {answer};
            return true;
        });
    }
    // The chooser holds a pointer to this fixture and the printer hook names a file in its folder,
    // so neither may stay installed after it. Kiosk mode is switched off here too, even when a
    // failed assertion ended the test early.
    ~DialogFixture()
    {
        SetFileChooser({});
        ReportOptions().PreparePrinter = {};
        SetKioskMode(false);
    }
};

TEST(PrintDialog, SavesTheChosenPagesAsPdf)
{
    // Berlin is one or two hours ahead of UTC, so a span written in local time could not match the
    // UTC text expected below.
    const test::ScopedTimeZone inBerlin("Europe/Berlin");
    const test::ScopedEventLog log;
    DialogFixture f;
    f.answer = f.folder.path() + QStringLiteral("/Trip 7 report.pdf");
    // Filled while the dialog is open and checked after it has closed.
    int previewPages = 0;
    AnswerDialog(
        [&](TKV6PrintToPrinterOrPDFFileDialog& d) {
            previewPages = d.PreviewPageCount();
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Save to PDF File"));
            EXPECT_FALSE(Child<QSpinBox>(d, "PrintCopiesSpin")->isEnabled());
            EXPECT_FALSE(Child<QCheckBox>(d, "CollateCheckbox")->isEnabled());
            EXPECT_FALSE(Child<QPushButton>(d, "PrinterSetupButton")->isVisible());
            Child<QRadioButton>(d, "PagesRangeRadio")->setChecked(true);
            Child<QSpinBox>(d, "PagesRangeStartSpin")->setValue(2);
            Child<QSpinBox>(d, "PagesRangeEndSpin")->setValue(3);
            d.grab().save(kvw::test::ArtefactPath(QStringLiteral("reports/pdf-dialog.png")));
        },
        "PrintButton");
    DoSaveToPDFFileDialog(f.window);
    // The range limits what is written, not what was generated: after saving two pages the page
    // count is still that of the full preview.
    EXPECT_EQ(previewPages, GetReportPageCount());
    EXPECT_GT(previewPages, 3);
    ASSERT_EQ(f.chosen.size(), 1);
    EXPECT_EQ(QFileInfo(f.chosen.first()).fileName(), QStringLiteral("Trip 7.pdf")); // from the data file's name
    // Both ends of the range are included: pages 2 to 3 give 3 - 2 + 1 = 2 pages.
    EXPECT_EQ(PdfPageCount(f.answer), 2);
    // The file's first page carries the footer of the report's second, so pages keep their report
    // numbers when only a range is saved.
    EXPECT_TRUE(PdfText(f.answer, 1).contains(QStringLiteral("Page 2")));
    // The event log's line gives the trip's span as the report does, in UTC, and names the zone
    // beside the line's own local time.
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    const QDateTime first = DateTimeToQDateTime(test::kTripStart, Qt::UTC);
    // One sample a minute: 3000 samples have 2999 intervals, so the last lies 60 * 2999 = 179940
    // seconds after the first.
    const QDateTime last = first.addSecs(60 * (f.window.dataSet.SamplesLogged - 1));
    const QString pattern = QStringLiteral("dddd, d MMMM yyyy HH:mm:ss 'UTC'");
    const QString span = QStringLiteral(";From,") + british.toString(first, pattern) + QStringLiteral(";Until,") +
                         british.toString(last, pattern) + u';';
    const QString line = log.LastLine();
    EXPECT_TRUE(line.contains(QStringLiteral("PDF report saved to file: ") + f.answer)) << line.toStdString();
    EXPECT_TRUE(line.contains(span)) << line.toStdString() << " / " << span.toStdString();
}

TEST(PrintDialog, CancelWritesNothingButKeepsThePageChoice)
{
    DialogFixture f;
    // The chooser would accept this name, so an empty folder afterwards comes from the Cancel
    // button and not from a cancelled file dialog.
    f.answer = f.folder.path() + QStringLiteral("/never.pdf");
    AnswerDialog([](TKV6PrintToPrinterOrPDFFileDialog& d) { Child<QRadioButton>(d, "AllPagesRadio")->setChecked(true); },
                 "CancelButton");
    DoSaveToPDFFileDialog(f.window);
    EXPECT_TRUE(f.chosen.isEmpty());
    EXPECT_TRUE(QDir(f.folder.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(ReportState().Controls.Choice, PrintRangeChoice::AllPages);       // the radios as left
    EXPECT_EQ(ReportState().RememberedRangeChoice, PrintRangeChoice::AllPages); // the remembered default
}

// After printing pages 2 to 3, the next report (a print or a PDF) starts again from every page;
// copies and collation are kept.
TEST(PrintDialog, PrintsToAPdfPrinterAndTheNextReportStartsFromAllPages)
{
    DialogFixture f;
    const QString printed = f.folder.path() + QStringLiteral("/printed.pdf");
    // Turns the job into a PDF file, so the test needs no real printer and can read the result.
    // The path is captured by value because the hook is kept in the global report options.
    ReportOptions().PreparePrinter = [printed](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
    };
    AnswerDialog(
        [](TKV6PrintToPrinterOrPDFFileDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Print"));
            Child<QRadioButton>(d, "PagesRangeRadio")->setChecked(true);
            Child<QSpinBox>(d, "PagesRangeStartSpin")->setValue(2);
            Child<QSpinBox>(d, "PagesRangeEndSpin")->setValue(3);
            Child<QSpinBox>(d, "PrintCopiesSpin")->setValue(2);
            EXPECT_TRUE(Child<QCheckBox>(d, "CollateCheckbox")->isEnabled());
            Child<QCheckBox>(d, "CollateCheckbox")->setChecked(true);
        },
        "PrintButton");
    DoPrintToPrinterDialog(f.window);
    // At least two, not exactly two: two copies of the two pages were asked for, and the check
    // leaves room for them in the file.
    EXPECT_GE(PdfPageCount(printed), 2);
    EXPECT_TRUE(PdfText(printed, 1).contains(QStringLiteral("Page 2")));

    // Checks the state in which a dialog opens, before anything is changed. It serves the PDF
    // dialog as well as the print dialog: the copies spin box, disabled for a PDF, must still show
    // the 2 from the earlier print.
    const auto startsFromAllPages = [](TKV6PrintToPrinterOrPDFFileDialog& d) {
        EXPECT_TRUE(Child<QRadioButton>(d, "AllPagesRadio")->isChecked());
        EXPECT_EQ(Child<QSpinBox>(d, "PagesRangeStartSpin")->value(), 1);
        EXPECT_EQ(Child<QSpinBox>(d, "PagesRangeEndSpin")->value(), GetReportPageCount());
        EXPECT_EQ(Child<QSpinBox>(d, "PrintCopiesSpin")->value(), 2);
        EXPECT_TRUE(Child<QCheckBox>(d, "CollateCheckbox")->isChecked());
    };
    f.answer = f.folder.path() + QStringLiteral("/whole.pdf");
    AnswerDialog(startsFromAllPages, "PrintButton");
    DoSaveToPDFFileDialog(f.window);
    EXPECT_EQ(PdfPageCount(f.answer), GetReportPageCount());
    // The whole PDF saved in between used no range, so this print dialog must open in the same
    // state. It is cancelled because only that state matters here.
    AnswerDialog(startsFromAllPages, "CancelButton");
    DoPrintToPrinterDialog(f.window);
}

// Pages 2 to 3 saved through the dialog are that PDF's alone: the reports made afterwards without
// the dialog (the e-mailed and command-line PDF of a window, the automatic mode's and the web's PDF
// and the automatic print) each hold every page of their report.
TEST(PrintDialog, ARangeChosenForOnePdfLeavesEveryOtherReportWhole)
{
    DialogFixture f;
    f.answer = f.folder.path() + QStringLiteral("/ranged.pdf");
    int windowPages = 0;
    AnswerDialog(
        [&windowPages](TKV6PrintToPrinterOrPDFFileDialog& d) {
            // Read while the dialog is open, when the generated report is the window's. The page
            // count belongs to the latest report, and the ones made further down replace it.
            windowPages = GetReportPageCount();
            Child<QRadioButton>(d, "PagesRangeRadio")->setChecked(true);
            Child<QSpinBox>(d, "PagesRangeStartSpin")->setValue(2);
            Child<QSpinBox>(d, "PagesRangeEndSpin")->setValue(3);
        },
        "PrintButton");
    DoSaveToPDFFileDialog(f.window);
    // A range of 2 to 3 leaking into a later report would leave it two pages long. That shows only
    // if the whole report is longer.
    ASSERT_GT(windowPages, 3);
    ASSERT_EQ(PdfPageCount(f.answer), 2);

    const QString mailed = f.folder.path() + QStringLiteral("/mailed.pdf");
    ASSERT_TRUE(RenderDataWindowReportToPDFFile(f.window, mailed)) << ReportState().LastErrorText.toStdString();
    EXPECT_EQ(PdfPageCount(mailed), windowPages);

    const TKV6LoggerDataSet& d = f.window.dataSet;
    const TReportGraphRange whole = GetFullGraphRange(d);
    // Generates the data set's report once just to learn its length, which then serves as the
    // expected value for the automatic PDF and the automatic print. Both calls below are given the
    // same arguments.
    ASSERT_TRUE(GenerateFinalPrintImage(d, d.LoggingMode, ReportSampleRangeSetting(), whole.Start, whole.End,
                                        whole.Top, whole.Bottom));
    const int recordPages = GetReportPageCount();
    ASSERT_GT(recordPages, 3);
    const QString automatic = f.folder.path() + QStringLiteral("/automatic.pdf");
    ASSERT_TRUE(RenderDataSetToPDFFile(d, d.LoggingMode, ReportSampleRangeSetting(), automatic, whole.Start,
                                       whole.End, whole.Top, whole.Bottom));
    EXPECT_EQ(PdfPageCount(automatic), recordPages);
    const QString printed = f.folder.path() + QStringLiteral("/printed.pdf");
    // Replaces the printer with a file for the automatic print, which opens no dialog.
    ReportOptions().PreparePrinter = [printed](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
    };
    ASSERT_TRUE(PrintDataSetReportAuto(d, d.LoggingMode, ReportSampleRangeSetting(), whole.Start, whole.End,
                                       whole.Top, whole.Bottom));
    EXPECT_EQ(PdfPageCount(printed), recordPages);
}

// "W x H" of each page in points, as pdfinfo reads them.
QStringList PdfPageSizes(const QString& file)
{
    // pdfinfo lists sizes page by page only when given a page range; without one it prints a
    // single "Page size" line, which the pattern below would not match. Pages after the 99th are
    // not listed.
    const QString info = test::RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                                   QStringLiteral("-l"), QStringLiteral("99"), file});
    QStringList sizes;
    // A line such as "Page    1 size: 595 x 842 pts (A4)" becomes "595x842". Decimals are cut off,
    // not rounded, so 595.32 also reads as 595. Lines that do not match are skipped, and a failed
    // tool run gives an empty list.
    static const QRegularExpression size(QStringLiteral("^Page +\\d+ size: +(\\d+)(?:\\.\\d+)? x (\\d+)"));
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (const QRegularExpressionMatch m = size.match(line); m.hasMatch())
            sizes << m.captured(1) + QStringLiteral("x") + m.captured(2);
    return sizes;
}

// Collects what Qt tells on standard error while a report prints.
struct MessageCapture
{
    // Static because Qt takes a plain function pointer as its handler, so the lambda cannot
    // capture an object. All instances share this list and a new one empties it, so captures must
    // not overlap.
    static inline QStringList messages;
    QtMessageHandler previous;
    MessageCapture()
    {
        messages.clear();
        // The earlier handler is kept for the destructor but not called, so messages are collected
        // here instead of being shown.
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            messages << text;
        });
    }
    ~MessageCapture() { qInstallMessageHandler(previous); }
};

// The orientation the user chose is the one the preview shows, the printer prints and the PDF
// holds; a full-page landscape graph among portrait pages is turned onto the paper whole, and the
// printer is never asked to change its layout mid-job.
TEST(PrintDialog, PreviewPrintAndPdfShareTheChosenOrientation)
{
    struct Case {
        const char* name;
        int orientation;
        bool fullPageGraph;
        bool summary;
        const char* firstPage;
    };
    // 595x842 is A4 upright in points, 842x595 the same sheet on its side. The full landscape
    // graph turns the paper only when it is the sole page; with a summary before it, the report
    // starts upright.
    const Case cases[] = {
        {"portrait", 0, false, true, "595x842"},
        {"landscape", 1, false, true, "842x595"},
        {"graph page alone, full landscape", 0, true, false, "842x595"},
        {"summary then full landscape graph", 0, true, true, "595x842"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case gives a fresh folder and fresh settings. Its constructor
        // switches the values on, so the settings below have to come after it.
        DialogFixture f;
        GlobalSettings().Printing.Values = false;
        GlobalSettings().Printing.Statistics = false;
        GlobalSettings().Printing.Summary = c.summary;
        GlobalSettings().Printing.Graph = true;
        GlobalSettings().Printing.GraphFullPageLandscape = c.fullPageGraph;
        GlobalSettings().Printing.DefaultOrientation = c.orientation;
        const QString printed = f.folder.path() + QStringLiteral("/printed.pdf");
        ReportOptions().PreparePrinter = [printed](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
        };
        QList<bool> previewLandscape;
        const auto look = [&](TKV6PrintToPrinterOrPDFFileDialog& d) {
            d.resize(900, 700);
            // The preview widget has one orientation at a time, so every page is shown in turn and
            // its orientation noted. The spin box counts from 1, while the list is indexed from 0.
            for (int page = 1; page <= d.PreviewPageCount(); ++page) {
                Child<QSpinBox>(d, "PrintPreviewPageSpin")->setValue(page);
                previewLandscape << (d.PreviewWidget()->orientation() == QPageLayout::Landscape);
            }
        };
        {
            // The inner block restores Qt's message handler as soon as the print job has been
            // checked.
            MessageCapture capture;
            AnswerDialog(look, "PrintButton");
            DoPrintToPrinterDialog(f.window);
            // Qt gives this warning, and ignores the request, when a printer's layout is changed
            // during a job. Its absence shows that the pages were all laid out for the paper set
            // at the start.
            for (const QString& message : MessageCapture::messages)
                EXPECT_FALSE(message.contains(QLatin1String("Cannot be changed while printer is active")));
        }
        const QStringList printedSizes = PdfPageSizes(printed);
        ASSERT_FALSE(printedSizes.isEmpty());
        EXPECT_EQ(printedSizes.first(), QLatin1String(c.firstPage));
        // An assertion rather than an expectation, because the loop below indexes both lists with
        // the same number.
        ASSERT_EQ(previewLandscape.size(), printedSizes.size());
        for (qsizetype page = 0; page < printedSizes.size(); ++page) {
            EXPECT_EQ(previewLandscape[page], printedSizes[page] == QLatin1String("842x595")) << page;
            // Whole: every printed page still carries its footer.
            EXPECT_TRUE(PdfText(printed, static_cast<int>(page) + 1, true).contains(QStringLiteral("Page %1").arg(page + 1)))
                << page;
        }

        f.answer = f.folder.path() + QStringLiteral("/saved.pdf");
        // Nothing is changed in the dialog, so the saved file reflects the settings alone. It has
        // to match the print in page count and in the size of its first page.
        AnswerDialog([](TKV6PrintToPrinterOrPDFFileDialog&) {}, "PrintButton");
        DoSaveToPDFFileDialog(f.window);
        const QStringList savedSizes = PdfPageSizes(f.answer);
        ASSERT_EQ(savedSizes.size(), printedSizes.size());
        EXPECT_EQ(savedSizes.first(), printedSizes.first());
    }
}

// The preview enlarges and shrinks by its buttons and keys; Printer Setup asks no page range.
TEST(PrintDialog, PreviewZoomsAndPrinterSetupHasNoSecondRange)
{
    DialogFixture f;
    AnswerDialog(
        [](TKV6PrintToPrinterOrPDFFileDialog& d) {
            QPrintPreviewWidget& preview = *d.PreviewWidget();
            // The factor in fit mode is the baseline: the button must enlarge beyond it, and the
            // plus key beyond that again.
            const double fit = preview.zoomFactor();
            Child<QToolButton>(d, "ZoomInButton")->click();
            EXPECT_GT(preview.zoomFactor(), fit);
            const double larger = preview.zoomFactor();
            // The keys go to the dialog, not to the preview widget, so the dialog itself has to
            // act on them.
            QTest::keyClick(&d, Qt::Key_Plus);
            EXPECT_GT(preview.zoomFactor(), larger);
            QTest::keyClick(&d, Qt::Key_Minus);
            // One minus step must undo one plus step and land on the earlier factor, apart from
            // rounding in the last digits.
            EXPECT_DOUBLE_EQ(preview.zoomFactor(), larger);
            Child<QToolButton>(d, "ZoomFitButton")->click();
            EXPECT_EQ(preview.zoomMode(), QPrintPreviewWidget::FitInView);

            // Printer Setup opens a second modal loop inside the first, and this timer fires
            // there, when the setup dialog is the active modal widget. It must be queued before
            // DoPrinterSetup, which returns only after reject(). AnswerDialog then presses Cancel
            // in the outer dialog.
            QTimer::singleShot(0, [] {
                auto* setup = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(setup, nullptr);
                EXPECT_FALSE(setup->testOption(QAbstractPrintDialog::PrintPageRange));
                EXPECT_FALSE(setup->testOption(QAbstractPrintDialog::PrintCurrentPage));
                setup->reject();
            });
            d.DoPrinterSetup();
        },
        "CancelButton");
    DoPrintToPrinterDialog(f.window);
}

TEST(PrintDialog, NotShownWithoutDataAndLockedInKioskMode)
{
    DialogFixture f;
    ReportTripWindow empty(0);
    // The source matters as well as the count: a report is still generated for a logger with no
    // samples when the source is Kernel.
    empty.dataSet.DataSource = KV6DataSetSource::None;
    DoSaveToPDFFileDialog(empty); // returns at once: a modal dialog would block here
    EXPECT_TRUE(f.chosen.isEmpty());

    SetKioskMode(true);
    // Cancel is used because a click on the disabled Print button would do nothing and the modal
    // loop would never end.
    AnswerDialog(
        [](TKV6PrintToPrinterOrPDFFileDialog& d) {
            EXPECT_FALSE(Child<QPushButton>(d, "PrintButton")->isEnabled());
            EXPECT_FALSE(Child<QPushButton>(d, "PreviewAsPDFButton")->isEnabled());
        },
        "CancelButton");
    DoSaveToPDFFileDialog(f.window);
}

} // namespace
} // namespace kvw
