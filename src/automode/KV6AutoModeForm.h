#pragma once

// The automatic mode's modal window: a log, two status bars, a progress bar and the buttons that
// switch the mode on and off. While running, the per-logger sequence (KV6AutoModeSequence.h)
// runs from a zero-interval timer on the GUI thread; its waits pump events, so Stop, Escape and
// Exit keep working during an operation.

#include <QDialog>
#include <QString>

#include <functional>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;

namespace kvw {

class TKV6MDIChildDataForm;

inline constexpr int kAutoModeHelpContext = 20420;
inline constexpr int kAutoModeQuestionHelpContext = 50396;

// What the window asks of the shell above it; an empty member does nothing.
struct TAutoModeHooks {
    std::function<void(int helpContext)> showHelp;
    std::function<void()> showOptions;  // the options dialog on its automatic-mode page
};

// The program-wide running flag and the command line's "start at once".
bool AutoModeRunning();
void SetAutoModeStartAtOnce(bool startAtOnce);

class TfrmKV6AutoMode : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kMaxMemoLines = 9999;
    static constexpr int kMemoLinesTrimmed = 1000;

    explicit TfrmKV6AutoMode(QWidget* parent = nullptr);
    ~TfrmKV6AutoMode() override;

    void SetHooks(TAutoModeHooks hooks) { hooks_ = std::move(hooks); }

    void SetAutoModeRunning(bool running);
    bool Running() const;
    bool InsideSequence() const { return insideSequence_; }

    // The routes the sequence reports through.
    void Status(const QString& text);
    void Progress(const QString& text);
    void Error(const QString& text);
    void ClearError();
    void SuccessEvent(const QString& text);
    void ErrorEvent(const QString& text);
    void AddMemoLine(const QString& text);
    // Shown from the command line (/AUTO): the lines an operator must act on also go to standard error.
    bool FromCommandLine() const { return fromCommandLine_; }
    void SetFromCommandLine(bool fromCommandLine) { fromCommandLine_ = fromCommandLine; }

    TKV6MDIChildDataForm* WorkWindow() const { return workWindow_; }
    void SetWorkWindow(TKV6MDIChildDataForm* window) { workWindow_ = window; }
    QProgressBar& ProgressBar() const { return *progressBar_; }
    // The work window holds a trip read and not saved, told so: it is kept when the window closes.
    bool WorkTripUnsaved() const { return workTripUnsaved_; }
    void SetWorkTripUnsaved(bool unsaved) { workTripUnsaved_ = unsaved; }

    bool askAboutLockedLoggers = true;
    bool askAboutReuseWithoutSaving = true;

    void StartButtonClick();
    void StopButtonClick();
    void ExitButtonClick();
    void OptionsButtonClick();
    void HelpButtonClick();
    void ClearButtonClick();

    QPlainTextEdit& Memo() const { return *memo_; }
    QString StatusText() const;
    QString ErrorText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void ApplicationEvents1Idle();

    QPlainTextEdit* memo_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QStatusBar* errorBar_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* exitButton_ = nullptr;
    QPushButton* optionsButton_ = nullptr;
    QTimer* idle_ = nullptr;
    TKV6MDIChildDataForm* workWindow_ = nullptr;
    TAutoModeHooks hooks_;
    bool insideSequence_ = false;
    bool fromCommandLine_ = false;
    bool workTripUnsaved_ = false;
    int memoLineNumber_ = 0;
};

// Shows the window modally on a work data window of its own, maximised behind it, which is freed
// when the window closes unless it holds a trip told as not saved; startAtOnce (the command line's
// route) starts processing on show.
void ShowAutoMode(TfrmKV6AutoMode& form, bool startAtOnce);

}  // namespace kvw
