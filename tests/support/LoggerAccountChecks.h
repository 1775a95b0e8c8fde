#pragma once

// One account of each logger, checked after a run from what it told and what the logger holds:
// every surface that tells the run (standard error, the window's message, the automatic mode's log,
// the event log) tells one state of the logger, that state is the one a query finds afterwards, and
// the figures of the event log's last record of the logger are the logger's own. Self-contained:
// the caller gives the texts and the logger as its own query read it.

#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"
#include "loggermodel/KV6SerialNumbers.h"

#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kvw::test {

// What a run told; a surface the run does not have stays absent.
struct TAccountSurfaces {
    std::optional<QString> standardError;
    std::optional<QString> windowMessage;
    std::optional<QString> autoModeLog;
    std::optional<QString> eventLog;
    // The run ended in a failure (a script's status 1): a logger it changed must be named.
    bool failed = false;
};

// One surface a run tells on, with the name a failed check gives it.
struct TSurface {
    const char* name;
    const std::optional<QString>& text;
};

inline std::array<TSurface, 4> NamedSurfaces(const TAccountSurfaces& surfaces)
{
    return {{{"standard error", surfaces.standardError},
             {"the window's message", surfaces.windowMessage},
             {"the automatic mode's log", surfaces.autoModeLog},
             {"the event log", surfaces.eventLog}}};
}

// A logger after the run, as a query of the test's own read it, and the mode it had before the run.
struct TLoggerHeld {
    std::uint32_t serialNumber = 0;
    TKV6LoggerMode before = KV6LoggerMode::Unknown;
    TKV6LoggerDataSet queried;
};

enum class TToldOutcome : std::uint8_t { NotDone, MayHaveBeenDone, Done };

// A state told of a logger: what was done to it and how far.
struct TToldState {
    QString action;  // "stopped", "re-used", "started", "programmed", "read"
    TToldOutcome outcome = TToldOutcome::Done;
    bool record = false;  // an event-log record of a change done as asked
    bool unset = false;   // done, and told a setting it needs could not be made, or may not have been
    qsizetype at = -1;
    QString text;

    // Stopped, and the re-use that was to follow not made: the same as either told alone.
    bool stoppedNotReused = false;

    bool SameState(const TToldState& o) const
    {
        const auto either = [](const TToldState& both, const TToldState& one) {
            return both.stoppedNotReused &&
                   ((one.action == QStringLiteral("stopped") && one.outcome == TToldOutcome::Done) ||
                    (one.action == QStringLiteral("re-used") && one.outcome == TToldOutcome::NotDone));
        };
        return (action == o.action && outcome == o.outcome) || either(*this, o) || either(o, *this);
    }
};

inline std::string ToldStateName(const std::optional<TToldState>& s)
{
    if (!s)
        return "(silent)";
    static const char* const kOutcomes[] = {"not ", "may have been ", ""};
    return std::string(kOutcomes[int(s->outcome)]) + s->action.toStdString() + " <" + s->text.toStdString() + ">";
}

// A pattern made for one serial number, compiled once: a sweep asks for the same few loggers at every
// position, and each compilation (and its first match's JIT) costs far more than the match. Each
// maker (a lambda of a type of its own) has a table of its own.
template <class Make>
const QRegularExpression& SerialPattern(const QString& serial, Make make)
{
    thread_local std::map<QString, QRegularExpression> compiled;
    auto it = compiled.find(serial);
    if (it == compiled.end())
        it = compiled.emplace(serial, QRegularExpression(make(QRegularExpression::escape(serial)))).first;
    return it->second;
}

// The last state `text` tells of the logger whose serial number reads `serial`.
// `toldInEarlierTurn`, where given, says whether a state was told before the last turn began.
inline std::optional<TToldState> LastToldState(const QString& text, const QString& serial,
                                               bool* toldInEarlierTurn = nullptr)
{
    const QRegularExpression& told = SerialPattern(serial, [](const QString& s) {
        return QStringLiteral("Logger %1 was (?<started>re-used(?:, programmed)? and started)"
                       "|Logger %1 was (?<reusedOnly>re-used) but NOT started"
                       "|Logger %1 was stopped but NOT (?<stoppedOnly>re-used)"
                       "|Logger %1 was (?<unsetAfter>re-used),? but its [^\\n]*? (?:could not be|may not have been) set"
                       "|Logger %1 was not (?<notDone>[a-z-]+)"
                       "|Logger %1 has no [^\\n]*? set and was not (?<unset>[a-z-]+)"
                       "|Logger %1 may have been (?<mayHave>[a-z-]+)"
                       "|Logger \\S+ may have been (?<mayHaveOther>[a-z-]+), or logger %1 (?:instead of it|in its place)"
                       "|Logger %1 was (?!in )(?<done>[a-z-]+)"
                       "|Logger (?<record>stopped|reused|started|programmed|samples read): %1;"
                       "|Error (?<failed>reading|stopping|reusing|starting) logger \\([^\\n\\r]*\\)\\s+Logger %1"
                       "|(?<unprogrammed>Unable to update parameters in logger)[^\\n]*\\s+[^\\n]*\\s+Logger %1"
                       "|(?<turn>Identified \\S+ logger %1)")
            .arg(s);
    });
    static const QStringList kRecords{QStringLiteral("stopped"), QStringLiteral("reused"), QStringLiteral("started"),
                                      QStringLiteral("programmed"), QStringLiteral("samples read")};
    static const QStringList kDone{QStringLiteral("stopped"), QStringLiteral("re-used"), QStringLiteral("started"),
                                   QStringLiteral("programmed"), QStringLiteral("read")};
    static const QStringList kFailed{QStringLiteral("stopping"), QStringLiteral("reusing"), QStringLiteral("starting"),
                                     QStringLiteral("programming"), QStringLiteral("reading")};
    std::optional<TToldState> last;
    for (auto it = told.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The automatic mode's next turn with the logger: what was told before is of an earlier turn.
        if (m.hasCaptured(u"turn")) {
            if (toldInEarlierTurn)
                *toldInEarlierTurn = *toldInEarlierTurn || last.has_value();
            last.reset();
            continue;
        }
        TToldState state;
        state.at = m.capturedStart();
        state.text = m.captured();
        if (m.hasCaptured(u"started")) {
            state.action = QStringLiteral("started");
        } else if (m.hasCaptured(u"reusedOnly")) {
            state.action = QStringLiteral("re-used");
        } else if (m.hasCaptured(u"stoppedOnly")) {
            state.action = QStringLiteral("stopped");
            state.stoppedNotReused = true;
        } else if (m.hasCaptured(u"unsetAfter")) {
            state.action = QStringLiteral("re-used");
            state.unset = true;
        } else if (m.hasCaptured(u"notDone") || m.hasCaptured(u"unset")) {
            state.action = m.hasCaptured(u"notDone") ? m.captured(u"notDone") : m.captured(u"unset");
            state.outcome = TToldOutcome::NotDone;
        } else if (m.hasCaptured(u"mayHave") || m.hasCaptured(u"mayHaveOther")) {
            state.action = m.hasCaptured(u"mayHave") ? m.captured(u"mayHave") : m.captured(u"mayHaveOther");
            state.outcome = TToldOutcome::MayHaveBeenDone;
        } else if (m.hasCaptured(u"done")) {
            state.action = m.captured(u"done");
        } else if (m.hasCaptured(u"record")) {
            state.action = kDone[kRecords.indexOf(m.captured(u"record"))];
            state.record = true;
        } else if (m.hasCaptured(u"failed")) {
            state.action = kDone[kFailed.indexOf(m.captured(u"failed"))];
            state.outcome = TToldOutcome::NotDone;
        } else {
            state.action = QStringLiteral("programmed");
            state.outcome = TToldOutcome::NotDone;
        }
        // A sentence that follows its own record tells the same change: it is the state told.
        last = state;
    }
    return last;
}

// "h:mm:ss", as a record gives a period or a delay.
inline QString RecordDurationText(TDateTime days)
{
    const std::int64_t seconds = std::llround(days * 86400);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// No line names a logger it could not have met: one without a serial number, a made-up one, or an
// operation record without its user.
inline void ExpectEveryLineNamesItsLogger(const TAccountSurfaces& surfaces)
{
    for (const std::optional<QString>& surface :
         {surfaces.standardError, surfaces.windowMessage, surfaces.autoModeLog, surfaces.eventLog}) {
        if (!surface)
            continue;
        const std::string why = surface->toStdString();
        EXPECT_FALSE(surface->contains(QStringLiteral("?0000000"))) << why;
        static const QRegularExpression unnamed(QStringLiteral("(?:Logger|The logger)\\s+may have"));
        EXPECT_FALSE(surface->contains(unnamed)) << why;
        EXPECT_FALSE(surface->contains(QStringLiteral(": unknown;"))) << why;
        EXPECT_FALSE(surface->contains(QStringLiteral(";User,;"))) << why;
    }
}

// The event log's warnings and errors each name the logger and the operation they are about (or say
// that no logger could be identified), and no line is written twice.
inline void ExpectEventLinesNameTheirLoggerOnce(const QString& events)
{
    static const QRegularExpression entry(QStringLiteral("^\\s*\\d+\\.\\d+([ vIWE])(.*)$"));
    static const QRegularExpression logger(QStringLiteral("\\?\\d{7}|not identified|no logger"));
    static const QRegularExpression operation(
        QStringLiteral("read|stop|re-?us|start|program|pass ?phrase"), QRegularExpression::CaseInsensitiveOption);
    QStringList seen;
    for (const QString& line : events.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = entry.match(line.trimmed());
        if (!m.hasMatch())
            continue;
        const QString text = m.captured(1) + m.captured(2);
        EXPECT_FALSE(seen.contains(text)) << "written twice: " << line.toStdString() << "\n" << events.toStdString();
        seen << text;
        if (m.captured(1) == QStringLiteral("W") || m.captured(1) == QStringLiteral("E")) {
            EXPECT_TRUE(line.contains(logger) && line.contains(operation)) << line.toStdString() << "\n"
                                                                          << events.toStdString();
        }
    }
}

// The figures of the event log's record `line` are those `queried` holds.
inline void ExpectRecordFigures(const QString& line, const TKV6LoggerDataSet& queried)
{
    const std::string why = line.toStdString();
    if (line.contains(QStringLiteral(";Information,not read back")))
        return;  // it says the figures could not be read
    EXPECT_TRUE(line.contains(QStringLiteral(";Sample Period,%1;").arg(RecordDurationText(queried.SamplePeriod))))
        << why << "\nthe logger's period: " << RecordDurationText(queried.SamplePeriod).toStdString();
    if (line.contains(QStringLiteral("Logger reused: ")) || line.contains(QStringLiteral("Logger started: "))) {
        EXPECT_TRUE(line.contains(QStringLiteral(";Start Delay,%1;").arg(RecordDurationText(queried.StartDelay))))
            << why << "\nthe logger's delay: " << RecordDurationText(queried.StartDelay).toStdString();
    }
    if (line.contains(QStringLiteral("Logger stopped: ")) || line.contains(QStringLiteral("Logger samples read: "))) {
        EXPECT_TRUE(line.contains(QStringLiteral(";Samples,%1;").arg(queried.SamplesLogged)))
            << why << "\nthe logger holds " << queried.SamplesLogged;
        // A Jov's last sample is worked out from its two-second counter at each read, on the clock of
        // whoever reads it: within a quarter of its period, which a count from before a stop is not.
        const int slack = std::max(2, int(std::lround(queried.SamplePeriod * 86400 / 4)));
        bool untilHeld = queried.SamplesLogged == 0;
        for (int seconds = -slack; seconds <= slack; ++seconds)
            untilHeld = untilHeld || line.contains(QStringLiteral(";Until,%1;").arg(DataSetShortDateLongTimeZoneText(
                                         queried, queried.LDSDateOfLastSample + seconds / 86400.0)));
        EXPECT_TRUE(untilHeld) << why << "\nthe logger's last sample: "
                               << DataSetShortDateLongTimeZoneText(queried, queried.LDSDateOfLastSample).toStdString();
    }
}

inline bool StartedMode(TKV6LoggerMode mode)
{
    return mode == KV6LoggerMode::StartDelay || mode == KV6LoggerMode::Logging;
}

// Every sentence about `held` claims only what its query shows: a setting told not set (not ready
// for use) is one it holds none of, a re-use not made for want of a stop follows no stop that was
// or may have been made, a logger told may have been re-used is not told NOT re-used beside it, a
// Jov that holds a period again after a re-use is not told may have been re-used, and a read back
// that had no answer says so.
inline void ExpectClaimsOfLoggerHold(const TAccountSurfaces& surfaces, const TLoggerHeld& held)
{
    const QString serial = LoggerSerialNumberText(held.serialNumber);
    const TKV6LoggerMode mode = TKV6LoggerMode(held.queried.LoggerMode);
    const bool heldUnset = mode == KV6LoggerMode::Ready &&
                           (held.queried.SamplePeriod < 0.5 / 86400 || held.queried.StartDelay < 0.5 / 86400);
    const QRegularExpression& unsetClaim = SerialPattern(serial, [](const QString& s) {
        return QStringLiteral("(?:Logger|logger) %1 (?:was re-used, its|was re-used but its|has no) [^\\n.]*?"
                              "(?:could not be set|set and was not)[^\\n.]*")
            .arg(s);
    });
    const QRegularExpression& notStopped = SerialPattern(
        serial, [](const QString& s) { return QStringLiteral("Logger %1 was not re-used: it was not stopped").arg(s); });
    const QRegularExpression& stopMade = SerialPattern(serial, [](const QString& s) {
        return QStringLiteral("Logger %1 (?:was|may have been) stopped|Logger stopped: %1;").arg(s);
    });
    const QRegularExpression& mayHaveReused = SerialPattern(
        serial, [](const QString& s) { return QStringLiteral("Logger %1 may have been re-used").arg(s); });
    const QRegularExpression& notReused = SerialPattern(
        serial, [](const QString& s) { return QStringLiteral("Logger %1 was [^\\n]* but NOT re-used").arg(s); });
    // A Jov's re-use clears its sample period, which the program writes back only once it has read
    // the logger Ready between two answers of its own: one found so after a run that began with it
    // in another mode was known to be re-used.
    constexpr std::uint8_t kJovClassLast = 2;
    const bool knownReused = held.queried.LoggerClass >= 1 && held.queried.LoggerClass <= kJovClassLast &&
                             held.before != KV6LoggerMode::Ready && mode == KV6LoggerMode::Ready &&
                             held.queried.SamplePeriod >= 0.5 / 86400;
    const QRegularExpression& alreadyStopped = SerialPattern(
        serial, [](const QString& s) { return QStringLiteral("Logger %1 is already stopped").arg(s); });
    for (const std::optional<QString>& surface :
         {surfaces.standardError, surfaces.windowMessage, surfaces.autoModeLog, surfaces.eventLog}) {
        if (!surface)
            continue;
        const std::string why = surface->toStdString() + "\nthe logger's mode " + std::to_string(int(mode)) +
                                ", period " + RecordDurationText(held.queried.SamplePeriod).toStdString() +
                                ", delay " + RecordDurationText(held.queried.StartDelay).toStdString() +
                                ", samples " + std::to_string(held.queried.SamplesLogged);
        if (const QRegularExpressionMatch m = unsetClaim.match(*surface); m.hasMatch()) {
            EXPECT_TRUE(heldUnset) << "told not set: " << m.captured().toStdString() << "\n" << why;
        }
        if (surface->contains(notStopped)) {
            EXPECT_NE(mode, KV6LoggerMode::Stopped) << why;
            EXPECT_FALSE(surface->contains(stopMade)) << why;
        }
        EXPECT_FALSE(surface->contains(mayHaveReused) && surface->contains(notReused)) << why;
        EXPECT_FALSE(knownReused && surface->contains(mayHaveReused)) << "known re-used, told may have been\n"
                                                                      << why;
        if (surface->contains(alreadyStopped)) {
            EXPECT_EQ(mode, KV6LoggerMode::Stopped) << why;
        }
        EXPECT_FALSE(surface->contains(QStringLiteral("read back (Unknown error)"))) << why;
    }
}

// Every surface tells `held` one state, the state its query shows; the last record of it holds its
// figures.
inline void ExpectOneAccountOfLogger(const TAccountSurfaces& surfaces, const TLoggerHeld& held)
{
    const QString serial = LoggerSerialNumberText(held.serialNumber);
    SCOPED_TRACE("logger " + serial.toStdString());
    const auto all = NamedSurfaces(surfaces);
    std::string told;
    std::optional<TToldState> sentence;  // a state told as more than a record: every surface tells it
    std::vector<std::optional<TToldState>> states;
    bool toldInEarlierTurn[std::size(all)] = {};
    for (const TSurface& surface : all) {
        if (!surface.text) {
            states.emplace_back();
            continue;
        }
        states.push_back(LastToldState(*surface.text, serial, &toldInEarlierTurn[states.size()]));
        told += std::string(surface.name) + ": " + ToldStateName(states.back()) + "\n";
        if (states.back() && !states.back()->record)
            sentence = states.back();
    }
    ExpectClaimsOfLoggerHold(surfaces, held);
    const TKV6LoggerMode mode = TKV6LoggerMode(held.queried.LoggerMode);
    const bool changed = mode != held.before;
    for (std::size_t i = 0; i < std::size(all); ++i) {
        if (!all[i].text)
            continue;
        const std::optional<TToldState>& state = states[i];
        if (!state) {
            // A surface that told it before the logger's next turn, which said nothing of it by name,
            // has told it.
            EXPECT_FALSE(sentence && !toldInEarlierTurn[i]) << all[i].name << " does not tell what the others do\n"
                                                            << told;
            // A script's failed run names on standard error each logger it changed.
            EXPECT_FALSE(i == 0 && surfaces.failed && changed) << "a changed logger left untold\n" << told;
            continue;
        }
        for (std::size_t j = 0; j < i; ++j)
            if (states[j]) {
                EXPECT_TRUE(state->SameState(*states[j])) << "two states told\n" << told;
            }
    }
    // The state told is the one the query shows.
    std::optional<TToldState> last;
    for (const std::optional<TToldState>& state : states)
        if (state)
            last = state;
    if (!last)
        return;
    std::string why = told + "the logger's mode: " + std::to_string(int(mode));
    for (const TSurface& surface : all)
        if (surface.text)
            why += std::string("\n") + surface.name + ":\n" + surface.text->toStdString();
    if (last->outcome == TToldOutcome::Done) {
        if (last->action == QStringLiteral("stopped")) {
            EXPECT_EQ(mode, KV6LoggerMode::Stopped) << why;
        } else if (last->action == QStringLiteral("started")) {
            EXPECT_TRUE(StartedMode(mode)) << why;
        } else if (last->action == QStringLiteral("re-used")) {
            EXPECT_EQ(mode, KV6LoggerMode::Ready) << why;
        } else if (last->action == QStringLiteral("read")) {
            EXPECT_EQ(mode, held.before) << why;
        }
        if ((StartedMode(mode) || mode == KV6LoggerMode::Ready) && !last->unset) {
            EXPECT_GT(held.queried.SamplePeriod, 0.5 / 86400) << "told ready without a sample period\n" << why;
        }
    } else if (last->outcome == TToldOutcome::NotDone) {
        if (last->action == QStringLiteral("stopped")) {
            EXPECT_NE(mode, KV6LoggerMode::Stopped) << why;
        } else if (last->action == QStringLiteral("started")) {
            EXPECT_FALSE(StartedMode(mode)) << why;
        } else if (last->action == QStringLiteral("re-used")) {
            EXPECT_TRUE(mode == held.before || held.before == KV6LoggerMode::Logging) << why;
        }
    }
    // The figures of the last record, when it is of the state told.
    if (!surfaces.eventLog)
        return;
    const QRegularExpression& record = SerialPattern(serial, [](const QString& s) {
        return QStringLiteral("Logger (?:stopped|reused|started|programmed|samples read): %1;[^\\n]*").arg(s);
    });
    QString lastRecord;
    for (auto it = record.globalMatch(*surfaces.eventLog); it.hasNext();)
        lastRecord = it.next().captured();
    const std::optional<TToldState>& logged = states[3];
    if (!lastRecord.isEmpty() && logged && logged->outcome == TToldOutcome::Done &&
        LastToldState(lastRecord, serial)->action == logged->action) {
        SCOPED_TRACE(told + "the event log:\n" + surfaces.eventLog->toStdString());
        ExpectRecordFigures(lastRecord, held.queried);
    }
}

}  // namespace kvw::test
