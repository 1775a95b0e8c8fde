// Defaults (logging) and Defaults (limits) pages: they show one named parameter set, at every
// opening the program's "Defaults" set; OK and Apply rebuild that set from them and save it.

#include "foundation/DateTimeValue.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/StringUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "foundation/FormattingUtilities.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"
#include "loggermodel/KVWNamedParameterSetsUserData.h"
#include "loggermodel/Kwformat.h"
#include "settings/ProgramSettings.h"
#include "controls/ControlHelpers.h"
#include "controls/HistoryComboFrame.h"
#include "controls/NamedParameterSelectionFrame.h"
#include "controls/NamedParameterSetComboFrame.h"
#include "controls/SpinBoxKeys.h"
#include "controls/SpinEdits.h"
#include "controls/TypedDateEdit.h"
#include "controls/ValueEntryFrames.h"
#include "shell/options/OptionsPage.h"
#include "shell/options/OptionsPages.h"
#include "shell/options/OptionsTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace kvw {

namespace {

// Both pages edit a single TNamedParameterSet, and the logging page runs the whole exchange.
// ShowSet spreads a set over its own controls and passes it to the limits page's ShowChannels;
// ReadSet gathers the values back and calls ReadChannels. The limits page has no loading or
// storing of its own, so it depends on the logging page, which holds a reference to it and must be
// built after it. Sets hold temperatures in Celsius, durations as fractions of a day and the start
// in UTC; conversion happens only at the controls.
constexpr double kMillisecondsPerDay = 86400000.0;
// The channel index is also the index into the set's limit, delay and SRE arrays. Even indices are
// temperature channels and odd ones humidity.
constexpr int kChannels = 4;

// The controls of one channel of the limits page.
struct TChannelControls
{
    // A channel fills either the temperature pair or the humidity pair and leaves the other null.
    // The null test on these pointers is how the show and read methods tell the two kinds apart.
    TfrTemperatureEntry* UpperTemperature = nullptr; // temperature channels
    TfrTemperatureEntry* LowerTemperature = nullptr;
    TFSpinEdit* UpperHumidity = nullptr; // humidity channels
    TFSpinEdit* LowerHumidity = nullptr;
    QSpinBox* AlarmDelay = nullptr;
    QSpinBox* SREDelay = nullptr;
    QSpinBox* SRELimit = nullptr;
    QCheckBox* SREEnable = nullptr;
};

// The range 0 to 255 is enforced by the spin box itself: a value set from a parameter set outside
// it is clamped, so 300 would be shown and read back as 255.
QSpinBox* CountSpin(QWidget* parent, QFormLayout* layout, const QString& name, const QString& caption)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(0, 255);
    BeepOnRefusedKeys(spin);
    layout->addRow(caption, spin);
    return spin;
}

// Limits run from 0 to 100 in steps of 0.5 with one decimal. The unit is appended to the caption
// here, so callers pass the bare words.
TFSpinEdit* HumiditySpin(QWidget* parent, QFormLayout* layout, const QString& name, const QString& caption)
{
    auto* spin = new TFSpinEdit(parent);
    spin->setObjectName(name);
    spin->SetMinValue(0);
    spin->SetMaxValue(100);
    spin->SetIncrement(0.5F);
    spin->SetPrecision(1);
    spin->SetDetent(true);
    layout->addRow(caption + QStringLiteral(" %RH"), spin);
    return spin;
}

// Values pass through the entry in Celsius by SetCelsiusValue and GetCelsiusValue, whichever unit
// it shows. Code that moves values between a set and the page therefore needs no conversion.
TfrTemperatureEntry* TemperatureEntry(QWidget* parent, QFormLayout* layout, const QString& name,
                                      const QString& caption)
{
    auto* entry = new TfrTemperatureEntry(parent);
    entry->setObjectName(name);
    layout->addRow(caption, entry);
    return entry;
}

// Its record table is empty and it overrides neither Load nor Store: values arrive through
// ShowChannels and leave through ReadChannels, both called by the logging page. Loading or storing
// this page alone moves no limits.
class TDefaultsLimitsPage : public TOptionsPage
{
public:
    TDefaultsLimitsPage(IOptionsDialog& dialog, QWidget* parent)
        : TOptionsPage(dialog, parent, "taDefaultsLimits", "Defaults (limits)", 0)
    {
        static constexpr const char* kTitles[kChannels] = {"Temperature [1]", "Humidity [2]", "Temperature [3]",
                                                           "Humidity [4]"};
        static constexpr const char* kNames[kChannels] = {"Temperature1", "Humidity2", "Temperature3", "Humidity4"};
        for (int channel = 0; channel < kChannels; ++channel) {
            auto* group = new QGroupBox(Translate(QString::fromLatin1(kTitles[channel])), this);
            auto* layout = new QFormLayout(group);
            // The object name joins prefix, channel and control: channel index 1 gives
            // "OptionsNPSHumidity2UpperLimitSpin". The number in the name is the index plus one.
            const QString prefix = QStringLiteral("OptionsNPS") + QString::fromLatin1(kNames[channel]);
            TChannelControls& c = FChannels[size_t(channel)];
            // This parity test fixes the kind of each channel. The later methods look at the
            // pointers instead, so changing the kinds means changing this test together with the
            // titles and names above.
            if (channel % 2 == 0) {
                c.UpperTemperature = TemperatureEntry(group, layout, prefix + "UpperLimitSpin", "Upper limit");
                c.LowerTemperature = TemperatureEntry(group, layout, prefix + "LowerLimitSpin", "Lower limit");
            } else {
                c.UpperHumidity = HumiditySpin(group, layout, prefix + "UpperLimitSpin", "Upper limit");
                c.LowerHumidity = HumiditySpin(group, layout, prefix + "LowerLimitSpin", "Lower limit");
            }
            c.AlarmDelay = CountSpin(group, layout, prefix + "AlarmDelaySpin", QStringLiteral("Alarm Delay "));
            c.SREEnable = new QCheckBox(QStringLiteral("Enable Safe Range Entry"), group);
            c.SREEnable->setObjectName(prefix + "SREEnableCheckbox");
            layout->addRow(c.SREEnable);
            c.SREDelay = CountSpin(group, layout, prefix + "SREDelaySpin", QStringLiteral("Delay samples"));
            c.SRELimit = CountSpin(group, layout, prefix + "SRELimitSpin", QStringLiteral("Limit samples"));
            Layout()->addRow(group);
        }
    }

    // The first channel's entries show the display unit; the third's always Celsius.
    void SwitchUnits(bool toFahrenheit) override
    {
        // With no table rows there is nothing for the base version to convert, so it is not
        // called. Only the shown unit is switched here; the limits are still read in Celsius.
        FChannels[0].UpperTemperature->SetFahrenheit(toFahrenheit);
        FChannels[0].LowerTemperature->SetFahrenheit(toFahrenheit);
    }

    // Overwrites whatever the channel controls held, so edits not yet stored are lost when another
    // set is shown.
    void ShowChannels(const TNamedParameterSet& set)
    {
        for (int channel = 0; channel < kChannels; ++channel) {
            const TChannelControls& c = FChannels[size_t(channel)];
            const auto i = size_t(channel);
            if (c.UpperTemperature != nullptr) {
                c.UpperTemperature->SetCelsiusValue(float(set.UpperLimit[i]));
                c.LowerTemperature->SetCelsiusValue(float(set.LowerLimit[i]));
            } else {
                c.UpperHumidity->SetValue(float(set.UpperLimit[i]));
                c.LowerHumidity->SetValue(float(set.LowerLimit[i]));
            }
            c.AlarmDelay->setValue(set.AlarmDelay[i]);
            c.SREDelay->setValue(set.SREDelay[i]);
            c.SRELimit->setValue(set.SRELimit[i]);
            SetCheckedSilently(c.SREEnable, set.SREEnable[i]);
        }
    }

    // The inverse of ShowChannels, writing only the per-channel arrays. The rest of the set is
    // filled by the logging page's ReadSet.
    void ReadChannels(TNamedParameterSet& set) const
    {
        for (int channel = 0; channel < kChannels; ++channel) {
            const TChannelControls& c = FChannels[size_t(channel)];
            const auto i = size_t(channel);
            // Reading in Celsius makes the result independent of the dialog's unit: an upper limit
            // shown as 50 °F is stored as 10.
            set.UpperLimit[i] = c.UpperTemperature != nullptr ? c.UpperTemperature->GetCelsiusValue()
                                                              : c.UpperHumidity->GetValue();
            set.LowerLimit[i] = c.LowerTemperature != nullptr ? c.LowerTemperature->GetCelsiusValue()
                                                              : c.LowerHumidity->GetValue();
            set.AlarmDelay[i] = c.AlarmDelay->value();
            set.SREDelay[i] = c.SREDelay->value();
            set.SRELimit[i] = c.SRELimit->value();
            set.SREEnable[i] = c.SREEnable->isChecked();
        }
    }

    // Returns at the first failure, so the list holds one error at most and the order of the tests
    // decides which message the user sees. Temperature comes from the first channel and humidity
    // from the second.
    QList<TOptionsError> Validate() const override
    {
        const TChannelControls& t = FChannels[0];
        const TChannelControls& h = FChannels[1];
        const int delay = t.AlarmDelay->value();
        // The same bounds as CountSpin sets; a change to one needs the same change to the other.
        if (delay < 0 || delay > 255)
            return {{TranslateText(QStringLiteral("Invalid alarm delay count"), 711), 50140}};
        if (!IsValidTemperature(t.UpperTemperature->GetCelsiusValue()))
            return {{TranslateText(QStringLiteral("Invalid upper temperature limit"), 712), 50210}};
        if (!IsValidTemperature(t.LowerTemperature->GetCelsiusValue()))
            return {{TranslateText(QStringLiteral("Invalid lower temperature limit"), 713), 50150}};
        if (!IsValidHumidity(h.UpperHumidity->GetValue()))
            return {{Translate(QStringLiteral("Invalid upper humidity limit")), 50210}};
        if (!IsValidHumidity(h.LowerHumidity->GetValue()))
            return {{Translate(QStringLiteral("Invalid lower humidity limit")), 50150}};
        return {};
    }

private:
    // Filled once in the constructor and indexed by channel. The widgets belong to their Qt
    // parents, so these pointers are not deleted here.
    std::array<TChannelControls, kChannels> FChannels;
};

// Holds a time of day from 00:00:00 to 23:59:59. It also serves for the sample period and start
// delay, which therefore stay below one day on this page.
QTimeEdit* TimePicker(QWidget* parent, QFormLayout* layout, const QString& name, const QString& caption)
{
    auto* picker = new TTypedTimeEdit(parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    layout->addRow(caption, picker);
    return picker;
}

// Keeps only the part of a day count after the whole days: 2.25 gives 0.25, that is 21600000 ms,
// or 06:00. Using floor keeps the fraction non-negative for negative counts too: -0.25 gives 0.75,
// or 18:00.
QTime TimeOfDay(double days)
{
    const double fraction = days - std::floor(days);
    // A fraction just under 1 can round up to 86400000, which is not a valid time of day. The
    // remainder turns it into 0, so it shows as midnight.
    return QTime::fromMSecsSinceStartOfDay(int(std::lround(fraction * kMillisecondsPerDay)) % 86400000);
}

// The inverse of TimeOfDay, with a result from 0 up to but not including 1: 06:00 is 21600000 ms
// and gives 0.25.
double DayFraction(const QTime& time)
{
    return time.msecsSinceStartOfDay() / kMillisecondsPerDay;
}

// Holds the dialog between both pages and the set. The limits page is taken by reference and used
// in Load, ShowSet and ReadSet, so it must stay alive as long as those can run.
class TDefaultsLoggingPage : public TOptionsPage
{
public:
    TDefaultsLoggingPage(IOptionsDialog& dialog, QWidget* parent, TDefaultsLimitsPage& limits)
        : TOptionsPage(dialog, parent, "taDefaultsLogging", "Defaults (logging)", 0), FLimits(limits)
    {
        auto* explanation = new QLabel(
            Translate(QStringLiteral("Any changes you make to the settings on this tab (and the associated Default "
                                     "Limits tab) are saved into the Named Parameter Set file \"Defaults.nps\" when the "
                                     "Options dialog is exited with the \"OK\" button or \"Apply\" is clicked")),
            this);
        explanation->setWordWrap(true);
        Layout()->addRow(explanation);
        FFrame = new TNamedParameterSelectionFrame(this);
        FFrame->setObjectName(QStringLiteral("OptionsNPSNamedParameterSelectionFrame"));
        Layout()->addRow(FFrame);
        FUserData = new QPlainTextEdit(this);
        FUserData->setObjectName(QStringLiteral("OptionsNPSUserDataMemo"));
        Layout()->addRow(QStringLiteral("User data"), FUserData);
        // The order of these items is part of the stored data: LoggingMode is the item's index
        // plus one. Inserting or moving an item changes what existing sets mean.
        Radios("OptionsNPSLoggingRadio", " Logging ",
                          {"Temperature", "Humidity ", "Temperature and Humidity", "Temp. [2nd channel]",
                           "Temp. [1st] and Temp. [2nd]"});
        FSamplePeriod = TimePicker(this, Layout(), QStringLiteral("OptionsNPSSamplePeriodTimePicker"), "Sample period");
        FStartDelay = TimePicker(this, Layout(), QStringLiteral("OptionsNPSSTartDelayTimePicker"), "Start delay");
        // Item 0 stands for a start at a date; Validate, ShowSet and ReadSet all test that index.
        Radios("OptionsNPSStartRadio", "", {"Start at this date and time:", "Start after this delay:"});
        FStartDate = new TTypedDateEdit(this);
        FStartDate->setObjectName(QStringLiteral("OptionsNPSStartDatePicker"));
        Layout()->addRow(QStringLiteral("Start date"), FStartDate);
        FStartTime = TimePicker(this, Layout(), QStringLiteral("OptionsNPSStartTimePicker"), "Start time");
        auto* today = new QPushButton(QStringLiteral("Today"), this);
        today->setObjectName(QStringLiteral("OptionsNPSTodayButton"));
        Layout()->addRow(today);
        connect(today, &QPushButton::clicked, this, [this] {
            // One reading of the clock supplies both date and time, so they cannot fall on
            // different sides of midnight.
            const QDateTime now = QDateTime::currentDateTime();
            FStartDate->setDate(now.date());
            FStartTime->setTime(now.time());
        });
        AddEnables();
        AddYoltRange();
        connect(FFrame, &TNamedParameterSelectionFrame::SetSelected, this, &TDefaultsLoggingPage::SetSelected);
        connect(FFrame->NPSSaveAsButton(), &QPushButton::clicked, this, &TDefaultsLoggingPage::SaveAs);
    }

    void Load(const TSettingTargets& targets) override
    {
        TOptionsPage::Load(targets);
        THistoryCombo* combo = FFrame->Combo();
        // The list and the typed text are emptied before the history is attached, so a set name
        // left from the previous opening does not remain beside the "Defaults" values.
        combo->clear();
        combo->setEditText(QString());
        FFrame->AttachHistory(&GlobalSettings().NPS.History, 10);
        // The limits page does not ask the dialog for its unit, so it is told here at each
        // opening. Its values follow in Celsius from ShowSet.
        FLimits.SwitchUnits(FDialog.UnitsFahrenheit());
        ShowSet(DefaultsNamedParameterSet());
    }

    // OK and Apply save the "Defaults" set, whatever set the pages show.
    void Store(const TSettingTargets& targets) override
    {
        TOptionsPage::Store(targets);
        // A reference to the program's own set: ReadSet changes it in place before it is written
        // out. If another set was picked in the frame, its shown values go into "Defaults" here.
        TNamedParameterSet& defaults = DefaultsNamedParameterSet();
        ReadSet(defaults);
        NPSReadOnlySaveOK(QStringLiteral("ApplyOptions"), QString::fromLatin1(kDefaultsNPSName), defaults);
    }

    // The dialog's unit does not change the set's own unit.
    void SwitchUnits(bool) override {}

    // A start at a date already past would be refused by every logger given the set, only once it
    // was stopped and read: it is not taken in silence.
    QList<TOptionsError> Validate() const override
    {
        // The date matters only when the first start radio is checked. The comparison is strict,
        // so a start equal to the present moment also counts as past.
        if (!Button("OptionsNPSStartRadio", 0)->isChecked() || StartUTC() > NowUTC())
            return {};
        const QString text = Translate(QStringLiteral("The start date and time %s is already past: no logger can "
                                                      "be started at it. Choose a later one, or a start after a "
                                                      "delay."));
        return {{SafeFormat(text, {UTCToDisplayStampZoneText(StartUTC())}), 0}};
    }

private:
    // The object name given here is the key by which Check, CheckedIndex and Button later find the
    // group and its buttons, so those calls must use the same string.
    QGroupBox* Radios(const char* name, const char* title, const QStringList& items)
    {
        QGroupBox* group = NewRadioGroup(this, QString::fromLatin1(name), QString::fromUtf8(title), items);
        Layout()->addRow(group);
        return group;
    }

    // Builds one check box per table row and remembers it with the field it stands for. ShowSet
    // and ReadSet loop over those pairs, so a further flag needs only a new row.
    void AddEnables()
    {
        static constexpr std::pair<const char*, bool TNamedParameterSet::*> kEnables[] = {
            {" Loop Overwrite", &TNamedParameterSet::LoopOverwrite},
            {"Start with button", &TNamedParameterSet::StartWithButton},
            {" Stop with button", &TNamedParameterSet::StopWithButton},
            {" Mark with button", &TNamedParameterSet::MarkWithButton},
            {"Reuse with button", &TNamedParameterSet::ReuseWithButton},
            {" Mark with event", &TNamedParameterSet::MarkWithEvent},
            {" Enable LED", &TNamedParameterSet::EnableLED},
            {"Lower Limit Ext. Alarm", &TNamedParameterSet::LowerLimitExternalAlarm},
            {"Upper Limit Ext. Alarm", &TNamedParameterSet::UpperLimitExternalAlarm},
            {"Safe Range Ext. Alarm", &TNamedParameterSet::SREExternalAlarm},
            {"Low Battery Ext. Alarm", &TNamedParameterSet::LowBatteryExternalAlarm},
        };
        auto* group = new QGroupBox(QStringLiteral(" Enables "), this);
        auto* layout = new QVBoxLayout(group);
        int index = 0;
        for (const auto& [caption, field] : kEnables) {
            auto* box = new QCheckBox(QString::fromUtf8(caption), group);
            // Names are numbered by row, starting with "OptionsNPSEnable0Checkbox"; a row inserted
            // in the middle renames all boxes after it.
            box->setObjectName(QStringLiteral("OptionsNPSEnable%1Checkbox").arg(index++));
            layout->addWidget(box);
            FEnables.push_back({box, field});
        }
        Layout()->addRow(group);
    }

    // The resolution list stays empty here; ShowSet fills it through SetSetUnit once the set's
    // unit is known. The maximum is a label because it is derived from the minimum and the
    // resolution.
    void AddYoltRange()
    {
        auto* group = new QGroupBox(QStringLiteral(" Yolt Logging Range"), this);
        auto* layout = new QFormLayout(group);
        FMinimum = TemperatureEntry(group, layout, QStringLiteral("OptionsNPSMinTemperatureSpin"), "Minimum");
        FResolution = new QComboBox(group);
        FResolution->setObjectName(QStringLiteral("OptionsNPSResolutionCombo"));
        layout->addRow(QStringLiteral("Resolution"), FResolution);
        FMaximum = new QLabel(group);
        FMaximum->setObjectName(QStringLiteral("OptionsNPSMaxTemperatureLabel"));
        layout->addRow(QStringLiteral("Maximum"), FMaximum);
        Layout()->addRow(group);
        Radios("OptionsNPSUnitsRadio", " Logger Units ", {"Celsius", "Fahrenheit"});
        connect(FMinimum, &TfrTemperatureEntry::Changed, this, &TDefaultsLoggingPage::RefreshMaximum);
        connect(FResolution, &QComboBox::currentIndexChanged, this, &TDefaultsLoggingPage::RefreshMaximum);
        for (int item = 0; item < 2; ++item) {
            // The clicked signal comes from the user's action and not from checking a button in
            // code, so the Check call inside SetSetUnit does not lead back here. The unit radios
            // must already exist for Button to find them.
            connect(Button("OptionsNPSUnitsRadio", item), &QRadioButton::clicked, this,
                    [this, item] { SetSetUnit(item == 1); });
        }
    }

    // Joins group name and index: "OptionsNPSStartRadio" with 0 finds "OptionsNPSStartRadio_0".
    // The result is null when no such button exists, and callers use it without a test, so the
    // group has to be created first.
    QRadioButton* Button(const char* group, int index) const
    {
        return findChild<QRadioButton*>(QString::fromLatin1(group) + QLatin1Char('_') + QString::number(index));
    }

    void Check(const char* group, int index) { CheckRadio(Get(group), index); }
    int CheckedIndex(const char* group) const { return CheckedRadio(Get(group)); }

    // The set's own unit: the resolution list for it (keeping the chosen index) and the minimum in it.
    void SetSetUnit(bool fahrenheit)
    {
        // Read before the list is cleared, since clearing resets the index to -1.
        const int index = FResolution->currentIndex();
        {
            // Clearing and refilling the list changes its index, and each change would run
            // RefreshMaximum on a half-built list with the minimum still in the old unit. The
            // blocker ends with this scope, and one refresh follows below.
            const QSignalBlocker silent(FResolution);
            FResolution->clear();
            FResolution->addItems(ResolutionItems(fahrenheit));
            // On the first fill the list was empty and the index is -1, so the first item is
            // chosen.
            FResolution->setCurrentIndex(std::max(index, 0));
        }
        FMinimum->SetFahrenheit(fahrenheit);
        Check("OptionsNPSUnitsRadio", fahrenheit ? 1 : 0);
        RefreshMaximum();
    }

    // Takes the minimum as shown, not in Celsius, so that it is in the same unit as the resolution
    // list. Both must have been switched before the result is right, which is why SetSetUnit calls
    // this last.
    void RefreshMaximum()
    {
        FMaximum->setText(MaximumTemperatureText(ResolutionFromText(FResolution->currentText()),
                                                 FMinimum->GetShownValue()));
    }

    // Fills both pages from a set without changing it. It serves the opening of the dialog as well
    // as a set picked from the list.
    void ShowSet(const TNamedParameterSet& set)
    {
        FFrame->SetNPSColour(set.Colour);
        // User data is stored as one comma-separated text; each item becomes a line of the memo,
        // and ReadSet joins the lines again.
        TCommaTextStringList lines;
        lines.SetCommaText(set.UserData);
        FUserData->setPlainText(lines.join(QLatin1Char('\n')));
        FUserData->moveCursor(QTextCursor::Start);
        // The stored mode counts from 1 and the radios from 0: mode 3 checks item 2, "Temperature
        // and Humidity".
        Check("OptionsNPSLoggingRadio", set.LoggingMode - 1);
        // The added whole day does not alter the time shown, because TimeOfDay drops whole days:
        // 0.25 becomes 1.25 and still gives 06:00.
        FSamplePeriod->setTime(TimeOfDay(set.SamplePeriod + 1));
        FStartDelay->setTime(TimeOfDay(set.StartDelay + 1));
        Check("OptionsNPSStartRadio", set.StartOnDateTimeEnable ? 0 : 1);
        // By the offset in force at the start itself, not today's: a start past a daylight-saving
        // change would otherwise be shown and stored an hour away from the local time entered.
        const QDateTime start = DateTimeToQDateTime(UTCToLocalDateTime(set.StartOnUTCDateTime));
        FStartDate->setDate(start.date());
        FStartTime->setTime(start.time());
        FLimits.ShowChannels(set);
        for (const auto& [box, field] : FEnables)
            SetCheckedSilently(box, set.*field);
        // The minimum is held in Celsius and shown in the set's own unit.
        FMinimum->SetFahrenheit(false);
        FMinimum->SetCelsiusValue(float(set.MinTemperature));
        // Must come before the resolution is looked up: it rebuilds the list for this set's unit
        // but keeps the index of the set shown before, which the lines below then replace.
        SetSetUnit(set.Fahrenheit);
        const QString resolution = ResolutionItemText(set.Resolution);
        // A text that is not in the list gives -1, which becomes the first item so that the combo
        // is not left without a choice.
        FResolution->setCurrentIndex(std::max(int(FResolution->findText(resolution)), 0));
        RefreshMaximum();
    }

    // Overwrites the set's fields from both pages. Fields it does not name, such as Created, keep
    // the values the caller's set already had.
    void ReadSet(TNamedParameterSet& set) const
    {
        // The pages have no controls for these two, so a set written from here carries neither,
        // even if the one shown did.
        set.ID.clear();
        set.Password.clear();
        set.Colour = FFrame->GetColourCode();
        set.UserData = TextToCommaText(FUserData->toPlainText());
        set.LoggingMode = std::uint8_t(CheckedIndex("OptionsNPSLoggingRadio") + 1);
        set.SamplePeriod = DayFraction(FSamplePeriod->time());
        set.StartDelay = DayFraction(FStartDelay->time());
        set.StartOnDateTimeEnable = Button("OptionsNPSStartRadio", 0)->isChecked();
        // Stored even when the start after a delay is chosen; StartOnDateTimeEnable records which
        // of the two applies.
        set.StartOnUTCDateTime = StartUTC();
        FLimits.ReadChannels(set);
        for (const auto& [box, field] : FEnables)
            set.*field = box->isChecked();
        set.MinTemperature = FMinimum->GetCelsiusValue();
        set.Resolution = ResolutionFromText(FResolution->currentText());
        set.Fahrenheit = Button("OptionsNPSUnitsRadio", 1)->isChecked();
        set.Modified = NowUTC();
        set.Accessed = set.Modified;
    }

    // Adds the time as a fraction to the whole-day date, so 12:00 adds 0.5, and converts the local
    // sum to UTC. Validate and ReadSet both use it, so the moment checked is the moment stored.
    TDateTime StartUTC() const
    {
        const QDate date = FStartDate->date();
        return LocalToUTCDateTime(EncodeDate(date.year(), date.month(), date.day()) +
                                  DayFraction(FStartTime->time()));
    }

    QStringList UserDataLines() const { return FUserData->toPlainText().split(QLatin1Char('\n')); }

    // A set picked from the frame's list is shown when it loaded.
    void SetSelected()
    {
        if (!FFrame->Loaded())
            return;
        ShowSet(FFrame->NPS());
        FUserDataNPSName = FindNPSNameInLines(UserDataLines());
    }

    // Writes the shown values under a name the user confirms, into the frame's record and not into
    // the "Defaults" set. The proposed name is the one found in the user data, else the frame's
    // file name, else a fixed text.
    void SaveAs()
    {
        QStringList lines = UserDataLines();
        FUserDataNPSName = FindNPSNameInLines(lines);
        QString name = FUserDataNPSName;
        if (IsBlank(name))
            name = FFrame->GetNPSFileName();
        if (IsBlank(name))
            name = QStringLiteral("New parameter set");
        if (!DoSaveNPSFileDialog(name))
            return;
        // The name goes into the user data before ReadSet runs, because ReadSet takes the user
        // data from the memo; in the other order the saved set would carry the old name.
        SetNPSNameInUserDataMemo(lines, name);
        FUserData->setPlainText(lines.join(QLatin1Char('\n')));
        TNamedParameterSet& record = FFrame->NPS();
        ReadSet(record);
        if (!RequireNPSSaveOK(QStringLiteral("OptionsNPSNamedParameterSelectionFrameNPSSaveAsButtonClick"), name,
                              record))
            return;
        FFrame->SelectNPSInCombo(name);
        const TDateTime now = NowUTC();
        // Zero marks a record without a creation time; an existing one is kept, while Modified is
        // renewed on each successful save.
        if (record.Created == 0)
            record.Created = now;
        record.Modified = now;
    }

    TDefaultsLimitsPage& FLimits;
    TNamedParameterSelectionFrame* FFrame;
    QPlainTextEdit* FUserData;
    QTimeEdit* FSamplePeriod;
    QTimeEdit* FStartDelay;
    QDateEdit* FStartDate;
    QTimeEdit* FStartTime;
    // Each check box with the set member it shows, in table order.
    std::vector<std::pair<QCheckBox*, bool TNamedParameterSet::*>> FEnables;
    TfrTemperatureEntry* FMinimum = nullptr;
    QComboBox* FResolution = nullptr;
    QLabel* FMaximum = nullptr;
    QString FUserDataNPSName;
};

} // namespace

void AddDefaultsPages(TOptionsPageList& pages, IOptionsDialog& dialog, QWidget* parent)
{
    // Built first because the logging page needs a reference to it, but added to the list second,
    // so the logging page comes before the limits page there.
    auto* limits = new TDefaultsLimitsPage(dialog, parent);
    pages.push_back(new TDefaultsLoggingPage(dialog, parent, *limits));
    pages.push_back(limits);
}

} // namespace kvw
