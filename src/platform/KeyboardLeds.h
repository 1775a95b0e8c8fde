#pragma once

#include <QString>

namespace kvw {

// The kernel publishes each keyboard's lock lights as LED devices ("input3::capslock") whose
// brightness any user may read; that works under X11, Wayland and on a console alike, where the
// display server's own keyboard state would not. `ledsRoot` is replaceable for tests.
bool CapsLockLedOn(const QString& ledsRoot = QStringLiteral("/sys/class/leds"));

}  // namespace kvw
