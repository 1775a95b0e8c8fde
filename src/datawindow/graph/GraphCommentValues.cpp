#include "datawindow/graph/GraphCommentValues.h"

#include "datawindow/graph/GraphGeometry.h"
#include "foundation/FormattingUtilities.h"
#include "loggermodel/KV6ChannelsOfMode.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "loggermodel/MissingSample.h"

#include <cmath>
#include <optional>

namespace kvw {

namespace {

// A comment made at the cursor holds the sample's time exactly; a file written with full
// precision gives it back within microseconds.
constexpr TDateTime kCommentOnSampleTime = 0.001 / kSecondsPerDay;
// Files keep readings to three decimals while a comment keeps what it was given: within half the
// shown hundredth the two are the same reading.
constexpr double kCommentSameReading = 0.005;

constexpr int kCommentHumidityChannel = 2;

bool IsCommentHumidityChannel(int channel) { return channel == kCommentHumidityChannel; }

// The scale a channel's reading matches at that sample: nullopt when none; for humidity, whether
// it was taken on the Fahrenheit scale.
std::optional<bool> CommentReadingScale(const TKV6LoggerDataSet& d, int channel, std::int32_t sample, double stored)
{
    const double reading = d.GetSampleValue(channel, sample);
    if (!IsPresentValue(reading))
        return std::nullopt;
    if (!IsCommentHumidityChannel(channel))
        return std::fabs(reading - stored) <= kCommentSameReading ? std::optional<bool>(false) : std::nullopt;
    for (const bool fahrenheit : {false, true})
        if (std::fabs(HumidityToGraphValue(reading, fahrenheit) - stored) <= kCommentSameReading)
            return fahrenheit;
    return std::nullopt;
}

TCommentValueUnit CommentUnitOfMode(int loggingMode)
{
    switch (loggingMode) {
    case KV6LoggingMode::Humidity: return TCommentValueUnit::Humidity;
    case KV6LoggingMode::TemperatureHumidity: return TCommentValueUnit::Shared;
    default: return TCommentValueUnit::Temperature;
    }
}

}  // namespace

TCommentValue CommentValueOf(const TKV6LoggerDataSet& d, const TKV6CommentEntry& entry, bool displayFahrenheit)
{
    TCommentValue value;
    value.Unit = CommentUnitOfMode(d.LoggingMode);
    value.Fahrenheit = displayFahrenheit;
    const double stored = entry.ValuePosition;
    const std::int32_t sample = d.SamplesLogged > 0 ? d.NearestSampleAtTime(entry.LDSDateTimePosition) : 0;
    const bool onSample = sample >= 1 && sample <= d.SamplesLogged &&
                          std::fabs(d.SampleTime(sample) - entry.LDSDateTimePosition) <= kCommentOnSampleTime;
    if (onSample && IsPresentValue(stored)) {
        int matches = 0;
        for (const int channel : ChannelsOfMode(d.LoggingMode)) {
            const std::optional<bool> scale = CommentReadingScale(d, channel, sample, stored);
            if (!scale)
                continue;
            ++matches;
            value.Channel = channel;
            value.Unit = IsCommentHumidityChannel(channel) ? TCommentValueUnit::Humidity : TCommentValueUnit::Temperature;
            if (IsCommentHumidityChannel(channel))
                value.Fahrenheit = *scale;
        }
        // Temperature and humidity alike at that sample: which one was meant is not known.
        if (matches > 1) {
            value.Channel = 0;
            value.Unit = CommentUnitOfMode(d.LoggingMode);
            value.Fahrenheit = displayFahrenheit;
        }
    }
    value.Shown = value.Fahrenheit && IsPresentValue(stored) ? CelsiusToFahrenheit(stored) : stored;
    return value;
}

QString CommentValueUnitText(const TCommentValue& value)
{
    const QString temperature = TemperatureUnitName(value.Fahrenheit ? 1 : 0);
    switch (value.Unit) {
    case TCommentValueUnit::Humidity: return HumidityUnitText();
    case TCommentValueUnit::Shared: return temperature + QLatin1Char('/') + HumidityUnitText();
    default: return temperature;
    }
}

QString CommentValueText(const TCommentValue& value)
{
    const QString unit = CommentValueUnitText(value);
    return IsPresentValue(value.Shown) ? SafeFormat(QStringLiteral("%1.2f %s"), {value.Shown, unit}) : unit;
}

}  // namespace kvw
