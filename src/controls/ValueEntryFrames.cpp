/*
 * Wraps a real-number spin edit with a unit label, and builds a temperature entry on top that can
 * show Celsius or Fahrenheit. Calls pass down from the temperature frame to the value frame to the
 * spin edit, and Changed travels back up the same way. The number is kept only in the spin edit's
 * text, in the unit shown, and is converted on the way in and out.
 */
#include "controls/ValueEntryFrames.h"

#include "controls/ControlHelpers.h"
#include "controls/SpinEdits.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace kvw {

namespace {

QHBoxLayout* TightRow(QWidget* owner)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    return layout;
}

} // namespace

float CelsiusToFahrenheit(float celsius)
{
    // 20 °C gives 20 * 9 / 5 + 32 = 68 °F.
    return celsius * 9.0F / 5.0F + 32.0F;
}

float FahrenheitToCelsius(float fahrenheit)
{
    return (fahrenheit - 32.0F) * 5.0F / 9.0F;
}

TfrRealValueEntry::TfrRealValueEntry(QWidget* parent)
    : QFrame(parent), FRealValueEntryPanel(new QFrame(this)), FValueSpin(new TFSpinEdit(FRealValueEntryPanel)),
      FUnitsLabel(new QLabel(QStringLiteral("%RH"), FRealValueEntryPanel))
{
    setObjectName(QStringLiteral("frRealValueEntry"));
    FValueSpin->setObjectName(QStringLiteral("ValueSpin"));
    FUnitsLabel->setObjectName(QStringLiteral("UnitsLabel"));
    TightRow(this)->addWidget(FRealValueEntryPanel);
    QHBoxLayout* row = TightRow(FRealValueEntryPanel);
    row->addWidget(FValueSpin, 1);
    row->addWidget(FUnitsLabel);
    // Follows the text, so typing, stepping and the correction on exit each raise Changed when
    // they alter it.
    connect(FValueSpin, &QLineEdit::textChanged, this, &TfrRealValueEntry::Changed);
}

void TfrRealValueEntry::SetValue(float value)
{
    // Blocks textChanged while the value is set, so Changed is not raised for values set by the
    // program.
    const QSignalBlocker silent(FValueSpin);
    FValueSpin->SetValue(value);
}

float TfrRealValueEntry::GetValue() const
{
    return FValueSpin->GetValue();
}

void TfrRealValueEntry::SetText(const QString& text)
{
    const QSignalBlocker silent(FValueSpin);
    // The text goes in as given, neither limited nor rounded, unlike in SetValue.
    FValueSpin->setText(text);
}

void TfrRealValueEntry::SetIncrement(float increment)
{
    FValueSpin->SetIncrement(increment);
}

void TfrRealValueEntry::SetHint(const QString& hint)
{
    FRealValueEntryPanel->setToolTip(hint);
    FValueSpin->setToolTip(hint);
}

void TfrRealValueEntry::SetEnabled(bool enabled)
{
    SetControlEnabledGreyed(FValueSpin, enabled);
}

TfrTemperatureEntry::TfrTemperatureEntry(QWidget* parent)
    : QFrame(parent), FRealValueEntry(new TfrRealValueEntry(this))
{
    setObjectName(QStringLiteral("frTemperatureEntry"));
    TightRow(this)->addWidget(FRealValueEntry);
    FRealValueEntry->UnitsLabel()->setText(QStringLiteral("°C"));
    FRealValueEntry->SetIncrement(kCelsiusIncrement);
    connect(FRealValueEntry, &TfrRealValueEntry::Changed, this, &TfrTemperatureEntry::Changed);
}

void TfrTemperatureEntry::SetCelsiusValue(float celsius)
{
    FRealValueEntry->SetValue(FFahrenheit ? CelsiusToFahrenheit(celsius) : celsius);
}

float TfrTemperatureEntry::GetCelsiusValue() const
{
    // Starts from the rounded text, so Fahrenheit may not return exactly what was set: with two
    // decimals 20.01 °C is shown as 68.02 and reads back as about 20.011.
    const float shown = FRealValueEntry->GetValue();
    return FFahrenheit ? FahrenheitToCelsius(shown) : shown;
}

void TfrTemperatureEntry::SetShownValue(float value)
{
    FRealValueEntry->SetValue(value);
}

float TfrTemperatureEntry::GetShownValue() const
{
    return FRealValueEntry->GetValue();
}

void TfrTemperatureEntry::SetFahrenheit(bool fahrenheit)
{
    // The number is converted only on a real change of unit; a repeated call would otherwise turn
    // 68 °F into 154.4.
    if (fahrenheit != FFahrenheit) {
        const float shown = FRealValueEntry->GetValue();
        // SetValue is silent, so a change of unit does not raise Changed.
        FRealValueEntry->SetValue(fahrenheit ? CelsiusToFahrenheit(shown) : FahrenheitToCelsius(shown));
        FFahrenheit = fahrenheit;
    }
    // Set on each call, even with the unit unchanged, so a step given through SetIncrement has to
    // be set again afterwards.
    FRealValueEntry->SetIncrement(fahrenheit ? kFahrenheitIncrement : kCelsiusIncrement);
    FRealValueEntry->UnitsLabel()->setText(fahrenheit ? QStringLiteral("°F") : QStringLiteral("°C"));
}

void TfrTemperatureEntry::SetIncrement(float increment)
{
    FRealValueEntry->SetIncrement(increment);
}

void TfrTemperatureEntry::SetEnabled(bool enabled)
{
    FRealValueEntry->SetEnabled(enabled);
}

} // namespace kvw
