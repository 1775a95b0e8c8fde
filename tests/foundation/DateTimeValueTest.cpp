#include "foundation/DateTimeValue.h"
#include "foundation/Rounding.h"
#include "foundation/Windows1252.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(DateTimeValue, ConvertsBothWaysAroundTheBaseDate)
{
    struct Case {
        TDateTime value;
        QDateTime expected;
    } const cases[] = {
        {0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC)},
        {1.5, QDateTime(QDate(1899, 12, 31), QTime(12, 0), Qt::UTC)},
        {-1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC)},
        {36526.0, QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC)},
        {45000.75, QDateTime(QDate(2023, 3, 15), QTime(18, 0), Qt::UTC)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateTimeToQDateTime(c.value), c.expected) << c.value;
        EXPECT_DOUBLE_EQ(QDateTimeToDateTime(c.expected), c.value);
    }
    EXPECT_FALSE(DateTimeToQDateTime(std::nan("")).isValid());
    EXPECT_DOUBLE_EQ(EncodeDateTime(2000, 1, 1, 12, 0, 0, 0), 36526.5);
    EXPECT_EQ(EncodeDate(2023, 2, 29), 0.0);
}

// A shift moves a time by the span on the calendar, also before the base date, where a value is
// its day minus the time of day; the expected instants are QDateTime's own arithmetic.
TEST(DateTimeValue, AShiftMovesATimeBeforeTheBaseDateTheRightWay)
{
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    // The value of an instant in the original's encoding, written out by hand.
    const auto encoded = [&base](const QDateTime& t) {
        const qint64 days = base.date().daysTo(t.date());
        const double fraction = t.time().msecsSinceStartOfDay() / 86400000.0;
        return days < 0 ? days - fraction : days + fraction;
    };
    struct Case {
        QDateTime from;
        int seconds;
    } const cases[] = {
        {QDateTime(QDate(1899, 12, 29), QTime(23, 59, 30), Qt::UTC), -5 * 3600},  // New York
        {QDateTime(QDate(1899, 12, 29), QTime(23, 59, 30), Qt::UTC), 11 * 3600},  // across the base
        {QDateTime(QDate(1899, 12, 30), QTime(2, 0), Qt::UTC), -5 * 3600},        // back across it
        {QDateTime(QDate(1899, 12, 28), QTime(6, 0), Qt::UTC), 3600},
        {QDateTime(QDate(2026, 10, 25), QTime(1, 0), Qt::UTC), 3600},
    };
    for (const Case& c : cases) {
        const QDateTime to = c.from.addSecs(c.seconds);
        const TDateTime shifted = IncDateTime(encoded(c.from), c.seconds / 86400.0);
        EXPECT_EQ(DateTimeToQDateTime(shifted), to)
            << c.from.toString(Qt::ISODate).toStdString() << ' ' << c.seconds;
        EXPECT_NEAR(DateTimeDifference(shifted, encoded(c.from)) * 86400.0, c.seconds, 1e-3);
    }
    // Where neither end lies before the base the shift is the plain sum, to the last bit.
    EXPECT_EQ(IncDateTime(46320.25, 1.0 / 24), 46320.25 + 1.0 / 24);
}

TEST(Rounding, HalvesGoToEven)
{
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(3.5), 4);
    EXPECT_EQ(Round(-2.5), -2);
    EXPECT_EQ(Round(2.6), 3);
}

TEST(Windows1252, RoundTripsEveryByte)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    EXPECT_EQ(ToWindows1252(FromWindows1252(all)), all);
    EXPECT_EQ(FromWindows1252(QByteArray("\x80", 1)), QString(QChar(0x20AC)));
    EXPECT_EQ(ToWindows1252(QString::fromUtf8("\xe2\x82\xac\xc3\xa9\xe4\xb8\xad")), QByteArray("\x80\xe9?"));
    EXPECT_EQ(DecodeUtf8OrWindows1252(QByteArray("caf\xc3\xa9")), QString::fromUtf8("caf\xc3\xa9"));
    EXPECT_EQ(DecodeUtf8OrWindows1252(QByteArray("caf\xe9")), QString::fromUtf8("caf\xc3\xa9"));
}

}  // namespace
}  // namespace kvw
