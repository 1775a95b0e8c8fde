/*
 * Builds the MIME text of one e-mail as a byte array ready for upload. BuildSMTPMessageText writes
 * the headers first, then either a lone text part or a multipart body with the text followed by
 * the attachments. The part builders return their own Content-Type lines, a blank line and content
 * ending in CR LF, so the pieces join by plain concatenation in that order. The header encoders
 * flatten line breaks before quoting or encoding, which keeps a value from opening a further
 * header line.
 */
#include "distribution/SMTPEmailMessage.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace kvw {

namespace {

constexpr int kBase64LineLength = 76;
// Characters in a line without its CR LF; the mail format allows no more, so a longer line makes
// the body go out as base64.
constexpr int kMaxPlainLineLength = 998;
const QByteArray kCRLF = QByteArrayLiteral("\r\n");

bool IsASCII(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 126)
            return false;
    }
    return true;
}

QString OneLine(const QString& text)
{
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

// A 76-character line carries 57 bytes, so 100 bytes become 136 characters on two lines, 76 and
// 60. Empty input yields no line at all.
QByteArray Base64Lines(const QByteArray& bytes)
{
    const QByteArray encoded = bytes.toBase64();
    QByteArray result;
    for (qsizetype i = 0; i < encoded.size(); i += kBase64LineLength)
        result += encoded.mid(i, kBase64LineLength) + kCRLF;
    return result;
}

// CR LF line ends throughout, as SMTP requires.
QByteArray NormalisedLines(const QString& text)
{
    QString lines = text;
    // CR LF is folded to LF first; replacing lone CRs before that would turn one line break into
    // two.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines.toUtf8().replace('\n', kCRLF);
}

bool FitsSevenBit(const QString& text)
{
    if (!IsASCII(text))
        return false;
    // Splits at the same three line ends that NormalisedLines converts, so the lengths measured
    // are those of the lines sent.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& line : lines) {
        if (line.size() > kMaxPlainLineLength)
            return false;
    }
    return true;
}

QByteArray TextPart(const QString& body)
{
    QByteArray part = QByteArrayLiteral("Content-Type: text/plain; charset=UTF-8\r\n");
    if (FitsSevenBit(body)) {
        part += QByteArrayLiteral("Content-Transfer-Encoding: 7bit\r\n\r\n") + NormalisedLines(body) + kCRLF;
    } else {
        part += QByteArrayLiteral("Content-Transfer-Encoding: base64\r\n\r\n") + Base64Lines(body.toUtf8());
    }
    return part;
}

QByteArray QuotedParameter(const QString& value)
{
    if (!IsASCII(value))
        return EncodeHeaderText(value);
    QString escaped = OneLine(value);
    // Backslashes are doubled before quotes are escaped; the other way round, the backslash put
    // before a quote would be doubled too.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return '"' + escaped.toLatin1() + '"';
}

QByteArray AttachmentPart(const QString& name, const QByteArray& content)
{
    static const QMimeDatabase mimeTypes;
    // Goes by the extension alone, so the name must be the shown one and not the stored copy's,
    // which has a random suffix.
    const QString type = mimeTypes.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
    const QByteArray quotedName = QuotedParameter(name);
    return QByteArrayLiteral("Content-Type: ") + type.toLatin1() + QByteArrayLiteral("; name=") + quotedName +
           kCRLF + QByteArrayLiteral("Content-Transfer-Encoding: base64\r\n") +
           QByteArrayLiteral("Content-Disposition: attachment; filename=") + quotedName + kCRLF + kCRLF +
           Base64Lines(content);
}

QByteArray Boundary()
{
    // The underscore is not in the base64 alphabet, so base64 content cannot contain the
    // delimiter; the 64 random bits cover plain text.
    return QByteArrayLiteral("=_kvw_") + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

QByteArray Headers(const TSMTPEmailMessage& message, const QDateTime& date)
{
    QByteArrayList to;
    for (const QString& recipient : message.Recipients)
        to << EncodeMailbox(QString(), recipient);
    const QByteArray sender = EncodeMailbox(message.FromName, message.FromAddress);
    // No blank line ends this block, since the caller still adds a Content-Type header.
    return QByteArrayLiteral("From: ") + sender + kCRLF + QByteArrayLiteral("Reply-To: ") + sender + kCRLF +
           QByteArrayLiteral("To: ") + to.join(", ") + kCRLF + QByteArrayLiteral("Subject: ") +
           EncodeHeaderText(message.Subject) + kCRLF + QByteArrayLiteral("Date: ") +
           date.toString(Qt::RFC2822Date).toLatin1() + kCRLF +
           QByteArrayLiteral("MIME-Version: 1.0\r\n");
}

}  // namespace

bool IsValidMailAddress(const QString& address)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[^\s@<>"(),;:\\\[\]]+@[^\s@<>"(),;:\\\[\]]+$)"));
    return pattern.match(address).hasMatch();
}

QByteArray EncodeHeaderText(const QString& text)
{
    const QString line = OneLine(text);
    if (IsASCII(line))
        return line.toLatin1();
    return QByteArrayLiteral("=?UTF-8?B?") + line.toUtf8().toBase64() + QByteArrayLiteral("?=");
}

QByteArray EncodeMailbox(const QString& name, const QString& address)
{
    const QByteArray bracketed = '<' + OneLine(address).trimmed().toUtf8() + '>';
    if (name.trimmed().isEmpty())
        return bracketed;
    return QuotedParameter(name.trimmed()) + ' ' + bracketed;
}

QByteArray BuildSMTPMessageText(const TSMTPEmailMessage& message, const QDateTime& date, QString* missingFile)
{
    QByteArray text = Headers(message, date);
    // The part's own headers complete the message headers here.
    if (message.AttachmentFiles.isEmpty())
        return text + TextPart(message.Body);
    const QByteArray boundary = Boundary();
    text += QByteArrayLiteral("Content-Type: multipart/mixed; boundary=\"") + boundary + "\"\r\n\r\n";
    text += "--" + boundary + kCRLF + TextPart(message.Body);
    for (qsizetype i = 0; i < message.AttachmentFiles.size(); ++i) {
        QFile file(message.AttachmentFiles.at(i));
        // Gives up the whole message; since the headers make a finished text non-empty, Send can
        // take an empty result as this failure.
        if (!file.open(QIODevice::ReadOnly)) {
            *missingFile = message.AttachmentFiles.at(i);
            return {};
        }
        const QString name = i < message.AttachmentNames.size() ? message.AttachmentNames.at(i)
                                                                : QFileInfo(file.fileName()).fileName();
        text += "--" + boundary + kCRLF + AttachmentPart(name, file.readAll());
    }
    return text + "--" + boundary + "--\r\n";
}

}  // namespace kvw
