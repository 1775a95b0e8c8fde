// Graph, Zoom and Presets, Values, View and Comment Labels pages.

#include "foundation/DateTimeValue.h"
#include "foundation/FormattingUtilities.h"
#include "settings/ProgramSettings.h"
#include "controls/SpinEdits.h"
#include "shell/options/OptionsPage.h"
#include "shell/options/OptionsPages.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTimeEdit>

#include <algorithm>
#include <cmath>

namespace kvw {

namespace {

using K = TOptionKind;

// All but the comment opacity is made of rows that the base class handles. The opacity is a slider
// with a text label below it, so Load and Store carry it to and from the settings themselves.
class TGraphPage : public TOptionsPage
{
public:
    // The least opacity the page can store, so a comment cannot be made fully transparent from
    // here.
    static constexpr int kOpacityMinimum = 10;
    static constexpr int kOpacityMaximum = 100;

    TGraphPage(IOptionsDialog& dialog, QWidget* parent) : TOptionsPage(dialog, parent, "taGraph", "Graph", 40500)
    {
        AddRows({
            CheckRow("AllowHintingCheckbox", " Allow Hinting on Graph", "Graph Display", "Allow Hinting"),
            CheckRow("AllowHintingOnCommentsCheckbox", "Allow Hinting on Comments", "Graph Display",
                     "AllowHintingOnComments"),
        });
        // The comment opacity is a percentage, as the settings file keeps it.
        FOpacity = new QSlider(Qt::Horizontal, this);
        FOpacity->setObjectName(QStringLiteral("CommentOpacityTrackbar"));
        // Lifts the slider from its initial 0 to 10. This happens before the label is connected,
        // so the label stays empty until Load.
        FOpacity->setRange(kOpacityMinimum, kOpacityMaximum);
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("OpacityLabel"));
        Layout()->addRow(QStringLiteral("Comment opacity"), FOpacity);
        Layout()->addRow(QString(), label);
        // Position 45 is shown as "45%"; the doubled sign in the format yields a single one. With
        // the label as receiver, the connection ends when the label is destroyed.
        connect(FOpacity, &QSlider::valueChanged, label,
                [label](int position) { label->setText(SafeFormat(QStringLiteral("%d%%"), {position})); });
        AddRows({
            IntSpinRow("CommentMaxDisplayWidthSpin", "Maximum comment width", "Graph Display",
                       "CommentMaxDisplayWidth", 32, 1024),
            CheckRow("ShowTemperatureInCommentTitleCheckbox", "Show temperature in comment title", "Graph Display",
                     "ShowTemperatureInCommentTitle"),
            CheckRow("ShowDateInCommentTitleCheckbox", "Show date in comment title", "Graph Display",
                     "ShowDateInCommentTitle"),
            CheckRow("ShowCommentAuthorCheckbox", "Show Author and Last Editor", "Graph Display",
                     "ShowCommentAuthorAndLastEditor"),
        });
        AddFontButton("change_graph_font_button", GlobalSettings().GraphDisplay.Axis);
        AddRows({
            ColourRow("GraphTAboveColourSelector", "T above", "Graph Display", "T Above Limit Color"),
            ColourRow("GraphTInRangeColourSelector", "T in range", "Graph Display", "T In Range Color"),
            ColourRow("GraphTBelowColourSelector", "T below", "Graph Display", "T Below Limit Color"),
            ColourRow("GraphT2AboveColourSelector", "T2 above", "Graph Display", "T2 Above Limit Color"),
            ColourRow("GraphT2InRangeColourSelector", "T2 in range", "Graph Display", "T2 In Range Color"),
            ColourRow("GraphT2BelowColourSelector", "T2 below", "Graph Display", "T2 Below Limit Color"),
            ColourRow("GraphHAboveColourSelector", "H above", "Graph Display", "H Above Limit Color"),
            ColourRow("GraphHInRangeColourSelector", "H in range", "Graph Display", "H In Range Color"),
            ColourRow("GraphHBelowColourSelector", "H below", "Graph Display", "H Below Limit Color"),
            ColourRow("GraphAxisColourSelector", "Axis", "Graph Display", "Axis Color"),
            ColourRow("GraphRIAxisColourSelector", "Refrigeration index axis", "Graph Display", "RI Axis Color"),
            ColourRow("GraphRITraceColourSelector", "Refrigeration index trace", "Graph Display", "RI Trace Color"),
            ColourRow("GraphGraticuleColourSelector", "Graticule", "Graph Display", "Graticule Color"),
            ColourRow("GraphCursorColourSelector", "Cursor", "Graph Display", "Cursor Color"),
        });
    }

    void Load(const TSettingTargets& targets) override
    {
        TOptionsPage::Load(targets);
        // A setting outside the range is brought to the nearest end: 5 is shown as 10, and a later
        // Store writes 10 back.
        FOpacity->setValue(std::clamp(GlobalSettings().GraphDisplay.CommentOpacity, kOpacityMinimum, kOpacityMaximum));
        // setValue emits valueChanged only when the position changes. A setting of 10 equals the
        // slider's starting position, so without this line the label would stay empty after the
        // first Load. When the position did change, the label is merely written twice with the
        // same text.
        Q_EMIT FOpacity->valueChanged(FOpacity->value());
    }

    void Store(const TSettingTargets& targets) override
    {
        TOptionsPage::Store(targets);
        // The slider is not one of the rows, so its value has to be written here. It is already
        // within 10 to 100 through the slider's own range.
        GlobalSettings().GraphDisplay.CommentOpacity = FOpacity->value();
    }

private:
    QSlider* FOpacity;
};

// Holds two independent presets, a period for the time axis and a temperature range for the value
// axis, each under its own checkbox. The ends of the period are each split over a date picker and
// a time picker, which are not rows, so the page loads and stores them itself.
class TPresetsPage : public TOptionsPage
{
public:
    TPresetsPage(IOptionsDialog& dialog, QWidget* parent)
        : TOptionsPage(dialog, parent, "taPresets", "Zoom and Presets", 405001)
    {
        const unsigned temperature = OptionFlag::Detent | OptionFlag::Temperature;
        // Added on its own so that the pickers come directly below it. Rows appear in the order
        // they are added, and a single list would put the second checkbox and the temperatures
        // ahead of the pickers.
        AddRows({CheckRow("preset_zoom_X_enable_checkbox", " Enable", "Graph Display", "Preset Zoom X Enable")});
        AddPickers("From", "PresetFromDateDateTimePicker", "PresetFromTimeDateTimePicker");
        AddPickers("Until", "PresetUntilDateDateTimePicker", "PresetUntilTimeDateTimePicker");
        AddRows({
            CheckRow("preset_zoom_Y_enable_checkbox", " Enable", "Graph Display", "Preset Zoom Y Enable"),
            RealSpinRow("PresetUpperTemperatureSpin", "Upper Temperature", "Graph Display",
                        "Preset Zoom Upper Temperature", -999, 999, 0.1, 2, temperature),
            RealSpinRow("PresetLowerTemperatureSpin", "Lower Temperature", "Graph Display",
                        "Preset Zoom Lower Temperature", -999, 999, 0.1, 2, temperature),
        });
        RulesFollow({"preset_zoom_X_enable_checkbox", "preset_zoom_Y_enable_checkbox"});
    }

    void Load(const TSettingTargets& targets) override
    {
        TOptionsPage::Load(targets);
        const GraphDisplaySettings& g = GlobalSettings().GraphDisplay;
        ShowDateTime("PresetFromDateDateTimePicker", "PresetFromTimeDateTimePicker", g.PresetZoomStartDate);
        ShowDateTime("PresetUntilDateDateTimePicker", "PresetUntilTimeDateTimePicker", g.PresetZoomEndDate);
        // Replaces the step of 0.1 given to the rows, and so must be set again for the unit in use
        // on each Load. A step of 0.2 °F is about 0.11 °C, so the arrows move at nearly the same
        // pace in both units.
        const float increment = FDialog.UnitsFahrenheit() ? 0.2F : 0.1F;
        Get<TFSpinEdit>("PresetUpperTemperatureSpin")->SetIncrement(increment);
        Get<TFSpinEdit>("PresetLowerTemperatureSpin")->SetIncrement(increment);
    }

    void Store(const TSettingTargets& targets) override
    {
        TOptionsPage::Store(targets);
        GraphDisplaySettings& g = GlobalSettings().GraphDisplay;
        g.PresetZoomStartDate = StoredDateTime("PresetFromDateDateTimePicker", "PresetFromTimeDateTimePicker");
        g.PresetZoomEndDate = StoredDateTime("PresetUntilDateDateTimePicker", "PresetUntilTimeDateTimePicker");
        // In kiosk mode each Store turns both presets off, even if their boxes are ticked. This
        // has to follow the base Store, which writes the state of the boxes. The dates are still
        // saved, so only the switches are lost.
        g.PresetZoomXEnable = g.PresetZoomXEnable && !FDialog.KioskMode();
        g.PresetZoomYEnable = g.PresetZoomYEnable && !FDialog.KioskMode();
    }

    void UpdateEnables() override
    {
        // The four pickers follow the first checkbox and the two temperatures the second, so
        // greying one axis leaves the other usable.
        const bool timeAxis = Checked("preset_zoom_X_enable_checkbox");
        for (const char* name : {"PresetFromDateDateTimePicker", "PresetFromTimeDateTimePicker",
                                 "PresetUntilDateDateTimePicker", "PresetUntilTimeDateTimePicker"})
            Grey(name, timeAxis);
        const bool valueAxis = Checked("preset_zoom_Y_enable_checkbox");
        Grey("PresetUpperTemperatureSpin", valueAxis);
        Grey("PresetLowerTemperatureSpin", valueAxis);
    }

private:
    // Puts date and time in two rows, the second without a caption so that it reads as part of the
    // first. Load, Store and UpdateEnables find the pickers by object name, so the names passed
    // here must match the ones used there.
    void AddPickers(const char* caption, const char* dateName, const char* timeName)
    {
        auto* date = new QDateEdit(this);
        date->setObjectName(QString::fromLatin1(dateName));
        date->setCalendarPopup(true);
        auto* time = new QTimeEdit(this);
        time->setObjectName(QString::fromLatin1(timeName));
        // Seconds are shown because StoredDateTime keeps them, so the user can see all that is
        // saved.
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        Layout()->addRow(QString::fromLatin1(caption), date);
        Layout()->addRow(QString(), time);
    }

    // Splits one value over the two pickers. Qt ignores an invalid date or time in these setters,
    // so such a value leaves the picker as it was.
    void ShowDateTime(const char* dateName, const char* timeName, TDateTime value) const
    {
        const QDateTime shown = DateTimeToQDateTime(value);
        Get<QDateEdit>(dateName)->setDate(shown.date());
        Get<QTimeEdit>(timeName)->setTime(shown.time());
    }

    // Undoes ShowDateTime down to the second, by adding the date part and the time part. The
    // milliseconds are given as 0, so 10:15:30.250 comes back as 10:15:30.
    TDateTime StoredDateTime(const char* dateName, const char* timeName) const
    {
        const QDate date = Get<QDateEdit>(dateName)->date();
        const QTime time = Get<QTimeEdit>(timeName)->time();
        return EncodeDate(date.year(), date.month(), date.day()) +
               EncodeTime(time.hour(), time.minute(), time.second(), 0);
    }
};

// UpdateEnables has two tasks here: it applies the rule for the columns and brings the sample
// texts up to date with the chosen formatting.
class TValuesPage : public TOptionsPage
{
public:
    TValuesPage(IOptionsDialog& dialog, QWidget* parent) : TOptionsPage(dialog, parent, "taValues", "Values", 40400)
    {
        AddRows({
            CheckRow("auto_wrap_columns_checkbox", "Auto-wrap columns ", "Values Display", "Auto-wrap columns"),
            IntSpinRow("values_columns_spin_edit_box", "Columns", "Values Display", "Columns", 1, 99),
            CheckRow("ValuesShowDateTimeCheckbox", "Show Date/Time ", "Values Display", "ShowDateTime"),
            CheckRow("ValuesShowDayTransitionsCheckbox", "Show day transitions", "Values Display",
                     "ShowDayTransitions"),
            CheckRow("ValuesParenthesesCheckbox", "Parentheses ()", "Values Display", "ValuesShowParentheses"),
            CheckRow("ValuesUnitsCheckbox", "Units (C or F, %)", "Values Display", "ValuesShowUnits"),
            CheckRow("ValuesCommaCheckbox", "Comma (,)", "Values Display", "ValuesShowComma"),
            CheckRow("ValuesDegreesCheckbox", "Degrees (°)", "Values Display", "ValuesShowDegrees"),
        });
        // The samples start empty and are filled by ShowValueSamples, which gets these same names
        // in UpdateEnables. A panel renamed here must be renamed there too.
        for (const char* name : {"ValuesTemperatureSamplePanel", "ValuesHumiditySamplePanel", "ValuesBothSamplePanel"}) {
            auto* panel = new QLabel(this);
            panel->setObjectName(QString::fromLatin1(name));
            Layout()->addRow(QString(), panel);
        }
        AddFontButton("change_values_font_button", GlobalSettings().ValuesDisplay.Text);
        AddRows({
            ColourRow("ValuesDateTimeColourSelector", "Date/time", "Values Display", "Date/Time Color"),
            ColourRow("ValuesT1AboveColourSelector", "T1 above", "Values Display", "T1 Above Limit Color"),
            ColourRow("ValuesT1InRangeColourSelector", "T1 in range", "Values Display", "T1 In Range Color"),
            ColourRow("ValuesT1BelowColourSelector", "T1 below", "Values Display", "T1 Below Limit Color"),
            ColourRow("ValuesT2AboveColourSelector", "T2 above", "Values Display", "T2 Above Limit Color"),
            ColourRow("ValuesT2InRangeColourSelector", "T2 in range", "Values Display", "T2 In Range Color"),
            ColourRow("ValuesT2BelowColourSelector", "T2 below", "Values Display", "T2 Below Limit Color"),
            ColourRow("ValuesHAboveColourSelector", "H above", "Values Display", "H Above Limit Color"),
            ColourRow("ValuesHInRangeColourSelector", "H in range", "Values Display", "H In Range Color"),
            ColourRow("ValuesHBelowColourSelector", "H below", "Values Display", "H Below Limit Color"),
            ColourRow("ValuesMarkerColourSelector", "Marker sample", "Values Display", "Marker Sample Color"),
        });
        // The four formatting boxes grey nothing. They are listed because UpdateEnables also
        // refreshes the samples, which have to follow each tick.
        RulesFollow({"auto_wrap_columns_checkbox", "ValuesParenthesesCheckbox", "ValuesUnitsCheckbox",
                     "ValuesCommaCheckbox", "ValuesDegreesCheckbox"});
    }

    void UpdateEnables() override
    {
        // The condition is inverted: a fixed number of columns matters only while auto-wrap is
        // off.
        Grey("values_columns_spin_edit_box", !Checked("auto_wrap_columns_checkbox"));
        // Passes names, not states: first the three panels, then the boxes for parentheses, units,
        // comma and degrees. The values are matched by position, so swapping two names would make
        // one box act as the other.
        ShowValueSamples({{"ValuesTemperatureSamplePanel", "ValuesHumiditySamplePanel", "ValuesBothSamplePanel"},
                          "ValuesParenthesesCheckbox", "ValuesUnitsCheckbox", "ValuesCommaCheckbox",
                          "ValuesDegreesCheckbox"});
    }
};

// Consists of rows alone and has no rule between them, so nothing is overridden. The last of the
// five choices for the view after reading leaves the view mode as it is.
class TViewPage : public TOptionsPage
{
public:
    TViewPage(IOptionsDialog& dialog, QWidget* parent) : TOptionsPage(dialog, parent, "taView", "View", 40550)
    {
        AddRows({
            CheckRow("ShowLimitsCheckbox", "Show upper and lower limits", "View", "ShowLimits"),
            CheckRow("ShowMeanCheckbox", "Show Mean", "View", "ShowMean"),
            CheckRow("ShowMinAndMaxCheckbox", "Show Min and Max Flags", "View", "ShowMinAndMax"),
            CheckRow("ShowStartAndEndCheckbox", "Show Start and End Flags", "View", "ShowStartAndEnd"),
            CheckRow("ShowMarkersCheckbox", "Show User Marker Flags", "View", "ShowMarkers"),
            CheckRow("ShowCommentFieldsCheckbox", "Show Comment Fields", "View", "Show Comment Fields"),
            RadiosRow("ViewHowAfterReadRadio", "View after reading",
                      "Summary|Graph|Statistics|Values|Don't change view mode", "View", "ViewHowAfterRead"),
        });
    }
};

// Each label is a field of 16 characters: shown without its trailing blanks, stored cut to 16.
class TCommentLabelsPage : public TOptionsPage
{
public:
    TCommentLabelsPage(IOptionsDialog& dialog, QWidget* parent)
        : TOptionsPage(dialog, parent, "taCommentLabels", "Comment Labels", 41100)
    {
        // One limit shared by all ten rows, so that the fields cannot come to differ in length.
        constexpr int kLength = 16;
        AddRows({
            TextRow(K::Edit, "comment_label_1", "1", "Comments", "Field Label 1", 0, nullptr, kLength),
            TextRow(K::Edit, "comment_label_2", "2", "Comments", "Field Label 2", 0, nullptr, kLength),
            TextRow(K::Edit, "comment_label_3", "3", "Comments", "Field Label 3", 0, nullptr, kLength),
            TextRow(K::Edit, "comment_label_4", "4", "Comments", "Field Label 4", 0, nullptr, kLength),
            TextRow(K::Edit, "comment_label_5", "5", "Comments", "Field Label 5", 0, nullptr, kLength),
            TextRow(K::Edit, "comment_label_6", "6", "Comments", "Field Label 6", 0, nullptr, kLength),
            TextRow(K::Edit, "comment_label_7", "7", "Comments", "Field Label 7", 0, nullptr, kLength),
            TextRow(K::Edit, "comment_label_8", "8", "Comments", "Field Label 8", 0, nullptr, kLength),
            TextRow(K::Edit, "comment_label_9", "9", "Comments", "Field Label 9", 0, nullptr, kLength),
            TextRow(K::Edit, "comment_label_10", "10", "Comments", "Field Label 10", 0, nullptr, kLength),
        });
    }

    void Load(const TSettingTargets& targets) override
    {
        TOptionsPage::Load(targets);
        // Has to follow the base Load, which fills the edits. Each row of this page is of the Edit
        // kind, and the loop relies on that by fetching every one as a QLineEdit; a row of another
        // kind would have to be left out.
        for (const TOptionRow& row : Binder().Rows()) {
            auto* edit = Get<QLineEdit>(row.Name);
            QString text = edit->text();
            // "Lot" followed by 13 blanks becomes "Lot". A field of 16 blanks becomes empty, and
            // the loop stops there because an empty string does not end with a blank. Blanks in
            // front of or inside the text are kept.
            while (text.endsWith(u' '))
                text.chop(1);
            edit->setText(text);
        }
    }
};

} // namespace

// The Graph and Values pages read their fonts from GlobalSettings() while they are being built, so
// the settings must be ready before this is called. The dialog is used by the pages later on and
// must outlive them.
void AddViewPages(TOptionsPageList& pages, IOptionsDialog& dialog, QWidget* parent)
{
    pages.push_back(new TGraphPage(dialog, parent));
    pages.push_back(new TPresetsPage(dialog, parent));
    pages.push_back(new TValuesPage(dialog, parent));
    pages.push_back(new TViewPage(dialog, parent));
    pages.push_back(new TCommentLabelsPage(dialog, parent));
}

} // namespace kvw
