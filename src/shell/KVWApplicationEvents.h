#pragma once

// What the main window watches of every event in the program: the user's last input (for the
// idle time), the hints and how long they stay, and the developer key chords.

#include "shell/DeveloperFaultTests.h"

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <utility>

namespace kvw {

class TKVMainForm;

class TKVWApplicationEvents : public QObject {
    Q_OBJECT
public:
    // Installs itself on the application and becomes the source of the user's idle time.
    explicit TKVWApplicationEvents(TKVMainForm& form);
    ~TKVWApplicationEvents() override;

    // Hints are on once the program has started, and off again once it is closing.
    void SetHintsEnabled(bool enabled) { FHintsEnabled = enabled; }
    bool HintsEnabled() const { return FHintsEnabled; }
    bool DeveloperMode() const { return FDeveloper; }
    void SetDeveloperMode(bool developer) { FDeveloper = developer; }
    qint64 MillisecondsSinceLastInput() const { return FLastInput.elapsed(); }

    // Keys held with Ctrl, Alt and Shift: whether the key is a developer chord now, and running it.
    bool IsDeveloperChord(int key) const;
    bool HandleDeveloperChord(int key);
    // What keeps the GUI thread busy in the freeze tests (milliseconds); a test puts a recorder here.
    void SetBusyWait(std::function<void(int)> busyWait) { FBusyWait = std::move(busyWait); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FilterToolTip(QObject* watched);

    TKVMainForm& FForm;
    QElapsedTimer FLastInput;
    bool FHintsEnabled = false;
    bool FDeveloper = false;
    std::function<void(int)> FBusyWait = ForceBusyWait;
};

// The program's watcher, while one is installed (the shutdown switches the hints off through it).
TKVWApplicationEvents* ApplicationEvents();

}  // namespace kvw
