/*
 * Finds, creates, activates and updates the data windows in the host's MDI area, and guards
 * commands that need one. No list is kept here: lookups over the windows read the area's stacking
 * order afresh through KV6MDIChildren, and AsDataWindow filters out what is not an open data
 * window. The file finders return positions in the unfiltered child list, which
 * ActivateKV6MDIChild takes back, so a position holds only while the stacking order stays the
 * same. The guards build on one another, from data to tab, and stop at the first failure, so the
 * user gets one message at most.
 */
#include "datawindow/KV6MDIChildManagement.h"

#include "datawindow/KV6ChildSaveCheck.h"
#include "datawindow/KV6DataWindowHost.h"
#include "datawindow/KV6MDIChildForm.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/kwmessage.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggermodel/GeneralStatisticsPasses.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>

#include <algorithm>
#include <functional>

namespace kvw {

namespace src = KV6DataSetSource;

namespace {

constexpr std::uint8_t kLoggerModeLogging = 3;
constexpr std::uint8_t kLoggerModeStopped = 4;

// Null stands for a null child, a child of another type and a data window already closed, so
// callers need a single test.
TKV6MDIChildDataForm* AsDataWindow(QMdiSubWindow* child)
{
    auto* window = dynamic_cast<TKV6MDIChildDataForm*>(child);
    return (window != nullptr && !window->IsClosed()) ? window : nullptr;
}

bool HoldsData(const TKV6MDIChildDataForm& window)
{
    // Depends on the numeric order of the source codes: a new code placed between these two would
    // count as holding data.
    const std::uint8_t source = window.DataSet().DataSource;
    return source >= src::Logger && source <= src::WebLegacyFile;
}

void Refuse(const QString& text)
{
    ShowInformationPanelMessage(Translate(text));
}

// Resolves symbolic links, so a link and its target compare equal. The canonical path is empty for
// a file that does not exist, and the absolute path then stands in, so that two missing files do
// not match each other as empty strings.
QString CanonicalName(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

int FindChild(const std::function<bool(const TKV6LoggerDataSet&)>& matches)
{
    // Searches the full child list and not KV6DataWindows, because the index must count the other
    // children too.
    const std::vector<QMdiSubWindow*> children = KV6MDIChildren();
    for (std::size_t i = 0; i < children.size(); ++i) {
        const TKV6MDIChildDataForm* window = AsDataWindow(children[i]);
        if (window != nullptr && matches(window->DataSet()))
            return static_cast<int>(i);
    }
    return -1;
}

void BringToFront(TKV6MDIChildDataForm& window)
{
    // Restoring comes first, so that the on-screen check works on the window's normal geometry and
    // not on its minimised one.
    if (window.isMinimized())
        window.showNormal();
    window.KeepChildOnScreen();
    window.raise();
    if (QMdiArea* area = window.mdiArea())
        area->setActiveSubWindow(&window);
}

}  // namespace

std::vector<QMdiSubWindow*> KV6MDIChildren()
{
    const QMdiArea* area = DataWindowHost().MDIArea;
    if (area == nullptr)
        return {};
    // Qt lists the topmost window last in stacking order, hence the reversal.
    QList<QMdiSubWindow*> list = area->subWindowList(QMdiArea::StackingOrder);
    std::reverse(list.begin(), list.end());
    return {list.begin(), list.end()};
}

std::vector<TKV6MDIChildDataForm*> KV6DataWindows()
{
    std::vector<TKV6MDIChildDataForm*> windows;
    for (QMdiSubWindow* child : KV6MDIChildren())
        if (TKV6MDIChildDataForm* window = AsDataWindow(child))
            windows.push_back(window);
    return windows;
}

TKV6MDIChildDataForm* CreateKV6MDIChildDataForm()
{
    QMdiArea* area = DataWindowHost().MDIArea;
    if (area == nullptr)
        return nullptr;
    auto* window = new TKV6MDIChildDataForm;
    // The area becomes the window's parent and owns it from here on; callers only borrow the
    // pointer.
    area->addSubWindow(window);
    // The frame's own close keys (Ctrl+F4 among them) would make the main window's Close File
    // ambiguous, and then neither runs; Close File asks about unsaved data as well.
    if (QMenu* menu = window->systemMenu())
        for (QAction* action : menu->actions())
            action->setShortcuts({});
    window->show();
    area->setActiveSubWindow(window);
    return window;
}

// Takes the topmost window that is empty, live or an earlier logger read, and creates one only if
// there is none. The window comes to the front even when the answer is Cancel, so the caller must
// test answer as well as the pointer, which is null without an area.
TKV6MDIChildDataForm* GetOrCreateLoggerMDIChild(int& answer)
{
    answer = ChildAnswer::SavedAs;
    TKV6MDIChildDataForm* taken = nullptr;
    for (TKV6MDIChildDataForm* window : KV6DataWindows()) {
        const std::uint8_t source = window->DataSet().DataSource;
        if (source == src::None || source == src::Kernel) {
            taken = window;
            break;
        }
        // Only a logger read can hold samples that the new operation would overwrite, so only this
        // case asks.
        if (source == src::Logger) {
            answer = CheckIfKV6MDIChildNeedsSaving(*window);
            taken = window;
            break;
        }
    }
    if (taken == nullptr)
        taken = CreateKV6MDIChildDataForm();
    if (taken != nullptr)
        BringToFront(*taken);
    return taken;
}

TKV6MDIChildDataForm* FindLiveLoggerKV6MDIChild()
{
    for (TKV6MDIChildDataForm* window : KV6DataWindows())
        if (window->DataSet().DataSource == src::Kernel)
            return window;
    return nullptr;
}

TKV6MDIChildDataForm* GetActiveKV6MDIChild()
{
    const QMdiArea* area = DataWindowHost().MDIArea;
    if (area == nullptr || area->subWindowList().isEmpty())
        return nullptr;
    // The current child stays known while another application has the focus.
    QMdiSubWindow* active = area->activeSubWindow();
    // If the active child is not a data window the result is null; no data window behind it is
    // taken instead.
    return AsDataWindow(active != nullptr ? active : area->currentSubWindow());
}

bool KV6MDIChildIsActive() { return GetActiveKV6MDIChild() != nullptr; }

bool HasActiveKV6MDIChild() { return KV6MDIChildIsActive(); }

bool ActiveKV6MDIChildHasData()
{
    const TKV6MDIChildDataForm* window = GetActiveKV6MDIChild();
    return window != nullptr && HoldsData(*window);
}

bool ActiveKV6MDIChildShowsGraph()
{
    const TKV6MDIChildDataForm* window = GetActiveKV6MDIChild();
    return window != nullptr && HoldsData(*window) && window->GetChildActiveTab() == ChildTab::Graph;
}

int FindKV6MDIChildForLocalFile(const QString& fileName)
{
    const QString name = CanonicalName(fileName);
    return FindChild([&name](const TKV6LoggerDataSet& d) {
        // The source test keeps out logger reads and web files, whatever their DataFileID holds.
        // The stored name is made canonical too, so both sides compare in the same form.
        return (d.DataSource == src::File || d.DataSource == src::LegacyFile) && CanonicalName(d.DataFileID) == name;
    });
}

int FindKV6MDIChildForWebFile(const QString& webPath)
{
    return FindChild([&webPath](const TKV6LoggerDataSet& d) {
        return (d.DataSource == src::WebFile || d.DataSource == src::WebLegacyFile) &&
               d.DataWebFileID.compare(webPath, Qt::CaseInsensitive) == 0;
    });
}

void ActivateKV6MDIChild(int index)
{
    const std::vector<QMdiSubWindow*> children = KV6MDIChildren();
    // A finder's -1 is ignored here, as is an index past the end.
    if (index < 0 || index >= static_cast<int>(children.size()))
        return;
    if (TKV6MDIChildDataForm* window = AsDataWindow(children.at(static_cast<std::size_t>(index))))
        BringToFront(*window);
}

std::uint8_t GetChildDisplayedParameter(const TKV6MDIChildDataForm& window)
{
    return window.GetChildDisplayedParameter();
}

bool RequireActiveKV6MDIChildOK()
{
    if (KV6MDIChildIsActive())
        return true;
    Refuse(QStringLiteral("No logger data window is open."));
    return false;
}

// The data guard that both tab guards call first, so an empty window is told about its missing
// data and not about its tab.
bool RequireChildDataOK(const TKV6MDIChildDataForm& window)
{
    if (HoldsData(window))
        return true;
    const TKV6LoggerDataSet& d = window.DataSet();
    // For a live window the logger's mode picks the message: mode 3 or 4 tells the user to read
    // the samples, while another mode, such as 2, reports that the logger has none.
    if (d.DataSource == src::Kernel && (d.LoggerMode == kLoggerModeLogging || d.LoggerMode == kLoggerModeStopped))
        Refuse(QStringLiteral("No data is loaded.  Read the samples from the logger."));
    else if (d.DataSource == src::Kernel)
        Refuse(QStringLiteral("This logger contains no samples."));
    else
        Refuse(QStringLiteral("No data is loaded.  Read the samples from a logger or open a data file."));
    return false;
}

bool RequireChildGraphTabOK(const TKV6MDIChildDataForm& window)
{
    if (!RequireChildDataOK(window))
        return false;
    if (window.GetChildActiveTab() == ChildTab::Graph)
        return true;
    Refuse(QStringLiteral("Select the graph tab to use this function"));
    return false;
}

bool RequireChildGraphOrValuesTabOK(const TKV6MDIChildDataForm& window)
{
    if (!RequireChildDataOK(window))
        return false;
    const int tab = window.GetChildActiveTab();
    if (tab == ChildTab::Graph || tab == ChildTab::Values)
        return true;
    Refuse(QStringLiteral("Select the graph or values tab to use this function"));
    return false;
}

bool RequireActiveKV6MDIChildDataOK()
{
    const TKV6MDIChildDataForm* window = GetActiveKV6MDIChild();
    return window != nullptr && RequireChildDataOK(*window);
}

bool RequireActiveKV6MDIChildGraphTabOK()
{
    const TKV6MDIChildDataForm* window = GetActiveKV6MDIChild();
    return window != nullptr && RequireChildGraphTabOK(*window);
}

bool RequireActiveKV6MDIChildGraphOrValuesTabOK()
{
    const TKV6MDIChildDataForm* window = GetActiveKV6MDIChild();
    return window != nullptr && RequireChildGraphOrValuesTabOK(*window);
}

void UpdateAnyLoggerKV6MDIChildForm(TKV6LoggerInterface& loggerInterface)
{
    TKV6MDIChildDataForm* window = FindLiveLoggerKV6MDIChild();
    if (window == nullptr)
        return;
    // The order matters: the statistics are worked out from the data just copied in, and the views
    // are refreshed last to show both.
    loggerInterface.CopyLoggerInformationToDataSet(QStringLiteral("UpdateAnyLoggerKV6MDIChildForm"),
                                                   window->DataSet());
    CalculateAllStatistics(*window);
    window->RefreshChildViews();
}

void RefreshAllKV6MDIChildren()
{
    for (TKV6MDIChildDataForm* window : KV6DataWindows())
        window->RefreshChildViews();
}

void RecalculateAllKV6MDIChildStatistics()
{
    for (TKV6MDIChildDataForm* window : KV6DataWindows())
        CalculateAllStatistics(*window);
}

void SetAllKV6MDIChildTemperatureUnits()
{
    for (TKV6MDIChildDataForm* window : KV6DataWindows())
        window->SetChildTemperatureUnits();
}

void SetAllWindowsStartAndEndFromChild(const TKV6MDIChildDataForm& window)
{
    const TKV6LoggerDataSet& source = window.DataSet();
    // Times are carried over and not sample indexes, since the same index can mean another time in
    // another data set. With a start marker at 10:00, each other window gets its own sample
    // nearest 10:00.
    const TDateTime start = source.StartSampleTime();
    const TDateTime end = source.EndSampleTime();
    for (TKV6MDIChildDataForm* other : KV6DataWindows()) {
        if (other == &window)
            continue;
        const TKV6LoggerDataSet& d = other->DataSet();
        other->SetChildStartAndEndSamples(d.NearestSampleAtTime(start), d.NearestSampleAtTime(end));
    }
}

void CloseAllKV6MDIChildren()
{
    // The loop runs over a copied list, so closing windows does not disturb it. The result of
    // close is not checked: a window that stays open does not stop the rest from being closed.
    for (TKV6MDIChildDataForm* window : KV6DataWindows())
        window->close();
}

}  // namespace kvw
