#pragma once

// The steps of one logger's turn in the automatic mode, shared by the sequence's files.

#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

namespace kvw {

class TfrmKV6AutoMode;
class TKV6LoggerInterface;
class TKV6MDIChildDataForm;

struct TAutoModeRun {
    TfrmKV6AutoMode& form;
    TKV6MDIChildDataForm& work;
    TKV6LoggerInterface& facade;

    // Asked at most once a logger: its pass phrase was taken, its battery state accepted.
    bool passPhraseGiven = false;
    bool batteryAccepted = false;

    // The mode runs and no step has failed.
    bool OK() const;
    void Fail(TKV6InterfaceResult code);
    // The kernel information into the work window, quietly.
    void ReadKernel();
};

// The pass phrase of a protected logger (the command line's, or asked of the operator) before the
// mode stops, re-uses or programs it; a refusal or a cancel fails the step.
bool PassPhraseGivenOK(TAutoModeRun& run);
// The battery warning before the mode re-uses, programs or starts a logger; Cancel fails the step.
bool BatteryAcceptedOK(TAutoModeRun& run);

void StopLoggerInSequence(TAutoModeRun& run);
void ReuseLoggerInSequence(TAutoModeRun& run);
// Developer diagnostics only: a Jov logger's long start delay is cut to 4 s, so that it need not be waited out.
void ForceStartDelayToExpire(TAutoModeRun& run);
void ReadAndDistribute(TAutoModeRun& run);
void LoadParametersStep(TAutoModeRun& run);
void StartStep(TAutoModeRun& run);

}  // namespace kvw
