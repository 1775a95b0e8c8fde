#include "distribution/MailClientRoute.h"

#include "foundation/ExceptionRecorder.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/StringUtilities.h"
#include "settings/ProgramSettings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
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

bool& MailClientWaiting()
{
    static bool waiting = false;
    return waiting;
}

// Marks the wait for xdg-email, so that a second e-mail asked for meanwhile is refused, not nested.
struct TMailClientWait {
    TMailClientWait() { MailClientWaiting() = true; }
    ~TMailClientWait() { MailClientWaiting() = false; }
    TMailClientWait(const TMailClientWait&) = delete;
    TMailClientWait& operator=(const TMailClientWait&) = delete;
};

// xdg-email may wait for the mail client to start: the window goes on painting, its timers and
// queues go on, and the busy pointer tells why clicks wait (taken meanwhile, they could close the
// window the e-mail came from). True when the process finished within the time.
bool FinishedWhileTheWindowGoesOn(QProcess& process, int timeoutMs)
{
    if (process.state() != QProcess::NotRunning) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(timeoutMs);
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        if (process.state() != QProcess::NotRunning)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        QGuiApplication::restoreOverrideCursor();
    }
    return process.state() == QProcess::NotRunning;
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
        process->start(program, MailClientArguments(recipients, subject, body, SplitCommaItems(attachments)));
        if (!process->waitForStarted(kStartMs)) {
            delete process;
            return MAPIResult::NotSupported;
        }
        const TMailClientWait wait;
        if (!FinishedWhileTheWindowGoesOn(*process, kFinishMs)) {
            QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
            return MAPIResult::Success;
        }
        const int result = process->exitStatus() != QProcess::NormalExit ? MAPIResult::Failure
                                                                         : MailClientResult(process->exitCode());
        process->deleteLater();
        return result;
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
    if (MailClientWaiting()) {
        message = Translate(QStringLiteral("The desktop mail client is still starting with the previous e-mail; "
                                           "try again once its window has opened"));
        return false;
    }
    const int code = SendMailByMAPI(fromName, fromAddress, recipients, subject, body, attachments, showDialog);
    if (code == MAPIResult::Success || code == MAPIResult::UserAbort)
        return true;
    message = TranslateFormat(QStringLiteral("Unable to send mail: %s"), {MailClientErrorText(code)});
    return false;
}

}  // namespace kvw
