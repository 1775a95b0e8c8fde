/*
 * Turns escaped exceptions and user requests into reports on disk, then hands them to an installed
 * dialog callback. Event dispatch and the terminate handler both go through
 * HandleUnhandledException, which records the exception before ShowExceptionReport writes the
 * files and presents them. Fatal signals take a separate path that writes raw text to a path
 * prepared beforehand, and a later call collects that file. The callbacks and the last exception
 * sit in one mutex-guarded state. The callbacks must be set first: without a presenter no dialog
 * appears, and without a confirmation a user report is not made.
 */
#include "shell/ExceptionReports.h"

#include "foundation/ExceptionRecorder.h"
#include "foundation/ExceptionReportingUtilities.h"
#include "foundation/FileUtilities.h"
#include "foundation/ProgramFolders.h"
#include "foundation/StackTraceText.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QFile>

#include <atomic>
#include <memory>
#include <typeinfo>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace kvw {

namespace {

const QString kApplicationName = QStringLiteral("KVW Retail");

// Every access takes the lock. Callbacks are copied out and run after it is released, because one
// that asked for the last stack trace would otherwise block on this non-recursive mutex.
struct TReportState {
    std::mutex lock;
    TReportDialogPresenter presenter;
    TReportConfirmation confirmation;
    QString lastStackTrace;
    TExceptionInfo lastUnhandled;
};

TReportState& State()
{
    static TReportState state;
    return state;
}

std::atomic<unsigned> gExceptionCount{0};
std::atomic<bool> gTerminateInstalled{false};

// Prepared before any signal: the handler may only use what is already in memory.
char gCrashPath[4096] = {};

// Writes in a loop because write may take only part of the data or be interrupted by a signal.
// Other errors end it silently, since a crash handler has nobody to tell.
void WriteAll(int fd, const char* text, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, text, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        size -= std::size_t(n);
    }
}

// Builds the digits by hand because printf functions are not async-signal-safe. They fill the
// buffer from its end: 11 sets indexes 15 and 14, then two characters are written from index 14.
// Zero still prints one digit, and a negative value prints as 0.
void WriteNumber(int fd, int value)
{
    char digits[16];
    int i = sizeof digits;
    unsigned v = value < 0 ? 0u : unsigned(value);
    do {
        digits[--i] = char('0' + v % 10);
        v /= 10;
    } while (v && i > 0);
    WriteAll(fd, digits + i, sizeof digits - std::size_t(i));
}

extern "C" void CrashSignalHandler(int signalNumber)
{
    // Truncates what an earlier crash left, and only the owner may read the file. If it cannot be
    // opened, the signal is still raised below.
    const int fd = ::open(gCrashPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        static const char heading[] = "Fatal signal ";
        WriteAll(fd, heading, sizeof heading - 1);
        WriteNumber(fd, signalNumber);
        WriteAll(fd, "\n", 1);
        void* frames[64];
        // At most 64 frames are kept. Their symbols go straight to the descriptor, because
        // backtrace_symbols would allocate memory, and the heap may be damaged here.
        const int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }
    // SA_RESETHAND put the default action back: the process ends as the signal says.
    ::raise(signalNumber);
}

void OnTerminate()
{
    QString message = QStringLiteral("Unknown exception");
    // There is no current exception when std::terminate is called directly. An exception not
    // derived from std::exception keeps the default message.
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            message = QString::fromUtf8(e.what());
        } catch (...) {
        }
    } else {
        message = QStringLiteral("std::terminate called without an exception");
    }
    HandleUnhandledException(message);
    // Raises SIGABRT, so when the crash handlers are installed a crash file is written as well as
    // the report.
    std::abort();
}

QString DemangledTypeName(const char* mangled)
{
    int status = 0;
    // The demangler returns memory from malloc, hence std::free as the deleter.
    // "St13runtime_error" becomes "std::runtime_error"; when demangling fails, the mangled name is
    // used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : mangled);
}

TReportDialogPresenter Presenter()
{
    std::lock_guard guard(State().lock);
    return State().presenter;
}

// The preview file is removed as soon as the presenter returns, so the presenter must be finished
// with it by then.
void Present(TDiagnosticsReport& report, const TReportDialogRequest& request)
{
    if (const TReportDialogPresenter presenter = Presenter())
        presenter(report, request);
    QFile::remove(request.previewFileName);
}

// Only the GUI thread may grab the screen; a report from elsewhere goes without a picture.
QByteArray ScreenShotPng()
{
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // An empty array means no picture, and the report goes on without one. The same holds when
    // grabbing or encoding fails below.
    if (!gui || QThread::currentThread() != gui->thread() || !QGuiApplication::primaryScreen())
        return {};
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    QByteArray png;
    QBuffer buffer(&png);
    if (shot.isNull() || !buffer.open(QIODevice::WriteOnly) || !shot.save(&buffer, "PNG"))
        return {};
    return png;
}

void WriteReportFiles(TDiagnosticsReport& report)
{
    // A picture the caller already supplied is kept.
    if (report.screenShot.isEmpty())
        report.screenShot = ScreenShotPng();
    const QString folder = GetErrorLogsFolder();
    SaveReportLog(report, folder);  // first, so that the report's own log travels with it
    // Attachments must be added before the archive is written, as the archive is made from the
    // report as it stands at that point.
    AddReportAttachments(report);
    WriteReportArchive(report, folder);
}

}  // namespace

void SetReportDialogPresenter(TReportDialogPresenter presenter)
{
    std::lock_guard guard(State().lock);
    State().presenter = std::move(presenter);
}

void SetReportConfirmation(TReportConfirmation confirmation)
{
    std::lock_guard guard(State().lock);
    State().confirmation = std::move(confirmation);
}

// Sets the report and archive names itself, replacing any the caller gave.
void ShowExceptionReport(TDiagnosticsReport& report)
{
    report.name = GetExceptionReportFileName();
    report.archiveName = report.name + QStringLiteral(".zip");
    WriteReportFiles(report);
    // Counted only after the files are written, so a failure while writing leaves the count
    // unchanged. User reports are not counted.
    ++gExceptionCount;
    TReportDialogRequest request;
    request.isException = true;
    request.applicationName = kApplicationName;
    request.helpButtonContext = kExceptionReportHelpContext;
    request.previewFileName = GetExceptionReportPreviewFileName();
    request.caption = QStringLiteral("Program Error");
    request.header = QStringLiteral("Oops!  KVW has encountered an unexpected program error");
    request.subHeader = QStringLiteral(
        "You can help us improve KVW by sending a report of this error to Kelvanorix.  Choose from the options "
        "below.");
    Present(report, request);
}

void UserReport()
{
    TReportConfirmation confirmation;
    {
        // Holds the lock just for the copy, so other threads are not blocked while the user thinks
        // about the answer.
        std::lock_guard guard(State().lock);
        confirmation = State().confirmation;
    }
    const QString question =
        QStringLiteral("You have requested that a diagnostics report be sent to Kelvanorix\r\rContinue?");
    // A missing confirmation callback counts as a refusal.
    if (!confirmation || !confirmation(question, kDiagnosticsReportHelpContext))
        return;
    try {
        const QString name = GetDiagnosticsReportFileName();
        const QString message = QStringLiteral("User requested diagnostics report");
        const TExceptionInfo info = FillExceptionInfo(QStringLiteral("UserReport"), message, 0);
        TDiagnosticsReport report =
            NewDiagnosticsReport(name, QStringLiteral("UserReport"), message, ExceptionInfoToText(info));
        WriteReportFiles(report);
        TReportDialogRequest request;
        request.applicationName = kApplicationName;
        request.helpButtonContext = kDiagnosticsReportHelpContext;
        request.previewFileName = GetDiagnosticsReportPreviewFileName();
        request.caption = QStringLiteral("Send Diagnostics Report");
        request.header = QStringLiteral("You are about to send Kelvanorix a diagnostics report.");
        request.subHeader =
            QStringLiteral("This will help us find problems with the KVW program.  Choose from the options below.");
        Present(report, request);
    } catch (const std::exception& e) {
        // A failed user report is recorded rather than reported through ShowExceptionReport, so
        // the failure opens no second dialog.
        RecordException(QStringLiteral("UserReport"), QString::fromUtf8(e.what()));
    }
}

// Lets nothing escape, since it runs inside catch blocks and the terminate handler. Callers learn
// of a failure from the false result.
bool HandleUnhandledException(const QString& message, std::uintptr_t address, const QString& exceptionClass)
{
    try {
        TExceptionInfo info;
        ExceptionInfoFromMadException(message, address, info);
        {
            // Stored before the report is built, so the trace and the exception stay available
            // even when writing or showing the report fails.
            std::lock_guard guard(State().lock);
            State().lastStackTrace = CurrentStackTraceText(1);
            State().lastUnhandled = info;
        }
        // The name stays empty here because ShowExceptionReport assigns it.
        TDiagnosticsReport report =
            NewDiagnosticsReport(QString(), message, message, ExceptionInfoToText(info));
        report.address = address;
        report.exceptionClass = exceptionClass;
        ShowExceptionReport(report);
        return true;
    } catch (...) {
        return false;
    }
}

unsigned ExceptionReportCount()
{
    return gExceptionCount.load();
}

QString LastStackTrace()
{
    std::lock_guard guard(State().lock);
    return State().lastStackTrace;
}

TExceptionInfo LastUnhandledExceptionInfo()
{
    std::lock_guard guard(State().lock);
    return State().lastUnhandled;
}

bool TExceptionReportingApplication::notify(QObject* receiver, QEvent* event)
{
    // Qt cannot unwind through its event loop: the exception ends here as a report.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        // typeid on the reference gives the thrown object's actual class, not std::exception. If
        // the report fails, the original exception is rethrown.
        if (!HandleUnhandledException(QString::fromUtf8(e.what()), 0, DemangledTypeName(typeid(e).name())))
            throw;
    } catch (...) {
        if (!HandleUnhandledException(QStringLiteral("Unknown exception")))
            throw;
    }
    // After a reported exception the event counts as not handled.
    return false;
}

void InstallTerminateHandler()
{
    std::set_terminate(OnTerminate);
    gTerminateInstalled = true;
}

// Installing and collecting both take the path from here, so they must be given the same folder to
// meet on one file.
QString CrashFileName(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("KVW Crash.txt"));
}

bool InstallCrashSignalHandlers(const QString& folder)
{
    ForcePrivateDirectories(folder);
    const QByteArray path = QFile::encodeName(CrashFileName(folder));
    // The largest path that fits is 4095 bytes plus the terminating zero. A longer one returns
    // before any handler is installed.
    if (path.size() >= qsizetype(sizeof gCrashPath))
        return false;
    // Must come before sigaction, since a signal may arrive as soon as the first handler is in
    // place. The extra byte copies the terminating zero.
    std::memcpy(gCrashPath, path.constData(), std::size_t(path.size()) + 1);
    void* warmUp[1];
    ::backtrace(warmUp, 1);  // loads libgcc now: the handler must not allocate
    struct sigaction action {};
    action.sa_handler = CrashSignalHandler;
    sigemptyset(&action.sa_mask);
    // SA_NODEFER leaves the signal unblocked inside the handler, so its final raise takes effect
    // at once, with the default action that SA_RESETHAND restored.
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    bool ok = true;
    // The call stands before "&& ok", so the remaining signals are still tried after one fails.
    for (const int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        ok = ::sigaction(signalNumber, &action, nullptr) == 0 && ok;
    return ok;
}

QString TakePendingCrashReport(const QString& folder)
{
    QFile file(CrashFileName(folder));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    // Removing the file makes sure that one crash is collected only once.
    file.remove();
    return text;
}

bool ExceptionHandlerInstalled()
{
    return gTerminateInstalled.load() && gCrashPath[0] != '\0';
}

}  // namespace kvw
