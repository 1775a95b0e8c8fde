/*
 * Checks the row tables that tie the controls of the options dialog to the program settings.
 * AllRows collects the rows of the form's pages, and each test walks that list, so a new table row
 * is tested without a new test. Values travel both ways: settings written through TSettingTargets
 * must appear in the controls after FormShow, and values put in the controls must be in the
 * settings after Apply. OtherShownValue picks a value that differs from the one shown, because an
 * unchanged value would prove nothing.
 */
#include "OptionsTestScope.h"
#include "shell/options/OptionBinder.h"
#include "support/QStringPrinter.h"

#include <QPushButton>
#include <QSet>

#include <cmath>
#include <limits>

namespace kvw {
namespace {

using K = TOptionKind;

QString KeyOf(const TOptionRow& row)
{
    return QString::fromLatin1(row.Section) + QLatin1Char('/') + QString::fromLatin1(row.Key);
}

// Rows whose page changes the value after storing it; their own tests cover them.
bool StoredAsTyped(const TOptionRow& row)
{
    static const QSet<QString> kAdjusted = {
        QStringLiteral("KelvanorixWebURLEdit"),  // gets a trailing "/"
        QStringLiteral("ROC_temperature_1_spin_edit_box"), QStringLiteral("ROC_temperature_2_spin_edit_box"),
        QStringLiteral("ROC_temperature_3_spin_edit_box"), QStringLiteral("ROC_temperature_4_spin_edit_box"),
        QStringLiteral("ROC_temperature_5_spin_edit_box"), // sorted after storing
        QStringLiteral("units_group"), // the unit the other temperatures are shown in
    };
    // Secret and hidden rows are left out as well. kAdjusted is matched by control name, so
    // renaming one of those controls means changing its entry too.
    return row.Kind != K::Secret && (row.Flags & OptionFlag::Hidden) == 0 &&
           !kAdjusted.contains(QString::fromLatin1(row.Name));
}

// A value the control can show other than `current`, inside its range.
QVariant OtherShownValue(const TOptionRow& row, const QVariant& current)
{
    switch (row.Kind) {
    case K::Check: return !current.toBool();
    case K::Radios:
    case K::DropDown: {
        const int count = int(OptionItems(row).size());
        const QStringList values = row.Values != nullptr ? QString::fromLatin1(row.Values).split(u'|') : QStringList{};
        // The search starts one past the current index and wraps round: with 3 items and index 2
        // shown, step 1 gives 0. Entries marked "-" in Values are passed over. Without Values,
        // value() gives an empty string, so the next index is taken.
        for (int step = 1; step < count; ++step) {
            const int index = (current.toInt() + step) % count;
            if (values.value(index) != QLatin1String("-"))
                return index;
        }
        return current;
    }
    // With a minimum of 1 this gives 3, or 4 if 3 is already shown.
    case K::IntSpin: return current.toInt() == int(row.Minimum) + 2 ? int(row.Minimum) + 3 : int(row.Minimum) + 2;
    case K::RealSpin: {
        // Equal bounds mean no limits. A row from 0 with increment 0.1 gives 0.2, or its maximum
        // if about 0.2 is already shown.
        const bool limited = row.Minimum != row.Maximum;
        const double candidate = limited ? row.Minimum + 2 * row.Increment : 12.5;
        return std::fabs(current.toDouble() - candidate) < 1e-3 ? (limited ? row.Maximum : 7.25) : candidate;
    }
    case K::Colour: return current.toInt() == 0x123456 ? 0x654321 : 0x123456;
    case K::Memo: return QStringList{QStringLiteral("first"), current.toStringList().value(0) + QStringLiteral("x")};
    default: return current.toString() + QStringLiteral("x");
    }
}

// The value as its setting variable holds it.
QVariant AsStored(const SettingBinding& binding, const QVariant& value)
{
    // Going through a scratch ProgramSettings gives the expected value the same conversion as the
    // real one, without touching the global settings.
    ProgramSettings scratch;
    const TSettingTargets targets(scratch);
    targets.SetValue(binding.Section, binding.Key, value);
    return targets.Value(binding.Section, binding.Key);
}

bool SameValue(const QVariant& a, const QVariant& b)
{
    // Doubles are tested first, so a double matches a number held as text within 0.001. The final
    // comparison is by text, where 5 and "5" are equal.
    if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double)
        return std::fabs(a.toDouble() - b.toDouble()) < 1e-3;
    if (a.typeId() == QMetaType::QStringList || b.typeId() == QMetaType::QStringList)
        return a.toStringList() == b.toStringList();
    return a.toString() == b.toString();
}

struct TBoundRow
{
    TOptionsPage* Page;
    TOptionRow Row;
};

// The order is fixed by pages and then rows, which lets the tests keep parallel vectors indexed
// like this one.
std::vector<TBoundRow> AllRows(const Toptions_form& form)
{
    std::vector<TBoundRow> rows;
    for (TOptionsPage* page : form.Pages()) {
        for (const TOptionRow& row : page->Binder().Rows())
            rows.push_back({page, row});
    }
    return rows;
}

class OptionRecordTables : public ::testing::Test
{
protected:
    // Declared before the form, so it is set up before the dialog is built and outlives it.
    test::OptionsTestScope scope;
    Toptions_form form;
};

TEST_F(OptionRecordTables, EveryRowIsBoundToItsOwnSetting)
{
    const TSettingTargets targets(GlobalSettings());
    QSet<QString> keys;
    for (const TBoundRow& bound : AllRows(form)) {
        EXPECT_NE(targets.Find(QString::fromLatin1(bound.Row.Section), QString::fromLatin1(bound.Row.Key)), nullptr)
            << bound.Row.Name;
        EXPECT_FALSE(keys.contains(KeyOf(bound.Row))) << KeyOf(bound.Row).toStdString();
        keys.insert(KeyOf(bound.Row));
        if (bound.Row.History != nullptr) {
            EXPECT_NE(targets.List(QString::fromLatin1(bound.Row.History)), nullptr) << bound.Row.History;
        }
    }
    // Guards against empty tables, with which the loop above would pass unchecked.
    EXPECT_GT(keys.size(), 250);
}

// Each control shows its setting when the dialog opens and writes it back on Apply.
TEST_F(OptionRecordTables, ControlsShowTheirSettingsAndStoreThemOnApply)
{
    const std::vector<TBoundRow> rows = AllRows(form);
    std::vector<QVariant> shown;
    {
        form.FormShow();
        const TSettingTargets targets(GlobalSettings());
        for (const TBoundRow& bound : rows) {
            const TOptionBinder& binder = bound.Page->Binder();
            const QVariant other = OtherShownValue(bound.Row, binder.ControlValue(bound.Row));
            // Kept for skipped rows too, so that shown[i] belongs to rows[i].
            shown.push_back(other);
            if (StoredAsTyped(bound.Row))
                targets.SetValue(QString::fromLatin1(bound.Row.Section), QString::fromLatin1(bound.Row.Key),
                                 binder.StoredValue(bound.Row, other));
        }
    }
    // Loads the controls again, now from the settings changed above.
    form.FormShow();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!StoredAsTyped(rows[i].Row))
            continue;
        const QVariant control = rows[i].Page->Binder().ControlValue(rows[i].Row);
        EXPECT_TRUE(SameValue(control, shown[i]))
            << rows[i].Row.Name << " shows " << control.toString().toStdString() << " for "
            << shown[i].toString().toStdString();
    }

    std::vector<QVariant> expected;
    for (const TBoundRow& bound : rows) {
        TOptionBinder& binder = bound.Page->Binder();
        binder.SetControlValue(bound.Row, OtherShownValue(bound.Row, binder.ControlValue(bound.Row)));
        // Expects what the control holds after the change, not what it was given, since a control
        // may round or limit a value.
        expected.push_back(binder.StoredValue(bound.Row, binder.ControlValue(bound.Row)));
    }
    form.ApplyButton()->click();
    const TSettingTargets targets(GlobalSettings());
    for (size_t i = 0; i < rows.size(); ++i) {
        const TOptionRow& row = rows[i].Row;
        if (!StoredAsTyped(row))
            continue;
        const SettingBinding* binding = targets.Find(QString::fromLatin1(row.Section), QString::fromLatin1(row.Key));
        ASSERT_NE(binding, nullptr);
        const QVariant stored = targets.Value(binding->Section, binding->Key);
        EXPECT_TRUE(SameValue(stored, AsStored(*binding, expected[i])))
            << row.Name << " stored " << stored.toString().toStdString() << " for "
            << expected[i].toString().toStdString();
    }
}

TEST_F(OptionRecordTables, SpinEditsKeepTheirRanges)
{
    form.FormShow();
    for (const TBoundRow& bound : AllRows(form)) {
        const TOptionRow& row = bound.Row;
        // A maximum of the largest int counts as no limit, so such rows are skipped. For a range
        // of 1 to 10 the test enters 1010 and -999 and expects 10 and 1.
        const bool limited = row.Minimum != row.Maximum && row.Maximum < std::numeric_limits<int>::max();
        if ((row.Kind != K::IntSpin && row.Kind != K::RealSpin) || !limited)
            continue;
        TOptionBinder& binder = bound.Page->Binder();
        binder.SetControlValue(row, row.Maximum + 1000);
        EXPECT_NEAR(binder.ControlValue(row).toDouble(), row.Maximum, 1e-3) << row.Name;
        binder.SetControlValue(row, row.Minimum - 1000);
        EXPECT_NEAR(binder.ControlValue(row).toDouble(), row.Minimum, 1e-3) << row.Name;
    }
}

TEST_F(OptionRecordTables, HiddenRowsAreStoredButNeverShown)
{
    form.FormShow();
    form.show();
    for (const TBoundRow& bound : AllRows(form)) {
        if ((bound.Row.Flags & OptionFlag::Hidden) != 0) {
            // isHidden() tells whether the control itself was hidden, not whether its page is on
            // screen, so controls of inactive pages can be checked too.
            EXPECT_TRUE(bound.Page->Get(bound.Row.Name)->isHidden()) << bound.Row.Name;
        }
    }
}

} // namespace
} // namespace kvw
