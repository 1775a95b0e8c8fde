/*
 * Shows a running log in a read-only text box, with a bar of buttons and a context menu that act
 * on it. AddTimedLine builds the time prefix and hands the line to AddLine, which trims old lines,
 * appends, counts and, if scrolling is on, follows the end. FLineCounter is a running number, not
 * the size of the text: trimming leaves it alone, Clear resets it and LoadFromFile sets it from
 * the text. A method that changes it has to call UpdateTotalLines afterwards.
 */
#include "foundation/ui/DebugLog.h"

#include "foundation/DateTimeValue.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/Windows1252.h"
#include "foundation/kwmessage.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace kvw {

namespace {

const QString kScrollHint = QStringLiteral("Enables and disables scrolling of the log display");
const QString kFontHint = QStringLiteral("Switches between proportional and monospaced fonts");
// A minimum width: a counter above 999999 is printed in full and pushes the text after it to the
// right.
constexpr int kCounterWidth = 6;

QString DocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/');
}

// Stand-in for the proportional dialog font and the monospaced one (metric-compatible faces).
QFont LogFont(bool monospaced)
{
    QFont font(monospaced ? QStringLiteral("Liberation Mono") : QStringLiteral("Tahoma"));
    // The hint steers Qt's choice of a substitute when the named face isn't installed.
    font.setStyleHint(monospaced ? QFont::Monospace : QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

}  // namespace

TDebugLogFrame::TDebugLogFrame(const QString& label, const QString& timeFormat, int maximumLines, bool enabled,
                               bool monospaced, bool wrapAllowed, QWidget* parent)
    : QWidget(parent),
      FLabelText(label),
      FTimeFormat(timeFormat),
      FWrapAllowed(wrapAllowed),
      FMonospaced(monospaced),
      FClock([] { return QDateTime::currentDateTime(); })
{
    // Has to run first, as the calls below use the widgets it creates; SetMaximumLines, for one,
    // reaches the memo through Trim.
    BuildControls();
    FEnable->setChecked(enabled);
    FLabel->setText(label);
    FDefaultSaveName = DocumentsFolder() + label + QStringLiteral(".log");
    SetMaximumLines(maximumLines);
    FMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    ApplyFont();
    ConfigureScrollbars();
    UpdateTotalLines();
}

TDebugLogFrame* CreateDebugLogFrame(const QString& label, const QString& timeFormat, int maximumLines,
                                    QWidget* parentTab, bool enabled, bool monospaced, bool wrapAllowed)
{
    auto* frame = new TDebugLogFrame(label, timeFormat, maximumLines, enabled, monospaced, wrapAllowed, parentTab);
    if (parentTab) {
        // A layout built with the tab as parent installs itself there, so layout() is valid on the
        // next line. Without a tab the frame has no parent and belongs to the caller.
        if (!parentTab->layout()) new QVBoxLayout(parentTab);
        parentTab->layout()->addWidget(frame);
    }
    return frame;
}

void TDebugLogFrame::BuildControls()
{
    FMemo = new QPlainTextEdit(this);
    FMemo->setReadOnly(true);
    FEnable = new QCheckBox(QStringLiteral("Enable"), this);
    FLabel = new QLabel(this);
    FLinesPanel = new QLabel(this);
    const auto button = [this](const QString& text, const QString& hint, void (TDebugLogFrame::*slot)()) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(hint);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    FSaveButton = button(QStringLiteral("Save"), QStringLiteral("Saves the log to a file"), &TDebugLogFrame::SaveWithPrompt);
    FScrollButton = button(QStringLiteral("Scroll"), kScrollHint, &TDebugLogFrame::DebugLogScrollButtonClick);
    FClearButton = button(QStringLiteral("Clear"), QStringLiteral("Clears the contents of the log"), &TDebugLogFrame::Clear);
    FFontButton = button(QStringLiteral("Font"), kFontHint, &TDebugLogFrame::DebugLogFontButtonClick);

    FPopup = new QMenu(this);
    FPopup->addAction(QStringLiteral("Clear"), this, &TDebugLogFrame::Clear);
    FPopup->addAction(QStringLiteral("Copy"), FMemo, &QPlainTextEdit::copy);
    FPopup->addAction(QStringLiteral("Select All"), FMemo, &QPlainTextEdit::selectAll);
    FWrapItem = FPopup->addAction(QStringLiteral("Wrap"), this, &TDebugLogFrame::WrapItemClick);
    FWrapItem->setCheckable(true);
    FScrollItem = FPopup->addAction(QStringLiteral("Scroll"), this, &TDebugLogFrame::DebugLogScrollButtonClick);
    FScrollItem->setCheckable(true);
    FPopup->addAction(QStringLiteral("Save to file..."), this, &TDebugLogFrame::SaveWithPrompt);
    connect(FPopup, &QMenu::aboutToShow, this, &TDebugLogFrame::DebugLogPopupPopup);
    FMemo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FMemo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { FPopup->popup(FMemo->mapToGlobal(at)); });

    auto* bar = new QHBoxLayout;
    bar->addWidget(FEnable);
    bar->addWidget(FLabel, 1);
    bar->addWidget(FLinesPanel);
    for (QToolButton* b : {FSaveButton, FScrollButton, FClearButton, FFontButton}) bar->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(FMemo, 1);
}

// An empty document still holds one block, hence the test. A lone blank line counts as 0 as well.
int TDebugLogFrame::MemoLineCount() const
{
    return FMemo->document()->isEmpty() ? 0 : FMemo->document()->blockCount();
}

void TDebugLogFrame::SetMaximumLines(int maximumLines)
{
    FMaximumLines = maximumLines;
    Trim();
}

void TDebugLogFrame::Trim()
{
    const int count = MemoLineCount();
    // With a maximum of 100, nothing happens below 100 lines; at 100 the oldest 10 go and 90 stay,
    // so a full log is cut once in ten lines rather than at each one. Zero or less means no limit.
    if (FMaximumLines <= 0 || count < FMaximumLines) return;
    // One edit removes the oldest lines so that the newest keep lines remain.
    QTextCursor cursor(FMemo->document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, count - KeepLines());
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

QString TDebugLogFrame::TimePrefix(const QDateTime& now) const
{
    QString pattern;
    bool quoted = false;
    for (const QChar c : FTimeFormat) {
        if (c == u'"') quoted = !quoted;
        // The number goes in as a quoted literal, so that its characters aren't read as part of
        // the date pattern: 42 becomes four blanks and 42. AddLine raises the counter later, so
        // the first line of an empty log shows 0.
        if (c == u'#' && !quoted)
            pattern += u'"' + QStringLiteral("%1").arg(FLineCounter, kCounterWidth) + u'"';
        else
            pattern += c;
    }
    return SafeDateTimeToString(pattern, QDateTimeToDateTime(now));
}

void TDebugLogFrame::AddTimedLine(const QString& text)
{
    // AddLine tests this again; testing here spares the formatting while the log is off.
    if (!FEnable->isChecked()) return;
    AddLine(FTimeFormat.isEmpty() ? text : TimePrefix(FClock()) + text);
}

void TDebugLogFrame::AddLine(const QString& text)
{
    if (!FEnable->isChecked()) return;
    // Painting is held back so that trimming, appending and scrolling appear as one change.
    FMemo->setUpdatesEnabled(false);
    Trim();
    FMemo->appendPlainText(text);
    ++FLineCounter;
    UpdateTotalLines();
    if (FScrolling) ScrollToCaret();
    FMemo->setUpdatesEnabled(true);
}

// A missing file is passed over silently; on either failure the text shown so far stays. The
// enable switch plays no part here.
void TDebugLogFrame::LoadFromFile(const QString& fileName)
{
    if (!QFileInfo::exists(fileName)) return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessageForm(QStringLiteral("Error loading memo from file: %1\r%2").arg(file.errorString(), fileName),
                        TMsgDlgType::mtError, Buttons({mbOK}), 0);
        return;
    }
    QString text = DecodeUtf8OrWindows1252(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // SaveToFile ends each line with CR LF, the last included; without this cut a saved log would
    // come back with an extra blank line.
    if (text.endsWith(u'\n')) text.chop(1);
    FMemo->setPlainText(text);
    FLineCounter = MemoLineCount();
    UpdateTotalLines();
}

void TDebugLogFrame::SaveToFile(const QString& fileName)
{
    // Records the attempt, so a failed save changes it too; FLastSavedFileName changes only on
    // success.
    FLinesAtLastSave = FLineCounter;
    QFile file(fileName);
    QByteArray bytes;
    // Blocks are logical lines, so wrapping on screen adds no breaks to the file. The isEmpty test
    // keeps an empty log from writing a CR LF for its one empty block.
    for (QTextBlock block = FMemo->document()->begin(); block.isValid(); block = block.next())
        if (!FMemo->document()->isEmpty()) bytes += block.text().toUtf8() + "\r\n";
    // Unbuffered lets write itself report a failure such as a full disk, rather than a later
    // flush; a short write counts as failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size()) {
        ShowMessageForm(QStringLiteral("Error saving memo to file: %1\r%2").arg(file.errorString(), fileName),
                        TMsgDlgType::mtError, Buttons({mbOK}), 0);
        return;
    }
    FLastSavedFileName = fileName;
}

QString TDebugLogFrame::PromptSaveName(const QDateTime& now) const
{
    return DocumentsFolder() + FLabelText + u' ' + SafeDateTimeToString(QStringLiteral("d mmm yyyy hh-nn-sss"), QDateTimeToDateTime(now)) +
           QStringLiteral(".log");
}

void TDebugLogFrame::SaveWithPrompt()
{
    const QString proposed = PromptSaveName(FClock());
    const QString chosen = FChooser ? FChooser(proposed)
                                    : QFileDialog::getSaveFileName(this, QStringLiteral("Save log contents as..."),
                                                                   proposed, QStringLiteral("Log files (*.log)"));
    if (chosen.isEmpty()) return;
    // run1 becomes run1.log, while run1.txt keeps its ending.
    SaveToFile(QFileInfo(chosen).suffix().isEmpty() ? chosen + QStringLiteral(".log") : chosen);
}

void TDebugLogFrame::Clear()
{
    FMemo->clear();
    FLineCounter = 0;
    UpdateTotalLines();
}

void TDebugLogFrame::ScrollToCaret()
{
    // Moving the caret drops the user's selection, so with scrolling on each added line does so.
    FMemo->moveCursor(QTextCursor::End);
    FMemo->ensureCursorVisible();
}

void TDebugLogFrame::DebugLogScrollButtonClick()
{
    FScrolling = !FScrolling;
    FScrollButton->setToolTip(kScrollHint + (FScrolling ? QStringLiteral("\r(scrolling is currently enabled)")
                                                        : QStringLiteral("\r(scrolling is currently disabled)")));
    // Needed for clicks on the button, as the menu item ticks itself. setChecked emits toggled,
    // not triggered, so this method isn't entered again.
    FScrollItem->setChecked(FScrolling);
    if (FScrolling) ScrollToCaret();
}

void TDebugLogFrame::ApplyFont()
{
    FMemo->setFont(LogFont(FMonospaced));
    FFontButton->setToolTip(kFontHint + (FMonospaced ? QStringLiteral("\r(current font is monospaced)")
                                                     : QStringLiteral("\r(current font is proportional)")));
}

void TDebugLogFrame::DebugLogFontButtonClick()
{
    FMonospaced = !FMonospaced;
    ApplyFont();
}

// FWrapAllowed isn't tested here; DebugLogPopupPopup applies it by disabling the menu item.
void TDebugLogFrame::WrapItemClick()
{
    FWrap = !FWrap;
    FMemo->setLineWrapMode(FWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    ConfigureScrollbars();
}

void TDebugLogFrame::DebugLogPopupPopup()
{
    FWrapItem->setEnabled(FWrapAllowed);
    FWrapItem->setChecked(FWrap);
    FScrollItem->setChecked(FScrolling);
}

void TDebugLogFrame::ConfigureScrollbars()
{
    FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Text wrapped to the widget's width needs no horizontal bar, so this has to follow each
    // change of FWrap.
    FMemo->setHorizontalScrollBarPolicy(FWrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void TDebugLogFrame::UpdateTotalLines()
{
    // The number can exceed the lines on display: with a maximum of 100, adding the 101st line
    // leaves 91 in the memo.
    FLinesPanel->setText(FLineCounter == 0   ? QStringLiteral("no lines")
                         : FLineCounter == 1 ? QStringLiteral("1 line")
                                             : QLocale().toString(FLineCounter) + QStringLiteral(" lines"));
}

}  // namespace kvw
