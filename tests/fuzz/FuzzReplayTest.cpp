// Runs every fuzz target over its seed corpus (tests/fixtures/fuzz/<target>/): the inputs that
// once crashed a reader or broke a property, and a few good files of each kind. A broken property
// fails the test with the input's name; a crash ends it with the name printed just before.

#include "FuzzSupport.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>

#define KVW_FUZZ_TARGET(name) extern "C" int KvwFuzz_##name(const std::uint8_t* data, std::size_t size);
#include "FuzzTargetList.inc"
#undef KVW_FUZZ_TARGET

namespace kvw::test {
namespace {

struct TFuzzTarget {
    const char* name;
    int (*entry)(const std::uint8_t*, std::size_t);
};

const TFuzzTarget kTargets[] = {
#define KVW_FUZZ_TARGET(name) {#name, &KvwFuzz_##name},
#include "FuzzTargetList.inc"
#undef KVW_FUZZ_TARGET
};

void PrintTo(const TFuzzTarget& target, std::ostream* out)
{
    *out << target.name;
}

class FuzzReplayTest : public ::testing::TestWithParam<TFuzzTarget> {
protected:
    void SetUp() override
    {
        fuzz::SetFailureHandler([this](const char* file, int line, const QString& what) {
            ADD_FAILURE_AT(file, line) << current_.toStdString() << ": " << what.toStdString();
        });
    }
    void TearDown() override { fuzz::SetFailureHandler({}); }

    QString current_;
};

TEST_P(FuzzReplayTest, CorpusKeepsItsProperties)
{
    const TFuzzTarget& target = GetParam();
    const QDir corpus(FixturePath(QStringLiteral("fuzz/") + QLatin1String(target.name)));
    const QFileInfoList files = corpus.entryInfoList(QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << "no seeds in " << corpus.path().toStdString();
    for (const QFileInfo& file : files) {
        current_ = file.fileName();
        std::fprintf(stderr, "%s: %s\n", target.name, qPrintable(current_));
        const QByteArray bytes = ReadFileBytes(file.filePath());
        target.entry(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzReplayTest, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<TFuzzTarget>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kvw::test
