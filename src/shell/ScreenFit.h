#pragma once

// Windows fit the screen they are shown on: a dialog whose least size is larger than the screen's
// free area (the parameters and options dialogs on a 1024 x 600 netbook or a 1366 x 768 laptop at
// 125 %) gets a scroll area around its content and a size that fits, so that every control and
// its buttons can still be reached.

#include <QMargins>
#include <QObject>
#include <QSize>

class QWidget;

namespace kvw {

// The room a window has on an available area once its frame is around it.
QSize WindowRoom(const QSize& available, const QMargins& frame);

// Fits one top-level window (a dialog with a layout) into `room`: its content scrolls where it
// needs more. True when it had to be changed.
bool FitWindowIntoRoom(QWidget& window, const QSize& room);

// Fits every dialog as it is shown, on the screen it is shown on; lives as long as the program.
class TScreenFit : public QObject
{
public:
    explicit TScreenFit(QObject* parent = nullptr);
    ~TScreenFit() override;
    TScreenFit(const TScreenFit&) = delete;
    TScreenFit& operator=(const TScreenFit&) = delete;

    // The free area of a screen to fit into instead of the real one (tests play a small screen).
    void SetAvailableArea(const QSize& area) { FAvailable = area; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSize FAvailable;
};

} // namespace kvw
