#pragma once

#include <gtest/gtest.h>

#include <cstdio>

namespace kvw::test {

// Keep in step with KVW_TEST_SKIP_CODE in cmake/KvwTargets.cmake.
inline constexpr int kSkippedExitCode = 77;

// The exit code of a test program, so that ctest tells apart what passed, what did not run and what
// ran nothing at all: a skipped test with no failure gives the skip code; a program that ran no test
// (a filter that no longer names one) fails.
inline int TestRunResult(int runAllTestsResult)
{
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    if (runAllTestsResult != 0)
        return runAllTestsResult;
    if (unit.test_to_run_count() == 0) {
        std::fputs("No test ran: the filter names none of this program's tests.\n", stderr);
        return 1;
    }
    if (unit.skipped_test_count() > 0)
        return kSkippedExitCode;
    return 0;
}

}  // namespace kvw::test
