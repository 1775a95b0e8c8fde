/*
 * Shows the six display limits as entry controls and keeps them in step with the data set. An
 * index from 0 to 5 gives both the channel and the side, lower or upper.
 * LoadChildDisplayLimitControls carries the data set's display limits into the controls, then sets
 * unit and states; a user's edit runs the other way, from one control into one limit, and then
 * refreshes states, statistics and views. The states follow from data source, logger type, logging
 * mode and graph selection, and they decide visibility, enabling, colours and hint. Values pass in
 * Celsius in both directions, whatever unit is shown.
 */
#include "datawindow/KV6DisplayLimitControls.h"

#include "datawindow/KV6DataWindowInfoTexts.h"
#include "datawindow/KV6MDIChildForm.h"
#include "loggermodel/GeneralStatisticsPasses.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "settings/ProgramSettings.h"

#include "controls/SpinEdits.h"
#include "controls/ValueEntryFrames.h"

#include <QHBoxLayout>

namespace kvw {

namespace src = KV6DataSetSource;

namespace {

// This channel has plain value entries; the other two have temperature entries that can switch to
// Fahrenheit.
constexpr int kHumidityChannel = 2;
constexpr int kEntryWidth = 90;
const QColor kDarkRed(0x80, 0, 0);
const QColor kPink(0xFF, 0xF0, 0xF5);

// Two indexes share a channel: 0 and 1 give 1, 2 and 3 give 2, 4 and 5 give 3.
int ChannelOf(int index) { return index / 2 + 1; }
bool IsUpper(int index) { return index % 2 == 1; }
// The place of a temperature control among the four.
std::size_t TemperatureSlot(int index) { return static_cast<std::size_t>(index < 2 ? index : index - 2); }

}  // namespace

// The controls are created in index order, so the layout reads lower then upper, channel by
// channel. The window is kept by reference and must outlive this widget.
TKV6DisplayLimitControls::TKV6DisplayLimitControls(TKV6MDIChildDataForm& window, QWidget* parent)
    : QWidget(parent), window_(window)
{
    setObjectName(QStringLiteral("LimitsControlsPanel"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The order must match the indexes, because the loop takes the name of control i from place i.
    static const std::array<const char*, 6> names = {"LowerTemperature1LimitFrame", "UpperTemperature1LimitFrame",
                                                     "LowerHumidity2LimitFrame",    "UpperHumidity2LimitFrame",
                                                     "LowerTemperature3LimitFrame", "UpperTemperature3LimitFrame"};
    for (int i = 0; i < 6; ++i) {
        QFrame* control = nullptr;
        if (ChannelOf(i) == kHumidityChannel) {
            auto* entry = new TfrRealValueEntry(this);
            // Humidity indexes 2 and 3 land in places 0 and 1 of their own array.
            humidity_.at(static_cast<std::size_t>(i - 2)) = entry;
            // The index is captured by value: the handler runs long after the loop variable is
            // gone, and it needs to know which limit to store.
            connect(entry, &TfrRealValueEntry::Changed, this, [this, i] { TemperatureOrHumidityLimitControlChange(i); });
            control = entry;
        } else {
            auto* entry = new TfrTemperatureEntry(this);
            temperatures_.at(TemperatureSlot(i)) = entry;
            connect(entry, &TfrTemperatureEntry::Changed, this, [this, i] { TemperatureOrHumidityLimitControlChange(i); });
            control = entry;
        }
        control->setObjectName(QString::fromLatin1(names.at(static_cast<std::size_t>(i))));
        control->setFixedWidth(kEntryWidth);
        layout->addWidget(control);
    }
}

// Returns null for the humidity indexes 2 and 3. The other methods use that null as their test for
// which kind of control they hold.
TfrTemperatureEntry* TKV6DisplayLimitControls::Temperature(int index) const
{
    return ChannelOf(index) == kHumidityChannel ? nullptr : temperatures_.at(TemperatureSlot(index));
}

// Gives the inner value entry for either kind of control: a temperature control wraps one, a
// humidity control is one. Text, hint and colours can then be handled alike.
TfrRealValueEntry* TKV6DisplayLimitControls::Entry(int index) const
{
    if (TfrTemperatureEntry* temperature = Temperature(index))
        return temperature->frRealValueEntry();
    // Reached only with index 2 or 3; a temperature index has already returned above.
    return humidity_.at(static_cast<std::size_t>(index - 2));
}

QFrame* TKV6DisplayLimitControls::Control(int index) const
{
    if (TfrTemperatureEntry* temperature = Temperature(index))
        return temperature;
    return Entry(index);
}

TFSpinEdit* TKV6DisplayLimitControls::Spin(int index) const
{
    return Entry(index)->ValueSpin();
}

double TKV6DisplayLimitControls::CelsiusValue(int index) const
{
    if (const TfrTemperatureEntry* temperature = Temperature(index))
        return temperature->GetCelsiusValue();
    return Entry(index)->GetValue();
}

// The value is narrowed to float on the way in, so CelsiusValue can read back a number that
// differs from the data set's double in its last digits.
void TKV6DisplayLimitControls::SetCelsiusValue(int index, double value)
{
    if (TfrTemperatureEntry* temperature = Temperature(index))
        temperature->SetCelsiusValue(static_cast<float>(value));
    else
        Entry(index)->SetValue(static_cast<float>(value));
}

// Fills the controls from the display limits, not from the limits programmed into the logger; the
// latter serve only for the comparison in UpdateDisplayLimitControl.
void TKV6DisplayLimitControls::LoadChildDisplayLimitControls()
{
    const TKV6LoggerDataSet& d = window_.DataSet();
    for (int i = 0; i < 6; ++i) {
        const TKV6LoggerChannel& c = d.Channel(ChannelOf(i));
        SetCelsiusValue(i, IsUpper(i) ? c.DisplayUpperLimit : c.DisplayLowerLimit);
    }
    SetChildTemperatureUnits();
    UpdateChildDisplayLimitControls();
}

void TKV6DisplayLimitControls::SetChildTemperatureUnits()
{
    // Units value 1 selects Fahrenheit; any other value leaves the controls in Celsius. Humidity
    // entries have no unit to switch, so the loop covers the temperature controls alone.
    const bool fahrenheit = GlobalSettings().GeneralOptions.Units == 1;
    for (TfrTemperatureEntry* control : temperatures_)
        control->SetFahrenheit(fahrenheit);
    UpdateChildDisplayLimitControls();
}

// Gives both limits of a channel the same state. Channel 3, for example, addresses the controls (3
// - 1) * 2 = 4 and 5.
void TKV6DisplayLimitControls::SetPairState(int channel, int state)
{
    UpdateDisplayLimitControl((channel - 1) * 2, state);
    UpdateDisplayLimitControl((channel - 1) * 2 + 1, state);
}

// Works out the state of each pair from the data set. Combinations that match no branch keep the
// state they had, so a new source, logger type or mode needs its own branch here.
void TKV6DisplayLimitControls::UpdateChildDisplayLimitControls()
{
    const TKV6LoggerDataSet& d = window_.DataSet();
    if (d.DataSource == src::None) {
        for (int channel : {1, 2, 3})
            SetPairState(channel, LimitControlState::NoData);
        return;
    }
    if (d.DataSource > src::WebLegacyFile)
        return;
    // This is the state for a channel that is configured and shown. With the source Kernel such a
    // channel counts as not yet read, so its controls stay disabled.
    const int e = d.DataSource == src::Kernel ? LimitControlState::NotRead : LimitControlState::Usable;
    const int notConfigured = LimitControlState::NotConfigured;
    const int notShown = LimitControlState::NotShown;
    const int selection = window_.GetChildGraphParameterSelection();
    // The pair of shown channels by the selection on a two-channel logger.
    const auto byDisplay = [&](int first, int second, int alone, int both) {
        // A selection that is none of the three values leaves both pairs as they were. For logger
        // type 2 in mode 5, selection 4 marks channel 1 as not shown and gives channel 3 the state
        // e, while selection 5 gives e to both.
        if (selection == 1) {
            SetPairState(first, e);
            SetPairState(second, notShown);
        } else if (selection == alone) {
            SetPairState(first, notShown);
            SetPairState(second, e);
        } else if (selection == both) {
            SetPairState(first, e);
            SetPairState(second, e);
        }
    };
    // The logger type settles which channels exist at all, then the mode which of them are
    // configured. Mode and selection numbers add up alike: 1 for channel 1, 2 for channel 2 and 4
    // for channel 3, so 3 means channels 1 and 2, and 5 means channels 1 and 3.
    switch (d.LoggerType) {
    case 0:
        SetPairState(1, e);
        SetPairState(2, LimitControlState::CannotLog);
        SetPairState(3, LimitControlState::CannotLog);
        break;
    case 1:
        SetPairState(3, LimitControlState::CannotLog);
        if (d.LoggingMode == 1) {
            SetPairState(1, e);
            SetPairState(2, notConfigured);
        } else if (d.LoggingMode == 2) {
            SetPairState(1, notConfigured);
            SetPairState(2, e);
        } else if (d.LoggingMode == 3) {
            byDisplay(1, 2, 2, 3);
        }
        break;
    case 2:
        SetPairState(2, LimitControlState::CannotLog);
        if (d.LoggingMode == 1) {
            SetPairState(1, e);
            SetPairState(3, notConfigured);
        } else if (d.LoggingMode == 4) {
            SetPairState(1, notConfigured);
            SetPairState(3, e);
        } else if (d.LoggingMode == 5) {
            byDisplay(1, 3, 4, 5);
        }
        break;
    default: break;
    }
}

// Applies one state to one control. It is run again after every edit, so it must also undo what an
// earlier state set, such as the warning colours.
void TKV6DisplayLimitControls::UpdateDisplayLimitControl(int index, int state)
{
    states_.at(static_cast<std::size_t>(index)) = state;
    const TKV6LoggerDataSet& d = window_.DataSet();
    const int channel = ChannelOf(index);
    const bool upper = IsUpper(index);
    TfrRealValueEntry& entry = *Entry(index);
    // Only a channel the logger cannot log disappears; in the other unusable states the control
    // stays visible but disabled, and its hint is built for that state.
    Control(index)->setVisible(state != LimitControlState::CannotLog);
    if (TfrTemperatureEntry* temperature = Temperature(index))
        temperature->SetEnabled(state == LimitControlState::Usable);
    else
        entry.SetEnabled(state == LimitControlState::Usable);
    // The remaining states keep the text, so a limit reappears unchanged when its channel is shown
    // again.
    if (state == LimitControlState::NoData || state == LimitControlState::CannotLog)
        entry.SetText(QString());
    // Stays false in every state but Usable, which brings the normal colours back below.
    bool differs = false;
    QString shown;
    QString programmed;
    if (state == LimitControlState::Usable) {
        const TKV6LoggerChannel& c = d.Channel(channel);
        const double limit = upper ? c.UpperLimit : c.LowerLimit;
        // Compares what the control holds with the programmed limit, not with the stored display
        // limit.
        differs = DiffersByHundredths(CelsiusValue(index), limit);
        shown = LoggedValueWithUnitText(c.LoggedParameter, CelsiusValue(index));
        programmed = LoggedValueWithUnitText(c.LoggedParameter, limit);
    }
    QPalette palette = entry.ValueSpin()->palette();
    // A default-constructed palette supplies the application's own colours, so the highlight is
    // removed without remembering what was there before.
    palette.setColor(QPalette::Text, differs ? kDarkRed : QPalette().color(QPalette::Text));
    palette.setColor(QPalette::Base, differs ? kPink : QPalette().color(QPalette::Base));
    entry.ValueSpin()->setPalette(palette);
    // The hint text breaks its lines with CR, while a Qt tooltip needs LF.
    const QString hint = DisplayLimitControlHint(state, upper, d.ChannelCaptionLowerCase(channel), differs, shown,
                                                 programmed)
                             .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    entry.SetHint(hint);
    // The panel shows a hint only when there is one.
    Control(index)->setToolTip(hint.trimmed().isEmpty() ? QString() : hint);
}

void TKV6DisplayLimitControls::TemperatureOrHumidityLimitControlChange(int index)
{
    // Only the control the user changed is taken over: the others would bring back their shown
    // (rounded, or for cleared controls empty) values into limits nobody touched.
    TKV6LoggerDataSet& d = window_.DataSet();
    TKV6LoggerChannel& c = d.Channel(ChannelOf(index));
    const double value = CelsiusValue(index);
    (IsUpper(index) ? c.DisplayUpperLimit : c.DisplayLowerLimit) = value;
    // The edit may have moved the value away from the programmed limit or back to it, so colours
    // and hints are worked out again.
    UpdateChildDisplayLimitControls();
    d.SetDisplayLimitsModified();
    // The statistics come before the refresh, so that the views are redrawn after the figures have
    // been recalculated for the new limit.
    CalculateAllStatistics(window_);
    window_.RefreshChildViews();
}

}  // namespace kvw
