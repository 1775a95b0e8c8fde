/*
 * Keeps dialogs within the free area of their screen. An application-wide event filter sees each
 * Show event, and for a top-level dialog the free area less the window frame becomes the room to
 * fit into. A dialog that can shrink far enough is only resized, while one whose least size
 * exceeds the room first has its layout moved into a scroll area.
 */
#include "shell/ScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>

namespace kvw {

namespace {

const char* const kFittedProperty = "kvwFittedToScreen";

// Before the desktop has framed a window its frame is unknown: a title bar and borders of this
// size are assumed.
const QMargins kAssumedFrame(4, 30, 4, 4);

QMargins FrameOf(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    const QMargins frame = handle ? handle->frameMargins() : QMargins();
    return frame.isNull() ? kAssumedFrame : frame;
}

} // namespace

QSize WindowRoom(const QSize& available, const QMargins& frame)
{
    // An area of 1024 x 600 with the assumed frame gives 1016 x 566. A frame larger than the area
    // gives 0, not a negative size.
    return available.shrunkBy(frame).expandedTo(QSize(0, 0));
}

bool FitWindowIntoRoom(QWidget& window, const QSize& room)
{
    const QSize least = window.minimumSize().expandedTo(window.minimumSizeHint());
    const bool fits = least.width() <= room.width() && least.height() <= room.height();
    if (fits && window.width() <= room.width() && window.height() <= room.height())
        return false;
    QLayout* layout = window.layout();
    if (!fits && layout != nullptr && !window.property(kFittedProperty).toBool()) {
        // The content moves, layout and all, into a scroll area that takes the window's place.
        window.setProperty(kFittedProperty, true);
        const QSize wanted = window.size().expandedTo(least);
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("ScreenFitContent"));
        // Holds the content at its least size, so a smaller viewport makes it scroll instead of
        // squeezing it.
        content->setMinimumSize(least);
        // setLayout() takes the layout and its widgets away from the window, which leaves the
        // window free for the outer layout below.
        content->setLayout(layout);
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("ScreenFitScrollArea"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(content);
        auto* outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(scroll);
        window.setMinimumSize(0, 0);
        window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        window.resize(wanted);
    }
    // A minimum above the room would stop the resize below from shrinking the window: 800 x 700 in
    // a room of 1016 x 566 becomes 800 x 566.
    const QSize lesser = window.minimumSize().boundedTo(room);
    window.setMinimumSize(lesser);
    window.resize(window.size().boundedTo(room));
    return true;
}

TScreenFit::TScreenFit(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

TScreenFit::~TScreenFit()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool TScreenFit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog != nullptr && dialog->isWindow()) {
            const QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
            const QSize available = FAvailable.isValid() ? FAvailable : screen ? screen->availableSize() : QSize();
            if (available.isValid())
                FitWindowIntoRoom(*dialog, WindowRoom(available, FrameOf(*dialog)));
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kvw
