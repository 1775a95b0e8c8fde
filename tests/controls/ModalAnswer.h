#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace kvw::test {

// Answers the next modal dialog once its loop runs: `steps` gets the dialog as its type (null when
// another kind came up). A dialog the steps left open (a failed assertion) is rejected, so a test
// never hangs.
template <typename Dialog>
void WhenModal(std::function<void(Dialog*)> steps)
{
    QTimer::singleShot(0, [steps] {
        QWidget* modal = QApplication::activeModalWidget();
        steps(qobject_cast<Dialog*>(modal));
        if (auto* open = qobject_cast<QDialog*>(modal); open != nullptr && open->isVisible())
            open->reject();
    });
}

} // namespace kvw::test
