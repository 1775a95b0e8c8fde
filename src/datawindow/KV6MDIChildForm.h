#pragma once

// The data window: one trip on four tabs (Summary, Graph, Statistics, Values). It owns its data
// set for its whole life; the views only paint what the data set and the window's state give.

#include "datafiles/KV6DataFileHost.h"
#include "loggermodel/DataWindowView.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QWidget>

class QTabWidget;

namespace kvw {

class TKV6GraphTab;
class TKV6TextPageView;

class TKV6MDIChildDataForm : public QWidget, public IDataWindowView, public IKV6DataFileWindow {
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

    // Tabs in the window's own numbering: 0 Summary, 1 Graph, 2 Statistics, 3 Values.
    void SetChildActiveTab(int tab);
    QWidget* ChildTabPage(int tab) const;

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
    // Pixel positions on the graph, limited to -32768..32768 before rounding.
    int GetGraphXAtLDSDateTime(TDateTime time) const;
    int GetGraphYAtLoggedValue(double value) const;
    double GetChildDisplayedMaximum() const;
    double GetChildDisplayedMinimum() const;

    // Reads a KVX file (JSON form) into the window and sets the views up; the result code of the reader.
    TKV6InterfaceResult LoadChildFromKVXFile(const QString& fileName, const QByteArray& defaultKey);
    void SetUpChildViewAfterLoad();
    void UpdateChildCaption() override;
    void RefreshChildViews() override;

    std::int32_t ValuesFirstSample() const { return valuesFirstSample_; }
    int ValuesColumns() const { return valuesColumns_; }
    int ValuesRows() const { return valuesRows_; }
    void ValuesSetFirstSample(std::int32_t n);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The keypad "+" steps the shown channels; paging keys go to the Values tab.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildTabs();

    TKV6LoggerDataSet dataSet_;
    bool dataSaved_ = false;
    std::uint8_t parameterSelection_ = 0;
    std::int32_t valuesFirstSample_ = 1;
    int valuesColumns_ = 1; // set by each paint of the Values tab
    int valuesRows_ = 1;
    QTabWidget* pages_ = nullptr;
    TKV6GraphTab* graph_ = nullptr;
    std::array<QWidget*, 4> tabPages_{}; // by the window's own numbering
};

}  // namespace kvw
