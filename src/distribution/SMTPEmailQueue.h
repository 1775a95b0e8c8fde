#pragma once

// Queueing e-mails the program sends itself, the once-a-second scheduler that starts at most one
// sending thread, and the completion handler that records each attempt. GUI thread only, apart
// from the four status texts, which the sending thread writes.

#include "distribution/QueuedJobs.h"
#include "distribution/ThreadedSMTPEmail.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>

namespace kvw {

// A text written by one thread and read by another.
class TThreadSafeText {
public:
    QString Get() const;
    void Set(const QString& text);

private:
    mutable std::mutex FLock;
    QString FText;
};

TThreadSafeText& SMTPJobStatus();
TThreadSafeText& SMTPJobStateStatus();
TThreadSafeText& SMTPThreadProgressStatus();
TThreadSafeText& SMTPProtocolStatus();

// Set by the start-up switch "DebugEmail": sending threads then write the protocol log.
bool& EmailDebugLogEnabled();

TEmailSecurity StrToEmailSecurity(const QString& text);
QString EmailSecurityToStr(TEmailSecurity security);

bool SMTPOptionsSet();
QString GetSMTPHost();
int GetSMTPPort();
QString GetSMTPUserName();
QString GetSMTPPassword();
QString GetSMTPAlternativeUserName();
QString GetSMTPAlternativePassword();
TEmailSecurity GetSMTPSecurity();
bool GetSMTPAuthentication();
QString GetSMTPFromName();
QString GetSMTPFromAddress();

bool QueueSMTPEmailJob(const QString& name, const QString& fromName, const QString& fromAddress,
                       const QString& recipients, const QString& subject, const QString& body,
                       const QString& attachments);
bool QueueNumberedSMTPEmailJob(const QString& fromName, const QString& fromAddress, const QString& recipients,
                               const QString& subject, const QString& body, const QString& attachments);
bool QueueSMTPEmail(const QString& fromName, const QString& fromAddress, const QString& recipients,
                    const QString& subject, const QString& body, const QString& attachments, QString& message);
bool QueueSMTPEmailWithAttachments(const QString& fromName, const QString& fromAddress,
                                   const QString& recipients, const QString& subject, const QString& body,
                                   const QString& attachments, QString& message);
bool QueueSMTPEmailWithoutAttachments(const QString& fromName, const QString& fromAddress,
                                      const QString& recipients, const QString& subject, const QString& body,
                                      QString& message);

// The connection the next thread gets, from the settings.
TSMTPEmailConnection CurrentSMTPEmailConnection();

void ProcessSMTPEmailQueue();
void SMTPEmailJobCompleted(const TSMTPEmailThreadOutcome& outcome);

// The job being sent and its thread, or none.
std::shared_ptr<TQueuedSMTPEmailJob> CurrentSMTPEmailJob();
// A job is with a thread whose result has not been recorded yet.
bool SMTPEmailThreadRunning();
// Shutdown: asks the running thread to stop and waits at most `milliseconds`; its completion is
// then dropped, so the job is never touched after the queues are gone.
bool StopSMTPEmailThread(int milliseconds);

}  // namespace kvw
