#pragma once

// The main window's status bar: eight panels (version, the graph cursor's date and time, two
// values and sample, the COM port, a spare one and the information panel) and the progress strip.

#include <QStatusBar>

#include <array>

class QLabel;

namespace kvw {

class TProgressPanel;

class TKVMainStatusBar : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int kPanelCount = 8;
    static constexpr int kInformationPanel = 7;

    explicit TKVMainStatusBar(QWidget* parent = nullptr);

    void SetPanelText(int index, const QString& text);
    QString PanelText(int index) const;
    // The information panel with a notice of something that worked: white on green, not on red.
    void SetInformationSuccess(const QString& text);
    bool InformationShowsSuccess() const;
    void SetPanelWidth(int index, int width);
    int PanelWidth(int index) const;
    // The width the status bar's font gives a text.
    int TextWidth(const QString& text) const;

    TProgressPanel* ProgressPanel() const { return FProgress; }
    QWidget* Panel(int index) const;

Q_SIGNALS:
    void PanelDoubleClicked(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TInformationPanel;

    std::array<QLabel*, kPanelCount - 1> FLabels{};
    TInformationPanel* FInformation = nullptr;
    TProgressPanel* FProgress = nullptr;
};

}  // namespace kvw
