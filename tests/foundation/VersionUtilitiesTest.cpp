/*
 * Checks how version numbers of four parts are read, compared and written, and what the program
 * reports about itself and its surroundings. Fixed tables cover the parsing and ordering. The
 * reports about the build and the machine are compared with the compiler's macros, the C library
 * or loose conditions, since their values differ between machines.
 */
#include "foundation/KV6VersionReporting.h"

#include "foundation/VersionUtilities.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <gnu/libc-version.h>

namespace kvw {
namespace {

TEST(VersionUtilities, ReadsVersionTexts)
{
    // Missing or empty parts count as 0 and a fifth part is ignored. A part above 65535 becomes 0
    // instead of being cut to the limit, and the parts after it are still read. Text after the
    // digits is dropped, but a leading letter leaves nothing to read.
    struct Case {
        const char* text;
        TVersionNumber expected;
    } const cases[] = {
        {"6.1", {6, 1, 0, 0}},
        {"6.1.2.3", {6, 1, 2, 3}},
        {"6.1.2.3.4", {6, 1, 2, 3}},
        {"v6.1", {0, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
        {"70000.2.3", {0, 2, 3, 0}},
        {"1.99999999999999999999999.7", {1, 0, 7, 0}},
        {"65535.65535", {65535, 65535, 0, 0}},
        {"6.1 beta", {6, 1, 0, 0}},
        {"6..2", {6, 0, 2, 0}},
        {"6.1.", {6, 1, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextToVersion(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(VersionUtilities, ComparesPartsAsNumbers)
{
    // Build 10 must beat build 9, which a text comparison would get wrong, and 40000 must beat
    // 30000, which signed 16-bit parts would get wrong.
    struct Case {
        TVersionNumber a;
        TVersionNumber b;
        int expected;
    } const cases[] = {
        {{6, 1, 0, 10}, {6, 1, 0, 9}, 1},
        {{6, 1, 0, 9}, {6, 1, 0, 10}, -1},
        {{6, 1, 0, 9}, {6, 1, 0, 9}, 0},
        {{5, 9, 9, 9}, {6, 0, 0, 0}, -1},
        {{40000, 0, 0, 0}, {30000, 0, 0, 0}, 1},
        {{6, 2, 0, 0}, {6, 1, 65535, 65535}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareVersions(c.a, c.b), c.expected);
}

TEST(VersionUtilities, WritesVersionTexts)
{
    const TVersionNumber v{6, 1, 2, 3};
    EXPECT_EQ(VersionToShortText(v), QStringLiteral("6.1"));
    EXPECT_EQ(VersionToText(v), QStringLiteral("6.1.2.3"));
    // The minor part is padded to two digits and the build to three; longer numbers such as 1234
    // stay whole.
    EXPECT_EQ(VersionToPaddedText(v), QStringLiteral("6.01.2.003"));
    EXPECT_EQ(VersionToPaddedText({6, 12, 0, 1234}), QStringLiteral("6.12.0.1234"));

    const TVersionNumber program = GetProgramVersion();
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(program, (TVersionNumber{KVW_VERSION_MAJOR, KVW_VERSION_MINOR, KVW_VERSION_RELEASE, KVW_VERSION_BUILD}));
    EXPECT_EQ(TextToVersion(ProgramVersionText()), program);
    EXPECT_EQ(ProgramFullVersionText(), ProgramVersionText() + QStringLiteral("-QXN"));
    EXPECT_EQ(ProgramShortVersionText(), VersionToShortText(program));
    EXPECT_EQ(ProgramVersionPaddedText(), VersionToPaddedText(program));
    EXPECT_EQ(ProgramBuildNumberText(), QString::number(program.build));
    // Day 40000 falls in 2009, so a zero or negative sentinel date fails here.
    EXPECT_GT(ProgramFileDate(), 40000.0);
}

TEST(VersionReporting, FillsTheVersionList)
{
    // The build's own tool chain, never a fixed number.
    EXPECT_TRUE(CompilerVersionText().contains(QString::number(__GNUC__) + QLatin1Char('.')))
        << CompilerVersionText().toStdString();
    EXPECT_EQ(RunTimeLibraryVersionText(), QStringLiteral("glibc ") + QString::fromLatin1(gnu_get_libc_version()));
    // Text that does not start with a digit parses as major 0, so this also demands that the
    // version begins with its number.
    EXPECT_TRUE(TextToVersion(IndyVersionText()).major >= 7) << IndyVersionText().toStdString();
    EXPECT_FALSE(WindowsVersionText().isEmpty());
    EXPECT_EQ(OperatingSystemText(), WindowsVersionText());
    EXPECT_FALSE(CPUNameText().isEmpty());
    EXPECT_GE(CPUCount(), 1);
    EXPECT_TRUE(MemoryStatusText().startsWith(QStringLiteral("Memory load "))) << MemoryStatusText().toStdString();
}

}  // namespace
}  // namespace kvw
