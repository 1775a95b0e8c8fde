/*
 * Turns a diagnostics report into a mail and passes it to whatever sender was registered.
 * CurrentReportMailFacts reads the program, system and user details, and BuildReportMail combines
 * them with the report without sending or writing anything. The options and the sender are single
 * objects shared by the whole process: the options must be filled before a mail is built, and a
 * sender set before one is sent.
 */
#include "shell/ReportMail.h"

#include "foundation/DateTimeValue.h"
#include "foundation/ExceptionReportingUtilities.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KV6VersionReporting.h"
#include "foundation/ProgramFolders.h"
#include "foundation/StackTraceText.h"
#include "foundation/VersionUtilities.h"
#include "foundation/WindowsUtilities.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <unistd.h>

namespace kvw {

namespace {

const QString kStampPattern = QStringLiteral("dd-mm-yyyy hh:nn:ss");

TReportMailSender& Sender()
{
    // Created at the first call, so it can be used during start-up whatever the order of other
    // statics. It begins empty, which SendReportMail tests for.
    static TReportMailSender sender;
    return sender;
}

QString DomainName()
{
    // Zero-filled and passed as one byte shorter, so the name is terminated even when it is cut to
    // fit.
    char name[256] = {};
    if (::getdomainname(name, sizeof name - 1) != 0)
        return {};
    const QString domain = QString::fromLocal8Bit(name);
    // Linux gives "(none)" when no domain name is set; the mail then shows an empty workgroup.
    return domain == QStringLiteral("(none)") ? QString() : domain;
}

}  // namespace

TReportMailOptions& ReportMailOptions()
{
    // Returned by reference: what a caller changes holds for each mail built afterwards.
    static TReportMailOptions options;
    return options;
}

TReportMailFacts CurrentReportMailFacts(const QString& applicationName)
{
    const auto settings = CurrentFormatSettings();
    TReportMailFacts facts;
    facts.applicationName = applicationName;
    facts.version = ProgramVersionPaddedText();
    facts.operatingSystem = OperatingSystemText();
    facts.exeDate = FormatDateTimePattern(
        kStampPattern, QDateTimeToDateTime(QFileInfo(GetExeFileName()).lastModified()), *settings);
    facts.currentDate = FormatDateTimePattern(kStampPattern, QDateTimeToDateTime(QDateTime::currentDateTime()),
                                              *settings);
    facts.language = QLocale::languageToString(QLocale::system().language());
    facts.domain = DomainName();
    facts.computer = GetLocalComputerName();
    facts.user = GetLoggedOnUserName();
    return facts;
}

QString ReportMailID(const TReportMailFacts& facts, const TDiagnosticsReport& report)
{
    // An empty part still keeps its separator, so without a domain two spaces stand between the
    // address and the computer name.
    return QStringList{facts.applicationName, facts.version, facts.operatingSystem, report.message,
                       CodeAddressText(report.address), facts.domain, facts.computer, facts.user}
        .join(u' ');
}

TReportMail BuildReportMail(const TDiagnosticsReport& report, bool isException, const TReportMailFacts& facts,
                            const QString& details, const QString& archiveFolder)
{
    // Supplies the unit, routine and line for the body below; the report itself is asked only for
    // its texts, class and address.
    const TExceptionInfo info = FillExceptionInfo(report.exceptionText, report.message, report.address);
    const QString id = ReportMailID(facts, report);
    TReportMail mail;
    mail.senderName = ReportMailOptions().SenderName;
    // Sender and recipient are the same address, so the mail needs none of the user's own.
    mail.senderAddress = ReportMailOptions().DiagnosticsAddress;
    mail.recipient = ReportMailOptions().DiagnosticsAddress;
    // The attached text opens with the recipient, then come the caller's details, then the report.
    mail.reportText = QStringLiteral("Mail recipient    : ") + mail.recipient + QStringLiteral("\r\n") + details +
                      QStringLiteral("\r\n") + report.text;
    // Only an exception carries the ID in its subject; the body lists it in both cases.
    mail.subject = isException ? QStringLiteral("Kelvanorix Exception Report %1").arg(id)
                               : QStringLiteral("Kelvanorix Diagnostics Report");
    mail.body = isException ? QStringLiteral("Kelvanorix exception report attached.\r\n\r\n")
                            : QStringLiteral("Kelvanorix diagnostics report attached.\r\n\r\n");
    const QStringList lines = {
        QStringLiteral("ID: ") + id,
        QStringLiteral("Application: ") + facts.applicationName,
        QStringLiteral("Program Version: ") + facts.version,
        QStringLiteral("Program Date: ") + facts.exeDate,
        QStringLiteral("Current Date: ") + facts.currentDate,
        QStringLiteral("Platform: ") + facts.operatingSystem,
        QStringLiteral("Language: ") + facts.language,
        QStringLiteral("Exception class: ") + report.exceptionClass,
        QStringLiteral("Exception: ") + report.message,
        QStringLiteral("Address: ") + CodeAddressText(report.address),
        QStringLiteral("Unit: ") + info.unitName,
        QStringLiteral("Routine: ") + info.routineName,
        QStringLiteral("Line: ") + QString::number(info.lineNumber),
        QStringLiteral("Workgroup: ") + facts.domain,
        QStringLiteral("Computer: ") + facts.computer,
        QStringLiteral("Username: ") + facts.user,
    };
    mail.body += lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // Just the path is put together here; the archive itself is not created or looked for.
    mail.archiveFile = QDir(archiveFolder).filePath(report.archiveName);
    return mail;
}

void SetReportMailSender(TReportMailSender sender)
{
    // Replaces the sender set before; an empty function leaves the program without one.
    Sender() = std::move(sender);
}

bool SendReportMail(const TReportMail& mail, QString& error)
{
    // Calling an empty std::function would throw, so a missing sender is reported as an ordinary
    // failure with its text in error.
    if (!Sender()) {
        error = QStringLiteral("No mail sender is available");
        return false;
    }
    // From here the sender decides both the result and what error holds.
    return Sender()(mail, error);
}

}  // namespace kvw
