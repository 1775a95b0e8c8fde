#pragma once

// A number spin edit beside its units label (TfrRealValueEntry), and the temperature entry built on
// it (TfrTemperatureEntry), which holds degrees Celsius and shows them in Celsius or Fahrenheit.
// Values set by the program never raise the change notification; the user's edits do.

#include <QFrame>

class QLabel;

namespace kvw {

class TFSpinEdit;

class TfrRealValueEntry : public QFrame
{
    Q_OBJECT
public:
    explicit TfrRealValueEntry(QWidget* parent = nullptr);

    void SetValue(float value);
    float GetValue() const;
    void SetText(const QString& text);
    void SetIncrement(float increment);
    void SetHint(const QString& hint);
    // Greyed as a spin edit, so the frame itself stays enabled.
    void SetEnabled(bool enabled);

    TFSpinEdit* ValueSpin() const { return FValueSpin; }
    QLabel* UnitsLabel() const { return FUnitsLabel; }
    QFrame* RealValueEntryPanel() const { return FRealValueEntryPanel; }

Q_SIGNALS:
    // The shown text changed other than through this frame's setters.
    void Changed();

private:
    QFrame* FRealValueEntryPanel;
    TFSpinEdit* FValueSpin;
    QLabel* FUnitsLabel;
};

class TfrTemperatureEntry : public QFrame
{
    Q_OBJECT
public:
    static constexpr float kCelsiusIncrement = 0.1F;
    static constexpr float kFahrenheitIncrement = 0.2F;

    explicit TfrTemperatureEntry(QWidget* parent = nullptr);

    void SetCelsiusValue(float celsius);
    float GetCelsiusValue() const;
    // The value in the unit shown.
    void SetShownValue(float value);
    float GetShownValue() const;
    void SetFahrenheit(bool fahrenheit);
    bool IsFahrenheit() const { return FFahrenheit; }
    void SetIncrement(float increment);
    void SetEnabled(bool enabled);

    TfrRealValueEntry* frRealValueEntry() const { return FRealValueEntry; }

Q_SIGNALS:
    void Changed();

private:
    TfrRealValueEntry* FRealValueEntry;
    bool FFahrenheit = false;
};

float CelsiusToFahrenheit(float celsius);
float FahrenheitToCelsius(float fahrenheit);

} // namespace kvw
