/*
 * Looks up installation values in an INI file by scanning it afresh on each read, so an edited
 * file is seen at the next call and nothing is cached. A read gets the file name, which is either
 * the override or a path built from the program folder, then turns root and key into a section
 * heading and searches line by line. The one piece of shared state is the override name, kept
 * behind a mutex.
 */
#include "platform/RegistryValues.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace kvw {
namespace {

QMutex& StoreMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& OverrideName()
{
    static QString name;
    return name;
}

// Slashes become backslashes and outer ones are dropped: LocalMachine with "/Software/Demo/" gives
// "HKLM\Software\Demo".
QString SectionName(TRegistryRoot root, const QString& key)
{
    const QString prefix = root == TRegistryRoot::LocalMachine ? QStringLiteral("HKLM") : QStringLiteral("HKCU");
    QString path = key;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (path.startsWith(QLatin1Char('\\'))) {
        path.remove(0, 1);
    }
    while (path.endsWith(QLatin1Char('\\'))) {
        path.chop(1);
    }
    return prefix + QLatin1Char('\\') + path;
}

}  // namespace

QString RegistryValuesFileName()
{
    {
        // The mutex is not recursive, so a caller must not hold it here.
        const QMutexLocker lock(&StoreMutex());
        if (!OverrideName().isEmpty()) {
            return OverrideName();
        }
    }
    const QString programFolder =
        QCoreApplication::instance() != nullptr ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir::cleanPath(programFolder + QLatin1Char('/') + QLatin1String(kInstalledDataFolderFromProgram) +
                           QStringLiteral("registry.ini"));
}

void SetRegistryValuesFileName(const QString& fileName)
{
    const QMutexLocker lock(&StoreMutex());
    OverrideName() = fileName;
}

bool ReadRegistryValue(TRegistryRoot root, const QString& key, const QString& name, QString* value)
{
    QFile file(RegistryValuesFileName());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    const QString wanted = SectionName(root, key);
    bool inSection = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection = line.mid(1, line.size() - 2).trimmed().compare(wanted, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Only the first equals sign splits, so "A=b=c" gives "b=c"; a line starting with one has
        // no name and is skipped. The first match wins.
        if (inSection && equals > 0 && line.left(equals).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            if (value != nullptr) {
                *value = line.mid(equals + 1).trimmed();
            }
            return true;
        }
    }
    return false;
}

}  // namespace kvw
