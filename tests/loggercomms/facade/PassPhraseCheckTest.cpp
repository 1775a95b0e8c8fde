// Whether a logger holds a pass phrase, asked of each family over the simulated line: only the
// logger's own refusal of the blank phrase says it holds one. An answer lost, or no logger
// answering, leaves a failed result instead, so that no one is asked for a phrase the logger may
// not have.

#include "facade/SimLineFixture.h"

namespace kvw::test {
namespace {

struct TPhraseFamily {
    sim::TSimModel model;
    TKV6LoggerClass loggerClass;
    bool humidity;
};

const TPhraseFamily kPhraseFamilies[] = {
    {sim::TSimModel::Jov3a, KV6LoggerClass::Jov3a, true},
    {sim::TSimModel::Jov1, KV6LoggerClass::Jov1Jov3, false},
    {sim::TSimModel::Orvo, KV6LoggerClass::Orvo, false},
    {sim::TSimModel::Pavo, KV6LoggerClass::Pavo, false},
};

const QString kHeldPhrase = QStringLiteral("Cold room phrase");

class PassPhraseCheckTest : public SimLineTest {
protected:
    void AttachIdentified(const TPhraseFamily& family, const QString& phrase) {
        sim::TSimLoggerSetup setup;
        setup.model = family.model;
        setup.humiditySensor = family.humidity;
        setup.passPhrase = phrase;
        Attach({setup});
        facade->SetPreferredLoggerClass(family.loggerClass);
        facade->IDLoggerClassTypeVersionSerialNumberLocked();
        ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
        facade->ReadKernelInformation();
        ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
    }

    // The check as a caller sees it: "none", "holds one" (the logger said so) or "not read".
    std::string Check() {
        facade->SetLoggerResultOK();
        if (facade->LoggerHasNoPassPhrase())
            return "none";
        return facade->LastResultCode() == KV6Result::OK ? "holds one" : "not read";
    }
};

TEST_F(PassPhraseCheckTest, OnlyTheLoggersRefusalSaysItHoldsOne) {
    for (const TPhraseFamily& family : kPhraseFamilies) {
        SCOPED_TRACE(sim::SimModelName(family.model).toStdString());
        AttachIdentified(family, kHeldPhrase);
        EXPECT_EQ(Check(), "holds one");
        TearDown();

        AttachIdentified(family, QString());
        const std::int64_t before = line->ExchangeCount();
        EXPECT_EQ(Check(), "none");
        const std::int64_t exchanges = line->ExchangeCount() - before;
        ASSERT_GT(exchanges, 0);
        // The answer to each of the check's exchanges lost: asked again, or not read.
        for (std::int64_t n = 1; n <= exchanges; ++n) {
            SCOPED_TRACE(testing::Message() << "answer " << n << " of " << exchanges << " lost");
            sim::TSimExchangeFaults faults;
            faults.lostAnswer = n;
            line->ArmExchangeFaults(faults);
            EXPECT_NE(Check(), "holds one");
            line->ArmExchangeFaults({});
        }
        line->Present(-1);
        EXPECT_EQ(Check(), "not read") << "no logger in the reader";
        TearDown();
    }
}

}  // namespace
}  // namespace kvw::test
