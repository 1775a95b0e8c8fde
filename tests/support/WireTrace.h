#pragma once

// A failed test shows what its simulated line carried: a failure seen once on a loaded machine
// then says which bytes went where and when.

#include "loggersim/SimPtyPump.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace kvw::test {

inline void ShowWireTraceOfFailedTest(const sim::TSimPtyPump& pump)
{
    if (testing::Test::HasFailure()) {
        std::fputs(pump.WireTraceText().c_str(), stdout);
        std::fflush(stdout);
    }
}

}  // namespace kvw::test
