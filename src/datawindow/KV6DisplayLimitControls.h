#pragma once

// The six display-limit controls of a data window (lower and upper limit of the first temperature,
// the humidity and the second temperature), moved into the header of the Graph, Statistics or
// Values tab. Each is in one of six states; a usable control whose value differs from the limit
// programmed into the logger is shown dark red on pink.

#include <QWidget>

#include <array>

class QFrame;

namespace kvw {

class TFSpinEdit;
class TfrRealValueEntry;
class TfrTemperatureEntry;

class TKV6MDIChildDataForm;

namespace LimitControlState {
inline constexpr int NoData = 0;
inline constexpr int CannotLog = 1;
inline constexpr int NotRead = 2;
inline constexpr int NotConfigured = 3;
inline constexpr int NotShown = 4;
inline constexpr int Usable = 5;
}  // namespace LimitControlState

class TKV6DisplayLimitControls : public QWidget {
public:
    explicit TKV6DisplayLimitControls(TKV6MDIChildDataForm& window, QWidget* parent = nullptr);

    // Indexes: 0 lower and 1 upper first temperature, 2 and 3 humidity, 4 and 5 second temperature.
    QFrame* Control(int index) const;
    TFSpinEdit* Spin(int index) const;
    int State(int index) const { return states_.at(static_cast<std::size_t>(index)); }
    // The control's value; temperatures in Celsius whatever unit they show.
    double CelsiusValue(int index) const;

    void LoadChildDisplayLimitControls();
    void UpdateChildDisplayLimitControls();
    void SetChildTemperatureUnits();

private:
    void UpdateDisplayLimitControl(int index, int state);
    void SetPairState(int channel, int state);
    void TemperatureOrHumidityLimitControlChange(int index);
    TfrTemperatureEntry* Temperature(int index) const;
    TfrRealValueEntry* Entry(int index) const;
    void SetCelsiusValue(int index, double value);

    TKV6MDIChildDataForm& window_;
    std::array<TfrTemperatureEntry*, 4> temperatures_{}; // controls 0, 1, 4, 5
    std::array<TfrRealValueEntry*, 2> humidity_{};       // controls 2, 3
    std::array<int, 6> states_{};
};

}  // namespace kvw
