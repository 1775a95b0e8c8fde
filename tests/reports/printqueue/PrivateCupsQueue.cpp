/*
 * Runs a throwaway CUPS scheduler as a child process and hands the PDF files its one queue prints
 * to the test. Construction does all the work: it checks for the tools, writes the configuration
 * into a temporary folder, launches cupsd, waits until it answers, then adds the queue and makes
 * it the default. A failed step leaves its reason in unavailable_ instead of throwing, so callers
 * look at Unavailable() before they print. Once printing is done, TakePrintedFile polls the same
 * scheduler and moves the result out. Start, the polling and the destructor share folder_,
 * scheduler_ and instance_, the last of which ties the device address to the settings file.
 */
#include "PrivateCupsQueue.h"

#include "support/Deadline.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace kvw::test {

namespace {

// Passed as the search path to findExecutable, which then looks in these folders alone and ignores
// PATH, so the administrator's tools are found even where PATH lacks the sbin folders.
const QStringList kToolFolders{QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                               QStringLiteral("/sbin"), QStringLiteral("/bin")};
const QString kBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
const QString kModel = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
// cups-pdf reads a queue's own settings only here, from cups-pdf-<name>.conf for a device
// cups-pdf:/<name>. The scheduler is given a folder of its own mounted there, seen by it and its
// backends alone; where no private mount can be made, the one file is made beside the machine's.
const QString kCupsPdfConfigFolder = QStringLiteral("/etc/cups");

bool WriteText(const QString& fileName, const QString& text)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(text.toUtf8()) == text.toUtf8().size();
}

// A final newline counts as one more, empty line: of "a\nb\nc\n" the last 2 are "c" and "". A file
// with fewer lines comes back whole, and one that cannot be opened gives an empty string.
QString Tail(const QString& fileName, int lines)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList all = QString::fromUtf8(file.readAll()).split(u'\n');
    return all.mid(std::max<qsizetype>(0, all.size() - lines)).join(u'\n');
}

// True when this process may start a program in a mount namespace of its own.
bool PrivateMountsAvailable()
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"), kToolFolders);
    if (unshare.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("mount"), kToolFolders).isEmpty())
        return false;
    QProcess probe;
    // Having the tool does not mean having the right to use it, as in many containers, so a
    // namespace is really made around a command that does nothing. A failed start, a timeout, a
    // crash and a nonzero exit all count as no.
    probe.start(unshare, {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                          QStringLiteral("true")});
    return probe.waitForFinished(20000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

} // namespace

TPrivateCupsQueue::TPrivateCupsQueue(const QString& printer)
    : printer_(printer)
{
    // The temporary folder's own random name keeps two runs apart even where process ids repeat
    // (two checkouts in two containers sharing the machine's folder).
    instance_ = QStringLiteral("kvwtest%1%2").arg(::getpid()).arg(QFileInfo(folder_.path()).fileName().right(6));
    // Start can fail after the process was launched, for instance when lpadmin refuses the queue;
    // nothing could use that scheduler, so it is ended here at once.
    if (!Start()) {
        if (scheduler_.state() != QProcess::NotRunning) {
            scheduler_.kill();
            scheduler_.waitForFinished(10000);
        }
    }
}

TPrivateCupsQueue::~TPrivateCupsQueue()
{
    // The scheduler has to be gone before the members are destroyed, because folder_ then deletes
    // the spool and the logs it writes to.
    if (scheduler_.state() != QProcess::NotRunning) {
        scheduler_.terminate();
        if (!scheduler_.waitForFinished(20000)) {
            scheduler_.kill();
            scheduler_.waitForFinished(10000);
        }
    }
    // Set only after this object itself created the file, so a file that was already there is
    // never deleted.
    if (!instanceConf_.isEmpty())
        QFile::remove(instanceConf_);
    qunsetenv("CUPS_SERVER");
}

// Returns false so that Start can record the reason and leave in one statement.
bool TPrivateCupsQueue::Fail(const QString& reason)
{
    unavailable_ = reason;
    return false;
}

// Runs one CUPS client tool against the private socket and returns its output and error text
// together. The exit code is -1 when the tool did not start, crashed or ran past the minute, so 0
// always means a normal end.
QString TPrivateCupsQueue::Lp(const QString& program, const QStringList& arguments, int* exitCode) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Their answers are read, so in the language they are read in.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    // The server option goes ahead of the caller's arguments because lpstat acts on its options in
    // turn. Naming the socket here also lets Start use the tools before CUPS_SERVER is set.
    process.start(QStandardPaths::findExecutable(program, kToolFolders),
                  QStringList{QStringLiteral("-h"), Path(QStringLiteral("cups.sock"))} + arguments);
    const bool finished = process.waitForFinished(60000);
    if (exitCode)
        *exitCode = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAll());
}

bool TPrivateCupsQueue::Start()
{
    // The cups-pdf backend refuses to run as anyone else (its mode is 0700 root).
    if (::geteuid() != 0)
        return Fail(QStringLiteral("the cups-pdf backend runs only as root"));
    for (const char* tool : {"cupsd", "lpadmin", "lpstat", "gs"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool), kToolFolders).isEmpty())
            return Fail(
                QStringLiteral("%1 is not installed (cups-daemon, cups-client, printer-driver-cups-pdf)")
                    .arg(QString::fromLatin1(tool)));
    for (const QString& file : {kBackend, kModel})
        if (!QFileInfo::exists(file))
            return Fail(QStringLiteral("%1 is missing (printer-driver-cups-pdf)").arg(file));
    if (!folder_.isValid())
        return Fail(QStringLiteral("no temporary folder"));

    // Filters run as the scheduler's own user, which has to reach the spool and the temporary files.
    QFile::setPermissions(folder_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                              QFile::ExeOther);
    for (const char* sub : {"root", "spool", "tmp", "cache", "state", "log", "out", "cups-pdf-spool"})
        QDir(folder_.path()).mkpath(QString::fromLatin1(sub));
    // Where the filters copy the document; like /tmp, open to all.
    if (::chmod(Path(QStringLiteral("tmp")).toLocal8Bit().constData(), 01777) != 0)
        return Fail(QStringLiteral("cannot open the scheduler's temporary folder to its filters"));
    // Moves the places cupsd would otherwise take from the machine into the folder. The arg call
    // with several strings replaces all markers in one pass, so a percent sign inside a path is
    // not taken for a marker.
    const QString files =
        QStringLiteral("ServerRoot %1\nRequestRoot %2\nTempDir %3\nCacheDir %4\nStateDir %5\n"
                       "ErrorLog %6/error_log\nAccessLog %6/access_log\nPageLog %6/page_log\n"
                       "Printcap %7\nFileDevice No\nSandboxing Relaxed\nSystemGroup root\n")
            .arg(Path(QStringLiteral("root")), Path(QStringLiteral("spool")), Path(QStringLiteral("tmp")),
                 Path(QStringLiteral("cache")), Path(QStringLiteral("state")), Path(QStringLiteral("log")),
                 Path(QStringLiteral("printcap")));
    // Only this process reaches the socket; nobody is asked for a password.
    const QString daemon =
        QStringLiteral("Listen %1\nLogLevel info\nBrowsing No\nWebInterface No\n"
                       "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n"
                       "</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                       "    Allow all\n  </Limit>\n</Policy>\n")
            .arg(Path(QStringLiteral("cups.sock")));
    const QString cupsPdf = QStringLiteral("Out %1\nSpool %2\nLog %3\nLogType 3\nGrp root\n")
                                .arg(Path(QStringLiteral("out")), Path(QStringLiteral("cups-pdf-spool")),
                                     Path(QStringLiteral("log")));
    if (!WriteText(Path(QStringLiteral("cups-files.conf")), files) ||
        !WriteText(Path(QStringLiteral("cupsd.conf")), daemon))
        return Fail(QStringLiteral("cannot write the scheduler's configuration"));
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), kToolFolders);
    // With -f cupsd stays in the foreground and remains the child that scheduler_ watches and
    // stops; a daemon that detached would look like one that had ended.
    const QStringList daemonArguments{QStringLiteral("-f"), QStringLiteral("-c"), Path(QStringLiteral("cupsd.conf")),
                                      QStringLiteral("-s"), Path(QStringLiteral("cups-files.conf"))};
    scheduler_.setProcessChannelMode(QProcess::MergedChannels);
    if (PrivateMountsAvailable()) {
        // The queue's settings in the test's folder, mounted over the machine's for the scheduler
        // alone: nothing of the machine's is written, and the mount ends with the scheduler.
        const QString own = Path(QStringLiteral("cups-pdf-config"));
        if (!QDir().mkpath(own) || !WriteText(own + QStringLiteral("/cups-pdf-%1.conf").arg(instance_), cupsPdf))
            return Fail(QStringLiteral("cannot write the queue's settings"));
        // The shell takes "private-cupsd" as $0, the test's folder as $1 and the machine's as $2;
        // after shift 2 the rest is cupsd with its arguments. Since unshare and the shell each
        // replace themselves with the next program, the process id stays the same and terminate()
        // reaches cupsd itself.
        scheduler_.start(QStandardPaths::findExecutable(QStringLiteral("unshare"), kToolFolders),
                         QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                                     QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                                     QStringLiteral("mount --bind \"$1\" \"$2\" && shift 2 && exec \"$@\""),
                                     QStringLiteral("private-cupsd"), own, kCupsPdfConfigFolder, cupsd} +
                             daemonArguments);
    } else {
        // A file of this run's own, never one already there; removed when the queue stops.
        const QString conf = kCupsPdfConfigFolder + QStringLiteral("/cups-pdf-%1.conf").arg(instance_);
        QFile file(conf);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return Fail(QStringLiteral("cannot create %1: %2").arg(conf, file.errorString()));
        // Noted before the write, so that the destructor also removes a file left incomplete by a
        // failed one.
        instanceConf_ = conf;
        // The file object is still open when cupsd starts below, so the flush is what puts the
        // settings on disk in time.
        if (file.write(cupsPdf.toUtf8()) != cupsPdf.toUtf8().size() || !file.flush())
            return Fail(QStringLiteral("cannot write %1").arg(conf));
        scheduler_.start(cupsd, daemonArguments);
    }
    // In the private mount case this shows only that unshare started; whether cupsd came up is
    // settled by the polling below.
    if (!scheduler_.waitForStarted(20000))
        return Fail(QStringLiteral("cupsd did not start: ") + scheduler_.errorString());
    bool answers = false;
    // The wait also ends when the process dies, which saves sitting out the 30 seconds; answers,
    // not the result of the wait, tells the two apart.
    HoldsWithin(
        [&] {
            int status = -1;
            const QString answer = Lp(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &status);
            // A stopped scheduler is reported as "is not running", which does not contain "is
            // running".
            answers = status == 0 && answer.contains(QLatin1String("is running"));
            return answers || scheduler_.state() == QProcess::NotRunning;
        },
        std::chrono::seconds(30), [] { QTest::qWait(50); });
    if (!answers)
        return Fail(QStringLiteral("cupsd did not answer: ") + QString::fromUtf8(scheduler_.readAll()) +
                    Tail(Path(QStringLiteral("log/error_log")), 10));
    int status = -1;
    // The place of -E matters: after -p it enables the queue and lets it accept jobs, while before
    // -p it would ask for encryption.
    const QString added = Lp(QStringLiteral("lpadmin"),
                             {QStringLiteral("-p"), printer_, QStringLiteral("-E"), QStringLiteral("-v"),
                              Device(), QStringLiteral("-P"), kModel},
                             &status);
    if (status != 0)
        return Fail(QStringLiteral("lpadmin could not add the queue: ") + added);
    Lp(QStringLiteral("lpadmin"), {QStringLiteral("-d"), printer_}, &status);
    if (status != 0)
        return Fail(QStringLiteral("lpadmin could not make the queue the default"));
    // Set last, so the process's own printing is redirected only to a queue that is ready.
    qputenv("CUPS_SERVER", Path(QStringLiteral("cups.sock")).toLocal8Bit());
    return true;
}

bool TPrivateCupsQueue::TakePrintedFile(const QString& target, std::chrono::seconds deadline, QString& why)
{
    const QDir out(Path(QStringLiteral("out")));
    QString pending;
    QStringList written;
    // Neither sign is enough alone: the queue is also empty before a job arrives, and a PDF may be
    // there while its job is still writing it. The exit status keeps a failed lpstat from passing
    // as an empty queue.
    const bool printed = HoldsWithin(
        [&] {
            int status = -1;
            pending = Lp(QStringLiteral("lpstat"), {QStringLiteral("-o"), printer_}, &status);
            // QDir::Time sorts newest first, so written.first() below is the latest PDF.
            written = out.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
            return status == 0 && pending.trimmed().isEmpty() && !written.isEmpty();
        },
        deadline, [] { QTest::qWait(100); });
    if (!printed) {
        why = QStringLiteral("no PDF from the queue; unfinished jobs: %1\n%2\n%3")
                  .arg(pending, Tail(Path(QStringLiteral("log/error_log")), 15),
                       Tail(Path(QStringLiteral("log/cups-pdf-%1_log").arg(printer_)), 15));
        return false;
    }
    // QFile::rename does not overwrite, so an earlier file at the target has to go first.
    QFile::remove(target);
    if (QFile::rename(out.filePath(written.first()), target))
        return true;
    why = QStringLiteral("cannot move %1 to %2").arg(written.first(), target);
    return false;
}

} // namespace kvw::test
