/*
 * Polls a Caps Lock test with a timer for as long as the frame exists, showing the frame while the
 * test answers true and hiding it otherwise.
 */
#include "controls/PasswordCapsLockWarning.h"

#include "foundation/ui/WindowsUtilitiesKeys.h"

#include <QHBoxLayout>
#include <QLabel>

namespace kvw {

// An empty function is replaced by IsCapsLockOn, so the timer has a test it can call.
TfrPasswordCapsLockWarning::TfrPasswordCapsLockWarning(QWidget* parent, std::function<bool()> capsLockOn)
    : QFrame(parent), FCapsLockWarningPanel(new QLabel(QStringLiteral("Warning - \"Caps Lock\" is on"), this)),
      FCapsLockOn(capsLockOn ? std::move(capsLockOn) : std::function<bool()>(IsCapsLockOn))
{
    FCapsLockWarningPanel->setObjectName(QStringLiteral("CapsLockWarningPanel"));
    FCapsLockWarningPanel->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FCapsLockWarningPanel);
    setToolTip(QStringLiteral("WARNING: \"CapsLock\" is turned on.\n\nDid you intend for this to be the case?\n"
                              "Remember that passphrases, and encyption\nand digest keys, are case sensitive"));
    FTimer1.setInterval(kInterval);
    connect(&FTimer1, &QTimer::timeout, this, &TfrPasswordCapsLockWarning::Timer1Timer);
    FTimer1.start();
    // Checks at once, as the first timeout comes a whole interval later.
    Timer1Timer();
}

void TfrPasswordCapsLockWarning::Timer1Timer()
{
    // The timer keeps running while the frame is hidden, which lets the warning return. A show or
    // hide by the owner lasts until the next tick.
    setVisible(FCapsLockOn());
}

} // namespace kvw
