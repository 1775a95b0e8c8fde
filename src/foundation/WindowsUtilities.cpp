/*
 * Answers questions about the account, host, locale, environment, error numbers and embedded
 * resources through POSIX calls and Qt, keeping no state between calls. The user and domain
 * queries share one passwd lookup; the domain query then tries the Samba file before it falls back
 * to the host name. Failed lookups come back as empty text or "Unknown" rather than as exceptions.
 */
#include "foundation/WindowsUtilities.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <locale.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace kvw {
namespace {

constexpr qsizetype kMaxLanguageName = 50;
constexpr qsizetype kMaxErrorText = 255;

// The passwd entry of the effective user; false when the account cannot be looked up.
bool LookUpAccount(QString* name)
{
    // sysconf returns -1 when the system names no limit, hence the fallback size. The strings that
    // entry points to live in this buffer, so the name must be copied out before it goes away.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    struct passwd entry {};
    struct passwd* found = nullptr;
    // getpwuid_r reports a user without an entry as success with a null result, so both the code
    // and the pointer are tested.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        return false;
    }
    if (name != nullptr) {
        *name = QString::fromLocal8Bit(found->pw_name);
    }
    return true;
}

QString ReadTextFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

QString GetLoggedOnUserName()
{
    QString name;
    if (LookUpAccount(&name) && !name.isEmpty()) {
        return name;
    }
    name = qEnvironmentVariable("USER");
    return name.isEmpty() ? QStringLiteral("Unknown") : name;
}

QString GetLocalComputerName()
{
    return QSysInfo::machineHostName();
}

// The first match in a [global] section wins. For "[Global]" followed by "WorkGroup = LAB", the
// header sets inGlobal, the equals sign is found at 10 and "LAB" is returned.
QString WorkgroupFromSambaConfig(const QString& config)
{
    bool inGlobal = false;
    for (const QString& raw : config.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGlobal = line.compare(QLatin1String("[global]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // The test equals > 0 rejects lines without an equals sign (-1) and lines with nothing
        // before it (0).
        if (inGlobal && equals > 0 &&
            line.left(equals).trimmed().compare(QLatin1String("workgroup"), Qt::CaseInsensitive) == 0) {
            return line.mid(equals + 1).trimmed();
        }
    }
    return {};
}

QString GetUserDomainName()
{
    if (!LookUpAccount(nullptr)) {
        return QStringLiteral("Unknown");
    }
    const QString workgroup = WorkgroupFromSambaConfig(ReadTextFile(QStringLiteral("/etc/samba/smb.conf")));
    if (!workgroup.isEmpty()) {
        return workgroup;
    }
    const QString host = QSysInfo::machineHostName();
    const qsizetype dot = host.indexOf(QLatin1Char('.'));
    // "pc7.lab.example" has its first dot at 3 and yields "lab.example"; a host name without a dot
    // yields empty text.
    return dot > 0 ? host.mid(dot + 1) : QString();
}

QString GetRegisteredOrganization()
{
    QString value;
    if (ReadRegistryValue(TRegistryRoot::LocalMachine, QString::fromLatin1(kInstallationRegistryKey),
                          QStringLiteral("RegisteredOrganization"), &value)) {
        return value;
    }
    // A failed read does not tell a missing value from a store that may not be read, so the file's
    // permissions decide between the two answers.
    const QFileInfo store(RegistryValuesFileName());
    return store.exists() && !store.isReadable() ? QStringLiteral("Unknown") : QString();
}

QString GetSystemLanguageName()
{
    const QLocale locale = QLocale::system();
    const QString name = QStringLiteral("%1 (%2)").arg(QLocale::languageToString(locale.language()),
                                                      QLocale::territoryToString(locale.territory()));
    return name.left(kMaxLanguageName);
}

QString SystemErrorText(int code)
{
    // The neutral language: the C locale's texts, whatever the user's locale.
    const locale_t neutral = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // strerror_l takes the locale as an argument and leaves the process locale alone. The text is
    // copied into a QString here, before freelocale releases the locale.
    QString text = QString::fromLocal8Bit(neutral != static_cast<locale_t>(nullptr) ? ::strerror_l(code, neutral)
                                                                                     : std::strerror(code));
    if (neutral != static_cast<locale_t>(nullptr)) {
        ::freelocale(neutral);
    }
    text = text.left(kMaxErrorText);
    for (QChar& c : text) {
        if (c.unicode() < 32) {
            c = QLatin1Char(' ');
        }
    }
    return text.trimmed();
}

QString LastSystemErrorText()
{
    // errno must be read straight after the failing call, since later library calls may overwrite
    // it.
    return SystemErrorText(errno);
}

QString GetEnvironmentVariableText(const QString& name)
{
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

bool RCDataResourceExists(const QString& name)
{
    // With an empty name the path would be the resource directory itself, not a resource.
    return !name.isEmpty() && QFile::exists(QStringLiteral(":/rcdata/") + name);
}

QString ReadRegistryString(TRegistryRoot root, const QString& key, const QString& value)
{
    QString text;
    if (!ReadRegistryValue(root, key, value, &text)) {
        return {};
    }
    const qsizetype end = text.indexOf(QChar(0));
    return end < 0 ? text : text.left(end);
}

}  // namespace kvw
