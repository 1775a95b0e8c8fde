/*
 * Runs the automatic mode's window: the operator starts and stops the mode here, and a
 * zero-interval timer calls the logger sequence from the event loop while the mode is on.
 * SetAutoModeRunning switches the shared running flag, the buttons and the timer together, and a
 * sequence under way learns of a stop by asking Running(). The sequence reports back through the
 * progress, error and event methods, which feed the two status bars, the memo and the event log.
 * ShowAutoMode must hand over the work window and the start request before it enters the dialog's
 * loop.
 */
#include "automode/KV6AutoModeForm.h"

#include "automode/KV6AutoModeSequence.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "datawindow/KVWMainFormServices.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/KVWEventLog.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/ODShell.h"
#include "foundation/kwmessage.h"
#include "loggerops/KV6LoggerOperations.h"
#include "settings/ProgramSettings.h"

#include <QHBoxLayout>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace kvw {

namespace {

// One flag for the whole program, so that AutoModeRunning() can answer without access to the form.
bool gRunning = false;
// A request for a single show: ShowAutoMode sets it and showEvent uses it up.
bool gStartAtOnce = false;

const QString kEventPrefix = QStringLiteral("[AUTO MODE]");

QPushButton* AddButton(QHBoxLayout& row, QWidget& parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, &parent);
    button->setObjectName(QString::fromLatin1(name));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then click one
    // of them, Start or Exit included.
    button->setAutoDefault(false);
    row.addWidget(button);
    return button;
}

QStatusBar* AddStatusBar(QVBoxLayout& column, QWidget& parent, const char* name)
{
    auto* bar = new QStatusBar(&parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setSizeGripEnabled(false);
    column.addWidget(bar);
    return bar;
}

}  // namespace

bool AutoModeRunning()
{
    return gRunning;
}

void SetAutoModeStartAtOnce(bool startAtOnce)
{
    gStartAtOnce = startAtOnce;
}

// The widgets, the layouts and the timer end up with this dialog as their Qt owner, so no code
// here deletes them.
TfrmKV6AutoMode::TfrmKV6AutoMode(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmKV6AutoMode"));
    setWindowTitle(Translate(QStringLiteral("Auto Mode")));
    constexpr int kWidth = 640;
    constexpr int kHeight = 480;
    resize(kWidth, kHeight);
    auto* column = new QVBoxLayout(this);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("AutoLogMemo"));
    memo_->setReadOnly(true);
    // One line per entry: wrapped, a line could part a serial number ("?" / "0005001").
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    column->addWidget(memo_, 1);
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("AutoModeProgressBar"));
    progressBar_->setRange(0, 100);
    progressBar_->hide();
    column->addWidget(progressBar_);
    statusBar_ = AddStatusBar(*column, *this, "AutoModeStatusBar");
    errorBar_ = AddStatusBar(*column, *this, "ErrorStatusBar");
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    startButton_ = AddButton(*row, *this, "StartButton", Translate(QStringLiteral("&Start")));
    stopButton_ = AddButton(*row, *this, "StopButton", Translate(QStringLiteral("S&top")));
    exitButton_ = AddButton(*row, *this, "ExitButton", Translate(QStringLiteral("E&xit")));
    optionsButton_ = AddButton(*row, *this, "OptionsButton", Translate(QStringLiteral("&Options")));
    QPushButton* help = AddButton(*row, *this, "HelpButton", Translate(QStringLiteral("&Help")));
    QPushButton* clear = AddButton(*row, *this, "ClearButton", Translate(QStringLiteral("Clear")));
    connect(startButton_, &QPushButton::clicked, this, &TfrmKV6AutoMode::StartButtonClick);
    connect(stopButton_, &QPushButton::clicked, this, &TfrmKV6AutoMode::StopButtonClick);
    connect(exitButton_, &QPushButton::clicked, this, &TfrmKV6AutoMode::ExitButtonClick);
    connect(optionsButton_, &QPushButton::clicked, this, &TfrmKV6AutoMode::OptionsButtonClick);
    connect(help, &QPushButton::clicked, this, &TfrmKV6AutoMode::HelpButtonClick);
    connect(clear, &QPushButton::clicked, this, &TfrmKV6AutoMode::ClearButtonClick);
    idle_ = new QTimer(this);
    // An interval of zero fires whenever the event loop has handled its pending events, which
    // makes the timer an idle handler.
    idle_->setInterval(0);
    connect(idle_, &QTimer::timeout, this, &TfrmKV6AutoMode::ApplicationEvents1Idle);
    // Must stay last, as it uses the buttons and the timer created above.
    SetAutoModeRunning(false);
}

TfrmKV6AutoMode::~TfrmKV6AutoMode()
{
    // The flag outlives the window, so it is dropped here; otherwise AutoModeRunning() could go on
    // answering true with no form left.
    gRunning = false;
}

// Turning the mode off does not break into a sequence already on the stack. It stops new ones from
// being started, and the running one has to ask Running() and return by itself.
void TfrmKV6AutoMode::SetAutoModeRunning(bool running)
{
    gRunning = running;
    startButton_->setEnabled(!running);
    exitButton_->setEnabled(!running);
    optionsButton_->setEnabled(!running);
    stopButton_->setEnabled(running);
    if (running)
        idle_->start();
    else
        idle_->stop();
}

bool TfrmKV6AutoMode::Running() const
{
    return gRunning;
}

void TfrmKV6AutoMode::Status(const QString& text)
{
    statusBar_->showMessage(QLatin1Char(' ') + text);
}

void TfrmKV6AutoMode::Progress(const QString& text)
{
    Status(text);
    AddMemoLine(text);
    if (ODSEnabled())
        ODSLogText(QStringLiteral("Auto Mode progress: %1").arg(text));
}

// The error bar keeps its text while Status() goes on changing the other bar, until ClearError()
// or the next error.
void TfrmKV6AutoMode::Error(const QString& text)
{
    errorBar_->showMessage(QLatin1Char(' ') + text);
    AddMemoLine(text);
    EventLogError(text);
}

void TfrmKV6AutoMode::ClearError()
{
    errorBar_->clearMessage();
}

// Writes to the logs only; the operator sees nothing of it unless the caller also calls
// Progress().
void TfrmKV6AutoMode::SuccessEvent(const QString& text)
{
    LogEventSuccess(kEventPrefix + QLatin1Char(' ') + text);
    if (ODSEnabled())
        ODSLogText(QStringLiteral("%1 -Success-: %2").arg(kEventPrefix, text));
}

void TfrmKV6AutoMode::ErrorEvent(const QString& text)
{
    LogEventError(kEventPrefix + QLatin1Char(' ') + text);
    if (ODSEnabled())
        ODSLogText(QStringLiteral("%1 -Error-: %2").arg(kEventPrefix, text));
}

void TfrmKV6AutoMode::AddMemoLine(const QString& text)
{
    QTextDocument& document = *memo_->document();
    // The oldest lines go in one batch once the limit is passed, so not every new line pays for a
    // removal. The selection runs from the start of the first block to the start of a later one
    // and so takes whole lines with their breaks.
    if (document.blockCount() > kMaxMemoLines) {
        QTextCursor cursor(document.findBlockByNumber(0));
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, kMemoLinesTrimmed);
        cursor.removeSelectedText();
    }
    // Neither the trimming above nor the Clear button resets the count, so a line's number also
    // shows that earlier ones have gone.
    ++memoLineNumber_;
    // Time and text are filled in by a single two-argument call. Chained calls would search the
    // inserted text again, and a message containing "%3" would be altered.
    memo_->appendPlainText(QStringLiteral("%1  %2 %3")
                               .arg(memoLineNumber_)
                               .arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz ")), text));
    // The newest line stays in sight, even after the operator scrolled back or the first lines went.
    memo_->verticalScrollBar()->setValue(memo_->verticalScrollBar()->maximum());
}

QString TfrmKV6AutoMode::StatusText() const
{
    // Removes the leading space that Status() puts before the text.
    return statusBar_->currentMessage().trimmed();
}

QString TfrmKV6AutoMode::ErrorText() const
{
    return errorBar_->currentMessage().trimmed();
}

void TfrmKV6AutoMode::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Both questions are armed again at each show, so an answer that silenced one lasts no longer
    // than this show of the window.
    askAboutLockedLoggers = true;
    askAboutReuseWithoutSaving = true;
    // The window is kept between shows: the last run's outcome is history in the log, not the
    // state of this one.
    statusBar_->clearMessage();
    ClearError();
    AddMemoLine(Translate(QStringLiteral("Welcome to Kelvanorix Auto Mode.")));
    AddMemoLine(Translate(QStringLiteral("To begin, click on START and insert a logger into the reader.")));
    AddMemoLine(Translate(QStringLiteral("Auto Mode operation can be configured from the Options/Auto Mode tab.")));
    AddMemoLine({});
    // Reading and clearing in one step keeps a later ordinary show from starting by itself. This
    // start skips the checks on the options that StartButtonClick makes.
    if (std::exchange(gStartAtOnce, false))
        SetAutoModeRunning(true);
}

void TfrmKV6AutoMode::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        HelpButtonClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Closing the window leaves the mode as Exit does: a run is stopped first. The sequence still on
// the stack sees the stop at its next step, closes the port and returns before the window's loop
// ends, so the work window outlives it.
void TfrmKV6AutoMode::closeEvent(QCloseEvent* event)
{
    // QDialog::closeEvent calls reject(), which only stops the mode while it is running. Without
    // the stop here, the first click on the close box would leave the window open.
    if (Running())
        StopButtonClick();
    QDialog::closeEvent(event);
}

// Escape stops a running mode and closes an idle one.
void TfrmKV6AutoMode::reject()
{
    // A running mode therefore takes two presses of Escape: the first stops it, the second closes
    // the window.
    if (Running())
        StopButtonClick();
    else
        QDialog::reject();
}

void TfrmKV6AutoMode::StartButtonClick()
{
    const AutoModeSettings& s = GlobalSettings().AutoMode;
    // Only the local KVX and PDF saves count as keeping the data here. With web save, e-mail or
    // printing alone, the question is still asked before a logger is reused.
    if (s.ReuseLogger && !s.SaveKVFile && !s.SaveReportAsPDF) {
        const QString text = Translate(QStringLiteral("The Auto Mode option to reuse the logger is set")) +
                             QStringLiteral(" \r") +
                             Translate(QStringLiteral("but no options have been set to save data, Continue?"));
        // Once the flag is false the dialog is skipped and the mode starts. An answer other than
        // yes leaves the mode off and the status text unchanged.
        if (!askAboutReuseWithoutSaving ||
            ShowConfirmDialog(QStringLiteral("AutoModeReuseWithoutSaving"), text, kAutoModeQuestionHelpContext,
                              askAboutReuseWithoutSaving) == mrYes) {
            SetAutoModeRunning(true);
            Status(Translate(QStringLiteral("Auto Mode enabled")));
        }
    } else if (s.StopLogger || s.ReadLogger || s.SaveKVFile || s.SaveReportAsPDF || s.ReuseLogger ||
               s.LoadParameters || s.StartLogger) {
        SetAutoModeRunning(true);
        Status(Translate(QStringLiteral("Auto Mode enabled")));
    } else {
        // Also reached when only web save, e-mail or printing is on, since none of these is among
        // the options tested above.
        Status(Translate(QStringLiteral("No Auto Mode options are enabled")));
    }
    ClearError();
}

void TfrmKV6AutoMode::StopButtonClick()
{
    // The flag falls before the messages go out, so a sequence waiting further down the stack
    // finds Running() false when control returns to it.
    SetAutoModeRunning(false);
    EventLogInfo(QStringLiteral("Auto mode stopped"));
    Progress(Translate(QStringLiteral("Auto Mode OFF.  Click on START")));
}

void TfrmKV6AutoMode::ExitButtonClick()
{
    if (Running())
        StopButtonClick();
    // Ends the dialog directly, without passing through reject().
    done(QDialog::Accepted);
}

void TfrmKV6AutoMode::OptionsButtonClick()
{
    if (hooks_.showOptions)
        hooks_.showOptions();
}

void TfrmKV6AutoMode::HelpButtonClick()
{
    if (hooks_.showHelp)
        hooks_.showHelp(kAutoModeHelpContext);
}

void TfrmKV6AutoMode::ClearButtonClick()
{
    memo_->clear();
}

void TfrmKV6AutoMode::ApplicationEvents1Idle()
{
    // The sequence handles events while it reads samples, so this timer can fire again inside it.
    // The flag keeps a second sequence from starting on the same logger; without a work window
    // there is nowhere to put a trip.
    if (!Running() || insideSequence_ || !workWindow_)
        return;
    insideSequence_ = true;
    try {
        RunAutoModeSequence(*this, *workWindow_);
    } catch (const std::exception& e) {
        // A fault that would recur at once: stop rather than loop on it.
        RecordException(QStringLiteral("TfrmKV6AutoMode.ApplicationEvents1Idle"), QString::fromUtf8(e.what()));
        SetAutoModeRunning(false);
        // The fault may have left the logger's port open, so it is closed before the operator can
        // start again.
        CloseCurrentLoggerInterfaceIfOpen(QStringLiteral("Auto mode exit"));
    }
    insideSequence_ = false;
}

void ShowAutoMode(TfrmKV6AutoMode& form, bool startAtOnce)
{
    form.setWindowTitle(Translate(QStringLiteral("Auto Mode")));
    // Set before exec(), because the show event that uses it up comes from inside that call.
    SetAutoModeStartAtOnce(startAtOnce);
    form.SetFromCommandLine(startAtOnce);
    TKV6MDIChildDataForm* work = CreateKV6MDIChildDataForm();
    if (work)
        work->showMaximized();
    form.SetWorkWindow(work);
    // Starts each show as false; the value read after exec() then speaks for this show alone.
    form.SetWorkTripUnsaved(false);
    form.exec();
    // The form lets go of the window before it may be discarded below, so it never holds a pointer
    // to a discarded one.
    form.SetWorkWindow(nullptr);
    // A trip read and not saved stays in its window, which asks about it when closed.
    if (work && !form.WorkTripUnsaved())
        work->DiscardChild();
}

}  // namespace kvw
