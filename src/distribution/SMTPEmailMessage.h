#pragma once

// The MIME text of one queued e-mail. Header values come partly from templates filled with texts
// of data files, so line breaks are removed from them and non-ASCII text is encoded-word encoded.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kvw {

struct TSMTPEmailMessage {
    QString FromName;
    QString FromAddress;
    QStringList Recipients;       // addresses
    QString Subject;
    QString Body;
    QStringList AttachmentFiles;  // the private copies
    QStringList AttachmentNames;  // the names shown in the message, same order
};

// True for a plain mailbox address: one "@", no blanks, controls, angle brackets or quotes.
bool IsValidMailAddress(const QString& address);

// A header value on one line: CR and LF become blanks; non-ASCII text becomes RFC 2047 words.
QByteArray EncodeHeaderText(const QString& text);
// "Name" <address>, or the bare address when the name is blank.
QByteArray EncodeMailbox(const QString& name, const QString& address);

// The whole message. On a missing or unreadable attachment it returns an empty array and sets
// `missingFile` to that copy's path.
QByteArray BuildSMTPMessageText(const TSMTPEmailMessage& message, const QDateTime& date,
                                QString* missingFile);

}  // namespace kvw
