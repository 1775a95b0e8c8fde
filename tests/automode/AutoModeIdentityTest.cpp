// The automatic mode finds a logger of every family, and acts only on the logger it identified:
// a logger put in the reader in its place between two steps, or during the read, is left as it is
// and is the next logger of the run.

#include "AutoModeFixture.h"
#include "support/TestSupport.h"

#include <QProgressBar>

namespace kvw::test {
namespace {

class AutoModeIdentity : public AutoModeJourney {
protected:
    void SetUp() override
    {
        UseTestFolders();
        stopWhenScriptDone = true;
        AutoModeSettings& a = GlobalSettings().AutoMode;
        a.ReadLogger = a.SaveKVFile = a.ReuseLogger = a.StartLogger = true;
    }

    static sim::TSimLoggerSetup Stopped(sim::TSimModel model, std::uint32_t serial, bool humidity, int samples = 60)
    {
        sim::TSimLoggerSetup setup;
        setup.model = model;
        setup.serialNumber = serial;
        setup.humiditySensor = humidity;
        setup.trip = sim::SimWaveTrip(samples, humidity);
        setup.trip.stopped = true;
        return setup;
    }

    QString TripFile(int unit) const
    {
        return KVXFolder() + QStringLiteral("/S_%1.kvx").arg(line->Setup(unit).serialNumber);
    }

    QStringList EventLines() const
    {
        QStringList lines;
        for (std::int64_t i = 1; i <= eventLog->GetTotalLines(); ++i)
            lines << eventLog->GetLine(i);
        return lines;
    }
};

// Jov1 and Jov3 loggers answer at another rate than the other families: each is found, read,
// saved, re-used and started in turn with the others.
TEST_F(AutoModeIdentity, ALoggerOfEveryFamilyIsFoundAndRunThrough)
{
    StartLine({Stopped(sim::TSimModel::Jov3, 3100401, true), Stopped(sim::TSimModel::Jov1, 3100402, false),
               Stopped(sim::TSimModel::Jov3a, 3100403, false), Stopped(sim::TSimModel::Jov3, 3100404, false),
               Stopped(sim::TSimModel::Orvo, 3100405, true), Stopped(sim::TSimModel::Pavo, 3100406, false)});
    script = {0, 1, 2, 3, 4, 5};
    RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);

    const QString memo = MemoText();
    EXPECT_EQ(memo.count(QStringLiteral("Identified Jov1-Jov3 logger ")), 3) << memo.toStdString();
    EXPECT_EQ(memo.count(QStringLiteral("Completed.  REMOVE LOGGER.")), 6) << memo.toStdString();
    EXPECT_FALSE(memo.contains(QStringLiteral("Timed out"))) << memo.toStdString();
    for (int unit = 0; unit < line->Count(); ++unit) {
        SCOPED_TRACE(unit);
        ExpectTripFile(TripFile(unit), unit);
        EXPECT_EQ(line->Mode(unit), 1) << "counting down its start delay";
    }
}

class AutoModeSwap : public AutoModeIdentity, public testing::WithParamInterface<sim::TSimModel> {};

// The operator swaps the logger after its trip was saved, before the re-use: the second logger
// keeps its trip, the first is not re-used, and the run goes on with the second.
TEST_P(AutoModeSwap, ALoggerSwappedBeforeTheReuseIsLeftAsItIsAndRunNext)
{
    StartLine({Stopped(GetParam(), 3100501, false), Stopped(GetParam(), 3100502, false)});
    script = {0};
    bool swapped = false;
    const QMetaObject::Connection watch = QObject::connect(&Mode().Memo(), &QPlainTextEdit::textChanged, [&] {
        if (!swapped && MemoText().endsWith(QStringLiteral("Reusing logger."))) {
            swapped = true;
            line->Present(1);
        }
    });
    RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
    QObject::disconnect(watch);
    ASSERT_TRUE(swapped) << MemoText().toStdString();

    const QString memo = MemoText();
    EXPECT_TRUE(memo.contains(QStringLiteral("The logger in the reader is not the one read"))) << memo.toStdString();
    EXPECT_FALSE(memo.contains(QStringLiteral("cancelled"))) << memo.toStdString();
    EXPECT_EQ(memo.count(QStringLiteral("Completed.  REMOVE LOGGER.")), 1) << memo.toStdString();
    EXPECT_EQ(line->Mode(0), 3) << "the first keeps its trip";
    EXPECT_EQ(line->Mode(1), 1) << "the second was run through as the next logger";
    ExpectTripFile(TripFile(0), 0);
    ExpectTripFile(TripFile(1), 1);
    EXPECT_FALSE(EventLines().filter(QStringLiteral("is not the one read")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Families, AutoModeSwap, testing::Values(sim::TSimModel::Jov3a, sim::TSimModel::Orvo),
                         [](const testing::TestParamInfo<sim::TSimModel>& info) {
                             return sim::SimModelName(info.param).toStdString();
                         });

// A logger swapped while its samples are read: the mixed trip is not saved and neither logger is
// changed by that turn; the logger now in the reader is read, saved, re-used and started next.
TEST_F(AutoModeIdentity, ALoggerSwappedDuringTheReadGivesNoFileAndIsRunNext)
{
    StartLine({Stopped(sim::TSimModel::Jov3a, 3100601, false, 3000),
               Stopped(sim::TSimModel::Jov3a, 3100602, false, 3000)});
    script = {0};
    QProgressBar& bar = Mode().ProgressBar();
    const QMetaObject::Connection watch = QObject::connect(&bar, &QProgressBar::valueChanged, [&](int value) {
        if (value > 10 && value < 90 && line->Presented() == 0)
            line->Present(1);
    });
    RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
    QObject::disconnect(watch);

    const QString memo = MemoText();
    ASSERT_TRUE(memo.contains(QStringLiteral("The logger in the reader changed during the read"))) << memo.toStdString();
    EXPECT_FALSE(QFileInfo::exists(TripFile(0)));
    EXPECT_EQ(line->Mode(0), 3);
    ExpectTripFile(TripFile(1), 1);
    EXPECT_EQ(line->Mode(1), 1);
}

}  // namespace
}  // namespace kvw::test
