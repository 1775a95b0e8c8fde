/*
 * Builds imitation LED folders, each with a brightness file, and checks that CapsLockLedOn reports
 * a lit caps lock light in any of them. An empty tree, a missing one and text that is not a number
 * all give false.
 */
#include "platform/KeyboardLeds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kvw {
namespace {

void AddLed(const QTemporaryDir& root, const QString& name, const QByteArray& brightness)
{
    ASSERT_TRUE(QDir(root.path()).mkpath(name));
    QFile file(root.filePath(name + QStringLiteral("/brightness")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(brightness);
}

TEST(KeyboardLeds, AnyLitCapsLockLightCountsAndOtherLightsDoNot)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    EXPECT_FALSE(CapsLockLedOn(root.path()));
    // A lit num lock light beside a dark caps lock light shows that the folder's name counts, not
    // just its brightness.
    AddLed(root, QStringLiteral("input2::numlock"), "1\n");
    AddLed(root, QStringLiteral("input2::capslock"), "0\n");
    EXPECT_FALSE(CapsLockLedOn(root.path()));
    // A second keyboard shares the lock state; its light is as good as the first's.
    AddLed(root, QStringLiteral("input7::capslock"), "1\n");
    EXPECT_TRUE(CapsLockLedOn(root.path()));
}

TEST(KeyboardLeds, AMissingOrUnreadableTreeReadsAsOff)
{
    EXPECT_FALSE(CapsLockLedOn(QStringLiteral("/nonexistent/leds")));
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    AddLed(root, QStringLiteral("input2::capslock"), "garbage");
    EXPECT_FALSE(CapsLockLedOn(root.path()));
}

}  // namespace
}  // namespace kvw
