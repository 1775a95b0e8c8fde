#include "foundation/OnDemandLibrary.h"

#include <curl/curl.h>

#include <gtest/gtest.h>

namespace kvw {
namespace {

// A library that is not there, or a routine it lacks, gives no address and says why; the
// program's callers then fail as the library's own routine would.
TEST(OnDemandLibrary, MissingLibrariesAndRoutinesGiveNoAddressAndAReason)
{
    TOnDemandLibrary missing("libkvw-no-such-library.so.1");
    EXPECT_EQ(missing.Symbol("anything"), nullptr);
    EXPECT_TRUE(missing.Error().contains(QStringLiteral("libkvw-no-such-library.so.1")));
    EXPECT_EQ(missing.Symbol("anything"), nullptr); // asked again: still no address, no crash

    TOnDemandLibrary zlib("libz.so.1");
    EXPECT_NE(zlib.Symbol("zlibVersion"), nullptr);
    EXPECT_TRUE(zlib.Error().isEmpty());
    EXPECT_EQ(zlib.Symbol("kvwNoSuchRoutine"), nullptr);
    EXPECT_TRUE(zlib.Error().contains(QStringLiteral("kvwNoSuchRoutine")));
}

// The program's libcurl routines load the library on first use and pass every kind of option
// value through: numbers, texts, routines and 64-bit sizes.
TEST(OnDemandLibrary, CurlRoutinesReachTheLibraryWithEveryKindOfOption)
{
    ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    ASSERT_NE(info, nullptr);
    EXPECT_NE(info->version, nullptr);
    CURL* curl = curl_easy_init();
    ASSERT_NE(curl, nullptr);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_TIMEOUT, 5L), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_URL, "http://127.0.0.1:1/"), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(1) << 33), CURLE_OK);
    const curl_write_callback discard = [](char*, size_t size, size_t count, void*) { return size * count; };
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard), CURLE_OK);
    // An option libcurl does not know reaches it and is refused there.
    EXPECT_NE(curl_easy_setopt(curl, static_cast<CURLoption>(CURLOPTTYPE_LONG + 9999), 1L), CURLE_OK);
    long code = -1;
    EXPECT_EQ(curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code), CURLE_OK);
    EXPECT_EQ(code, 0);
    curl_slist* list = curl_slist_append(nullptr, "X-Test: 1");
    EXPECT_NE(list, nullptr);
    curl_slist_free_all(list);
    EXPECT_STRNE(curl_easy_strerror(CURLE_OK), "");
    curl_easy_cleanup(curl);
}

} // namespace
} // namespace kvw
