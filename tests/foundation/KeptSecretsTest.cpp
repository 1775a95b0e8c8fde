#include "foundation/KeptSecrets.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace kvw {
namespace {

TDigest32 Tag(int thread, int n)
{
    TDigest32 tag{};
    tag[0] = static_cast<std::uint8_t>(thread);
    tag[1] = static_cast<std::uint8_t>(n);
    return tag;
}

QByteArray Secret(int thread, int n)
{
    return QByteArray::number(thread) + '/' + QByteArray::number(n) + QByteArray(40, 'k');
}

// Threads keeping and finding at once, past the capacity: what is found is what was kept under
// that tag, and the first kept leave first.
TEST(KeptSecrets, ThreadsFindWhatWasKeptUnderTheirTagAlone)
{
    TKeptSecrets kept(4);
    constexpr int Threads = 8;
    std::vector<int> wrong(Threads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([t, &kept, &wrong] {
            for (int n = 0; n < 4000; ++n) {
                kept.Keep(Tag(t, n % 6), Secret(t, n % 6));
                QByteArray found;
                if (kept.Find(Tag(t, (n + 3) % 6), found) && found != Secret(t, (n + 3) % 6))
                    ++wrong[static_cast<std::size_t>(t)];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < Threads; ++t)
        EXPECT_EQ(wrong[static_cast<std::size_t>(t)], 0) << "thread " << t;

    TKeptSecrets few(2);
    few.Keep(Tag(0, 1), Secret(0, 1));
    few.Keep(Tag(0, 2), Secret(0, 2));
    QByteArray found;
    ASSERT_TRUE(few.Find(Tag(0, 1), found)); // now the most recent
    few.Keep(Tag(0, 3), Secret(0, 3));
    EXPECT_FALSE(few.Find(Tag(0, 2), found));
    EXPECT_TRUE(few.Find(Tag(0, 1), found));
    EXPECT_EQ(found, Secret(0, 1));
}

} // namespace
} // namespace kvw
