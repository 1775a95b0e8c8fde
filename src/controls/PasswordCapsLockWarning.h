#pragma once

// The warning under pass-phrase and key fields, visible exactly while Caps Lock is on; the state is
// looked at again every second.

#include <QFrame>
#include <QTimer>

#include <functional>

class QLabel;

namespace kvw {

class TfrPasswordCapsLockWarning : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kInterval = 1000;

    // `capsLockOn` reads the keyboard state (IsCapsLockOn unless given).
    explicit TfrPasswordCapsLockWarning(QWidget* parent = nullptr, std::function<bool()> capsLockOn = {});

    void Timer1Timer();

    QLabel* CapsLockWarningPanel() const { return FCapsLockWarningPanel; }
    const QTimer& Timer1() const { return FTimer1; }

private:
    QLabel* FCapsLockWarningPanel;
    QTimer FTimer1;
    std::function<bool()> FCapsLockOn;
};

} // namespace kvw
