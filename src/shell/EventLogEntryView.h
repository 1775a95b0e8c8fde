#pragma once

// One event of the log to read whole: its message word-wrapped however long, and its fields one a
// line, in a small window beside the event log page that follows the selected event while open.

#include <QDialog>

#include <cstdint>

class QPlainTextEdit;

namespace kvw {

class TEventLogEntryView : public QDialog {
    Q_OBJECT
public:
    explicit TEventLogEntryView(QWidget* parent);

    // The line with its number; the text stays selectable for a copy.
    void SetLine(const QString& line, int64_t lineNumber);
    QString Text() const;
    QPlainTextEdit* TextBox() const { return FText; }

private:
    QPlainTextEdit* FText = nullptr;
};

}  // namespace kvw
