#pragma once

// Words of the platform the program does not run on, which no text a person reads may hold.

#include <QString>
#include <QStringList>

namespace kvw::test {

// The texts that hold such a word; file paths and settings keys are not texts of this kind.
inline QStringList TextsWithForeignPlatformWords(const QStringList& texts)
{
    QStringList found;
    for (const QString& text : texts) {
        bool foreign = false;
        for (const char* word : {"Windows", "DLL", "EXE", "MAPI", "CHM"})
            foreign = foreign || text.contains(QLatin1String(word));
        for (const char* word : {"registry", "setup.exe"})
            foreign = foreign || text.contains(QLatin1String(word), Qt::CaseInsensitive);
        if (foreign)
            found << text;
    }
    return found;
}

} // namespace kvw::test
