#pragma once

// What the statistics and the exports need of a data window: its data set, the parameter and tab
// it shows, and its markers. The data window implements it; tests install fakes. The window keeps
// its data set's GraphWidthPixels and GraphHeightPixels equal to its graph area, so the visible
// range is read from the data set.

#include <cstdint>

namespace kvw {

class TKV6LoggerDataSet;

// The view's parameter selection.
namespace GraphParameterSelection {
inline constexpr std::uint8_t Temperature = 1;
inline constexpr std::uint8_t Humidity = 2;
inline constexpr std::uint8_t TemperatureHumidity = 3;
inline constexpr std::uint8_t SecondTemperature = 4;
inline constexpr std::uint8_t BothTemperatures = 5;
}  // namespace GraphParameterSelection

namespace ChildTab {
inline constexpr int Summary = 0;
inline constexpr int Graph = 1;
inline constexpr int Statistics = 2;
inline constexpr int Values = 3;
}  // namespace ChildTab

class IDataWindowView {
public:
    virtual ~IDataWindowView() = default;

    virtual TKV6LoggerDataSet& DataSet() = 0;
    // 1 temperature, 2 humidity, 3 both, 4 second temperature, 5 both temperatures.
    virtual std::uint8_t GetChildGraphParameterSelection() const = 0;
    // 1..5 in the codes of LoggingMode.
    virtual std::uint8_t GetChildDisplayedParameter() const = 0;
    virtual int GetChildActiveTab() const = 0;
    // Keeps StartSample and EndSample within 1..SamplesLogged and in order.
    virtual void NormaliseChildMarkers() = 0;
};

// Which channels (1..3) a parameter selection shows.
bool SelectionShowsChannel(std::uint8_t selection, int channel);

}  // namespace kvw
