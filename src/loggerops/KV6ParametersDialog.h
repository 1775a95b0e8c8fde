#pragma once

// The "Edit Logger Parameters" dialog: programs a Ready logger for its next trip. It is filled
// from the logger interface after the logger was queried, shows and enables the controls the
// logger's family has, explains risky settings in its warning panel, and on OK or Apply checks the
// settings, reconciles them with the named parameter set they came from and writes them.

#include "loggercomms/facade/KV6LoggerIdentityCheck.h"
#include "loggerops/KV6ParameterValidation.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"

#include <QDialog>
#include <QPointer>
#include <QSpinBox>

#include <array>
#include <functional>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimeEdit;
class QTimer;

namespace kvw {

class TFSpinEdit;
class TKV6LoggerInterface;
class TKV6MDIChildDataForm;
class TNamedParameterSelectionFrame;
class TfrPasswordCapsLockWarning;
class TfrTemperatureEntry;

namespace ParametersDialogHelp {
inline constexpr int Dialog = 20110;
inline constexpr int CannotOpen = 50560;
inline constexpr int Unconfigured = 907914;
inline constexpr int ReadMode = 907906;
inline constexpr int NotReady = 907913;
}  // namespace ParametersDialogHelp

// A span of whole seconds shown as "h:mm:ss"; the hours are not limited to a day.
class TDurationSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit TDurationSpinBox(QWidget* parent = nullptr);
    static QString DurationText(int seconds);

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;
};

// The controls of one channel group on the "Limits" page. Temperature channels (1, 3) have
// temperature entries, humidity channels (2, 4) spin edits.
struct TChannelControls {
    QGroupBox* Group = nullptr;
    TfrTemperatureEntry* UpperTemperature = nullptr;
    TfrTemperatureEntry* LowerTemperature = nullptr;
    TFSpinEdit* UpperHumidity = nullptr;
    TFSpinEdit* LowerHumidity = nullptr;
    QSpinBox* AlarmDelay = nullptr;
    QCheckBox* SREEnable = nullptr;
    QSpinBox* SREDelay = nullptr;
    QSpinBox* SRELimit = nullptr;
    QLabel* UpperAsterisk = nullptr;
    QLabel* LowerAsterisk = nullptr;
    QLabel* AlarmDelayAsterisk = nullptr;
};

class TProgramParametersForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLoggingPage = 0;
    static constexpr int kLimitsPage = 1;
    static constexpr int kChannels = 4;

    explicit TProgramParametersForm(QWidget* parent = nullptr);
    ~TProgramParametersForm() override;

    // The logger the interface holds and the data window that shows it; set before each show.
    void SetLogger(TKV6LoggerInterface* facade, TKV6MDIChildDataForm* window);
    TKV6LoggerInterface* Facade() const { return FFacade; }
    TKV6MDIChildDataForm* Window() const { return FWindowGuard ? FWindow : nullptr; }

    // ---- form state -----------------------------------------------------------------------------
    bool FormIsLocked() const { return FFormIsLocked; }
    bool UnitsFahrenheit() const { return FUnitsFahrenheit; }
    const QString& LastWrittenNPSName() const { return FLastWrittenNPSName; }
    // The new pass phrase the last validation accepted (deciphered); empty leaves it unchanged.
    QString PendingPassPhrase() const;
    // The serial number and class the dialog was filled from: a write goes to that logger only.
    // The logger whose parameters the dialog shows: the only one its OK and Apply write.
    const TLoggerIdentity& LoggerShown() const { return FLoggerShown; }

    // ---- filling and storing --------------------------------------------------------------------
    void FormShow();
    void UpdateControlsFromLoggerInterface();
    void LoadControlsFromNPS(const TNamedParameterSet& set);
    void StoreControlsToNPS(TNamedParameterSet& set) const;
    QStringList UserDataLines() const;
    void SetUserDataLines(const QStringList& lines);
    // The values the checks and the warning panel read.
    TParameterValues GatherValues() const;
    int LoggingMode() const;
    void SetLoggingMode(int mode);

    // ---- behaviour ------------------------------------------------------------------------------
    // Runs every check of the family; the first failure selects its page, focuses its control and
    // is shown. True when none failed; the pending pass phrase is then set.
    bool ValidateDialog();
    void UpdateWarningPanel();
    void UpdatePassphraseStatus();
    void UpdateEnables();
    void UpdateLoggerPicture();
    void UpdateLockState();
    void UpdateYoltRangeText();
    void UpdateRecordDuration();
    void InitialiseNPSControls();
    void RecordWrittenNPSName(const QString& name) { FLastWrittenNPSName = name; }
    // A limit typed outside the channel's range on this logger is set to the range's end, and told in
    // the warning panel and once more by the next validation.
    void ClampLimit(int channel, bool upper);
    // After filling: humidity limits a logger or a set holds beyond 0..100.
    void ClampFilledLimits();
    // The limit in degrees Celsius or percent.
    double LimitValue(int channel, bool upper) const;
    TFSpinEdit* LimitSpin(int channel, bool upper) const;

    // ---- handlers -------------------------------------------------------------------------------
    void OK_buttonClick();
    void apply_buttonClick();
    void cancel_buttonClick();
    void help_buttonClick();
    void LoadDefaultsButtonClick();
    void SaveDefaultsButtonClick();
    void NPSComboSelect();
    void NPSSaveAsButtonClick();
    void UnitsRadioClick(bool fahrenheit);
    void YoltResolutionComboChange();
    void LoggedDataGroupClick();
    void StartModeRadioClick();
    void TodayButtonClick();
    void PopupAddMetastringsClick();
    void AlertFlashTimerTimer();

    // ---- controls (tests reach them here) -------------------------------------------------------
    QTabWidget* Pages() const { return FPages; }
    QRadioButton* LoggingRadio(int mode) const { return FLoggingRadios.at(std::size_t(mode - 1)); }
    TDurationSpinBox* SamplePeriodTimePicker() const { return FSamplePeriod; }
    TDurationSpinBox* StartDelayTimePicker() const { return FStartDelay; }
    QLabel* RecordDurationLabel() const { return FRecordDuration; }
    QRadioButton* StartAfterDelayRadio() const { return FStartAfterDelay; }
    QRadioButton* StartAtDateAndTimeRadio() const { return FStartAtDateAndTime; }
    QDateEdit* StartDatePicker() const { return FStartDate; }
    QTimeEdit* StartTimePicker() const { return FStartTime; }
    QPushButton* TodayButton() const { return FToday; }
    QPlainTextEdit* UserDataMemo() const { return FUserDataMemo; }
    QCheckBox* EnableCheckBox(int index) const { return FEnables.at(std::size_t(index)); }
    QLineEdit* PasswordEdit() const { return FPassword; }
    QLineEdit* ConfirmEdit() const { return FConfirm; }
    QLabel* PassphraseStatusLabel() const { return FPassphraseStatus; }
    QRadioButton* UnitsCelsiusRadio() const { return FUnitsCelsiusRadio; }
    QRadioButton* UnitsFahrenheitRadio() const { return FUnitsFahrenheitRadio; }
    QGroupBox* YoltLoggingRangeGroup() const { return FYoltGroup; }
    QComboBox* YoltResolutionCombo() const { return FYoltResolution; }
    TfrTemperatureEntry* YoltMinimumTemperature() const { return FYoltMinimum; }
    QLabel* YoltShowLoggingRangeLabel() const { return FYoltShowRange; }
    const TChannelControls& Channel(int channel) const { return FChannels.at(std::size_t(channel - 1)); }
    TNamedParameterSelectionFrame* NPSFrame() const { return FNPSFrame; }
    QLabel* WarningLabel() const { return FWarningLabel; }
    QWidget* WarningPanel() const { return FWarningPanel; }
    QLabel* StartAsterisk() const { return FStartAsterisk; }
    QLabel* LoggerMimicImage() const { return FMimicImage; }
    QLabel* MimicNPSNameLabel() const { return FMimicNPSNameLabel; }
    QWidget* MimicNPSNamePanel() const { return FMimicNPSNamePanel; }
    QPushButton* OKButton() const { return FOKButton; }
    QPushButton* ApplyButton() const { return FApplyButton; }
    QPushButton* CancelButton() const { return FCancelButton; }
    QPushButton* LoadDefaultsButton() const { return FLoadDefaults; }
    QPushButton* SaveDefaultsButton() const { return FSaveDefaults; }
    QMenu* UserDataPopup() const { return FUserDataPopup; }
    qreal AlertOpacity() const { return FAlertOpacity; }

    // The enable check boxes in the order of the " Enables " group.
    enum EnableIndex {
        LoopOverwrite,
        StartWithButton,
        StopWithButton,
        MarkWithButton,
        MarkWithEvent,
        ReuseWithButton,
        EnableLED,
        LowerLimitExtAlarm,
        UpperLimitExtAlarm,
        SafeRangeExtAlarm,
        LowBatteryExtAlarm,
        EnableCount
    };

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildLoggingPage();
    QWidget* BuildLimitsPage();
    QWidget* BuildChannelGroup(int channel);
    QWidget* BuildSideColumn();
    void ConnectChangeHandlers();
    void FillResolutionCombo();
    void SelectResolution(double resolution);
    double GetResolutionFromCombo() const;
    void SetStartPickers(TDateTime local);
    TDateTime StartPickersLocal() const;
    void FocusControl(TParameterControl control);
    QWidget* ControlWidget(TParameterControl control) const;
    void SetAsterisk(TParameterControl control);
    void ApplyUnitsToControls();
    void PaintAlert();
    void SetLimitValue(int channel, bool upper, double value);
    bool ClampNoteStands() const;
    void ConnectLimitClamps();

    TKV6MDIChildDataForm* FWindow = nullptr;
    QPointer<QObject> FWindowGuard;  // the window may close while the dialog is away
    TKV6LoggerInterface* FFacade = nullptr;
    bool FFormIsLocked = false;
    bool FUnitsFahrenheit = false;
    bool FFilling = false;
    QString FNPSNameInLogger;
    QString FLastWrittenNPSName;
    QString FPendingPassPhrase;  // enciphered
    TLoggerIdentity FLoggerShown;
    qreal FAlertOpacity = 1.0;
    std::uint8_t FAlertLevel = 0;
    QString FClampNote;  // the last clamp, while its limit keeps the clamped value
    TParameterControl FClampControl = TParameterControl::None;
    int FClampChannel = 1;
    bool FClampUpper = true;
    double FClampValue = 0;
    bool FClampNoteValidated = false;

    QTabWidget* FPages = nullptr;
    std::array<QRadioButton*, 5> FLoggingRadios{};
    TDurationSpinBox* FSamplePeriod = nullptr;
    QLabel* FRecordDuration = nullptr;
    QRadioButton* FStartAfterDelay = nullptr;
    QRadioButton* FStartAtDateAndTime = nullptr;
    TDurationSpinBox* FStartDelay = nullptr;
    QDateEdit* FStartDate = nullptr;
    QTimeEdit* FStartTime = nullptr;
    QPushButton* FToday = nullptr;
    QPlainTextEdit* FUserDataMemo = nullptr;
    QMenu* FUserDataPopup = nullptr;
    std::array<QCheckBox*, EnableCount> FEnables{};
    QLineEdit* FPassword = nullptr;
    QLineEdit* FConfirm = nullptr;
    QLabel* FPassphraseStatus = nullptr;
    TfrPasswordCapsLockWarning* FCapsLock = nullptr;
    QGroupBox* FUnitsGroup = nullptr;
    QRadioButton* FUnitsCelsiusRadio = nullptr;
    QRadioButton* FUnitsFahrenheitRadio = nullptr;
    QGroupBox* FYoltGroup = nullptr;
    QComboBox* FYoltResolution = nullptr;
    TfrTemperatureEntry* FYoltMinimum = nullptr;
    QLabel* FYoltMaxLabel = nullptr;
    QLabel* FYoltShowRange = nullptr;
    std::array<TChannelControls, kChannels> FChannels{};
    TNamedParameterSelectionFrame* FNPSFrame = nullptr;
    QWidget* FWarningPanel = nullptr;
    QLabel* FAlertImage = nullptr;
    QLabel* FWarningLabel = nullptr;
    QLabel* FStartAsterisk = nullptr;
    QTimer* FAlertFlashTimer = nullptr;
    QLabel* FMimicImage = nullptr;
    QWidget* FMimicNPSNamePanel = nullptr;
    QLabel* FMimicNPSNameLabel = nullptr;
    QPushButton* FOKButton = nullptr;
    QPushButton* FApplyButton = nullptr;
    QPushButton* FCancelButton = nullptr;
    QPushButton* FHelpButton = nullptr;
    QPushButton* FLoadDefaults = nullptr;
    QPushButton* FSaveDefaults = nullptr;
};

// The program's parameters dialog (not owned): the shell installs where it comes from when it
// creates its forms, so that the dialog is made when it is first opened.
void SetProgramParametersFormSource(std::function<TProgramParametersForm*()> source);
TProgramParametersForm* ProgramParametersForm();

// The main window's "Program logger" command: queries the logger, checks it may be programmed and
// shows the dialog filled from it.
void DoProgramParametersDialog();
// The logger is Ready and its pass phrase (when it has one) was given; the phrase is returned.
bool CheckForLoggerOKToProgramParameters(QString& unlockingPassPhrase);
// The pass phrase given when the dialog was opened.
const QString& UnlockingPassPhrase();
// Set by the first validation message of a run.
bool& GlobalValidationErrorShown();

// Before OK or Apply take the guard: an Orvo logger set to start at a date and time asks first.
bool CheckForStartOnDateTimeVerifyOK(TProgramParametersForm& dialog);
// The decision tree of a write with the parameter set named in the user data; true only when the
// logger was written.
bool UpdateLoggerFromParametersDialogControlsOK(TProgramParametersForm& dialog);
// Opens help for the dialog's Help button.
void SetParametersDialogHelpHandler(std::function<void(int)> help);

// Seen by tests: every time the dialog is about to run modally.
void SetParametersDialogShownHook(std::function<void(TProgramParametersForm&)> hook);

}  // namespace kvw
