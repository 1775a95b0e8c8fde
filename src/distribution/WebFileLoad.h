#pragma once

// Files loaded from the web store: one download at a time, saved into the web files folder and
// opened, data files in a new data window and a few document types with the desktop's viewer. The
// local name is the web path's last part made one safe path component, so no name the store offers
// can place a file outside the web files folder; other types are saved but not opened, so nothing
// downloaded is ever run.

#include <QString>
#include <QStringList>

namespace kvw {

struct TWebOutcome;

// The downloaded file's local name in the web files folder; empty when the web path names no file.
QString WebLoadLocalFileName(const QString& webPath);
// Whether a downloaded file of this name is handed to the desktop's viewer.
bool WebLoadOpensWithViewer(const QString& fileName);

// Starts the download unless one is running.
void StartWebFileLoad(const QString& webPath);
// Downloads each file in turn: the next starts when one has ended and been opened, whatever its
// outcome. A path already running or waiting is not asked for twice.
void StartWebFileLoads(const QStringList& webPaths);
bool WebLoadThreadRunning();
void WebLoadOnTerminate(const QString& webPath, const TWebOutcome& outcome);
// Program end: a download still running is stopped and its reply dropped.
void StopWebLoadThread();

}  // namespace kvw
