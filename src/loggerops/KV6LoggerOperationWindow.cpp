#include "loggerops/KV6LoggerOperationWindow.h"

#include "datawindow/KV6ChildSaveCheck.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "foundation/KVWTranslationRoutines.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggerops/KV6LoggerOperations.h"

#include <QPointer>

#include <optional>
#include <utility>
#include <vector>

namespace kvw {

namespace {

constexpr std::uint8_t kDigestNotCalculated = 10;

// The trip the chosen window held before the operation cleared it, put back when the operation
// ends without a result of its own: a failed or cancelled operation must not lose a read.
struct TTripBeforeOperation {
    QPointer<TKV6MDIChildDataForm> window;
    std::optional<TKV6LoggerDataSet> dataSet;
    bool saved = false;
    int tab = 0;
    std::uint8_t selection = 0;
};

TTripBeforeOperation& TripBeforeOperation()
{
    static TTripBeforeOperation trip;
    return trip;
}

TTripBeforeOperation TripOf(TKV6MDIChildDataForm& window)
{
    TTripBeforeOperation trip;
    // A trip, or the file it was just saved to when the user chose to save it first.
    const std::uint8_t source = window.DataSet().DataSource;
    if (source == KV6DataSetSource::None || source == KV6DataSetSource::Kernel)
        return trip;
    trip.window = &window;
    trip.dataSet = window.DataSet();
    trip.saved = window.DataSaved();
    trip.tab = window.GetChildActiveTab();
    trip.selection = window.GetChildGraphParameterSelection();
    return trip;
}

// The windows a logger operation may take that hold an unsaved trip, as they are before the
// unsaved-data question: a declined save marks the trip as saved.
std::vector<TTripBeforeOperation> UnsavedTrips()
{
    std::vector<TTripBeforeOperation> trips;
    for (TKV6MDIChildDataForm* window : KV6DataWindows())
        if (window->DataSet().DataSource == KV6DataSetSource::Logger)
            trips.push_back(TripOf(*window));
    return trips;
}

void RememberTripBeforeOperation(TKV6MDIChildDataForm& window, int answer, std::vector<TTripBeforeOperation>& unsaved)
{
    TTripBeforeOperation& trip = TripBeforeOperation();
    trip = TripOf(window);
    if (answer != ChildAnswer::No)
        return;
    for (TTripBeforeOperation& before : unsaved)
        if (before.window == &window)
            trip = std::move(before);
}

void ClearWindowForLogger(TKV6MDIChildDataForm& window)
{
    window.ClearChildDataSet();
    window.DataSet().Comments.clear();
    window.DataSet().ClearModifiedFlags();
}

}  // namespace

bool GetKV6MDIChildForLoggerOperation(const QString& caller, TKV6MDIChildDataForm*& window,
                                      const std::optional<TLoggerIdentity>& expected)
{
    int answer = ChildAnswer::SavedAs;
    std::vector<TTripBeforeOperation> unsaved = UnsavedTrips();
    window = GetOrCreateLoggerMDIChild(answer);
    if (!window || answer == ChildAnswer::Cancel)
        return false;
    RememberTripBeforeOperation(*window, answer, unsaved);
    window->ClearChildDataSet();
    if (window->isMinimized())
        window->showNormal();
    TKV6LoggerInterface* facade = LoggerOperationsInterface();
    const bool found = CheckForLoggerAndLeaveOpenOK(caller, expected);
    if (found) {
        LogOperationStep(caller, QStringLiteral("GetKV6MDIChildForLoggerOperation"), QStringLiteral("MDI child found"));
        window->DataSet().DataSource = KV6DataSetSource::Kernel;
        window->DataSet().DigestStatus = kDigestNotCalculated;
        window->ResetKV6MDIChildChannelFlags();
        // The logger's logging mode: the data set takes it over just below.
        window->SetChildGraphParameterSelection(facade->GetLoggingMode());
    }
    if (facade)
        window->UpdateFromLoggerInterface(*facade);
    window->LoadChildDisplayLimitControls();
    return found;
}

void KeepLoggerOperationWindow()
{
    TripBeforeOperation() = {};
}

void RestoreLoggerOperationWindowUnlessKept()
{
    TTripBeforeOperation trip = std::exchange(TripBeforeOperation(), {});
    if (!trip.dataSet || trip.window.isNull() || trip.window->IsClosed())
        return;
    TKV6MDIChildDataForm& window = *trip.window;
    window.DataSet() = std::move(*trip.dataSet);
    window.SetDataSaved(trip.saved);
    window.SetChildGraphParameterSelection(trip.selection);
    window.ZoomKV6MDIChildToAll();
    window.SetChildCursorSample(window.DataSet().CursorSample);
    window.SetChildStartAndEndSamples(window.DataSet().StartSample, window.DataSet().EndSample);
    window.LoadChildDisplayLimitControls();
    window.SetChildActiveTab(trip.tab);
    window.UpdateChildCaption();
    window.RefreshChildViews();
}

void LoadKernelInformationIntoChild(TKV6MDIChildDataForm& window, bool quiet)
{
    if (!quiet)
        ShowLoggerOperationProgress(Translate(QStringLiteral("Reading logger information ...")));
    ClearWindowForLogger(window);
    TKV6LoggerInterface* facade = LoggerOperationsInterface();
    if (!facade)
        return;
    facade->ReadKernelInformation();
    if (facade->LastResultCode() == KV6Result::OK)
        ShowKernelInformationInChild(window);
}

void ShowKernelInformationInChild(TKV6MDIChildDataForm& window)
{
    TKV6LoggerInterface* facade = LoggerOperationsInterface();
    if (!facade)
        return;
    ClearWindowForLogger(window);
    window.UpdateFromLoggerInterface(*facade);
    window.DataSet().DataSource = KV6DataSetSource::Kernel;
    window.UpdateChildCaption();  // named while the data set still had no source
    window.LoadChildDisplayLimitControls();
    window.RefreshChildViews();
}

void ShowLoggerStateNotKnownInChild(TKV6MDIChildDataForm& window)
{
    // A trip read before is a record of its own and keeps what it recorded.
    if (window.DataSet().DataSource != KV6DataSetSource::Kernel)
        return;
    window.DataSet().LoggerMode = KV6LoggerMode::Unknown;
    window.RefreshChildViews();
}

void ShowLoggerProgrammingNotKnownInChild(TKV6MDIChildDataForm& window)
{
    if (window.DataSet().DataSource != KV6DataSetSource::Kernel)
        return;
    // An Orvo given a start time is started by the write: its state is no more known than the rest.
    window.DataSet().ProgrammingNotKnown = true;
    window.DataSet().LoggerMode = KV6LoggerMode::Unknown;
    window.RefreshChildViews();
}

void FinishLoggerDataRead(TKV6MDIChildDataForm& window)
{
    TKV6LoggerInterface* facade = LoggerOperationsInterface();
    if (!facade || facade->LastResultCode() != KV6Result::OK)
        return;
    window.UpdateFromLoggerInterface(*facade);
    // The interface's copy has stamped versions, file format revision and who read it where.
    TKV6LoggerDataSet& dataSet = window.DataSet();
    dataSet.DataSource = KV6DataSetSource::Logger;
    dataSet.DigestStatus = kDigestNotCalculated;
    window.SetDataSaved(false);
    dataSet.Comments.clear();
    dataSet.ClearModifiedFlags();
    window.SelectAllKV6MDIChildSamples();
    window.RefreshChildViews();
}

}  // namespace kvw
