/*
 * Hands files and web addresses to xdg-open and turns its outcome into a signal and, on failure, a
 * message. After Install, QDesktopServices::openUrl leads to Open, which starts one process for
 * each call and returns without waiting. The process's signals then end in Finished(true), or in
 * Fail, which shows the text and emits Finished(false). An empty reason means throughout that
 * xdg-open could not be started, so a run that did start must always bring a reason of some kind.
 */
#include "shell/DesktopOpener.h"

#include "foundation/KVWTranslationRoutines.h"
#include "foundation/kwmessage.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace kvw {

namespace {

constexpr int kOpenFailedHelpContext = 0;
// Only the end of what xdg-open (or a viewer it ran in the foreground) writes is kept; its last line
// is told.
constexpr qsizetype kKeptErrorOutput = 2048;

// Gives the phrase that the messages below put after "Install" or "and", so it starts in lower
// case and has no full stop. The suffix is compared in lower case: "Report.PDF" leads to the PDF
// viewer, and a file without a known suffix to the general phrase.
QString ViewerToInstall(const QUrl& url)
{
    if (!url.isLocalFile())
        return Translate(QStringLiteral("a web browser (for example the package firefox-esr or chromium)"));
    const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
    if (suffix == QStringLiteral("pdf"))
        return Translate(QStringLiteral("a PDF viewer (for example the package evince or okular)"));
    if (suffix == QStringLiteral("xls") || suffix == QStringLiteral("xlsx") || suffix == QStringLiteral("csv") ||
        suffix == QStringLiteral("ods"))
        return Translate(QStringLiteral("a spreadsheet program (for example the package libreoffice-calc)"));
    if (suffix == QStringLiteral("html") || suffix == QStringLiteral("htm"))
        return Translate(QStringLiteral("a web browser (for example the package firefox-esr or chromium)"));
    return Translate(QStringLiteral("a program that opens this type of file"));
}

QString ShownName(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

} // namespace

// Two questions choose among four messages: whether the local file exists, and whether there is a
// reason. Without a reason the advice is to install xdg-utils as well as a viewer; with one,
// xdg-open ran and only the viewer is advised.
QString DesktopOpenFailureText(const QUrl& url, const QString& reason)
{
    // A file of the program's own making is whole; only the viewer is missing.
    if (url.isLocalFile() && QFileInfo::exists(url.toLocalFile())) {
        if (reason.isEmpty())
            return TranslateFormat(QStringLiteral("\"%s\" is ready, but xdg-open, which opens files with the desktop's "
                                                  "programs, is missing to show it.\r\rInstall the package xdg-utils "
                                                  "and %s."),
                                   {ShownName(url), ViewerToInstall(url)});
        return TranslateFormat(QStringLiteral("\"%s\" is ready, but no program on this computer opened it to show "
                                              "it.\r(%s)\r\rInstall %s, or choose the program for this type of file "
                                              "in the desktop's settings."),
                               {ShownName(url), reason, ViewerToInstall(url)});
    }
    if (reason.isEmpty())
        return TranslateFormat(QStringLiteral("Unable to open \"%s\": xdg-open, which opens files with the desktop's "
                                              "programs, is missing.\r\rInstall the package xdg-utils and %s."),
                               {ShownName(url), ViewerToInstall(url)});
    return TranslateFormat(QStringLiteral("Unable to open \"%s\": no program on this computer opened it.\r(%s)\r\r"
                                          "Install %s, or choose the program for this type of file in the "
                                          "desktop's settings."),
                           {ShownName(url), reason, ViewerToInstall(url)});
}

TDesktopOpener::TDesktopOpener(QString program, QObject* parent) : QObject(parent), FProgram(std::move(program)) {}

// Gives the schemes back, so openUrl goes its usual way again. The list is empty when Install was
// never called, and then nothing is unset.
TDesktopOpener::~TDesktopOpener()
{
    for (const QString& scheme : FSchemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void TDesktopOpener::Install()
{
    FSchemes = {QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")};
    // Qt calls the handler by its name, so Open must stay a slot of that name taking a QUrl; the
    // compiler would not notice a renaming.
    for (const QString& scheme : FSchemes)
        QDesktopServices::setUrlHandler(scheme, this, "Open");
}

void TDesktopOpener::Open(const QUrl& url)
{
    // A name with a slash is used as a path; a bare one such as "xdg-open" is searched for in
    // PATH, at each call, so a program installed meanwhile is found.
    const QString program =
        FProgram.contains(QLatin1Char('/')) ? FProgram : QStandardPaths::findExecutable(FProgram);
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        // This failure is told before Open returns, so whoever waits for Finished must connect
        // before calling.
        Fail(url, {});
        return;
    }
    // A local file goes as its path, unless it names a section of a page.
    const QString target = url.isLocalFile() && !url.hasFragment() ? url.toLocalFile() : url.toString();
    // Each call has its own process, so several opens can run side by side. As a child of the
    // opener it is destroyed with it if still running.
    auto* process = new QProcess(this);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    // Shared by the two handlers below, which run after Open has returned and its locals are gone.
    auto errors = std::make_shared<QByteArray>();
    // Drained as it comes: a viewer run in the foreground must never block on a full pipe.
    connect(process, &QProcess::readyReadStandardError, process, [process, errors] {
        errors->append(process->readAllStandardError());
        // Drops the oldest bytes: with 2000 kept and 100 new ones, the first 52 go.
        if (errors->size() > kKeptErrorOutput)
            errors->remove(0, errors->size() - kKeptErrorOutput);
    });
    connect(process, &QProcess::errorOccurred, this, [this, process, url](QProcess::ProcessError error) {
        // Only a failed start is handled here, because finished never follows it. A crash raises
        // both signals and is left to the handler below, or the user would be told twice.
        if (error != QProcess::FailedToStart)
            return;
        // Deleted later, as the process is still emitting the signal that led here.
        process->deleteLater();
        Fail(url, {});
    });
    connect(process, &QProcess::finished, this, [this, process, url, errors](int exitCode, QProcess::ExitStatus status) {
        process->deleteLater();
        errors->append(process->readAllStandardError());
        // The status is tested as well, since the exit code means nothing after a crash.
        if (status == QProcess::NormalExit && exitCode == 0) {
            Q_EMIT Finished(true);
            return;
        }
        // The last line gives the outcome; the lines before it name each program tried on the way.
        QString reason = QString::fromLocal8Bit(*errors).trimmed().section(QLatin1Char('\n'), -1).trimmed();
        // A silent failure still needs a reason, as an empty one would be told as a missing
        // xdg-open. Code 3 gives "xdg-open ended with code 3".
        if (reason.isEmpty())
            reason = QStringLiteral("xdg-open ended with code %1").arg(exitCode);
        Fail(url, reason);
    });
    // Started only once the handlers are connected, so that no early signal is lost. The target is
    // one list entry, so spaces in a path do not split it.
    process->start(program, {target});
}

// Makes the same test for the file as DesktopOpenFailureText, so that "is ready" comes as
// information and "Unable to open" as an error. Change the two together.
void TDesktopOpener::Fail(const QUrl& url, const QString& reason)
{
    // A missing viewer for a file that is there is no failure of the program's work.
    if (url.isLocalFile() && QFileInfo::exists(url.toLocalFile()))
        ShowMessageForm(DesktopOpenFailureText(url, reason), TMsgDlgType::mtInformation, Buttons({mbOK}),
                        kOpenFailedHelpContext);
    else
        ShowErrorDialog(DesktopOpenFailureText(url, reason), kOpenFailedHelpContext);
    Q_EMIT Finished(false);
}

} // namespace kvw
