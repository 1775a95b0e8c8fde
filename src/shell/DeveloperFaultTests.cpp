/*
 * Causes errors and a busy loop on demand; the trapped and untrapped cases share one vector read
 * that throws std::out_of_range.
 */
#include "shell/DeveloperFaultTests.h"

#include "foundation/ExceptionRecorder.h"

#include <QElapsedTimer>
#include <QString>

#include <stdexcept>
#include <vector>

namespace kvw {

namespace {

int ReadPastTheEnd()
{
    const std::vector<int> values(3, 0);
    // Valid indexes are 0 to 2, so at(3) throws; volatile keeps the index a value read at run
    // time.
    volatile std::size_t index = values.size();
    return values.at(index);
}

}  // namespace

void ForceUntrappedException()
{
    ReadPastTheEnd();
}

void ForceTrappedException()
{
    try {
        ReadPastTheEnd();
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("ForceTrappedException"), QString::fromUtf8(e.what()));
    }
}

void ForceRaiseException()
{
    throw std::runtime_error("Forced raise of exception");
}

void ForceBusyWait(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
    }
}

}  // namespace kvw
