#pragma once

#include "shell/ShellHelpers.h"

#include <QLabel>
#include <QResizeEvent>

namespace kvw {

// A path shown whole where the page has room and shortened in the middle only where it has not: it
// asks the layout for the whole text's width, accepts less, and shortens again at every resize.
class TPathLabel : public QLabel
{
public:
    explicit TPathLabel(QWidget* parent) : QLabel(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    void SetPath(const QString& path)
    {
        FPath = path;
        setProperty("path", path);
        updateGeometry();
        SetLabelTextShortened(*this, FPath);
    }

    QSize sizeHint() const override
    {
        return {fontMetrics().horizontalAdvance(FPath) + 2 * margin(), QLabel::sizeHint().height()};
    }
    QSize minimumSizeHint() const override { return {kMinimumWidth, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        SetLabelTextShortened(*this, FPath);
    }

private:
    static constexpr int kMinimumWidth = 60;
    QString FPath;
};

}  // namespace kvw
