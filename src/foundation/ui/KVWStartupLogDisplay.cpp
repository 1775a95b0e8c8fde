#include "foundation/ui/KVWStartupLogDisplay.h"

#include "foundation/KVWStartupLog.h"
#include "foundation/ui/DebugLog.h"

#include <QEvent>
#include <QPlainTextEdit>

namespace kvw {

namespace {

constexpr int kStartupLogMaximumLines = 100000;

void CreateLoadedStartupLogDisplay(QWidget& tab)
{
    CreateStartupLogDisplay(&tab)->LoadFromFile(GetStartupLogFileName());
}

// Owned by the tab; goes once it has made the display.
class TStartupLogTabWatcher : public QObject {
public:
    explicit TStartupLogTabWatcher(QWidget& tab) : QObject(&tab), FTab(tab) { tab.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &FTab && event->type() == QEvent::Show) {
            FTab.removeEventFilter(this);
            CreateLoadedStartupLogDisplay(FTab);
            deleteLater();
        }
        return false;
    }

private:
    QWidget& FTab;
};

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
    QObject::connect(frame, &QObject::destroyed, [display] {
        if (StartupLogDisplay() == display) SetStartupLogDisplay(nullptr);
    });
    return frame;
}

void CreateStartupLogDisplayWhenShown(QWidget& startupLogTab)
{
    if (startupLogTab.isVisible())
        CreateLoadedStartupLogDisplay(startupLogTab);
    else
        new TStartupLogTabWatcher(startupLogTab);
}

}  // namespace kvw
