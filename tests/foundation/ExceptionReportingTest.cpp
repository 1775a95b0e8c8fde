/*
 * Checks how exception details become text: stack traces are indented, a record is filled from a
 * message and a code address, and a record is turned into a report. The tests share no state. The
 * report test fills its record by hand so that the whole output can be compared, and switches the
 * locale because the date follows it.
 */
#include "foundation/DateTimeValue.h"
#include "foundation/ExceptionReportingUtilities.h"

#include "foundation/StackTraceText.h"
#include "support/QStringPrinter.h"
#include "support/ScopedLocale.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(ExceptionReporting, IndentsStackTraces)
{
    // An empty trace still yields the leading line break. Four spaces go in after each carriage
    // return and line feed pair, so the first line stays flush; a lone line feed is left as it is.
    struct Case {
        const char* text;
        const char* expected;
    } const cases[] = {
        {"", "\r\n"},
        {"one", "\r\none"},
        {"one\r\ntwo\r\nthree", "\r\none\r\n    two\r\n    three"},
        {"lone\nfeed", "\r\nlone\nfeed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IndentStackTrace(QString::fromLatin1(c.text)), QString::fromLatin1(c.expected)) << c.text;
}

TEST(ExceptionReporting, FillsTheRecordFromTheAddress)
{
    // The address of a real function gives the lookup something to resolve, so the unit name must
    // come back filled.
    const auto address = reinterpret_cast<std::uintptr_t>(&DescribeCodeAddress);
    const TDateTime before = QDateTimeToDateTime(QDateTime::currentDateTimeUtc());
    TExceptionInfo info;
    ExceptionInfoFromMadException(QStringLiteral("Access violation"), address, info);
    EXPECT_EQ(info.tag, QStringLiteral("Unexpected exception"));
    EXPECT_EQ(info.exceptionText, QStringLiteral("Access violation"));
    EXPECT_EQ(info.address, address);
    // Times count in days, so 5.0 / 86400.0 allows five seconds between the two clock readings.
    EXPECT_NEAR(info.time, before, 5.0 / 86400.0);
    EXPECT_EQ(info.lineNumber, 0);
    EXPECT_FALSE(info.unitName.isEmpty());
    EXPECT_TRUE(info.stackTrace.startsWith(QStringLiteral("\r\n"))) << info.stackTrace.toStdString();
    EXPECT_TRUE(info.stackTrace.contains(QStringLiteral("\r\n    "))) << info.stackTrace.toStdString();

    // Address zero belongs to no code: the names stay empty while the caller's tag is kept.
    const TExceptionInfo unknown = FillExceptionInfo(QStringLiteral("Saving"), QStringLiteral("x"), 0);
    EXPECT_EQ(unknown.tag, QStringLiteral("Saving"));
    EXPECT_TRUE(unknown.unitName.isEmpty());
    EXPECT_TRUE(unknown.routineName.isEmpty());

    // Addresses are padded to at least eight hex digits, and longer ones are not cut.
    EXPECT_EQ(CodeAddressText(0x1A2B), QStringLiteral("00001A2B"));
    EXPECT_EQ(CodeAddressText(0x7F00DEADBEEFull), QStringLiteral("7F00DEADBEEF"));
}

TEST(ExceptionReporting, WritesTheReportText)
{
    EXPECT_EQ(ExceptionInfoToText(TExceptionInfo{}), QStringLiteral("Exception:   \tNone\r"));

    TExceptionInfo info;
    info.tag = QStringLiteral("Unexpected exception");
    // The percent sign must reach the report unchanged.
    info.exceptionText = QStringLiteral("Access violation at 50%");
    info.time = EncodeDateTime(2026, 3, 4, 6, 7, 8, 9);
    info.address = 0x4A3F10;
    info.unitName = QStringLiteral("kelvanorix");
    info.routineName = QStringLiteral("TMainForm.Save");
    info.lineNumber = 412;
    info.stackTrace = IndentStackTrace(QStringLiteral("first\r\nsecond"));
    QString german;
    QString british;
    {
        // The guard's block ends before the comparisons, so each text is built under its own
        // locale.
        const test::ScopedLocale locale(QLocale(QLocale::German, QLocale::Germany));
        german = ExceptionInfoToText(info);
    }
    {
        const test::ScopedLocale locale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        british = ExceptionInfoToText(info);
    }
    // Everything after the date is the same in both locales; report lines end in a bare carriage
    // return, while the trace keeps its own line breaks.
    const QString tail = QStringLiteral(
        "\rException:   \tAccess violation at 50%\rAddress:     \t004A3F10\rTag:         \tUnexpected exception\r"
        "Unit:        \tkelvanorix\rRoutine:     \tTMainForm.Save\rLine Number: \t412\r"
        "Stack Trace: \t\r\nfirst\r\n    second\r");
    EXPECT_EQ(british, QStringLiteral("Date:        \t04/03/2026 06:07:08.009 UTC") + tail);
    EXPECT_EQ(german, QStringLiteral("Date:        \t04.03.2026 06:07:08.009 UTC") + tail);
}

}  // namespace
}  // namespace kvw
