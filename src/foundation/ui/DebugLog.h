#pragma once

// A reusable log display: a memo with a line counter, an enable switch, scrolling, font, wrap,
// clear, copy and save commands. The main window's "Startup Log" tab is one.

#include "foundation/KVWStartupLog.h"

#include <QDateTime>
#include <QWidget>

#include <cstdint>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace kvw {

class TDebugLogFrame : public QWidget, public IStartupLogDisplay {
    Q_OBJECT
public:
    TDebugLogFrame(const QString& label, const QString& timeFormat, int maximumLines, bool enabled,
                   bool monospaced, bool wrapAllowed, QWidget* parent = nullptr);

    void AddTimedLine(const QString& text) override;
    void AddLine(const QString& text);
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName);
    void SaveWithPrompt();
    void Clear();
    void SetMaximumLines(int maximumLines);

    void DebugLogScrollButtonClick();
    void DebugLogFontButtonClick();
    void WrapItemClick();
    void DebugLogPopupPopup();
    void ConfigureScrollbars();
    void UpdateTotalLines();

    int LineCounter() const { return FLineCounter; }
    int MaximumLines() const { return FMaximumLines; }
    int KeepLines() const { return FMaximumLines - FMaximumLines / 10; }
    bool Scrolling() const { return FScrolling; }
    bool Monospaced() const { return FMonospaced; }
    const QString& DefaultSaveName() const { return FDefaultSaveName; }
    const QString& LastSavedFileName() const { return FLastSavedFileName; }
    int LinesAtLastSave() const { return FLinesAtLastSave; }
    // The name SaveWithPrompt offers: documents folder, label, time "d mmm yyyy hh-nn-sss".
    QString PromptSaveName(const QDateTime& now) const;
    // The prefix AddTimedLine puts before a line at that time ("#" is the line counter).
    QString TimePrefix(const QDateTime& now) const;

    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }
    // The file chosen in the save dialog (tests answer it); empty cancels.
    void SetSaveFileChooser(std::function<QString(const QString&)> chooser) { FChooser = std::move(chooser); }

    QPlainTextEdit* DebugLogMemo() const { return FMemo; }
    QCheckBox* EnableDebugLogCheckBox() const { return FEnable; }
    QLabel* DebugLogLabel() const { return FLabel; }
    QLabel* LinesPanel() const { return FLinesPanel; }
    QToolButton* DebugLogScrollButton() const { return FScrollButton; }
    QToolButton* DebugLogFontButton() const { return FFontButton; }
    QMenu* DebugLogPopup() const { return FPopup; }
    QAction* WrapItem() const { return FWrapItem; }
    QAction* ScrollItem() const { return FScrollItem; }

private:
    void BuildControls();
    void Trim();
    void ScrollToCaret();
    void ApplyFont();
    int MemoLineCount() const;

    QString FLabelText;
    QString FTimeFormat;
    int FMaximumLines = 0;
    int FLineCounter = 0;
    QString FDefaultSaveName;
    QString FLastSavedFileName;
    int FLinesAtLastSave = 0;
    bool FWrapAllowed;
    bool FWrap = false;
    bool FScrolling = false;
    bool FMonospaced;
    std::function<QDateTime()> FClock;
    std::function<QString(const QString&)> FChooser;

    QPlainTextEdit* FMemo = nullptr;
    QCheckBox* FEnable = nullptr;
    QLabel* FLabel = nullptr;
    QLabel* FLinesPanel = nullptr;
    QToolButton* FSaveButton = nullptr;
    QToolButton* FScrollButton = nullptr;
    QToolButton* FClearButton = nullptr;
    QToolButton* FFontButton = nullptr;
    QMenu* FPopup = nullptr;
    QAction* FWrapItem = nullptr;
    QAction* FScrollItem = nullptr;
};

// A frame placed on the given tab (owned by it), with its maximum lines, enable switch, font and
// whether wrapping may be switched on.
TDebugLogFrame* CreateDebugLogFrame(const QString& label, const QString& timeFormat, int maximumLines,
                                    QWidget* parentTab, bool enabled, bool monospaced, bool wrapAllowed);

}  // namespace kvw
