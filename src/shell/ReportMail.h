#pragma once

// The mail that carries a report archive to the maker: its ID, subject and body. The sending
// itself belongs to the distribution layer, which installs a sender.

#include "shell/DiagnosticsReports.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace kvw {

// Where reports go and who sends them; a setting whose default is chosen here, once.
struct TReportMailOptions {
    QString DiagnosticsAddress = QStringLiteral("diagnostics@kelvanorix.com");
    QString SenderName = QStringLiteral("Kelvanorix Diagnostics");
};
TReportMailOptions& ReportMailOptions();

// What the mail's ID and body say of the machine; gathered at send time.
struct TReportMailFacts {
    QString applicationName;
    QString version;         // padded
    QString operatingSystem;
    QString exeDate;         // "dd-mm-yyyy hh:nn:ss"
    QString currentDate;
    QString language;
    QString domain;
    QString computer;
    QString user;
};
TReportMailFacts CurrentReportMailFacts(const QString& applicationName);

struct TReportMail {
    QString senderName;
    QString senderAddress;
    QString recipient;
    QString subject;
    QString body;         // CR LF line ends
    QString reportText;   // "Mail recipient" and the additional details before the report
    QString archiveFile;  // full path of the report archive
};

QString ReportMailID(const TReportMailFacts& facts, const TDiagnosticsReport& report);
TReportMail BuildReportMail(const TDiagnosticsReport& report, bool isException, const TReportMailFacts& facts,
                            const QString& details, const QString& archiveFolder);

// False with an error text when the mail could not be sent.
using TReportMailSender = std::function<bool(const TReportMail& mail, QString& error)>;
void SetReportMailSender(TReportMailSender sender);
bool SendReportMail(const TReportMail& mail, QString& error);

}  // namespace kvw
