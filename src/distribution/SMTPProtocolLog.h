#pragma once

// The e-mail protocol log written on the sending thread: one time-stamped line per protocol
// line. Credentials never reach it: AUTH arguments, the server's challenges and the answers to
// them are replaced by "****".

#include <QFile>
#include <QString>

namespace kvw {

class TSMTPProtocolLog {
public:
    explicit TSMTPProtocolLog(const QString& fileName);  // empty: nothing is written

    void Received(const QString& line);
    void Sent(const QString& line);
    void Text(const QString& line);

    // The forms written, for callers that show protocol lines elsewhere.
    static QString RedactedSent(const QString& line, bool answeringChallenge);
    static QString RedactedReceived(const QString& line);

private:
    void Write(const QString& prefix, const QString& line);

    QFile FFile;
    bool FChallengePending = false;
};

}  // namespace kvw
