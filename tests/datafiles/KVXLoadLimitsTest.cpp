// The one cap on what a KVX load reads: a file past it is refused at the open, at the read when it
// grew meanwhile, and at the parse.

#include "datafiles/KV6LoadDataSetFromJSONKVXFile.h"
#include "datafiles/KVXJSONDocument.h"
#include "datafiles/KVXJSONSampleArrays.h"
#include "datafiles/KVXLoadLimits.h"

#include "KVXTestData.h"

#include <QFile>
#include <QTemporaryDir>

#include <map>

#include <gtest/gtest.h>

namespace kvw {
namespace {

// A file that grows between its open (50 bytes) and its read is read whole while within the cap
// and refused once past it, never read on past the cap.
TEST(KVXLoadLimits, AFileGrowingWhileReadIsBoundByTheCap)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("growing.kvx"));
    struct Case {
        const char* name;
        qint64 cap;
        bool read;
    };
    const Case cases[] = {{"within the cap", 300, true}, {"at the cap", 250, true}, {"past the cap", 249, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::WriteWholeFile(path, QByteArray(50, 'a')));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QFile writer(path);
        ASSERT_TRUE(writer.open(QIODevice::Append));
        writer.write(QByteArray(200, 'b'));
        writer.close();
        QString failure;
        const std::optional<QByteArray> text = ReadKVXFileText(file, 50, c.cap, &failure);
        ASSERT_EQ(text.has_value(), c.read) << failure.toStdString();
        if (text) {
            EXPECT_EQ(*text, QByteArray(50, 'a') + QByteArray(200, 'b'));
            EXPECT_TRUE(failure.isEmpty());
        } else {
            EXPECT_TRUE(failure.startsWith(QStringLiteral("File too large: "))) << failure.toStdString();
        }
    }
}

// A text past the cap is no document, however it reached the parser; a file past it loads as no
// data set, with the reason.
TEST(KVXLoadLimits, TextsPastTheCapAreRefused)
{
    {
        // Never written: the parser refuses it by its size, before reading a byte.
        const QByteArray past(kMaxKVXTextBytes + 1, Qt::Uninitialized);
        TKVXJSONDocument document;
        EXPECT_FALSE(document.Parse(past));
    }
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("huge.kvx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{");
    ASSERT_TRUE(file.resize(kMaxKVXTextBytes + 1));  // sparse: no disk taken
    file.close();
    TKV6LoggerDataSet dataSet;
    QString text;
    TKV6InterfaceResult result = KV6Result::OK;
    LoadDataSetFromJSONKVXFile(path, test::DefaultKey(), false, text, result, dataSet, {});
    EXPECT_EQ(result, 160);
    EXPECT_TRUE(text.startsWith(QStringLiteral("File too large"))) << text.toStdString();
}

// The wide reading is what a processor with the 512-bit instructions runs, asked of the processor
// here apart from the reader's own check, and the test hook alone turns it off: a build or a check
// that lost it would leave every such processor on the narrow path without a word.
TEST(KVXLoadLimits, TheWideReadingRunsWhereTheProcessorHasIt)
{
#if defined(__x86_64__)
    const bool processorHasIt = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
                                __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq") &&
                                __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("popcnt");
#else
    const bool processorHasIt = false;
#endif
    EXPECT_EQ(kvxsamples::WideSamplesAvailable(), processorHasIt);
    TKVXJSONDocument::AllowWideNumberReading(false);
    EXPECT_FALSE(kvxsamples::WideSamplesAvailable());
    TKVXJSONDocument::AllowWideNumberReading(true);
    EXPECT_EQ(kvxsamples::WideSamplesAvailable(), processorHasIt);
#if defined(__x86_64__)
    const bool processorHasFourLanes = __builtin_cpu_supports("avx2");
#else
    const bool processorHasFourLanes = false;
#endif
    EXPECT_EQ(kvxsamples::FourSamplesAvailable(), processorHasFourLanes);
    TKVXJSONDocument::AllowFourLaneNumberReading(false);
    EXPECT_FALSE(kvxsamples::FourSamplesAvailable());
    TKVXJSONDocument::AllowFourLaneNumberReading(true);
    EXPECT_EQ(kvxsamples::FourSamplesAvailable(), processorHasFourLanes);
}

// Each parse of samples as the writer writes them takes the widest reading the processor and the
// test hooks allow: the counts of samples each reading gave show it, not only the switch above.
TEST(KVXLoadLimits, AParseTakesTheWidestReadingAllowed)
{
#if defined(__x86_64__)
    const bool eight = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
                       __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq") &&
                       __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("popcnt");
    const bool four = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    // 64 samples: whole batches of eight and of four. The text goes on past the array, as a file's
    // does, so that the last elements are read ahead too.
    QByteArray array = "[";
    for (int i = 0; i < 64; ++i)
        array += "\r\n\t\t\t\t" + QByteArray::number(i % 2 == 0 ? -12.375 - i : 7.5 + i, 'f', 3) +
                 (i < 63 ? "," : "");
    const QByteArray text = "{\"a\":" + array + "],\"pad\":\"" + QByteArray(80, ' ') + "\"}";
    struct Case {
        const char* name;
        bool allowWide, allowFour;
        std::size_t lanes;  // the reading expected to give every sample
    };
    const Case cases[] = {
        {"both allowed", true, true, eight ? 8u : four ? 4u : 1u},
        {"the 512-bit reading refused", false, true, four ? 4u : 1u},
        {"both refused", false, false, 1},
        {"only the 512-bit one allowed", true, false, eight ? 8u : 1u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKVXJSONDocument::AllowWideNumberReading(c.allowWide);
        TKVXJSONDocument::AllowFourLaneNumberReading(c.allowFour);
        std::map<std::size_t, std::uint64_t> before;
        for (const std::size_t lanes : {8u, 4u, 1u})
            before[lanes] = kvxsamples::SamplesReadAtOnce(lanes);
        TKVXJSONDocument document;
        const bool parsed = document.Parse(text);
        TKVXJSONDocument::AllowFourLaneNumberReading(true);
        TKVXJSONDocument::AllowWideNumberReading(true);
        ASSERT_TRUE(parsed);
        const std::optional<std::vector<double>> numbers = document.TakeNumbers(document.Member(document.Root(), "a"));
        ASSERT_TRUE(numbers);
        ASSERT_EQ(numbers->size(), 64u);
        for (const std::size_t lanes : {8u, 4u, 1u})
            EXPECT_EQ(kvxsamples::SamplesReadAtOnce(lanes) - before[lanes], lanes == c.lanes ? 64u : 0u)
                << lanes << " at once";
    }
#else
    GTEST_SKIP() << "the lane readings are x86-64 only";
#endif
}

}  // namespace
}  // namespace kvw
