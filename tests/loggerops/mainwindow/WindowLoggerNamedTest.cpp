// The window's refusals and failures leave their logger's name where a user looks later: each leaves
// one event-log line naming the logger (a read of no logger says that none could be identified),
// and a failure after the logger was taken out during a question names it in every message that
// follows.

#include "loggerops/mainwindow/LoggerJourneyFixture.h"

#include "loggermodel/KV6SerialNumbers.h"
#include "support/LoggerAccountChecks.h"

#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace kvw::test {
namespace {

constexpr int kNamedCOMNumber = 67;
constexpr std::uint32_t kNamedSerial = 1400911;
constexpr int kNamedReady = 0;
constexpr int kNamedLogging = 2;
constexpr int kNamedStopped = 3;

struct TNamedCase {
    const char* name;
    sim::TSimModel model;
    int mode;
    sim::TSimRecal recalibration;
    const char* command;
    std::deque<TMsgDlgBtn> answers;
    // The logger is taken out of the reader when a message starting so shows ("": before the
    // command; none: never).
    const char* takeOutAt;
    // The logger the command is about: the one shown; else none (a read reads whichever logger is
    // in the reader), said as such.
    bool shownLogger = true;
};

const TNamedCase kNamedCases[] = {
    {"StartRefusedLogging", sim::TSimModel::Jov3a, kNamedLogging, sim::TSimRecal::OK, "StartLogger", {mbYes}, nullptr},
    {"ReuseRefusedReady", sim::TSimModel::Orvo, kNamedReady, sim::TSimRecal::OK, "ReuseLogger", {mbYes}, nullptr},
    {"StopRefusedStopped", sim::TSimModel::Pavo, kNamedStopped, sim::TSimRecal::OK, "StopLogger", {mbYes}, nullptr},
    {"StartTakenOut", sim::TSimModel::Orvo, kNamedReady, sim::TSimRecal::OK, "StartLogger", {mbYes},
     "Do you wish to start"},
    {"ReuseTakenOut", sim::TSimModel::Jov3a, kNamedStopped, sim::TSimRecal::OK, "ReuseLogger", {mbYes, mbNo},
     "Do you wish to re-use"},
    {"ReadUnplugged", sim::TSimModel::Pavo, kNamedStopped, sim::TSimRecal::OK, "ReadLogger", {}, "", false},
    // Re-use, No to reading first, and the logger taken out while the stop it needs is asked.
    {"ReuseLoggingTakenOut", sim::TSimModel::Orvo, kNamedLogging, sim::TSimRecal::OK, "ReuseLogger",
     {mbYes, mbNo, mbYes}, "This logger must be stopped"},
    {"StartTakenOutDuringCalibrationWarning", sim::TSimModel::Orvo, kNamedReady, sim::TSimRecal::Warning, "StartLogger",
     {mbYes, mbOK}, "This logger's calibration expires"},
};

class WindowLoggerNamed : public LoggerJourney, public ::testing::WithParamInterface<TNamedCase> {
protected:
    WindowLoggerNamed() : LoggerJourney(kNamedCOMNumber) {}

    void SetUp() override
    {
        LoggerJourney::SetUp();
        Presenter.SetFormShownHook(AnswerInTurn(Shown, Answers, [this](TMessageForm& form) {
            if (TakeOutAt != nullptr && *TakeOutAt != '\0' &&
                form.MessageLabel()->text().startsWith(QString::fromLatin1(TakeOutAt))) {
                Line->Present(-1);
                TakenOutAt = Shown.size();
                TakeOutAt = nullptr;
            }
        }));
    }

    const char* TakeOutAt = nullptr;
    qsizetype TakenOutAt = -1;  // messages shown up to and with the one the logger was taken out at
};

TEST_P(WindowLoggerNamed, EachRefusalOrFailureLeavesOneEventLineNamingItsLogger)
{
    const TNamedCase& c = GetParam();
    sim::TSimLoggerSetup setup;
    setup.model = c.model;
    setup.serialNumber = kNamedSerial;
    setup.recalibration = c.recalibration;
    if (c.mode != kNamedReady) {
        setup.trip = sim::SimWaveTrip(20, false, setup.serialNumber);
        setup.trip.stopped = c.mode == kNamedStopped;
    }
    Attach(setup);
    Command("QueryLogger");
    ASSERT_TRUE(Shown.isEmpty()) << ShownText();
    const QString serial = Window().DataSet().FormattedSerialNumber;
    ASSERT_EQ(serial, LoggerSerialNumberText(kNamedSerial));
    const qsizetype linesBefore = EventLines().size();

    TakeOutAt = c.takeOutAt;
    if (TakeOutAt != nullptr && *TakeOutAt == '\0') {
        Line->Present(-1);
        TakenOutAt = 0;
    }
    Answers = c.answers;
    Command(c.command);

    const QStringList lines = EventLines().mid(linesBefore);
    const std::string why = ShownText() + "\n-- event log --\n" + lines.join('\n').toStdString();
    EXPECT_TRUE(TakeOutAt == nullptr || *TakeOutAt == '\0') << "the message to take the logger out at showed\n" << why;
    const QString named = c.shownLogger ? serial : QStringLiteral("no logger could be identified");
    EXPECT_FALSE(lines.filter(named).isEmpty()) << why;
    ExpectEventLinesNameTheirLoggerOnce(lines.join(QLatin1Char('\n')));
    // The message the logger was taken out at and every one after it name the logger (a
    // calibration warning is about the logger in the reader, whichever it is).
    for (qsizetype i = std::max<qsizetype>(TakenOutAt - 1, 0); c.shownLogger && TakenOutAt >= 0 && i < Shown.size();
         ++i) {
        if (!Shown[i].startsWith(QStringLiteral("This logger's calibration"))) {
            EXPECT_TRUE(Shown[i].contains(serial)) << "message " << i << " names no logger\n" << why;
        }
    }
    EXPECT_FALSE(Window().windowTitle().contains(QStringLiteral("unknown"), Qt::CaseInsensitive)) << why;
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowLoggerNamed, ::testing::ValuesIn(kNamedCases),
                         [](const ::testing::TestParamInfo<TNamedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvw::test
