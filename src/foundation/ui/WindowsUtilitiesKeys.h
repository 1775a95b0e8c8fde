#pragma once

class QWidget;

namespace kvw {

// The state of the modifier keys now, as the window system reports it (all false without a display).
bool IsShiftKeyDown();
bool IsCtrlKeyDown();
bool IsAltKeyDown();
// Caps Lock from the keyboard lights the kernel publishes; off where it publishes none.
bool IsCapsLockOn();

// Modifier set of SendKeyStroke.
inline constexpr int kKeyStrokeShift = 1;
inline constexpr int kKeyStrokeAlt = 2;
inline constexpr int kKeyStrokeCtrl = 4;

// Presses and releases a key (a Qt::Key) in the program's own focus widget (or `target`): the
// chosen modifiers go down in the order Ctrl, Shift, Alt before the key and come up in the order
// Alt, Shift, Ctrl after it. An extended key is sent as a keypad key. Nothing happens without a target.
void SendKeyStroke(int key, int modifiers, bool extended, QWidget* target = nullptr);

}  // namespace kvw
