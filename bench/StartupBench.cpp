// Start to exit of the program with /EXIT on the offscreen platform, against a minimal Qt Widgets
// program that shows a QMainWindow and ends (bench/minimal_window), in alternating runs. Both
// start as fresh processes; the program keeps one data folder, so every run after the first
// finds its settings as a user's start does. The split comes from the start-up log's times of
// the last run: before its first line (loading, the application object), between its first and
// last lines, and after its last line until the process ended.
//
// OpenToExit: `kelvanorix /OPEN trip.kvx /EXIT` against `/EXIT` alone, both fresh processes in
// alternating runs from the same settings (no file left open by an earlier run), for a trip of
// eight channels of 16384 and of 131072 samples (the fixture's header with samples as a logger
// records them). The open's cost is the difference of their medians, set against the same file's
// load in this process (a fresh data set each time): "open_to_load", and against one load of it in
// a fresh process (bench/kvx_load_once), which meets the first-use costs the open meets:
// "open_to_fresh_load". The open's memory is its peak resident size over the exit's alone, set
// against the samples and two images of the main window's size, in all and without the files
// mapped (read as each run exits, which it is traced to). The split comes from the
// start-up log: from the open's log line to the file loaded into its window, from there to the
// event loop's start (the main form shown with the window, the graph's first drawing) and on to
// the last line (the exit's saving).
#include "AlternatingRuns.h"

#include "datafiles/KV6LoadDataSetFromJSONKVXFile.h"
#include "datafiles/KV6SaveDatasetToJSONKVXFileEx.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The environment of this process with each run's folders and the offscreen platform.
class TRunEnvironment {
public:
    explicit TRunEnvironment(const QString& root)
    {
        const QString data = root + QStringLiteral("/data");
        QDir().mkpath(data);
        // A runtime folder is its user's alone, as Qt expects of it.
        QDir().mkpath(root + QStringLiteral("/runtime"));
        QFile::setPermissions(root + QStringLiteral("/runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const std::vector<std::pair<std::string, std::string>> set{
            {"QT_QPA_PLATFORM", "offscreen"},
            {"XDG_RUNTIME_DIR", (root + QStringLiteral("/runtime")).toStdString()},
            {"XDG_DATA_HOME", data.toStdString()},
            {"XDG_CONFIG_HOME", (data + QStringLiteral("/config")).toStdString()},
            {"HOME", data.toStdString()}};
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text(*entry);
            bool replaced = false;
            for (const auto& [name, value] : set)
                replaced = replaced || text.starts_with(name + "=");
            if (!replaced)
                m_Texts.push_back(text);
        }
        for (const auto& [name, value] : set)
            m_Texts.push_back(name + "=" + value);
        for (std::string& text : m_Texts)
            m_Pointers.push_back(text.data());
        m_Pointers.push_back(nullptr);
        m_DataHome = data;
    }

    char** Pointers() { return m_Pointers.data(); }
    QString DataHome() const { return m_DataHome; }

private:
    std::vector<std::string> m_Texts;
    std::vector<char*> m_Pointers;
    QString m_DataHome;
};

// A run's memory as the kernel has it when the process exits: its peak resident size, and the
// files (libraries, fonts) mapped in at that moment, so that the peak's private part can be told
// from pages it shares with the page cache.
struct TRunMemory {
    double peakMiB = 0;
    double filesMiB = 0;
};

TRunMemory ReadRunMemory(pid_t pid)
{
    TRunMemory memory;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return memory;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 2)
            continue;
        const double mib = words[1].toDouble() / 1024;
        if (words[0] == "VmHWM:")
            memory.peakMiB = mib;
        else if (words[0] == "RssFile:" || words[0] == "RssShmem:")
            memory.filesMiB += mib;
    }
    return memory;
}

// Runs the program to its end; false when it could not start or did not end with code 0. With
// `memory`, the program is traced to its exit to read its memory there: a child's own rusage
// would carry this process's peak, as a child begins in a copy of its parent.
bool Run(const std::vector<std::string>& arguments, char** environment, TRunMemory* memory = nullptr)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        if (memory != nullptr)
            ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execve(argv[0], argv.data(), environment);
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    if (memory != nullptr && WIFSTOPPED(status)) {
        // Stopped at its exec: on to its exit, passing on every other signal it meets.
        ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
        int signal = 0;
        while (WIFSTOPPED(status)) {
            if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8)))
                *memory = ReadRunMemory(pid);
            else if (WSTOPSIG(status) != SIGTRAP)
                signal = WSTOPSIG(status);
            ptrace(PTRACE_CONT, pid, nullptr, signal);
            signal = 0;
            if (waitpid(pid, &status, 0) != pid)
                return false;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The times of the newest start-up log's lines, with the lines.
std::vector<std::pair<QDateTime, QString>> LogLines(const QString& dataHome)
{
    const QDir folder(dataHome + QStringLiteral("/Kelvanorix/KVW/Startup Logs"));
    const QStringList names = folder.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Time);
    if (names.isEmpty())
        return {};
    QFile file(folder.filePath(names.front()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression stamp(QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3})(.*)$"),
                                          QRegularExpression::MultilineOption);
    std::vector<std::pair<QDateTime, QString>> lines;
    for (auto match = stamp.globalMatch(QString::fromUtf8(file.readAll())); match.hasNext();) {
        const QRegularExpressionMatch line = match.next();
        lines.emplace_back(QDateTime::fromString(line.captured(1), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")),
                           line.captured(2));
    }
    return lines;
}

// The times of the newest start-up log's first and last lines.
std::pair<QDateTime, QDateTime> LogSpan(const QString& dataHome)
{
    const auto lines = LogLines(dataHome);
    if (lines.empty())
        return {};
    return {lines.front().first, lines.back().first};
}

void StartToExit(benchmark::State& state)
{
    QTemporaryDir root;
    TRunEnvironment environment(root.path());
    const std::vector<std::string> program{KVW_PROGRAM_PATH, "/EXIT"};
    const std::vector<std::string> reference{KVW_MINIMAL_WINDOW_PATH};
    // The first start creates the settings and folders: not what a user's start does each time.
    if (!Run(program, environment.Pointers()) || !Run(reference, environment.Pointers())) {
        state.SkipWithError("a program did not start or end cleanly");
        return;
    }
    kvw::bench::TAlternatingRuns runs;
    for (auto _ : state) {
        runs.Time("reference", [&] { Run(reference, environment.Pointers()); });
        const QDateTime started = QDateTime::currentDateTime();
        bool ok = true;
        state.SetIterationTime(runs.Time("start_to_exit", [&] { ok = Run(program, environment.Pointers()); }));
        const QDateTime ended = QDateTime::currentDateTime();
        if (!ok) {
            state.SkipWithError("the program did not end cleanly");
            return;
        }
        const auto [first, last] = LogSpan(environment.DataHome());
        if (first.isValid() && first >= started.addMSecs(-1)) {
            runs.Add("before_log", static_cast<double>(started.msecsTo(first)) / 1000);
            runs.Add("logged", static_cast<double>(first.msecsTo(last)) / 1000);
            runs.Add("after_log", static_cast<double>(last.msecsTo(ended)) / 1000);
        }
    }
    runs.Report(state, "start_to_exit", "reference");
}
BENCHMARK(StartToExit)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);

QByteArray DefaultKey() { return kvw::PadDigestKeyTo32(kvw::GetDefaultDigestKeyText()); }

// The fixture's trip with `samples` samples in each of its eight channels, saved as `path`: a
// cold-chain temperature (a humidity in channel 2) that drifts and jitters as the graph bench's
// does, so that the window opens on what a logger records.
bool WriteTrip(const QString& path, int samples)
{
    kvw::TKV6LoggerDataSet d;
    QString text;
    kvw::TKV6InterfaceResult result = 0;
    kvw::LoadDataSetFromJSONKVXFile(QStringLiteral(KVW_KVX_FIXTURE), DefaultKey(), false, text, result, d, {});
    if (result != 0 || d.SamplesLogged < 1)
        return false;
    for (int c = 1; c <= kvw::kChannelCount; ++c) {
        std::vector<double>& values = d.Channel(c).Samples;
        values.resize(static_cast<std::size_t>(samples));
        for (std::size_t i = 0; i < values.size(); ++i) {
            const auto x = static_cast<double>(i);
            values[i] = std::round(100 * ((c == 2 ? 50 : 5) + 4 * std::sin(x / 300) + std::sin(x * 7.1))) / 100;
        }
    }
    d.SamplesLogged = samples;
    d.StartSample = 1;
    d.EndSample = samples;
    d.DigestStatus = 10;
    kvw::SaveDatasetToJSONKVXFile(d, DefaultKey(), path, result, false);
    return result == 0;
}

// The settings files as a start left them; put back before each run, so that no run reopens the
// files an earlier run left open at its exit.
class TSettingsSnapshot {
public:
    explicit TSettingsSnapshot(const QString& dataHome)
    {
        for (const char* name : {"KVW.ini", "KVW.pfl"}) {
            const QString path = dataHome + QStringLiteral("/Kelvanorix/KVW/") + QLatin1String(name);
            QFile file(path);
            m_Files.emplace_back(path, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        }
    }

    void Restore() const
    {
        for (const auto& [path, bytes] : m_Files) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(bytes);
        }
    }

private:
    std::vector<std::pair<QString, QByteArray>> m_Files;
};

// The main window's size as the last run saved it.
QSize MainWindowSize(const QString& dataHome)
{
    const QSettings ini(dataHome + QStringLiteral("/Kelvanorix/KVW/KVW.ini"), QSettings::IniFormat);
    return {ini.value(QStringLiteral("Preferences/Width")).toInt(), ini.value(QStringLiteral("Preferences/Height")).toInt()};
}

void OpenToExit(benchmark::State& state)
{
    QTemporaryDir root;
    TRunEnvironment environment(root.path());
    const QString trip = root.filePath(QStringLiteral("trip.kvx"));
    if (!WriteTrip(trip, static_cast<int>(state.range(0)))) {
        state.SkipWithError("the trip could not be written");
        return;
    }
    const std::vector<std::string> exit{KVW_PROGRAM_PATH, "/EXIT"};
    const std::vector<std::string> open{KVW_PROGRAM_PATH, "/OPEN", trip.toStdString(), "/EXIT"};
    const QString loadTime = root.filePath(QStringLiteral("load.ms"));
    const std::vector<std::string> loadOnce{KVW_LOAD_ONCE_PATH, trip.toStdString(), loadTime.toStdString()};
    if (!Run(exit, environment.Pointers())) {
        state.SkipWithError("the program did not start or end cleanly");
        return;
    }
    const TSettingsSnapshot settings(environment.DataHome());
    if (!Run(open, environment.Pointers())) {
        state.SkipWithError("the program did not open the trip cleanly");
        return;
    }
    kvw::bench::TAlternatingRuns runs;
    std::vector<double> exitPeaks, openPeaks, exitPrivate, openPrivate;
    for (auto _ : state) {
        settings.Restore();
        TRunMemory memory;
        runs.Time("exit", [&] { Run(exit, environment.Pointers(), &memory); });
        exitPeaks.push_back(memory.peakMiB);
        exitPrivate.push_back(memory.peakMiB - memory.filesMiB);
        if (!Run(loadOnce, environment.Pointers())) {
            state.SkipWithError("the load in a fresh process failed");
            return;
        }
        QFile loadFile(loadTime);
        if (loadFile.open(QIODevice::ReadOnly))
            runs.Add("fresh_load", loadFile.readAll().toDouble() / 1000);
        kvw::TKV6InterfaceResult result = 0;
        runs.Time("kvx_load", [&] {
            kvw::TKV6LoggerDataSet d;
            QString text;
            kvw::LoadDataSetFromJSONKVXFile(trip, DefaultKey(), false, text, result, d, {});
        });
        bool ok = true;
        settings.Restore();
        state.SetIterationTime(runs.Time("open_exit", [&] { ok = Run(open, environment.Pointers(), &memory); }));
        openPeaks.push_back(memory.peakMiB);
        openPrivate.push_back(memory.peakMiB - memory.filesMiB);
        if (!ok || result != 0) {
            state.SkipWithError("the open or the load failed");
            return;
        }
        // The open's log lines: its start, the file loaded into its window (the load, the window and
        // the statistics), the window's first showing with the main form (layout and the graph's
        // first drawing) and the exit's saving of settings after the event loop ran.
        const auto lines = LogLines(environment.DataHome());
        const auto at = [&lines](const char* text) {
            for (const auto& [time, line] : lines)
                if (line.contains(QLatin1String(text)))
                    return time;
            return QDateTime();
        };
        const QDateTime opened = at("OPEN specified");
        const QDateTime loaded = at("Loaded datafile");
        const QDateTime running = at("Application.Run");
        if (opened.isValid() && loaded.isValid() && running.isValid()) {
            runs.Add("logged_open_to_last_line", static_cast<double>(opened.msecsTo(lines.back().first)) / 1000);
            runs.Add("logged_open_to_loaded", static_cast<double>(opened.msecsTo(loaded)) / 1000);
            runs.Add("logged_loaded_to_run", static_cast<double>(loaded.msecsTo(running)) / 1000);
            runs.Add("logged_run_to_last_line", static_cast<double>(running.msecsTo(lines.back().first)) / 1000);
        }
    }
    runs.Report(state, "open_exit", "exit");
    const double opening = runs.Median("open_exit") - runs.Median("exit");
    state.counters["open_ms"] = opening * 1000;
    state.counters["open_to_load"] = opening / runs.Median("kvx_load");
    // The goal's reference: the same load where the open meets it, in a fresh process.
    state.counters["open_to_fresh_load"] = opening / runs.Median("fresh_load");
    state.counters["open_minus_two_fresh_loads_ms"] = (opening - 2 * runs.Median("fresh_load")) * 1000;
    // The open window's memory: the open's peak over the exit's, against the samples and two images
    // of the main window (its backing store and the graph's composed picture are each about as large);
    // and the same of the peaks' private parts (less the files mapped at the exit: library code and
    // fonts the page cache holds for every program).
    const QSize window = MainWindowSize(environment.DataHome());
    const double samplesMiB = double(state.range(0)) * kvw::kChannelCount * sizeof(double) / (1024.0 * 1024.0);
    const double imageMiB = double(window.width()) * window.height() * 4 / (1024.0 * 1024.0);
    const double budget = samplesMiB + 2 * imageMiB;
    const double growth = kvw::bench::Median(openPeaks) - kvw::bench::Median(exitPeaks);
    const double privateGrowth = kvw::bench::Median(openPrivate) - kvw::bench::Median(exitPrivate);
    state.counters["exit_peak_MiB"] = kvw::bench::Median(exitPeaks);
    state.counters["open_peak_growth_MiB"] = growth;
    state.counters["open_private_peak_growth_MiB"] = privateGrowth;
    state.counters["budget_MiB"] = budget;
    state.counters["growth_to_budget"] = growth / budget;
    state.counters["private_growth_to_budget"] = privateGrowth / budget;
}
BENCHMARK(OpenToExit)->Arg(16384)->Arg(131072)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
