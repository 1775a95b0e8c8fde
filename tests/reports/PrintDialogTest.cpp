#include "reports/KV6PrintToPrinterOrPDFFileDialog.h"
#include "support/TestSupport.h"

#include "ReportTestSupport.h"
#include "datawindow/KV6DataWindowHost.h"
#include "datawindow/KVWMainFormServices.h"
#include "reports/KV6ReportOptions.h"
#include "controls/FileChooser.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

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
    QTimer::singleShot(0, [act, button] {
        auto* dialog = qobject_cast<TKV6PrintToPrinterOrPDFFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
        dialog->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    });
}

template <typename T>
T* Child(QWidget& dialog, const char* name)
{
    return dialog.findChild<T*>(QString::fromLatin1(name));
}

struct DialogFixture
{
    ReportSettingsScope scope;
    QTemporaryDir folder;
    TKV6PrintToPrinterOrPDFFileDialog dialog;
    ReportTripWindow window{3000};
    QStringList chosen; // names the file chooser was asked for
    QString answer;     // empty: the user cancels the file dialog

    DialogFixture()
    {
        GlobalSettings().Printing.Values = true; // several pages
        GlobalSettings().Preferences.SavePDFFilesFolder = folder.path() + u'/';
        SetFileChooser([this](const TFileDialogRequest& request, QStringList& files) {
            chosen << request.FileName;
            if (answer.isEmpty())
                return false;
            files = {answer};
            return true;
        });
    }
    ~DialogFixture()
    {
        SetFileChooser({});
        ReportOptions().PreparePrinter = {};
        SetKioskMode(false);
    }
};

TEST(PrintDialog, SavesTheChosenPagesAsPdf)
{
    DialogFixture f;
    f.answer = f.folder.path() + QStringLiteral("/Trip 7 report.pdf");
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
    EXPECT_EQ(previewPages, GetReportPageCount());
    EXPECT_GT(previewPages, 3);
    ASSERT_EQ(f.chosen.size(), 1);
    EXPECT_EQ(QFileInfo(f.chosen.first()).fileName(), QStringLiteral("Trip 7.pdf")); // from the data file's name
    EXPECT_EQ(PdfPageCount(f.answer), 2);
    EXPECT_TRUE(PdfText(f.answer, 1).contains(QStringLiteral("Page 2")));
}

TEST(PrintDialog, CancelWritesNothingButKeepsThePageChoice)
{
    DialogFixture f;
    f.answer = f.folder.path() + QStringLiteral("/never.pdf");
    AnswerDialog([](TKV6PrintToPrinterOrPDFFileDialog& d) { Child<QRadioButton>(d, "AllPagesRadio")->setChecked(true); },
                 "CancelButton");
    DoSaveToPDFFileDialog(f.window);
    EXPECT_TRUE(f.chosen.isEmpty());
    EXPECT_TRUE(QDir(f.folder.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(ReportState().Controls.Choice, PrintRangeChoice::AllPages);       // the radios as left
    EXPECT_EQ(ReportState().RememberedRangeChoice, PrintRangeChoice::AllPages); // the remembered default
}

TEST(PrintDialog, PrintsToAPdfPrinterAndRemembersTheChoiceForTheNextUse)
{
    DialogFixture f;
    const QString printed = f.folder.path() + QStringLiteral("/printed.pdf");
    ReportOptions().PreparePrinter = [printed](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
    };
    AnswerDialog(
        [](TKV6PrintToPrinterOrPDFFileDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Print"));
            Child<QRadioButton>(d, "CurrentPageRadio")->setChecked(true);
            Child<QSpinBox>(d, "PrintCopiesSpin")->setValue(2);
            EXPECT_TRUE(Child<QCheckBox>(d, "CollateCheckbox")->isEnabled());
            Child<QCheckBox>(d, "CollateCheckbox")->setChecked(true);
        },
        "PrintButton");
    DoPrintToPrinterDialog(f.window);
    EXPECT_GE(PdfPageCount(printed), 1);
    EXPECT_TRUE(PdfText(printed).contains(QStringLiteral("Page 1")));

    // Opened again: the last accepted choice, copies and collation; the range end is the page count.
    AnswerDialog(
        [](TKV6PrintToPrinterOrPDFFileDialog& d) {
            EXPECT_TRUE(Child<QRadioButton>(d, "CurrentPageRadio")->isChecked());
            EXPECT_EQ(Child<QSpinBox>(d, "PrintCopiesSpin")->value(), 2);
            EXPECT_TRUE(Child<QCheckBox>(d, "CollateCheckbox")->isChecked());
            EXPECT_EQ(Child<QSpinBox>(d, "PagesRangeEndSpin")->value(), GetReportPageCount());
        },
        "CancelButton");
    DoPrintToPrinterDialog(f.window);
}

TEST(PrintDialog, NotShownWithoutDataAndLockedInKioskMode)
{
    DialogFixture f;
    ReportTripWindow empty(0);
    empty.dataSet.DataSource = KV6DataSetSource::None;
    DoSaveToPDFFileDialog(empty); // returns at once: a modal dialog would block here
    EXPECT_TRUE(f.chosen.isEmpty());

    SetKioskMode(true);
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
