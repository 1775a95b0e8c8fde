#pragma once

// Builds the controls of an options page from its record table and copies values between them and
// the settings variables, which it finds by section and key among the settings file's bindings.

#include "settings/SettingBindings.h"
#include "shell/options/OptionRows.h"

#include <QHash>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <vector>

class QFormLayout;
class QGroupBox;
class QWidget;

namespace kvw {

// The settings variables by "Section/Key".
class TSettingTargets
{
public:
    explicit TSettingTargets(ProgramSettings& settings);

    // Null when no key of that name is bound.
    const SettingBinding* Find(const QString& section, const QString& key) const;
    QVariant Value(const QString& section, const QString& key) const;
    void SetValue(const QString& section, const QString& key, const QVariant& value) const;
    QStringList* List(const QString& sectionAndKey) const;

private:
    std::vector<SettingBinding> FBindings;
    QHash<QString, qsizetype> FIndex;
};

class TOptionBinder
{
public:
    // Whether the temperature rows show Fahrenheit (the dialog's display unit).
    using TFahrenheit = std::function<bool()>;

    explicit TOptionBinder(TFahrenheit fahrenheit);

    // Creates the controls of the rows on `page`, adding each to `layout`.
    void AddRows(QWidget* page, QFormLayout* layout, std::initializer_list<TOptionRow> rows);
    const std::vector<TOptionRow>& Rows() const { return FRows; }
    const TOptionRow* Row(const QString& name) const;
    QWidget* Control(const QString& name) const { return FControls.value(name); }

    // Every row from its setting (histories attached), or into it.
    void Load(const TSettingTargets& targets);
    void Store(const TSettingTargets& targets) const;

    // The temperature rows' shown values converted to the other unit, with its increment
    // (0.2 for Fahrenheit, 0.1 for Celsius).
    void SwitchTemperatureUnit(bool toFahrenheit);

    // The value a control shows (Celsius or Fahrenheit, a key in the clear) and setting it.
    QVariant ControlValue(const TOptionRow& row) const;
    void SetControlValue(const TOptionRow& row, const QVariant& shown);
    // The shown value of a stored one and back.
    QVariant ShownValue(const TOptionRow& row, const QVariant& stored) const;
    QVariant StoredValue(const TOptionRow& row, const QVariant& shown) const;

private:
    QWidget* CreateControl(QWidget* page, QFormLayout* layout, const TOptionRow& row);

    TFahrenheit FFahrenheit;
    std::vector<TOptionRow> FRows;
    QHash<QString, QWidget*> FControls;
};

// The items of a Radios or DropDown row.
QStringList OptionItems(const TOptionRow& row);
// A group of radio buttons named `name` + "_" + item number, and its checked item (-1 for none);
// checking an item outside the group leaves none checked, and no click handler runs.
QGroupBox* NewRadioGroup(QWidget* parent, const QString& name, const QString& title, const QStringList& items);
int CheckedRadio(const QWidget* group);
void CheckRadio(QWidget* group, int index);
// The keys and passwords of the dialog: a wrapped setting text shown in the clear, padded or cut to
// 32 characters unless blank, and stored trimmed, padded or cut to 32 characters and wrapped again.
QString ShownSecretText(const QString& stored);
QString StoredSecretText(const QString& shown);

} // namespace kvw
