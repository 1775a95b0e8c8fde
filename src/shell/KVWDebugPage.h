#pragma once

// The information pane's page for developers: the debug channels' boxes and the error-dialog tests.

#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;

namespace kvw {

class TKVWDebugPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChannelCount = 6;

    explicit TKVWDebugPage(QWidget* page);

    // The boxes take the channels' states (at the main window's first show).
    void LoadChannels();
    // Every box's state into its channel (any click does this).
    void StoreChannels();
    QCheckBox* Box(int index) const { return FBoxes[static_cast<std::size_t>(index)]; }

    // The Orvo engine's technician switches: the boxes mirror them, a click hands the new state on.
    QCheckBox* IgnoreCRCErrorsBox() const { return FIgnoreCRCErrors; }
    QCheckBox* IgnoreMemoryBoundaryCasesBox() const { return FIgnoreMemoryBoundaryCases; }
    void SetOrvoSwitchHandlers(std::function<void(bool)> crcErrors, std::function<void(bool)> boundaryCases);

private:
    std::array<QCheckBox*, kChannelCount> FBoxes{};
    QCheckBox* FIgnoreCRCErrors = nullptr;
    QCheckBox* FIgnoreMemoryBoundaryCases = nullptr;
};

}  // namespace kvw
