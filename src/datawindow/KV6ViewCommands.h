#pragma once

// The view commands the main window's menus, toolbars and keys and a data window's own context
// menu share: go to a sample, a marker, the minimum or maximum; set the start and end markers;
// zoom and the zoom presets; copy the selected values to the clipboard or an Excel file. Each
// works on the active data window and starts with its guard, which tells the user why it refuses.

#include <QString>

#include <cstdint>

namespace kvw {

class TKV6LoggerDataSet;
class TKV6MDIChildDataForm;

void DoSetStartSample();
void DoSetEndSample();
void DoSelectAllSamples();
void DoCopyValuesToClipboard();
void DoCopyToExcel();

// Lines of samples StartSample..EndSample of the shown channels: the data-set time when
// includeDate, then "%1.2f" per channel (temperatures in the display unit), tab-separated, CR LF.
QString CopyValuesText(const TKV6LoggerDataSet& dataSet, std::uint8_t displayedParameter, bool includeDate);

// placement 0, 1, 2 puts an out-of-view value at a quarter, half or three quarters of the graph
// height from the top; other values leave the vertical view alone.
void GoToChildSample(TKV6MDIChildDataForm& window, int placement, int channel, std::int32_t n);
// The channel by the displayed parameter; two-channel views alternate on repeated calls.
void GoToSampleInChild(TKV6MDIChildDataForm& window, std::int32_t n);
void GoToSampleInActiveChild(std::int32_t n);
void DoGoToMinimum();
void DoGoToMaximum();
void DoFindTrace();
void DoGoToFirstSample();
void DoGoToLastSample();
void DoGoToStartSample();
void DoGoToEndSample();
void DoGoToNextMarker();
void DoGoToPreviousMarker();
// The marker sample after or before a sample; -1 when there is none.
std::int32_t NextMarkerSample(const TKV6LoggerDataSet& dataSet, std::int32_t after);
std::int32_t PreviousMarkerSample(const TKV6LoggerDataSet& dataSet, std::int32_t before);

void DoZoomChildToAll(TKV6MDIChildDataForm& window);
void ZoomActiveKV6MDIChildToAll();
void DoZoomInX();
void DoZoomOutX();
void DoZoomInY();
void DoZoomOutY();
void DoZoomBetweenStartAndEndSamples();
// With neither preset enabled: "Preset X or Y not enabled in options" and nothing else. Presets
// that hold no sample of a window's trip leave its graph as it was and are told.
void ZoomChildToPresets(TKV6MDIChildDataForm& window);
void ZoomActiveKV6MDIChildToPresets();
void DoAssignZoomPresets();
void DoZoomAllWindowsToPresets();
void DoZoomAllWindowsToThisOne();

// Buttons of a factory tool; they do nothing.
bool DoClearFactoryConfigOK();
bool DoSetFactoryConfigOK();

}  // namespace kvw
