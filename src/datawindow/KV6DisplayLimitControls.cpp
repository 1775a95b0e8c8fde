#include "datawindow/KV6DisplayLimitControls.h"

#include "datawindow/KV6DataWindowInfoTexts.h"
#include "datawindow/KV6MDIChildForm.h"
#include "loggermodel/GeneralStatisticsPasses.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "settings/ProgramSettings.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace kvw {

namespace src = KV6DataSetSource;

namespace {

constexpr double kLimitRange = 10000.0;
constexpr int kSpinWidth = 64;
constexpr int kHumidityChannel = 2;
const QColor kDarkRed(0x80, 0, 0);
const QColor kPink(0xFF, 0xF0, 0xF5);

int ChannelOf(int index) { return index / 2 + 1; }
bool IsUpper(int index) { return index % 2 == 1; }

}  // namespace

TKV6LimitEntry::TKV6LimitEntry(bool temperature, QWidget* parent)
    : QWidget(parent), temperature_(temperature), spin_(new QDoubleSpinBox(this)), units_(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    spin_->setDecimals(2);
    spin_->setRange(-kLimitRange, kLimitRange);
    spin_->setFixedWidth(kSpinWidth);
    spin_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    layout->addWidget(spin_);
    layout->addWidget(units_);
    units_->setText(temperature ? QStringLiteral("\u00B0C") : QStringLiteral("%RH"));
}

void TKV6LimitEntry::SetCelsiusValue(double value)
{
    const QSignalBlocker quiet(spin_);
    spin_->setValue(temperature_ && fahrenheit_ ? CelsiusToFahrenheit(value) : value);
}

double TKV6LimitEntry::GetCelsiusValue() const
{
    const double shown = spin_->value();
    return temperature_ && fahrenheit_ ? FahrenheitToCelsius(shown) : shown;
}

void TKV6LimitEntry::SetFahrenheit(bool fahrenheit)
{
    if (!temperature_ || fahrenheit == fahrenheit_)
        return;
    const double celsius = GetCelsiusValue();
    fahrenheit_ = fahrenheit;
    units_->setText(fahrenheit ? QStringLiteral("\u00B0F") : QStringLiteral("\u00B0C"));
    SetCelsiusValue(celsius);
}

void TKV6LimitEntry::SetHint(const QString& hint)
{
    const QString text = QString(hint).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    spin_->setToolTip(text);
    // The panel shows a hint only when there is one.
    setToolTip(text.trimmed().isEmpty() ? QString() : text);
}

void TKV6LimitEntry::SetPink(bool pink)
{
    QPalette palette = spin_->palette();
    palette.setColor(QPalette::Text, pink ? kDarkRed : QPalette().color(QPalette::Text));
    palette.setColor(QPalette::Base, pink ? kPink : QPalette().color(QPalette::Base));
    spin_->setPalette(palette);
}

TKV6DisplayLimitControls::TKV6DisplayLimitControls(TKV6MDIChildDataForm& window, QWidget* parent)
    : QWidget(parent), window_(window)
{
    setObjectName(QStringLiteral("LimitsControlsPanel"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    static const std::array<const char*, 6> names = {"LowerTemperature1LimitFrame", "UpperTemperature1LimitFrame",
                                                     "LowerHumidity2LimitFrame",    "UpperHumidity2LimitFrame",
                                                     "LowerTemperature3LimitFrame", "UpperTemperature3LimitFrame"};
    for (int i = 0; i < 6; ++i) {
        auto* control = new TKV6LimitEntry(ChannelOf(i) != kHumidityChannel, this);
        control->setObjectName(QString::fromLatin1(names.at(static_cast<std::size_t>(i))));
        layout->addWidget(control);
        controls_.at(static_cast<std::size_t>(i)) = control;
        connect(control->Spin(), &QDoubleSpinBox::valueChanged, this,
                [this, i] { TemperatureOrHumidityLimitControlChange(i); });
    }
}

void TKV6DisplayLimitControls::LoadChildDisplayLimitControls()
{
    const TKV6LoggerDataSet& d = window_.DataSet();
    for (int i = 0; i < 6; ++i) {
        const TKV6LoggerChannel& c = d.Channel(ChannelOf(i));
        Control(i)->SetCelsiusValue(IsUpper(i) ? c.DisplayUpperLimit : c.DisplayLowerLimit);
    }
    SetChildTemperatureUnits();
    UpdateChildDisplayLimitControls();
}

void TKV6DisplayLimitControls::SetChildTemperatureUnits()
{
    const bool fahrenheit = GlobalSettings().GeneralOptions.Units == 1;
    for (TKV6LimitEntry* control : controls_)
        control->SetFahrenheit(fahrenheit);
    UpdateChildDisplayLimitControls();
}

void TKV6DisplayLimitControls::SetPairState(int channel, int state)
{
    UpdateDisplayLimitControl((channel - 1) * 2, state);
    UpdateDisplayLimitControl((channel - 1) * 2 + 1, state);
}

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
    const int e = d.DataSource == src::Kernel ? LimitControlState::NotRead : LimitControlState::Usable;
    const int notConfigured = LimitControlState::NotConfigured;
    const int notShown = LimitControlState::NotShown;
    const int selection = window_.GetChildGraphParameterSelection();
    // The pair of shown channels by the selection on a two-channel logger.
    const auto byDisplay = [&](int first, int second, int alone, int both) {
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

void TKV6DisplayLimitControls::UpdateDisplayLimitControl(int index, int state)
{
    TKV6LimitEntry& control = *Control(index);
    states_.at(static_cast<std::size_t>(index)) = state;
    const TKV6LoggerDataSet& d = window_.DataSet();
    const int channel = ChannelOf(index);
    const bool upper = IsUpper(index);
    control.setVisible(state != LimitControlState::CannotLog);
    control.setEnabled(state == LimitControlState::Usable);
    if (state == LimitControlState::NoData || state == LimitControlState::CannotLog) {
        const QSignalBlocker quiet(control.Spin());
        control.Spin()->clear();
    }
    bool differs = false;
    QString shown;
    QString programmed;
    if (state == LimitControlState::Usable) {
        const TKV6LoggerChannel& c = d.Channel(channel);
        const double limit = upper ? c.UpperLimit : c.LowerLimit;
        differs = DiffersByHundredths(control.GetCelsiusValue(), limit);
        shown = LoggedValueWithUnitText(c.LoggedParameter, control.GetCelsiusValue());
        programmed = LoggedValueWithUnitText(c.LoggedParameter, limit);
    }
    control.SetPink(differs);
    control.SetHint(DisplayLimitControlHint(state, upper, d.ChannelCaptionLowerCase(channel), differs, shown, programmed));
}

void TKV6DisplayLimitControls::TemperatureOrHumidityLimitControlChange(int index)
{
    // Only the control the user changed is taken over: the others would bring back their shown
    // (rounded, or for cleared controls empty) values into limits nobody touched.
    TKV6LoggerDataSet& d = window_.DataSet();
    TKV6LoggerChannel& c = d.Channel(ChannelOf(index));
    const double value = Control(index)->GetCelsiusValue();
    (IsUpper(index) ? c.DisplayUpperLimit : c.DisplayLowerLimit) = value;
    UpdateChildDisplayLimitControls();
    d.SetDisplayLimitsModified();
    CalculateAllStatistics(window_);
    window_.RefreshChildViews();
}

}  // namespace kvw
