// The parameters dialog filled from the logger and from parameter sets, stored into sets, and the
// parts of it that follow the controls: the enabling by family, the warning panel, the pass-phrase
// status, the Yolt range and the logger picture.

#include "foundation/DateTimeValue.h"
#include "loggerops/KV6ParametersDialog.h"

#include "datawindow/KVWMainFormServices.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/picture/KV6LoggerPicture.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KV6DataFileMetaDataRoutines.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/StringUtilities.h"
#include "foundation/TimingUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggerops/KV6LoggerOperations.h"
#include "loggermodel/KV6CaseColours.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"
#include "loggermodel/KVWNamedParameterSetsUserData.h"
#include "loggermodel/MetaStringsRoutines.h"
#include "settings/ProgramSettings.h"
#include "controls/ControlHelpers.h"
#include "controls/NamedParameterSelectionFrame.h"
#include "controls/SpinEdits.h"
#include "controls/ValueEntryFrames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

namespace kvw {

namespace {

// A floor for trimming in UserDataLines, not a limit: blank lines are dropped from the end only
// while there are more than five.
constexpr int kUserDataLines = 5;
constexpr int kMimicWidth = 220;
constexpr std::int64_t kCalendarDoubleClickMs = 250;
// AlertFlashTimerTimer divides the flash level by this to get a painter opacity from 0 to 1, so
// level 51 becomes 0.2.
constexpr int kAlphaMaximum = 255;
constexpr QRgb kNoFileGrey = 0xC0C0C0;

// Both Jov classes are handled alike here: four enables, units taken from the program settings,
// and an SRE tick offered on channel 1 alone.
bool IsJovClass(TKV6LoggerClass c)
{
    return c == KV6LoggerClass::Jov1Jov3 || c == KV6LoggerClass::Jov3a;
}

// The channels a logging mode logs.
bool ModeLogsChannel(int mode, int channel)
{
    // Modes 3 and 5 are the pairs, 1 with 2 and 1 with 3. A channel beyond 3 is in no mode, so
    // UpdateEnables keeps its limit controls disabled.
    switch (channel) {
    case 1:
        return mode == 1 || mode == 3 || mode == 5;
    case 2:
        return mode == 2 || mode == 3;
    case 3:
        return mode == 4 || mode == 5;
    default:
        return false;
    }
}

int Seconds(TDateTime span)
{
    // Rounded, not truncated: a span is a fraction of a day, and 10 seconds may multiply back to
    // slightly less than 10, which a plain cast would turn into 9.
    return int(std::lround(span * kSecondsPerDay));
}

QDateTime LocalDateTime(TDateTime value)
{
    return DateTimeToQDateTime(value, Qt::LocalTime);
}

TDateTime ClockLocalNow()
{
    return LoggerOperationServices().localNow();
}

}  // namespace

void TProgramParametersForm::SetLogger(TKV6LoggerInterface* facade, TKV6MDIChildDataForm* window)
{
    // Only remembers the two objects and fills nothing. It has to come before the dialog is shown,
    // since FormShow reads the logger and returns at once when the facade is null.
    FFacade = facade;
    FWindow = window;
    FWindowGuard = window;
}

QString TProgramParametersForm::PendingPassPhrase() const
{
    // An empty result means either that nothing is pending or that the stored text did not
    // decrypt; the caller cannot tell these apart. Latin-1 here must match the encoding
    // ValidateDialog uses when it stores the phrase.
    QByteArray plain;
    if (FPendingPassPhrase.isEmpty() || !DecryptSettingText(FPendingPassPhrase, plain))
        return {};
    return QString::fromLatin1(plain);
}

// ---- filling -----------------------------------------------------------------------------------

void TProgramParametersForm::FormShow()
{
    if (!FFacade)
        return;
    TKV6LoggerInterface& facade = *FFacade;
    // The lock is read once here and kept. GatherValues, UpdateEnables, the warning panel and the
    // picture all work from this copy, so it must be set before any of them runs.
    FFormIsLocked = facade.GetLoggerLocked();
    FLoggerShown = LoggerNamedBy(facade);
    const TKV6LoggerClass cls = facade.GetLoggerClass();
    // The count cuts the enables off by position: a Jov logger shows the first four (overwrite,
    // start, stop and mark with button) and a Pavo the first three. Reordering FEnables would
    // therefore change which ones a family shows.
    const int shownEnables = IsJovClass(cls) ? 4 : cls == KV6LoggerClass::Pavo ? 3 : int(EnableCount);
    for (int i = 0; i < EnableCount; ++i)
        FEnables.at(std::size_t(i))->setVisible(i < shownEnables);
    if (IsJovClass(cls)) {
        // Both reach the logger with the next write.
        facade.JovEngine().RepairTSNInOwnerText();
        // A count of 9 is left alone, while 10 or more starts again from 0.
        if (facade.GetRefurbishCount() > 9)
            facade.SetRefurbishCount(0);
    }
    // A pass-phrase typed or left pending at an earlier showing must not carry over to this
    // logger, so both entries and the stored copy are emptied before the status is worked out.
    FPassword->clear();
    FConfirm->clear();
    FPendingPassPhrase.clear();
    FPages->setCurrentIndex(kLoggingPage);
    // The filling goes first because the steps after it read the controls: UpdateEnables looks at
    // the checked logging radio, start radio and SRE ticks, and UpdateWarningPanel gathers every
    // value.
    UpdateControlsFromLoggerInterface();
    InitialiseNPSControls();
    UpdateEnables();
    UpdateLoggerPicture();
    UpdateWarningPanel();
    UpdatePassphraseStatus();
    FAlertFlashTimer->start();
}

void TProgramParametersForm::UpdateControlsFromLoggerInterface()
{
    if (!FFacade)
        return;
    const TKV6LoggerInterface& facade = *FFacade;
    const TKV6LoggerClass cls = facade.GetLoggerClass();
    // The flag stays up until the last control has its value. Clamping the limits and rebuilding
    // the derived texts wait until it is down again, when period, mode, units and limits belong
    // together.
    FFilling = true;
    TCommaTextStringList lines;
    lines.SetCommaText(RevertUserDataEncodedMetaStrings(facade.GetUserData()));
    SetUserDataLines(lines);
    // The memo already has its text, so the search, which is handed the list by pointer, cannot
    // change what the user sees.
    FNPSNameInLogger = FindNPSNameInMemo(&lines);
    SetLoggingMode(facade.GetLoggingMode());
    // A logger without a period (a re-use cut short) is offered the "Defaults" set's, not the
    // shortest the control allows.
    const TDateTime period = facade.GetSamplePeriod();
    FSamplePeriod->setValue(Seconds(period > 0 ? period : DefaultsNamedParameterSet().SamplePeriod));
    // The order must be that of FEnables, and the same list stands in LoadControlsFromNPS and
    // StoreControlsToNPS. All entries are bool, so the compiler would not notice two of them
    // swapped.
    const bool flags[EnableCount] = {
        facade.GetLoopOverwrite(),          facade.GetStartWithButton(),         facade.GetStopWithButton(),
        facade.GetMarkWithButton(),         facade.GetMarkWithEvent(),           facade.GetReuseWithButton(),
        facade.GetEnableLED(),              facade.GetLowerLimitExternalAlarm(), facade.GetUpperLimitExternalAlarm(),
        facade.GetSREExternalAlarm(),       facade.GetLowBatteryExternalAlarm()};
    for (int i = 0; i < EnableCount; ++i)
        SetCheckedSilently(FEnables.at(std::size_t(i)), flags[i]);
    // For a Jov logger the unit comes from the program's general options; for the other classes it
    // comes from the logger itself.
    FUnitsFahrenheit = IsJovClass(cls) ? GlobalSettings().GeneralOptions.Units == 1 : facade.GetUnitsFahrenheit();
    // Units come before the values. This call refills the resolution list in the chosen unit, and
    // a refill drops any unusual step that SelectResolution has added, so the resolution has to be
    // selected afterwards.
    ApplyUnitsToControls();
    FYoltMinimum->SetCelsiusValue(float(facade.GetMinimumTemperature()));
    SelectResolution(facade.GetResolution());
    const bool startAt = facade.GetStartOnDateTimeEnable();
    // An Orvo set to start at a date keeps the span to that date where its delay goes: proposed as a
    // delay it would carry the last trip's date into the next one.
    const bool delayIsSpan = startAt && cls == KV6LoggerClass::Orvo;
    FStartDelay->setValue(Seconds(delayIsSpan ? DefaultsNamedParameterSet().StartDelay : facade.GetStartDelay()));
    FStartAtDateAndTime->setChecked(startAt);
    FStartAfterDelay->setChecked(!startAt);
    const TDateTime startUTC = facade.GetStartOnUTCDateTime();
    // A start already past is replaced by this time tomorrow, so the pickers do not propose a
    // moment that has gone. The comparison is made in UTC and only the result is turned into local
    // time.
    SetStartPickers(startUTC < LoggerOperationServices().nowUTC() ? ClockLocalNow() + 1.0 : UTCToLocalDateTime(startUTC));
    for (int channel = 1; channel <= kChannels; ++channel) {
        const TChannelControls& c = FChannels.at(std::size_t(channel - 1));
        // A channel has either the temperature pair or the humidity pair of entries, and a null
        // UpperTemperature marks the humidity kind. Temperature limits are handed over in Celsius
        // whatever unit is displayed.
        if (c.UpperTemperature) {
            c.UpperTemperature->SetCelsiusValue(float(facade.GetUpperLimit(channel)));
            c.LowerTemperature->SetCelsiusValue(float(facade.GetLowerLimit(channel)));
        } else {
            c.UpperHumidity->SetValue(float(facade.GetUpperLimit(channel)));
            c.LowerHumidity->SetValue(float(facade.GetLowerLimit(channel)));
        }
        SetCheckedSilently(c.SREEnable, facade.GetSREEnable(channel));
        c.AlarmDelay->setValue(facade.GetAlarmDelay(channel));
        c.SREDelay->setValue(facade.GetSREDelay(channel));
        c.SRELimit->setValue(facade.GetSRELimit(channel));
    }
    FFilling = false;
    // Runs after FFilling is lowered and with all limits in place, because it works on the filled
    // controls as a whole.
    ClampFilledLimits();
    UpdateRecordDuration();
    UpdateYoltRangeText();
}

void TProgramParametersForm::LoadControlsFromNPS(const TNamedParameterSet& set)
{
    // Changes the controls alone; the logger is not written. Unlike the filling from the logger,
    // it takes the set's user data, unit and start delay as they are for every class, and leaves
    // FNPSNameInLogger untouched.
    FFilling = true;
    TCommaTextStringList lines;
    lines.SetCommaText(set.UserData);
    SetUserDataLines(lines);
    SetLoggingMode(set.LoggingMode);
    FSamplePeriod->setValue(Seconds(set.SamplePeriod));
    FStartDelay->setValue(Seconds(set.StartDelay));
    const bool flags[EnableCount] = {set.LoopOverwrite,           set.StartWithButton,         set.StopWithButton,
                                     set.MarkWithButton,          set.MarkWithEvent,           set.ReuseWithButton,
                                     set.EnableLED,               set.LowerLimitExternalAlarm, set.UpperLimitExternalAlarm,
                                     set.SREExternalAlarm,        set.LowBatteryExternalAlarm};
    for (int i = 0; i < EnableCount; ++i)
        SetCheckedSilently(FEnables.at(std::size_t(i)), flags[i]);
    FUnitsFahrenheit = set.Fahrenheit;
    ApplyUnitsToControls();
    FYoltMinimum->SetCelsiusValue(float(set.MinTemperature));
    SelectResolution(set.Resolution);
    FStartAtDateAndTime->setChecked(set.StartOnDateTimeEnable);
    FStartAfterDelay->setChecked(!set.StartOnDateTimeEnable);
    const TDateTime startUTC = set.StartOnUTCDateTime;
    // A set saved long ago usually holds a start that has passed; as when filling from the logger,
    // it is moved to this time tomorrow.
    SetStartPickers(startUTC < LoggerOperationServices().nowUTC() ? ClockLocalNow() + 1.0 : UTCToLocalDateTime(startUTC));
    for (int channel = 1; channel <= kChannels; ++channel) {
        const auto i = std::size_t(channel - 1);
        const TChannelControls& c = FChannels.at(i);
        if (c.UpperTemperature) {
            c.UpperTemperature->SetCelsiusValue(float(set.UpperLimit.at(i)));
            c.LowerTemperature->SetCelsiusValue(float(set.LowerLimit.at(i)));
        } else {
            c.UpperHumidity->SetValue(float(set.UpperLimit.at(i)));
            c.LowerHumidity->SetValue(float(set.LowerLimit.at(i)));
        }
        SetCheckedSilently(c.SREEnable, set.SREEnable.at(i));
        c.AlarmDelay->setValue(set.AlarmDelay.at(i));
        c.SREDelay->setValue(set.SREDelay.at(i));
        c.SRELimit->setValue(set.SRELimit.at(i));
    }
    FFilling = false;
    ClampFilledLimits();
    // The set may have changed the logging mode, the start choice and the SRE ticks, and each of
    // these decides which other controls are usable, so the enabling is worked out again before
    // the warnings.
    UpdateEnables();
    UpdateRecordDuration();
    UpdateYoltRangeText();
    UpdateWarningPanel();
}

void TProgramParametersForm::StoreControlsToNPS(TNamedParameterSet& set) const
{
    // Writes the fields that have a control and leaves the rest, such as the set's colour, as the
    // caller passed them. Nothing is checked here, and values of disabled or hidden controls are
    // stored too.
    set.UserData = TCommaTextStringList(UserDataLines()).CommaText();
    set.LoggingMode = std::uint8_t(LoggingMode());
    // The counterpart of Seconds: 90 seconds are stored as 90/86400 of a day, and rounding on the
    // way back gives 90 again.
    set.SamplePeriod = FSamplePeriod->value() / kSecondsPerDay;
    set.StartDelay = FStartDelay->value() / kSecondsPerDay;
    set.StartOnDateTimeEnable = FStartAtDateAndTime->isChecked();
    // Stored whichever start radio is checked; StartOnDateTimeEnable tells whether it counts.
    set.StartOnUTCDateTime = LocalToUTCDateTime(StartPickersLocal());
    // Pointers to the set's fields in the order of FEnables, so that one loop can store them. Keep
    // it in step with the two lists that fill the checkboxes.
    bool* const flags[EnableCount] = {&set.LoopOverwrite,           &set.StartWithButton,
                                      &set.StopWithButton,          &set.MarkWithButton,
                                      &set.MarkWithEvent,           &set.ReuseWithButton,
                                      &set.EnableLED,               &set.LowerLimitExternalAlarm,
                                      &set.UpperLimitExternalAlarm, &set.SREExternalAlarm,
                                      &set.LowBatteryExternalAlarm};
    for (int i = 0; i < EnableCount; ++i)
        *flags[i] = FEnables.at(std::size_t(i))->isChecked();
    set.Fahrenheit = FUnitsFahrenheit;
    set.MinTemperature = FYoltMinimum->GetCelsiusValue();
    set.Resolution = GetResolutionFromCombo();
    for (int channel = 1; channel <= kChannels; ++channel) {
        const auto i = std::size_t(channel - 1);
        const TChannelControls& c = FChannels.at(i);
        if (c.UpperTemperature) {
            set.UpperLimit.at(i) = c.UpperTemperature->GetCelsiusValue();
            set.LowerLimit.at(i) = c.LowerTemperature->GetCelsiusValue();
        } else {
            set.UpperLimit.at(i) = c.UpperHumidity->GetExactValue();
            set.LowerLimit.at(i) = c.LowerHumidity->GetExactValue();
        }
        set.SREEnable.at(i) = c.SREEnable->isChecked();
        set.AlarmDelay.at(i) = c.AlarmDelay->value();
        set.SREDelay.at(i) = c.SREDelay->value();
        set.SRELimit.at(i) = c.SRELimit->value();
    }
}

QStringList TProgramParametersForm::UserDataLines() const
{
    // Seven lines with the last two blank come back as five, but seven lines with text in the last
    // stay seven, so callers can get more than five. An empty memo gives one empty line.
    QStringList lines = FUserDataMemo->toPlainText().split(QLatin1Char('\n'));
    while (lines.size() > kUserDataLines && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void TProgramParametersForm::SetUserDataLines(const QStringList& lines)
{
    FUserDataMemo->setPlainText(lines.join(QLatin1Char('\n')));
}

int TProgramParametersForm::LoggingMode() const
{
    // Modes count from 1 and the radios from 0, so the third radio is mode 3. With no radio
    // checked the answer is mode 1.
    for (std::size_t i = 0; i < FLoggingRadios.size(); ++i)
        if (FLoggingRadios.at(i)->isChecked())
            return int(i) + 1;
    return 1;
}

void TProgramParametersForm::SetLoggingMode(int mode)
{
    // A mode outside the radios, such as 0 from a logger that holds none, falls back to 1; without
    // this the index below would be out of range.
    if (mode < 1 || mode > int(FLoggingRadios.size()))
        mode = 1;
    FLoggingRadios.at(std::size_t(mode - 1))->setChecked(true);
}

void TProgramParametersForm::SetStartPickers(TDateTime local)
{
    const QDateTime at = DateTimeToQDateTime(local);  // the wall clock as it stands
    FStartDate->setDate(at.date());
    // Milliseconds are left out, so StartPickersLocal gives back whole seconds.
    FStartTime->setTime(QTime(at.time().hour(), at.time().minute(), at.time().second()));
}

TDateTime TProgramParametersForm::StartPickersLocal() const
{
    // The wall clock as typed, even a time the clocks skip: the zone's rules place it on the way
    // to UTC.
    return QDateTimeToDateTime(QDateTime(FStartDate->date(), FStartTime->time(), Qt::UTC));
}

void TProgramParametersForm::ApplyUnitsToControls()
{
    // Sets how temperatures are displayed and entered. The humidity entries have no such unit and
    // are passed over by the null test below.
    SetCheckedSilently(FUnitsFahrenheit ? FUnitsFahrenheitRadio : FUnitsCelsiusRadio, true);
    const float increment = FUnitsFahrenheit ? TfrTemperatureEntry::kFahrenheitIncrement : TfrTemperatureEntry::kCelsiusIncrement;
    for (TChannelControls& c : FChannels)
        if (c.UpperTemperature)
            for (TfrTemperatureEntry* entry : {c.UpperTemperature, c.LowerTemperature}) {
                entry->SetFahrenheit(FUnitsFahrenheit);
                entry->SetIncrement(increment);
                entry->frRealValueEntry()->UnitsLabel()->setText(FUnitsFahrenheit ? QStringLiteral("°F") : QStringLiteral("°C"));
            }
    FYoltMinimum->SetFahrenheit(FUnitsFahrenheit);
    FYoltMinimum->frRealValueEntry()->UnitsLabel()->setText(FUnitsFahrenheit ? QStringLiteral("°F") : QStringLiteral("°C"));
    FillResolutionCombo();
}

void TProgramParametersForm::FillResolutionCombo()
{
    // The earlier state is put back rather than set to false, because this also runs inside a
    // filling through ApplyUnitsToControls. Lowering the flag here would end that filling halfway.
    const bool wasFilling = FFilling;
    FFilling = true;
    // Read before clear(), which resets the index to -1. The choice is carried over by position,
    // since the texts depend on the unit and may not match after the refill.
    const int index = FYoltResolution->currentIndex();
    const QSignalBlocker block(FYoltResolution);
    FYoltResolution->clear();
    FYoltResolution->addItems(YoltResolutionTexts(FUnitsFahrenheit));
    // An index of -1 means nothing was chosen yet, and the second entry is taken then.
    SetComboIndexClamped(FYoltResolution, index < 0 ? 1 : index);
    FFilling = wasFilling;
}

// A resolution off the usual steps (a logger programmed elsewhere) is shown as it stands and kept
// as it stands until the user picks another: a usual step put in its place would be written
// without the user having chosen it.
void TProgramParametersForm::SelectResolution(double resolution)
{
    const QString text = QLocale::c().toString(resolution, 'f', 2);  // as the list writes its steps
    const QSignalBlocker block(FYoltResolution);
    if (FYoltResolution->findText(text) < 0) {
        // Finds the place that keeps the list ascending. With steps of 0.10 and 0.50, a resolution
        // of 0.25 passes the first, stops at the second and goes in at index 1. It relies on the
        // list already being in order.
        int at = 0;
        while (at < FYoltResolution->count() && YoltResolutionFromText(FYoltResolution->itemText(at)) < resolution)
            ++at;
        FYoltResolution->insertItem(at, text);
    }
    SelectComboText(FYoltResolution, text, 1);
}

double TProgramParametersForm::GetResolutionFromCombo() const
{
    return YoltResolutionFromText(FYoltResolution->currentText());
}

// ---- values and checks -------------------------------------------------------------------------

TParameterValues TProgramParametersForm::GatherValues() const
{
    // One snapshot of the dialog serves ValidateDialog, UpdateWarningPanel and UpdateLockState, so
    // they judge the same values. Times are compared in UTC and the Yolt minimum is in Celsius.
    TParameterValues v;
    v.LoggingMode = LoggingMode();
    v.SamplePeriodSeconds = FSamplePeriod->value();
    v.StartDelaySeconds = FStartDelay->value();
    v.StartAtDateTime = FStartAtDateAndTime->isChecked();
    v.StartLocal = StartPickersLocal();
    v.StartUTC = LocalToUTCDateTime(v.StartLocal);
    v.NowUTC = LoggerOperationServices().nowUTC();
    v.Passphrase = FPassword->text();
    v.Confirm = FConfirm->text();
    v.Fahrenheit = FUnitsFahrenheit;
    for (int channel = 1; channel <= kChannels; ++channel) {
        const auto i = std::size_t(channel - 1);
        v.Upper.at(i) = LimitValue(channel, true);
        v.Lower.at(i) = LimitValue(channel, false);
    }
    v.YoltMinimum = FYoltMinimum->GetCelsiusValue();
    // The maximum is not entered anywhere; it follows from the minimum, the resolution and the
    // unit.
    v.YoltMaximum = YoltMaximumTemperature(v.YoltMinimum, GetResolutionFromCombo(), FUnitsFahrenheit);
    v.Locked = FFormIsLocked;
    // Without a logger the fields below keep the defaults of TParameterValues, so code using the
    // snapshot must not take them as read from a logger.
    if (!FFacade)
        return v;
    const TKV6LoggerInterface& facade = *FFacade;
    v.LoggerClass = facade.GetLoggerClass();
    // The status is asked for only where the logger supports a recalibration expiry; otherwise 0
    // stands in for it.
    v.RecalStatus = facade.RecalExpirySupported() ? facade.GetRecalExpiryStatus() : 0;
    v.RecalExpiryUTC = facade.GetRecalExpiryDate();
    for (int channel = 1; channel <= kChannels; ++channel) {
        v.SensorMaximum.at(std::size_t(channel - 1)) = facade.GetSensorRangeMaximum(channel);
        v.SensorMinimum.at(std::size_t(channel - 1)) = facade.GetSensorRangeMinimum(channel);
    }
    // The window's data set takes precedence, and the logger's own appearance is used only when
    // there is no window.
    const int appearance = Window() ? Window()->DataSet().CaseAppearance : facade.GetCaseAppearance();
    v.DesignatedUse = CaseIDIsDesignatedUse(appearance);
    v.DesignatedUseMode = facade.GetDesignatedUseMode();
    v.Owner = facade.GetOwner();
    v.FirmwareMajor = facade.CurrentFirmwareVersion().major;
    v.FirmwareRelease = facade.CurrentFirmwareVersion().release;
    return v;
}

bool TProgramParametersForm::ValidateDialog()
{
    // Lowered first and read again in the last line, so an error raised by one of the calls in
    // between also makes the validation fail.
    GlobalValidationErrorShown() = false;
    const TParameterValues values = GatherValues();
    std::vector<TValidationFailure> failures = ValidateParameters(values);
    // A limit clamped as OK or Apply was pressed is told before anything is written.
    if (ClampNoteStands() && !FClampNoteValidated) {
        // Marks the note as told, so it stops OK or Apply once. At the next press, with the same
        // note standing, the values go through unless another check fails.
        FClampNoteValidated = true;
        failures.insert(failures.begin(), TValidationFailure{FClampNote, ParameterHelp::UpperLimit, FClampControl});
    }
    if (!failures.empty()) {
        // Only the first failure is told; the others turn up at later presses. The clamp note was
        // put at the front for that reason. Focus moves before the message, so the control in
        // question is on the page in view.
        const TValidationFailure& first = failures.front();
        FocusControl(first.Control);
        GlobalValidationErrorShown() = true;
        CloseLoggerOperationProgressAndShowError(QStringLiteral("ValidateDialog"), first.Text, first.HelpContext);
        return false;
    }
    // Pavo loggers log channel 1 alone.
    const int mode = values.LoggerClass == KV6LoggerClass::Pavo ? 1 : values.LoggingMode;
    // Asked after the failures have been dealt with, so the user confirms only limits that passed
    // the checks. Declining ends the validation without a further message.
    if (!ConfirmAlarmingLimits(QStringLiteral("ValidateDialog"),
                               AlarmingLimitLines(mode, values.Upper, values.Lower, values.Fahrenheit)))
        return false;
    const QString pending = PendingPassPhraseOf(FPassword->text(), FConfirm->text());
    // Emptied before the new phrase is stored, so blank entries leave nothing pending. The phrase
    // is held encrypted until PendingPassPhrase is asked for it.
    FPendingPassPhrase.clear();
    if (!pending.isEmpty())
        EncryptSettingText(pending.toLatin1(), FPendingPassPhrase);
    return !GlobalValidationErrorShown();
}

QWidget* TProgramParametersForm::ControlWidget(TParameterControl control) const
{
    // There is no default label, so a compiler that warns about unhandled enumerators will point
    // out a new control without a case. None ends in a null result, which FocusControl tests for.
    switch (control) {
    case TParameterControl::SamplePeriod:
        return FSamplePeriod;
    case TParameterControl::StartDelay:
        return FStartDelay;
    case TParameterControl::StartDate:
        return FStartDate;
    case TParameterControl::Passphrase:
        return FPassword;
    case TParameterControl::Confirm:
        return FConfirm;
    case TParameterControl::UpperLimit1:
        return LimitSpin(1, true);
    case TParameterControl::LowerLimit1:
        return LimitSpin(1, false);
    case TParameterControl::UpperLimit2:
        return LimitSpin(2, true);
    case TParameterControl::LowerLimit2:
        return LimitSpin(2, false);
    case TParameterControl::UpperLimit3:
        return LimitSpin(3, true);
    case TParameterControl::LowerLimit3:
        return LimitSpin(3, false);
    case TParameterControl::UpperLimit4:
        return LimitSpin(4, true);
    case TParameterControl::LowerLimit4:
        return LimitSpin(4, false);
    case TParameterControl::AlarmDelay1:
        return FChannels[0].AlarmDelay;
    case TParameterControl::None:
        break;
    }
    return nullptr;
}

void TProgramParametersForm::FocusControl(TParameterControl control)
{
    // The page is brought forward first, because a widget on a hidden tab page cannot take the
    // focus at once. A control without a widget still switches the page.
    FPages->setCurrentIndex(ParameterControlPage(control));
    if (QWidget* w = ControlWidget(control))
        w->setFocus(Qt::OtherFocusReason);
}

void TProgramParametersForm::SetAsterisk(TParameterControl control)
{
    // Each asterisk is set on each call, so lighting one puts out the last. None hides them all,
    // as does a control without an asterisk, such as the sample period.
    FStartAsterisk->setVisible(control == TParameterControl::StartDelay);
    for (int channel = 1; channel <= kChannels; ++channel) {
        const TChannelControls& c = FChannels.at(std::size_t(channel - 1));
        c.UpperAsterisk->setVisible(control == LimitControl(channel, true));
        c.LowerAsterisk->setVisible(control == LimitControl(channel, false));
    }
    FChannels[0].AlarmDelayAsterisk->setVisible(control == TParameterControl::AlarmDelay1);
}

void TProgramParametersForm::UpdateWarningPanel()
{
    TParameterWarning warning = ParameterWarningFor(GatherValues());
    // A standing clamp note replaces the usual warning and moves the asterisk to the clamped
    // limit. On a locked logger the usual warning is kept.
    if (ClampNoteStands() && !FFormIsLocked)
        warning = {FClampNote, FClampControl};
    FWarningLabel->setText(warning.Text);
    FWarningPanel->setVisible(!warning.Text.isEmpty());
    SetAsterisk(warning.Text.isEmpty() ? TParameterControl::None : warning.Asterisk);
    // The start pickers' hint tells how far away the start is.
    const TDateTime span = LocalToUTCDateTime(StartPickersLocal()) - LoggerOperationServices().nowUTC();
    const QString hint =
        span < 0 ? SafeFormat(Translate(QStringLiteral("Start time and date is in the past (%s)")), {RelativeTimeText(span)})
                 : SafeFormat(Translate(QStringLiteral("Start time and date is %s")), {RelativeTimeText(span)});
    FStartDate->setToolTip(hint);
    FStartTime->setToolTip(hint);
}

void TProgramParametersForm::UpdatePassphraseStatus()
{
    const TPassphraseStatus status = PassphraseStatusFor(FPassword->text(), FConfirm->text());
    FPassphraseStatus->setText(status.Label);
    FPassphraseStatus->setToolTip(status.Hint);
}

void TProgramParametersForm::UpdateRecordDuration()
{
    if (!FFacade)
        return;
    // The capacity depends on the logging mode and the duration on the period as well, so this has
    // to run again after either changes.
    FRecordDuration->setText(RecordDurationText(FFacade->GetLoggerClass(),
                                                FFacade->GetSampleCapacityForLoggingMode(LoggingMode()),
                                                FSamplePeriod->value()));
}

void TProgramParametersForm::UpdateYoltRangeText()
{
    const double minimum = FYoltMinimum->GetCelsiusValue();
    const double resolution = GetResolutionFromCombo();
    const double maximum = YoltMaximumTemperature(minimum, resolution, FUnitsFahrenheit);
    FYoltMaxLabel->setText(ParameterTemperatureText(maximum, FUnitsFahrenheit));
    // The setting picks one of two views: the editable controls with their captions, or a single
    // sentence giving the same range. The texts of both are refreshed, whichever is visible.
    const bool controls = GlobalSettings().Summary.ShowYoltControls;
    FYoltGroup->setTitle(controls ? Translate(QStringLiteral(" Yolt Logging Range ")) : QString());
    for (QWidget* w : {static_cast<QWidget*>(FYoltResolution), static_cast<QWidget*>(FYoltMinimum),
                       static_cast<QWidget*>(FYoltMaxLabel)})
        w->setVisible(controls);
    // Only labels directly in the group count as captions. Labels inside the minimum's entry
    // frame, such as its unit, are left to the frame, and the two labels with a visibility of
    // their own are skipped.
    for (QLabel* caption : FYoltGroup->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (caption != FYoltShowRange && caption != FYoltMaxLabel)
            caption->setVisible(controls);
    FYoltShowRange->setVisible(!controls);
    FYoltShowRange->setText(SafeFormat(Translate(QStringLiteral("Logged temperature range is %s to %s in steps of %s")),
                                       {ParameterTemperatureText(minimum, FUnitsFahrenheit),
                                        ParameterTemperatureText(maximum, FUnitsFahrenheit),
                                        FYoltResolution->currentText()}));
}

// ---- enabling by family --------------------------------------------------------------------------

void TProgramParametersForm::UpdateEnables()
{
    const TKV6LoggerClass cls = FFacade ? FFacade->GetLoggerClass() : KV6LoggerClass::NoLogger;
    const bool unlocked = !FFormIsLocked;
    const bool jov = IsJovClass(cls);
    const bool pavo = cls == KV6LoggerClass::Pavo;
    const bool orvo = cls == KV6LoggerClass::Orvo;

    // A Pavo is offered no start at a date. The delay is checked for it only while unlocked, so a
    // locked logger goes on showing the start choice it was filled with.
    if (pavo) {
        if (unlocked)
            FStartAfterDelay->setChecked(true);
        FStartAfterDelay->setEnabled(unlocked);
        FStartAtDateAndTime->setEnabled(false);
        FStartDelay->setEnabled(unlocked);
        for (QWidget* w : {static_cast<QWidget*>(FStartDate), static_cast<QWidget*>(FStartTime),
                           static_cast<QWidget*>(FToday)})
            w->setEnabled(false);
    } else {
        FStartAfterDelay->setEnabled(unlocked);
        FStartAtDateAndTime->setEnabled(unlocked);
        // isEnabled is read after it was set just above, so the lock reaches the delay and the
        // date pickers through their radios. Moving this up would use the previous state.
        FStartDelay->setEnabled(FStartAfterDelay->isChecked() && FStartAfterDelay->isEnabled());
        const bool at = FStartAtDateAndTime->isChecked() && FStartAtDateAndTime->isEnabled();
        for (QWidget* w : {static_cast<QWidget*>(FStartDate), static_cast<QWidget*>(FStartTime),
                           static_cast<QWidget*>(FToday)})
            w->setEnabled(at);
    }

    // The same cut by position as in FormShow, with one difference: a class that is none of the
    // three families gets no usable enable at all.
    const int enabledFlags = jov ? 4 : pavo ? 3 : orvo ? int(EnableCount) : 0;
    for (int i = 0; i < EnableCount; ++i)
        FEnables.at(std::size_t(i))->setEnabled(unlocked && i < enabledFlags);

    // The logging radios the logger can log, captioned by its channels.
    const auto has = [this](int kind) { return FFacade && FFacade->LoggerHasParameter(kind); };
    const auto caption = [this](int kind) { return FFacade ? FFacade->GetChannelCaption(kind) : QString(); };
    // The paired modes need both of their channels: a logger with parameters 1 and 3 but not 2
    // shows the first, fourth and fifth radios.
    const bool shown[5] = {has(1), has(2), has(1) && has(2), has(3), has(1) && has(3)};
    const QString captions[5] = {caption(1), caption(2),
                                 caption(1) + Translate(QStringLiteral(" and ")) + caption(2), caption(3),
                                 caption(1) + Translate(QStringLiteral(" and ")) + caption(3)};
    for (int i = 0; i < 5; ++i) {
        QRadioButton* radio = FLoggingRadios.at(std::size_t(i));
        radio->setVisible(shown[i]);
        if (FFacade)
            radio->setText(captions[i]);
        radio->setEnabled(unlocked);
    }

    const int mode = LoggingMode();
    for (int channel = 1; channel <= kChannels; ++channel) {
        const TChannelControls& c = FChannels.at(std::size_t(channel - 1));
        // In mode 3, for example, the controls of channels 1 and 2 are usable and those of channel
        // 3 are not. A lock disables them in every mode.
        const bool logged = unlocked && ModeLogsChannel(mode, channel);
        if (c.UpperTemperature) {
            c.UpperTemperature->SetEnabled(logged);
            c.LowerTemperature->SetEnabled(logged);
        } else {
            c.UpperHumidity->setEnabled(logged);
            c.LowerHumidity->setEnabled(logged);
        }
        c.AlarmDelay->setEnabled(logged);
        // An Orvo may use SRE on any logged channel, a Jov on channel 1 alone. The Jov gets just
        // the tick: its delay and limit stay disabled by the family test below.
        const bool sreAllowed = orvo || (jov && channel == 1);
        c.SREEnable->setEnabled(logged && sreAllowed);
        const bool spins = logged && c.SREEnable->isChecked() && (orvo || pavo);
        c.SREDelay->setEnabled(spins);
        c.SRELimit->setEnabled(spins);
    }

    FUnitsGroup->setEnabled(unlocked);
    FYoltGroup->setVisible(pavo);
    FYoltGroup->setEnabled(unlocked);
    // Read-only rather than disabled, so the text of a locked logger can still be selected and
    // copied.
    FUserDataMemo->setReadOnly(!unlocked);
    FSamplePeriod->setEnabled(unlocked);
}

void TProgramParametersForm::UpdateLockState()
{
    // For a designated-use logger the named sets are unavailable unless its mode is 1. The OK and
    // defaults buttons follow the lock alone.
    const bool designatedUse = GatherValues().DesignatedUse && FFacade && FFacade->GetDesignatedUseMode() != 1;
    FNPSFrame->SetEnabled(!FFormIsLocked && !designatedUse);
    FOKButton->setEnabled(!FFormIsLocked);
    FLoadDefaults->setEnabled(!FFormIsLocked);
    FSaveDefaults->setEnabled(!FFormIsLocked);
}

// ---- logger picture and alert --------------------------------------------------------------------

void TProgramParametersForm::UpdateLoggerPicture()
{
    const int appearance = Window() ? Window()->DataSet().CaseAppearance : 0;
    const QSize design = LoggerBodyPictureSize();
    // Keeps the proportions of the design at a fixed width: a design of 440 by 880 gives 220 by
    // 440. A design without width gives a square and avoids a division by zero.
    const int height = design.width() > 0 ? kMimicWidth * design.height() / design.width() : kMimicWidth;
    const qreal ratio = devicePixelRatioF();
    // Painted at twice the final size and then scaled down smoothly, which softens the edges. On a
    // screen with ratio 1.5 the image is 660 pixels wide and is reduced to 330.
    QImage image(QSize(2 * kMimicWidth, 2 * height) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read for scaling.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        DrawLoggerMimic(painter, 0, 0, image.width(), image.height(), appearance, FFormIsLocked);
    }
    FMimicImage->setPixmap(QPixmap::fromImage(image.scaled(QSize(kMimicWidth, height) * ratio, Qt::KeepAspectRatio,
                                                          Qt::SmoothTransformation)));
    FMimicImage->setFixedSize(kMimicWidth, height);

    const QString serial = Window() ? Window()->DataSet().FormattedSerialNumber : QString();
    // Without the name of a last written set there is nothing to caption, so the panel is hidden
    // and an older hint is removed from the picture.
    if (IsBlank(FLastWrittenNPSName)) {
        FMimicNPSNamePanel->hide();
        FMimicImage->setToolTip(QString());
        return;
    }
    const QString quoted = QStringLiteral("\n\n    \"") + FLastWrittenNPSName + QLatin1Char('"');
    QString hint;
    QColor back(kNoFileGrey);
    QColor text(Qt::black);
    QString caption;
    TNamedParameterSet set;
    // A missing file and one that fails to load are told apart, since only the first hint suggests
    // creating it. Both keep the grey background with black text set above.
    if (!UserNPSFileExists(FLastWrittenNPSName)) {
        caption = SafeFormat(QStringLiteral("%s (no file)"), {FLastWrittenNPSName});
        hint = SafeFormat(Translate(QStringLiteral("Logger %s was programmed with Named Parameter Set")), {serial}) +
               quoted + QStringLiteral("\n\n") +
               Translate(QStringLiteral("but Kelvanorix could not locate this file.  You can create")) +
               QLatin1Char('\n') + Translate(QStringLiteral("it using the SAVE NPS button if you wish"));
    } else if (!LoadUserNPSFile(QStringLiteral("UpdateLoggerPicture"), FLastWrittenNPSName, set)) {
        caption = Translate(QStringLiteral("Unable to load"));
        hint = SafeFormat(Translate(QStringLiteral("Logger %s was programmed with Named Parameter Set")), {serial}) +
               quoted + QStringLiteral("\n\n") +
               Translate(QStringLiteral("but Kelvanorix could not load this file locally"));
    } else {
        caption = FLastWrittenNPSName;
        const auto colour = static_cast<TColor>(NPSColourToColour(set.Colour));
        back = ColourToQColor(std::int32_t(colour));
        // Black or white is chosen to suit the set's own colour, so the name stays readable on it.
        text = ColourToQColor(std::int32_t(BlackOrWhiteForBackground(colour)));
        hint = SafeFormat(Translate(QStringLiteral("Logger %s was programmed with Named Parameter Set:")), {serial}) +
               quoted;
    }
    FMimicNPSNameLabel->setText(caption);
    QPalette palette = FMimicNPSNameLabel->palette();
    palette.setColor(QPalette::Window, back);
    palette.setColor(QPalette::WindowText, text);
    FMimicNPSNameLabel->setPalette(palette);
    FMimicNPSNamePanel->setToolTip(hint);
    FMimicImage->setToolTip(hint);
    FMimicNPSNamePanel->show();
}

void TProgramParametersForm::PaintAlert()
{
    constexpr int kSize = 32;
    QPixmap pixmap(kSize, kSize);
    // The background is filled before the opacity is set, so the fading triangle blends into the
    // dialog's colour and the pixmap itself stays opaque.
    pixmap.fill(palette().color(QPalette::Window));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(FAlertOpacity);
    QPainterPath triangle;
    triangle.moveTo(kSize / 2.0, 2);
    triangle.lineTo(kSize - 2, kSize - 3);
    triangle.lineTo(2, kSize - 3);
    triangle.closeSubpath();
    painter.fillPath(triangle, QColor(0xFF, 0xC0, 0x00));
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawPath(triangle);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(kSize / 2);
    painter.setFont(font);
    // The mark goes in the lower, wider part of the triangle: at size 32 its box starts at 8 and
    // is 22 high, ending 2 above the edge.
    painter.drawText(QRect(0, kSize / 4, kSize, kSize * 3 / 4 - 2), Qt::AlignCenter, QStringLiteral("!"));
    // The painter is ended before the pixmap is handed to the label, as a pixmap should not be
    // copied while it is being painted on.
    painter.end();
    FAlertImage->setPixmap(pixmap);
}

void TProgramParametersForm::AlertFlashTimerTimer()
{
    const std::uint8_t level = MainFormServices().AlertFlashIntensity();
    // The timer may fire more often than the level changes, and an unchanged level needs no new
    // picture.
    if (level == FAlertLevel)
        return;
    FAlertLevel = level;
    FAlertOpacity = qreal(level) / kAlphaMaximum;
    // The level is noted even while the panel is hidden, but nothing is painted then; the next
    // change of level after it appears draws the sign.
    if (FWarningPanel->isVisible())
        PaintAlert();
}

// ---- keys, wheel and the date picker's double click ---------------------------------------------

void TProgramParametersForm::keyPressEvent(QKeyEvent* event)
{
    // Handled here so that Escape takes the path of the Cancel button; QDialog would otherwise
    // reject the dialog by itself.
    if (event->key() == Qt::Key_Escape) {
        cancel_buttonClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TProgramParametersForm::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier) || !Window()) {
        QDialog::wheelEvent(event);
        return;
    }
    // A look at the other case appearances; the window's data set shows it, the logger keeps its own.
    std::uint8_t& appearance = Window()->DataSet().CaseAppearance;
    // The byte wraps round at both ends: one step up from 255 gives 0 and one step down from 0
    // gives 255. UpdateLoggerPicture reads the same field, so the new appearance shows at once.
    appearance = std::uint8_t(appearance + (event->angleDelta().y() > 0 ? 1 : -1));
    UpdateLoggerPicture();
    // Accepted so that the turn of the wheel is not passed on to a parent widget as well.
    event->accept();
}

bool TProgramParametersForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FStartDate && event->type() == QEvent::MouseButtonPress) {
        // Being static, the timer is shared by all dialogs of this class and is invalid until the
        // first press starts it.
        static QElapsedTimer lastClick;
        if (lastClick.isValid() && lastClick.elapsed() <= kCalendarDoubleClickMs) {
            QKeyEvent open(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
            QCoreApplication::sendEvent(FStartDate, &open);
            // Ends the pair, so the next press counts as a first one. Otherwise presses at 0, 100
            // and 200 ms would open twice, as the third is still within 250 ms of the first.
            lastClick.invalidate();
            return true;
        }
        lastClick.start();
    }
    return QDialog::eventFilter(watched, event);
}

void TProgramParametersForm::TodayButtonClick()
{
    // Only the date is taken and the time picker keeps its time, so the start may now lie earlier
    // today. The update below brings the warning and the pickers' hint into line.
    const QDateTime now = LocalDateTime(ClockLocalNow());
    FStartDate->setDate(now.date());
    UpdateWarningPanel();
}

}  // namespace kvw
