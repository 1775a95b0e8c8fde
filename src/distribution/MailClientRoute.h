#pragma once

// E-mails handed to the user's own mail client: the desktop's "xdg-email" opens the client's
// compose window with the recipients, subject, body and attachments filled in. Every value goes to
// it as an argument of its own (no shell), the recipients as one mailto: address, so no text can
// become an option or a command. Results keep the numbering callers know (0 success, 1 user abort).

#include <QString>
#include <QStringList>

namespace kvw {

namespace MAPIResult {
inline constexpr int Success = 0;
inline constexpr int UserAbort = 1;
inline constexpr int Failure = 2;
inline constexpr int AttachmentNotFound = 11;
inline constexpr int AttachmentOpenFailure = 12;
inline constexpr int NotSupported = 26;
}  // namespace MAPIResult

// What went wrong, in words a user reads ("an attachment was not found").
QString MailClientErrorText(int code);
// Whether xdg-email is installed.
bool MailClientAvailable();

// The arguments xdg-email gets; the recipients are a comma text of addresses.
QStringList MailClientArguments(const QString& recipients, const QString& subject, const QString& body,
                                const QStringList& attachments);

// Opens the compose window; the compose window is the desktop's, so it shows whether or not
// `showDialog` asks for it. A missing or failing mail client gives a failure code, never success.
int SendMailByMAPI(const QString& fromName, const QString& fromAddress, const QString& recipients,
                   const QString& subject, const QString& body, const QString& attachments, bool showDialog);

bool SendFilesByMAPI(const QString& fromName, const QString& fromAddress, const QString& recipients,
                     const QString& subject, const QString& body, const QString& attachments, bool showDialog,
                     QString& message);

}  // namespace kvw
