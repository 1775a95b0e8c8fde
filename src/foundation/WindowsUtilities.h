#pragma once

#include "platform/RegistryValues.h"

#include <QString>

namespace kvw {

// Facts about the computer and the user that data sets, reports, e-mails and diagnostics record.
// (The keyboard routines, which need a display, are in foundation/ui/WindowsUtilitiesKeys.h.)

// The account running the program; "Unknown" when the system does not tell.
QString GetLoggedOnUserName();
// The computer's host name; empty on failure.
QString GetLocalComputerName();
// The workgroup (the "workgroup" of the [global] section of /etc/samba/smb.conf) or else the DNS
// domain of the host name; empty when neither is known; "Unknown" when the account cannot be looked up.
QString GetUserDomainName();
// The workgroup named in the text of a Samba configuration; empty when none.
QString WorkgroupFromSambaConfig(const QString& config);
// The installation's "RegisteredOrganization" value; empty when absent, "Unknown" when unreadable.
QString GetRegisteredOrganization();
// The system's default language as it names it, such as "German (Germany)", at most 50 characters.
QString GetSystemLanguageName();
// The system's text for an error number on one line, at most 255 characters.
QString SystemErrorText(int code);
QString LastSystemErrorText();
QString GetEnvironmentVariableText(const QString& name);
// A raw data resource compiled into the program (":/rcdata/<name>").
bool RCDataResourceExists(const QString& name);
// A string of the installation's values, up to its first NUL; empty when missing.
QString ReadRegistryString(TRegistryRoot root, const QString& key, const QString& value);

}  // namespace kvw
