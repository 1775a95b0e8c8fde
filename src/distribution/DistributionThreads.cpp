#include "distribution/DistributionThreads.h"

#include "distribution/SMTPEmailQueue.h"
#include "distribution/WebFileLoad.h"
#include "distribution/WebFolderCache.h"
#include "distribution/WebQueues.h"

namespace kvw {

namespace {

// An attempt asked to stop ends at libcurl's next progress call; this bounds the wait for it.
constexpr int kStopWaitMs = 5000;

}  // namespace

void StopDistributionThreads()
{
    StopSMTPEmailThread(kStopWaitMs);
    StopWebQueueThreads();
    StopWebLoadThread();
    StopWebListThread();
}

}  // namespace kvw
