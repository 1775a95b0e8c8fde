#pragma once

// The Graph tab header's cursor panel: the date and time of the cursor sample and its values in
// their limit colours, with a hint that tells all about the cursor sample. It changes only when
// the cursor does.

#include <QColor>
#include <QFrame>
#include <QString>

class QLabel;

namespace kvw {

class TKV6LoggerDataSet;
struct TGraphSettings;

struct TGraphCursorPanelTexts {
    QString DateTime, First, Spacer, Second;
    QColor FirstColour, SecondColour;
    QString Hint;  // lines separated by CR
};
TGraphCursorPanelTexts GraphCursorPanelTexts(const TKV6LoggerDataSet& dataSet, int displayedParameter,
                                             const TGraphSettings& settings);

class TKV6GraphCursorPanel : public QFrame {
public:
    explicit TKV6GraphCursorPanel(QWidget* parent = nullptr);

    void UpdateGraphCursorPanels(const TKV6LoggerDataSet& dataSet, int displayedParameter,
                                 const TGraphSettings& settings);
    // What the panel shows now.
    const TGraphCursorPanelTexts& Texts() const { return texts_; }

private:
    TGraphCursorPanelTexts texts_;
    QLabel* dateTime_;
    QLabel* first_;
    QLabel* spacer_;
    QLabel* second_;
};

}  // namespace kvw
