#pragma once

// The steps of one logger's turn in the automatic mode, shared by the sequence's files.

#include "loggermodel/KV6LoggerInterfaceDeclarations.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"
#include "loggerops/KV6LoggerIdentity.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace kvw {

class TfrmKV6AutoMode;
class TKV6LoggerInterface;
class TKV6MDIChildDataForm;

// The mode polls the reader this often.
inline constexpr std::uint32_t kAutoModePollMs = 450;

struct TAutoModeRun {
    TfrmKV6AutoMode& form;
    TKV6MDIChildDataForm& work;
    TKV6LoggerInterface& facade;

    // Asked at most once a logger: its pass phrase was taken, its battery state accepted.
    bool passPhraseGiven = false;
    bool batteryAccepted = false;
    // Whatever could refuse the logger's turn was asked before the first step that changes it.
    bool changesChecked = false;
    // A locked logger whose parameters the operator agreed to leave as they are.
    bool skipParameters = false;
    // The turn failed with a reason told by name: the result's own text would only repeat it vaguely.
    bool failureTold = false;
    // Yes to limits that make every sample alarm: it stands for the later loggers of this run.
    bool alarmingLimitsAccepted = false;
    // The parameters the mode writes into the logger, taken and checked by that first step.
    std::optional<TNamedParameterSet> parameters;
    QString parametersName;
    // The turn stopped the logger (or may have) and has not read its trip since.
    enum class TUnreadStop : std::uint8_t { None, Stopped, MayHaveStopped };
    TUnreadStop unreadStop = TUnreadStop::None;
    // The logger identified for this turn; every step acts on it alone.
    TLoggerTarget target;
    // The logger the last read of the turn's logger met in its place.
    TLoggerIdentity answeringInstead;

    // The mode runs and no step has failed.
    bool OK() const;
    void Fail(TKV6InterfaceResult code);
    // Fails the turn after its reason was told in the log and the event log.
    void FailTold(TKV6InterfaceResult code);
    // The operator's No to a question: the run stops with the logger as it was found, which the log
    // and the event log say, and nothing is told as an error.
    void StopAsChosen(const QString& text);
    // The kernel information into the work window, quietly; a logger other than the one
    // identified fails the turn with kNotTheLoggerRead (that logger in answeringInstead).
    void ReadKernel();
    // ReadKernel in its two halves: the read alone, and the check that what it read is the turn's logger.
    void LoadKernel();
    void KernelOfTarget();
    // What a step did to the logger, told once: recorded, its record and its sentence in the log
    // and the event log (and on standard error for a mode started from the command line), and the
    // turn's result as it says (`failure` when it is not a success).
    void TellAccount(const TLoggerAccount& account, TKV6InterfaceResult failure);
    // Before a step that changes the logger: its information read again and compared.
    bool StillTheLoggerOK();
    // The turn ended before every change it meant to make: the logger, its state and what the
    // operator must do, in the log and the event log.
    void TellLoggerLeftUnfinished();
    // The turn itself changes the trip: only the serial number is compared until the next read.
    void TripChanges();
    // A line on the logger's state as the turn leaves it: the log and the event log (an `error`
    // also in the error bar), and standard error for a mode started from the command line.
    void TellLoggerState(const QString& text, bool error = true);
    // `text` with the logger of the turn named after it, as identified, or said to be none: read
    // without the turn's other lines (the event log, the error bar), a failure names its logger.
    QString NamingTheLogger(const QString& text) const;
};

// Before the first step that changes a logger: the parameters to be written (their set and its
// colour), the locked-logger question, the battery and the pass phrase, each only when a step of
// this turn needs it; a refusal fails the turn while the logger is still as it was found.
bool ChangesAllowedOK(TAutoModeRun& run);
// The pass phrase of a protected logger (the command line's, or asked of the operator) before the
// mode stops, re-uses or programs it; a refusal or a cancel fails the step.
bool PassPhraseGivenOK(TAutoModeRun& run);
// The battery warning before the mode re-uses, programs or starts a logger; Cancel fails the step.
bool BatteryAcceptedOK(TAutoModeRun& run);

// The set as it goes into this logger: refused (false) with a limit that is no number, here or in its
// file (`fileName`, empty for none), its limits held to the logger's range and told, then the
// questions of a set whose limits make every sample alarm or that stops a channel the logger logs.
bool ParameterSetFitsOK(TAutoModeRun& run, TNamedParameterSet& set, const QString& name, const QString& fileName);
// The logging mode the set is written with on this logger.
int LoggingModeWritten(const TKV6LoggerInterface& facade, const TNamedParameterSet& set);
// What the parameters step wrote, in the log and the event log.
void TellParametersWritten(TAutoModeRun& run, const TNamedParameterSet& set, const QString& name);
// Each setting the write changed on the logger, with its old and new value, in the log and the event log.
void TellSettingsChanged(TAutoModeRun& run, const QStringList& changes);

void StopLoggerInSequence(TAutoModeRun& run);
void ReuseLoggerInSequence(TAutoModeRun& run);
// Developer diagnostics only: a Jov logger's long start delay is cut to 4 s, so that it need not be waited out.
void ForceStartDelayToExpire(TAutoModeRun& run);
void ReadAndDistribute(TAutoModeRun& run);
void LoadParametersStep(TAutoModeRun& run);
void StartStep(TAutoModeRun& run);

}  // namespace kvw
