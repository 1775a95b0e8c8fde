/*
 * Tests the settings of the chosen e-mail route and returns either an empty problem, which
 * converts to false, or a translated text with the options page and help context where it can be
 * put right. No connection is tried, so an empty problem does not promise that a mail will arrive.
 */
#include "distribution/EmailRoute.h"

#include "distribution/MailClientRoute.h"
#include "foundation/KVWTranslationRoutines.h"
#include "settings/ProgramSettings.h"

namespace kvw {

namespace {

constexpr int kEmailPageHelpContext = 40850;
constexpr int kSMTPPageHelpContext = 40851;

}  // namespace

bool IsPlaceholderMailHost(const QString& host)
{
    const QString name = host.trimmed();
    // Case and outer spaces do not matter: "mail.invalid" and " INVALID " count as placeholders,
    // "myinvalid" does not, as the dot is part of the test.
    return name.isEmpty() || name.compare(QLatin1String("invalid"), Qt::CaseInsensitive) == 0 ||
           name.endsWith(QLatin1String(".invalid"), Qt::CaseInsensitive);
}

TEmailRouteProblem SMTPRouteProblem()
{
    const ProgramSettings& s = GlobalSettings();
    // Only the server in force counts: a filled SMTP field does not help while UseThisSMTP is off.
    const bool serverSet =
        s.Email.UseThisSMTP ? !s.Email.SMTP.trimmed().isEmpty() : !IsPlaceholderMailHost(s.EmailAccount.Server);
    if (serverSet)
        return {};
    const QString text =
        s.Email.UseThisSMTP
            ? Translate(QStringLiteral("No SMTP server is set, so e-mail cannot be sent.\r\rEnter your mail "
                                       "server under Options > Email > SMTP Email Options."))
            : Translate(QStringLiteral("No mail server is set up for sending e-mail.\r\rChoose \"Use This SMTP "
                                       "Server\" under Options > Email > SMTP Email Options and enter your mail "
                                       "server, or choose the desktop mail client under Options > Email."));
    return {text, QStringLiteral("taEmailSMTP"), kSMTPPageHelpContext};
}

TEmailRouteProblem EmailRouteProblem()
{
    // With UseMAPI on, the SMTP settings are not looked at, so they may stay empty.
    if (!GlobalSettings().Email.UseMAPI)
        return SMTPRouteProblem();
    if (MailClientAvailable())
        return {};
    return {Translate(QStringLiteral("The desktop mail client cannot be reached: xdg-email (package xdg-utils) is "
                                     "not installed.\r\rInstall it, or choose \"Use SMTP to send email\" under "
                                     "Options > Email.")),
            QStringLiteral("taEmail"), kEmailPageHelpContext};
}

}  // namespace kvw
