// The parameters dialog's controls, their layout and the handlers that only change the controls.

#include "loggerops/KV6ParametersDialog.h"

#include "foundation/KVWTranslationRoutines.h"
#include "loggermodel/KVWNamedParameterSetsUserData.h"
#include "controls/NamedParameterSelectionFrame.h"
#include "controls/PasswordCapsLockWarning.h"
#include "controls/SpinBoxKeys.h"
#include "controls/SpinEdits.h"
#include "controls/TypedDateEdit.h"
#include "controls/ValueEntryFrames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace kvw {

namespace {

// Equal to 2^24 - 1, which DurationText shows as 4660:20:15.
constexpr int kMaxDuration = 16777215;  // the longest start delay of any family, in seconds
constexpr int kByteMaximum = 255;
// Four ticks a second for the flashing picture in the warning panel.
constexpr int kAlertFlashIntervalMs = 250;

// Spin box for a value of one byte, 0 to 255. The parent given here owns it, so callers need not
// delete it.
QSpinBox* ByteSpin(QWidget* parent, const QString& name)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(0, kByteMaximum);
    BeepOnRefusedKeys(spin);
    return spin;
}

// Red marker that starts hidden and stands beside the control it belongs to, ready to be shown
// when that control needs attention.
QLabel* Asterisk(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(QStringLiteral("*"), parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    label->hide();
    return label;
}

TfrTemperatureEntry* TemperatureEntry(QWidget* parent, const QString& name)
{
    // No bounds of the edit's own: the dialog holds each limit to its channel's range on the logger
    // and tells the clamp.
    auto* entry = new TfrTemperatureEntry(parent);
    entry->setObjectName(name);
    return entry;
}

// Steps by 1.0 and sets no range of its own here.
TFSpinEdit* HumiditySpin(QWidget* parent, const QString& name)
{
    auto* spin = new TFSpinEdit(parent);
    spin->setObjectName(name);
    spin->SetIncrement(1.0F);
    spin->setToolTip(QString());
    return spin;
}

}  // namespace

// ---- TDurationSpinBox -----------------------------------------------------------------------------

TDurationSpinBox::TDurationSpinBox(QWidget* parent) : QSpinBox(parent)
{
    // Zero is allowed as the general minimum, for a start delay of none. The sample period raises
    // it to 1 for itself.
    setRange(0, kMaxDuration);
    // Holding an arrow key or button speeds up the stepping, without which a range of over sixteen
    // million seconds could hardly be crossed.
    setAccelerated(true);
    BeepOnRefusedKeys(this);
}

// Hours are not padded and may pass 24; minutes and seconds take two digits. 3725 seconds gives 1
// hour, 125 / 60 = 2 minutes and 5 seconds, shown as 1:02:05. Expects a value of zero or more,
// which the spin box's range ensures for its own use.
QString TDurationSpinBox::DurationText(int seconds)
{
    constexpr int kMinute = 60;
    constexpr int kHour = 3600;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / kHour)
        .arg(seconds % kHour / kMinute, 2, 10, QLatin1Char('0'))
        .arg(seconds % kMinute, 2, 10, QLatin1Char('0'));
}

QString TDurationSpinBox::textFromValue(int value) const
{
    return DurationText(value);
}

// Reads the parts from the left, multiplying by 60 at each colon: 1:02:05 becomes (1 * 60 + 2) *
// 60 + 5 = 3725. The last part is therefore seconds however many are given, so 90 means 90 seconds
// and 5:30 means 330.
int TDurationSpinBox::valueFromText(const QString& text) const
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    // Wider than int because the form that validate accepts reaches 999999:99:99, about 3.6
    // thousand million seconds. The sum is clamped to the range before it is narrowed.
    long long total = 0;
    // An empty or unreadable part converts to 0, so "1::" gives 3600 and an empty field gives 0,
    // which the clamp then lifts to the minimum.
    for (const QString& part : parts)
        total = total * 60 + part.toLongLong();
    return int(std::clamp<long long>(total, minimum(), maximum()));
}

// Checks the shape alone: up to six digits, then at most two groups of up to two digits.
// Half-typed text such as "1:" is accepted at once, which lets the user edit freely. Minutes above
// 59 pass too and are carried over, so 1:75 becomes 135 seconds, shown as 0:02:15.
QValidator::State TDurationSpinBox::validate(QString& input, int& /*pos*/) const
{
    static const QRegularExpression form(QStringLiteral("^\\s*\\d{0,6}(:\\d{0,2}){0,2}\\s*$"));
    return form.match(input).hasMatch() ? QValidator::Acceptable : QValidator::Invalid;
}

// ---- construction ---------------------------------------------------------------------------------

TProgramParametersForm::TProgramParametersForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TProgramParametersForm"));
    setWindowTitle(Translate(QStringLiteral("Edit Logger Parameters")));
    setModal(true);

    FPages = new QTabWidget(this);
    FPages->setObjectName(QStringLiteral("PageControl"));
    // The pages are fetched again by kLoggingPage and kLimitsPage, so the order of the addTab
    // calls must agree with those indexes. addTab also takes ownership of the page, which was
    // built without a parent.
    FPages->addTab(BuildLoggingPage(), Translate(QStringLiteral("Logging")));
    FPages->widget(kLoggingPage)->setObjectName(QStringLiteral("taLogging"));
    FPages->addTab(BuildLimitsPage(), Translate(QStringLiteral("Limits")));
    FPages->widget(kLimitsPage)->setObjectName(QStringLiteral("taLimits"));

    // The warning panel under the pages: the flashing picture and the first warning that applies.
    FWarningPanel = new QFrame(this);
    FWarningPanel->setObjectName(QStringLiteral("WarningPanel"));
    FAlertImage = new QLabel(FWarningPanel);
    FAlertImage->setObjectName(QStringLiteral("AlertImage32"));
    FAlertImage->setFixedSize(32, 32);
    FWarningLabel = new QLabel(FWarningPanel);
    FWarningLabel->setObjectName(QStringLiteral("limit_delay_warning_label"));
    FWarningLabel->setWordWrap(true);
    auto* warningRow = new QHBoxLayout(FWarningPanel);
    warningRow->addWidget(FAlertImage, 0, Qt::AlignTop);
    warningRow->addWidget(FWarningLabel, 1);
    // The panel starts hidden, and the timer below is set up but not started here.
    FWarningPanel->hide();
    FAlertFlashTimer = new QTimer(this);
    FAlertFlashTimer->setObjectName(QStringLiteral("AlertFlashTimer"));
    FAlertFlashTimer->setInterval(kAlertFlashIntervalMs);
    connect(FAlertFlashTimer, &QTimer::timeout, this, &TProgramParametersForm::AlertFlashTimerTimer);

    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter pressed in
        // an edit would then click one of them. With OK writing to the logger, that has to be
        // prevented.
        b->setAutoDefault(false);
        return b;
    };
    FOKButton = button("OK_button", Translate(QStringLiteral("&OK")));
    FApplyButton = button("apply_button", Translate(QStringLiteral("&Apply")));
    FCancelButton = button("cancel_button", Translate(QStringLiteral("&Cancel")));
    FHelpButton = button("help_button", Translate(QStringLiteral("&Help")));
    FLoadDefaults = button("LoadDefaultsButton", Translate(QStringLiteral("&Load Defaults")));
    FLoadDefaults->setToolTip(
        Translate(QStringLiteral("Load the parameters with the default parameters (as specified in the options)")));
    FSaveDefaults = button("SaveDefaultsButton", Translate(QStringLiteral("Save Defaults")));
    FSaveDefaults->setToolTip(Translate(QStringLiteral("Make the current parameters the default ones")));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FLoadDefaults);
    buttons->addWidget(FSaveDefaults);
    buttons->addStretch(1);
    for (QPushButton* b : {FOKButton, FApplyButton, FCancelButton, FHelpButton})
        buttons->addWidget(b);

    auto* top = new QHBoxLayout;
    top->addWidget(FPages, 1);
    top->addWidget(BuildSideColumn());
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(FWarningPanel);
    layout->addLayout(buttons);

    constexpr QSize kMinimumSize(1040, 720);
    setMinimumSize(kMinimumSize);
    // Must come after the pages and buttons are built, since it connects to the widgets through
    // the members that the build methods fill.
    ConnectChangeHandlers();
    ConnectLimitClamps();
    PaintAlert();
    FPages->setCurrentIndex(kLoggingPage);
}

// The widgets hang in Qt's parent-child tree under the form and are deleted with it, so no
// explicit clean-up is needed.
TProgramParametersForm::~TProgramParametersForm() = default;

// Creates the controls of the first page group by group, keeps them in members and returns the
// page for the tab widget to own. Values are not filled in here, and the signals are connected
// later in ConnectChangeHandlers, apart from the memo's popup menu.
QWidget* TProgramParametersForm::BuildLoggingPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);

    auto* logging = new QGroupBox(Translate(QStringLiteral(" Logging ")), page);
    logging->setObjectName(QStringLiteral("LoggedDataGroup"));
    auto* loggingColumn = new QVBoxLayout(logging);
    // Parallel to the captions below: entry i of both describes the same radio, which is stored at
    // index i of FLoggingRadios. Adding or moving one means changing both arrays alike.
    const char* radioNames[] = {"Temperature1Radio", "Humidity2Radio", "Temperature1AndHumidity2Radio",
                                "Temperature3Radio", "Temperature1AndTemperature3Radio"};
    const char* radioCaptions[] = {"Temperature", "Humidity ", "Temperature and Humidity", "Temp. [2nd channel]",
                                   "Temp. [1st] and Temp. [2nd]"};
    for (int i = 0; i < 5; ++i) {
        auto* radio = new QRadioButton(Translate(QString::fromLatin1(radioCaptions[i])), logging);
        radio->setObjectName(QString::fromLatin1(radioNames[i]));
        loggingColumn->addWidget(radio);
        FLoggingRadios.at(std::size_t(i)) = radio;
    }

    auto* sampling = new QGroupBox(Translate(QStringLiteral(" Sampling ")), page);
    sampling->setObjectName(QStringLiteral("SamplingGroup"));
    auto* samplingGrid = new QGridLayout(sampling);
    FSamplePeriod = new TDurationSpinBox(sampling);
    FSamplePeriod->setObjectName(QStringLiteral("SamplePeriodTimePicker"));
    // Narrows the duration box's 0 to 1, as a sample period of zero seconds has no meaning.
    FSamplePeriod->setMinimum(1);
    FRecordDuration = new QLabel(sampling);
    FRecordDuration->setObjectName(QStringLiteral("record_duration_label"));
    // Both start radios share the group box as parent, which makes them exclude each other. The
    // handlers rely on this and set or watch just the delay radio.
    FStartAfterDelay = new QRadioButton(Translate(QStringLiteral("Start after this delay:")), sampling);
    FStartAfterDelay->setObjectName(QStringLiteral("StartAfterDelayRadio"));
    FStartAtDateAndTime = new QRadioButton(Translate(QStringLiteral("Start at this date and time:")), sampling);
    FStartAtDateAndTime->setObjectName(QStringLiteral("StartAtDateAndTimeRadio"));
    FStartDelay = new TDurationSpinBox(sampling);
    FStartDelay->setObjectName(QStringLiteral("STartDelayTimePicker"));
    FStartDate = new TTypedDateEdit(sampling);
    FStartDate->setObjectName(QStringLiteral("StartDatePicker"));
    FStartDate->setCalendarPopup(true);
    // Sends the date edit's events through the form's eventFilter before the edit handles them.
    FStartDate->installEventFilter(this);
    FStartTime = new TTypedTimeEdit(sampling);
    FStartTime->setObjectName(QStringLiteral("StartTimePicker"));
    FStartTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    FToday = new QPushButton(Translate(QStringLiteral("Today")), sampling);
    FToday->setObjectName(QStringLiteral("TodayButton"));
    // Kept from being auto-default for the same reason as the dialog's buttons: Enter in a field
    // must not set the date to today.
    FToday->setAutoDefault(false);
    FStartAsterisk = Asterisk(sampling, QStringLiteral("StartAsterisk"));
    auto* periodRow = new QHBoxLayout;
    periodRow->addWidget(new QLabel(Translate(QStringLiteral("Sample period:")), sampling));
    periodRow->addWidget(FSamplePeriod);
    periodRow->addStretch(1);
    samplingGrid->addLayout(periodRow, 0, 0, 1, 4);
    // Column 0 is left empty beside the controls that belong to a radio, so they appear indented
    // by at least 20 pixels beneath it.
    samplingGrid->setColumnMinimumWidth(0, 20);
    samplingGrid->addWidget(FRecordDuration, 1, 0, 1, 4);
    samplingGrid->addWidget(FStartAfterDelay, 2, 0, 1, 4);
    samplingGrid->addWidget(FStartDelay, 3, 1);
    samplingGrid->addWidget(FStartAsterisk, 3, 2);
    samplingGrid->addWidget(FStartAtDateAndTime, 4, 0, 1, 4);
    samplingGrid->addWidget(FStartDate, 5, 1);
    samplingGrid->addWidget(FStartTime, 5, 2);
    samplingGrid->addWidget(FToday, 5, 3);

    auto* userData = new QGroupBox(Translate(QStringLiteral(" User Data ")), page);
    userData->setObjectName(QStringLiteral("UserDataGroup"));
    FUserDataMemo = new QPlainTextEdit(userData);
    FUserDataMemo->setObjectName(QStringLiteral("UserDataMemo"));
    FUserDataMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    FUserDataMemo->setFont(QFont(QStringLiteral("Courier New"), 9));
    // Replaces the edit's standard context menu with the popup built here.
    FUserDataMemo->setContextMenuPolicy(Qt::CustomContextMenu);
    FUserDataPopup = new QMenu(FUserDataMemo);
    FUserDataPopup->setObjectName(QStringLiteral("UserDataPopup"));
    for (const char* item : {"Clear", "Spaces", "Pattern", "Boundaries", "Overflowing", "Random printing", "Random",
                             "Add NPS"})
        FUserDataPopup->addAction(Translate(QString::fromLatin1(item)));
    QAction* addMeta = FUserDataPopup->addAction(Translate(QStringLiteral("Add Meta-strings")));
    addMeta->setObjectName(QStringLiteral("PopupAddMetastrings"));
    connect(addMeta, &QAction::triggered, this, &TProgramParametersForm::PopupAddMetastringsClick);
    // The position arrives in the memo's own coordinates, while popup() expects global ones.
    connect(FUserDataMemo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { FUserDataPopup->popup(FUserDataMemo->mapToGlobal(at)); });
    (new QVBoxLayout(userData))->addWidget(FUserDataMemo);

    auto* enables = new QGroupBox(Translate(QStringLiteral(" Enables ")), page);
    enables->setObjectName(QStringLiteral("EnablesGroup"));
    auto* enablesGrid = new QGridLayout(enables);
    // Names and captions run in parallel, in the order of the enable indexes, because FEnables is
    // filled by the same i. EnableCount must match the eleven entries of both arrays.
    const char* enableNames[] = {"LoopOverwriteCheckBox",      "StartWithButtonCheckBox",  "StopWithButtonCheckBox",
                                 "MarkWithButtonCheckBox",     "MarkWithEventCheckBox",    "ReuseWithButtonCheckBox",
                                 "EnableLEDCheckBox",          "LowerLimitExtAlarmCheckBox", "UpperLimitExtAlarmCheckBox",
                                 "SafeRangeExtAlarmCheckBox",  "LowBatteryExtAlarmCheckBox"};
    const char* enableCaptions[] = {" Loop Overwrite",        "Start with button",      " Stop with button",
                                    " Mark with button",      " Mark with event",       "Reuse with button",
                                    " Enable LED",            "Lower Limit Ext. Alarm", "Upper Limit Ext. Alarm",
                                    "Safe Range Ext. Alarm",  "Low Battery Ext. Alarm"};
    for (int i = 0; i < EnableCount; ++i) {
        auto* box = new QCheckBox(Translate(QString::fromLatin1(enableCaptions[i])), enables);
        box->setObjectName(QString::fromLatin1(enableNames[i]));
        // Six rows, filled column by column: the first six boxes go in column 0 and the rest in
        // column 1. Index 7, the lower limit alarm, lands in row 1 of column 1.
        enablesGrid->addWidget(box, i % 6, i / 6);
        FEnables.at(std::size_t(i)) = box;
    }

    auto* security = new QGroupBox(Translate(QStringLiteral(" Security ")), page);
    security->setObjectName(QStringLiteral("SecurityGroup"));
    auto* securityGrid = new QGridLayout(security);
    FPassword = new QLineEdit(security);
    FPassword->setObjectName(QStringLiteral("password_edit_box"));
    FConfirm = new QLineEdit(security);
    FConfirm->setObjectName(QStringLiteral("Confirm_edit_box"));
    // Both fields are masked, so a typing slip is found by entering the passphrase twice.
    for (QLineEdit* edit : {FPassword, FConfirm})
        edit->setEchoMode(QLineEdit::Password);
    FPassphraseStatus = new QLabel(security);
    FPassphraseStatus->setObjectName(QStringLiteral("PassphraseStatusLabel"));
    FPassphraseStatus->setWordWrap(true);
    FCapsLock = new TfrPasswordCapsLockWarning(security);
    securityGrid->addWidget(new QLabel(Translate(QStringLiteral("Passphrase")), security), 0, 0);
    securityGrid->addWidget(FPassword, 0, 1);
    securityGrid->addWidget(new QLabel(Translate(QStringLiteral("Confirm")), security), 1, 0);
    securityGrid->addWidget(FConfirm, 1, 1);
    securityGrid->addWidget(FPassphraseStatus, 2, 0, 1, 2);
    securityGrid->addWidget(FCapsLock, 3, 0, 1, 2);

    FUnitsGroup = new QGroupBox(Translate(QStringLiteral(" Logger Units ")), page);
    FUnitsGroup->setObjectName(QStringLiteral("LoggerUnitsGroup"));
    FUnitsCelsiusRadio = new QRadioButton(QStringLiteral("°C"), FUnitsGroup);
    FUnitsCelsiusRadio->setObjectName(QStringLiteral("UnitsCelsiusRadio"));
    FUnitsFahrenheitRadio = new QRadioButton(QStringLiteral("°F"), FUnitsGroup);
    FUnitsFahrenheitRadio->setObjectName(QStringLiteral("UnitsFahrenheitRadio"));
    auto* unitsRow = new QHBoxLayout(FUnitsGroup);
    unitsRow->addWidget(FUnitsCelsiusRadio);
    unitsRow->addWidget(FUnitsFahrenheitRadio);

    FYoltGroup = new QGroupBox(Translate(QStringLiteral(" Yolt Logging Range")), page);
    FYoltGroup->setObjectName(QStringLiteral("YoltLoggingRangeGroup"));
    auto* yoltGrid = new QGridLayout(FYoltGroup);
    FYoltResolution = new QComboBox(FYoltGroup);
    FYoltResolution->setObjectName(QStringLiteral("YoltResolutionCombo"));
    FYoltMinimum = TemperatureEntry(FYoltGroup, QStringLiteral("YoltMinimumTemperatureSpin"));
    FYoltMaxLabel = new QLabel(FYoltGroup);
    FYoltMaxLabel->setObjectName(QStringLiteral("YoltMaxTemperatureLabel"));
    FYoltShowRange = new QLabel(FYoltGroup);
    FYoltShowRange->setObjectName(QStringLiteral("YoltShowLoggingRangeLabel"));
    FYoltShowRange->setWordWrap(true);
    yoltGrid->addWidget(new QLabel(Translate(QStringLiteral("Resolution")), FYoltGroup), 0, 0);
    yoltGrid->addWidget(FYoltResolution, 0, 1);
    yoltGrid->addWidget(new QLabel(Translate(QStringLiteral("Minimum")), FYoltGroup), 1, 0);
    yoltGrid->addWidget(FYoltMinimum, 1, 1);
    yoltGrid->addWidget(FYoltMaxLabel, 2, 0, 1, 2);
    yoltGrid->addWidget(FYoltShowRange, 3, 0, 1, 2);

    auto* nps = new QGroupBox(Translate(QStringLiteral(" Named Parameter Sets ")), page);
    nps->setObjectName(QStringLiteral("NamedParameterSetsGroup"));
    FNPSFrame = new TNamedParameterSelectionFrame(nps);
    (new QVBoxLayout(nps))->addWidget(FNPSFrame);

    grid->addWidget(logging, 0, 0);
    grid->addWidget(sampling, 1, 0);
    grid->addWidget(enables, 2, 0);
    grid->addWidget(userData, 0, 1);
    grid->addWidget(security, 1, 1);
    auto* unitsAndYolt = new QHBoxLayout;
    unitsAndYolt->addWidget(FUnitsGroup);
    unitsAndYolt->addWidget(FYoltGroup, 1);
    grid->addLayout(unitsAndYolt, 2, 1);
    // The parameter set frame spans both columns below the other groups.
    grid->addWidget(nps, 3, 0, 1, 2);
    return page;
}

// Builds the limit controls for one channel, numbered from 1, and stores them at channel - 1 in
// FChannels. Channels 1 and 3 get temperature entries, 2 and 4 humidity spins. The pair of the
// other kind is not assigned here, so users of the struct must test before use.
QWidget* TProgramParametersForm::BuildChannelGroup(int channel)
{
    const bool temperature = channel == 1 || channel == 3;
    const char* captions[] = {" Temperature [1] ", " Humidity [2] ", " Temperature [3] ", " Humidity [4] "};
    // Held by reference, so the assignments below fill the form's own record. The channel must lie
    // from 1 to 4, as the caption array is indexed without a check.
    TChannelControls& c = FChannels.at(std::size_t(channel - 1));
    c.Group = new QGroupBox(Translate(QString::fromLatin1(captions[channel - 1])));
    c.Group->setObjectName(QStringLiteral("Channel%1Group").arg(channel));
    auto* grid = new QGridLayout(c.Group);
    const QString prefix = QStringLiteral("Channel%1").arg(channel);
    // Plain widget pointers to whichever pair was made, so that the rows below can be laid out the
    // same way for both kinds.
    QWidget* upper = nullptr;
    QWidget* lower = nullptr;
    if (temperature) {
        c.UpperTemperature = TemperatureEntry(c.Group, prefix + QStringLiteral("UpperLimit"));
        c.LowerTemperature = TemperatureEntry(c.Group, prefix + QStringLiteral("LowerLimit"));
        upper = c.UpperTemperature;
        lower = c.LowerTemperature;
    } else {
        c.UpperHumidity = HumiditySpin(c.Group, prefix + QStringLiteral("UpperLimit"));
        c.LowerHumidity = HumiditySpin(c.Group, prefix + QStringLiteral("LowerLimit"));
        upper = c.UpperHumidity;
        lower = c.LowerHumidity;
    }
    c.AlarmDelay = ByteSpin(c.Group, prefix + QStringLiteral("AlarmDelaySpin"));
    c.SREEnable = new QCheckBox(Translate(QStringLiteral("Enable Safe Range Entry")), c.Group);
    c.SREEnable->setObjectName(prefix + QStringLiteral("SREEnableCheckBox"));
    c.SREDelay = ByteSpin(c.Group, prefix + QStringLiteral("SREDelaySpin"));
    c.SRELimit = ByteSpin(c.Group, prefix + QStringLiteral("SRELimitSpin"));
    c.UpperAsterisk = Asterisk(c.Group, prefix + QStringLiteral("UpperAsterisk"));
    c.LowerAsterisk = Asterisk(c.Group, prefix + QStringLiteral("LowerAsterisk"));
    c.AlarmDelayAsterisk = Asterisk(c.Group, prefix + QStringLiteral("AlarmDelayAsterisk"));
    int row = 0;
    // Adds label, control and optional marker as one row and moves the shared row counter on. A
    // null marker leaves the third column empty.
    const auto addRow = [&](const QString& caption, QWidget* control, QLabel* asterisk) {
        grid->addWidget(new QLabel(Translate(caption), c.Group), row, 0);
        grid->addWidget(control, row, 1);
        if (asterisk)
            grid->addWidget(asterisk, row, 2);
        ++row;
    };
    addRow(QStringLiteral("Upper limit"), upper, c.UpperAsterisk);
    addRow(QStringLiteral("Lower limit"), lower, c.LowerAsterisk);
    addRow(QStringLiteral("Alarm Delay "), c.AlarmDelay, c.AlarmDelayAsterisk);
    // The check box carries its own text, so it takes no label and spans two columns. It uses row
    // 3 and advances the counter by hand, which puts the two delay rows at 4 and 5.
    grid->addWidget(c.SREEnable, row++, 0, 1, 2);
    addRow(QStringLiteral("Delay samples"), c.SREDelay, nullptr);
    addRow(QStringLiteral("Limit samples"), c.SRELimit, nullptr);
    return c.Group;
}

QWidget* TProgramParametersForm::BuildLimitsPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    for (int channel = 1; channel <= kChannels; ++channel) {
        QWidget* group = BuildChannelGroup(channel);
        group->setParent(page);
        // Two channels to a row: channel 3 gives (3 - 1) / 2 = 1 and (3 - 1) % 2 = 0, so it stands
        // below channel 1, with humidity in the right-hand column.
        grid->addWidget(group, (channel - 1) / 2, (channel - 1) % 2);
    }
    // Row 2 holds nothing and takes the spare height, which keeps the groups together at the top.
    grid->setRowStretch(2, 1);
    return page;
}

QWidget* TProgramParametersForm::BuildSideColumn()
{
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("LoggerMimicPanel"));
    auto* layout = new QVBoxLayout(column);
    FMimicImage = new QLabel(column);
    FMimicImage->setObjectName(QStringLiteral("LoggerMimicImage"));
    FMimicImage->setAlignment(Qt::AlignCenter);
    FMimicNPSNamePanel = new QFrame(column);
    FMimicNPSNamePanel->setObjectName(QStringLiteral("MimicNPSNamePanelBorder"));
    // The selector names the frame by its object name, so the border is drawn round the frame and
    // not round the label inside it. Renaming the object without changing the style would lose the
    // border.
    FMimicNPSNamePanel->setStyleSheet(QStringLiteral("#MimicNPSNamePanelBorder { border: 1px solid black; }"));
    FMimicNPSNameLabel = new QLabel(FMimicNPSNamePanel);
    FMimicNPSNameLabel->setObjectName(QStringLiteral("MimicNPSNameLabel"));
    FMimicNPSNameLabel->setAlignment(Qt::AlignCenter);
    // A label does not paint its background by default; this lets a colour set in its palette show
    // behind the name.
    FMimicNPSNameLabel->setAutoFillBackground(true);
    (new QVBoxLayout(FMimicNPSNamePanel))->addWidget(FMimicNPSNameLabel);
    // Hidden at first, so no empty frame appears under the picture before there is a name to show.
    FMimicNPSNamePanel->hide();
    layout->addWidget(FMimicImage);
    layout->addWidget(FMimicNPSNamePanel);
    layout->addStretch(1);
    return column;
}

// Joins the controls to their handlers. Handlers that also fire on changes made by code look at
// FFilling where a half-filled form must not be refreshed.
void TProgramParametersForm::ConnectChangeHandlers()
{
    connect(FOKButton, &QPushButton::clicked, this, &TProgramParametersForm::OK_buttonClick);
    connect(FApplyButton, &QPushButton::clicked, this, &TProgramParametersForm::apply_buttonClick);
    connect(FCancelButton, &QPushButton::clicked, this, &TProgramParametersForm::cancel_buttonClick);
    connect(FHelpButton, &QPushButton::clicked, this, &TProgramParametersForm::help_buttonClick);
    connect(FLoadDefaults, &QPushButton::clicked, this, &TProgramParametersForm::LoadDefaultsButtonClick);
    connect(FSaveDefaults, &QPushButton::clicked, this, &TProgramParametersForm::SaveDefaultsButtonClick);
    connect(FNPSFrame, &TNamedParameterSelectionFrame::SetSelected, this, &TProgramParametersForm::NPSComboSelect);
    connect(FNPSFrame->NPSSaveAsButton(), &QPushButton::clicked, this, &TProgramParametersForm::NPSSaveAsButtonClick);
    // clicked comes from the user alone, not from setChecked, so filling the form does not run the
    // unit change.
    connect(FUnitsCelsiusRadio, &QRadioButton::clicked, this, [this] { UnitsRadioClick(false); });
    connect(FUnitsFahrenheitRadio, &QRadioButton::clicked, this, [this] { UnitsRadioClick(true); });
    // Fires for changes made by code as well as by the user, including the first item put into the
    // empty list.
    connect(FYoltResolution, &QComboBox::currentIndexChanged, this, &TProgramParametersForm::YoltResolutionComboChange);
    for (QRadioButton* radio : FLoggingRadios)
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            // A change of choice toggles two radios, one off and one on. Acting on the one
            // switched on runs the handler once per change.
            if (on)
                LoggedDataGroupClick();
        });
    // One connection covers both start radios: choosing the date unchecks this one, and that
    // toggles it too.
    connect(FStartAfterDelay, &QRadioButton::toggled, this, &TProgramParametersForm::StartModeRadioClick);
    connect(FToday, &QPushButton::clicked, this, &TProgramParametersForm::TodayButtonClick);
    // Shared by the controls whose change can affect nothing but the warning. While the form is
    // being filled it does nothing, since the values are not yet consistent with each other.
    const auto changed = [this] {
        if (!FFilling)
            UpdateWarningPanel();
    };
    connect(FStartDate, &QDateEdit::dateChanged, this, changed);
    connect(FStartTime, &QTimeEdit::timeChanged, this, changed);
    connect(FSamplePeriod, &QSpinBox::valueChanged, this, [this] { UpdateRecordDuration(); });
    // The minimum temperature affects the same range text and warning as the resolution, so it
    // goes through the same handler.
    connect(FYoltMinimum, &TfrTemperatureEntry::Changed, this, [this] { YoltResolutionComboChange(); });
    for (TChannelControls& c : FChannels) {
        // Humidity channels have no temperature entries. The lower entry needs no test of its own,
        // as BuildChannelGroup creates the two together.
        if (c.UpperTemperature) {
            connect(c.UpperTemperature, &TfrTemperatureEntry::Changed, this, changed);
            connect(c.LowerTemperature, &TfrTemperatureEntry::Changed, this, changed);
        }
        connect(c.SREEnable, &QCheckBox::toggled, this, [this] { UpdateEnables(); });
    }
    // Both fields lead to the same status, because it depends on the passphrase and its
    // confirmation together.
    connect(FPassword, &QLineEdit::textChanged, this, &TProgramParametersForm::UpdatePassphraseStatus);
    connect(FConfirm, &QLineEdit::textChanged, this, &TProgramParametersForm::UpdatePassphraseStatus);
}

// ---- handlers that only change the controls -------------------------------------------------------

void TProgramParametersForm::cancel_buttonClick()
{
    // Drops the entries on screen. Parameters already sent with Apply stay in the logger.
    reject();
}

// The flag is changed first, so that the controls, the range text and the warning are all brought
// up to date in the new unit. The choice reaches the program settings later, when parameters are
// written.
void TProgramParametersForm::UnitsRadioClick(bool fahrenheit)
{
    FUnitsFahrenheit = fahrenheit;
    ApplyUnitsToControls();
    UpdateYoltRangeText();
    UpdateWarningPanel();
}

void TProgramParametersForm::YoltResolutionComboChange()
{
    UpdateYoltRangeText();
    UpdateWarningPanel();
}

// Skipped while the form is being filled, as the radio may change before the other controls have
// their values. Otherwise enables come first, then the record duration, and the warning last.
void TProgramParametersForm::LoggedDataGroupClick()
{
    if (FFilling)
        return;
    UpdateEnables();
    UpdateRecordDuration();
    UpdateWarningPanel();
}

// Runs for either start radio, and which one is chosen must be read from the controls. It leaves
// the record duration alone, unlike a change of what is logged.
void TProgramParametersForm::StartModeRadioClick()
{
    if (FFilling)
        return;
    UpdateEnables();
    UpdateWarningPanel();
}

// Replaces all five lines of the user data with placeholders, keeping the set name on the fifth.
// The placeholders stay as typed in the dialog and in a saved set; they are expanded in the copy
// that goes to the logger.
void TProgramParametersForm::PopupAddMetastringsClick()
{
    constexpr int kLineLength = 40;
    // Cut first, then padded, because leftJustified alone does not shorten longer text. The first
    // line has 29 characters and gets 11 spaces; a fifth line made longer than 40 by its set name
    // loses its end.
    const auto fit = [](const QString& text) { return text.left(kLineLength).leftJustified(kLineLength, QLatin1Char(' ')); };
    const QStringList old = UserDataLines();
    // Taken from the old lines before they are replaced, as the name would otherwise be lost.
    const QString name = FindNPSNameInMemo(&old);
    SetUserDataLines({fit(QStringLiteral("%User% %Computer% %Workgroup%")), fit(QStringLiteral("%Company% %Version% %Build%")),
                      fit(QStringLiteral("%Date% %Time% %DateTime%")), fit(QStringLiteral("%SN% %Firmware% %%TEMP%%")),
                      fit(ComposeNPSNameLine(QStringLiteral("%Version% %Build% %Firmware%"), name))});
}

}  // namespace kvw
