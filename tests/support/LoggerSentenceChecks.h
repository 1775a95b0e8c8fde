#pragma once

// Every sentence a run told, not the last of each surface only, held against what the simulator
// saw each logger take: a logger told stopped, re-used, started or programmed took that command;
// one told not to have been took none; "may have been" only where the run had a fault at or after
// the command the logger took (its answer lost, or a logger swapped around it), or where the
// logger took none and a fault could have sent it elsewhere; each sentence once on its surface;
// no surface tells a change and that it was not made; a logger is named by its serial number.

#include "loggersim/SimPtyPump.h"
#include "support/LoggerAccountChecks.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kvw::test {

// A logger and the commands it took during the run.
struct TLoggerTook {
    std::uint32_t serialNumber = 0;
    std::vector<sim::TSimCommandTaken> commands;
};

// The exchanges a run's fault touched, as the faults are counted: none for a clean run. A logger
// swapped out for good leaves every later exchange touched.
struct TFaultSpan {
    std::int64_t first = 0;
    std::int64_t last = 0;

    bool Any() const { return first > 0; }
    static TFaultSpan Of(const sim::TSimExchangeFaults& faults)
    {
        TFaultSpan span;
        const auto touch = [&span](std::int64_t from, std::int64_t to) {
            if (from <= 0)
                return;
            span.first = span.first > 0 ? std::min(span.first, from) : from;
            span.last = std::max(span.last, to);
        };
        touch(faults.lostAnswer, faults.lostAnswer);
        // A held answer lands in the next request's window.
        touch(faults.lateAnswer, faults.lateAnswer + 1);
        touch(faults.swapAfter, faults.backAfter > 0 ? faults.swapAfter + faults.backAfter
                                                     : std::numeric_limits<std::int64_t>::max());
        return span;
    }
};

inline std::optional<sim::TSimCommandKind> CommandOfAction(const QString& action)
{
    if (action == QStringLiteral("stopped"))
        return sim::TSimCommandKind::Stop;
    if (action == QStringLiteral("re-used"))
        return sim::TSimCommandKind::Reuse;
    if (action == QStringLiteral("started"))
        return sim::TSimCommandKind::Start;
    if (action == QStringLiteral("programmed"))
        return sim::TSimCommandKind::Write;
    return std::nullopt;
}

// One claim of a sentence: what it says was done to which logger.
struct TClaim {
    QString logger;  // as named: "?1234567", or whatever stands where a serial number should
    QString action;  // "stopped", "re-used", "started", "programmed", "read"
    TToldOutcome outcome = TToldOutcome::Done;
    qsizetype at = -1;
    QString sentence;
};

// Every claim `text` makes of any logger, in order; turns of the automatic mode (a logger
// identified anew) start with a claim of action "turn".
inline std::vector<TClaim> ClaimsOf(const QString& text)
{
    // A logger as a sentence names it: a serial number, or whatever stands in its place.
    static const QRegularExpression claim(QStringLiteral(
        "Logger (?<a>\\S+) was (?<aDone>re-used)(?<aProg>, programmed)? and (?<aDone2>started)"
        "|Logger (?<b>\\S+) was (?<bDone>re-used|stopped)(?:,? but| and)[^\\n]*? NOT (?<bNot>[a-z-]+)"
        "(?<bMore>(?:, [a-z-]+)*(?: or [a-z-]+)?)"
        "|Logger (?<c>\\S+) was (?<cDone>re-used),? but its [^\\n]*? (?:could not be|may not have been) set"
        "|Logger (?<d>\\S+) was not (?<dNot>[a-z-]+)"
        "|Logger (?<e>\\S+) has no [^\\n]*? set and was not (?<eNot>[a-z-]+)"
        "|Logger (?<f>\\S+) may have been (?<fMay>[a-z-]+)"
        "|Logger (?<g>\\S+) is already (?<gDone>stopped)"
        "|Logger (?<h>\\S+) was (?!in |not |read back)(?<hDone>stopped|re-used|started|programmed)"
        "|Logger (?<rec>stopped|reused|started|programmed): (?<r>[^;\\s]+);"
        "|Error (?<failed>stopping|reusing|starting) logger \\([^\\n\\r]*\\)\\s+Logger (?<x>\\S+)"
        "|(?<turn>Identified \\S+ logger \\S+)"));
    static const std::map<QString, QString> kRecords{{QStringLiteral("stopped"), QStringLiteral("stopped")},
                                                     {QStringLiteral("reused"), QStringLiteral("re-used")},
                                                     {QStringLiteral("started"), QStringLiteral("started")},
                                                     {QStringLiteral("programmed"), QStringLiteral("programmed")}};
    static const std::map<QString, QString> kFailed{{QStringLiteral("stopping"), QStringLiteral("stopped")},
                                                    {QStringLiteral("reusing"), QStringLiteral("re-used")},
                                                    {QStringLiteral("starting"), QStringLiteral("started")}};
    std::vector<TClaim> claims;
    // A window's message breaks its lines with carriage returns.
    QString lines = text;
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (auto it = claim.globalMatch(lines); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const auto add = [&](const QString& named, const QString& action, TToldOutcome outcome) {
            // A serial number ends a sentence or a clause as often as not.
            static const QRegularExpression serial(QStringLiteral("^\\?\\d{7}(?!\\d)"));
            const QRegularExpressionMatch number = serial.match(named);
            claims.push_back(
                {number.hasMatch() ? number.captured() : named, action, outcome, m.capturedStart(), m.captured()});
        };
        if (m.hasCaptured(u"turn")) {
            add(QString(), QStringLiteral("turn"), TToldOutcome::Done);
        } else if (m.hasCaptured(u"a")) {
            add(m.captured(u"a"), QStringLiteral("re-used"), TToldOutcome::Done);
            if (m.hasCaptured(u"aProg"))
                add(m.captured(u"a"), QStringLiteral("programmed"), TToldOutcome::Done);
            add(m.captured(u"a"), QStringLiteral("started"), TToldOutcome::Done);
        } else if (m.hasCaptured(u"b")) {
            add(m.captured(u"b"), m.captured(u"bDone"), TToldOutcome::Done);
            add(m.captured(u"b"), m.captured(u"bNot"), TToldOutcome::NotDone);
            static const QRegularExpression more(QStringLiteral("[a-z-]+"));
            for (auto word = more.globalMatch(m.captured(u"bMore")); word.hasNext();) {
                const QString action = word.next().captured();
                if (action != QStringLiteral("or"))
                    add(m.captured(u"b"), action, TToldOutcome::NotDone);
            }
        } else if (m.hasCaptured(u"c")) {
            add(m.captured(u"c"), m.captured(u"cDone"), TToldOutcome::Done);
        } else if (m.hasCaptured(u"d")) {
            add(m.captured(u"d"), m.captured(u"dNot"), TToldOutcome::NotDone);
        } else if (m.hasCaptured(u"e")) {
            add(m.captured(u"e"), m.captured(u"eNot"), TToldOutcome::NotDone);
        } else if (m.hasCaptured(u"f")) {
            add(m.captured(u"f"), m.captured(u"fMay"), TToldOutcome::MayHaveBeenDone);
        } else if (m.hasCaptured(u"g")) {
            add(m.captured(u"g"), QStringLiteral("already stopped"), TToldOutcome::Done);
        } else if (m.hasCaptured(u"h")) {
            add(m.captured(u"h"), m.captured(u"hDone"), TToldOutcome::Done);
        } else if (m.hasCaptured(u"rec")) {
            add(m.captured(u"r"), kRecords.at(m.captured(u"rec")), TToldOutcome::Done);
            claims.back().sentence = QStringLiteral("record ") + claims.back().sentence;
        } else if (m.hasCaptured(u"failed")) {
            add(m.captured(u"x"), kFailed.at(m.captured(u"failed")), TToldOutcome::NotDone);
        }
    }
    return claims;
}

// The lines of a surface as told, a timed line without its time.
inline QStringList ToldLines(const QString& surface)
{
    static const QRegularExpression timed(QStringLiteral("^\\s*\\d+[.:]\\d+(?:[.:]\\d+)*\\s?[ vIWE]?\\s*"));
    QStringList lines;
    for (QString line : QString(surface).replace(QLatin1Char('\r'), QLatin1Char('\n')).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        line.remove(timed);
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return lines;
}

// Each of the claims above, on each surface, against the loggers' commands; `faults` the run's.
inline void ExpectEverySentenceHolds(const TAccountSurfaces& surfaces, const std::vector<TLoggerTook>& loggers,
                                     TFaultSpan faults)
{
    static const QRegularExpression serialNumber(QStringLiteral("^\\?\\d{7}$"));
    static const QRegularExpression savedTo(QStringLiteral("saved to: ([^;\\n]+)"));
    const auto all = NamedSurfaces(surfaces);
    std::map<QString, const TLoggerTook*> bySerial;
    for (const TLoggerTook& logger : loggers)
        bySerial[LoggerSerialNumberText(logger.serialNumber)] = &logger;
    std::string took;
    for (const TLoggerTook& logger : loggers) {
        took += "\n" + LoggerSerialNumberText(logger.serialNumber).toStdString() + " took:";
        static const char* const kNames[] = {"start", "stop", "re-use", "write"};
        for (const sim::TSimCommandTaken& c : logger.commands)
            took += std::string(" ") + kNames[int(c.kind)] + " " + std::to_string(c.modeBefore) + ">" +
                    std::to_string(c.modeAfter) + " @" + std::to_string(c.exchange) + (c.answerLost ? " lost" : "");
    }
    took += "\nfaults at " + std::to_string(faults.first) + "-" + std::to_string(faults.last);
    // A logger re-used is not asked again once Ready: the settings written after the first would go.
    for (const TLoggerTook& logger : loggers) {
        bool reused = false;
        for (const sim::TSimCommandTaken& c : logger.commands) {
            if (c.kind != sim::TSimCommandKind::Reuse)
                continue;
            EXPECT_FALSE(reused && c.modeBefore == 0)
                << LoggerSerialNumberText(logger.serialNumber).toStdString() << " re-used again when Ready" << took;
            reused = true;
        }
    }
    for (const TSurface& surface : all) {
        if (!surface.text)
            continue;
        const std::string why = std::string(surface.name) + ":\n" + surface.text->toStdString() + took;
        // Each state told once in a turn, and no turn tells a change both made (or maybe made) and not.
        std::set<QString> toldInTurn;
        std::map<std::pair<QString, QString>, std::set<TToldOutcome>> outcomes;
        for (const TClaim& c : ClaimsOf(*surface.text)) {
            if (c.action == QStringLiteral("turn")) {
                toldInTurn.clear();
                outcomes.clear();
                continue;
            }
            EXPECT_TRUE(c.logger.contains(serialNumber)) << "names no logger: " << c.sentence.toStdString() << "\n"
                                                         << why;
            EXPECT_TRUE(toldInTurn.insert(c.sentence + QLatin1Char('|') + c.action).second)
                << "told twice: " << c.sentence.toStdString() << "\n" << why;
            std::set<TToldOutcome>& told = outcomes[{c.logger, c.action}];
            told.insert(c.outcome);
            EXPECT_FALSE(told.count(TToldOutcome::NotDone) && told.size() > 1)
                << "told " << c.action.toStdString() << " and not: " << c.sentence.toStdString() << "\n" << why;
            const auto found = bySerial.find(c.logger);
            const std::optional<sim::TSimCommandKind> kind = CommandOfAction(c.action);
            if (found == bySerial.end() || !kind)
                continue;
            std::vector<const sim::TSimCommandTaken*> taken;
            for (const sim::TSimCommandTaken& command : found->second->commands)
                if (command.kind == *kind)
                    taken.push_back(&command);
            switch (c.outcome) {
            case TToldOutcome::Done:
                EXPECT_FALSE(taken.empty()) << "told " << c.action.toStdString() << ", took no such command: "
                                            << c.sentence.toStdString() << "\n" << why;
                break;
            case TToldOutcome::NotDone:
                // A write cut short is a setting not made, though the logger took some of its bytes.
                if (*kind != sim::TSimCommandKind::Write) {
                    EXPECT_TRUE(taken.empty()) << "told not " << c.action.toStdString() << ", took it: "
                                               << c.sentence.toStdString() << "\n" << why;
                }
                break;
            case TToldOutcome::MayHaveBeenDone: {
                EXPECT_TRUE(faults.Any()) << "told may have been in a run without a fault: "
                                          << c.sentence.toStdString() << "\n" << why;
                bool either = taken.empty() && faults.Any();
                for (const sim::TSimCommandTaken* command : taken)
                    either = either || command->answerLost || faults.last >= command->exchange;
                EXPECT_TRUE(either) << "took it with every answer after it come, and told may have been: "
                                    << c.sentence.toStdString() << "\n" << why;
                break;
            }
            }
        }
        // A surface that tells what was done names each logger that took a change.
        bool tellsOperation = false;
        for (const TClaim& c : ClaimsOf(*surface.text))
            tellsOperation = tellsOperation || c.action != QStringLiteral("turn");
        for (const TLoggerTook& logger : loggers) {
            bool changed = false;
            for (const sim::TSimCommandTaken& command : logger.commands)
                changed = changed || (command.kind != sim::TSimCommandKind::Write && command.modeBefore != command.modeAfter);
            if (tellsOperation && changed) {
                EXPECT_TRUE(surface.text->contains(LoggerSerialNumberText(logger.serialNumber)))
                    << LoggerSerialNumberText(logger.serialNumber).toStdString() << " changed and not named\n" << why;
            }
        }
        // A file told saved is told once, and is there.
        std::set<QString> saves;
        for (const QString& line : ToldLines(*surface.text)) {
            for (auto it = savedTo.globalMatch(line); it.hasNext();) {
                const QString path = it.next().captured(1).trimmed();
                EXPECT_TRUE(saves.insert(path).second) << "saved twice: " << line.toStdString() << "\n" << why;
                if (QFileInfo(path).isAbsolute()) {
                    EXPECT_TRUE(QFileInfo::exists(path)) << "told saved, not there: " << path.toStdString();
                }
            }
        }
    }
}

}  // namespace kvw::test
