#pragma once

// The six display-limit controls of a data window (lower and upper limit of the first temperature,
// the humidity and the second temperature), moved into the header of the Graph, Statistics or
// Values tab. Each is in one of six states; a usable control whose value differs from the limit
// programmed into the logger is shown dark red on pink.

#include <QWidget>

#include <array>

class QDoubleSpinBox;
class QLabel;

namespace kvw {

class TKV6MDIChildDataForm;

namespace LimitControlState {
inline constexpr int NoData = 0;
inline constexpr int CannotLog = 1;
inline constexpr int NotRead = 2;
inline constexpr int NotConfigured = 3;
inline constexpr int NotShown = 4;
inline constexpr int Usable = 5;
}  // namespace LimitControlState

// One control: a number entry with its unit. A temperature control takes and gives Celsius and
// shows the display unit.
class TKV6LimitEntry : public QWidget {
public:
    TKV6LimitEntry(bool temperature, QWidget* parent = nullptr);

    QDoubleSpinBox* Spin() const { return spin_; }
    // Sets the value without a change notification.
    void SetCelsiusValue(double value);
    double GetCelsiusValue() const;
    void SetFahrenheit(bool fahrenheit);
    bool IsTemperature() const { return temperature_; }
    void SetHint(const QString& hint);
    void SetPink(bool pink);

private:
    bool temperature_;
    bool fahrenheit_ = false;
    QDoubleSpinBox* spin_;
    QLabel* units_;
};

class TKV6DisplayLimitControls : public QWidget {
public:
    explicit TKV6DisplayLimitControls(TKV6MDIChildDataForm& window, QWidget* parent = nullptr);

    // Indexes: 0 lower and 1 upper first temperature, 2 and 3 humidity, 4 and 5 second temperature.
    TKV6LimitEntry* Control(int index) const { return controls_.at(static_cast<std::size_t>(index)); }
    int State(int index) const { return states_.at(static_cast<std::size_t>(index)); }

    void LoadChildDisplayLimitControls();
    void UpdateChildDisplayLimitControls();
    void SetChildTemperatureUnits();

private:
    void UpdateDisplayLimitControl(int index, int state);
    void SetPairState(int channel, int state);
    void TemperatureOrHumidityLimitControlChange(int index);

    TKV6MDIChildDataForm& window_;
    std::array<TKV6LimitEntry*, 6> controls_{};
    std::array<int, 6> states_{};
};

}  // namespace kvw
