#pragma once

// What a comment's value anchor stands for. A file keeps only the value, on the graph's scale
// (Celsius; humidity placed where its axis label reads the same number in the unit shown when the
// comment was made): a comment standing at a sample's time on one channel's reading is that
// channel's reading, in that channel's unit; any other value is a point of the scale, which a
// temperature and humidity graph shares between both units.

#include <QString>

namespace kvw {

class TKV6LoggerDataSet;
struct TKV6CommentEntry;

enum class TCommentValueUnit { Temperature, Humidity, Shared };

struct TCommentValue {
    int Channel = 0;  // the channel whose reading it is; 0 for a point of the scale
    TCommentValueUnit Unit = TCommentValueUnit::Temperature;
    bool Fahrenheit = false;  // read on a Fahrenheit scale: shown = stored in Fahrenheit
    double Shown = 0;         // the number a reader sees
    bool operator==(const TCommentValue&) const = default;
};

// The comment's value as `displayFahrenheit` shows the graph's scale. A humidity reading keeps the
// scale it was taken on, so it reads the same number after the display unit changed.
TCommentValue CommentValueOf(const TKV6LoggerDataSet& dataSet, const TKV6CommentEntry& entry, bool displayFahrenheit);
QString CommentValueUnitText(const TCommentValue& value);  // "°C", "°F", "%RH", "°C/%RH"
QString CommentValueText(const TCommentValue& value);      // "65.00 %RH"; the unit alone without a value

}  // namespace kvw
