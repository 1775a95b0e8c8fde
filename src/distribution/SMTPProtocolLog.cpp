/*
 * Appends an SMTP dialogue to a text file, with R for received lines, S for sent ones and * for
 * other text, and masks login data on the way. Received notes whether the server has just sent a
 * 334 challenge and the next Sent uses that note, so both must be called in the order of the
 * dialogue.
 */
#include "distribution/SMTPProtocolLog.h"

#include "foundation/FileUtilities.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace kvw {

namespace {

const QString kHidden = QStringLiteral("****");

}  // namespace

TSMTPProtocolLog::TSMTPProtocolLog(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    FFile.setFileName(fileName);
    ForcePrivateDirectories(QFileInfo(fileName).absolutePath());
    // A log that cannot be opened is no reason not to send. It holds the exchanges: the owner's alone.
    if (FFile.open(QIODevice::Append | QIODevice::Text, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        FFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString TSMTPProtocolLog::RedactedSent(const QString& line, bool answeringChallenge)
{
    if (answeringChallenge)
        return kHidden;
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // "AUTH PLAIN abc" becomes "AUTH PLAIN ****", while "AUTH LOGIN" has no argument to mask and
    // stays as it is.
    if (!words.isEmpty() && words.first().compare(QLatin1String("AUTH"), Qt::CaseInsensitive) == 0 &&
        words.size() > 2)
        return words.at(0) + QLatin1Char(' ') + words.at(1) + QLatin1Char(' ') + kHidden;
    return line;
}

QString TSMTPProtocolLog::RedactedReceived(const QString& line)
{
    return line.startsWith(QLatin1String("334")) ? QStringLiteral("334 ") + kHidden : line;
}

void TSMTPProtocolLog::Received(const QString& line)
{
    FChallengePending = line.startsWith(QLatin1String("334"));
    Write(QStringLiteral("R "), RedactedReceived(line));
}

void TSMTPProtocolLog::Sent(const QString& line)
{
    const bool answering = FChallengePending;
    // One challenge covers one answer; a second 334 sets the flag again.
    FChallengePending = false;
    Write(QStringLiteral("S "), RedactedSent(line, answering));
}

void TSMTPProtocolLog::Text(const QString& line)
{
    Write(QStringLiteral("* "), line);
}

void TSMTPProtocolLog::Write(const QString& prefix, const QString& line)
{
    if (!FFile.isOpen())
        return;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz "));
    FFile.write((stamp + prefix + line + QLatin1Char('\n')).toUtf8());
    // Flushing line by line leaves the log readable up to the last exchange while a session is
    // still running or hangs.
    FFile.flush();
}

}  // namespace kvw
