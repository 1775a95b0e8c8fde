#pragma once

// The record of one run's start-up: each step, the choices made and what went wrong, one text
// file per run, every line on disk as soon as it is written.

#include <QDateTime>
#include <QString>

#include <functional>

namespace kvw {

// What shows the start-up lines on screen once the main window exists (the log display frame).
class IStartupLogDisplay {
public:
    virtual ~IStartupLogDisplay() = default;
    virtual void AddTimedLine(const QString& text) = 0;
};

void CreateStartupLog();
QString GetStartupLogFileName();
void LogStartup(const QString& text);
void LogStartupMessage(const QString& text);
void LogStartupInfo(const QString& text);
void LogStartupAlert(const QString& text);
void LogStartupWarning(const QString& text);
void LogStartupError(const QString& text);

// Installed by the shell (and by tests): the start-up logs folder, the local clock, the display.
void SetStartupLogFolderSource(std::function<QString()> folder);
void SetStartupLogClock(std::function<QDateTime()> clock);
void SetStartupLogDisplay(IStartupLogDisplay* display);
IStartupLogDisplay* StartupLogDisplay();
// Forgets the file of this run (tests start a new run with it).
void ResetStartupLog();
// Failures (context, message) go here instead of the exception recorder; the line is lost and
// the program carries on.
void SetStartupLogFailureHandler(std::function<void(const QString&, const QString&)> handler);

}  // namespace kvw
