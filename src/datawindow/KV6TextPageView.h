#pragma once

// Paints a text page in columns on a cream surface; it keeps no data of its own between repaints
// and asks its source for the page each time.

#include "datawindow/KV6TextPage.h"

#include <QWidget>

#include <functional>

namespace kvw {

class TKV6TextPageView : public QWidget {
public:
    using TPageSource = std::function<TTextPage(const QWidget&)>;

    explicit TKV6TextPageView(TPageSource source, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPageSource source_;
};

}  // namespace kvw
