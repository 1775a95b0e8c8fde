/*
 * Puts off a function until a widget's first Show event: a watcher filters the widget's events
 * and, on that one, unhooks itself, schedules its own deletion and runs the function.
 */
#include "foundation/ui/WhenFirstShown.h"

#include <QEvent>

#include <utility>

namespace kvw {

namespace {

// Owned by the widget; goes once it has run.
class TFirstShowWatcher : public QObject {
public:
    TFirstShowWatcher(QWidget& widget, std::function<void()> make)
        : QObject(&widget), FWidget(widget), FMake(std::move(make))
    {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &FWidget && event->type() == QEvent::Show) {
            // Unhooked before make() runs, so a show event that it causes cannot start it again.
            FWidget.removeEventFilter(this);
            const std::function<void()> make = std::move(FMake);
            deleteLater();
            make();
        }
        // False lets the widget handle the event as usual.
        return false;
    }

private:
    QWidget& FWidget;
    std::function<void()> FMake;
};

}  // namespace

void CallWhenFirstShown(QWidget& widget, std::function<void()> make)
{
    if (widget.isVisible())
        make();
    else
        new TFirstShowWatcher(widget, std::move(make));
}

}  // namespace kvw
