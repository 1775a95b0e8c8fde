#include "distribution/MailClientRoute.h"

#include "foundation/ExceptionRecorder.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/StringUtilities.h"
#include "settings/ProgramSettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <exception>

namespace kvw {

namespace {

const QString kMailClient = QStringLiteral("xdg-email");

// xdg-email usually hands the message to the client and returns; a client that keeps it waiting
// is left running with the compose window open.
constexpr int kStartMs = 10000;
constexpr int kFinishMs = 30000;

// xdg-email's exit codes in the numbering of the results.
int MailClientResult(int exitCode)
{
    switch (exitCode) {
    case 0:
        return MAPIResult::Success;
    case 2:
        return MAPIResult::AttachmentNotFound;
    case 3:
        return MAPIResult::NotSupported;  // no mail client configured
    case 5:
        return MAPIResult::AttachmentOpenFailure;
    default:
        return MAPIResult::Failure;
    }
}

}  // namespace

QString MailClientErrorText(int code)
{
    switch (code) {
    case MAPIResult::Success:
        return QStringLiteral("OK");
    case MAPIResult::UserAbort:
        return Translate(QStringLiteral("cancelled"));
    case MAPIResult::AttachmentNotFound:
        return Translate(QStringLiteral("an attachment was not found"));
    case MAPIResult::AttachmentOpenFailure:
        return Translate(QStringLiteral("an attachment could not be read"));
    case MAPIResult::NotSupported:
        return Translate(QStringLiteral("no desktop mail client was found (xdg-email)"));
    default:
        return Translate(QStringLiteral("the desktop mail client failed"));
    }
}

bool MailClientAvailable()
{
    return !QStandardPaths::findExecutable(kMailClient).isEmpty();
}

QStringList MailClientArguments(const QString& recipients, const QString& subject, const QString& body,
                                const QStringList& attachments)
{
    QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject, QStringLiteral("--body"),
                          body};
    for (const QString& file : attachments)
        arguments << QStringLiteral("--attach") << QFileInfo(file).absoluteFilePath();
    QStringList addresses;
    for (const QString& address : SplitCommaItems(recipients)) {
        const QString trimmed = address.trimmed();
        if (!trimmed.isEmpty())
            addresses << QString::fromLatin1(QUrl::toPercentEncoding(trimmed, "@"));
    }
    if (!addresses.isEmpty())
        arguments << QStringLiteral("mailto:") + addresses.join(QLatin1Char(','));
    return arguments;
}

int SendMailByMAPI(const QString& /*fromName*/, const QString& /*fromAddress*/, const QString& recipients,
                   const QString& subject, const QString& body, const QString& attachments, bool /*showDialog*/)
{
    try {
        const QString program = QStandardPaths::findExecutable(kMailClient);
        if (program.isEmpty())
            return MAPIResult::NotSupported;
        // Parented to the application, so that a client still running at the time-out stays alive.
        auto* process = new QProcess(QCoreApplication::instance());
        process->setStandardInputFile(QProcess::nullDevice());
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        process->start(program, MailClientArguments(recipients, subject, body, SplitCommaItems(attachments)));
        if (!process->waitForStarted(kStartMs)) {
            process->deleteLater();
            return MAPIResult::NotSupported;
        }
        if (!process->waitForFinished(kFinishMs))
            return MAPIResult::Success;
        if (process->exitStatus() != QProcess::NormalExit)
            return MAPIResult::Failure;
        return MailClientResult(process->exitCode());
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("SendMailByMAPI"), QString::fromLocal8Bit(e.what()));
        return MAPIResult::Failure;
    }
}

bool SendFilesByMAPI(const QString& fromName, const QString& fromAddress, const QString& recipients,
                     const QString& subject, const QString& body, const QString& attachments, bool showDialog,
                     QString& message)
{
    message = QStringLiteral("OK");
    if (CommaTextCount(attachments) == 0) {
        message = Translate(QStringLiteral("No files to attach"));
        return false;
    }
    if (!showDialog && GlobalSettings().Email.To.trimmed().isEmpty()) {
        message = Translate(QStringLiteral("No email recipients specified"));
        return false;
    }
    const int code = SendMailByMAPI(fromName, fromAddress, recipients, subject, body, attachments, showDialog);
    if (code == MAPIResult::Success || code == MAPIResult::UserAbort)
        return true;
    message = TranslateFormat(QStringLiteral("Unable to send mail: %s"), {MailClientErrorText(code)});
    return false;
}

}  // namespace kvw
