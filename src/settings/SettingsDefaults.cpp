/*
 * Finds the defaults that depend on the machine and its user.
 */
#include "settings/SettingsDefaults.h"

#include "foundation/FileUtilities.h"

#include <pwd.h>
#include <unistd.h>

namespace kvw {

QString DefaultDocumentsFolder()
{
    return MyDocumentsFolder();
}

QString DefaultLoginName()
{
    // The account database comes first; USER may be unset, giving an empty name.
    if (const passwd* entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_name != nullptr)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

} // namespace kvw
