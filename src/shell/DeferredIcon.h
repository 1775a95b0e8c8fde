#pragma once

#include <QIcon>
#include <QString>

namespace kvw {

// An icon looked up in the desktop theme under `themeName` (when given), falling back to our own
// `file`, and read only when it is first drawn or asked about: most icons are hidden or in closed
// menus at start, and reading every picture then would cost the start more than its main window.
QIcon DeferredIcon(const QString& file, const QString& themeName);

// Makes the application's style hand out the toolbars' overflow-button pictures unread. Every
// toolbar asks for one when made, and reading the first makes Qt load every image-format plugin
// to learn the picture's format, though the button shows only when a toolbar runs out of room.
// Call once the application object exists; the style stays the one Qt chose, or the user asked for.
void DeferToolBarExtensionIcons();

} // namespace kvw
