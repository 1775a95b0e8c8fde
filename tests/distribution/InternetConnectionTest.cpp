#include "distribution/InternetConnection.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(InternetConnection, OnlyAsleepOrDisconnectedStatesMeanNoConnection)
{
    struct Case
    {
        std::optional<std::uint32_t> state;
        int kind;
    };
    const Case cases[] = {
        {10, kInternetNone},       // asleep
        {20, kInternetNone},       // disconnected
        {30, kInternetNone},       // disconnecting
        {0, kInternetLAN},         // unknown
        {15, kInternetLAN},        // no such state
        {40, kInternetLAN},        // connecting
        {50, kInternetLAN},        // local only
        {60, kInternetLAN},        // site
        {70, kInternetLAN},        // global
        {std::nullopt, kInternetLAN}, // no bus, no service or no answer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state ? static_cast<int>(*c.state) : -1);
        EXPECT_EQ(InternetConnectionKindOf(c.state), c.kind);
    }
}

TEST(InternetConnection, AnInstalledProviderAnswersUntilItIsRemoved)
{
    SetInternetConnectionProvider([] { return 4; });
    EXPECT_EQ(InternetConnectionKind(), 4);
    EXPECT_FALSE(InternetConnected(InternetConnectionKind()));
    SetInternetConnectionProvider({});
    // The system's answer: whatever it is here, it is one of the two the query can give.
    const int kind = InternetConnectionKind();
    EXPECT_TRUE(kind == kInternetNone || kind == kInternetLAN) << kind;
}

} // namespace
} // namespace kvw
