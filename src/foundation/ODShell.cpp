#include "foundation/ODShell.h"

#include "foundation/Rounding.h"

#include <QCoreApplication>
#include <QLocale>

#include <atomic>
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
    QChar decimalSeparator = u'.';  // of the user's locale, taken once
    QChar timeSeparator = u':';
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

QChar TimeSeparatorOf(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    const qsizetype hour = format.indexOf(u'h', 0, Qt::CaseInsensitive);
    for (qsizetype i = hour + 1; hour >= 0 && i < format.size(); ++i)
        if (!format[i].isLetter())
            return format[i];
    return u':';
}

void SetupOnce()
{
    ODSState& state = State();
    std::call_once(state.setupDone, [&state] {
        CalibrateHiResClockOnce();
        ODSTakeLocaleSettings(QLocale::system());
        state.previousStamp.store(HiResNow());
        ODSTimer();
    });
}

// Blank as the system counts it: nothing left once characters of codes 0..32 are trimmed.
bool IsBlankName(const QString& name)
{
    for (const QChar c : name)
        if (c.unicode() > 32)
            return false;
    return true;
}

QString NameField(const QString& name)
{
    if (IsBlankName(name))
        return QString(kNameFieldWidth, u' ');
    if (name.size() < kNameFieldWidth)
        return name + u':' + QString(kNameFieldWidth - 1 - name.size(), u' ');
    return name.left(kNameFieldWidth - 1) + u':';
}

QString Fixed(double value, int decimals, QChar decimalSeparator)
{
    QString text = QString::number(value, 'f', decimals);
    text.replace(u'.', decimalSeparator);
    return text;
}

struct Separators {
    QChar decimal;
    QChar time;
};

Separators SeparatorsOf(ODSState& state)
{
    const std::lock_guard guard(state.configLock);
    return {state.decimalSeparator, state.timeSeparator};
}

QString TwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QChar(u'0'));
}

// "yyyy-mm-dd hh:mm" of a date and a minute of the day, the ":" being the locale's time separator.
QString DateAndMinute(const QDate& date, int minuteOfDay, QChar timeSeparator)
{
    return QStringLiteral("%1-%2-%3 %4%5%6")
        .arg(date.year(), 4, 10, QChar(u'0'))
        .arg(TwoDigits(date.month()), TwoDigits(date.day()), TwoDigits(minuteOfDay / 60), timeSeparator,
             TwoDigits(minuteOfDay % 60));
}

// The date and minute, then the seconds within that minute with nine decimals, then the seconds
// since the previous stamped line.
QString FullStamp(ODSState& state, const Separators& separators)
{
    const TDateTime now = ClockNow(state);
    const TDateTime previous = state.previousStamp.exchange(now);
    const QDate date = DateOf(std::floor(now));
    if (!date.isValid())
        return QStringLiteral("----");
    // Taken apart from the seconds of the day so that the minute and its seconds always agree.
    const double secondsOfDay = (now - std::floor(now)) * kSecondsPerDay;
    const int minuteOfDay = std::min(static_cast<int>(secondsOfDay / 60.0), 1439);
    const double seconds = std::clamp(secondsOfDay - minuteOfDay * 60.0, 0.0, 59.999999999);
    QString secondsText = Fixed(seconds, 9, separators.decimal);
    if (seconds < 10.0)
        secondsText.prepend(u'0');
    const QString sinceText = Fixed((now - previous) * kSecondsPerDay, 9, separators.decimal);
    return QStringLiteral("%1:%2 %3").arg(DateAndMinute(date, minuteOfDay, separators.time), secondsText,
                                          sinceText.rightJustified(13, u' '));
}

QString DateStamp(ODSState& state, const Separators& separators)
{
    const QDateTime at = DateTimeToQDateTime(ClockNow(state));
    if (!at.isValid())
        return QStringLiteral("----");
    return QStringLiteral("%1%2%3.%4")
        .arg(DateAndMinute(at.date(), at.time().hour() * 60 + at.time().minute(), separators.time), separators.time,
             TwoDigits(at.time().second()),
             QStringLiteral("%1").arg(at.time().msec(), 3, 10, QChar(u'0')));
}

QString TimeField(ODSState& state)
{
    const bool datestamp = state.datestamp.load();
    const bool hiRes = state.hiRes.load();
    if (!datestamp && !hiRes)
        return {};
    const Separators separators = SeparatorsOf(state);
    if (datestamp && hiRes)
        return FullStamp(state, separators);
    if (datestamp)
        return DateStamp(state, separators);
    return Fixed(ClockCounterDays(state), 9, separators.decimal);
}

QString TagPrefix(ODSState& state)
{
    const std::lock_guard guard(state.configLock);
    return state.tagPrefix;
}

void Send(ODSState& state, const QString& line)
{
    const THiResTimerScope measure(ODSTimer());
    const std::lock_guard guard(state.sinkLock);
    if (state.sink)
        state.sink(line);
    else
        WriteToStandardError(line);
}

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
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if ((argument.startsWith(u'-') || argument.startsWith(u'/')) &&
            QStringView(argument).mid(1).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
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
    state.datestamp.store(datestamp);
    state.hiRes.store(hiRes);
    state.enabled.store(enabled);
    ODSLogNamedText(QStringLiteral("ODSINIT"),
                    QStringLiteral("ODS enabled.  Tag: \"%1\", Datestamp: %2, HiRes: %3")
                        .arg(tag, datestamp ? QStringLiteral("ON") : QStringLiteral("OFF"),
                             hiRes ? QStringLiteral("ON") : QStringLiteral("OFF")));
}

bool ODSEnabled()
{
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

void ODSTakeLocaleSettings(const QLocale& locale)
{
    ODSState& state = State();
    const std::lock_guard guard(state.configLock);
    state.decimalSeparator = locale.decimalPoint().isEmpty() ? QChar(u'.') : locale.decimalPoint().front();
    state.timeSeparator = TimeSeparatorOf(locale);
}

void ODSSetSink(ODSSink sink)
{
    ODSState& state = State();
    const std::lock_guard guard(state.sinkLock);
    state.sink = std::move(sink);
}

void ODSSetClock(ODSClock clock)
{
    SetupOnce();
    ODSState& state = State();
    TDateTime now = 0.0;
    {
        const std::lock_guard guard(state.configLock);
        state.clock = std::move(clock);
        now = state.clock.hiResNow ? state.clock.hiResNow() : HiResNow();
    }
    state.previousStamp.store(now);
}

THiResTimer& ODSTimer()
{
    static THiResTimer timer(QStringLiteral("Output Debug String"));
    return timer;
}

void ODSSetCommandLine(const QStringList& arguments)
{
    ODSState& state = State();
    const std::lock_guard guard(state.configLock);
    state.commandLine = arguments;
}

bool ODSEarlyOption(const QString& name)
{
    const QStringList arguments = CommandLine();
    const qsizetype found = FindSwitch(arguments, name);
    if (found < 0)
        return false;
    ODSLogNamedText(QStringLiteral("INFO"),
                    QStringLiteral("ODS: early command line option \"%1\" processed").arg(arguments[found]));
    return true;
}

bool ODSEarlyOptionValue(const QString& name, QString& value)
{
    const QStringList arguments = CommandLine();
    const qsizetype found = FindSwitch(arguments, name);
    value.clear();
    if (found < 0)
        return false;
    if (found + 1 < arguments.size())
        value = arguments[found + 1];
    ODSLogNamedText(QStringLiteral("INFO"),
                    QStringLiteral("ODS: early command line option \"%1\" processed, argument was \"%2\"")
                        .arg(arguments[found], value));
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

}  // namespace kvw
