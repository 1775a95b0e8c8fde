#pragma once

// The data window: one trip on four tabs (Summary, Graph, Statistics, Values). It owns its data
// set for its whole life; the views only paint what the data set and the window's state give.

#include "datafiles/KV6DataFileHost.h"
#include "datawindow/graph/GraphGeometry.h"
#include "loggermodel/DataWindowView.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QMdiSubWindow>

#include <array>
#include <optional>
#include <vector>

class QTabWidget;

namespace kvw {

class TKV6ChildPopup;
class TKV6DisplayLimitControls;
class TKV6GraphTab;
class TKV6InfoButtons;
class TKV6LoggerInterface;
class TKV6TabPage;
class TKV6TextTabPage;

// A data window is an MDI child of the main window; closed, it asks about unsaved changes, is
// remembered in the previous-files list and frees itself.
class TKV6MDIChildDataForm : public QMdiSubWindow, public IDataWindowView, public IKV6DataFileWindow {
public:
    explicit TKV6MDIChildDataForm(QWidget* parent = nullptr);

    // IDataWindowView and IKV6DataFileWindow
    TKV6LoggerDataSet& DataSet() override { return dataSet_; }
    void SetDataSetHeldInFile() override { dataSaved_ = true; }
    void UpdateChildDatasetInformation() override { RefreshChildViews(); }
    std::uint8_t GetChildGraphParameterSelection() const override { return parameterSelection_; }
    std::uint8_t GetChildDisplayedParameter() const override;
    int GetChildActiveTab() const override;
    void NormaliseChildMarkers() override;

    const TKV6LoggerDataSet& DataSet() const { return dataSet_; }
    bool DataSaved() const { return dataSaved_; }
    void SetDataSaved(bool saved) { dataSaved_ = saved; }

    // Tabs in the window's own numbering: 0 Summary, 1 Graph, 2 Statistics, 3 Values. Any other
    // value selects Values.
    void SetChildActiveTab(int tab);
    QWidget* ChildTabPage(int tab) const;
    TKV6TextTabPage* SummaryPage() const { return summaryPage_; }
    TKV6TextTabPage* ValuesPage() const { return valuesPage_; }
    TKV6TextTabPage* StatisticsPage() const { return statisticsPage_; }
    TKV6TabPage* GraphPage() const { return graphPage_; }

    // 1..5, else 1; then the limit controls and the views follow.
    void SetChildGraphParameterSelection(int selection);
    void SetChildStartSample(std::int32_t n);
    void SetChildEndSample(std::int32_t n);
    void SetChildStartAndEndSamples(std::int32_t start, std::int32_t end);

    // The graph tab: its view, scroll bars, keys, mouse and cursor routines.
    TKV6GraphTab& Graph() const { return *graph_; }
    void SetChildGraphLDSDateTimeAtLeft(TDateTime time);
    void SetChildGraphValueAtTop(double value);
    // Limited to 1..SamplesLogged (0 without samples) by the cursor layer.
    void SetChildCursorSample(std::int32_t n);

    // Graph scales and the zoom that shows a value and time range with a small border.
    void SetChildGraphPixelsPerDay(double pixels);
    void SetChildGraphPixelsPerLoggedValue(double pixels);
    void ZoomChildGraphToRange(double topValue, double bottomValue, TDateTime endTime, TDateTime startTime);
    void ZoomKV6MDIChildToAll();
    // Shows a span at the graph's size whatever its width: a file's or a previous window's view.
    void FitChildGraphToSpan(const TGraphSpan& span);
    // A view Zoom All or a span fit set, which the user has not moved since, is fitted again to
    // the graph's new size.
    void RefitGraphIfKept();
    // Pixel positions on the graph, limited to -32768..32768 before rounding.
    int GetGraphXAtLDSDateTime(TDateTime time) const;
    int GetGraphYAtLoggedValue(double value) const;
    double GetChildDisplayedMaximum() const;
    double GetChildDisplayedMinimum() const;

    // After new data: channels, statistics, zoom, markers, the tab of [View] ViewHowAfterRead.
    void SetUpChildViewAfterLoad();
    // All samples selected, then the set-up (after a logger read).
    void SelectAllKV6MDIChildSamples();
    // After a file load: native files keep their markers, legacy files select all samples.
    void InitialiseChildMarkersAfterLoad();
    // Takes over what the logger interface holds, with statistics, zoom, caption and views.
    void UpdateFromLoggerInterface(TKV6LoggerInterface& loggerInterface);
    void ClearChildDataSet();
    // The display-limit controls: filled from the data set, their states chosen, their unit shown.
    void LoadChildDisplayLimitControls();
    void UpdateChildDisplayLimitControls();
    void SetChildTemperatureUnits();
    TKV6DisplayLimitControls* LimitControls() const { return limitControls_; }
    // The five information buttons' pictures and hints.
    void UpdateChildInfoButtons();
    TKV6InfoButtons* InfoButtons() const { return infoButtons_; }
    TKV6ChildPopup* ChildPopup() const { return popup_; }
    void ResetKV6MDIChildChannelFlags() { adHocValueValid_.fill(false); }

    QString GetChildCaptionText() const;
    QString GetChildDescription() const;
    void UpdateChildCaption() override;
    void RefreshChildViews() override;
    // Moves the window to the area's top left when its top-left corner lies outside the area.
    void KeepChildOnScreen();

    // Saves to a KVX file with the local file settings; an error dialog and false on failure.
    // Unless quiet, the file goes to the recent files and the window is refreshed.
    bool SaveChildDataSetToFile(const QString& fileName, bool quiet);
    // The report through the host's renderer; an error dialog and false on failure.
    bool SaveChildPDFReportToFile(const QString& fileName);

    // Closes the window without the unsaved-changes question and without remembering it (a
    // window whose load failed).
    void DiscardChild();
    bool IsClosed() const { return closed_; }

    // Current readings of a logger query, channels 1..8.
    bool AdHocValueValid(int channel) const;
    double AdHocValue(int channel) const;
    void SetAdHocValue(int channel, double value);

    std::int32_t HighlightedSample() const { return highlightedSample_; }
    void SetHighlightedSample(std::int32_t sample) { highlightedSample_ = sample; }
    std::uint8_t CursorChannel() const { return cursorChannel_; }
    void SetCursorChannel(std::uint8_t channel) { cursorChannel_ = channel; }

    std::int32_t ValuesFirstSample() const { return valuesFirstSample_; }
    int ValuesColumns() const { return valuesColumns_; }
    int ValuesRows() const { return valuesRows_; }
    // Raised to 1 and lowered to the samples logged; the vertical bar follows.
    void ValuesSetFirstSample(std::int32_t n);
    // Values per line (at least 1) and lines per page, set by each paint of the Values tab.
    void SetValuesLayout(int columns, int rows);

    // The key-down handler that sees keys before the tabs' controls: the keypad "+", then the
    // active tab's keys. True when the key was used.
    bool ChildKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Without Ctrl a turn is an Up or Down key; with Ctrl the Values tab pages. Always handled.
    void ChildMouseWheel(Qt::KeyboardModifiers modifiers, int delta);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildTabs();
    void BuildHeaderPanels();
    void WatchKeysAndWheel(QWidget* widget);
    void PlaceLimitControlsInHeader();
    void PlaceDatasetInfoPanelInHeader();

    static constexpr std::size_t kAdHocChannels = 8;

    TKV6LoggerDataSet dataSet_;
    std::optional<TGraphView> fittedView_;  // the view Zoom All or a span fit last set
    std::optional<TGraphSpan> fittedSpan_;  // the span fitted; none after Zoom All
    bool dataSaved_ = false;
    bool discarded_ = false;
    bool closed_ = false;
    std::array<bool, kAdHocChannels> adHocValueValid_{};
    std::array<double, kAdHocChannels> adHocValue_{};
    std::int32_t highlightedSample_ = 0;
    std::uint8_t cursorChannel_ = 1;
    std::uint8_t parameterSelection_ = 0;
    std::int32_t valuesFirstSample_ = 1;
    int valuesColumns_ = 1; // set by each paint of the Values tab
    int valuesRows_ = 1;
    QTabWidget* pages_ = nullptr;
    TKV6GraphTab* graph_ = nullptr;
    std::array<QWidget*, 4> tabPages_{}; // by the window's own numbering
    TKV6TextTabPage* summaryPage_ = nullptr;
    TKV6TextTabPage* valuesPage_ = nullptr;
    TKV6TextTabPage* statisticsPage_ = nullptr;
    TKV6TabPage* graphPage_ = nullptr;
    TKV6DisplayLimitControls* limitControls_ = nullptr;
    TKV6InfoButtons* infoButtons_ = nullptr;
    TKV6ChildPopup* popup_ = nullptr;
    std::vector<QObject*> keyWatched_; // the widgets whose keys and wheel the window takes first
};

}  // namespace kvw
