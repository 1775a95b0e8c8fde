#pragma once

// One page of the options dialog: its controls are built from its record table, filled from the
// settings when the dialog shows, checked, and copied back on OK or Apply; its enable rules run
// after filling and whenever a control they read is clicked or changed.

#include "shell/options/OptionBinder.h"

#include <QList>
#include <QFrame>

class QFormLayout;

namespace kvw {

struct SettingsFont;
class TOptionsPage;

// A validation failure: the message, its help context and the page that shows it.
struct TOptionsError
{
    QString Text;
    int HelpContext = 0;
};

// What the pages ask of the dialog.
class IOptionsDialog
{
public:
    virtual ~IOptionsDialog() = default;
    // The unit the dialog's temperature fields show now (follows the Units radios).
    virtual bool UnitsFahrenheit() const = 0;
    virtual void SetUnitsFahrenheit(bool fahrenheit) = 0;
    // Converts every page's temperatures to the other unit and makes it the shown one.
    virtual void SwitchUnits(bool toFahrenheit) = 0;
    virtual bool KioskMode() const = 0;
    // The language radios act at once: the language is set and chosen again, the dialog translated.
    virtual void LanguageChosen(int item) = 0;
    // Makes the page with this caption the active one and selects its tree node (jump buttons).
    virtual void JumpToPage(const QString& caption) = 0;
    virtual TOptionsPage* Page(const QString& name) const = 0;
    // OK's validation and ApplyOptions, for the test e-mail; false when the validation failed.
    virtual bool ValidateAndApply() = 0;
};

// A frame, so that greying the page greys its controls and leaves the page itself selectable.
class TOptionsPage : public QFrame
{
    Q_OBJECT
public:
    TOptionsPage(IOptionsDialog& dialog, QWidget* parent, const char* name, const char* caption, int helpContext);

    QString Caption() const { return FCaption; }
    int HelpContext() const { return FHelpContext; }
    TOptionBinder& Binder() { return FBinder; }
    const TOptionBinder& Binder() const { return FBinder; }

    // The table's rows, then the page's own controls; the enable rules run last.
    virtual void Load(const TSettingTargets& targets);
    virtual void Store(const TSettingTargets& targets);
    virtual void UpdateEnables() {}
    // The page's temperatures shown in the other unit.
    virtual void SwitchUnits(bool toFahrenheit) { FBinder.SwitchTemperatureUnit(toFahrenheit); }
    // Pages whose rules keep kiosk mode in mind run them in kiosk mode too; the others stay greyed.
    virtual bool EnableRulesInKioskMode() const { return false; }
    virtual QList<TOptionsError> Validate() const { return {}; }

    // A control of the page by its object name.
    template <typename T = QWidget>
    T* Get(const char* name) const
    {
        return findChild<T*>(QString::fromLatin1(name));
    }

protected:
    QFormLayout* Layout() const { return FLayout; }
    void AddRows(std::initializer_list<TOptionRow> rows)
    {
        FBinder.AddRows(this, FLayout, rows);
        AlignColourCaptions();
    }
    bool Checked(const char* name) const;
    void Grey(const char* name, bool enabled) const;
    // The sample panels of a temperature, a humidity and both, as the four value-format check boxes
    // (parentheses, units, comma, degrees) say.
    struct TValueFormatControls
    {
        const char* Panels[3];
        const char* Parentheses;
        const char* Units;
        const char* Comma;
        const char* Degrees;
    };
    void ShowValueSamples(const TValueFormatControls& controls) const;
    // A colour row carries its caption inside its frame: one caption width for the whole page lines
    // the swatches up.
    void AlignColourCaptions();
    // A "Font" button that edits a display font at once (Cancel does not undo it).
    void AddFontButton(const char* name, SettingsFont& font);
    // The enable rules run again whenever one of these controls is clicked or changed.
    void RulesFollow(std::initializer_list<const char*> names);

    IOptionsDialog& FDialog;

private:
    QString FCaption;
    int FHelpContext;
    QFormLayout* FLayout;
    TOptionBinder FBinder;
};

} // namespace kvw
