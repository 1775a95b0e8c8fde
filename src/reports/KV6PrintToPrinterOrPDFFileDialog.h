#pragma once

// The one modal dialog through which the user prints the report of the active data window or
// saves it as a PDF file: a live preview page by page, the page choice, copies and collation, the
// printer set-up, the report options and a preview in the desktop's PDF viewer. Created once when
// the program starts and reused; its page choice stays for the next use and for the reports
// written without it.

#include <QDialog>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace kvw {

class IDataWindowView;

class TKV6PrintToPrinterOrPDFFileDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TKV6PrintToPrinterOrPDFFileDialog(QWidget* parent = nullptr);
    ~TKV6PrintToPrinterOrPDFFileDialog() override;

    // The dialog the program created; null before.
    static TKV6PrintToPrinterOrPDFFileDialog* Instance();

    // Shows the dialog for the window's report (nothing when no report could be drawn) and prints
    // or writes the PDF file on OK.
    void DoPrintToPrinterOrPDFDialog(IDataWindowView& window, bool pdf);
    bool UpdatePrintPreview();
    void DoPrinterSetup();
    void PreviewReportAsPDF();

    int PreviewPageCount() const;
    QPrintPreviewWidget* PreviewWidget() const;

    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeFormOnce();
    void BuildForm();
    void BuildPreview();
    void SetMode(bool pdf);
    void LoadRememberedChoices();
    void RememberChoices();
    void UpdatePrintDialogControlEnables();
    void UpdateSelectedPrinterDisplay();
    void CheckPrintedPageControls();
    void ShowPreviewPage(int page);
    void ZoomPreview(int step);
    void RegenerateAfterChange();
    void SavePDFFile();
    void PrintReport();
    void ControlsChanged();

    QGroupBox* PrintRangeGroup = nullptr;
    QRadioButton* CurrentPageRadio = nullptr;
    QRadioButton* AllPagesRadio = nullptr;
    QRadioButton* PagesRangeRadio = nullptr;
    QSpinBox* PagesRangeStartSpin = nullptr;
    QSpinBox* PagesRangeEndSpin = nullptr;
    QSpinBox* PrintCopiesSpin = nullptr;
    QCheckBox* CollateCheckbox = nullptr;
    QGroupBox* DestinationGroup = nullptr;
    QPushButton* PrintPDFOptionsButton = nullptr;
    QPushButton* PrinterSetupButton = nullptr;
    QWidget* SelectedPrinterDisplayPanel = nullptr;
    QLabel* SelectedPrinterLabel = nullptr;
    QLabel* NoSelectedPrinterAlertImage = nullptr;
    QGroupBox* PrintPreviewGroup = nullptr;
    QPrintPreviewWidget* PrintPreviewScrollBox = nullptr;
    QSpinBox* PrintPreviewPageSpin = nullptr;
    QToolButton* ZoomOutButton = nullptr;
    QToolButton* ZoomInButton = nullptr;
    QToolButton* ZoomFitButton = nullptr;
    QPushButton* PrintButton = nullptr;
    QPushButton* PreviewAsPDFButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;

    std::unique_ptr<QPrinter> previewPrinter_;
    IDataWindowView* window_ = nullptr; // while the dialog is shown
    int helpContext_ = 40700;
    bool loading_ = false;
    int shownPageCount_ = 0; // the report's page count when the page controls were last checked
};

void DoPrintToPrinterOrPDFDialog(IDataWindowView& window, bool pdf);
void DoPrintToPrinterDialog(IDataWindowView& window);
void DoSaveToPDFFileDialog(IDataWindowView& window);
// The report of the window with its displayed parameter, [Printing] Sample Range and report range.
bool GenerateChildReportImage(IDataWindowView& window);
// Opens a PDF file with the desktop's viewer; "Unable to open PDF file" when that fails.
void DoViewPDFFIleAsPDF(const QString& fileName);

} // namespace kvw
