#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

int* volatile gLost = nullptr;

// A leak planted in a timer callback: the leak check must fail this program.
TEST(PlantedLeak, InATimerCallback)
{
    bool ran = false;
    QTimer::singleShot(0, [&ran] {
        gLost = new int[16];
        gLost = nullptr;
        ran = true;
    });
    while (!ran)
        QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

}  // namespace
