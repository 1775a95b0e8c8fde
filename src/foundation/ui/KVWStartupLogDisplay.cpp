#include "foundation/ui/KVWStartupLogDisplay.h"

#include "foundation/KVWStartupLog.h"
#include "foundation/ui/DebugLog.h"

#include <QLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kvw {

namespace {

constexpr int kStartupLogMaximumLines = 100000;

}  // namespace

TDebugLogFrame* CreateStartupLogDisplay(QWidget* startupLogTab)
{
    auto* frame = new TDebugLogFrame(QStringLiteral("Startup Log"), QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz  "),
                                     kStartupLogMaximumLines, true, true, false, startupLogTab);
    if (startupLogTab) {
        if (!startupLogTab->layout()) new QVBoxLayout(startupLogTab);
        startupLogTab->layout()->addWidget(frame);
    }
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    frame->DebugLogMemo()->setFont(font);
    IStartupLogDisplay* display = frame;
    SetStartupLogDisplay(display);
    QObject::connect(frame, &QObject::destroyed, [display] {
        if (StartupLogDisplay() == display) SetStartupLogDisplay(nullptr);
    });
    return frame;
}

}  // namespace kvw
