/*
 * Writes debug lines made of a tag, a time field, a name column and the message to a sink or,
 * without one, to standard error. The calls that take a format fill it in through ODSLogNamed and
 * end in ODSLogNamedText, which builds the line and hands it to Send. Nothing goes out until
 * ODSInit has switched lines on. The setters for locale, clock, sink and command line change one
 * shared state object, whose non-atomic parts sit behind two locks.
 */
#include "foundation/ODShell.h"

#include "foundation/FormattingUtilities.h"
#include "foundation/StringUtilities.h"

#include <QRegularExpression>
#include <QCoreApplication>
#include <QLocale>

#include <atomic>
#include <algorithm>
#include <cmath>
#include <mutex>

#include <unistd.h>

namespace kvw {

namespace {

constexpr int kNameFieldWidth = 17;

// Set by ODSInit at start-up and read by every line. Only the flags are read before a line is
// known to be wanted; the rest sits behind short locks so that tests may swap the hooks.
struct ODSState {
    std::atomic<bool> datestamp{false};
    std::atomic<bool> hiRes{false};
    std::atomic<bool> enabled{false};
    std::atomic<double> previousStamp{0.0};
    std::once_flag setupDone;

    std::mutex configLock;
    QString tagPrefix;
    TFormatSettings settings;  // of the user's locale, taken once
    ODSClock clock;
    QStringList commandLine;

    std::mutex sinkLock;
    ODSSink sink;
};

ODSState& State()
{
    static ODSState state;
    return state;
}

std::atomic<bool> serialDataDebugFlag{false};
std::atomic<bool> npsDebugFlag{false};

void WriteToStandardError(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    // One write per line, so that lines of several threads never interleave.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The clock hook runs with configLock held, so it must not log a line or call a setter that takes
// the same lock.
TDateTime ClockNow(ODSState& state)
{
    const std::lock_guard guard(state.configLock);
    return state.clock.hiResNow ? state.clock.hiResNow() : HiResNow();
}

double ClockCounterDays(ODSState& state)
{
    const std::lock_guard guard(state.configLock);
    return state.clock.counterDays ? state.clock.counterDays() : HiResDays();
}

// Gives a copy, so that formatting runs without the lock; FullStamp needs it free, because
// ClockNow takes it again.
TFormatSettings SettingsOf(ODSState& state)
{
    const std::lock_guard guard(state.configLock);
    return state.settings;
}

void SetupOnce()
{
    ODSState& state = State();
    std::call_once(state.setupDone, [&state] {
        CalibrateHiResClockOnce();
        {
            const std::lock_guard guard(state.configLock);
            state.settings = DefaultFormatSettings();
        }
        // The first full stamp counts its elapsed seconds from this moment.
        state.previousStamp.store(HiResNow());
        ODSTimer();
    });
}

// The result is 17 characters wide in each case: blanks for a blank name, "INFO:" and 12 blanks
// for "INFO", and a name of 17 or more characters cut to 16 before its colon.
QString NameField(const QString& name)
{
    if (IsBlank(name))
        return QString(kNameFieldWidth, u' ');
    if (name.size() < kNameFieldWidth)
        return name + u':' + QString(kNameFieldWidth - 1 - name.size(), u' ');
    return name.left(kNameFieldWidth - 1) + u':';
}

// The date and minute, then the seconds within that minute with nine decimals and at least two
// integer digits, then the seconds since the previous stamped line.
QString FullStamp(ODSState& state, const TFormatSettings& settings)
{
    const TDateTime now = ClockNow(state);
    // The exchange reads the old stamp and stores the new one in a single step, so two threads do
    // not both measure from the same earlier line.
    const TDateTime previous = state.previousStamp.exchange(now);
    // Taken apart from the seconds of the day so that the minute and its seconds always agree.
    const double day = std::floor(now);
    const double secondsOfDay = (now - day) * kSecondsPerDay;
    // For 45296.5 seconds the minute is 754, which is 12:34, and 56.5 seconds remain, shown as
    // 12:34:56.500000000. The cap at 1439 keeps a time rounded up to midnight within its day; the
    // cap at 59.999999999 stops the nine decimals from showing 60.
    const int minuteOfDay = std::min(static_cast<int>(secondsOfDay / 60.0), 1439);
    const double seconds = std::clamp(secondsOfDay - minuteOfDay * 60.0, 0.0, 59.999999999);
    const QString minute = SafeDateTimeToStringFS(QStringLiteral("yyyy-mm-dd hh:mm"), day + minuteOfDay / kMinutesPerDay, settings);
    QString secondsText = SafeFormatFS(QStringLiteral("%.9f"), {seconds}, settings);
    if (seconds < 10.0)
        secondsText.prepend(u'0');
    return SafeFormatFS(QStringLiteral("%s:%s %13.9f"), {minute, secondsText, (now - previous) * kSecondsPerDay}, settings);
}

// Both flags give the full stamp, the date flag alone a time in milliseconds, the other flag alone
// the bare counter value in days. With neither, the field is empty and no lock is taken.
QString TimeField(ODSState& state)
{
    const bool datestamp = state.datestamp.load();
    const bool hiRes = state.hiRes.load();
    if (!datestamp && !hiRes)
        return {};
    const TFormatSettings settings = SettingsOf(state);
    if (datestamp && hiRes)
        return FullStamp(state, settings);
    if (datestamp)
        return SafeDateTimeToStringFS(QStringLiteral("yyyy-mm-dd hh:mm:ss.zzz"), ClockNow(state), settings);
    return SafeFormatFS(QStringLiteral("%1.9f"), {ClockCounterDays(state)}, settings);
}

QString TagPrefix(ODSState& state)
{
    const std::lock_guard guard(state.configLock);
    return state.tagPrefix;
}

void Send(ODSState& state, const QString& line)
{
    // Made before the lock is taken, so that waiting for another thread's line falls within its
    // scope. The sink runs under sinkLock and must neither log a line nor set a sink itself.
    const THiResTimerScope measure(ODSTimer());
    const std::lock_guard guard(state.sinkLock);
    if (state.sink)
        state.sink(line);
    else
        WriteToStandardError(line);
}

// Arguments set by hand come first, Qt's own list next. With no set list and no application object
// yet, the result is empty and no switch is found.
QStringList CommandLine()
{
    ODSState& state = State();
    {
        const std::lock_guard guard(state.configLock);
        if (!state.commandLine.isEmpty())
            return state.commandLine;
    }
    return QCoreApplication::instance() != nullptr ? QCoreApplication::arguments() : QStringList();
}

// The index of the first argument that is the switch, or -1.
qsizetype FindSwitch(const QStringList& arguments, const QString& name)
{
    // Argument 0 is the program itself. Everything after the first character has to match:
    // "-Debug" and "/debug" both fit "debug", while "--debug" and "-debug=1" do not.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if ((argument.startsWith(u'-') || argument.startsWith(u'/')) &&
            QStringView(argument).mid(1).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// An argument that carries or announces the pass phrase is never taken as another option's value.
bool NamesPassPhrase(const QString& argument)
{
    static const QRegularExpression option(QStringLiteral("^(--|[-/])PASSWORD"), QRegularExpression::CaseInsensitiveOption);
    // Only the start is matched, so a longer option such as "/PasswordFile" counts as well.
    return option.match(argument).hasMatch();
}

}  // namespace

void ODSInit(const QString& tag, bool datestamp, bool hiRes, bool enabled)
{
    SetupOnce();
    ODSState& state = State();
    {
        const std::lock_guard guard(state.configLock);
        state.tagPrefix = tag.isEmpty() ? QString() : tag + QStringLiteral(": ");
    }
    // The flags follow the tag, and `enabled` comes last, so the line below already shows the new
    // tag and stamp; with `enabled` false that line is dropped.
    state.datestamp.store(datestamp);
    state.hiRes.store(hiRes);
    state.enabled.store(enabled);
    ODSLogNamed(QStringLiteral("ODSINIT"), QStringLiteral("ODS enabled.  Tag: \"%s\", Datestamp: %s, HiRes: %s"),
                {tag, OnOffText(datestamp), OnOffText(hiRes)});
}

bool ODSEnabled()
{
    // Relaxed order is enough, since the flag guards no other data: the tag and the settings are
    // read under their own lock.
    return State().enabled.load(std::memory_order_relaxed);
}

void ODSLogNamedText(const QString& name, const QString& message)
{
    if (!ODSEnabled())
        return;
    SetupOnce();
    ODSState& state = State();
    Send(state, TagPrefix(state) + TimeField(state) + u' ' + NameField(name) + u' ' + message);
}

void ODSLogText(const QString& message)
{
    ODSLogNamedText(QString(), message);
}

void ODSLogNamed(const QString& name, const QString& format, const FormatArgs& args)
{
    if (!ODSEnabled())
        return;
    SetupOnce();
    QString message;
    // A fault in the format is logged in place of the message and does not reach the caller. It
    // goes through ODSLogText, which takes its text as it stands, so the bad format cannot fail a
    // second time.
    try {
        message = FormatChecked(format, args, SettingsOf(State()));
    } catch (const EFormatError& error) {
        ODSLogText(QStringLiteral("Exception ") + QString::fromUtf8(error.what()) + QStringLiteral(" in format string '") +
                   format + u'\'');
        return;
    }
    ODSLogNamedText(name, message);
}

void ODSLog(const QString& format, const FormatArgs& args)
{
    ODSLogNamed(QString(), format, args);
}

void ODSLogInfo(const QString& format, const FormatArgs& args)
{
    ODSLogNamed(QStringLiteral("INFO"), format, args);
}

void ODSTakeLocaleSettings(const QLocale& locale)
{
    // Setup goes first: run later, it would put the default settings over those of this locale.
    SetupOnce();
    ODSState& state = State();
    const std::lock_guard guard(state.configLock);
    state.settings = FormatSettingsFromLocale(locale);
}

void ODSSetSink(ODSSink sink)
{
    ODSState& state = State();
    // Send holds the same lock while it calls the sink, so once this returns the old sink is no
    // longer called. An empty sink brings back standard error.
    const std::lock_guard guard(state.sinkLock);
    state.sink = std::move(sink);
}

void ODSSetClock(ODSClock clock)
{
    // Setup goes first, or it would later replace the stamp stored below with one from the real
    // clock.
    SetupOnce();
    ODSState& state = State();
    TDateTime now = 0.0;
    {
        const std::lock_guard guard(state.configLock);
        state.clock = std::move(clock);
        // The hook is called directly, since ClockNow would ask for the lock held here. Its time
        // becomes the previous stamp, so that the next difference is not taken between two clocks.
        now = state.clock.hiResNow ? state.clock.hiResNow() : HiResNow();
    }
    state.previousStamp.store(now);
}

THiResTimer& ODSTimer()
{
    static THiResTimer timer(QStringLiteral("Output Debug String"));
    return timer;
}

// An empty list counts as not set, so CommandLine goes back to Qt's arguments.
void ODSSetCommandLine(const QStringList& arguments)
{
    ODSState& state = State();
    const std::lock_guard guard(state.configLock);
    state.commandLine = arguments;
}

void ODSSetCommandLine(int argc, const char* const* argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    ODSSetCommandLine(arguments);
}

// Works before ODSInit too, but its log line is then dropped because lines are still off.
bool ODSEarlyOption(const QString& name)
{
    const QStringList arguments = CommandLine();
    const qsizetype found = FindSwitch(arguments, name);
    if (found < 0)
        return false;
    ODSLogInfo(QStringLiteral("ODS: early command line option \"%s\" processed"), {arguments[found]});
    return true;
}

// True tells only that the switch is there. The value stays empty when the switch is the last
// argument or a pass phrase argument follows, which also keeps that argument out of the log line.
bool ODSEarlyOptionValue(const QString& name, QString& value)
{
    const QStringList arguments = CommandLine();
    const qsizetype found = FindSwitch(arguments, name);
    value.clear();
    if (found < 0)
        return false;
    if (found + 1 < arguments.size() && !NamesPassPhrase(arguments[found + 1]))
        value = arguments[found + 1];
    ODSLogInfo(QStringLiteral("ODS: early command line option \"%s\" processed, argument was \"%s\""),
               {arguments[found], value});
    return true;
}

void SetSerialDataDebugFlag(bool on)
{
    serialDataDebugFlag.store(on);
}

bool GetSerialDataDebugFlag()
{
    return serialDataDebugFlag.load(std::memory_order_relaxed);
}

// Two switches have to be on: this flag lets the message through here, and ODSLogNamedText still
// drops it while lines are off.
void SerialDataDebugLog(const QString& message)
{
    if (GetSerialDataDebugFlag())
        ODSLogText(message);
}

void SetNPSDebugFlag(bool on)
{
    npsDebugFlag.store(on);
}

bool GetNPSDebugFlag()
{
    return npsDebugFlag.load(std::memory_order_relaxed);
}

void NPSDebugLog(const QString& message)
{
    if (GetNPSDebugFlag())
        ODSLogNamedText(QStringLiteral("NPS"), message);
}

// With the flag off the format is not filled in at all, so a fault in it shows up only once the
// flag is on.
void NPSDebugLogFmt(const QString& format, const FormatArgs& args)
{
    if (GetNPSDebugFlag())
        ODSLogNamed(QStringLiteral("NPS"), format, args);
}

}  // namespace kvw
