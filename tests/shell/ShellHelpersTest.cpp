/*
 * Pins down small helpers of the shell by calling them with plain values, without a window: column
 * widths as text, the panel under a pixel, comma text, shortened text, running threads, COM ports
 * and the build date. Two tests change state of the whole process, the thread probes and the TZ
 * variable, and put it back once they have their results.
 */
#include "shell/ShellHelpers.h"

#include "shell/KVWMainProgram.h"

#include "platform/ComPortMapping.h"

#include "support/QStringPrinter.h"

#include <QDateTime>
#include <QFont>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>

namespace kvw {
namespace {

TEST(ShellHelpers, ColumnWidthsFromText)
{
    struct Case {
        const char* text;
        std::vector<int> widths;
    };
    // Words are matched to columns by position. One that is no whole number, such as x or 12.5,
    // leaves its column at the default, as does a missing word; words past the third are dropped.
    // Negative and zero widths are taken as they are.
    const Case cases[] = {
        {"40 x 60", {40, 2, 60}},
        {"7 8 9 10 11", {7, 8, 9}},
        {"", {1, 2, 3}},
        {"5", {5, 2, 3}},
        {"-4 12.5 0", {-4, 2, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColWidthsFromText(QString::fromUtf8(c.text), {1, 2, 3}), c.widths) << c.text;
    EXPECT_EQ(ColWidthsToText({49, 48, 23, 64}), QStringLiteral("49 48 23 64"));
}

TEST(ShellHelpers, StatusPanelUnderTheMouse)
{
    // The right edges lie at 100, 200 and 250 and belong to the next panel, so 99 is in panel 0,
    // 100 in panel 1, and 250 is past the last.
    const std::vector<int> panels{100, 100, 50};
    struct Case {
        int x;
        int panel;
    };
    for (const Case c : {Case{0, 0}, Case{99, 0}, Case{100, 1}, Case{249, 2}, Case{250, -1}, Case{-5, 0}})
        EXPECT_EQ(StatusPanelAt(panels, c.x), c.panel) << c.x;
    EXPECT_EQ(StatusPanelAt({}, 10), -1);
    EXPECT_EQ(StatusPanelAt(panels, 10, true), -1);
}

TEST(ShellHelpers, MultiLineTextRoundTripsThroughCommaText)
{
    const QString text = QStringLiteral("first line\r\nsecond,with comma\r\n\"quoted\"\r\n");
    const QString comma = MultiLineTextToCommaText(text);
    EXPECT_FALSE(comma.contains(u'\n'));
    EXPECT_EQ(CommaTextToMultiLineText(comma), text);
    EXPECT_EQ(MultiLineTextToCommaText({}), QString());
}

class ShortenTextTest : public testing::Test {
protected:
    QFont Font{QStringLiteral("Courier New"), 10};
    QFontMetrics Metrics{Font};
    // Gives widths in characters of this font, so the tests do not depend on pixel sizes.
    int W(int characters) const { return Metrics.horizontalAdvance(QString(characters, u'x')); }
};

TEST_F(ShortenTextTest, EndShorteningKeepsWhatFitsAndAddsDots)
{
    ASSERT_EQ(Metrics.horizontalAdvance(QStringLiteral("abcdefghij")), W(10)) << "needs a fixed-pitch font";
    EXPECT_EQ(ShortenTextToWidth(Metrics, W(10), QStringLiteral("abcdefghij")), QStringLiteral("abcdefghij"));
    // Six letters and three dots fill the nine places exactly. With two places the dots come back
    // although they are wider.
    EXPECT_EQ(ShortenTextToWidth(Metrics, W(9), QStringLiteral("abcdefghij")), QStringLiteral("abcdef..."));
    EXPECT_EQ(ShortenTextToWidth(Metrics, W(2), QStringLiteral("abcdefghij")), QStringLiteral("..."));
}

// Twelve letters lose f, e, g, d, h and c, which leaves abijkl. Split after the third letter
// around the five characters of the gap, that is 3 + 5 + 3 = 11, just the width allowed.
TEST_F(ShortenTextTest, MiddleShorteningRemovesTheMiddleCharacters)
{
    EXPECT_EQ(ShortenTextInMiddle(Metrics, W(10), QStringLiteral("abcdefghij")), QStringLiteral("abcdefghij"));
    // The character at 1-based position length div 2 goes first: "f", then "e", "g", "d" ...
    EXPECT_EQ(ShortenTextInMiddle(Metrics, W(11), QStringLiteral("abcdefghijkl")), QStringLiteral("abi ... jkl"));
    EXPECT_EQ(ShortenTextInMiddle(Metrics, W(2), QStringLiteral("abcdefghij")), QStringLiteral("j"));
}

TEST(ShellHelpers, RunningWorkerThreadsCountOnlyTheThreeWaitedFor)
{
    bool smtp = true;
    bool save = false;
    SetWorkerThreadProbes({[&] { return smtp; }, [&] { return save; }, [] { return true; }, [] { return 7; }});
    EXPECT_EQ(CountRunningWorkerThreads(), 2);
    smtp = false;
    save = true;
    EXPECT_EQ(CountRunningWorkerThreads(), 2);
    // Has to come before smtp and save go out of scope, as the probes hold references to them.
    SetWorkerThreadProbes({});
    EXPECT_EQ(CountRunningWorkerThreads(), 0);
}

TEST(ShellHelpers, ComPortPresentWhenItsDeviceExists)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString device = dir.filePath(QStringLiteral("ttyUSB0"));
    QFile file(device);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Port 4 is mapped to a path that was not created; port 5 is not mapped.
    TComPortMap map({{3, device}, {4, dir.filePath(QStringLiteral("ttyUSB9"))}});
    EXPECT_TRUE(COMPortIsPresent(3, map));
    EXPECT_FALSE(COMPortIsPresent(4, map));
    EXPECT_FALSE(COMPortIsPresent(5, map));
}

// The build's moment is the build's: the program run in a zone far east or far west of UTC tells
// the same local and UTC times, and the UTC time is one that has passed.
TEST(ShellHelpers, TheBuildDateIsTheSameMomentInEveryZoneTheProgramRunsIn)
{
    const QByteArray zoneBefore = qgetenv("TZ");
    QStringList texts;
    for (const char* zone : {"Pacific/Kiritimati", "America/St_Johns", "UTC"}) {
        qputenv("TZ", zone);
        tzset();
        // Without this check a process that ignored TZ would give three equal texts, and the
        // comparison below would prove nothing.
        ASSERT_EQ(QDateTime(QDate(2026, 1, 15), QTime(12, 0)).offsetFromUtc(),
                  QTimeZone(zone).offsetFromUtc(QDateTime(QDate(2026, 1, 15), QTime(12, 0), QTimeZone::utc())))
            << zone << ": the process runs in the zone";
        texts << BuildDateText();
    }
    // A null value means TZ was not set, which differs from set but empty. It is put back before
    // the checks below, so that a failing one cannot leave the zone changed.
    if (zoneBefore.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zoneBefore);
    tzset();
    EXPECT_EQ(texts.value(0), texts.value(1));
    EXPECT_EQ(texts.value(0), texts.value(2));
    const QRegularExpressionMatch parts =
        QRegularExpression(QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d) \\((.+)\\)$")).match(texts.value(0));
    ASSERT_TRUE(parts.hasMatch()) << texts.value(0).toStdString();
    // Parsed as local time just to get at the date and time fields; the comparison below rebuilds
    // them as UTC.
    const QDateTime utc = QDateTime::fromString(parts.captured(2), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    ASSERT_TRUE(utc.isValid()) << texts.value(0).toStdString();
    EXPECT_LE(QDateTime(utc.date(), utc.time(), QTimeZone::utc()), QDateTime::currentDateTimeUtc());
}

}  // namespace
}  // namespace kvw
