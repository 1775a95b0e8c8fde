#pragma once

// Finding, creating and guarding the data windows among the main window's MDI children. The
// children are taken in the main window's order: index 0 is the topmost, that is the active one;
// children that are not data windows are skipped everywhere. A guard that refuses tells the user
// why in the information panel and returns false; the command then does nothing.

#include <QString>

#include <cstdint>
#include <vector>

class QMdiSubWindow;

namespace kvw {

class TKV6LoggerInterface;
class TKV6MDIChildDataForm;

// All MDI children, topmost first (empty without a host area).
std::vector<QMdiSubWindow*> KV6MDIChildren();
// The data windows among them, in the same order.
std::vector<TKV6MDIChildDataForm*> KV6DataWindows();

// A new empty data window in the host's area, shown at once; none without an area.
TKV6MDIChildDataForm* CreateKV6MDIChildDataForm();
// The window a logger operation fills (empty, live summary or earlier logger read; never a file),
// brought to the front. answer is the unsaved-changes answer of a reused logger read, else 1;
// the caller abandons the operation on 2 (Cancel).
TKV6MDIChildDataForm* GetOrCreateLoggerMDIChild(int& answer);
TKV6MDIChildDataForm* FindLiveLoggerKV6MDIChild();

TKV6MDIChildDataForm* GetActiveKV6MDIChild();
bool KV6MDIChildIsActive();
bool HasActiveKV6MDIChild();
bool ActiveKV6MDIChildHasData();
bool ActiveKV6MDIChildShowsGraph();

// Index among the MDI children of the first data window showing the file, else -1. Linux file
// names differ by case, so names are compared exactly after making them absolute.
int FindKV6MDIChildForLocalFile(const QString& fileName);
int FindKV6MDIChildForWebFile(const QString& webPath);
// Restores a minimised data window, keeps it on screen and brings it to the front.
void ActivateKV6MDIChild(int index);

// The channels a window shows: 1..5 in the codes of LoggingMode.
std::uint8_t GetChildDisplayedParameter(const TKV6MDIChildDataForm& window);

// Guards; the "Active" forms return false without a message when no data window is active.
bool RequireActiveKV6MDIChildOK();
bool RequireChildDataOK(const TKV6MDIChildDataForm& window);
bool RequireChildGraphTabOK(const TKV6MDIChildDataForm& window);
bool RequireChildGraphOrValuesTabOK(const TKV6MDIChildDataForm& window);
bool RequireActiveKV6MDIChildDataOK();
bool RequireActiveKV6MDIChildGraphTabOK();
bool RequireActiveKV6MDIChildGraphOrValuesTabOK();

// Updates over all data windows.
void UpdateAnyLoggerKV6MDIChildForm(TKV6LoggerInterface& loggerInterface);
void RefreshAllKV6MDIChildren();
void RecalculateAllKV6MDIChildStatistics();
void SetAllKV6MDIChildTemperatureUnits();
// Sets the markers of every other data window to the samples nearest this window's start and end times.
void SetAllWindowsStartAndEndFromChild(const TKV6MDIChildDataForm& window);

// Closes every data window, each asking about its unsaved changes.
void CloseAllKV6MDIChildren();

}  // namespace kvw
