// The automatic mode's re-use of a Pavo with another stopped Pavo put in the reader a few exchanges
// after "Reusing logger.": where the command reached the logger put in, erasing its unread trip,
// the turn names that logger as one that may have been re-used instead, never as one left as it
// is. The swap is placed by exchange from that line, over every exchange up to the command and
// past it, so that the one between the last identity read and the command is among them however
// the turn's exchanges fall.

#include "AutoModeFixture.h"

#include "loggermodel/KV6SerialNumbers.h"

#include <QTextBlock>

namespace kvw::test {
namespace {

constexpr std::uint32_t kMeant = 4400301;
constexpr std::uint32_t kPutIn = 4400302;
constexpr std::int64_t kSwapsAfterTheLine = 12;

class AutoModeCommandTaken : public AutoModeJourney {
protected:
    void SetUp() override
    {
        UseTestFolders();
        stopWhenScriptDone = true;
        AutoModeSettings& a = GlobalSettings().AutoMode;
        a.ReadLogger = a.SaveKVFile = a.ReuseLogger = true;
    }

    static sim::TSimLoggerSetup Stopped(std::uint32_t serial, int samples)
    {
        sim::TSimLoggerSetup setup;
        setup.model = sim::TSimModel::Pavo;
        setup.serialNumber = serial;
        setup.trip = sim::SimWaveTrip(samples, false, setup.serialNumber);
        setup.trip.stopped = true;
        return setup;
    }

    // One turn with the logger put in `swapAfter` exchanges after "Reusing logger."; the mode is
    // stopped as soon as it identifies that logger, so that only the turn meant for the first acts.
    QString Turn(std::int64_t swapAfter)
    {
        // On the line's clock: a turn's pauses and time-outs cost no wall time.
        StartLine({Stopped(kMeant, 30), Stopped(kPutIn, 20)}, std::make_shared<sim::TSimLineClock>());
        script = {0};
        bool armed = false;
        const QString putIn = LoggerSerialNumberText(kPutIn);
        const QMetaObject::Connection watch = QObject::connect(&Mode().Memo(), &QPlainTextEdit::textChanged, [&] {
            const QString last = Mode().Memo().document()->lastBlock().text();
            if (!armed && last.contains(QStringLiteral("Reusing logger."))) {
                armed = true;
                line->ArmExchangeFaults({.swapAfter = swapAfter}, 1);
            } else if (last.contains(QStringLiteral("Identified")) && last.contains(putIn) && AutoModeRunning()) {
                QTest::mouseClick(&Button("StopButton"), Qt::LeftButton);
            }
        });
        RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
        QObject::disconnect(watch);
        line->ArmExchangeFaults({});
        EXPECT_TRUE(armed) << MemoText().toStdString();
        QString events;
        for (std::int64_t i = 1; i <= eventLog->GetTotalLines(); ++i)
            events += eventLog->GetLine(i) + QLatin1Char('\n');
        return MemoText() + QStringLiteral("\n-- event log --\n") + events;
    }

    void EndTurn()
    {
        AutoModeJourney::TearDown();
        line.reset();
        for (const QString& file : FilesUnder(Home.path(), QStringLiteral("Test Event Log *")))
            QFile::remove(file);
        QDir(KVXFolder()).removeRecursively();
    }

    TKV6LoggerDataSet Query(int unit)
    {
        TKV6LoggerInterface reader;
        OnLine(reader);
        QueryUnit(reader, unit);
        EXPECT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        TKV6LoggerDataSet held;
        EXPECT_TRUE(reader.CopyLoggerInformationToDataSet(QStringLiteral("test"), held));
        reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        line->Present(-1);
        return held;
    }
};

TEST_F(AutoModeCommandTaken, ALoggerPutInThatMayHaveTakenTheReuseIsNamedSo)
{
    const QString putIn = LoggerSerialNumberText(kPutIn);
    int taken = 0;
    for (std::int64_t n = 1; n <= kSwapsAfterTheLine; ++n) {
        SCOPED_TRACE(testing::Message() << "swap after exchange " << n << " from \"Reusing logger.\"");
        const QString told = Turn(n);
        const std::string why = told.toStdString();
        const TKV6LoggerDataSet second = Query(1);
        EndTurn();
        EXPECT_FALSE(told.contains(QStringLiteral("[AUTO MODE] Logger reused: ") + putIn))
            << "the logger put in had a turn of its own\n" << why;
        if (TKV6LoggerMode(second.LoggerMode) != KV6LoggerMode::Ready)
            continue;
        ++taken;
        // Re-used with its trip never read: named on both surfaces as one that may have taken it.
        const QString instead = QStringLiteral(" may have been re-used, or logger %1 instead of it").arg(putIn);
        for (const QString& surface : told.split(QStringLiteral("\n-- event log --\n"))) {
            EXPECT_TRUE(surface.contains(instead)) << why;
        }
        EXPECT_FALSE(told.contains(putIn + QStringLiteral(" was in the reader after the command and was left as it is")))
            << why;
    }
    EXPECT_GT(taken, 0) << "no swap put the logger in before the command";
}

}  // namespace
}  // namespace kvw::test
