/*
 * Tests the debug log and the exception recorder that writes through it, by catching finished
 * lines in a sink and feeding the log a clock set by hand. A typical test calls ODSInit, empties
 * the captured list with Take to drop the line that enabling writes, logs, and compares what a
 * second Take returns. Log settings, channel flags and the exception count outlive a single test,
 * so the fixture resets the settings and flags, while tests of the count compare it with its value
 * at their start.
 */
#include "foundation/DateTimeValue.h"
#include "foundation/ExceptionRecorder.h"

#include "foundation/ODShell.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace kvw {
namespace {

constexpr TDateTime kSixOClock = 46085.25;  // 2026-03-04 06:00:00
constexpr double kStep = 1.0 / 4096.0;      // 21.09375 s, exact in binary

// Captures the lines and drives the clock; puts the log back to its quiet state afterwards.
class DebugLogTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The lock is needed because the thread tests log from four threads at once, and
        // QStringList does not guard itself.
        ODSSetSink([this](const QString& line) {
            const std::lock_guard guard(linesLock);
            lines.append(line);
        });
        // The C locale fixes the decimal point, so the golden lines do not depend on the machine's
        // language.
        ODSTakeLocaleSettings(QLocale::c());
        UseClock(kSixOClock);
    }
    // The sink and the clock functions hold a pointer to this fixture, so they must be removed
    // before it is destroyed; a later log line would otherwise reach a dead object.
    void TearDown() override
    {
        ODSInit(QString(), false, false, false);
        ODSSetSink({});
        ODSSetClock({});
        ODSSetCommandLine({});
        ODSTakeLocaleSettings(QLocale::system());
        SetSerialDataDebugFlag(false);
        SetNPSDebugFlag(false);
    }
    // Sets the time before handing over the functions, so a read made during ODSSetClock already
    // sees the start, and zeroes the counter afterwards, so such a read is not counted.
    void UseClock(TDateTime start)
    {
        now = start;
        ODSSetClock({[this] {
                         ++clockReads;
                         return now;
                     },
                     [this] {
                         ++clockReads;
                         return counterDays;
                     }});
        clockReads = 0;
    }
    // Returns the captured lines and leaves the list empty, so a test sees only what was logged
    // since the previous call.
    QStringList Take()
    {
        const std::lock_guard guard(linesLock);
        return std::exchange(lines, {});
    }

    std::mutex linesLock;
    QStringList lines;
    TDateTime now = 0.0;
    double counterDays = 1.5;
    int clockReads = 0;
};

// With both options the time has nine decimals and is followed by the seconds since the previous
// stamp. The datestamp alone is rounded to milliseconds, 21.09375 s becoming 21.094, and the
// counter alone prints the counter itself, not an interval. The space before the name stays even
// with no tag and no time.
TEST_F(DebugLogTest, WritesGoldenLinesForEachTimeField)
{
    struct Case {
        const char* what;
        const char* tag;
        bool datestamp;
        bool hiRes;
        const char* expected;
    } const cases[] = {
        {"both time options", "KVW", true, true,
         "KVW: 2026-03-04 06:00:21.093750000  21.093750000 NAME:             text"},
        {"datestamp alone", "KVW", true, false, "KVW: 2026-03-04 06:00:21.094 NAME:             text"},
        {"counter alone", "KVW", false, true, "KVW: 1.500000000 NAME:             text"},
        {"no time field", "KVW", false, false, "KVW:  NAME:             text"},
        {"no tag", "", true, false, "2026-03-04 06:00:21.094 NAME:             text"},
        {"no tag and no time", "", false, false, " NAME:             text"},
    };
    for (const auto& c : cases) {
        ODSInit(QString::fromLatin1(c.tag), c.datestamp, c.hiRes, true);
        UseClock(kSixOClock);
        Take();
        now = kSixOClock + kStep;
        ODSLogNamedText(QStringLiteral("NAME"), QStringLiteral("text"));
        EXPECT_EQ(Take(), QStringList{QString::fromLatin1(c.expected)}) << c.what;
    }
}

// The interval runs from the previous line, not from the start of the log: the second line comes
// three steps after the first, and 3 x 21.09375 s is 63.28125 s.
TEST_F(DebugLogTest, MeasuresEachStampFromThePreviousOne)
{
    ODSInit(QStringLiteral("KVW"), true, true, true);
    UseClock(kSixOClock);
    Take();
    now = kSixOClock + kStep;
    ODSLogText(QStringLiteral("first"));
    now = kSixOClock + 4 * kStep;
    ODSLogText(QStringLiteral("second"));
    const QString blankName(17, u' ');
    EXPECT_EQ(Take(), (QStringList{"KVW: 2026-03-04 06:00:21.093750000  21.093750000 " + blankName + " first",
                                   "KVW: 2026-03-04 06:01:24.375000000  63.281250000 " + blankName + " second"}));

    // Numbers and times follow the user's locale.
    ODSTakeLocaleSettings(QLocale(QLocale::German, QLocale::Germany));
    now += kStep;
    ODSLogNamedText(QStringLiteral("DE"), QStringLiteral("x"));
    EXPECT_EQ(Take(), QStringList{"KVW: 2026-03-04 06:01:45,468750000  21,093750000 DE:               x"});
}

// Messages are built from printf-style formats with a list of arguments: %-2d pads 5 to "5 "
// inside the brackets, and %.2f follows the log's locale, giving 1,50.
TEST_F(DebugLogTest, FormatsMessagesUnderTheLogsSettings)
{
    ODSInit(QString(), false, false, true);
    ODSTakeLocaleSettings(QLocale(QLocale::German, QLocale::Germany));
    SetNPSDebugFlag(true);
    Take();
    ODSLogNamed(QStringLiteral("Serial"), QStringLiteral("(COM%-2d) %s %.2f"), {5, QStringLiteral("open"), 1.5});
    ODSLog(QStringLiteral("%d bytes"), {12});
    ODSLogInfo(QStringLiteral("%s"), {QStringLiteral("info")});
    NPSDebugLogFmt(QStringLiteral("set %s"), {QStringLiteral("Defaults")});
    // A text given for %d must neither throw at the caller nor lose the line: the log writes the
    // error with the format string instead, and leaves the name field blank.
    ODSLogNamed(QStringLiteral("Bad"), QStringLiteral("%d items"), {QStringLiteral("text")});
    const QStringList sent = Take();
    ASSERT_EQ(sent.size(), 5);
    EXPECT_EQ(sent[0], QStringLiteral(" Serial:           (COM5 ) open 1,50"));
    EXPECT_EQ(sent[1], QStringLiteral("                   12 bytes"));
    EXPECT_EQ(sent[2], QStringLiteral(" INFO:             info"));
    EXPECT_EQ(sent[3], QStringLiteral(" NPS:              set Defaults"));
    EXPECT_TRUE(sent[4].startsWith(QStringLiteral("                   Exception "))) << sent[4].toStdString();
    EXPECT_TRUE(sent[4].endsWith(QStringLiteral(" in format string '%d items'"))) << sent[4].toStdString();

    SetNPSDebugFlag(false);
    NPSDebugLogFmt(QStringLiteral("set %s"), {QStringLiteral("Defaults")});
    EXPECT_TRUE(Take().isEmpty());
}

// The field is up to 16 characters of the name, a colon, then blanks up to 17. A longer name is
// cut to 16 so that the colon still fits, and a name of nothing but white space counts as empty
// and gets no colon.
TEST_F(DebugLogTest, FillsTheNameFieldToSeventeenCharacters)
{
    ODSInit(QString(), false, false, true);
    struct Case {
        const char* name;
        const char* field;
    } const cases[] = {
        {"", "                 "},
        {" \t\r\n", "                 "},
        {"INFO", "INFO:            "},
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP:"},
        {"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOP:"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOP:"},
    };
    for (const auto& c : cases) {
        Take();
        ODSLogNamedText(QString::fromLatin1(c.name), QStringLiteral("m"));
        EXPECT_EQ(Take(), QStringList{QStringLiteral(" ") + QString::fromLatin1(c.field) + QStringLiteral(" m")}) << c.name;
    }
}

TEST_F(DebugLogTest, StaysSilentAndCheapWhenDisabled)
{
    ODSInit(QStringLiteral("KVW"), true, true, false);
    EXPECT_FALSE(ODSEnabled());
    // The channel flags are on, so the silence below can only come from the main switch.
    SetSerialDataDebugFlag(true);
    SetNPSDebugFlag(true);
    ODSLogNamedText(QStringLiteral("NAME"), QStringLiteral("text"));
    ODSLogText(QStringLiteral("text"));
    SerialDataDebugLog(QStringLiteral("bytes"));
    NPSDebugLog(QStringLiteral("set"));
    EXPECT_TRUE(Take().isEmpty());
    // Disabled calls must return before reading the clock, not merely discard the finished line.
    EXPECT_EQ(clockReads, 0);

    ODSInit(QStringLiteral("KVW"), false, false, true);
    EXPECT_TRUE(ODSEnabled());
    EXPECT_EQ(Take(), QStringList{"KVW:  ODSINIT:          ODS enabled.  Tag: \"KVW\", Datestamp: OFF, HiRes: OFF"});
}

// The log itself is on here, yet channel lines appear only after their own flag is set. Serial
// data lines carry no name, while NPS lines do.
TEST_F(DebugLogTest, WritesChannelLinesOnlyWhileTheirFlagIsOn)
{
    ODSInit(QString(), false, false, true);
    Take();
    SerialDataDebugLog(QStringLiteral("off"));
    NPSDebugLog(QStringLiteral("off"));
    EXPECT_TRUE(Take().isEmpty());

    SetSerialDataDebugFlag(true);
    SetNPSDebugFlag(true);
    EXPECT_TRUE(GetSerialDataDebugFlag());
    EXPECT_TRUE(GetNPSDebugFlag());
    SerialDataDebugLog(QStringLiteral("bytes"));
    NPSDebugLog(QStringLiteral("set"));
    EXPECT_EQ(Take(), (QStringList{"                   bytes", " NPS:              set"}));
}

// Names match without regard to case after a leading - or /, and bare words are no switches. The
// value is simply the next argument, even when that is itself a switch: -Debug yields /DEVELOPER.
// Of -Log and -log the first wins, giving out.txt, and -Last has nothing after it, so its value is
// empty.
TEST_F(DebugLogTest, ReadsEarlySwitchesFromTheCommandLine)
{
    ODSInit(QString(), false, false, true);
    const char* const argv[] = {"kelvanorix", "-Debug", "/DEVELOPER", "Plain", "-Log", "out.txt", "-log", "second", "-Last"};
    ODSSetCommandLine(static_cast<int>(std::size(argv)), argv);
    Take();
    struct Case {
        const char* name;
        bool found;
        const char* value;
        const char* line;
    } const cases[] = {
        {"debug", true, "/DEVELOPER", " INFO:             ODS: early command line option \"-Debug\" processed"},
        {"Developer", true, "Plain", " INFO:             ODS: early command line option \"/DEVELOPER\" processed"},
        {"plain", false, "", nullptr},
        {"kelvanorix", false, "", nullptr},
        {"missing", false, "", nullptr},
        {"LOG", true, "out.txt", " INFO:             ODS: early command line option \"-Log\" processed"},
        {"last", true, "", " INFO:             ODS: early command line option \"-Last\" processed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ODSEarlyOption(QString::fromLatin1(c.name)), c.found) << c.name;
        EXPECT_EQ(Take(), c.line ? QStringList{QString::fromLatin1(c.line)} : QStringList{}) << c.name;
        // An old value must be cleared even when the switch is not found.
        QString value = QStringLiteral("stale");
        EXPECT_EQ(ODSEarlyOptionValue(QString::fromLatin1(c.name), value), c.found) << c.name;
        EXPECT_EQ(value, QString::fromLatin1(c.value)) << c.name;
        const QStringList valueLines = Take();
        if (c.found) {
            ASSERT_EQ(valueLines.size(), 1) << c.name;
            EXPECT_TRUE(valueLines[0].endsWith(QStringLiteral(" processed, argument was \"%1\"").arg(QString::fromLatin1(c.value))))
                << valueLines[0].toStdString();
        } else {
            EXPECT_TRUE(valueLines.isEmpty()) << c.name;
        }
    }
}

TEST_F(DebugLogTest, SendsWholeLinesFromSeveralThreads)
{
    ODSInit(QStringLiteral("KVW"), true, true, true);
    // Takes the fixture's clock away, because its clockReads is a plain int that four threads
    // would change at the same time.
    ODSSetClock({});
    Take();
    const std::int64_t sentBefore = ODSTimer().Figures().count;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i)
                ODSLogNamedText(QStringLiteral("T%1").arg(t), QStringLiteral("line %1").arg(i));
        });
    for (auto& thread : threads)
        thread.join();
    const QStringList sent = Take();
    EXPECT_EQ(sent.size(), 400);
    for (const QString& line : sent)
        EXPECT_TRUE(line.startsWith(QStringLiteral("KVW: ")) && line.contains(QStringLiteral(" line "))) << line.toStdString();
    EXPECT_GT(ODSTimer().Figures().count, sentBefore);
}

TEST_F(DebugLogTest, RecordsHandledExceptions)
{
    ODSInit(QString(), false, false, true);
    Take();
    const std::int32_t before = LastHandledException().count;
    const TDateTime start = QDateTimeToDateTime(QDateTime::currentDateTime());
    RecordException(QStringLiteral("CalculateMKTStatistics"), QStringLiteral("Division by zero"));
    // The %1 and %2 are plain text here: they must come through unchanged, not be filled in as
    // QString::arg placeholders.
    RecordException(QStringLiteral("SaveDataSet %1"), QStringLiteral("Disk full %2"));
    const TLastHandledException last = LastHandledException();
    EXPECT_EQ(last.count, before + 2);
    EXPECT_EQ(last.routine, QStringLiteral("SaveDataSet %1"));
    EXPECT_EQ(last.message, QStringLiteral("Disk full %2"));
    EXPECT_EQ(last.typeName, QStringLiteral("Exception"));
    EXPECT_NE(last.address, 0u);
    EXPECT_FALSE(last.stackTrace.isEmpty());
    // Five seconds as a fraction of a day. The record takes the real time, not the fixture's
    // clock.
    EXPECT_NEAR(last.time, start, 5.0 / 86400.0);

    const QStringList sent = Take();
    ASSERT_EQ(sent.size(), 2);
    // One separator, the 17 blanks of an empty name field and one more space.
    const QString prefix(19, u' ');
    const QString first = prefix + QStringLiteral("(CalculateMKTStatistics) Exception #%1: Exception-Division by zero at ").arg(before + 1);
    // The number is joined with QString::number, since arg would put it in place of the %1 in the
    // routine name.
    const QString second = prefix + QStringLiteral("(SaveDataSet %1) Exception #") + QString::number(before + 2) +
                           QStringLiteral(": Exception-Disk full %2 at ");
    EXPECT_TRUE(sent[0].startsWith(first)) << sent[0].toStdString();
    EXPECT_TRUE(sent[1].startsWith(second)) << sent[1].toStdString();
    EXPECT_GE(sent[1].size() - sent[1].lastIndexOf(u' ') - 1, 8);  // at least eight hexadecimal digits

    // With the log off the record still changes.
    ODSInit(QString(), false, false, false);
    RecordException(QStringLiteral("Quiet"), QStringLiteral("no line"));
    EXPECT_TRUE(Take().isEmpty());
    EXPECT_EQ(LastHandledException().count, before + 3);
    EXPECT_EQ(LastHandledException().routine, QStringLiteral("Quiet"));
}

// Four threads with 50 errors each must take the numbers before + 1 to before + 200 with no gap or
// repeat; two threads given the same number would show up after the sort.
TEST_F(DebugLogTest, RecordsExceptionsFromWorkerThreads)
{
    ODSInit(QString(), false, false, true);
    Take();
    const std::int32_t before = LastHandledException().count;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                RecordException(QStringLiteral("Worker%1").arg(t), QStringLiteral("error %1").arg(i));
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(LastHandledException().count, before + 200);
    const QStringList sent = Take();
    ASSERT_EQ(sent.size(), 200);
    QList<int> numbers;
    for (const QString& line : sent) {
        // Cuts out the digits between # and the next colon: in "#12: " the colon stands 3 after
        // the #, so 3 - 1 = 2 characters are taken.
        const qsizetype hash = line.indexOf(u'#');
        numbers.append(QStringView(line).mid(hash + 1, line.indexOf(u':', hash) - hash - 1).toInt());
    }
    std::sort(numbers.begin(), numbers.end());
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(numbers[i], before + 1 + i);
}

// The names stand for the values 0 to 11 in order; a value on either side of that range gives
// Unknown.
TEST(ExceptionRecorder, NamesDialogResults)
{
    const char* const names[] = {"None", "Ok",      "Cancel",  "Abort",    "Retry", "Ignore",
                                 "Yes",  "No",      "All",     "NoToAll",  "YesToAll", "Close"};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(DialogResultName(i), QString::fromLatin1(names[i]));
    EXPECT_EQ(DialogResultName(12), QStringLiteral("Unknown"));
    EXPECT_EQ(DialogResultName(-1), QStringLiteral("Unknown"));
}

}  // namespace
}  // namespace kvw
