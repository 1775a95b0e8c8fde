/*
 * Puts the newest text first and moves a repeated one to the front.
 */
#include "foundation/history.h"

namespace kvw {

THistory::THistory(uint16_t maximum, Qt::CaseSensitivity sensitivity)
    : FMaximum(maximum), FSensitivity(sensitivity)
{
}

void THistory::AddEntry(const QString& text)
{
    const qsizetype empty = FEntries.indexOf(QString());
    if (empty >= 0) FEntries.removeAt(empty);
    for (qsizetype i = 0; i < FEntries.size(); ++i) {
        if (FEntries.at(i).compare(text, FSensitivity) == 0) {
            FEntries.removeAt(i);
            break;
        }
    }
    FEntries.prepend(text);
    // Each call adds one entry, so one removal restores a limit that held before.
    if (FEntries.size() > FMaximum) FEntries.removeLast();
}

}  // namespace kvw
