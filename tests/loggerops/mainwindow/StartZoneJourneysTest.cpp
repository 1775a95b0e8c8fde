// A user in Berlin starts loggers of each family and a colleague in New York queries them. Only an
// Orvo keeps the zone it was started in; the Summary of a Jov or a Pavo says that the logger kept
// none and where it was read, never that it recorded in New York. The calibration reminder at the
// start names the zone of its date: a dialog has no label saying at which offset its dates stand.

#include "loggerops/mainwindow/LoggerJourneyFixture.h"

#include "datawindow/views/PageTexts.h"
#include "foundation/DateTimeValue.h"
#include "foundation/ScopedTimeZone.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QTimeZone>

namespace kvw::test {
namespace {

constexpr int kStartZoneCOMNumber = 65;

class StartZoneJourney : public LoggerJourney {
protected:
    StartZoneJourney() : LoggerJourney(kStartZoneCOMNumber) {}
};

QString StartZoneOffsetText(int seconds)
{
    const int minutes = seconds / 60;
    return QStringLiteral("%1%2%3")
        .arg(minutes < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(std::abs(minutes) / 60, 2, 10, QChar(u'0'))
        .arg(std::abs(minutes) % 60, 2, 10, QChar(u'0'));
}

// The Windows name of a zone now, as the zone database maps it ("Eastern Daylight Time" in summer).
QString WindowsNameNow(const QTimeZone& zone, const QDateTime& now)
{
    QString name = QString::fromLatin1(QTimeZone::ianaIdToWindowsId(zone.id()));
    if (zone.isDaylightTime(now))
        name.replace(QStringLiteral("Standard"), QStringLiteral("Daylight"));
    return name;
}

TEST_F(StartZoneJourney, ALoggerStartedInBerlinAndQueriedInNewYorkShowsTheZoneItKept)
{
    const QTimeZone berlin("Europe/Berlin");
    const QTimeZone newYork("America/New_York");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString readIn = QStringLiteral("%1 (%2)").arg(WindowsNameNow(newYork, now), StartZoneOffsetText(newYork.offsetFromUtc(now)));
    struct Case {
        sim::TSimModel model;
        QString recorded;
    } const cases[] = {
        {sim::TSimModel::Jov3a, QStringLiteral("Not kept by this logger - read in ") + readIn},
        {sim::TSimModel::Pavo, QStringLiteral("Not kept by this logger - read in ") + readIn},
        {sim::TSimModel::Orvo,
         QStringLiteral("%1 (%2)").arg(berlin.abbreviation(now), StartZoneOffsetText(berlin.offsetFromUtc(now)))},
    };
    GlobalSettings().Prompts.RecalibrateLogger = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.model));
        sim::TSimLoggerSetup setup;
        setup.model = c.model;
        Attach(setup);
        {
            const ScopedTimeZone inBerlin("Europe/Berlin");
            Shown.clear();
            Command("QueryLogger");
            ASSERT_TRUE(Shown.isEmpty()) << ShownText();
            // The reminder's date at the offset in force at it, with that moment's zone.
            const QDateTime expiry = DateTimeToQDateTime(Window().DataSet().DisplayedRecalExpiryUTCDate);
            const QString abbreviation = berlin.abbreviation(expiry);
            const QString expiryShown = expiry.toTimeZone(berlin).toString(QStringLiteral("HH:mm:ss")) + u' ' +
                                        (abbreviation.front().isLetter() ? abbreviation : StartZoneOffsetText(berlin.offsetFromUtc(expiry)));
            Window().DiscardChild();
            Shown.clear();
            Answers = {mbYes, mbOK};
            Command("StartLogger");
            // The simulated Orvo keeps a calibration date; the others' reminder is not asked for.
            if (c.model == sim::TSimModel::Orvo) {
                ASSERT_EQ(Shown.size(), 2) << ShownText();
                EXPECT_TRUE(Shown[1].startsWith(QStringLiteral("This logger's calibration expires "))) << ShownText();
                EXPECT_TRUE(Shown[1].contains(expiryShown)) << ShownText() << " " << expiryShown.toStdString();
            }
            for (TKV6MDIChildDataForm* window : KV6DataWindows())
                window->DiscardChild();
        }
        const ScopedTimeZone inNewYork("America/New_York");
        Shown.clear();
        Command("QueryLogger");
        ASSERT_TRUE(Shown.isEmpty()) << ShownText();
        const QString summary = PaintPage(*Window().SummaryPage(), {1000, 1600}).Strings().join(u'|');
        EXPECT_TRUE(summary.contains(QStringLiteral("Recorded in timezone:|") + c.recorded + u'|')) << summary.toStdString();
        EXPECT_FALSE(summary.contains(QStringLiteral("Recorded in timezone:|") + readIn)) << summary.toStdString();
        Window().DiscardChild();
    }
}

}  // namespace
}  // namespace kvw::test
