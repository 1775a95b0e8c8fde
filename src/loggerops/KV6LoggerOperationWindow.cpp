#include "loggerops/KV6LoggerOperationWindow.h"

#include "datawindow/KV6ChildSaveCheck.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "foundation/KVWTranslationRoutines.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggerops/KV6LoggerOperations.h"

namespace kvw {

namespace {

constexpr std::uint8_t kDigestNotCalculated = 10;

void ClearWindowForLogger(TKV6MDIChildDataForm& window)
{
    window.ClearChildDataSet();
    window.DataSet().Comments.clear();
    window.DataSet().ClearModifiedFlags();
}

}  // namespace

bool GetKV6MDIChildForLoggerOperation(const QString& caller, TKV6MDIChildDataForm*& window)
{
    int answer = ChildAnswer::SavedAs;
    window = GetOrCreateLoggerMDIChild(answer);
    if (!window || answer == ChildAnswer::Cancel)
        return false;
    window->ClearChildDataSet();
    if (window->isMinimized())
        window->showNormal();
    TKV6LoggerInterface* facade = LoggerOperationsInterface();
    const bool found = CheckForLoggerAndLeaveOpenOK(caller);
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

void LoadKernelInformationIntoChild(TKV6MDIChildDataForm& window, bool quiet)
{
    if (!quiet)
        ShowLoggerOperationProgress(Translate(QStringLiteral("Reading logger information ...")));
    ClearWindowForLogger(window);
    TKV6LoggerInterface* facade = LoggerOperationsInterface();
    if (!facade)
        return;
    facade->ReadKernelInformation();
    if (facade->LastResultCode() != KV6Result::OK)
        return;
    window.UpdateFromLoggerInterface(*facade);
    window.DataSet().DataSource = KV6DataSetSource::Kernel;
    window.UpdateChildCaption();  // named while the data set still had no source
    window.LoadChildDisplayLimitControls();
    window.RefreshChildViews();
}

void FinishLoggerDataRead(TKV6MDIChildDataForm& window)
{
    TKV6LoggerInterface* facade = LoggerOperationsInterface();
    if (!facade)
        return;
    window.UpdateFromLoggerInterface(*facade);
    if (facade->LastResultCode() != KV6Result::OK)
        return;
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
