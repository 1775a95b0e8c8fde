#pragma once

// The program's main window set up as the program sets it up, with its e-mail queue viewer, data
// windows opened on copies of a fixture file, and a queue clock the test moves on. Message dialogs
// are answered by a scripted presenter, which keeps their texts.

#include "foundation/DateTimeType.h"
#include "foundation/ScriptedPresenter.h"
#include "foundation/ui/KV6ProgressForm.h"
#include "shell/ApplicationForms.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kvw {

class TKVMainForm;
class TKV6MDIChildDataForm;
class TQueuedSMTPEmailJobsDisplayFrame;

namespace test {

inline constexpr int kWaitMs = 30000;

// Runs the event loop (and `step` between rounds) until `done` or the time-out.
bool WaitUntil(const std::function<bool()>& done, const std::function<void()>& step = {}, int milliseconds = kWaitMs);

class DistributionWindowTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TKVMainForm& Form() { return *FForms->MainForm; }
    bool Trigger(const char* command);
    // A copy of the plain fixture data file under the name, opened in a new (active) data window.
    TKV6MDIChildDataForm* OpenTrip(const QString& name);
    QString TripPath(const QString& name) const { return FFiles.filePath(name); }
    // One second of the program: the queue clock moves on and the dispatch timer ticks a second's worth.
    void Second();
    TQueuedSMTPEmailJobsDisplayFrame& QueueViewer();
    // The texts of the message dialogs shown so far.
    QStringList Shown() const;
    static void SaveGrab(QWidget& widget, const QString& name);
    // Whether qpdf finds the bytes a sound PDF file.
    static bool PDFChecks(const QByteArray& bytes);

    TScriptedPresenter FPresenter;
    TfrmNonModalProgress FProgress;
    QTemporaryDir FData;
    QTemporaryDir FFiles;
    std::unique_ptr<TApplicationForms> FForms;
    TDateTime FNow = 45292.5;
};

}  // namespace test
}  // namespace kvw
