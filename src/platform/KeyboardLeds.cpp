/*
 * Reads the brightness of each caps-lock LED in turn and returns true at the first one above 0.
 */
#include "platform/KeyboardLeds.h"

#include <QDir>
#include <QFile>

namespace kvw {

bool CapsLockLedOn(const QString& ledsRoot)
{
    const QDir root(ledsRoot);
    const QStringList leds = root.entryList({QStringLiteral("*::capslock")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& led : leds) {
        QFile brightness(root.filePath(led + QStringLiteral("/brightness")));
        if (!brightness.open(QIODevice::ReadOnly))
            continue;
        // An unreadable or non-numeric level counts as off, as does having no such LED.
        bool ok = false;
        const int level = brightness.readAll().trimmed().toInt(&ok);
        if (ok && level > 0)
            return true;
    }
    return false;
}

}  // namespace kvw
