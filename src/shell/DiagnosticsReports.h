#pragma once

// The report files behind the "Program Error" and diagnostics dialogs: the report log in the
// error-logs folder, the attachments and the one archive that carries text, screen shot and files.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace kvw {

enum class TReportAttachmentKind {
    Plain,
    SettingsFile,  // secrets are masked in the copy that is sent
    ProtocolLog,   // SMTP log: authentication payloads are masked
};

struct TReportAttachment {
    QString fileName;  // full path
    QString sendAs;    // the name inside the archive
    QString archive;   // the archive it goes into
    TReportAttachmentKind kind = TReportAttachmentKind::Plain;
};

struct TDiagnosticsReport {
    QString name;           // "KVW Exception Report yyyy-mm-dd hh-nn-ss", no folder or extension
    QString archiveName;    // name + ".zip"
    QString exceptionText;  // "UserReport" for a user report
    QString message;
    QString exceptionClass;          // the exception's type name when known
    std::uintptr_t address = 0;      // where it was raised, when known
    QString text;           // the report text
    QByteArray screenShot;  // PNG; empty when none was taken
    std::vector<TReportAttachment> attachments;
};

TDiagnosticsReport NewDiagnosticsReport(const QString& name, const QString& exceptionText, const QString& message,
                                        const QString& text);

void AttachFileToReport(TDiagnosticsReport& report, const QString& archive, const QString& fileName,
                        const QString& sendAs, TReportAttachmentKind kind = TReportAttachmentKind::Plain);
// Each file of the folder matching the mask, under its own name, sorted by name.
void AttachFilesToReport(TDiagnosticsReport& report, const QString& archive, const QString& folder,
                         const QString& mask);
// The settings files, the e-mail protocol log and the start-up, installation and report logs.
void AddReportAttachments(TDiagnosticsReport& report);

// The report as a text file: the report's fields are kept apart by bare CRs, which Linux viewers
// run together on one line, so every line ends in LF, the last one too.
QString ReportFileText(const QString& text);
// A name chosen without an extension gets ".txt", so the desktop opens the saved report as text;
// a folder's name stays as it is, so that the save fails instead of writing beside it.
QString ReportTextFileName(const QString& fileName);

// Writes the report text to <folder>/<name>.log; false when the file cannot be written.
bool SaveReportLog(const TDiagnosticsReport& report, const QString& folder);
// Writes <folder>/<archiveName>: "<name>.txt", "Screen Shot.png" when taken, then the attachments
// that can be read. False when the archive cannot be written.
bool WriteReportArchive(const TDiagnosticsReport& report, const QString& folder);

// The copy of a settings file that may leave the machine: values of passwords, keys, salts
// and pass phrases become "***".
QString RedactSettingsText(const QString& text);
// The copy of the SMTP protocol log that may leave the machine: authentication payloads masked.
QString RedactProtocolLogText(const QString& text);

// "Additional details: " and the user's text, or "None" for the placeholder or blanks; CR LF after.
QString GetAdditionalDetailsText(const QString& memoText, bool placeholderShown);

// The text "Show Report" puts into the preview file.
QString ShowReportText(const TDiagnosticsReport& report, const QString& mailAddress, const QString& details);

}  // namespace kvw
