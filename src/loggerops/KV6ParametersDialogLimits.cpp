// The limit entries of the parameters dialog: a limit typed is held to its channel's range on the logger
// (the range the warning panel and the check before writing use too), and every clamp is told.

#include "controls/SpinEdits.h"
#include "controls/ValueEntryFrames.h"
#include "loggerops/KV6ParametersDialog.h"

#include <cmath>

namespace kvw {

namespace {

// Limits are kept in single precision by the entries.
constexpr double kClampTolerance = 0.001;

}  // namespace

TFSpinEdit* TProgramParametersForm::LimitSpin(int channel, bool upper) const
{
    const TChannelControls& c = FChannels.at(std::size_t(channel - 1));
    if (c.UpperTemperature)
        return (upper ? c.UpperTemperature : c.LowerTemperature)->frRealValueEntry()->ValueSpin();
    return upper ? c.UpperHumidity : c.LowerHumidity;
}

double TProgramParametersForm::LimitValue(int channel, bool upper) const
{
    const TChannelControls& c = FChannels.at(std::size_t(channel - 1));
    if (c.UpperTemperature)
        return (upper ? c.UpperTemperature : c.LowerTemperature)->GetCelsiusValue();
    return (upper ? c.UpperHumidity : c.LowerHumidity)->GetExactValue();
}

void TProgramParametersForm::SetLimitValue(int channel, bool upper, double value)
{
    const TChannelControls& c = FChannels.at(std::size_t(channel - 1));
    if (c.UpperTemperature)
        (upper ? c.UpperTemperature : c.LowerTemperature)->SetCelsiusValue(float(value));
    else
        (upper ? c.UpperHumidity : c.LowerHumidity)->SetValue(float(value));
}

void TProgramParametersForm::ClampLimit(int channel, bool upper)
{
    const TParameterValues values = GatherValues();
    const TLimitRange range = ChannelLimitRange(values, channel);
    const double value = LimitValue(channel, upper);
    double limited = value;
    if (value > range.Maximum + kClampTolerance)
        limited = range.Maximum;
    else if (value < range.Minimum - kClampTolerance)
        limited = range.Minimum;
    if (limited == value)
        return;
    SetLimitValue(channel, upper, limited);
    const QString note = LimitClampedText(values, channel, upper, value, limited);
    // Several clamps of one filling are told together; the asterisk marks the first.
    if (!ClampNoteStands() || FClampNoteValidated) {
        FClampNote = note;
        FClampControl = LimitControl(channel, upper);
        FClampChannel = channel;
        FClampUpper = upper;
        FClampValue = limited;
    } else {
        FClampNote += QLatin1Char('\n') + note;
    }
    FClampNoteValidated = false;
    UpdateWarningPanel();
}

void TProgramParametersForm::ClampFilledLimits()
{
    FClampNote.clear();
    FClampControl = TParameterControl::None;
    FClampNoteValidated = false;
    // A temperature limit is shown as the logger or the set holds it: the warning names the range and
    // OK refuses it. A humidity beyond 0..100 cannot be held at all.
    for (const int channel : {2, 4}) {
        ClampLimit(channel, true);
        ClampLimit(channel, false);
    }
    UpdateWarningPanel();
}

bool TProgramParametersForm::ClampNoteStands() const
{
    // The note is about the value the clamp left; once that limit changed, by the user or the
    // program, it is history.
    return !FClampNote.isEmpty() && std::fabs(LimitValue(FClampChannel, FClampUpper) - FClampValue) <= kClampTolerance;
}

void TProgramParametersForm::ConnectLimitClamps()
{
    for (int channel = 1; channel <= kChannels; ++channel) {
        for (const bool upper : {true, false}) {
            TFSpinEdit* spin = LimitSpin(channel, upper);
            connect(spin, &QLineEdit::editingFinished, this, [this, channel, upper] {
                if (!FFilling)
                    ClampLimit(channel, upper);
            });
        }
    }
}

}  // namespace kvw
