// The logger's Summary in the window tells what was last read from the logger, or that it is not
// known: after a start or a stop whose outcome could not be read back (another logger put in the reader at
// each exchange in turn), after a write of its parameters cut short by a lost answer, another logger
// put in or the logger taken out at each exchange in turn, for a Jov left without its sample period,
// and after a read cut off by taking the logger out at each exchange in turn. The line and the program share a virtual clock,
// so that a swap lands on the same exchange however busy the computer is.

#include "datawindow/views/KV6SummaryView.h"
#include "datawindow/views/PageTexts.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "loggerops/mainwindow/LoggerJourneyFixture.h"
#include "loggerops/KV6PasswordDialog.h"
#include "loggerops/parameters/ParametersDialogFixture.h"
#include "loggersim/JovSimFirmware.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <optional>

namespace kvw::test {
namespace {

constexpr int kSummaryCOMNumber = 68;
constexpr std::uint32_t kMeant = 1400404;
constexpr std::uint32_t kOther = 1400402;
constexpr int kReadyBadge = 4;   // the green tick
constexpr int kJovPeriodAt = 38; // the sample period's word in a Jov's kernel

const sim::TSimModel kFamilies[] = {sim::TSimModel::Jov3a, sim::TSimModel::Orvo, sim::TSimModel::Pavo};

enum class TTrip
{
    None,
    Logging,
    Stopped
};

// A command that changes the logger's state, and what it changes.
struct TModeChange
{
    const char* command;
    const char* question;
    TTrip before;
    const char* titleBefore;
    const char* uncertain; // the account of an outcome not read back
};

const TModeChange kModeChanges[] = {
    {"StartLogger", "Do you wish to start the Kelvanorix logger ?", TTrip::None, "Ready",
     "may have been started"},
    {"StopLogger", "Do you wish to stop the Kelvanorix logger ?", TTrip::Logging, "Logging...",
     "may have been stopped"},
};

// The Summary header's title for each of the simulator's modes (0 Ready .. 3 Stopped).
const QString kTitleOfMode[] = {QStringLiteral("Ready"), QStringLiteral("Start delay"),
                                QStringLiteral("Logging..."), QStringLiteral("Stopped")};

QString SummaryGrabPath(const QString& name)
{
    return ArtefactPath(QStringLiteral("loggerops/summary-") + name + QStringLiteral(".png"));
}

// The text after `label` on a painted page.
QString ValueOf(const QStringList& page, const QString& label)
{
    const qsizetype at = page.indexOf(label);
    return at >= 0 && at + 1 < page.size() ? page[at + 1] : QString();
}

class LoggerSummaryShown : public LoggerJourney
{
protected:
    LoggerSummaryShown() : LoggerJourney(kSummaryCOMNumber) {}

    void SetUp() override
    {
        LoggerJourney::SetUp();
        // The swap is armed as the command's question is answered: nothing goes on the line before.
        Presenter.SetFormShownHook(AnswerInTurn(Shown, Answers, [this](TMessageForm& form) {
            if (Pending && !ArmAt.isEmpty() && form.MessageLabel()->text().startsWith(ArmAt))
                Arm();
        }));
    }

    static sim::TSimLoggerSetup Logger(sim::TSimModel model, std::uint32_t serial, TTrip trip = TTrip::None)
    {
        sim::TSimLoggerSetup setup;
        setup.model = model;
        setup.serialNumber = serial;
        if (trip != TTrip::None) {
            setup.trip = sim::SimWaveTrip(30, false, serial);
            setup.trip.stopped = trip == TTrip::Stopped;
        }
        return setup;
    }

    void Arm()
    {
        Line->ArmExchangeFaults(*Pending, SwapTo);
        ArmedAt = Line->ExchangeCount();
        Pending.reset();
    }

    // The Summary page's texts, one after the other.
    QStringList Summary() { return PaintPage(*Window().SummaryPage(), {1000, 1600}).Strings(); }

    void Grab(const QString& name) { EXPECT_TRUE(Form().grab().toImage().save(SummaryGrabPath(name))); }

    std::optional<sim::TSimExchangeFaults> Pending;
    QString ArmAt; // the question armed at
    int SwapTo = -1;
    std::int64_t ArmedAt = -1;
};

TEST_F(LoggerSummaryShown, AStartOrStopNotReadBackLeavesNoStateFromBeforeIt)
{
    for (const TModeChange& change : kModeChanges) {
        for (const sim::TSimModel model : kFamilies) {
            SCOPED_TRACE(sim::SimModelName(model).toStdString() + " " + change.command);
            // The command on a fresh pair after a query, the other logger put in `swapAfter` exchanges
            // after the question was answered (0: never); the exchanges the command made after it.
            const auto command = [&](std::int64_t swapAfter) {
                for (TKV6MDIChildDataForm* window : KV6DataWindows())
                    window->DiscardChild();
                Attach({Logger(model, kMeant, change.before), Logger(model, kOther, change.before)});
                Shown.clear();
                Command("QueryLogger");
                EXPECT_EQ(SummaryHeader(Window().DataSet()).Title, QString::fromLatin1(change.titleBefore))
                    << ShownText();
                Pending = sim::TSimExchangeFaults{.swapAfter = swapAfter};
                ArmAt = QString::fromLatin1(change.question);
                SwapTo = 1;
                Answers = {mbYes};
                Command(change.command);
                EXPECT_FALSE(Pending) << "the question was asked: " << ShownText();
                const std::int64_t made = Line->ExchangeCount() - ArmedAt;
                Line->ArmExchangeFaults({});
                return made;
            };
            const int modeBefore = change.before == TTrip::None ? 0 : 2;
            const std::int64_t span = command(0);
            ASSERT_NE(Line->Mode(0), modeBefore) << ShownText();
            ASSERT_GT(span, 0);
            int uncertain = 0;
            for (std::int64_t n = 1; n <= span; ++n) {
                SCOPED_TRACE(testing::Message() << "the other logger put in after exchange " << n);
                command(n);
                const int mode = Line->Mode(0);
                const TSummaryHeader header = SummaryHeader(Window().DataSet());
                const QStringList page = Summary();
                const std::string why = ShownText() + "\n-- summary --\n" + page.join(u'|').toStdString();
                // Nothing of the logger put in is shown as the one meant.
                EXPECT_EQ(ValueOf(page, QStringLiteral("Serial Number:")), LoggerSerialNumberText(kMeant))
                    << why;
                // A state shown is the one the logger is in; else it is said not to be known.
                if (header.Title == QStringLiteral("Unknown")) {
                    EXPECT_TRUE(header.Subtitle.contains(QStringLiteral("not known"))) << why;
                    EXPECT_EQ(ValueOf(page, QStringLiteral("Logger Status:")), QStringLiteral("unknown"))
                        << why;
                } else {
                    EXPECT_EQ(header.Title, kTitleOfMode[mode]) << why;
                }
                if (!Shown.join(u'\n').contains(QString::fromLatin1(change.uncertain)))
                    continue;
                ++uncertain;
                EXPECT_EQ(header.Title, QStringLiteral("Unknown")) << why;
                if (uncertain == 1)
                    Grab(QString::fromLatin1(change.command) + QStringLiteral("-not-read-back-") +
                         sim::SimModelName(model));
            }
            EXPECT_GT(uncertain, 0) << "no swap left the outcome unknown";
        }
    }
}

TEST_F(LoggerSummaryShown, AJovWithoutItsSamplePeriodIsNeitherTickedNorCalledReady)
{
    Attach(Logger(sim::TSimModel::Jov3a, kMeant));
    Line->WithJov(
        0, [](sim::TJovSimFirmware& f) { f.Internal()[kJovPeriodAt] = f.Internal()[kJovPeriodAt + 1] = 0; });
    Command("QueryLogger");
    ASSERT_TRUE(Shown.isEmpty()) << ShownText();
    const TSummaryHeader header = SummaryHeader(Window().DataSet());
    const QStringList page = Summary();
    const std::string why = page.join(u'|').toStdString();
    EXPECT_EQ(header.Title, QStringLiteral("Not ready")) << why;
    EXPECT_NE(header.Badge, kReadyBadge) << "no ready tick beside \"Not ready\"";
    EXPECT_EQ(ValueOf(page, QStringLiteral("Logger Status:")), QStringLiteral("Not ready")) << why;
    Grab(QStringLiteral("jov-without-period"));

    // Given a period, the same logger is ready again.
    Line->WithJov(0, [](sim::TJovSimFirmware& f) { f.Internal()[kJovPeriodAt] = 30; });
    Command("QueryLogger");
    EXPECT_EQ(SummaryHeader(Window().DataSet()).Badge, kReadyBadge);
    EXPECT_EQ(ValueOf(Summary(), QStringLiteral("Logger Status:")), QStringLiteral("Ready"));
}

TEST_F(LoggerSummaryShown, AReadCutOffByTakingTheLoggerOutKeepsWhatWasReadOfIt)
{
    constexpr int kTriesPerFamily = 12;
    for (const sim::TSimModel model : kFamilies) {
        SCOPED_TRACE(sim::SimModelName(model).toStdString());
        QStringList queried;
        // Read after a query, the logger taken out `takeOutAfter` exchanges into the read (0: never);
        // the exchanges the read made.
        const auto read = [&](std::int64_t takeOutAfter) {
            for (TKV6MDIChildDataForm* window : KV6DataWindows())
                window->DiscardChild();
            Attach(Logger(model, kMeant, TTrip::Stopped));
            Command("QueryLogger");
            queried = Summary();
            Shown.clear();
            Pending = sim::TSimExchangeFaults{.swapAfter = takeOutAfter};
            ArmAt.clear();
            SwapTo = -1; // the line left empty
            Arm();
            Command("ReadLogger");
            const std::int64_t made = Line->ExchangeCount() - ArmedAt;
            Line->ArmExchangeFaults({});
            return made;
        };
        const std::int64_t span = read(0);
        ASSERT_EQ(Window().DataSet().DataSource, KV6DataSetSource::Logger) << ShownText();
        const QString version = ValueOf(queried, QStringLiteral("Logger Version:"));
        ASSERT_FALSE(version.isEmpty()) << queried.join(u'|').toStdString();
        int cutOff = 0;
        for (std::int64_t n = 1; n < span; n += std::max<std::int64_t>(1, span / kTriesPerFamily)) {
            SCOPED_TRACE(testing::Message() << "the logger taken out after exchange " << n);
            read(n);
            const QStringList page = Summary();
            const std::string why = ShownText() + "\n-- summary --\n" + page.join(u'|').toStdString();
            if (Window().DataSet().DataSource != KV6DataSetSource::Kernel)
                continue;
            ++cutOff;
            // The logger as the query and the read's own identification found it.
            EXPECT_EQ(SummaryHeader(Window().DataSet()).Title, QStringLiteral("Stopped")) << why;
            EXPECT_EQ(ValueOf(page, QStringLiteral("Logger Version:")), version) << why;
            EXPECT_EQ(ValueOf(page, QStringLiteral("Serial Number:")), LoggerSerialNumberText(kMeant)) << why;
            EXPECT_EQ(ValueOf(page, QStringLiteral("Logger Status:")), QStringLiteral("Stopped")) << why;
            if (cutOff == 1)
                Grab(QStringLiteral("read-cut-off-") + sim::SimModelName(model));
        }
        EXPECT_GT(cutOff, 0) << "no read was cut off";
    }
}

// The Parameters dialog's write, each fault at each exchange in turn from OK on.
struct TWriteFault {
    const char* name;
    bool lost;  // the answer lost; otherwise the line swapped to `swapTo`
    int swapTo; // -1: the logger taken out, none put in
};

const TWriteFault kWriteFaults[] = {
    {"answer lost", true, 1}, {"another logger put in", false, 1}, {"logger taken out", false, -1}};

constexpr int kWrittenPeriodSeconds = 120;
const QString kWrittenLine = QStringLiteral("Written line");

class LoggerSummaryShownAfterWrite : public ParametersDialogTest
{
protected:
    void SetUp() override
    {
        ParametersDialogTest::SetUp();
        // No logger here has a pass phrase: one asked for ends the write.
        SetPasswordDialogShownHook([this](TSubmitPasswordDialog& dialog) {
            Shown << QStringLiteral("[pass phrase asked]");
            QTimer::singleShot(0, &dialog, [&dialog] { dialog.CancelBtn()->click(); });
        });
    }

    void TearDown() override
    {
        SetPasswordDialogShownHook({});
        ParametersDialogTest::TearDown();
    }

    // What logger `unit` holds, as a query of the test's own reads it.
    struct THeld {
        int period = -1;
        QString line1;
    };
    THeld Held(const Family& family, int unit)
    {
        Line->Present(unit);
        GlobalComPortMap().Assign(COMPort, Line->DevicePath());
        TKV6LoggerInterface reader;
        reader.SetServices(OnLineClock(JourneyClock));
        reader.OpenPort(COMPort);
        reader.SetPreferredLoggerClass(family.model == sim::TSimModel::Orvo   ? KV6LoggerClass::Orvo
                                       : family.model == sim::TSimModel::Pavo ? KV6LoggerClass::Pavo
                                                                              : KV6LoggerClass::Jov3a);
        reader.SetLoggerClass(KV6LoggerClass::NotIdentified);
        reader.IDLoggerClassTypeVersionSerialNumberLocked();
        reader.ReadKernelInformation();
        EXPECT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        EXPECT_EQ(reader.GetSerialNumber(), unit == 0 ? kMeant : kOther);
        THeld held{int(std::lround(reader.GetSamplePeriod() * 86400)),
                   reader.GetUserData().section(QLatin1Char(','), 0, 0).remove(QLatin1Char('"')).trimmed()};
        reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        return held;
    }

    // The Summary page's texts, one after the other.
    QStringList Summary() { return PaintPage(*Window().SummaryPage(), {1000, 1600}).Strings(); }

    // A fresh pair queried, then the dialog's write with `faults` armed as OK is clicked; the
    // exchanges the write and its read-back made.
    std::int64_t Write(const Family& family, const std::optional<sim::TSimExchangeFaults>& faults, int swapTo)
    {
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->DiscardChild();
        Attach({ReadyLogger(family, kMeant), ReadyLogger(family, kOther)});
        Command("QueryLogger");
        Shown.clear();
        std::int64_t armedAt = -1;
        EXPECT_TRUE(ProgramParameters([&](TProgramParametersForm& form) {
            Change(form, kWrittenPeriodSeconds, kWrittenLine);
            Line->ArmExchangeFaults(faults.value_or(sim::TSimExchangeFaults{}), swapTo);
            armedAt = Line->ExchangeCount();
            form.OKButton()->click();
        }));
        const std::int64_t made = Line->ExchangeCount() - armedAt;
        Line->ArmExchangeFaults({});
        return made;
    }

    void ExpectOnlyWhatWasReadShown(const Family& family)
    {
        const QString period = QStringLiteral("Sample period:");
        const QString line = QStringLiteral("User Data:");
        // The Summary of the logger as the write leaves it, and as it was before.
        const std::int64_t span = Write(family, std::nullopt, -1);
        ASSERT_GT(span, 0);
        const QStringList written = Summary();
        const THeld heldWritten = Held(family, 0);
        ASSERT_EQ(heldWritten.period, kWrittenPeriodSeconds) << ShownText();
        ASSERT_EQ(heldWritten.line1, kWrittenLine) << ShownText();
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->DiscardChild();
        Attach({ReadyLogger(family, kMeant), ReadyLogger(family, kOther)});
        Command("QueryLogger");
        const QStringList before = Summary();
        const THeld heldBefore = Held(family, 0);
        ASSERT_NE(heldBefore.period, kWrittenPeriodSeconds);
        ASSERT_NE(ValueOf(before, period), ValueOf(written, period));
        // What the page shows under `label` for a value the logger holds as before the write, or as
        // written.
        const auto expected = [&](const QString& label, bool asBefore, bool asWritten) {
            return asBefore ? ValueOf(before, label) : asWritten ? ValueOf(written, label) : QStringLiteral("(neither)");
        };
        // A Jov's engine asks again for an answer lost: there only a logger swapped or taken out
        // leaves the write unread.
        int notKnown = 0;
        for (const TWriteFault& fault : kWriteFaults) {
            for (std::int64_t n = 1; n <= span; ++n) {
                SCOPED_TRACE(testing::Message() << fault.name << " at exchange " << n);
                sim::TSimExchangeFaults faults;
                if (fault.lost)
                    faults.lostAnswer = n;
                else
                    faults.swapAfter = n;
                Write(family, faults, fault.swapTo);
                const TSummaryHeader header = SummaryHeader(Window().DataSet());
                const QStringList page = Summary();
                const THeld held = Held(family, 0);
                const std::string why = ShownText() + "\n-- summary --\n" + page.join(u'|').toStdString() +
                                        "\n-- the logger holds -- period " + std::to_string(held.period) +
                                        ", line " + held.line1.toStdString();
                EXPECT_EQ(ValueOf(page, QStringLiteral("Serial Number:")), LoggerSerialNumberText(kMeant)) << why;
                // The programming shown is the logger's; else it is said not to be known.
                if (header.Title == QStringLiteral("Unknown")) {
                    ++notKnown;
                    EXPECT_TRUE(header.Subtitle.contains(QStringLiteral("not known"))) << why;
                    EXPECT_EQ(page.indexOf(period), -1) << why;
                    if (notKnown == 1)
                        Grab(QStringLiteral("write-not-read-back-") + sim::SimModelName(family.model));
                    continue;
                }
                EXPECT_EQ(ValueOf(page, period),
                          expected(period, held.period == heldBefore.period, held.period == kWrittenPeriodSeconds))
                    << why;
                EXPECT_EQ(ValueOf(page, line),
                          expected(line, held.line1 == heldBefore.line1, held.line1 == kWrittenLine))
                    << why;
            }
        }
        EXPECT_GT(notKnown, 0) << "no write was left unread";
    }

    void Grab(const QString& name) { EXPECT_TRUE(Form().grab().toImage().save(SummaryGrabPath(name))); }
};

TEST_F(LoggerSummaryShownAfterWrite, AJovWriteNotReadBackLeavesNoProgrammingFromBeforeIt)
{
    ExpectOnlyWhatWasReadShown(kJov);
}

TEST_F(LoggerSummaryShownAfterWrite, AnOrvoWriteNotReadBackLeavesNoProgrammingFromBeforeIt)
{
    ExpectOnlyWhatWasReadShown(kOrvo);
}

TEST_F(LoggerSummaryShownAfterWrite, APavoWriteNotReadBackLeavesNoProgrammingFromBeforeIt)
{
    ExpectOnlyWhatWasReadShown(kPavo);
}

} // namespace
} // namespace kvw::test
