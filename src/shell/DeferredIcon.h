#pragma once

#include <QIcon>
#include <QString>

namespace kvw {

// An icon looked up in the desktop theme under `themeName` (when given), falling back to our own
// `file`, and read only when it is first drawn or asked about: most icons are hidden or in closed
// menus at start, and reading every picture then would cost the start more than its main window.
QIcon DeferredIcon(const QString& file, const QString& themeName);

// Makes the application's style hand out the toolbars' overflow-button pictures and the data
// windows' window-menu pictures unread. Every toolbar and data window asks for them when made, and
// reading the first makes Qt load every image-format plugin to learn the picture's format, though
// an overflow button shows only when a toolbar runs out of room and the window menu when opened.
// Call once the application object exists; the style stays the one Qt chose, or the user asked for.
void DeferUnshownStandardIcons();

} // namespace kvw
