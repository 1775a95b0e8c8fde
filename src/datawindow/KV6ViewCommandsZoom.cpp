// The zoom commands and the zoom presets of the view commands.

#include "datawindow/KV6GraphViewGeometry.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "datawindow/KV6ViewCommands.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/kwmessage.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "settings/ProgramSettings.h"

namespace kvw {

namespace {

// Zooming out uses the reciprocal, so one step in and one step out restore the scale unless the
// window limited either of them.
constexpr double kZoomFactor = 1.5;

// Yields null when no data window is active or its guard refuses, so a caller must test the result
// before touching the window. The guard is not called for a null window.
TKV6MDIChildDataForm* ActiveOnGraph()
{
    TKV6MDIChildDataForm* window = GetActiveKV6MDIChild();
    return (window != nullptr && RequireChildGraphTabOK(*window)) ? window : nullptr;
}

// Horizontal zoom about the cursor: the cursor keeps its place on the screen.
void ZoomX(double factor)
{
    // The guard comes first because the steps below read the data set through the window.
    TKV6MDIChildDataForm* window = ActiveOnGraph();
    if (window == nullptr)
        return;
    const TKV6LoggerDataSet& d = window->DataSet();
    const TDateTime cursor = d.SampleTime(d.CursorSample);
    // Kept before the setter runs, because d refers to the window's own data set and shows the new
    // scale afterwards.
    const double before = d.GraphPixelsPerDay;
    window->SetChildGraphPixelsPerDay(before * factor);
    // The left edge follows the scale actually taken, so a clamped zoom keeps the cursor in place too.
    const double applied = d.GraphPixelsPerDay / before;
    // With the cursor at day 10, the left edge at day 4 and an applied factor of 1.5, the new edge
    // is 10 - 6 / 1.5 = day 6. The cursor is then 4 days from the edge at 1.5 times the scale, the
    // same distance in pixels as before.
    window->SetChildGraphLDSDateTimeAtLeft(cursor - (cursor - d.GraphLDSDateTimeAtLeft) / applied);
    window->RefreshChildViews();
}

// Vertical zoom about the centre value.
void ZoomY(double factor)
{
    TKV6MDIChildDataForm* window = ActiveOnGraph();
    if (window == nullptr)
        return;
    // The centre is taken before the scale changes, since the new scale would give another value
    // there.
    const double centre = GraphValueAtCentre(window->DataSet());
    window->SetChildGraphPixelsPerLoggedValue(window->DataSet().GraphPixelsPerLoggedValue * factor);
    CentreChildGraphOnValue(*window, centre);
    window->RefreshChildViews();
}

// One enabled axis is enough. The message appears only when both are off, and the caller then has
// to stop.
bool PresetsEnabledOrTold()
{
    const GraphDisplaySettings& presets = GlobalSettings().GraphDisplay;
    if (presets.PresetZoomXEnable || presets.PresetZoomYEnable)
        return true;
    ShowInformationPanelMessage(Translate(QStringLiteral("Preset X or Y not enabled in options")));
    return false;
}

}  // namespace

void DoZoomChildToAll(TKV6MDIChildDataForm& window)
{
    if (!RequireChildGraphTabOK(window))
        return;
    window.ZoomKV6MDIChildToAll();
    window.RefreshChildViews();
}

void ZoomActiveKV6MDIChildToAll()
{
    // The guard runs here and again in DoZoomChildToAll, which needs its own because it can also
    // be called with a window directly.
    if (TKV6MDIChildDataForm* window = ActiveOnGraph())
        DoZoomChildToAll(*window);
}

void DoZoomInX() { ZoomX(kZoomFactor); }
void DoZoomOutX() { ZoomX(1.0 / kZoomFactor); }
void DoZoomInY() { ZoomY(kZoomFactor); }
void DoZoomOutY() { ZoomY(1.0 / kZoomFactor); }

void DoZoomBetweenStartAndEndSamples()
{
    TKV6MDIChildDataForm* window = ActiveOnGraph();
    if (window == nullptr)
        return;
    const TKV6LoggerDataSet& d = window->DataSet();
    const TDateTime start = d.SampleTime(d.StartSample);
    const TDateTime end = d.SampleTime(d.EndSample);
    // The left edge is placed before the right one, and the final centring puts the midpoint of
    // the two samples in the middle of the graph.
    window->SetChildGraphLDSDateTimeAtLeft(start);
    SetChildGraphTimeAtRight(*window, end);
    CentreChildGraphOnTime(*window, (start + end) / 2);
    window->RefreshChildViews();
}

// The axes are handled independently: one whose preset is off keeps its present scale and
// position. The refresh comes last, after both are set.
void ZoomChildToPresets(TKV6MDIChildDataForm& window)
{
    if (!PresetsEnabledOrTold())
        return;
    const GraphDisplaySettings& presets = GlobalSettings().GraphDisplay;
    if (presets.PresetZoomXEnable) {
        window.SetChildGraphLDSDateTimeAtLeft(presets.PresetZoomStartDate);
        SetChildGraphTimeAtRight(window, presets.PresetZoomEndDate);
        CentreChildGraphOnTime(window, (presets.PresetZoomStartDate + presets.PresetZoomEndDate) / 2);
    }
    // Same order as for time: first edge, opposite edge, then the midpoint. Presets of 10 and 2
    // centre the graph on 6.
    if (presets.PresetZoomYEnable) {
        window.SetChildGraphValueAtTop(presets.PresetZoomUpperTemperature);
        SetChildGraphValueAtBottom(window, presets.PresetZoomLowerTemperature);
        CentreChildGraphOnValue(window, (presets.PresetZoomUpperTemperature + presets.PresetZoomLowerTemperature) / 2);
    }
    window.RefreshChildViews();
}

void ZoomActiveKV6MDIChildToPresets()
{
    if (TKV6MDIChildDataForm* window = ActiveOnGraph())
        ZoomChildToPresets(*window);
}

// Takes over the four edges of the active graph but leaves the two enable flags as they are, so an
// axis that is off stays off.
void DoAssignZoomPresets()
{
    TKV6MDIChildDataForm* window = ActiveOnGraph();
    if (window == nullptr)
        return;
    const TKV6LoggerDataSet& d = window->DataSet();
    GraphDisplaySettings& presets = GlobalSettings().GraphDisplay;
    presets.PresetZoomStartDate = d.GraphLDSDateTimeAtLeft;
    presets.PresetZoomEndDate = d.GraphRightEdgeTime();
    presets.PresetZoomUpperTemperature = d.GraphLoggedValueAtTop;
    presets.PresetZoomLowerTemperature = d.GraphBottomValue();
}

void DoZoomAllWindowsToPresets()
{
    // Told once for all windows, not once per window.
    if (!PresetsEnabledOrTold())
        return;
    for (TKV6MDIChildDataForm* window : KV6DataWindows())
        ZoomChildToPresets(*window);
}

void DoZoomAllWindowsToThisOne()
{
    if (ActiveOnGraph() == nullptr)
        return;
    // The active view replaces the stored preset values, which therefore stay changed after the
    // command. The windows then follow it on the enabled axes only.
    DoAssignZoomPresets();
    DoZoomAllWindowsToPresets();
}

}  // namespace kvw
