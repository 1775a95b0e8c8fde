// A start at a date and time typed in the parameters dialog on one side of a daylight-saving change
// for a date on the other: the program's clock and the simulated logger's run together from a fixed
// date, and the confirmation, the next query and the read keep the typed wall-clock time, named
// with its zone, and the logger's first sample falls at that instant. Expected instants and zone
// names come from QTimeZone.

#include "loggerops/parameters/ParametersDialogFixture.h"

#include "datawindow/views/PageTexts.h"
#include "foundation/DateTimeValue.h"
#include "foundation/TimingUtilities.h"
#include "foundation/ScopedTimeZone.h"

#include <QTimeZone>

#include <atomic>
#include <cmath>

namespace kvw::test {
namespace {

constexpr double kMsPerDay = 86400'000.0;
constexpr double kThreeSeconds = 3.0 / 86400;  // the coarsest a family gives a start back

// The zone's name at an instant as a reader of that zone writes it: its abbreviation, or where
// the database keeps only a number, the offset as +hhmm.
QString ZoneNameAt(const QTimeZone& zone, const QDateTime& at)
{
    const QString abbreviation = zone.abbreviation(at);
    if (!abbreviation.isEmpty() && abbreviation.front().isLetter())
        return abbreviation;
    const int minutes = zone.offsetFromUtc(at) / 60;
    return QStringLiteral("%1%2%3")
        .arg(QChar(minutes < 0 ? u'-' : u'+'))
        .arg(std::abs(minutes) / 60, 2, 10, QLatin1Char('0'))
        .arg(std::abs(minutes) % 60, 2, 10, QLatin1Char('0'));
}

TDateTime WallClock(const QDate& date, const QTime& time)
{
    return QDateTimeToDateTime(QDateTime(date, time, Qt::UTC));
}

class StartAtADate : public ParametersDialogTest, public ::testing::WithParamInterface<Family> {
protected:
    void SetUp() override
    {
        ParametersDialogTest::SetUp();
        keptOperations = LoggerOperationServices();
    }

    void TearDown() override
    {
        SetLoggerOperationServices(keptOperations);
        ParametersDialogTest::TearDown();
    }

    // The program's clock: `baseUTC` when the line was attached, on in step with the line's.
    TDateTime ClockUTC() const { return baseUTC + double(sim::SteadyMs() + shiftMs.load() - steadyAtBase) / kMsPerDay; }
    TDateTime ClockLocal() const
    {
        return QDateTimeToDateTime(DateTimeToQDateTime(ClockUTC(), Qt::UTC).toLocalTime());
    }

    // A Ready logger on a line whose clock reads `now` as the program's does.
    void AttachAt(const Family& family, const QDateTime& now)
    {
        if (Line)
            Line->Stop();
        shiftMs = 0;
        sim::TSimLoggerSetup setup = ReadyLogger(family);
        setup.recalibration = sim::TSimRecal::Disabled;  // no expiry between the two dates
        Line = std::make_unique<sim::TSimLine>(std::vector{setup}, [this] { return sim::SteadyMs() + shiftMs.load(); });
        ASSERT_TRUE(Line->Start()) << Line->Pump().LastError().toStdString();
        GlobalSettings().SerialPorts.Devices[kCOMNumber] = Line->DevicePath();
        steadyAtBase = sim::SteadyMs();
        baseUTC = QDateTimeToDateTime(now.toUTC());

        TLoggerOperationServices operations = keptOperations;
        operations.nowUTC = [this] { return ClockUTC(); };
        operations.localNow = [this] { return ClockLocal(); };
        SetLoggerOperationServices(operations);
        TLoggerInterfaceServices services;
        services.nowUTC = operations.nowUTC;
        services.localNow = operations.localNow;
        services.utcOffsetDays = [this] {
            const QDateTime utc = DateTimeToQDateTime(ClockUTC(), Qt::UTC);
            return QTimeZone::systemTimeZone().offsetFromUtc(utc) / 86400.0;
        };
        Facade().SetServices(services);
        Facade().JovEngine().SetClock(operations.nowUTC);
        Facade().OrvoEngine().Engine().ClockUTC = operations.nowUTC;
    }

    // Types the start in the dialog and writes it with OK; an Orvo asks first and is started.
    void ProgramStartAt(const QDate& date, const QTime& time)
    {
        Shown.clear();
        Answers = {mbYes};
        const bool shown = ProgramParameters([&](TProgramParametersForm& form) {
            form.SamplePeriodTimePicker()->setValue(60);
            form.Channel(1).UpperTemperature->SetCelsiusValue(5.0F);
            form.Channel(1).LowerTemperature->SetCelsiusValue(-2.0F);
            form.Channel(2).UpperHumidity->SetValue(80.0F);
            form.Channel(2).LowerHumidity->SetValue(20.0F);
            form.StartAtDateAndTimeRadio()->setChecked(true);
            form.StartDatePicker()->setDate(date);
            form.StartTimePicker()->setTime(time);
            form.OKButton()->click();
        });
        ASSERT_TRUE(shown);
    }

    QString Summary()
    {
        return test::PaintPage(*Window().SummaryPage(), {1000, 1600}).Strings().join(u'|');
    }

    TKV6MDIChildDataForm& Window()
    {
        const std::vector<TKV6MDIChildDataForm*> windows = KV6DataWindows();
        EXPECT_EQ(windows.size(), 1u);
        return *windows.front();
    }

    TLoggerOperationServices keptOperations;
    std::atomic<std::int64_t> shiftMs{0};
    std::int64_t steadyAtBase = 0;
    TDateTime baseUTC = 0;
};

// Typed on 15 January for 1 July and on 15 July for 6 January: winter for summer and summer for
// winter in each hemisphere.
TEST_P(StartAtADate, StartsAtTheTypedTimeAcrossADaylightSavingChange)
{
    const Family& family = GetParam();
    struct Season {
        QDate today;
        QDate start;
    } const seasons[] = {{QDate(2027, 1, 15), QDate(2027, 7, 1)}, {QDate(2027, 7, 15), QDate(2028, 1, 6)}};
    const QTime typed(10, 0, 0);
    for (const char* zoneId : {"Europe/London", "America/New_York", "Australia/Lord_Howe"}) {
        const ScopedTimeZone scoped(zoneId);
        const QTimeZone zone(zoneId);
        for (const Season& season : seasons) {
            SCOPED_TRACE(std::string(zoneId) + " typed on " + season.today.toString(Qt::ISODate).toStdString());
            AttachAt(family, QDateTime(season.today, QTime(12, 0), zone));
            Query();
            const TDateTime beforeOK = ClockUTC();
            ProgramStartAt(season.start, typed);
            // An Orvo counts its delay from the start command, which follows the whole write: it
            // may start that much late (not yet mended).
            const TDateTime writeLag = family.model == sim::TSimModel::Orvo ? ClockUTC() - beforeOK : 0.0;

            const QDateTime instant = QDateTime(season.start, typed, zone).toUTC();
            ASSERT_NE(zone.offsetFromUtc(instant), zone.offsetFromUtc(QDateTime(season.today, QTime(12, 0), zone)))
                << "the start lies across a change";
            const TDateTime startUTC = QDateTimeToDateTime(instant);
            const QString shownStart =
                LongDateTimeText(WallClock(season.start, typed)) + u' ' + ZoneNameAt(zone, instant);
            if (family.model == sim::TSimModel::Orvo) {
                ASSERT_EQ(Shown.size(), 1) << Shown.join(u'|').toStdString();
                EXPECT_TRUE(Shown.front().contains(QStringLiteral("    ") + shownStart + QStringLiteral(" (")))
                    << Shown.front().toStdString() << " / " << shownStart.toStdString();
            }
            if (Line->Mode(0) == 0) {
                // A Jov waits for its start command: the dialog opened again shows the typed time.
                const QDateTime typedAt(season.start, typed, Qt::UTC);
                EXPECT_TRUE(ProgramParameters([&](TProgramParametersForm& form) {
                    const QDateTime shownAt(form.StartDatePicker()->date(), form.StartTimePicker()->time(), Qt::UTC);
                    EXPECT_LE(std::abs(shownAt.secsTo(typedAt)), 2) << shownAt.toString(Qt::ISODate).toStdString();
                }));
                Answers = {mbYes};
                Command("StartLogger");
            }
            ASSERT_EQ(Line->Mode(0), 1) << Shown.join(u'|').toStdString();

            Query();
            EXPECT_GE(Window().DataSet().StartOnUTCDateTime, startUTC - kThreeSeconds);
            EXPECT_LE(Window().DataSet().StartOnUTCDateTime, startUTC + writeLag + kThreeSeconds);
            // A Jov counts in 2-second units, an Orvo counts its delay down in whole seconds.
            const QString summary = Summary();
            bool told = false;
            const int lagSeconds = int(std::ceil(writeLag * 86400));
            for (int second = -2; second <= 2 + lagSeconds; ++second)
                told = told || summary.contains(QStringLiteral("Logging will start:|") +
                                                LongDateTimeText(WallClock(season.start, typed.addSecs(second))) +
                                                u' ' + ZoneNameAt(zone, instant) + u'|');
            EXPECT_TRUE(told) << summary.toStdString() << " / " << shownStart.toStdString();

            // To the start and two samples on; the read dates the first sample at the typed instant.
            shiftMs += std::llround((startUTC - ClockUTC()) * kMsPerDay) + 90'000;
            Answers = {mbYes};
            Command("StopLogger");
            ASSERT_EQ(Line->Mode(0), 3) << Shown.join(u'|').toStdString();
            Shown.clear();
            for (TKV6MDIChildDataForm* window : KV6DataWindows())
                window->DiscardChild();
            Command("ReadLogger");
            const TKV6LoggerDataSet& read = Window().DataSet();
            ASSERT_EQ(read.DataSource, KV6DataSetSource::Logger) << Shown.join(u'|').toStdString();
            EXPECT_EQ(read.SamplesLogged, 2);
            EXPECT_GE(read.LDSDateOfFirstSample, startUTC - kThreeSeconds);
            EXPECT_LE(read.LDSDateOfFirstSample, startUTC + writeLag + kThreeSeconds);
            for (TKV6MDIChildDataForm* window : KV6DataWindows())
                window->DiscardChild();
        }
    }
}

// A time the clocks skip is read at the offset before the change, so it falls an hour on (01:30
// on the March Sunday in London starts at 02:30 BST, and the confirmation says so); a time they
// repeat is the first of the two, still in daylight saving.
TEST_F(ParametersDialogTest, AStartTheClocksSkipOrRepeatIsReadAtTheOffsetBeforeTheChange)
{
    const ScopedTimeZone scoped("Europe/London");
    const QTimeZone zone("Europe/London");
    struct Case {
        QDate date;
        QTime typed;
    } const cases[] = {{QDate(2027, 3, 28), QTime(1, 30)}, {QDate(2027, 10, 31), QTime(1, 30)}};
    Attach(ReadyLogger(kOrvo));
    Query();
    Shown.clear();
    Answers = {mbYes};
    QString confirmed;
    const bool shown = ProgramParameters([&](TProgramParametersForm& form) {
        form.Channel(1).UpperTemperature->SetCelsiusValue(5.0F);
        form.Channel(1).LowerTemperature->SetCelsiusValue(-2.0F);
        form.Channel(2).UpperHumidity->SetValue(80.0F);
        form.Channel(2).LowerHumidity->SetValue(20.0F);
        form.StartAtDateAndTimeRadio()->setChecked(true);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
            const int offsetBefore = zone.offsetFromUtc(QDateTime(c.date, QTime(0, 0), zone));
            const TDateTime expected = WallClock(c.date, c.typed) - offsetBefore / 86400.0;
            form.StartDatePicker()->setDate(c.date);
            form.StartTimePicker()->setTime(c.typed);
            TNamedParameterSet set;
            form.StoreControlsToNPS(set);
            EXPECT_NEAR(set.StartOnUTCDateTime, expected, 1e-3 / 86400);
        }
        form.StartDatePicker()->setDate(cases[0].date);
        form.StartTimePicker()->setTime(cases[0].typed);
        form.OKButton()->click();
    });
    ASSERT_TRUE(shown);
    ASSERT_EQ(Shown.size(), 1) << Shown.join(u'|').toStdString();
    const QDateTime startsAt(cases[0].date, QTime(2, 30), zone);
    const QString expected = LongDateTimeText(WallClock(cases[0].date, QTime(2, 30))) + u' ' + ZoneNameAt(zone, startsAt);
    EXPECT_TRUE(Shown.front().contains(QStringLiteral("    ") + expected + QStringLiteral(" (")))
        << Shown.front().toStdString() << " / " << expected.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Families, StartAtADate, ::testing::Values(kJov, kOrvo),
                         [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvw::test
