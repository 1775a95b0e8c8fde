// The window's Re-use of a Jov with another Jov put in the reader a few exchanges after the user
// answered No to reading it first: the logger taken out may have forgotten its period and delay.
// Wherever it is left so, the window's message and the event log name it and what it needs; put
// back, it is not called ready, a start is refused in its name, and a re-use or a parameter write
// makes it ready again. The line and the program share a virtual clock, so that the swap lands on
// the same exchange however busy the computer is.

#include "loggerops/parameters/ParametersDialogFixture.h"

#include "datawindow/views/KV6SummaryView.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "settings/ProgramState.h"
#include "support/VirtualLineClock.h"

#include <optional>

namespace kvw::test {
namespace {

constexpr std::uint32_t kFirst = 3701;
constexpr std::uint32_t kSecond = 3702;
constexpr int kWrittenPeriod = 300;
const QString kReadFirst = QStringLiteral("The data from this logger has not been recently read.");

struct TUnitHeld {
    TKV6LoggerMode mode = KV6LoggerMode::Unknown;
    int period = -1;
};

class ReuseLeftWithoutPeriodTest : public ParametersDialogTest {
protected:
    void SetUp() override
    {
        ParametersDialogTest::SetUp();
        // The swap is armed when the read-first question shows: nothing goes on the line until it
        // is answered.
        Presenter.SetFormShownHook(AnswerInTurn(Shown, Answers, [this](TMessageForm& form) {
            if (Pending && form.MessageLabel()->text().startsWith(kReadFirst)) {
                Line->ArmExchangeFaults(*Pending, 1);
                ArmedAt = Line->ExchangeCount();
                Pending.reset();
            }
        }));
    }

    static sim::TSimLoggerSetup StoppedJov(std::uint32_t serial, int period)
    {
        sim::TSimLoggerSetup setup = ReadyLogger(kJov, serial);
        setup.trip = sim::SimWaveTrip(10, true, setup.serialNumber);
        setup.trip.periodSeconds = period;
        setup.trip.stopped = true;
        return setup;
    }

    // Reuse Logger on a fresh pair, Yes to the re-use and No to reading first, the second logger put
    // in after `swapAfter` exchanges of what follows (none: 0); what was shown and logged.
    QString Reuse(std::int64_t swapAfter)
    {
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->DiscardChild();
        Attach({StoppedJov(kFirst, 60), StoppedJov(kSecond, 90)});
        Shown.clear();
        LinesBefore = int(EventLines().size());
        Pending = sim::TSimExchangeFaults{.swapAfter = swapAfter};
        Answers = {mbYes, mbNo};
        Command("ReuseLogger");
        EXPECT_FALSE(Pending) << "the read-first question was asked: " << ShownText();
        Exchanges = Line->ExchangeCount() - ArmedAt;
        Line->ArmExchangeFaults({});
        return Shown.join(QLatin1Char('\n'));
    }

    QString NewEvents() const { return EventLines().mid(LinesBefore).join(QLatin1Char('\n')); }

    // Logger `unit` as a query of the test's own reads it.
    TUnitHeld QueryUnit(int unit)
    {
        Line->Present(unit);
        GlobalComPortMap().Assign(COMPort, Line->DevicePath());
        TKV6LoggerInterface reader;
        reader.SetServices(OnLineClock(JourneyClock));
        reader.OpenPort(COMPort);
        reader.SetPreferredLoggerClass(KV6LoggerClass::Jov3a);
        reader.SetLoggerClass(KV6LoggerClass::NotIdentified);
        reader.IDLoggerClassTypeVersionSerialNumberLocked();
        reader.ReadKernelInformation();
        EXPECT_EQ(reader.LastResultCode(), 0) << "unit " << unit << ": " << reader.LastResultText().toStdString();
        TUnitHeld held{reader.GetLoggerMode(), int(std::lround(reader.GetSamplePeriod() * 86400))};
        reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        return held;
    }

    std::optional<sim::TSimExchangeFaults> Pending;
    std::int64_t ArmedAt = -1;
    std::int64_t Exchanges = 0;
    int LinesBefore = 0;
};

TEST_F(ReuseLeftWithoutPeriodTest, AJovLeftWithoutItsPeriodIsNamedNeverReadyAndMadeReadyByAReuseOrAWrite)
{
    const QString first = LoggerSerialNumberText(kFirst);
    Reuse(0);
    ASSERT_EQ(QueryUnit(0).mode, KV6LoggerMode::Ready) << ShownText();
    const std::int64_t span = Exchanges;
    ASSERT_GT(span, 0);
    int leftUnset = 0;
    for (std::int64_t n = 1; n <= span; ++n) {
        SCOPED_TRACE(testing::Message() << "the other logger put in after exchange " << n);
        const QString shown = Reuse(n);
        const QString events = NewEvents();
        const std::string why = (shown + QStringLiteral("\n-- event log --\n") + events).toStdString();
        const TUnitHeld held = QueryUnit(0);
        if (QueryUnit(1).mode != KV6LoggerMode::Stopped) {
            EXPECT_TRUE(shown.contains(LoggerSerialNumberText(kSecond))) << "the logger put in changed unnamed\n" << why;
        }
        if (held.mode != KV6LoggerMode::Ready || held.period > 0)
            continue;
        ++leftUnset;
        // Told on each surface, by its number, with what it needs.
        for (const QString& told : {shown, events}) {
            // Not read back from it once the other logger was in: it may not have been set.
            EXPECT_TRUE(told.contains(first) && told.contains(QStringLiteral("sample period")) &&
                        (told.contains(QStringLiteral("not ready for use")) ||
                         told.contains(QStringLiteral("may not have been set"))))
                << why;
        }

        // Back in the reader it is not ready to be started, and a start is refused in its name.
        Line->Present(0);
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->DiscardChild();
        Shown.clear();
        Command("QueryLogger");
        const TSummaryHeader header = SummaryHeader(Window().DataSet());
        EXPECT_NE(header.Subtitle, QStringLiteral("Logger is ready to be started")) << why;
        LinesBefore = int(EventLines().size());
        Answers = {mbYes};
        Command("StartLogger");
        EXPECT_EQ(QueryUnit(0).mode, KV6LoggerMode::Ready) << ShownText();
        EXPECT_TRUE(Shown.join(QLatin1Char('\n')).contains(first)) << ShownText();
        EXPECT_TRUE(NewEvents().contains(first) && NewEvents().contains(QStringLiteral("sample period")))
            << NewEvents().toStdString();

        // Made ready: in turn by a re-use and by the Parameters dialog's write.
        Line->Present(0);
        Shown.clear();
        if (leftUnset % 2 == 1) {
            Answers = {mbYes};  // it holds no trip: it is not offered to be read first
            Command("ReuseLogger");
        } else {
            EXPECT_TRUE(ProgramParameters([](TProgramParametersForm& form) {
                Change(form, kWrittenPeriod, QStringLiteral("Made ready"));
                form.OKButton()->click();
            }));
        }
        const TUnitHeld ready = QueryUnit(0);
        EXPECT_EQ(ready.mode, KV6LoggerMode::Ready) << ShownText();
        if (leftUnset % 2 == 1) {
            EXPECT_GT(ready.period, 0) << ShownText();
            // The period it was given is told, as it is not the user's choice.
            const QString told = Shown.join(QLatin1Char('\n'));
            EXPECT_TRUE(told.contains(first) && told.contains(QStringLiteral("sample period")) &&
                        told.contains(QStringLiteral("ready for use")) &&
                        !told.contains(QStringLiteral("not ready")))
                << ShownText();
        } else {
            EXPECT_EQ(ready.period, kWrittenPeriod) << ShownText();
        }
    }
    EXPECT_GT(leftUnset, 0) << "no swap left the logger without its period";
}

}  // namespace
}  // namespace kvw::test
