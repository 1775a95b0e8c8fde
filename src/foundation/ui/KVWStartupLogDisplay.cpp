/*
 * Builds the log frame for the start-up log, registers it as the current start-up display and
 * withdraws it when the frame is destroyed; the deferred variant waits for the tab's first show
 * and then also fills the frame from the log file.
 */
#include "foundation/ui/KVWStartupLogDisplay.h"

#include "foundation/KVWStartupLog.h"
#include "foundation/ui/DebugLog.h"
#include "foundation/ui/WhenFirstShown.h"

#include <QPlainTextEdit>

namespace kvw {

namespace {

constexpr int kStartupLogMaximumLines = 100000;

void CreateLoadedStartupLogDisplay(QWidget& tab)
{
    CreateStartupLogDisplay(&tab)->LoadFromFile(GetStartupLogFileName());
}

}  // namespace

TDebugLogFrame* CreateStartupLogDisplay(QWidget* startupLogTab)
{
    TDebugLogFrame* frame = CreateDebugLogFrame(QStringLiteral("Startup Log"), QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz  "),
                                                kStartupLogMaximumLines, startupLogTab, true, true, false);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    frame->DebugLogMemo()->setFont(font);
    IStartupLogDisplay* display = frame;
    SetStartupLogDisplay(display);
    // When destroyed is emitted the frame's own part is already gone, so the pointer captured
    // beforehand is just compared, not called. A display registered in the meantime stays.
    QObject::connect(frame, &QObject::destroyed, [display] {
        if (StartupLogDisplay() == display) SetStartupLogDisplay(nullptr);
    });
    return frame;
}

void CreateStartupLogDisplayWhenShown(QWidget& startupLogTab)
{
    CallWhenFirstShown(startupLogTab, [&startupLogTab] { CreateLoadedStartupLogDisplay(startupLogTab); });
}

}  // namespace kvw
