/*
 * Pins the exact text UnrepresentableNameText returns for names whose bytes are not UTF-8, with
 * one table row for each set of arguments, environment and current folder.
 */
#include "shell/NameBytes.h"

#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(NameBytes, NamesThatAreNoUTF8TextAreRefusedWithTheirPlace)
{
    // In UTF-8, E9 must be followed by two continuation bytes and FF never occurs, so both bytes
    // are invalid here.
    const QByteArray bad("out\xe9\xff.kvx");
    // Valid two- and three-byte sequences (é is C3 A9), so being outside ASCII is no ground for
    // refusal.
    const QByteArray good = QStringLiteral("r\u00e9sum\u00e9 \u65e5\u672c.kvx").toUtf8();
    struct Case
    {
        const char* what;
        QList<QByteArray> arguments;
        QList<std::pair<QByteArray, QByteArray>> environment;
        QByteArray current;
        QString told; // empty: accepted
    };
    // Argument numbers in the messages are list indexes with the program's name at 0: `bad`
    // follows /SAVE, hence argument 2.
    const Case cases[] = {
        {"UTF-8 everywhere", {"kelvanorix", "/SAVE", good}, {{"HOME", "/home/r\xc3\xa9mi"}}, "/tmp", {}},
        {"the program's own name is not looked at", {"kelv\xff"}, {}, "/tmp", {}},
        {"a file name", {"kelvanorix", "/SAVE", bad, "/EXIT"}, {}, "/tmp",
         QStringLiteral("The argument 2 (\"out\\xe9\\xff.kvx\") is not UTF-8 text: it cannot be used as a file name.")},
        {"a cut UTF-8 sequence", {"kelvanorix", QByteArray("a\xc3")}, {}, "/tmp",
         QStringLiteral("The argument 1 (\"a\\xc3\") is not UTF-8 text: it cannot be used as a file name.")},
        {"the home folder", {"kelvanorix"}, {{"HOME", "/home/j\xe9r\xf4me"}}, "/tmp",
         QStringLiteral("The folder in HOME (\"/home/j\\xe9r\\xf4me\") is not UTF-8 text: the program's files cannot be "
                        "kept there.")},
        {"the current folder", {"kelvanorix", "trip.kvx"}, {}, "/data/\xe9t\xe9",
         QStringLiteral("The current folder (\"/data/\\xe9t\\xe9\") is not UTF-8 text: names relative to it cannot be "
                        "used.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A null QString equals an empty one, so `{}` in told matches either.
        EXPECT_EQ(UnrepresentableNameText(c.arguments, c.environment, c.current), c.told);
    }
}

} // namespace
} // namespace kvw
