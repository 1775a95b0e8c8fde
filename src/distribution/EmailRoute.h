#pragma once

// Whether the e-mail route the settings choose can send at all: the program's own SMTP sending
// needs a real server, the desktop route needs xdg-email. Asked before anything is written or
// queued, so the user learns at once what to set instead of from a job that fails its retries.

#include <QString>

namespace kvw {

struct TEmailRouteProblem
{
    QString Text;       // what is missing and where to set it; empty when the route can send
    QString OptionsPage; // the options page that sets it ("taEmail", "taEmailSMTP")
    int HelpContext = 0;

    explicit operator bool() const { return !Text.isEmpty(); }
};

// A host that can never be reached: none, or a name under the reserved ".invalid" domain, which
// the built-in account holds until an administrator sets it.
bool IsPlaceholderMailHost(const QString& host);

// The program's own SMTP sending ([Email] UseThisSMTP, SMTP, and the built-in account).
TEmailRouteProblem SMTPRouteProblem();
// The route of the e-mail commands: the desktop mail client when [Email] UseMAPI, else SMTP.
TEmailRouteProblem EmailRouteProblem();

}  // namespace kvw
