#pragma once

// What the Summary, Values and Statistics tabs draw: lines of coloured items laid out in
// columns. Built by pure functions of the data set; the page view only paints it.

#include <QColor>
#include <QString>

#include <vector>

namespace kvw {

struct TPageItem {
    QString Text;
    QColor Colour;
};

struct TPageLine {
    std::vector<TPageItem> Items; // one per column
    bool Separator = false;
    bool Heading = false;
};

using TTextPage = std::vector<TPageLine>;

// Labels and values of a page.
inline const QColor kAnnotationColour{0, 0, 128};
inline const QColor kDataColour{0, 0, 0};

inline void AddLabelLine(TTextPage& page, const QString& label, const QString& value, const QString& third = {})
{
    TPageLine line;
    line.Items = {{label, kAnnotationColour}, {value, kDataColour}};
    if (!third.isEmpty())
        line.Items.push_back({third, kDataColour});
    page.push_back(line);
}
inline void AddTextLine(TTextPage& page, const QString& text, const QColor& colour = kDataColour, bool heading = false)
{
    TPageLine line;
    line.Items = {{text, colour}};
    line.Heading = heading;
    page.push_back(line);
}
inline void AddBlankLine(TTextPage& page) { page.push_back({}); }
inline void AddSeparatorLine(TTextPage& page) { page.push_back({{}, true, false}); }

}  // namespace kvw
