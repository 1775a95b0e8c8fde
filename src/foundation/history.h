#pragma once

// A most-recent-first list with a maximum length (recent files, combo-box histories).

#include <QString>
#include <QStringList>

#include <cstdint>

namespace kvw {

class THistory {
public:
    // File paths on Linux differ by case, so a history of paths compares case-sensitively.
    explicit THistory(uint16_t maximum, Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive);

    void AddEntry(const QString& text);

    uint16_t Maximum() const { return FMaximum; }
    QStringList& Strings() { return FEntries; }
    const QStringList& Strings() const { return FEntries; }
    qsizetype Count() const { return FEntries.size(); }

private:
    QStringList FEntries;
    uint16_t FMaximum;
    Qt::CaseSensitivity FSensitivity;
};

}  // namespace kvw
