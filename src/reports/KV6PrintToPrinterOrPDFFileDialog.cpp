/*
 * Runs the modal dialog that prints a data window's report or saves it as a PDF file, with a live
 * preview. A request from a window reaches the single dialog through its registered instance; the
 * report is generated into shared report state, previewed, and after acceptance sent to the
 * printer or to a file. The controls and the preview are built only when first needed. Page, copy
 * and printer choices travel through ReportState(), which the rendering calls work with, so the
 * mode and the report image must be set before the preview is refreshed or the dialog is run.
 */
#include "reports/KV6PrintToPrinterOrPDFFileDialog.h"

#include "controls/SpinBoxKeys.h"
#include "datawindow/KV6DataWindowHost.h"
#include "datawindow/KV6FileDialogs.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KVWMainFormServices.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/FileUtilities.h"
#include "foundation/KVWEventLog.h"
#include "foundation/ProgramFolders.h"
#include "foundation/UserInterfacePresenter.h"
#include "foundation/kwmessage.h"
#include "loggermodel/DataWindowView.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "reports/KV6ReportGeneration.h"
#include "reports/KV6ReportOptions.h"
#include "settings/ProgramSettings.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace kvw {

namespace {

constexpr int kPrintHelp = 10910;
constexpr int kPDFHelp = 903200;
constexpr int kPDFErrorHelp = 100013;
constexpr int kPreviewErrorHelp = 100014;
constexpr int kOpenErrorHelp = 100015;
constexpr int kPreviewNameTries = 30;
// This is also the ceiling for copies, since PageSpin makes that box too; CheckPrintedPageControls
// later lowers the maximum of the page boxes alone to the report's length.
constexpr int kMostPages = 9999;

// Set by the constructor and cleared by the destructor; the free functions find the dialog through
// it and do nothing while it is null.
TKV6PrintToPrinterOrPDFFileDialog* instance = nullptr;

QSpinBox* PageSpin(QWidget* parent, const char* name)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(1, kMostPages);
    BeepOnRefusedKeys(spin);
    return spin;
}

template <typename T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Each field ends with a semicolon, so this text can be joined directly behind other fields, as
// ReportEventFields and PrintReport do.
QString TripEventFields(const TKV6LoggerDataSet& d)
{
    return QStringLiteral("Logger,%1;Samples,%2;Sample Period,%3;From,%4;Until,%5;")
        .arg(d.FormattedSerialNumber)
        .arg(d.SamplesLogged)
        .arg(HoursMinutesSecondsText(d.SamplePeriod),
             DataSetLongDateLongTimeZoneText(d, d.SampleTime(d.StartSample)),
             DataSetLongDateLongTimeZoneText(d, d.SampleTime(d.EndSample)));
}

QString ReportEventFields(const QString& fileName, const TKV6LoggerDataSet& d)
{
    const QFileInfo file(fileName);
    return QStringLiteral("%1;Name,%2;Path,%3;").arg(fileName, file.fileName(), file.absolutePath()) +
           TripEventFields(d);
}

} // namespace

TKV6PrintToPrinterOrPDFFileDialog::TKV6PrintToPrinterOrPDFFileDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TKV6PrintToPrinterOrPDFFileDialog"));
    instance = this;
    InitialiseReportState();
    // The data windows reach the reports through their host.
    TKV6DataWindowHost& host = DataWindowHost();
    // The hooks capture no dialog pointer. The first two look the instance up when called, so
    // after the dialog is destroyed they simply do nothing.
    host.PrintDialog = [](TKV6MDIChildDataForm& window) { DoPrintToPrinterDialog(window); };
    host.SaveToPDFDialog = [](TKV6MDIChildDataForm& window) { DoSaveToPDFFileDialog(window); };
    host.RenderPDFReport = [](TKV6MDIChildDataForm& window, const QString& fileName) {
        return RenderDataWindowReportToPDFFile(window, fileName);
    };
}

TKV6PrintToPrinterOrPDFFileDialog::~TKV6PrintToPrinterOrPDFFileDialog()
{
    // A dialog constructed later has already taken the pointer over, and destroying the older one
    // must not unregister it.
    if (instance == this)
        instance = nullptr;
}

TKV6PrintToPrinterOrPDFFileDialog* TKV6PrintToPrinterOrPDFFileDialog::Instance() { return instance; }

// exec() shows the dialog through here too, so the controls exist before the first layout however
// the dialog is opened.
void TKV6PrintToPrinterOrPDFFileDialog::setVisible(bool visible)
{
    if (visible)
        MakeFormOnce();
    QDialog::setVisible(visible);
}

// The program makes the dialog at start, for the reports to find; its controls wait for its first use.
void TKV6PrintToPrinterOrPDFFileDialog::MakeFormOnce()
{
    // PrintRangeGroup doubles as the marker for a built form, because BuildForm creates it first.
    // Methods that touch the controls rely on this having run.
    if (PrintRangeGroup == nullptr)
        BuildForm();
}

// Creates the controls and layouts first and connects the signals last, so nothing set during
// construction reaches a handler that expects the other controls to exist. The preview itself is
// left out; BuildPreview later inserts it above the page row.
void TKV6PrintToPrinterOrPDFFileDialog::BuildForm()
{
    PrintRangeGroup = Named(new QGroupBox(QStringLiteral(" Print Range "), this), "PrintRangeGroup");
    // The three radio buttons share one parent, which is what makes Qt keep them mutually
    // exclusive.
    CurrentPageRadio = Named(new QRadioButton(QStringLiteral("Current Page"), PrintRangeGroup), "CurrentPageRadio");
    AllPagesRadio = Named(new QRadioButton(QStringLiteral("All"), PrintRangeGroup), "AllPagesRadio");
    PagesRangeRadio = Named(new QRadioButton(QStringLiteral("Pages:"), PrintRangeGroup), "PagesRangeRadio");
    PagesRangeStartSpin = PageSpin(PrintRangeGroup, "PagesRangeStartSpin");
    PagesRangeEndSpin = PageSpin(PrintRangeGroup, "PagesRangeEndSpin");
    PrintCopiesSpin = PageSpin(PrintRangeGroup, "PrintCopiesSpin");
    CollateCheckbox = Named(new QCheckBox(QStringLiteral("Collate"), PrintRangeGroup), "CollateCheckbox");
    auto* range = new QGridLayout(PrintRangeGroup);
    range->addWidget(CurrentPageRadio, 0, 0, 1, 4);
    range->addWidget(AllPagesRadio, 1, 0, 1, 4);
    range->addWidget(PagesRangeRadio, 2, 0);
    range->addWidget(PagesRangeStartSpin, 2, 1);
    range->addWidget(new QLabel(QStringLiteral("to"), PrintRangeGroup), 2, 2);
    range->addWidget(PagesRangeEndSpin, 2, 3);
    range->addWidget(new QLabel(QStringLiteral("Copies"), PrintRangeGroup), 3, 0);
    range->addWidget(PrintCopiesSpin, 3, 1);
    range->addWidget(CollateCheckbox, 3, 2, 1, 2);

    DestinationGroup = Named(new QGroupBox(QStringLiteral(" Setup "), this), "DestinationGroup");
    PrintPDFOptionsButton = Named(new QPushButton(QStringLiteral("Print/PDF Options"), DestinationGroup), "PrintPDFOptionsButton");
    PrinterSetupButton = Named(new QPushButton(QStringLiteral("Printer Setup"), DestinationGroup), "PrinterSetupButton");
    SelectedPrinterDisplayPanel = Named(new QWidget(DestinationGroup), "SelectedPrinterDisplayPanel");
    SelectedPrinterLabel = Named(new QLabel(SelectedPrinterDisplayPanel), "SelectedPrinterLabel");
    NoSelectedPrinterAlertImage = Named(new QLabel(SelectedPrinterDisplayPanel), "NoSelectedPrinterAlertImage");
    NoSelectedPrinterAlertImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    auto* panel = new QHBoxLayout(SelectedPrinterDisplayPanel);
    panel->addWidget(new QLabel(QStringLiteral("Selected :"), SelectedPrinterDisplayPanel));
    panel->addWidget(SelectedPrinterLabel, 1);
    panel->addWidget(NoSelectedPrinterAlertImage);
    auto* destination = new QVBoxLayout(DestinationGroup);
    destination->addWidget(PrintPDFOptionsButton);
    destination->addWidget(PrinterSetupButton);
    destination->addWidget(SelectedPrinterDisplayPanel);

    PrintPreviewGroup = Named(new QGroupBox(QStringLiteral(" Preview "), this), "PrintPreviewGroup");
    PrintPreviewPageSpin = PageSpin(PrintPreviewGroup, "PrintPreviewPageSpin");
    ZoomOutButton = Named(new QToolButton(PrintPreviewGroup), "ZoomOutButton");
    ZoomInButton = Named(new QToolButton(PrintPreviewGroup), "ZoomInButton");
    ZoomFitButton = Named(new QToolButton(PrintPreviewGroup), "ZoomFitButton");
    ZoomOutButton->setText(QStringLiteral("-"));
    ZoomOutButton->setToolTip(QStringLiteral("Zoom out (-)"));
    ZoomInButton->setText(QStringLiteral("+"));
    ZoomInButton->setToolTip(QStringLiteral("Zoom in (+)"));
    ZoomFitButton->setText(QStringLiteral("Fit"));
    ZoomFitButton->setToolTip(QStringLiteral("Whole page (*)"));
    auto* pageRow = new QHBoxLayout;
    pageRow->addStretch();
    pageRow->addWidget(PrintPreviewPageSpin);
    pageRow->addSpacing(12);
    for (QToolButton* b : {ZoomOutButton, ZoomInButton, ZoomFitButton})
        pageRow->addWidget(b);
    pageRow->addStretch();
    auto* preview = new QVBoxLayout(PrintPreviewGroup);
    preview->addLayout(pageRow);

    PrintButton = Named(new QPushButton(QStringLiteral("Print"), this), "PrintButton");
    PreviewAsPDFButton = Named(new QPushButton(QStringLiteral("Preview as PDF"), this), "PreviewAsPDFButton");
    CancelButton = Named(new QPushButton(QStringLiteral("Cancel"), this), "CancelButton");
    HelpButton = Named(new QPushButton(QStringLiteral("Help"), this), "HelpButton");
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {PrintButton, PreviewAsPDFButton, CancelButton, HelpButton})
        buttons->addWidget(b);
    buttons->addStretch();
    PrintButton->setDefault(true);

    auto* left = new QVBoxLayout;
    left->addWidget(PrintRangeGroup);
    left->addWidget(DestinationGroup);
    left->addStretch();
    auto* form = new QHBoxLayout(this);
    form->addLayout(left);
    form->addWidget(PrintPreviewGroup, 1);
    form->addLayout(buttons);

    // These signals also fire when code changes a control, not just the user;
    // LoadRememberedChoices therefore raises loading_ while it fills them.
    for (QRadioButton* radio : {CurrentPageRadio, AllPagesRadio, PagesRangeRadio})
        connect(radio, &QRadioButton::toggled, this, &TKV6PrintToPrinterOrPDFFileDialog::ControlsChanged);
    for (QSpinBox* spin : {PagesRangeStartSpin, PagesRangeEndSpin, PrintCopiesSpin})
        connect(spin, &QSpinBox::valueChanged, this, &TKV6PrintToPrinterOrPDFFileDialog::ControlsChanged);
    connect(CollateCheckbox, &QCheckBox::toggled, this, &TKV6PrintToPrinterOrPDFFileDialog::ControlsChanged);
    connect(PrintPreviewPageSpin, &QSpinBox::valueChanged, this, &TKV6PrintToPrinterOrPDFFileDialog::ShowPreviewPage);
    connect(ZoomInButton, &QToolButton::clicked, this, [this] { ZoomPreview(1); });
    connect(ZoomOutButton, &QToolButton::clicked, this, [this] { ZoomPreview(-1); });
    connect(ZoomFitButton, &QToolButton::clicked, this, [this] { ZoomPreview(0); });
    // Accepting only ends exec(); the printing or saving happens afterwards in
    // DoPrintToPrinterOrPDFDialog, when the dialog is already closed.
    connect(PrintButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(PreviewAsPDFButton, &QPushButton::clicked, this, &TKV6PrintToPrinterOrPDFFileDialog::PreviewReportAsPDF);
    connect(PrinterSetupButton, &QPushButton::clicked, this, &TKV6PrintToPrinterOrPDFFileDialog::DoPrinterSetup);
    // The report is regenerated whatever the options dialog did, as it hands back no sign of
    // whether something changed.
    connect(PrintPDFOptionsButton, &QPushButton::clicked, this, [this] {
        if (ReportOptions().ShowPrintOptions)
            ReportOptions().ShowPrintOptions();
        RegenerateAfterChange();
    });
    connect(HelpButton, &QPushButton::clicked, this, [this] {
        if (ReportOptions().ShowHelp)
            ReportOptions().ShowHelp(helpContext_);
    });
}

QPrintPreviewWidget* TKV6PrintToPrinterOrPDFFileDialog::PreviewWidget() const
{
    // A printer, even one for the screen, loads the printing system's plug-in and its libraries:
    // the preview and its printer are made when the dialog first needs them, not at start.
    if (!PrintPreviewScrollBox) {
        // The cast lets const callers such as PreviewPageCount trigger the one-time construction.
        auto* self = const_cast<TKV6PrintToPrinterOrPDFFileDialog*>(this);
        // The form has to come first: BuildPreview puts its widget into PrintPreviewGroup and that
        // group's layout.
        self->MakeFormOnce();
        self->BuildPreview();
    }
    return PrintPreviewScrollBox;
}

void TKV6PrintToPrinterOrPDFFileDialog::BuildPreview()
{
    previewPrinter_ = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    PrintPreviewScrollBox = Named(new QPrintPreviewWidget(previewPrinter_.get(), PrintPreviewGroup), "PrintPreviewScrollBox");
    PrintPreviewScrollBox->setZoomMode(QPrintPreviewWidget::FitInView);
    PrintPreviewScrollBox->setMinimumSize(360, 420);
    // Routes the widget's events through eventFilter, which turns pages on the wheel.
    PrintPreviewScrollBox->installEventFilter(this);
    // Position 0 puts the preview above the page row, and the stretch of 1 gives it the spare
    // height. The cast holds because BuildForm gives this group a QVBoxLayout.
    static_cast<QVBoxLayout*>(PrintPreviewGroup->layout())->insertWidget(0, PrintPreviewScrollBox, 1);
    // Draws the whole report, whatever page range is chosen, so page numbers in the preview match
    // those of the report. The page count is read at each repaint and follows a regenerated
    // report.
    connect(PrintPreviewScrollBox, &QPrintPreviewWidget::paintRequested, this, [](QPrinter* printer) {
        RenderStreamToPagedDevice(*printer, 1, GetReportPageCount());
    });
}

// Switches the one dialog between printing and PDF. It needs the built form, and must run before
// the controls are enabled, because UpdatePrintDialogControlEnables reads the PDFMode stored here.
void TKV6PrintToPrinterOrPDFFileDialog::SetMode(bool pdf)
{
    ReportState().PDFMode = pdf;
    setWindowTitle(pdf ? QStringLiteral("Save to PDF File") : QStringLiteral("Print"));
    PrintButton->setText(pdf ? QStringLiteral("Save to PDF") : QStringLiteral("Print"));
    helpContext_ = pdf ? kPDFHelp : kPrintHelp;
    PrinterSetupButton->setVisible(!pdf);
    SelectedPrinterDisplayPanel->setVisible(!pdf);
    PrintRangeGroup->setTitle(pdf ? QStringLiteral(" Pages in PDF ") : QStringLiteral(" Pages to Print "));
    // In kiosk mode the report can still be looked at in the preview, but neither printed, saved
    // nor opened as a PDF.
    const bool kiosk = KioskMode();
    PrintButton->setEnabled(!kiosk);
    PreviewAsPDFButton->setEnabled(!kiosk);
}

// Every report starts from the whole trip: a range chosen for an earlier print or PDF belongs
// to that report, and carried over it would silently leave pages out of this one.
void TKV6PrintToPrinterOrPDFFileDialog::LoadRememberedChoices()
{
    TKV6ReportState& state = ReportState();
    // Every setter below could fire ControlsChanged, which would copy a half-loaded set of
    // controls into the shared state. The flag holds that back, and one call at the end publishes
    // the finished set.
    loading_ = true;
    // ShowPreviewPage is not held back by loading_, so this turns the preview back to page 1 if it
    // stood elsewhere. With the box already at 1 no signal comes.
    PrintPreviewPageSpin->setValue(1);
    state.PreviewPage = 1;
    state.RememberedRangeEnd = GetReportPageCount();
    PagesRangeStartSpin->setValue(1);
    PagesRangeEndSpin->setValue(GetReportPageCount());
    AllPagesRadio->setChecked(true);
    PrintCopiesSpin->setValue(state.RememberedCopies);
    CollateCheckbox->setChecked(state.RememberedCollate);
    loading_ = false;
    ControlsChanged();
}

// Called only after the dialog was accepted, so cancelling leaves the copies and collation offered
// next time as they were. The range choice is stored as 0 for the current page, 1 for all and 2
// for a page range.
void TKV6PrintToPrinterOrPDFFileDialog::RememberChoices()
{
    TKV6ReportState& state = ReportState();
    state.RememberedRangeStart = PagesRangeStartSpin->value();
    state.RememberedRangeEnd = PagesRangeEndSpin->value();
    state.RememberedRangeChoice = CurrentPageRadio->isChecked() ? 0 : AllPagesRadio->isChecked() ? 1 : 2;
    state.RememberedCopies = PrintCopiesSpin->value();
    state.RememberedCollate = CollateCheckbox->isChecked();
}

// The controls' state is kept even when the dialog is cancelled; only the dialog's own print,
// PDF and preview use its page choice.
void TKV6PrintToPrinterOrPDFFileDialog::ControlsChanged()
{
    if (loading_)
        return;
    TPrintControls& c = ReportState().Controls;
    c.Choice = CurrentPageRadio->isChecked()  ? PrintRangeChoice::CurrentPage
               : AllPagesRadio->isChecked()   ? PrintRangeChoice::AllPages
               : PagesRangeRadio->isChecked() ? PrintRangeChoice::Pages
                                              : PrintRangeChoice::None;
    c.RangeStart = PagesRangeStartSpin->value();
    c.RangeEnd = PagesRangeEndSpin->value();
    c.Copies = PrintCopiesSpin->value();
    c.Collate = CollateCheckbox->isChecked();
    UpdatePrintDialogControlEnables();
}

// Enables follow the mode and the current choices: with 2 copies set, collation is available when
// printing but not for a PDF, and with 1 copy it is never available.
void TKV6PrintToPrinterOrPDFFileDialog::UpdatePrintDialogControlEnables()
{
    const bool printing = !ReportState().PDFMode;
    PagesRangeStartSpin->setEnabled(PagesRangeRadio->isChecked());
    PagesRangeEndSpin->setEnabled(PagesRangeRadio->isChecked());
    PrintCopiesSpin->setEnabled(printing);
    CollateCheckbox->setEnabled(printing && PrintCopiesSpin->value() > 1);
    UpdateSelectedPrinterDisplay();
}

// An index outside the printer list, such as -1 or 5 with three printers, falls back to the
// system's default printer. The warning image depends on the count alone, so it stays hidden under
// a debugger when printers exist.
void TKV6PrintToPrinterOrPDFFileDialog::UpdateSelectedPrinterDisplay()
{
    const int count = GetPrintersCount();
    const int index = ReportState().PrinterIndex;
    QString name = QStringLiteral("None");
    if (RunningUnderDebugger())
        name = QStringLiteral("None (running under debugger)");
    else if (index >= 0 && index < count)
        name = QPrinterInfo::availablePrinterNames().at(index);
    else if (count > 0)
        name = QPrinterInfo::defaultPrinterName();
    SelectedPrinterLabel->setText(name);
    NoSelectedPrinterAlertImage->setVisible(count == 0);
}

// A range that ended at the last page still does when the options make the report longer: "to 3"
// of a report now four pages long would leave its new last page out unasked.
void TKV6PrintToPrinterOrPDFFileDialog::CheckPrintedPageControls()
{
    // An empty report counts as one page, which keeps the limits of the boxes and the clamp below
    // valid.
    const int count = std::max(1, GetReportPageCount());
    // Must be read before the maximum changes, as lowering it clamps the value. With 3 pages shown
    // before and 4 now, an end of 3 moves to 4, while an end of 2 stays at 2.
    const bool endAtLastPage = PagesRangeEndSpin->value() >= shownPageCount_;
    shownPageCount_ = count;
    TKV6ReportState& state = ReportState();
    state.PreviewPage = std::clamp(state.PreviewPage, 1, count);
    PrintPreviewPageSpin->setMaximum(count);
    PrintPreviewPageSpin->setValue(state.PreviewPage);
    PagesRangeStartSpin->setMaximum(count);
    PagesRangeEndSpin->setMaximum(count);
    if (endAtLastPage)
        PagesRangeEndSpin->setValue(count);
    // Also straightens a range entered backwards: pages 3 to 2 become 2 to 2.
    if (PagesRangeEndSpin->value() < PagesRangeStartSpin->value())
        PagesRangeStartSpin->setValue(PagesRangeEndSpin->value());
}

// Brings the page limits up to date, redraws, then returns to the remembered page. The order
// matters: CheckPrintedPageControls clamps PreviewPage first, so a report that shrank does not ask
// for a page beyond its end. An exception is recorded and reported as false, which keeps the
// dialog from opening.
bool TKV6PrintToPrinterOrPDFFileDialog::UpdatePrintPreview()
{
    MakeFormOnce();
    try {
        CheckPrintedPageControls();
        PreviewWidget()->updatePreview();
        PreviewWidget()->setCurrentPage(ReportState().PreviewPage);
        return true;
    } catch (const std::exception& error) {
        RecordException(QStringLiteral("UpdatePrintPreview"), QString::fromUtf8(error.what()));
    }
    return false;
}

int TKV6PrintToPrinterOrPDFFileDialog::PreviewPageCount() const { return PreviewWidget()->pageCount(); }

// Single entry point for page turns from the box, the keys and the wheel. Requests past either end
// are clamped, so going back from page 1 asks for 0 and stays on 1.
void TKV6PrintToPrinterOrPDFFileDialog::ShowPreviewPage(int page)
{
    const int count = std::max(1, GetReportPageCount());
    ReportState().PreviewPage = std::clamp(page, 1, count);
    // Setting the box calls this method again through valueChanged; the comparison ends that
    // recursion, since the second call finds the values equal.
    if (PrintPreviewPageSpin->value() != ReportState().PreviewPage)
        PrintPreviewPageSpin->setValue(ReportState().PreviewPage);
    PreviewWidget()->setCurrentPage(ReportState().PreviewPage);
}

// Positive enlarges, negative reduces, zero shows the whole page again.
void TKV6PrintToPrinterOrPDFFileDialog::ZoomPreview(int step)
{
    QPrintPreviewWidget* preview = PreviewWidget();
    if (step > 0)
        preview->zoomIn();
    else if (step < 0)
        preview->zoomOut();
    else
        preview->setZoomMode(QPrintPreviewWidget::FitInView);
}

// Sees only keys that the focused control did not use itself. Equal counts as plus because many
// keyboards have both on one key, and the rest goes to QDialog, which handles Enter and Escape.
void TKV6PrintToPrinterOrPDFFileDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageUp: ShowPreviewPage(ReportState().PreviewPage - 1); return;
    case Qt::Key_PageDown: ShowPreviewPage(ReportState().PreviewPage + 1); return;
    case Qt::Key_Plus:
    case Qt::Key_Equal: ZoomPreview(1); return;
    case Qt::Key_Minus: ZoomPreview(-1); return;
    case Qt::Key_Asterisk: ZoomPreview(0); return;
    default: QDialog::keyPressEvent(event);
    }
}

// The mouse wheel over the preview turns the pages.
bool TKV6PrintToPrinterOrPDFFileDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PrintPreviewScrollBox && event->type() == QEvent::Wheel) {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        // A positive delta, the wheel turned away from the user, goes back a page. A purely
        // horizontal movement has delta 0 and turns nothing, but is still consumed below so the
        // preview does not scroll by itself.
        if (delta != 0)
            ShowPreviewPage(ReportState().PreviewPage + (delta > 0 ? -1 : 1));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// window_ is set only while DoPrintToPrinterOrPDFDialog is running the dialog; otherwise just the
// printer name is refreshed. If the report cannot be generated, the preview is not redrawn.
void TKV6PrintToPrinterOrPDFFileDialog::RegenerateAfterChange()
{
    UpdateSelectedPrinterDisplay();
    if (window_ && GenerateChildReportImage(*window_))
        UpdatePrintPreview();
}

void TKV6PrintToPrinterOrPDFFileDialog::DoPrinterSetup()
{
    MakeFormOnce();
    try {
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog dialog(&printer, this);
        // The pages are this dialog's own choice; a second range here would be ignored.
        dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
        // The printer is kept as its position in the list of available names. A name not in that
        // list gives -1, which UpdateSelectedPrinterDisplay shows as the default printer.
        // Cancelling keeps the earlier index.
        if (dialog.exec() == QDialog::Accepted)
            ReportState().PrinterIndex =
                static_cast<int>(QPrinterInfo::availablePrinterNames().indexOf(printer.printerName()));
        RegenerateAfterChange();
    } catch (const std::exception& error) {
        RecordException(QStringLiteral("DoPrinterSetup"), QString::fromUtf8(error.what()));
    }
}

void TKV6PrintToPrinterOrPDFFileDialog::PreviewReportAsPDF()
{
    QDir().mkpath(GetPreviewFolder());
    // The file name is appended without a separator, so GetPreviewFolder has to end with one. An
    // empty result means no usable name was found and is treated like a failed rendering.
    const QString name = UniqueWritableFileName(GetPreviewFolder() + QStringLiteral("Preview.pdf"), kPreviewNameTries);
    if (name.isEmpty() || !RenderStreamToPDFFile(name, ReportPageSpan())) {
        ShowErrorDialog(QStringLiteral("Error creating PDF preview file"), kPreviewErrorHelp);
        return;
    }
    DoViewPDFFIleAsPDF(name);
}

// Needs window_, so it may run only between its setting and clearing in
// DoPrintToPrinterOrPDFDialog. Leaving the file dialog without a choice ends it quietly, with no
// entry in the event log; success and failure are both logged.
void TKV6PrintToPrinterOrPDFFileDialog::SavePDFFile()
{
    const TKV6LoggerDataSet& d = window_->DataSet();
    QString fileName = QStringLiteral("Kelvanorix Report.pdf");
    // fileName goes in as the suggested name and is used afterwards as the chosen one.
    if (!DoSavePDFFileDialogFromKV6LoggerDataSet(d, !GlobalSettings().Prompts.OverwritingPDFFiles, kPDFHelp, fileName))
        return;
    if (!RenderStreamToPDFFile(fileName, ReportPageSpan())) {
        ShowErrorDialog(QStringLiteral("Error printing to PDF file"), kPDFErrorHelp);
        EventLogError(QStringLiteral("Error saving PDF report to file: ") + ReportEventFields(fileName, d));
        return;
    }
    EventLogOK(QStringLiteral("PDF report saved to file: ") + ReportEventFields(fileName, d));
    if (GlobalSettings().Prompts.OpenPDFAfterSave)
        DoViewPDFFIleAsPDF(fileName);
}

// A print that sends nothing is told and kept in the event log, never passed over in silence.
void TKV6PrintToPrinterOrPDFFileDialog::PrintReport()
{
    if (PrintReportStream())
        return;
    const QString reason = ReportState().LastErrorText;
    ShowErrorDialogTwoTexts(QStringLiteral("Error printing report"), reason, kPrintHelp);
    // The printer is logged by the name shown in the dialog, so the entry matches what the user
    // saw.
    EventLogError(QStringLiteral("Error printing report: %1;Printer,%2;").arg(reason, SelectedPrinterLabel->text()) +
                  TripEventFields(window_->DataSet()));
}

// Carries one request from start to finish: set the mode, generate the report, fill the preview,
// load the choices, run the dialog, then print or save. A window without a data source is ignored,
// and a report that cannot be generated or previewed shows at most a message in the information
// panel instead of the dialog.
void TKV6PrintToPrinterOrPDFFileDialog::DoPrintToPrinterOrPDFDialog(IDataWindowView& window, bool pdf)
{
    MakeFormOnce();
    try {
        if (window.DataSet().DataSource == KV6DataSetSource::None)
            return;
        SetMode(pdf);
        if (!GenerateChildReportImage(window) || !UpdatePrintPreview()) {
            if (!ReportState().LastErrorText.isEmpty())
                Presenter().ShowInformationPanelMessage(ReportState().LastErrorText);
            return;
        }
        // Set only once the report exists. The buttons for options and printer setup work on this
        // window while exec() runs, and SavePDFFile and PrintReport read its data set afterwards.
        window_ = &window;
        // The preview update above has already set the page limits for this report; without that,
        // the end page could be cut to the length of an earlier, shorter one.
        LoadRememberedChoices();
        CheckPrintedPageControls();
        const int result = exec();
        if (result == QDialog::Accepted) {
            RememberChoices();
            if (pdf)
                SavePDFFile();
            else
                PrintReport();
        }
    } catch (const std::exception& error) {
        RecordException(QStringLiteral("DoPrintToPrinterOrPDFDialog"), QString::fromUtf8(error.what()));
        ShowErrorDialog(QStringLiteral("Error printing to PDF file"), kPDFErrorHelp);
    }
    // Reached after an exception as well, so no pointer to a window that may since have closed is
    // kept. The early returns come before window_ is set and need no clearing.
    window_ = nullptr;
}

// Without a constructed dialog the request is dropped without a message.
void DoPrintToPrinterOrPDFDialog(IDataWindowView& window, bool pdf)
{
    TKV6PrintToPrinterOrPDFFileDialog* dialog = TKV6PrintToPrinterOrPDFFileDialog::Instance();
    if (dialog)
        dialog->DoPrintToPrinterOrPDFDialog(window, pdf);
}

void DoPrintToPrinterDialog(IDataWindowView& window) { DoPrintToPrinterOrPDFDialog(window, false); }
void DoSaveToPDFFileDialog(IDataWindowView& window) { DoPrintToPrinterOrPDFDialog(window, true); }

// The result goes into the shared report state rather than to the caller; preview, printing and
// PDF output then draw from it without being given the window again.
bool GenerateChildReportImage(IDataWindowView& window)
{
    return GenerateFinalPrintImage(window.DataSet(), ReportContentOf(window));
}

void DoViewPDFFIleAsPDF(const QString& fileName)
{
    try {
        // An OpenDocument handler, when set, replaces the desktop's own way of opening files, and
        // its false result is reported just like a failure of the desktop. An exception is
        // recorded first and then shown with the same message.
        const auto& open = ReportOptions().OpenDocument;
        const bool opened = open ? open(fileName) : QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
        if (!opened)
            ShowErrorDialog(QStringLiteral("Unable to open PDF file"), kOpenErrorHelp);
    } catch (const std::exception& error) {
        RecordException(QStringLiteral("DoViewPDFFIleAsPDF"), QString::fromUtf8(error.what()));
        ShowErrorDialog(QStringLiteral("Unable to open PDF file"), kOpenErrorHelp);
    }
}

} // namespace kvw
