#pragma once

// The information pane's page for developers: the debug channels' boxes and the error-dialog tests.

#include <QWidget>

#include <array>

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

private:
    std::array<QCheckBox*, kChannelCount> FBoxes{};
};

}  // namespace kvw
