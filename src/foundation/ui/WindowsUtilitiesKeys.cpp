/*
 * Reports which modifier keys are down and imitates key strokes inside the program. SendKeyStroke
 * hands Qt key events straight to one widget, bypassing the window system. The modifiers chosen
 * are pressed in table order and released in reverse around the key itself, and `held` tracks
 * which of them are down at each event.
 */
#include "foundation/ui/WindowsUtilitiesKeys.h"

#include "platform/KeyboardLeds.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <array>

namespace kvw {
namespace {

bool ModifierDown(Qt::KeyboardModifier modifier)
{
    // Without an application object there is no platform to ask, so the test comes first.
    return QGuiApplication::instance() != nullptr && QGuiApplication::queryKeyboardModifiers().testFlag(modifier);
}

struct TModifierKey {
    int flag;
    Qt::Key key;
    Qt::KeyboardModifier modifier;
};

// Pressing order; releasing goes the other way.
constexpr std::array<TModifierKey, 3> kModifierKeys = {{
    {kKeyStrokeCtrl, Qt::Key_Control, Qt::ControlModifier},
    {kKeyStrokeShift, Qt::Key_Shift, Qt::ShiftModifier},
    {kKeyStrokeAlt, Qt::Key_Alt, Qt::AltModifier},
}};

void Send(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers held)
{
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack.
    QKeyEvent event(type, key, held);
    QApplication::sendEvent(target, &event);
}

}  // namespace

bool IsShiftKeyDown()
{
    return ModifierDown(Qt::ShiftModifier);
}

bool IsCtrlKeyDown()
{
    return ModifierDown(Qt::ControlModifier);
}

bool IsAltKeyDown()
{
    return ModifierDown(Qt::AltModifier);
}

bool IsCapsLockOn()
{
    return CapsLockLedOn();
}

void SendKeyStroke(int key, int modifiers, bool extended, QWidget* target)
{
    // Chosen once: if the key moves the focus, the releases still go to the widget that got the
    // presses.
    QWidget* receiver = target != nullptr ? target : QApplication::focusWidget();
    if (receiver == nullptr) {
        return;
    }
    Qt::KeyboardModifiers held;
    for (const TModifierKey& m : kModifierKeys) {
        if ((modifiers & m.flag) != 0) {
            // A modifier key's own event carries the state before it, as the window system sends it.
            Send(receiver, QEvent::KeyPress, m.key, held);
            held |= m.modifier;
        }
    }
    const Qt::KeyboardModifiers keyModifiers = extended ? held | Qt::KeypadModifier : held;
    Send(receiver, QEvent::KeyPress, key, keyModifiers);
    Send(receiver, QEvent::KeyRelease, key, keyModifiers);
    for (auto it = kModifierKeys.rbegin(); it != kModifierKeys.rend(); ++it) {
        if ((modifiers & it->flag) != 0) {
            // Cleared only after sending, so a release still carries its own modifier. For Ctrl +
            // Shift (4 + 1 = 5), Shift comes up with both held, then Ctrl with Ctrl alone.
            Send(receiver, QEvent::KeyRelease, it->key, held);
            held &= ~Qt::KeyboardModifiers(it->modifier);
        }
    }
}

}  // namespace kvw
