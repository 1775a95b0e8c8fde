#include <QCoreApplication>
#include <gtest/gtest.h>

#include "TestRunResult.h"

// Tests of the core layers run with an event loop object but no display.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return kvw::test::TestRunResult(RUN_ALL_TESTS());
}
