// The data window's life: new data (after a load or a logger read), caption and description,
// saving, and closing with the unsaved-changes question and the previous-files entry.

#include "datawindow/KV6ChildSaveCheck.h"
#include "datawindow/KV6DataWindowHost.h"
#include "datawindow/KV6DataWindowInfoTexts.h"
#include "datawindow/KV6DisplayLimitControls.h"
#include "datawindow/KV6InfoButtons.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildSelection.h"
#include "datawindow/KV6PreviousFilesListRoutines.h"
#include "datawindow/graph/KV6GraphTab.h"
#include "datafiles/KV6SaveDatafiles.h"
#include "datafiles/KV6SaveDatasetToKVXFile.h"
#include "foundation/AtomicFileSave.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "foundation/kwmessage.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggermodel/GeneralStatisticsPasses.h"
#include "settings/ProgramSettings.h"

#include <QCloseEvent>
#include <QDir>
#include <QMdiArea>

namespace kvw {

namespace {

constexpr int kSaveErrorHelpContext = 50620;
// One above the last tab number. It has to be tested before SetChildActiveTab is called, which
// would turn 4 into Values.
constexpr int kKeepCurrentTab = 4;

// Channels count from 1 and the arrays from 0, hence the channel - 1 in the accessors. The upper
// limit must agree with kAdHocChannels.
bool ValidAdHocChannel(int channel) { return channel >= 1 && channel <= 8; }

}  // namespace

void TKV6MDIChildDataForm::SetUpChildViewAfterLoad()
{
    // Spans the whole set-up, because several of the steps below refresh the views, the graph
    // included.
    const TKV6GraphTab::TPaintBatch batch(*graph_);
    // The selection comes before the zoom, which takes its value range and borders from the
    // displayed parameter.
    SetChildGraphParameterSelection(dataSet_.LoggingMode);
    CalculateGeneralStatisticsAllSamples(*this);
    // A file that keeps the span its window showed opens on that span; one without, or whose span
    // does not show the trip (an edited or damaged file), opens on the whole trip.
    const bool nativeFile =
        dataSet_.DataSource == KV6DataSetSource::File || dataSet_.DataSource == KV6DataSetSource::WebFile;
    if (nativeFile && dataSet_.HeldGraphSpanShowsTrip())
        FitChildGraphToSpan(HeldGraphSpanOf(dataSet_));
    else
        ZoomKV6MDIChildToAll();
    // Follows the choice of view, since it concerns the range the graph shows.
    CalculateGeneralStatisticsGraphRange(*this);
    // Setting the cursor to its own stored value is not idle: it sends a loaded position through
    // the cursor layer, which limits it to the samples present.
    SetChildCursorSample(dataSet_.CursorSample);
    // Setting the markers recalculates every statistic, the start-to-end and cold-chain ones
    // included: nothing changes their inputs afterwards, so they are not run a second time.
    SetChildStartAndEndSamples(dataSet_.StartSample, dataSet_.EndSample);
    const int tab = GlobalSettings().View.ViewHowAfterRead;
    if (tab != kKeepCurrentTab)
        SetChildActiveTab(tab);
    LoadChildDisplayLimitControls();
}

void TKV6MDIChildDataForm::SelectAllKV6MDIChildSamples()
{
    // Without samples this gives start 1 and end 0, a pair that stands until
    // SetChildStartAndEndSamples normalises it during the set-up.
    dataSet_.StartSample = 1;
    dataSet_.EndSample = dataSet_.SamplesLogged;
    SetUpChildViewAfterLoad();
}

void TKV6MDIChildDataForm::InitialiseChildMarkersAfterLoad()
{
    switch (dataSet_.DataSource) {
    case KV6DataSetSource::File:
    case KV6DataSetSource::WebFile: SetUpChildViewAfterLoad(); break;
    case KV6DataSetSource::LegacyFile:
    case KV6DataSetSource::WebLegacyFile: SelectAllKV6MDIChildSamples(); break;
    // Data from other sources keeps its markers and gets no set-up here.
    default: break;
    }
}

// Unlike SetUpChildViewAfterLoad, this sets no markers, tab or parameter selection. As no marker
// setter runs, the start-to-end and cold-chain statistics have to be calculated explicitly. The
// copy comes first because all that follows is derived from the data set.
void TKV6MDIChildDataForm::UpdateFromLoggerInterface(TKV6LoggerInterface& loggerInterface)
{
    loggerInterface.CopyLoggerInformationToDataSet(QStringLiteral("UpdateFromLoggerInterface"), dataSet_);
    const TKV6GraphTab::TPaintBatch batch(*graph_);
    CalculateGeneralStatisticsAllSamples(*this);
    ZoomKV6MDIChildToAll();
    CalculateGeneralStatisticsStartToEnd(*this);
    CalculateColdChainStatistics(*this);
    CalculateGeneralStatisticsGraphRange(*this);
    UpdateChildCaption();
    RefreshChildViews();
}

void TKV6MDIChildDataForm::ClearChildDataSet()
{
    dataSet_.Clear();
    RefreshChildViews();
}

void TKV6MDIChildDataForm::LoadChildDisplayLimitControls()
{
    limitControls_->LoadChildDisplayLimitControls();
}

void TKV6MDIChildDataForm::UpdateChildDisplayLimitControls()
{
    limitControls_->UpdateChildDisplayLimitControls();
}

void TKV6MDIChildDataForm::SetChildTemperatureUnits()
{
    limitControls_->SetChildTemperatureUnits();
}

void TKV6MDIChildDataForm::UpdateChildInfoButtons()
{
    // The graph and its hooks exist before BuildHeaderPanels creates the buttons, so a refresh
    // during construction could arrive while this is still null.
    if (infoButtons_ != nullptr)
        infoButtons_->UpdateChildInfoButtons();
}

QString TKV6MDIChildDataForm::GetChildCaptionText() const
{
    return kvw::GetChildCaptionText(dataSet_);
}

QString TKV6MDIChildDataForm::GetChildDescription() const
{
    return kvw::GetChildDescription(dataSet_, QDir::currentPath());
}

void TKV6MDIChildDataForm::UpdateChildCaption()
{
    setWindowTitle(GetChildCaptionText());
}

void TKV6MDIChildDataForm::KeepChildOnScreen()
{
    const QMdiArea* area = mdiArea();
    if (area == nullptr)
        return;
    // Only the corner is tested: in an area 1000 pixels wide and 700 high, a window at (950, 10)
    // stays although most of it is cut off, while one at (1000, 10) moves to the top left.
    if (!area->viewport()->rect().contains(pos()))
        move(0, 0);
}

bool TKV6MDIChildDataForm::SaveChildDataSetToFile(const QString& fileName, bool quiet)
{
    TKV6InterfaceResult result = KV6Result::OK;
    // Cleared first, so that the dialog cannot show the reason of an earlier failed save.
    ClearLastFileSaveFailure();
    SaveDatasetToKVXFile(dataSet_, fileName, result);
    if (result != KV6Result::OK) {
        const QString reason = LastFileSaveFailure();
        ShowErrorDialog(QStringLiteral("Unable to save file %1").arg(fileName) +
                            (reason.isEmpty() ? QString() : QStringLiteral("\r(%1)").arg(reason)),
                        kSaveErrorHelpContext);
        return false;
    }
    if (!quiet) {
        DataFileShell().AddToRecentFiles(dataSet_.DataFileID);
        UpdateChildCaption();
        RefreshChildViews();
    }
    return true;
}

bool TKV6MDIChildDataForm::SaveChildPDFReportToFile(const QString& fileName)
{
    const auto& render = DataWindowHost().RenderPDFReport;
    // A host that has set no renderer is treated like a failed report: the user gets the dialog
    // and the caller false.
    if (render && render(*this, fileName))
        return true;
    ShowErrorDialog(QStringLiteral("Unable to save PDF report file %1").arg(fileName), kSaveErrorHelpContext);
    return false;
}

bool TKV6MDIChildDataForm::AdHocValueValid(int channel) const
{
    return ValidAdHocChannel(channel) && adHocValueValid_.at(static_cast<std::size_t>(channel - 1));
}

double TKV6MDIChildDataForm::AdHocValue(int channel) const
{
    // A result of 0.0 can be a true reading or a channel out of range, so callers need
    // AdHocValueValid to tell them apart. Resetting the channel flags leaves the old numbers in
    // place, and they are still returned here.
    return ValidAdHocChannel(channel) ? adHocValue_.at(static_cast<std::size_t>(channel - 1)) : 0.0;
}

void TKV6MDIChildDataForm::SetAdHocValue(int channel, double value)
{
    if (!ValidAdHocChannel(channel))
        return;
    adHocValue_.at(static_cast<std::size_t>(channel - 1)) = value;
    adHocValueValid_.at(static_cast<std::size_t>(channel - 1)) = true;
}

void TKV6MDIChildDataForm::DiscardChild()
{
    // Set before close(), which runs closeEvent before it returns.
    discarded_ = true;
    close();
}

void TKV6MDIChildDataForm::closeEvent(QCloseEvent* event)
{
    if (!discarded_) {
        // The question comes before the list entry, so a cancelled close leaves the window open
        // and is not remembered.
        if (CheckIfKV6MDIChildNeedsSaving(*this) == ChildAnswer::Cancel) {
            event->ignore();
            return;
        }
        // A failure to remember the window is recorded and does not keep it from closing.
        try {
            RememberChildInPreviousFilesList(PreviousFilesList(), *this, NowUTC());
        } catch (const std::exception& e) {
            RecordException(QStringLiteral("FormClose"), QString::fromLocal8Bit(e.what()));
        }
    }
    QMdiSubWindow::closeEvent(event);
    // Taken from the event after the base class has handled it, so a refused close does not mark
    // the window as closed.
    closed_ = event->isAccepted();
}

}  // namespace kvw
