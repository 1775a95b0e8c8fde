#pragma once

// The worker threads of e-mail and the web store at the program's end.

namespace kvw {

// Stops every sending, upload, transaction, download and listing thread still running; their
// completions are dropped, so no job, cache or window is touched once the program has closed.
void StopDistributionThreads();

}  // namespace kvw
