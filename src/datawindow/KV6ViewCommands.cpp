/*
 * Carries out the menu commands that act on data windows: moving to samples, markers and extremes,
 * zooming, setting the sample range and copying values. A command first gets the active window
 * through a guard and does nothing when the guard fails. Graph changes are made on a copy of the
 * view, which ApplyView stores before the window is refreshed. Moves to a sample end in
 * GoToChildSample, whose cursor, highlight and cursor channel become the starting point of the
 * next marker or extreme command. The zoom presets live in the global settings, so assigning them
 * from one window affects later preset zooms in the others.
 */
#include "datawindow/KV6ViewCommands.h"

#include "loggermodel/KV6ChannelsOfMode.h"
#include "datafiles/KV6SaveToExcelFile.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "datawindow/graph/GraphGeometry.h"
#include "datawindow/graph/GraphNavigation.h"
#include "datawindow/graph/KV6GraphTab.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/TimingUtilities.h"
#include "foundation/kwmessage.h"
#include "loggermodel/DataWindowView.h"
#include "loggermodel/GeneralStatisticsPasses.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "settings/ProgramSettings.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <vector>

namespace kvw {

namespace {

constexpr int kHumidityChannel = 2;
// Distance of the target value below the top of the graph, as a part of the value span; the index
// is the placement passed to GoToChildSample.
constexpr std::array<double, 3> kPlacementFractions = {0.25, 0.5, 0.75};

// Temperatures are converted to the display unit, while humidity is written as it is stored.
QString ChannelValueText(const TKV6LoggerDataSet& d, int channel, std::int32_t i)
{
    const double v = d.GetSampleValue(channel, i);
    // A missing reading is copied as an empty field, never as the marker's number.
    if (!IsPresentValue(v))
        return QString();
    return SafeFormat(QStringLiteral("%1.2f"), {channel == kHumidityChannel ? v : ToDisplayTemperature(v)});
}

// Stores a new graph view; the scroll bars follow it.
void ApplyView(TKV6MDIChildDataForm& window, const TGraphView& view)
{
    StoreGraphView(window.DataSet(), view);
    window.Graph().AdjustGraphXScrollbarPosition();
    window.Graph().AdjustGraphYScrollbarPosition();
}

TGraphView ViewOf(const TKV6MDIChildDataForm& window)
{
    return GraphViewOf(window.DataSet());
}

// The second shown channel when the graph's centre already shows channel 1's value there, or when
// channel 1 has no reading there and the second one has.
int AlternateChannel(const TKV6MDIChildDataForm& window, std::int32_t n, int second)
{
    const TKV6LoggerDataSet& d = window.DataSet();
    const double first = d.GetSampleValue(1, n);
    // With no reading on either channel the answer is channel 1, so the caller still gets a
    // channel that is shown.
    if (!IsPresentValue(first))
        return IsPresentValue(d.GetSampleValue(second, n)) ? second : 1;
    return SameToHundredths(ViewOf(window).ValueAtCentre(), first) ? second : 1;
}

// The active window when it passes the graph-or-values guard.
TKV6MDIChildDataForm* ActiveOnGraphOrValues()
{
    TKV6MDIChildDataForm* window = GetActiveKV6MDIChild();
    return (window != nullptr && RequireChildGraphOrValuesTabOK(*window)) ? window : nullptr;
}

// The search starts at the cursor on the graph and at the highlighted sample on the Values tab.
// GoToChildSample updates the matching one, so repeating the command walks from marker to marker.
void GoToMarker(bool next)
{
    TKV6MDIChildDataForm* window = ActiveOnGraphOrValues();
    if (window == nullptr)
        return;
    const TKV6LoggerDataSet& d = window->DataSet();
    if (d.Markers.empty()) {
        ShowInformationPanelMessage(Translate(QStringLiteral("There are no markers in this sample record")));
        return;
    }
    const std::int32_t from =
        window->GetChildActiveTab() == ChildTab::Graph ? d.CursorSample : window->HighlightedSample();
    const std::int32_t sample = next ? NextMarkerSample(d, from) : PreviousMarkerSample(d, from);
    // A negative result means that no marker lies in that direction; the position is then left as
    // it was.
    if (sample < 0) {
        ShowInformationPanelMessage(Translate(next ? QStringLiteral("No more samples with markers found after this one")
                                                   : QStringLiteral("No more samples with markers found before this one")));
        return;
    }
    GoToSampleInChild(*window, sample);
}

void GoToExtreme(bool maximum)
{
    TKV6MDIChildDataForm* window = ActiveOnGraphOrValues();
    if (window == nullptr)
        return;
    // With two channels shown, the command picks the one the cursor is not on. On the graph
    // GoToChildSample then stores that channel, so repeating the command switches between the two
    // extremes.
    const bool firstShown = window->CursorChannel() == 1;
    int channel = 0;
    // The displayed parameter has one bit per channel: 1, 2 and 4 stand for channels 1, 2 and 3.
    // So 3 shows channels 1 and 2, and 5 shows channels 1 and 3. Other values end the command.
    switch (window->GetChildDisplayedParameter()) {
    case 1: channel = 1; break;
    case 2: channel = 2; break;
    case 4: channel = 3; break;
    case 3: channel = firstShown ? 2 : 1; break;
    case 5: channel = firstShown ? 3 : 1; break;
    default: return;
    }
    const TKV6LoggerDataSet& d = window->DataSet();
    // Without a reading between start and end there is no extreme to go to.
    if (d.Channel(channel).Statistics.at(ChannelStatistics::StartToEnd).Count < 1)
        return;
    // When the graph has to scroll, placement 0 puts a maximum a quarter of the way down and
    // placement 2 puts a minimum three quarters down, which leaves most of the height for the rest
    // of the trace.
    GoToChildSample(*window, maximum ? 0 : 2, channel,
                    maximum ? d.MaximumSampleInRange(channel) : d.MinimumSampleInRange(channel));
}

TKV6MDIChildDataForm* ActiveOnGraph()
{
    TKV6MDIChildDataForm* window = GetActiveKV6MDIChild();
    return (window != nullptr && RequireChildGraphTabOK(*window)) ? window : nullptr;
}

// Horizontal zoom about the cursor: the cursor keeps its place on the screen.
void ZoomX(double factor)
{
    TKV6MDIChildDataForm* window = ActiveOnGraph();
    if (window == nullptr)
        return;
    const TKV6LoggerDataSet& d = window->DataSet();
    ApplyView(*window, ZoomAboutTime(ViewOf(*window), d.SampleTime(d.CursorSample), factor));
    window->RefreshChildViews();
}

// Vertical zoom about the centre value.
void ZoomY(double factor)
{
    TKV6MDIChildDataForm* window = ActiveOnGraph();
    if (window == nullptr)
        return;
    ApplyView(*window, ZoomAboutCentreValue(ViewOf(*window), factor));
    window->RefreshChildViews();
}

// One enabled axis is enough. The message is shown here, so callers just stop on false and add no
// message of their own.
bool PresetsEnabledOrTold()
{
    const GraphDisplaySettings& presets = GlobalSettings().GraphDisplay;
    if (presets.PresetZoomXEnable || presets.PresetZoomYEnable)
        return true;
    ShowInformationPanelMessage(Translate(QStringLiteral("Preset X or Y not enabled in options")));
    return false;
}

// True when a sample of a shown channel lies within the enabled preset ranges: a preset that
// holds none would zoom the graph onto nothing.
bool PresetsHoldASample(const TKV6MDIChildDataForm& window)
{
    const GraphDisplaySettings& presets = GlobalSettings().GraphDisplay;
    const TKV6LoggerDataSet& d = window.DataSet();
    const auto selection = static_cast<std::uint8_t>(window.GetChildDisplayedParameter());
    const bool fahrenheit = DisplayUnitIsFahrenheit();
    // The two limits of a range may be stored in either order; minmax sorts them so that the
    // comparisons below hold. It returns references into the settings, which outlive this
    // function.
    const auto [from, until] = std::minmax(presets.PresetZoomStartDate, presets.PresetZoomEndDate);
    const auto [lower, upper] = std::minmax(presets.PresetZoomLowerTemperature, presets.PresetZoomUpperTemperature);
    // Both enabled ranges must be met by the same sample: one inside the times but outside the
    // values does not count. The scan stops at the first hit and reads the whole record only when
    // nothing matches or the match is at the end.
    for (std::int32_t sample = 1; sample <= d.SamplesLogged; ++sample) {
        const TDateTime time = d.SampleTime(sample);
        if (presets.PresetZoomXEnable && (time < from || time > until))
            continue;
        for (int channel = 1; channel <= 3; ++channel) {
            if (!SelectionShowsChannel(selection, channel) || !IsPresentValue(d.GetSampleValue(channel, sample)))
                continue;
            // The comparison uses the height at which the sample is drawn, not the stored reading,
            // because the value presets are taken from the graph's top and bottom.
            const double value = GraphValueOfSample(d, channel, sample, fahrenheit);
            if (!presets.PresetZoomYEnable || (value >= lower && value <= upper))
                return true;
        }
    }
    return false;
}

// Singular and plural are two complete sentences, so each can be translated as a whole; the
// captions are put in after translation.
void TellPresetsHoldNoSample(const QStringList& captions)
{
    const QString text =
        captions.size() == 1
            ? QStringLiteral("The zoom presets hold no sample of %s: its graph is left as it was")
            : QStringLiteral("The zoom presets hold no sample of %s: their graphs are left as they were");
    ShowInformationPanelMessage(SafeFormat(Translate(text), {captions.join(QStringLiteral(", "))}));
}

// Zooms the window to the presets; false, and the window left alone, when they hold no sample of it.
bool ZoomChildToPresetsIfHeld(TKV6MDIChildDataForm& window)
{
    if (!PresetsHoldASample(window))
        return false;
    const GraphDisplaySettings& presets = GlobalSettings().GraphDisplay;
    // Both zooms work on one local view, so the window is stored and refreshed once. An axis whose
    // preset is off is not zoomed.
    TGraphView view = ViewOf(window);
    if (presets.PresetZoomXEnable)
        view = ZoomToTimes(view, presets.PresetZoomStartDate, presets.PresetZoomEndDate);
    if (presets.PresetZoomYEnable)
        view = ZoomToValues(view, presets.PresetZoomUpperTemperature, presets.PresetZoomLowerTemperature);
    ApplyView(window, view);
    window.RefreshChildViews();
    return true;
}

}  // namespace

void DoSetStartSample()
{
    if (TKV6MDIChildDataForm* window = ActiveOnGraphOrValues())
        window->SetChildStartSample(window->DataSet().CursorSample);
}

void DoSetEndSample()
{
    if (TKV6MDIChildDataForm* window = ActiveOnGraphOrValues())
        window->SetChildEndSample(window->DataSet().CursorSample);
}

void DoSelectAllSamples()
{
    if (!RequireActiveKV6MDIChildDataOK())
        return;
    // The active window is dereferenced without a null test, which relies on the guard above
    // having passed.
    TKV6MDIChildDataForm& window = *GetActiveKV6MDIChild();
    window.SetChildStartSample(1);
    window.SetChildEndSample(window.DataSet().SamplesLogged);
    // The statistics depend on the start and end samples, so they are calculated after both are
    // set and before the views are redrawn.
    CalculateAllStatistics(window);
    window.RefreshChildViews();
}

// Builds one line per sample from StartSample to EndSample, with tabs between fields and CR LF at
// the end. With the date off and two channels, a line reads "21.50", a tab, "45.20". The range is
// cut to the samples logged, and a start past the end gives an empty text.
QString CopyValuesText(const TKV6LoggerDataSet& d, std::uint8_t displayedParameter, bool includeDate)
{
    std::vector<int> channels = ChannelsOfMode(displayedParameter);
    // A channel the trip does not hold has no readings: a column of zeros would pass for some.
    std::erase_if(channels, [&d](int channel) { return d.Channel(channel).Samples.empty(); });
    QString text;
    const std::int32_t last = std::min(d.EndSample, d.SamplesLogged);
    for (std::int32_t i = std::max(d.StartSample, 1); i <= last; ++i) {
        QStringList fields;
        if (includeDate)
            fields << DateTimeOrNeverText(d.SampleTime(i));
        for (const int channel : channels)
            fields << ChannelValueText(d, channel, i);
        text += fields.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return text;
}

void DoCopyValuesToClipboard()
{
    if (!RequireActiveKV6MDIChildDataOK())
        return;
    TKV6MDIChildDataForm& window = *GetActiveKV6MDIChild();
    // This runs before the text is built, so CopyValuesText reads the data set as this call leaves
    // it.
    window.NormaliseChildMarkers();
    QGuiApplication::clipboard()->setText(CopyValuesText(window.DataSet(), window.GetChildDisplayedParameter(),
                                                         GlobalSettings().CopyToClipboard.IncludeDate));
}

void DoCopyToExcel()
{
    if (RequireActiveKV6MDIChildDataOK())
        DoCopyDataSetSamplesToExcelFile(*GetActiveKV6MDIChild());
}

// Shared end point of the sample moves. On the graph it scrolls sideways when the sample is
// outside the visible times, and up or down when its value is outside the visible range; on the
// Values tab it makes the sample the first one shown. The graph branch alone stores the cursor
// sample and the cursor channel.
void GoToChildSample(TKV6MDIChildDataForm& window, int placement, int channel, std::int32_t n)
{
    if (!RequireChildGraphOrValuesTabOK(window))
        return;
    TKV6LoggerDataSet& d = window.DataSet();
    // The test relies on the order of the enumerators: sources placed before Logger are refused.
    if (d.DataSource < KV6DataSetSource::Logger)
        return;
    // An empty record gives sample 1, also when DoGoToLastSample passes 0.
    n = std::clamp(n, 1, std::max(d.SamplesLogged, 1));
    if (window.GetChildActiveTab() == ChildTab::Graph) {
        const TDateTime time = d.SampleTime(n);
        if (time < d.GraphLDSDateTimeAtLeft)
            ApplyView(window, SetTimeNearLeft(ViewOf(window), time));
        else if (time > d.GraphRightEdgeTime())
            ApplyView(window, SetTimeNearRight(ViewOf(window), time));
        window.SetChildCursorSample(n);
        window.SetHighlightedSample(n);
        // Humidity is placed where its axis label shows the same number. A missing reading has no
        // height to bring into view: the vertical view stays.
        const bool present = IsPresentValue(d.GetSampleValue(channel, n));
        const double value = GraphValueOfSample(d, channel, n, DisplayUnitIsFahrenheit());
        // A value already in view leaves the vertical position alone. With a span of 40, a value
        // of 80 and placement 0, the top becomes 80 + 40 * 0.25 = 90. A placement outside 0 to 2
        // turns vertical scrolling off and keeps the index within the fractions.
        if (present && (value < d.GraphBottomValue() || value > d.GraphLoggedValueAtTop) && placement >= 0 &&
            placement <= 2)
            window.SetChildGraphValueAtTop(value +
                                           ViewOf(window).ValueSpan() * kPlacementFractions.at(static_cast<std::size_t>(placement)));
        window.SetCursorChannel(static_cast<std::uint8_t>(channel));
    } else {
        window.ValuesSetFirstSample(n);
        window.SetHighlightedSample(n);
    }
    window.RefreshChildViews();
}

// Picks the channel from the displayed parameter and asks for placement 1, the middle of the
// graph. When two channels are shown, AlternateChannel chooses between them, so the same sample
// can be reached on either trace.
void GoToSampleInChild(TKV6MDIChildDataForm& window, std::int32_t n)
{
    switch (window.GetChildDisplayedParameter()) {
    case 1: GoToChildSample(window, 1, 1, n); break;
    case 2: GoToChildSample(window, 1, 2, n); break;
    case 4: GoToChildSample(window, 1, 3, n); break;
    case 3: GoToChildSample(window, 1, AlternateChannel(window, n, 2), n); break;
    case 5: GoToChildSample(window, 1, AlternateChannel(window, n, 3), n); break;
    default: break;
    }
}

void GoToSampleInActiveChild(std::int32_t n)
{
    if (TKV6MDIChildDataForm* window = ActiveOnGraphOrValues())
        GoToSampleInChild(*window, n);
}

void DoGoToMinimum() { GoToExtreme(false); }
void DoGoToMaximum() { GoToExtreme(true); }

void DoGoToFirstSample()
{
    if (TKV6MDIChildDataForm* window = ActiveOnGraphOrValues())
        GoToSampleInChild(*window, 1);
}

void DoGoToLastSample()
{
    // The sample count is also the number of the last sample, because numbering starts at 1.
    if (TKV6MDIChildDataForm* window = ActiveOnGraphOrValues())
        GoToSampleInChild(*window, window->DataSet().SamplesLogged);
}

void DoGoToStartSample()
{
    if (TKV6MDIChildDataForm* window = ActiveOnGraphOrValues())
        GoToSampleInChild(*window, window->DataSet().StartSample);
}

void DoGoToEndSample()
{
    if (TKV6MDIChildDataForm* window = ActiveOnGraphOrValues())
        GoToSampleInChild(*window, window->DataSet().EndSample);
}

void DoGoToNextMarker() { GoToMarker(true); }
void DoGoToPreviousMarker() { GoToMarker(false); }

// The first match is the nearest one as long as Markers is in ascending order. The comparison is
// strict, so several markers on one sample count as one stop: with markers at 10, 10 and 25, the
// next after 10 is 25. Returns -1 when there is none.
std::int32_t NextMarkerSample(const TKV6LoggerDataSet& d, std::int32_t after)
{
    for (const TMarkerEntry& marker : d.Markers)
        if (marker.SampleNumber > after)
            return marker.SampleNumber;
    return -1;
}

// Walks the same ascending list from its end, so the first smaller number is the nearest one
// before. With markers at 10, 10 and 25, the one before 25 is 10.
std::int32_t PreviousMarkerSample(const TKV6LoggerDataSet& d, std::int32_t before)
{
    for (auto it = d.Markers.crbegin(); it != d.Markers.crend(); ++it)
        if (it->SampleNumber < before)
            return it->SampleNumber;
    return -1;
}

// Brings the trace back into view by centring the graph on the sample nearest to its present
// centre time. The cursor stays where it is.
void DoFindTrace()
{
    TKV6MDIChildDataForm* window = GetActiveKV6MDIChild();
    if (window == nullptr || !RequireChildGraphTabOK(*window))
        return;
    const TKV6LoggerDataSet& d = window->DataSet();
    const TDateTime centre = ViewOf(*window).TimeAtCentre();
    // A centre outside the record is taken to its first or last sample, so the lookup by time is
    // used just for times the record covers.
    std::int32_t sample = centre < d.SampleTime(1)                 ? 1
                          : centre > d.SampleTime(d.SamplesLogged) ? d.SamplesLogged
                                                                   : d.NearestSampleAtTime(centre);
    int channel = 0;
    switch (window->GetChildDisplayedParameter()) {
    case 1: channel = 1; break;
    case 2: channel = 2; break;
    case 4: channel = 3; break;
    case 3: channel = AlternateChannel(*window, sample, 2); break;
    case 5: channel = AlternateChannel(*window, sample, 3); break;
    default: return;
    }
    // The trace has a gap at a missing reading: the nearest reading of the channel is found instead.
    TGraphView view = ViewOf(*window);
    // The time must come from the sample finally chosen, so the search precedes the centring on
    // time. If the channel has no reading at all, the view is centred on the time and its values
    // are left alone.
    if (const std::int32_t present = NearestPresentSample(d, channel, sample); present > 0) {
        sample = present;
        view = CentreOnValue(view, GraphValueOfSample(d, channel, sample, DisplayUnitIsFahrenheit()));
    }
    ApplyView(*window, CentreOnTime(view, d.SampleTime(sample)));
    window->RefreshChildViews();
}

bool DoClearFactoryConfigOK() { return true; }
bool DoSetFactoryConfigOK() { return true; }

// Works on any window passed in, so it checks the tab itself instead of relying on the caller.
void DoZoomChildToAll(TKV6MDIChildDataForm& window)
{
    if (!RequireChildGraphTabOK(window))
        return;
    window.ZoomKV6MDIChildToAll();
    window.RefreshChildViews();
}

void ZoomActiveKV6MDIChildToAll()
{
    if (TKV6MDIChildDataForm* window = ActiveOnGraph())
        DoZoomChildToAll(*window);
}

void DoZoomInX() { ZoomX(kMenuZoomFactor); }
// Zooming out uses the reciprocal factor, so one step out undoes the scale change of one step in.
void DoZoomOutX() { ZoomX(1.0 / kMenuZoomFactor); }
void DoZoomInY() { ZoomY(kMenuZoomFactor); }
void DoZoomOutY() { ZoomY(1.0 / kMenuZoomFactor); }

void DoZoomBetweenStartAndEndSamples()
{
    TKV6MDIChildDataForm* window = ActiveOnGraph();
    if (window == nullptr)
        return;
    const TKV6LoggerDataSet& d = window->DataSet();
    // The time axis alone is fitted to the selected range; no value limits are passed.
    ApplyView(*window, ZoomToTimes(ViewOf(*window), d.SampleTime(d.StartSample), d.SampleTime(d.EndSample)));
    window->RefreshChildViews();
}

void ZoomChildToPresets(TKV6MDIChildDataForm& window)
{
    // The test for enabled presets comes first, so a window gets one message at most: presets off,
    // or no sample held.
    if (PresetsEnabledOrTold() && !ZoomChildToPresetsIfHeld(window))
        TellPresetsHoldNoSample({window.GetChildCaptionText()});
}

void ZoomActiveKV6MDIChildToPresets()
{
    if (TKV6MDIChildDataForm* window = ActiveOnGraph())
        ZoomChildToPresets(*window);
}

// Copies the four edges of the active graph into the global presets. The enable flags are left
// alone, so a later preset zoom uses just the axes already switched on.
void DoAssignZoomPresets()
{
    TKV6MDIChildDataForm* window = ActiveOnGraph();
    if (window == nullptr)
        return;
    const TKV6LoggerDataSet& d = window->DataSet();
    GraphDisplaySettings& presets = GlobalSettings().GraphDisplay;
    presets.PresetZoomStartDate = d.GraphLDSDateTimeAtLeft;
    // The time at the last pixel column, where zooming to the presets puts the end again: the
    // full-width edge time would zoom the window out by a pixel at every "Zoom all Windows to this one".
    presets.PresetZoomEndDate = ViewOf(*window).TimeAtRight();
    presets.PresetZoomUpperTemperature = d.GraphLoggedValueAtTop;
    presets.PresetZoomLowerTemperature = d.GraphBottomValue();
}

void DoZoomAllWindowsToPresets()
{
    // Told once for all windows, not once per window.
    if (!PresetsEnabledOrTold())
        return;
    QStringList untouched;
    // Each data window is tried whatever tab it shows, and one that holds no sample in the presets
    // does not stop the others. The captions of those left alone are gathered for a single message
    // at the end.
    for (TKV6MDIChildDataForm* window : KV6DataWindows())
        if (!ZoomChildToPresetsIfHeld(*window))
            untouched << window->GetChildCaptionText();
    if (!untouched.isEmpty())
        TellPresetsHoldNoSample(untouched);
}

void DoZoomAllWindowsToThisOne()
{
    // This check comes before anything is changed: DoAssignZoomPresets returns no result, so
    // without it the other windows would be zoomed to the old presets when no graph is active.
    if (ActiveOnGraph() == nullptr)
        return;
    // The presets must be assigned first because the second call reads them back from the
    // settings. With both axes switched off, the presets are still overwritten, but no window is
    // zoomed and the user is told.
    DoAssignZoomPresets();
    DoZoomAllWindowsToPresets();
}

}  // namespace kvw
