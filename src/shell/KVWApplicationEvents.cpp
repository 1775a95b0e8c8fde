/*
 * Watches the application's events before their receivers get them: user input restarts the idle
 * timer, tooltips are held back or timed, and Ctrl+Alt+Shift chords pressed in the main window are
 * caught. The constructor installs the filter and hands out the idle time, and the destructor
 * withdraws that source because it calls back into this object. Until FDeveloper is set, only the
 * G chord is taken and the other keys pass as ordinary input.
 */
#include "shell/KVWApplicationEvents.h"

#include "datawindow/KV6MDIChildManagement.h"
#include "foundation/ODShell.h"
#include "foundation/ProgramFolders.h"
#include "foundation/TimingUtilities.h"
#include "foundation/kwmessage.h"
#include "settings/ProgramSettings.h"
#include "settings/ProgramState.h"
#include "shell/DeveloperFaultTests.h"
#include "shell/ExceptionReports.h"
#include "shell/KVWMainForm.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace kvw {

namespace {

TKVWApplicationEvents* GEvents = nullptr;

constexpr Qt::KeyboardModifiers kChordModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
// The chord that makes a developer of the user; shown nowhere in the program.
constexpr int kDeveloperKey = Qt::Key_G;
constexpr int kLongHintMs = 10000;
constexpr int kHintTagMinimum = 100;
// Both waits below outlast this: 20000 ms is four times the 5 s, and 120000 ms is 24 times.
constexpr int kTestFreezeTimeoutSeconds = 5;
constexpr int kBusyWaitMs = 20000;
constexpr int kFreezeTestMs = 120000;
constexpr int kDateFormatChoices = 3;
// Keep in step with the cases of HandleDeveloperChord: eventFilter never passes on a key missing
// here, and swallows one that has no case there.
constexpr int kDeveloperChordKeys[] = {Qt::Key_D, Qt::Key_E, Qt::Key_F, Qt::Key_H, Qt::Key_R,         Qt::Key_W,
                                       Qt::Key_S, Qt::Key_T, Qt::Key_X, Qt::Key_L, Qt::Key_AsciiTilde};

bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        return true;
    default:
        return false;
    }
}

// The freeze tests: the GUI thread busy for longer than a shortened freeze time-out, which then
// goes back to what it was (the command line's, while the program runs).
void BusyWithShortFreezeTimeout(const std::function<void(int)>& busyWait, int milliseconds)
{
    const int replaced = FreezeDetectionTimeout();
    SetFreezeDetectionTimeout(kTestFreezeTimeoutSeconds);
    busyWait(milliseconds);
    SetFreezeDetectionTimeout(replaced);
}

void CycleDisplayDateFormat()
{
    int& format = GlobalSettings().GeneralOptions.PreferredDisplayDateFormat;
    // Runs 0, 1, 2 and back to 0, as (2 + 1) % 3 is 0. The reference changes the setting itself,
    // and both places hold the new value before the windows are refreshed.
    format = (format + 1) % kDateFormatChoices;
    ProgramFolderOptions().DisplayTimeZoneMode = format;
    RefreshAllKV6MDIChildren();
}

}  // namespace

TKVWApplicationEvents::TKVWApplicationEvents(TKVMainForm& form) : QObject(&form), FForm(form)
{
    // Started before the idle source is handed out, because elapsed() means nothing on a timer
    // that never started.
    FLastInput.start();
    qApp->installEventFilter(this);
    SetUserIdleTimeSource([this] { return MillisecondsSinceLastInput(); });
    GEvents = this;
}

TKVWApplicationEvents::~TKVWApplicationEvents()
{
    SetUserIdleTimeSource({});
    // A watcher created later has taken over GEvents and must stay registered when an older one
    // goes.
    if (GEvents == this)
        GEvents = nullptr;
}

TKVWApplicationEvents* ApplicationEvents()
{
    return GEvents;
}

bool TKVWApplicationEvents::IsDeveloperChord(int key) const
{
    if (key == kDeveloperKey)
        return true;
    return FDeveloper && std::find(std::begin(kDeveloperChordKeys), std::end(kDeveloperChordKeys), key) !=
                             std::end(kDeveloperChordKeys);
}

bool TKVWApplicationEvents::HandleDeveloperChord(int key)
{
    if (key == kDeveloperKey) {
        FDeveloper = true;
        return true;
    }
    if (!FDeveloper)
        return false;
    switch (key) {
    case Qt::Key_D: UserReport(); return true;
    case Qt::Key_E: ForceUntrappedException(); return true;
    case Qt::Key_F: BusyWithShortFreezeTimeout(FBusyWait, kFreezeTestMs); return true;
    case Qt::Key_H: ForceTrappedException(); return true;
    case Qt::Key_R: ForceRaiseException(); return true;
    case Qt::Key_W: BusyWithShortFreezeTimeout(FBusyWait, kBusyWaitMs); return true;
    case Qt::Key_S:
        SetSerialDataDebugFlag(true);
        GlobalProgramState().Startup.Diagnostics = true;
        MessageDialogOptions().Diagnostics = true;
        return true;
    case Qt::Key_T: CycleDisplayDateFormat(); return true;
    case Qt::Key_X: FForm.close(); return true;
    case Qt::Key_L:
    case Qt::Key_AsciiTilde: return true;
    default: return false;
    }
}

bool TKVWApplicationEvents::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (IsInput(type))
        FLastInput.restart();
    if (type == QEvent::ToolTip)
        return FilterToolTip(watched);
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the ShortcutOverride makes Qt deliver the key as a KeyPress instead of firing
        // a shortcut, and the chord runs on that KeyPress alone. The widget test guards the cast,
        // since window objects receive keys too; the window test leaves dialogs their keys.
        if ((key->modifiers() & kChordModifiers) == kChordModifiers && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &FForm && IsDeveloperChord(key->key())) {
            event->accept();
            if (type == QEvent::KeyPress)
                HandleDeveloperChord(key->key());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool TKVWApplicationEvents::FilterToolTip(QObject* watched)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // Returning true swallows the tooltip, so nothing shows while hints are off; with hints on, an
    // object that is no widget is left to Qt.
    if (!FHintsEnabled || !widget)
        return !FHintsEnabled;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const QStatusBar*>(w))
            return true;
    }
    // The duration is set now because the widget handles this event right after the filter.
    // Otherwise a tag of 100 or more counts as milliseconds: 2500 shows the hint for 2.5 s, while
    // 5 or no tag changes nothing.
    if ((qobject_cast<QToolButton*>(widget) && qobject_cast<QToolBar*>(widget->parentWidget())) ||
        qobject_cast<QAbstractSpinBox*>(widget))
        widget->setToolTipDuration(kLongHintMs);
    else if (const int tag = widget->property("tag").toInt(); tag >= kHintTagMinimum)
        widget->setToolTipDuration(tag);
    return false;
}

}  // namespace kvw
