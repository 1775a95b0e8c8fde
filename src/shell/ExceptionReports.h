#pragma once

// The program's handling of unhandled exceptions and crashes: exceptions escaping an event
// handler or reaching std::terminate become an exception report; fatal signals leave a small
// crash file that the next start turns into one.

#include "foundation/ExceptionReportingUtilities.h"
#include "shell/DiagnosticsReports.h"

#include <QApplication>

#include <cstdint>
#include <functional>

namespace kvw {

inline constexpr int kReportErrorHelpContext = 1356;
inline constexpr int kExceptionReportHelpContext = 1354;
inline constexpr int kDiagnosticsReportHelpContext = 1355;

// What the dialog needs to show a report; the shell installs the real dialog, tests a fake.
struct TReportDialogRequest {
    bool isException = false;
    QString applicationName;  // "KVW Retail"
    int errorHelpContext = kReportErrorHelpContext;
    int helpButtonContext = 0;
    QString previewFileName;
    QString subHeader;
    QString header;
    QString caption;
};
using TReportDialogPresenter = std::function<void(TDiagnosticsReport&, const TReportDialogRequest&)>;
void SetReportDialogPresenter(TReportDialogPresenter presenter);

// Asks the user's Yes/No before a user report; the shell installs the verify dialog.
using TReportConfirmation = std::function<bool(const QString& text, int helpContext)>;
void SetReportConfirmation(TReportConfirmation confirmation);

// Writes the report log and archive, then shows the "Program Error" dialog.
void ShowExceptionReport(TDiagnosticsReport& report);
// The diagnostics report the user asks for; nothing is written when the user declines.
void UserReport();

// Records the exception as the program-wide record, keeps the stack trace and shows the report.
// False when the report itself failed (the caller then falls back to the plain terminate path).
bool HandleUnhandledException(const QString& message, std::uintptr_t address = 0,
                              const QString& exceptionClass = {});

unsigned ExceptionReportCount();
QString LastStackTrace();
// The last exception that reached the report, as the options dialog's Diagnostics page shows it
// (an empty exception text when none did).
TExceptionInfo LastUnhandledExceptionInfo();

// The QApplication whose event dispatch turns an escaping exception into an exception report.
class TExceptionReportingApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

// std::set_terminate: an exception report, then abort.
void InstallTerminateHandler();

// SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT write "<folder>/KVW Crash.txt" (signal number and
// the raw stack) and then end the process as the signal would.
bool InstallCrashSignalHandlers(const QString& folder);
QString CrashFileName(const QString& folder);
// The crash file a previous run left, as report text; the file is removed. Empty when none.
QString TakePendingCrashReport(const QString& folder);

// The crash handling is in place (the start-up check warns otherwise).
bool ExceptionHandlerInstalled();

}  // namespace kvw
