#pragma once

// A request to end from outside (SIGTERM, SIGINT, SIGHUP) closes the main window on the GUI
// thread like the user would, so the settings are still written.

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace kvw {

class TTerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TTerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~TTerminationSignals() override;

private:
    std::function<void()> FOnSignal;
    QSocketNotifier* FNotifier = nullptr;
};

} // namespace kvw
