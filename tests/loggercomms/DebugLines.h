#pragma once

#include "foundation/ODShell.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kvw::test {

// Turns the debug log on for the life of the object and keeps the lines (or hands them to a
// function that may throw).
class DebugLines {
public:
    explicit DebugLines(std::function<void(const QString&)> onLine = {}) : onLine_(std::move(onLine)) {
        ODSSetSink([this](const QString& line) {
            lines_.append(line);
            if (onLine_)
                onLine_(line);
        });
        ODSInit(QString(), false, false, true);
    }
    ~DebugLines() {
        ODSInit(QString(), false, false, false);
        ODSSetSink({});
    }
    DebugLines(const DebugLines&) = delete;
    DebugLines& operator=(const DebugLines&) = delete;

    // The message parts of the lines written since, without the log's name field.
    QStringList Messages() const {
        QStringList messages;
        for (const QString& line : lines_)
            messages.append(line.mid(19));  // " " + 17-character name field + " "
        return messages;
    }

private:
    std::function<void(const QString&)> onLine_;
    QStringList lines_;
};

}  // namespace kvw::test
