#include <QApplication>
#include <gtest/gtest.h>

#include "TestRunResult.h"

// Widget tests run on the offscreen platform unless the caller chose another.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    return kvw::test::TestRunResult(RUN_ALL_TESTS());
}
