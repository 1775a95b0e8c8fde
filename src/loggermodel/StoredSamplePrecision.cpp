#include "loggermodel/StoredSamplePrecision.h"

#include "foundation/FloatDigits.h"

#include <charconv>
#include <cmath>

namespace kvw {

double AtStoredSamplePrecision(double value)
{
    if (!std::isfinite(value))
        return value;
    // The writer's own text, read back as the file reader reads it.
    char text[kFixedCharsCapacity];
    const char* end = WriteFixedChars(text, value, kStoredSampleDecimals);
    double held = value;
    const auto result = std::from_chars(text, end, held);
    return result.ec == std::errc() ? held : value;
}

void HoldAtStoredSamplePrecision(std::vector<double>& samples)
{
    for (double& sample : samples)
        sample = AtStoredSamplePrecision(sample);
}

}  // namespace kvw
