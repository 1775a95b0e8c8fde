// The window's start, stop and re-use act on the logger the window showed and their question
// named: another logger put in the reader while the question is open is left as it is, and so is
// the first, taken out. Both loggers are looked at through the simulator afterwards.

#include "loggerops/mainwindow/LoggerJourneyFixture.h"

#include "loggersim/JovSimFirmware.h"
#include "loggersim/PacketSimFirmware.h"

#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace kvw::test {
namespace {

constexpr int kSwapCOMNumber = 66;
constexpr int kSimReady = 0;
constexpr int kSimLogging = 2;
constexpr int kSimStopped = 3;

struct SwapOperation {
    const char* command;
    const char* question;
    int modeBefore;
    std::vector<int> modesAfter;  // of the logger the operation reached
    const char* eventLine;
};

const SwapOperation kSwapOperations[] = {
    {"StartLogger", "Do you wish to start the Kelvanorix logger ?", kSimReady, {1, 2}, "Logger started: "},
    {"StopLogger", "Do you wish to stop the Kelvanorix logger ?", kSimLogging, {kSimStopped}, "Logger stopped: "},
    {"ReuseLogger", "Do you wish to re-use the Kelvanorix logger ?", kSimStopped, {kSimReady}, "Logger reused: "},
};

const sim::TSimModel kSwapModels[] = {sim::TSimModel::Jov3a, sim::TSimModel::Orvo, sim::TSimModel::Pavo};

class WindowLoggerIdentityTest : public LoggerJourney {
protected:
    WindowLoggerIdentityTest() : LoggerJourney(kSwapCOMNumber) {}

    void SetUp() override
    {
        LoggerJourney::SetUp();
        // While a question is open, the logger `SwapTo` takes the place of the one in the reader.
        Presenter.SetFormShownHook(AnswerInTurn(Shown, Answers, [this](TMessageForm& form) {
            if (SwapTo >= 0 && form.MessageLabel()->text().startsWith(SwapAt)) {
                Line->Present(SwapTo);
                SwapTo = -1;
            }
        }));
    }

    static sim::TSimLoggerSetup Logger(sim::TSimModel model, std::uint32_t serial, int mode)
    {
        sim::TSimLoggerSetup setup;
        setup.model = model;
        setup.serialNumber = serial;
        if (mode != kSimReady) {
            setup.trip = sim::SimWaveTrip(30, false, setup.serialNumber);
            setup.trip.stopped = mode == kSimStopped;
        }
        return setup;
    }

    // What the program wrote to logger `index` or commanded it to do since the last look.
    int ChangesMadeTo(int index)
    {
        int changes = 0;
        Line->WithJov(index, [&](sim::TJovSimFirmware& f) {
            changes += int(f.InternalWriteLog().size() + f.ExternalWriteLog().size());
            f.ClearInternalWriteLog();
            f.ClearExternalWriteLog();
        });
        Line->WithPacket(index, [&](sim::TPacketSimFirmware& f) {
            changes += int(f.WriteLog().size());
            for (const sim::TPacketSimCommand& c : f.Commands())
                changes += c.command == f.kStart || c.command == f.kStop || c.command == f.kReuse ? 1 : 0;
            f.ClearWriteLog();
            f.ClearCommands();
        });
        return changes;
    }

    // Sample reads logger `unit` answered, without the reads of its serial number.
    int SampleReads(int unit)
    {
        int reads = 0;
        Line->WithJov(unit, [&reads](sim::TJovSimFirmware& f) { reads = f.MemoryReads() - f.SerialNumberReads(); });
        Line->WithPacket(unit, [&reads](sim::TPacketSimFirmware& f) { reads = f.MemoryReads() - f.SerialNumberReads(); });
        return reads;
    }

    int SwapTo = -1;
    QString SwapAt = QStringLiteral("Do you wish to");
};

TEST_F(WindowLoggerIdentityTest, ALoggerPutInWhileTheQuestionIsOpenIsLeftAsItIs)
{
    for (const sim::TSimModel model : kSwapModels) {
        for (const SwapOperation& op : kSwapOperations) {
            SCOPED_TRACE(sim::SimModelName(model).toStdString() + " " + op.command);
            Attach({Logger(model, 1400071, op.modeBefore), Logger(model, 1400072, op.modeBefore)});
            Shown.clear();
            Command("QueryLogger");
            ASSERT_TRUE(Shown.isEmpty()) << ShownText();
            const QString shown = Window().DataSet().FormattedSerialNumber;
            ASSERT_EQ(Window().windowTitle(), "Logger " + shown);
            ChangesMadeTo(0);
            ChangesMadeTo(1);
            const int linesBefore = EventLines().size();

            SwapTo = 1;
            Answers = {mbYes};
            Command(op.command);
            EXPECT_EQ(ChangesMadeTo(1), 0) << "nothing reached the logger put in";
            EXPECT_EQ(Line->Mode(1), op.modeBefore);
            EXPECT_EQ(ChangesMadeTo(0), 0) << "nor the logger taken out";
            EXPECT_EQ(Line->Mode(0), op.modeBefore);
            EXPECT_EQ(Window().windowTitle(), "Logger " + shown) << "the window shows the logger asked about";
            ASSERT_GE(Shown.size(), 2) << ShownText();
            EXPECT_EQ(ShownFirstLines()[0], op.question);
            EXPECT_TRUE(Shown[0].contains("Logger " + shown)) << "the question names the logger: " << ShownText();
            EXPECT_TRUE(Shown[1].startsWith("The logger in the reader is not the one read")) << ShownText();
            const QStringList lines = EventLines().mid(linesBefore);
            EXPECT_TRUE(lines.filter(op.eventLine).isEmpty()) << lines.join('\n').toStdString();
            ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
            EXPECT_TRUE(lines[0].contains("not the one read")) << lines[0].toStdString();

            // Put back, it is the one the next command reaches.
            Line->Present(0);
            Shown.clear();
            Answers = {mbYes, mbNo};  // the operation: yes; a re-use's read-first question: no
            Command(op.command);
            EXPECT_TRUE(std::count(op.modesAfter.begin(), op.modesAfter.end(), Line->Mode(0)) == 1)
                << Line->Mode(0) << " " << ShownText();
            EXPECT_EQ(Line->Mode(1), op.modeBefore);
            EXPECT_EQ(EventLines().mid(linesBefore).filter(QString::fromLatin1(op.eventLine) + shown).size(), 1);
            Window().DiscardChild();
        }
    }
}

// The read a re-use offers first reads the logger the re-use is about: one put in the reader while
// that question is open is neither read nor re-used.
TEST_F(WindowLoggerIdentityTest, TheReadBeforeAReuseReadsOnlyTheLoggerAskedAbout)
{
    for (const sim::TSimModel model : kSwapModels) {
        SCOPED_TRACE(sim::SimModelName(model).toStdString());
        Attach({Logger(model, 1400071, kSimStopped), Logger(model, 1400072, kSimStopped)});
        const int readsBefore = SampleReads(1);
        const int linesBefore = EventLines().size();
        SwapTo = 1;
        SwapAt = QStringLiteral("The data from this logger has not been recently read.");
        Shown.clear();
        Answers = {mbYes, mbYes};  // re-use: yes; read it first: yes
        Command("ReuseLogger");
        EXPECT_EQ(SampleReads(1), readsBefore) << "the logger put in is not read";
        EXPECT_EQ(Line->Mode(1), kSimStopped);
        EXPECT_EQ(Line->Mode(0), kSimStopped);
        const QStringList lines = EventLines().mid(linesBefore);
        EXPECT_TRUE(lines.filter("Logger samples read").isEmpty()) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.filter("Logger reused").isEmpty()) << lines.join('\n').toStdString();
        ASSERT_EQ(Shown.size(), 3) << ShownText();
        EXPECT_TRUE(Shown[2].startsWith("The logger in the reader is not the one read")) << ShownText();
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->DiscardChild();
    }
}

}  // namespace
}  // namespace kvw::test
