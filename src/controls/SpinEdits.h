#pragma once

// Single-line edits with spin buttons for a real number (TFSpinEdit) and for a hexadecimal whole
// number (THexSpinEdit). The value lives in the text: reading a text that is no number gives the
// lower limit, and a typed value outside the limits is corrected when the edit loses the focus.

#include "controls/SpinEditRules.h"

#include <QLineEdit>
#include <QWidget>

class QToolButton;

namespace kvw {

// The pair of arrow buttons at the right edge of a spin edit.
class TSpinButton : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 15;
    static constexpr int kHeight = 17;

    explicit TSpinButton(QWidget* parent);

    QToolButton* UpButton() const { return FUpButton; }
    QToolButton* DownButton() const { return FDownButton; }

Q_SIGNALS:
    void UpClick();
    void DownClick();

private:
    QToolButton* FUpButton;
    QToolButton* FDownButton;
};

// What both spin edits share: the key filter with its beep, the Up and Down keys, paste and cut
// only while the text may be edited, the select-all on entry and the correction on exit.
class TCustomSpinEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TCustomSpinEdit(QWidget* parent);

    bool EditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(bool enabled);
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool autoSelect) { FAutoSelect = autoSelect; }
    TSpinButton* Button() const { return FButton; }

    virtual bool IsValidChar(QChar c) const = 0;
    // A read-only edit beeps instead of stepping.
    virtual void UpClick();
    virtual void DownClick();

protected:
    virtual void Step(bool up) = 0;
    // Rewrites a text outside the limits when the focus leaves.
    virtual void CorrectOnExit() = 0;
    bool CanChangeText() const { return FEditorEnabled && !isReadOnly(); }

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void UpdateMinimumHeight();

    TSpinButton* FButton;
    bool FEditorEnabled = true;
    bool FAutoSelect = true;
};

class TFSpinEdit : public TCustomSpinEdit
{
    Q_OBJECT
public:
    explicit TFSpinEdit(QWidget* parent = nullptr);

    float GetValue() const;
    void SetValue(float value);
    // The value as the text writes it, without rounding to single precision (for storing a value
    // shown with more digits than a float keeps, unchanged).
    double GetExactValue() const;
    float MinValue() const { return FRules.MinValue; }
    void SetMinValue(float value) { FRules.MinValue = value; }
    float MaxValue() const { return FRules.MaxValue; }
    void SetMaxValue(float value) { FRules.MaxValue = value; }
    float Increment() const { return FRules.Increment; }
    void SetIncrement(float increment) { FRules.Increment = increment; }
    int Precision() const { return FRules.Precision; }
    void SetPrecision(int precision) { FRules.Precision = precision; }
    bool Detent() const { return FRules.Detent; }
    void SetDetent(bool detent) { FRules.Detent = detent; }

    bool IsValidChar(QChar c) const override;

protected:
    void Step(bool up) override;
    void CorrectOnExit() override;

private:
    TFSpinEditRules FRules;
};

class THexSpinEdit : public TCustomSpinEdit
{
    Q_OBJECT
public:
    explicit THexSpinEdit(QWidget* parent = nullptr);

    std::uint32_t GetValue() const;
    void SetValue(std::uint32_t value);
    std::uint32_t MinValue() const { return FRules.MinValue; }
    void SetMinValue(std::uint32_t value) { FRules.MinValue = value; }
    std::uint32_t MaxValue() const { return FRules.MaxValue; }
    void SetMaxValue(std::uint32_t value) { FRules.MaxValue = value; }
    std::int32_t Increment() const { return FRules.Increment; }
    void SetIncrement(std::int32_t increment) { FRules.Increment = increment; }

    bool IsValidChar(QChar c) const override;

protected:
    void Step(bool up) override;
    void CorrectOnExit() override;

private:
    THexSpinEditRules FRules;
};

// The locale's decimal separator, which a number spin edit reads and writes.
QChar SpinEditDecimalSeparator();

} // namespace kvw
