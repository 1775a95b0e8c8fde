#pragma once

#include <QIcon>
#include <QString>

namespace kvw {

// An icon looked up in the desktop theme under `themeName` (when given), falling back to our own
// `file`, and read only when it is first drawn or asked about: most icons are hidden or in closed
// menus at start, and reading every picture then would cost the start more than its main window.
QIcon DeferredIcon(const QString& file, const QString& themeName);

} // namespace kvw
