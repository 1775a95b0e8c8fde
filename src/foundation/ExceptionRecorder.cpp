/*
 * Keeps one process-wide record of the last handled error behind a mutex. RecordException builds
 * its entry first, takes the lock only to number and store it, then logs from its own copy.
 * LastHandledException copies the record out under the same lock, so a reader gets one whole
 * entry. DialogResultName is a separate table lookup.
 */
#include "foundation/ExceptionRecorder.h"

#include "foundation/ODShell.h"
#include "foundation/StackTraceText.h"
#include "foundation/UTCDateAndTimeUtilities.h"

#include <array>
#include <mutex>

#include <unistd.h>

namespace kvw {

namespace {

// Every recorded error carries the name of the base error type, whatever was caught.
constexpr const char* kRecordedTypeName = "Exception";

std::mutex recordLock;
TLastHandledException record;

constexpr std::array<const char*, 12> kDialogResultNames = {
    "None", "Ok", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No", "All", "NoToAll", "YesToAll", "Close"};

// The last resort when recording itself fails: the debug log may be what failed.
void ReportRecorderFailure() noexcept
{
    static constexpr char text[] = "RecordException: the error could not be recorded\n";
    // A bare write needs no allocation and cannot throw inside the catch handler; the minus 1
    // leaves out the terminating NUL.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, sizeof text - 1);
}

}  // namespace

void RecordException(const QString& routineName, const QString& message) noexcept
{
    // Taken in this function's own frame, so it points into the caller.
    const auto address =
        reinterpret_cast<std::uintptr_t>(__builtin_extract_return_addr(__builtin_return_address(0)));
    try {
        TLastHandledException entry;
        entry.message = message;
        entry.routine = routineName;
        entry.address = address;
        entry.stackTrace = CurrentStackTraceText(1);
        entry.typeName = QString::fromLatin1(kRecordedTypeName);
        entry.time = LocalNow();
        {
            const std::lock_guard guard(recordLock);
            // Read and stored under one lock, so two threads recording at once get different
            // numbers; the first error gets 1.
            entry.count = record.count + 1;
            record = entry;
        }
        if (ODSEnabled())
            ODSLogText(QStringLiteral("(%1) Exception #%2: %3-%4 at %5")
                           .arg(routineName, QString::number(entry.count), entry.typeName, message,
                                CodeAddressText(address)));
    } catch (...) {
        ReportRecorderFailure();
    }
}

TLastHandledException LastHandledException()
{
    const std::lock_guard guard(recordLock);
    return record;
}

QString DialogResultName(int result)
{
    // Tested before the cast: 11 gives "Close", while 12 and -1 give "Unknown".
    if (result < 0 || result >= static_cast<int>(kDialogResultNames.size()))
        return QStringLiteral("Unknown");
    return QString::fromLatin1(kDialogResultNames[static_cast<std::size_t>(result)]);
}

}  // namespace kvw
