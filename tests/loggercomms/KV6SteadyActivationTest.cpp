// The activation an engine counts a logger's dates from: kept while later reads of the same
// logger agree with it within the counter's resolution, whatever other loggers were read in
// between, taken afresh otherwise.

#include "loggercomms/KV6SteadyActivation.h"

#include "foundation/AtomicFileSave.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace kvw::test {
namespace {

constexpr TDateTime kSecond = 1.0 / 86400;

TEST(SteadyActivationTest, KeepsTheFirstActivationWhileReadsAgree)
{
    struct Read {
        std::uint32_t serial;
        TDateTime found;
        TDateTime held;
        const char* what;
    };
    const TDateTime a = 46000.5;
    const Read reads[] = {
        {17, a, a, "the first read"},
        {17, a + 1.9 * kSecond, a, "a read at another moment of the count"},
        {17, a - 1.9 * kSecond, a, "and one earlier"},
        {18, a + 1.5 * kSecond, a + 1.5 * kSecond, "another logger"},
        {17, a + 1.5 * kSecond, a, "the first logger again keeps its own"},
        {18, a + 0.5 * kSecond, a + 1.5 * kSecond, "and so does the other"},
        {17, a + 3.5 * kSecond, a + 3.5 * kSecond, "beyond the agreement: a restarted clock"},
        {17, a + 4.5 * kSecond, a + 3.5 * kSecond, "kept from then on"},
    };
    TSteadyActivation activation(3 * kSecond);
    for (const Read& read : reads)
        EXPECT_DOUBLE_EQ(activation.Hold(read.serial, read.found), read.held) << read.what;
}

// The counters of each read are dated so that they give the kept activation, whatever they
// counted and whenever they were read; a read that disagrees is dated when it was read.
TEST(SteadyActivationTest, CountersAreDatedFromTheKeptActivation)
{
    struct Read {
        TDateTime countersRead;
        TDateTime sinceActivation;
        TDateTime reference;
        const char* what;
    };
    const TDateTime a = 46000.5;
    const Read reads[] = {
        {a + 100 * kSecond, 100 * kSecond, a + 100 * kSecond, "the first read"},
        {a + 221.5 * kSecond, 220 * kSecond, a + 220 * kSecond, "read 1.5 s into a count"},
        {a + 301 * kSecond, 302 * kSecond, a + 302 * kSecond, "a count a second ahead"},
        {a + 400 * kSecond, 390 * kSecond, a + 400 * kSecond, "a restarted clock"},
        {a + 501 * kSecond, 490 * kSecond, a + 500 * kSecond, "kept from then on"},
    };
    TSteadyActivation activation(3 * kSecond);
    for (const Read& read : reads) {
        const TDateTime reference = activation.CountersReference(17, read.countersRead, read.sinceActivation);
        EXPECT_NEAR((reference - read.reference) / kSecond, 0, 1e-4) << read.what;
    }
}

// The activation kept lies on the count's grid within the unit before the one a read found (the
// true one lies there too), so dates whole units from it fall on whole seconds; a second the logger
// keeps itself is taken where the counters agree with it, and reads a second apart either side of
// that agreement's edge date the trip a second apart at most.
TEST(SteadyActivationTest, TheKeptActivationLiesOnTheCountsGrid)
{
    struct Case {
        int unitSeconds;
        double foundSeconds;   // after a moment on every grid
        double loggedSeconds;  // NaN: none kept by the logger
        double heldSeconds;
        const char* what;
    };
    const double none = std::nan("");
    const Case cases[] = {
        {2, 0.4, none, 0, "within a 2-second unit"},
        {2, 1.9, none, 0, "late in it"},
        {2, 2.1, none, 2, "in the next"},
        {2, -0.3, none, -2, "just before a grid moment"},
        {2, 3.0, none, 2, "on an odd second"},
        {1, 0.7, none, 0, "within a second"},
        {1, 3.0, none, 3, "on a second"},
        {0, 0.7, none, 0.7, "no grid"},
        {1, 0.7, 1.0, 1.0, "the logger's own second, a fraction after the one found"},
        {1, 2.2, 0.0, 0.0, "the logger's own second, a read's time before the one found"},
        // A count drifted from the logger's second past the agreement (2.5 s) moves the dates a
        // second for each second it drifts beyond the agreement, never two at its edge.
        {1, 2.4, 0.0, 0.0, "drifted to the agreement's edge"},
        {1, 2.6, 0.0, 1.0, "just past it"},
        {1, 3.6, 0.0, 2.0, "a second past it"},
        {1, 30.4, 0.0, 28.0, "a second of the logger the counters disagree with"},
        {1, -1.2, 0.0, -1.0, "a count ahead of the logger's second"},
        {1, 7200.4, 0.0, 7200.0, "a restarted clock, hours from the logger's second"},
    };
    const TDateTime a = 46000.5;
    for (const Case& c : cases) {
        TSteadyActivation activation(2.5 * kSecond, c.unitSeconds);
        const TDateTime logged = std::isnan(c.loggedSeconds) ? 0.0 : a + c.loggedSeconds * kSecond;
        const TDateTime held = activation.Hold(17, a + c.foundSeconds * kSecond, logged);
        EXPECT_NEAR((held - a) / kSecond, c.heldSeconds, 1e-4) << c.what;
    }
}

// Kept in a file, the activation outlasts the engine: the next run's first read, which finds the
// count a second on and alone would put the activation a step later, is dated as the first run
// dated it; a restarted clock is taken as found there too, and written for the run after.
TEST(SteadyActivationTest, AFileKeepsTheActivationForTheNextRun)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString fileName = home.filePath(QStringLiteral("not yet/activations.txt"));
    const TDateTime a = 46000.5;  // on the grid
    const auto run = [&fileName](TDateTime found) {
        TSteadyActivation activation(3 * kSecond, 2);
        activation.KeepIn(fileName);
        const TDateTime held = activation.Hold(17, found);
        EXPECT_FALSE(activation.TakeSaveFailure()) << LastFileSaveFailure().toStdString();
        return held;
    };
    EXPECT_NEAR((run(a + 1.5 * kSecond) - a) / kSecond, 0, 1e-4) << "the first run";
    EXPECT_NEAR((run(a + 2.5 * kSecond) - a) / kSecond, 0, 1e-4) << "the next, a second on";
    TSteadyActivation alone(3 * kSecond, 2);
    EXPECT_NEAR((alone.Hold(17, a + 2.5 * kSecond) - a) / kSecond, 2, 1e-4) << "without the file";
    EXPECT_NEAR((run(a + 40.5 * kSecond) - a) / kSecond, 40, 1e-4) << "a restarted clock";
    EXPECT_NEAR((run(a + 41.5 * kSecond) - a) / kSecond, 40, 1e-4) << "kept from then on";
    const TKeptActivations kept = ReadKeptActivations(fileName);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NEAR((kept.at(17).activation - a) / kSecond, 40, 1e-4);
}

// A file that is not the program's, or damaged, is passed over: the read takes the activation as
// found and the file is written afresh. One the program cannot write is told once.
TEST(SteadyActivationTest, AForeignOrDamagedFileIsPassedOver)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString fileName = home.filePath(QStringLiteral("activations.txt"));
    const TDateTime a = 46000.5;
    const QByteArray header = "Kelvanorix logger activations 1\n";
    // Found half a second after `a`, kept a step before it: a read that agrees is held to that step.
    const QByteArray entry = "17 " + QByteArray::number(a + 0.5 * kSecond, 'g', 17) + ' ' +
                             QByteArray::number(a - 2 * kSecond, 'g', 17) + '\n';
    struct Case {
        QByteArray text;
        bool taken;
    } const cases[] = {
        {header + "\n" + entry, true},
        {"", false},
        {"[Settings]\nKey=Value\n", false},
        {entry, false},
        {header + entry + "18 46000.5\n", false},
        {header + entry + "18 abc 46000.5\n", false},
        {header + entry + "18 nan 46000.5\n", false},
        {header + entry + "18 46000.5 1e300\n", false},
        {header + entry + "-18 46000.5 46000.5\n", false},
        {header + entry + QByteArray(300 * 1024, ' '), false},
    };
    for (const Case& c : cases) {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        file.close();
        TSteadyActivation activation(3 * kSecond, 2);
        activation.KeepIn(fileName);
        EXPECT_NEAR((activation.Hold(17, a + 1.5 * kSecond) - a) / kSecond, c.taken ? -2 : 0, 1e-4)
            << c.text.left(60).toStdString();
        EXPECT_EQ(ReadKeptActivations(fileName).size(), 1u) << c.text.left(60).toStdString();
    }

    // A folder where the file should be.
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("a folder"))));
    TSteadyActivation activation(3 * kSecond, 2);
    activation.KeepIn(home.filePath(QStringLiteral("a folder")));
    EXPECT_NEAR((activation.Hold(17, a + 1.5 * kSecond) - a) / kSecond, 0, 1e-4);
    EXPECT_TRUE(activation.TakeSaveFailure());
    EXPECT_FALSE(LastFileSaveFailure().isEmpty());
    EXPECT_FALSE(activation.TakeSaveFailure()) << "told once";
}

}  // namespace
}  // namespace kvw::test
