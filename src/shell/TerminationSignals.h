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

// Cancels the modal dialogs that are open, one after another as each loop returns, and then calls
// `then`: a close requested while a modal dialog runs its own loop would otherwise wait for a user.
// A dialog that refuses to go is given up on after a few seconds.
void EndModalDialogsThen(QObject& context, std::function<void()> then);

} // namespace kvw
