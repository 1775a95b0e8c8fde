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

    // The mode runs and no step has failed.
    bool OK() const;
    void Fail(TKV6InterfaceResult code);
    // The kernel information into the work window, quietly.
    void ReadKernel();
};

void StopLoggerInSequence(TAutoModeRun& run);
void ReuseLoggerInSequence(TAutoModeRun& run);
void ReadAndDistribute(TAutoModeRun& run);
void LoadParametersStep(TAutoModeRun& run);
void StartStep(TAutoModeRun& run);

}  // namespace kvw
