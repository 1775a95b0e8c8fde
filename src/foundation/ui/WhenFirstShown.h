#pragma once

#include <QWidget>

#include <functional>

namespace kvw {

// Runs `make` once, when `widget` first shows (at once when it shows already): for the parts of
// the main window that most starts never show, whose making would otherwise cost every start.
void CallWhenFirstShown(QWidget& widget, std::function<void()> make);

}  // namespace kvw
