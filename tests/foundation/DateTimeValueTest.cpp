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
