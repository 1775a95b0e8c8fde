// Summary, Statistics, TTV, Refrigeration Index and Rate of Cooling pages.

#include "foundation/KVWTranslationRoutines.h"
#include "settings/ProgramSettings.h"
#include "shell/options/OptionsPage.h"
#include "shell/options/OptionsPages.h"
#include "shell/options/OptionsTexts.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QSpinBox>
#include <QTableWidget>

namespace kvw {

namespace {

// Describes the pages as lists of rows, each tying a named control to a section and key of the
// settings, and leaves the loading and storing of these rows to TOptionsPage. A page overrides
// Load, Store or SwitchUnits for what rows cannot hold, such as the TTV grid, or for work that
// follows them, such as sorting thresholds, and calls the base method first. Where one control
// depends on another, the constructor names the deciding control in RulesFollow and UpdateEnables
// greys the dependent one. The control names link these places, so a renamed control must be
// changed in all of them. AddStatisticsPages creates the pages and appends them to the list.
constexpr unsigned kDetent = OptionFlag::Detent;

class TSummaryPage : public TOptionsPage
{
public:
    TSummaryPage(IOptionsDialog& dialog, QWidget* parent) : TOptionsPage(dialog, parent, "taSummary", "Summary", 40200)
    {
        AddRows({
            CheckRow("ShowManufactureDateCheckbox", "Show manufacture date", "Summary", "Show Manufacture Date"),
            CheckRow("ShowYoltSettingsCheckbox", "Show Yolt - specific settings in summary", "Summary",
                     "Show Yolt Settings"),
            CheckRow("ShowYoltControlsCheckbox", "Show Yolt controls in parameters dialog", "Summary",
                     "Show Yolt Controls"),
            CheckRow("ShowBatteryStatusCheckbox", "Show battery status", "Summary", "Show Battery Status"),
            CheckRow("WarnWhenBatteryExhaustedCheckbox", "Warn when battery exhausted", "Summary",
                     "Warn When Battery Exhausted"),
            CheckRow("ShowOwnerNameCheckbox", "Show Owner Name", "Summary", "Show Owner Name"),
            CheckRow("ShowExternalAlarmEnablesCheckbox", "Show External Alarm Enables", "Summary",
                     "Show External Alarm Enables"),
        });
        // The font comes straight from GlobalSettings() while the constructor runs, so the
        // settings must be ready before the page is created.
        AddFontButton("change_summary_font_button", GlobalSettings().SummaryDisplay.Text);
        AddRows({
            ColourRow("SummaryAnnotationColourSelector", "Annotation", "Summary Display", "Annotation Color"),
            ColourRow("SummaryDataColourSelector", "Data", "Summary Display", "Data Color"),
        });
        // This is the control that UpdateEnables reads. A rule that reads a further control needs
        // that one listed here as well, so that a change to it reaches the rule.
        RulesFollow({"ShowBatteryStatusCheckbox"});
    }

    // The second argument of Grey is the enabled state, not the greyed one: with battery status
    // ticked it is true and the warning box can be used.
    void UpdateEnables() override { Grey("WarnWhenBatteryExhaustedCheckbox", Checked("ShowBatteryStatusCheckbox")); }
};

// Two of the figures have a parameter of their own: the cooling alerts a maximum rise, the MKT
// statistics an activation energy. Each parameter can be edited only while the checkbox that shows
// its figure is ticked.
class TStatisticsPage : public TOptionsPage
{
public:
    TStatisticsPage(IOptionsDialog& dialog, QWidget* parent)
        : TOptionsPage(dialog, parent, "taStatistics", "Statistics", 40300)
    {
        // The cooling rise is a difference between temperatures, hence TemperatureDelta where the
        // Rate of Cooling thresholds use Temperature. A difference converts by the factor alone: a
        // rise of 2 °C is 3.6 °F, whereas a reading of 2 °C is 35.6 °F.
        AddRows({
            CheckRow("ShowGeneralStatisticsCheckBox", "Show General Statistics", "Statistics Display",
                     "Show General Statistics"),
            CheckRow("ShowGrowthStatisticsCheckBox", "Show PHI Growth Statistics", "Statistics Display",
                     "Show Growth Statistics"),
            CheckRow("ShowProductIntegrityStatisticsCheckBox", "Show Product Integrity Profile Statistics",
                     "Statistics Display", "Show Product Integrity Statistics"),
            CheckRow("ShowBloodCoolingAlertsCheckBox", "Show Product Cooling Alerts", "Statistics Display",
                     "Show Product Cooling Alerts"),
            RealSpinRow("MaxBloodCoolingRiseSpin", "Maximum cooling rise", "Statistics Display",
                        "Max Product Cooling Rise", 0, 99, 0.2, 2, kDetent | OptionFlag::TemperatureDelta),
            CheckRow("ShowMKTStatisticsCheckBox", "Show MKT Statistics", "Statistics Display", "Show MKT Statistics"),
            RealSpinRow("MKTDeltaHSpin", "Activation energy", "Statistics Display", "MKTDeltaH", 0, 0, 0.1, 6),
            CheckRow("ShowOrvoLoggerStatisticsCheckBox", "Show Orvo Logger Internal Statistics",
                     "Statistics Display", "ShowOrvoLoggerStatistics"),
        });
        AddFontButton("change_statistics_font_button", GlobalSettings().StatisticsDisplay.Text);
        AddRows({
            ColourRow("StatisticsAnnotationColourSelector", "Annotation", "Statistics Display", "Annotation Color"),
            ColourRow("StatisticsDataColourSelector", "Data", "Statistics Display", "Data Color"),
        });
        RulesFollow({"ShowBloodCoolingAlertsCheckBox", "ShowMKTStatisticsCheckBox"});
    }

    void UpdateEnables() override
    {
        Grey("MaxBloodCoolingRiseSpin", Checked("ShowBloodCoolingAlertsCheckBox"));
        Grey("MKTDeltaHSpin", Checked("ShowMKTStatisticsCheckBox"));
    }
};

// The band limits are a grid of 20 rows of lower and upper limits in the display unit.
class TTTVPage : public TOptionsPage
{
public:
    TTTVPage(IOptionsDialog& dialog, QWidget* parent) : TOptionsPage(dialog, parent, "taTTV", "TTV", 30301)
    {
        FGrid = new QTableWidget(kTTVBandCount, 2, this);
        FGrid->setObjectName(QStringLiteral("TTV_grid"));
        FGrid->setHorizontalHeaderLabels({Translate(QStringLiteral("Lower")), Translate(QStringLiteral("Upper"))});
        FGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        FGrid->setMinimumHeight(300);
        // A QTableWidget starts without items, and item() returns null for a cell that was never
        // given one. Load, Store and SwitchUnits use the items without a check, so every cell is
        // filled here. The table then owns the items.
        for (int band = 0; band < kTTVBandCount; ++band) {
            for (int column = 0; column < 2; ++column)
                FGrid->setItem(band, column, new QTableWidgetItem);
        }
        // A widget passed alone to addRow spans both columns of the form. The grid is not among
        // the rows given to AddRows, so this page loads, stores and converts it itself.
        Layout()->addRow(FGrid);
        AddRows({
            RealSpinRow("TTV_duration_spin_edit", "Duration", "Statistics Display", "TTV Duration", 0, 999, 0.1, 2,
                        kDetent),
            RadiosRow("TTVMultiplierRadio", "", "minutes|hours|days|weeks", "Statistics Display", "TTV Multiplier"),
            IntSpinRow("TTV_periods_to_show_spin_edit", "Periods to show", "Statistics Display",
                       "TTV Periods to Show", 0, 20),
            CheckRow("ShowTTVStatisticsCheckbox", "Show TTV Statistics", "Statistics Display", "Show TTV Statistics"),
            CheckRow("ShowBriefTTVStatisticsCheckbox", "Show Brief TTV Statistics Only", "Statistics Display",
                     "Show Brief TTV Statistics"),
        });
    }

    // The limits are kept in Celsius and shown in the unit of the dialog, so a stored 10 appears
    // with the value 50 under Fahrenheit.
    void Load(const TSettingTargets& targets) override
    {
        TOptionsPage::Load(targets);
        const StatisticsDisplaySettings& s = GlobalSettings().StatisticsDisplay;
        for (int band = 0; band < kTTVBandCount; ++band) {
            Cell(band, 0)->setText(TTVCellText(Shown(s.TTVLower[size_t(band)])));
            Cell(band, 1)->setText(TTVCellText(Shown(s.TTVUpper[size_t(band)])));
        }
    }

    // Reverses Load: each text is parsed and turned back into Celsius, so 50 under Fahrenheit is
    // stored as 10. This relies on FDialog.UnitsFahrenheit() matching the unit the texts are in.
    void Store(const TSettingTargets& targets) override
    {
        TOptionsPage::Store(targets);
        StatisticsDisplaySettings& s = GlobalSettings().StatisticsDisplay;
        for (int band = 0; band < kTTVBandCount; ++band) {
            s.TTVLower[size_t(band)] = Celsius(TTVCellValue(Cell(band, 0)->text(), 0));
            s.TTVUpper[size_t(band)] = Celsius(TTVCellValue(Cell(band, 1)->text(), 0));
        }
    }

    // A cell that holds no number counts as 32 going to Celsius and as 0 going to Fahrenheit.
    void SwitchUnits(bool toFahrenheit) override
    {
        TOptionsPage::SwitchUnits(toFahrenheit);
        // The new text is worked out from the text on screen, not from the settings, so limits
        // typed but not yet stored survive the change of unit.
        for (int band = 0; band < kTTVBandCount; ++band) {
            for (int column = 0; column < 2; ++column) {
                // The fallback is the freezing point in the old unit, so it converts to the
                // freezing point in the new one: (32 - 32) * 5 / 9 = 0 going to Celsius, 0 * 9 / 5
                // + 32 = 32 going to Fahrenheit.
                const double shown = TTVCellValue(Cell(band, column)->text(), toFahrenheit ? 0 : 32);
                Cell(band, column)->setText(
                    TTVCellText(toFahrenheit ? shown * 9.0 / 5.0 + 32.0 : (shown - 32.0) * 5.0 / 9.0));
            }
        }
    }

private:
    // Column 0 is the lower limit and column 1 the upper. The result is not null for a band below
    // kTTVBandCount, because the constructor filled those cells.
    QTableWidgetItem* Cell(int band, int column) const { return FGrid->item(band, column); }
    // Shown and Celsius undo each other: 25 °C gives 25 * 9 / 5 + 32 = 77, and 77 gives 25 again.
    // When the dialog is in Celsius both return their argument unchanged.
    double Shown(double celsius) const { return FDialog.UnitsFahrenheit() ? celsius * 9.0 / 5.0 + 32.0 : celsius; }
    double Celsius(double shown) const { return FDialog.UnitsFahrenheit() ? (shown - 32.0) * 5.0 / 9.0 : shown; }

    QTableWidget* FGrid;
};

// These controls have no rule between them and no state outside the rows, so the inherited Load
// and Store are enough.
class TRIPage : public TOptionsPage
{
public:
    TRIPage(IOptionsDialog& dialog, QWidget* parent) : TOptionsPage(dialog, parent, "taRI", "Refrigeration Index", 30305)
    {
        AddRows({
            DropDownRow("RIProductTypeCombo", "Product type",
                        "Carcass|Boxed Trim|Primal (lean)|Primal (fat/mixture/not sure)|Offal|Recovered meat products",
                        "Statistics", "RI Product Type"),
            CheckRow("RIStartingTemperatureIsHotCheckbox", "Starting temperature is hot", "Statistics",
                     "RI Starting Temperature Is Hot"),
            CheckRow("ShowRIStatisticsCheckbox", "Show Refrigeration Index Statistics", "Statistics Display",
                     "Show RI Statistics"),
        });
    }
};

// Offers five thresholds, of which the first few are open for editing, as many as there are zones
// to show. The settings receive them sorted, whatever order they were typed in.
class TRateOfCoolingPage : public TOptionsPage
{
public:
    TRateOfCoolingPage(IOptionsDialog& dialog, QWidget* parent)
        : TOptionsPage(dialog, parent, "taRateOfCooling", "Rate of Cooling", 30306)
    {
        const unsigned temperature = kDetent | OptionFlag::Temperature;
        AddRows({
            CheckRow("show_ROC_statistics_checkbox", "Show Rate of Cooling Statistics", "Statistics Display",
                     "Show ROC Statistics"),
            IntSpinRow("ROC_zones_to_show_spin_edit_box", "Zones to show", "Statistics Display",
                       "ROC zones to Show", 1, 5),
            RealSpinRow("ROC_temperature_1_spin_edit_box", "Threshold 1", "Statistics Display", "ROC temperature 1",
                        -999, 999, 0.2, 2, temperature),
            RealSpinRow("ROC_temperature_2_spin_edit_box", "Threshold 2", "Statistics Display", "ROC temperature 2",
                        -999, 999, 0.2, 2, temperature),
            RealSpinRow("ROC_temperature_3_spin_edit_box", "Threshold 3", "Statistics Display", "ROC temperature 3",
                        -999, 999, 0.2, 2, temperature),
            RealSpinRow("ROC_temperature_4_spin_edit_box", "Threshold 4", "Statistics Display", "ROC temperature 4",
                        -999, 999, 0.2, 2, temperature),
            RealSpinRow("ROC_temperature_5_spin_edit_box", "Threshold 5", "Statistics Display", "ROC temperature 5",
                        -999, 999, 0.2, 2, temperature),
        });
        // The spin box is listed beside the checkbox because its number decides how many
        // thresholds are enabled.
        RulesFollow({"show_ROC_statistics_checkbox", "ROC_zones_to_show_spin_edit_box"});
    }

    void Store(const TSettingTargets& targets) override
    {
        TOptionsPage::Store(targets);
        // Sorting has to wait until the base class has written the five values, or it would sort
        // the old ones. The spin boxes are not touched, so the page keeps the typed order until it
        // is loaded again.
        GlobalSettings().StatisticsDisplay.SortROCThresholds();
    }

    // With the statistics ticked and 3 zones, thresholds 1 to 3 are enabled and 4 and 5 greyed.
    // Unticking the statistics greys the zone count and all the thresholds.
    void UpdateEnables() override
    {
        const bool zones = Checked("show_ROC_statistics_checkbox");
        Grey("ROC_zones_to_show_spin_edit_box", zones);
        const int shown = Get<QSpinBox>("ROC_zones_to_show_spin_edit_box")->value();
        // Entry n - 1 belongs to threshold n. The loop below runs to kROCZoneCount, so the array
        // needs at least that many names.
        static constexpr const char* kThresholds[] = {
            "ROC_temperature_1_spin_edit_box", "ROC_temperature_2_spin_edit_box", "ROC_temperature_3_spin_edit_box",
            "ROC_temperature_4_spin_edit_box", "ROC_temperature_5_spin_edit_box"};
        for (int n = 1; n <= kROCZoneCount; ++n)
            Grey(kThresholds[n - 1], zones && shown >= n);
    }
};

} // namespace

// The pages go on using the dialog through FDialog after this call, so it must outlive them. They
// are appended after whatever the list already holds.
void AddStatisticsPages(TOptionsPageList& pages, IOptionsDialog& dialog, QWidget* parent)
{
    pages.push_back(new TSummaryPage(dialog, parent));
    pages.push_back(new TStatisticsPage(dialog, parent));
    pages.push_back(new TTTVPage(dialog, parent));
    pages.push_back(new TRIPage(dialog, parent));
    pages.push_back(new TRateOfCoolingPage(dialog, parent));
}

} // namespace kvw
