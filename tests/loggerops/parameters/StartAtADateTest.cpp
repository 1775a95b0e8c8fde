// A start at a date and time typed in the parameters dialog on one side of a daylight-saving change
// for a date on the other: the program's clock and the simulated logger's run together from a fixed
// date, and the confirmation, the next query, the Summary, the report and the read keep the typed
// wall-clock time to the second, named with its zone, and the logger's first sample falls at that
// instant: an Orvo started by the write, a Jov left Ready that starts by itself. An Orvo keeps the
// offset in force when its trip begins. A logger re-used after such a trip starts its next one after
// its start delay. A Jov programmed so in one run of the program shows the same start and first
// sample in the next. Expected instants, offsets and zone names come from QTimeZone.

#include "loggerops/parameters/ParametersDialogFixture.h"

#include "datawindow/views/PageTexts.h"
#include "datawindow/KV6DataWindowHost.h"
#include "foundation/DateTimeValue.h"
#include "foundation/TimingUtilities.h"
#include "foundation/ScopedTimeZone.h"

#include <QDir>
#include <QProcess>
#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <tuple>
#include <cmath>

namespace kvw::test {
namespace {

constexpr double kMsPerDay = 86400'000.0;

QString OffsetText(int seconds)
{
    const int minutes = seconds / 60;
    return QStringLiteral("%1%2%3")
        .arg(QChar(minutes < 0 ? u'-' : u'+'))
        .arg(std::abs(minutes) / 60, 2, 10, QLatin1Char('0'))
        .arg(std::abs(minutes) % 60, 2, 10, QLatin1Char('0'));
}

// The zone's abbreviation at an instant where the database has one in letters, else empty.
QString LetteredAbbreviation(const QTimeZone& zone, const QDateTime& at)
{
    const QString abbreviation = zone.abbreviation(at);
    return !abbreviation.isEmpty() && abbreviation.front().isLetter() ? abbreviation : QString();
}

// The zone's name at an instant as a reader of that zone writes it: its abbreviation, or where
// the database keeps only a number, the offset as +hhmm.
QString ZoneNameAt(const QTimeZone& zone, const QDateTime& at)
{
    const QString abbreviation = LetteredAbbreviation(zone, at);
    return abbreviation.isEmpty() ? OffsetText(zone.offsetFromUtc(at)) : abbreviation;
}

// The computer's name of a zone in the season of an instant: its Windows name, the daylight one
// while daylight saving time is in force.
QString SeasonName(const QTimeZone& zone, const QDateTime& at)
{
    QString name = QString::fromLatin1(QTimeZone::ianaIdToWindowsId(zone.id()));
    if (zone.isDaylightTime(at))
        name.replace(QStringLiteral("Standard"), QStringLiteral("Daylight"));
    return name;
}

// Seconds between two instants, to the millisecond.
double SecondsApart(TDateTime a, TDateTime b)
{
    return std::round((a - b) * kMsPerDay) / 1000.0;
}

TDateTime WallClock(const QDate& date, const QTime& time)
{
    return QDateTimeToDateTime(QDateTime(date, time, Qt::UTC));
}

class DatedStartTest : public ParametersDialogTest {
protected:
    void SetUp() override
    {
        ParametersDialogTest::SetUp();
        keptOperations = LoggerOperationServices();
    }

    void TearDown() override
    {
        SetLoggerOperationServices(keptOperations);
        DefaultsNamedParameterSet().StartDelay = keptDefaultsDelay;
        ParametersDialogTest::TearDown();
    }

    // The line's clock in milliseconds: the steady clock moved on by `shiftMs`, or standing still.
    std::int64_t ClockMs() const { return frozen.load() ? frozenMs.load() : sim::SteadyMs() + shiftMs.load(); }
    // The program's clock: `baseUTC` when the line was attached, on in step with the line's.
    TDateTime ClockUTC() const { return baseUTC + double(ClockMs() - steadyAtBase) / kMsPerDay; }
    TDateTime ClockLocal() const
    {
        return QDateTimeToDateTime(DateTimeToQDateTime(ClockUTC(), Qt::UTC).toLocalTime());
    }

    // Both clocks on to `utc`.
    void MoveClockTo(TDateTime utc)
    {
        const std::int64_t by = std::llround((utc - ClockUTC()) * kMsPerDay);
        (frozen.load() ? frozenMs : shiftMs) += by;
    }

    // Both clocks stand at the next moment `seconds` past an even second until Thaw: every read
    // meanwhile meets a Jov's count at that very phase, however long it takes.
    void FreezePastAnEvenSecond(double seconds)
    {
        const double now = ClockUTC() * 86400;
        const double at = (std::floor(now / 2) + 1) * 2 + seconds;
        frozenMs = steadyAtBase + std::llround((at / 86400 - baseUTC) * kMsPerDay);
        frozen = true;
    }
    void Thaw()
    {
        shiftMs = frozenMs.load() - sim::SteadyMs();
        frozen = false;
    }

    // A Ready logger on a line whose clock reads `now` as the program's does. A Jov's count steps
    // `jovCountPhaseMs` past the even seconds of the program's clock (-1: past the moment it is
    // first heard), as `now` lies on a whole second.
    void AttachAt(const Family& family, const QDateTime& now, std::int64_t jovCountPhaseMs = -1)
    {
        if (Line)
            Line->Stop();
        shiftMs = 0;
        sim::TSimLoggerSetup setup = ReadyLogger(family);
        setup.recalibration = sim::TSimRecal::Disabled;  // no expiry between the two dates
        setup.jovCountPhaseMs = jovCountPhaseMs;
        frozen = false;
        Line = std::make_unique<sim::TSimLine>(std::vector{setup}, [this] { return ClockMs(); });
        ASSERT_TRUE(Line->Start()) << Line->Pump().LastError().toStdString();
        GlobalSettings().SerialPorts.Devices[kCOMNumber] = Line->DevicePath();
        // The line's even seconds are the program's.
        steadyAtBase = sim::SteadyMs() / 2000 * 2000;
        baseUTC = QDateTimeToDateTime(now.toUTC());

        TLoggerOperationServices operations = keptOperations;
        operations.nowUTC = [this] { return ClockUTC(); };
        operations.localNow = [this] { return ClockLocal(); };
        SetLoggerOperationServices(operations);
        UseTheTestsClock();
    }

    // The logger engines of the program's run count on the test's clock too.
    void UseTheTestsClock()
    {
        TLoggerInterfaceServices services;
        services.nowUTC = [this] { return ClockUTC(); };
        services.localNow = [this] { return ClockLocal(); };
        services.utcOffsetDays = [this] {
            const QDateTime utc = DateTimeToQDateTime(ClockUTC(), Qt::UTC);
            return QTimeZone::systemTimeZone().offsetFromUtc(utc) / 86400.0;
        };
        services.lineMs = [this] { return ClockMs(); };
        Facade().SetServices(services);
    }

    // A query shows the start at the typed wall-clock second, named with its zone, in the logger's
    // data, the Summary and the report; a Jov's Summary tells that the logger will start by itself.
    void ExpectTheQueryShowsTheStart(const QTimeZone& zone, const QDate& date, const QTime& typed, bool jov)
    {
        const QDateTime instant = QDateTime(date, typed, zone).toUTC();
        const QString typedText = LongDateTimeText(WallClock(date, typed));
        const QString shownStart = typedText + u' ' + ZoneNameAt(zone, instant);
        Query();
        EXPECT_EQ(SecondsApart(Window().DataSet().StartOnUTCDateTime, QDateTimeToDateTime(instant)), 0);
        const QString summary = Summary();
        EXPECT_TRUE(summary.contains(QStringLiteral("Logging will start:|") + shownStart + u'|'))
            << summary.toStdString() << " / " << shownStart.toStdString();
        if (jov) {
            EXPECT_TRUE(summary.contains(QStringLiteral("Logger will start at ") + shownStart + u'|'))
                << summary.toStdString();
        }
        // The report prints a date on its own at the offset in force at it.
        const QStringList programmed = Report().filter(QStringLiteral("Start Time/Date"));
        EXPECT_TRUE(programmed.value(0).contains(typedText))
            << programmed.join(u'|').toStdString() << " / " << typedText.toStdString();
    }

    // A minute and a half after the start at `instant` the logger has taken two samples, with no
    // start command sent, and the read dates the first at that instant, as does the report.
    struct TTripRead {
        const TKV6LoggerDataSet* read = nullptr;  // none: the read failed
        QStringList report;
    };
    TTripRead ReadTwoSamplesTakenFrom(const QTimeZone& zone, const QDateTime& instant)
    {
        const TDateTime startUTC = QDateTimeToDateTime(instant);
        MoveClockTo(startUTC + 90.0 / 86400);
        Answers = {mbYes};
        Command("StopLogger");
        EXPECT_EQ(Line->Mode(0), 3) << Shown.join(u'|').toStdString();
        Shown.clear();
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->DiscardChild();
        Command("ReadLogger");
        const TKV6LoggerDataSet& read = Window().DataSet();
        if (read.DataSource != KV6DataSetSource::Logger) {
            ADD_FAILURE() << "not read: " << Shown.join(u'|').toStdString();
            return {};
        }
        EXPECT_EQ(read.SamplesLogged, 2);
        EXPECT_EQ(SecondsApart(read.LDSDateOfFirstSample, startUTC), 0);
        // The report prints a trip's times each at the offset in force then.
        const QString firstText = LongDateTimeText(QDateTimeToDateTime(instant.addSecs(zone.offsetFromUtc(instant))));
        const QStringList report = Report();
        EXPECT_TRUE(report.filter(QStringLiteral("First Sample")).value(0).contains(firstText))
            << report.filter(QStringLiteral("First Sample")).join(u'|').toStdString() << " / "
            << firstText.toStdString();
        return {&read, report};
    }

    // Types the start in the dialog (after `first`) and writes it with OK; an Orvo asks first and
    // is started.
    void ProgramStartAt(const QDate& date, const QTime& time,
                        const std::function<void(TProgramParametersForm&)>& first = {})
    {
        Shown.clear();
        Answers = {mbYes};
        const ::testing::AssertionResult shown = ProgramParameters([&](TProgramParametersForm& form) {
            if (first)
                first(form);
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

    // The printed report's lines as pdftotext reads them, blanks run together.
    QStringList Report()
    {
        PrintingSettings& printing = GlobalSettings().Printing;
        printing.Statistics = printing.Graph = printing.Comments = printing.Values = false;
        printing.Summary = true;
        const QString pdf = Data.filePath(QStringLiteral("start-at-a-date.pdf"));
        EXPECT_TRUE(DataWindowHost().RenderPDFReport(Window(), pdf));
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(pdftotext.waitForFinished(60000));
        QStringList lines;
        for (const QString& line : QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\n'))
            lines << line.simplified();
        return lines;
    }

    TKV6MDIChildDataForm& Window()
    {
        const std::vector<TKV6MDIChildDataForm*> windows = KV6DataWindows();
        EXPECT_EQ(windows.size(), 1u);
        return *windows.front();
    }

    // An Orvo keeps the offset in force where its trip begins, named by that offset's abbreviation
    // (only the offset where the zone has no row of the table or no abbreviation in letters).
    void ExpectTheTripsZone(const QTimeZone& zone, const QDateTime& instant, const TKV6LoggerDataSet& read,
                            const QStringList& report)
    {
        const int offsetSeconds = zone.offsetFromUtc(instant);
        EXPECT_NEAR(read.TimeZoneOffsetStarted * 86400, offsetSeconds, 1e-3);
        const QString offset = OffsetText(offsetSeconds);
        // A zone the table has no row for (Lord Howe) is named by the zone the trip was read in.
        const QString abbreviation = LetteredAbbreviation(zone, instant);
        const QString probably = abbreviation.isEmpty() ? SeasonName(zone, instant) : abbreviation;
        const QString recorded = probably + QStringLiteral(" (") + offset + u')';
        const QString summary = Summary();
        EXPECT_TRUE(summary.contains(QStringLiteral("Recorded in timezone:|") + recorded + u'|'))
            << summary.toStdString() << " / " << recorded.toStdString();
        EXPECT_TRUE(summary.contains(QStringLiteral("Started in timezone:|") + offset + QStringLiteral(" (probably ") +
                                     probably + QStringLiteral(")|")))
            << summary.toStdString();
        EXPECT_EQ(report.filter(QStringLiteral("In timezone")).value(0),
                  QStringLiteral("In timezone ") + offset + QStringLiteral(" (probably ") + probably + u')')
            << report.join(u'|').toStdString();
        EXPECT_EQ(report.filter(QStringLiteral("Recorded in timezone")).value(0),
                  QStringLiteral("Recorded in timezone ") + recorded)
            << report.join(u'|').toStdString();
    }

    TLoggerOperationServices keptOperations;
    const double keptDefaultsDelay = DefaultsNamedParameterSet().StartDelay;  // some tests change it
    std::atomic<std::int64_t> shiftMs{0};
    std::atomic<bool> frozen{false};
    std::atomic<std::int64_t> frozenMs{0};
    std::int64_t steadyAtBase = 0;
    TDateTime baseUTC = 0;
};

class StartAtADate : public DatedStartTest, public ::testing::WithParamInterface<std::tuple<Family, const char*>> {};

// Typed on 15 January for 1 July and on 15 July for 6 January: winter for summer and summer for
// winter in each hemisphere.
TEST_P(StartAtADate, StartsAtTheTypedTimeAcrossADaylightSavingChange)
{
    const Family& family = std::get<0>(GetParam());
    const char* const zoneId = std::get<1>(GetParam());
    struct Season {
        QDate today;
        QDate start;
    } const seasons[] = {{QDate(2027, 1, 15), QDate(2027, 7, 1)}, {QDate(2027, 7, 15), QDate(2028, 1, 6)}};
    const QTime typed(10, 0, 0);
    {
        const ScopedTimeZone scoped(zoneId);
        const QTimeZone zone(zoneId);
        for (const Season& season : seasons) {
            SCOPED_TRACE(std::string(zoneId) + " typed on " + season.today.toString(Qt::ISODate).toStdString());
            AttachAt(family, QDateTime(season.today, QTime(12, 0), zone));
            Query();
            ProgramStartAt(season.start, typed);

            const QDateTime instant = QDateTime(season.start, typed, zone).toUTC();
            if (zone.hasDaylightTime()) {
                ASSERT_NE(zone.offsetFromUtc(instant), zone.offsetFromUtc(QDateTime(season.today, QTime(12, 0), zone)))
                    << "the start lies across a change";
            }
            const TDateTime startUTC = QDateTimeToDateTime(instant);
            const QString shownStart =
                LongDateTimeText(WallClock(season.start, typed)) + u' ' + ZoneNameAt(zone, instant);
            const bool jov = family.model != sim::TSimModel::Orvo;
            if (!jov) {
                ASSERT_EQ(Shown.size(), 1) << Shown.join(u'|').toStdString();
                EXPECT_TRUE(Shown.front().contains(QStringLiteral("    ") + shownStart + QStringLiteral(" (")))
                    << Shown.front().toStdString() << " / " << shownStart.toStdString();
            }
            // The event log records the start as typed, beside its other local times, with its zone.
            const QStringList programmed = EventLines(QStringLiteral("Logger programmed: ") + Facade().GetSerialNumberText());
            const QString recorded = QStringLiteral(";Start At,") + season.start.toString(Qt::ISODate) + u' ' +
                                     typed.toString(QStringLiteral("HH:mm:ss")) + u' ' + ZoneNameAt(zone, instant) + u';';
            ASSERT_FALSE(programmed.isEmpty()) << EventLines().join(u'\n').toStdString();
            EXPECT_TRUE(programmed.back().contains(recorded)) << programmed.back().toStdString() << " / " << recorded.toStdString();
            // An Orvo is started by the write and counts down to its date; a Jov is left Ready, to
            // start by itself, and the dialog opened again shows the typed time.
            ASSERT_EQ(Line->Mode(0), jov ? 0 : 1) << Shown.join(u'|').toStdString();
            if (jov) {
                const QDateTime typedAt(season.start, typed, Qt::UTC);
                EXPECT_TRUE(ProgramParameters([&](TProgramParametersForm& form) {
                    const QDateTime shownAt(form.StartDatePicker()->date(), form.StartTimePicker()->time(), Qt::UTC);
                    EXPECT_LE(std::abs(shownAt.secsTo(typedAt)), 2) << shownAt.toString(Qt::ISODate).toStdString();
                }));
            }

            // The logger counts in whole seconds (a Jov in two): it starts at the typed second.
            ExpectTheQueryShowsTheStart(zone, season.start, typed, jov);

            // Ten seconds before the date nothing has started; after it the logger starts by itself.
            MoveClockTo(startUTC - 10.0 / 86400);
            Query();
            EXPECT_EQ(Facade().GetLoggerMode(), jov ? KV6LoggerMode::Ready : KV6LoggerMode::StartDelay);
            const TTripRead trip = ReadTwoSamplesTakenFrom(zone, instant);
            ASSERT_NE(trip.read, nullptr);
            if (family.model == sim::TSimModel::Orvo)
                ExpectTheTripsZone(zone, instant, *trip.read, trip.report);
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
    const ::testing::AssertionResult shown = ProgramParameters([&](TProgramParametersForm& form) {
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

// Started at a date (a Pavo, which has no such start, after its delay), stopped and re-used, a
// logger starts its next trip after its start delay from the start command: neither the last trip's
// date nor an Orvo's span from its programming to that date, which its delay field held, is carried
// into the next trip. Re-used, it shows no start at a date, and the dialog proposes its delay (for an
// Orvo the "Defaults" set's, its own spent on the span) and a date ahead of now, not the spent one.
class AStartAfterAReuse : public DatedStartTest, public ::testing::WithParamInterface<Family> {};

TEST_P(AStartAfterAReuse, WaitsForItsStartDelayNotTheLastTripsDate)
{
    const Family& family = GetParam();
    const ScopedTimeZone scoped("America/St_Johns");
    const QTimeZone zone("America/St_Johns");
    DefaultsNamedParameterSet().StartDelay = 2.0 / 1440;  // apart from the loggers' own minute
    AttachAt(family, QDateTime(QDate(2027, 1, 15), QTime(12, 0), zone));
    Query();
    const bool orvo = family.model == sim::TSimModel::Orvo;
    const int delaySeconds =
        int(std::lround((orvo ? DefaultsNamedParameterSet().StartDelay : Facade().GetStartDelay()) * 86400));
    if (family.model == sim::TSimModel::Pavo) {
        Answers = {mbYes};
        Command("StartLogger");
        MoveClockTo(ClockUTC() + (delaySeconds + 90) / 86400.0);
    } else {
        const QDateTime startsAt(QDate(2027, 1, 15), QTime(22, 34), zone);
        ProgramStartAt(startsAt.date(), startsAt.time());
        MoveClockTo(QDateTimeToDateTime(startsAt.toUTC()) + 90.0 / 86400);
    }
    Answers = {mbYes};
    Command("StopLogger");
    ASSERT_EQ(Line->Mode(0), 3) << Shown.join(u'|').toStdString();

    Shown.clear();
    Answers = {mbYes, mbNo, mbNo};  // re-use, neither saving nor reading it again first
    Command("ReuseLogger");
    ASSERT_EQ(Line->Mode(0), 0) << Shown.join(u'|').toStdString();
    const QString delayText = CompactDurationText(delaySeconds / 86400.0);
    QString summary = Summary();
    EXPECT_TRUE(summary.contains(QStringLiteral("Logger Status:|Ready|"))) << summary.toStdString();
    EXPECT_FALSE(summary.contains(QStringLiteral("Logging will start:"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("Start delay:|") + delayText + u'|')) << summary.toStdString();
    const QDateTime now = DateTimeToQDateTime(ClockUTC(), Qt::UTC);
    EXPECT_TRUE(ProgramParameters([&](TProgramParametersForm& form) {
        EXPECT_FALSE(form.StartAtDateAndTimeRadio()->isChecked());
        EXPECT_EQ(form.StartDelayTimePicker()->value(), delaySeconds);
        const QDateTime proposed(form.StartDatePicker()->date(), form.StartTimePicker()->time(), zone);
        EXPECT_GT(proposed, now) << proposed.toString(Qt::ISODate).toStdString();
        EXPECT_LE(proposed, now.addDays(1).addSecs(60)) << proposed.toString(Qt::ISODate).toStdString();
    }));

    // The next trip: still in its start delay half way through it, logging once it has run out.
    const TDateTime beforeStart = ClockUTC();
    Answers = {mbYes};
    Command("StartLogger");
    const TDateTime afterStart = ClockUTC();
    ASSERT_EQ(Line->Mode(0), 1) << Shown.join(u'|').toStdString();
    summary = Summary();
    EXPECT_FALSE(summary.contains(QStringLiteral("Logger will start at"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("Logger will start taking samples in"))) << summary.toStdString();
    MoveClockTo(beforeStart + delaySeconds / 2 / 86400.0);
    Query();
    EXPECT_EQ(Facade().GetLoggerMode(), KV6LoggerMode::StartDelay);
    MoveClockTo(afterStart + (delaySeconds + 10) / 86400.0);
    Query();
    EXPECT_EQ(Facade().GetLoggerMode(), KV6LoggerMode::Logging);
}

INSTANTIATE_TEST_SUITE_P(Families, AStartAfterAReuse, ::testing::Values(kOrvo, kJov, kPavo),
                         [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

// A "Defaults" set without a start delay (which no logger holds) loaded in the dialog, then a start
// at a date typed: the delay, greyed and unused, is not refused, and the logger is set to start at
// the typed second (an Orvo started by the write, a Jov left Ready).
class ADatedStartWithoutADefaultsDelay : public DatedStartTest, public ::testing::WithParamInterface<Family> {};

TEST_P(ADatedStartWithoutADefaultsDelay, IsProgrammed)
{
    const Family& family = GetParam();
    const ScopedTimeZone scoped("Europe/Berlin");
    const QTimeZone zone("Europe/Berlin");
    // As Options > Defaults keeps it.
    DefaultsNamedParameterSet().StartDelay = 0;
    ASSERT_TRUE(RequireNPSSaveOK(QStringLiteral("test"), QString::fromLatin1(kDefaultsNPSName),
                                 DefaultsNamedParameterSet()));
    AttachAt(family, QDateTime(QDate(2027, 1, 15), QTime(12, 0), zone));
    Query();
    const QDateTime startsAt(QDate(2027, 1, 15), QTime(14, 30), zone);
    ProgramStartAt(startsAt.date(), startsAt.time(), [](TProgramParametersForm& form) {
        form.LoadDefaultsButton()->click();
        EXPECT_EQ(form.StartDelayTimePicker()->value(), 0);
    });
    EXPECT_FALSE(Shown.join(u'|').contains(QStringLiteral("delay"))) << Shown.join(u'|').toStdString();
    const bool jov = family.model != sim::TSimModel::Orvo;
    ASSERT_EQ(Line->Mode(0), jov ? 0 : 1) << Shown.join(u'|').toStdString();
    ExpectTheQueryShowsTheStart(zone, startsAt.date(), startsAt.time(), jov);
}

INSTANTIATE_TEST_SUITE_P(Families, ADatedStartWithoutADefaultsDelay, ::testing::Values(kOrvo, kJov),
                         [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

// The same with a "Defaults" set that has no start delay, which an Orvo cannot hold: its re-use
// switches the start at a date off all the same (with the shortest delay it holds, a second), so its
// next trip's first sample falls a second after its start, not the spent span (89 s) after it, and
// the data read records no start at a date.
class AnOrvoReusedWithoutADefaultsDelay : public DatedStartTest {};

TEST_F(AnOrvoReusedWithoutADefaultsDelay, StartsItsNextTripAtOnce)
{
    const ScopedTimeZone scoped("Europe/Berlin");
    const QTimeZone zone("Europe/Berlin");
    DefaultsNamedParameterSet().StartDelay = 0;
    AttachAt(kOrvo, QDateTime(QDate(2027, 1, 15), QTime(12, 0), zone));
    Query();
    const QDateTime startsAt(QDate(2027, 1, 15), QTime(12, 1, 29), zone);
    ProgramStartAt(startsAt.date(), startsAt.time());
    ASSERT_EQ(Line->Mode(0), 1) << Shown.join(u'|').toStdString();
    MoveClockTo(QDateTimeToDateTime(startsAt.toUTC()) + 90.0 / 86400);
    Answers = {mbYes};
    Command("StopLogger");
    ASSERT_EQ(Line->Mode(0), 3) << Shown.join(u'|').toStdString();

    Shown.clear();
    Answers = {mbYes, mbNo, mbNo};  // re-use, neither saving nor reading it again first
    Command("ReuseLogger");
    ASSERT_EQ(Line->Mode(0), 0) << Shown.join(u'|').toStdString();
    EXPECT_TRUE(Facade().LastAccount().startDateKept.isEmpty()) << Facade().LastAccount().startDateKept.toStdString();
    Query();
    EXPECT_FALSE(Window().DataSet().StartOnDateTimeEnable);
    EXPECT_EQ(std::lround(Window().DataSet().StartDelay * 86400), 1);

    Answers = {mbYes};
    Command("StartLogger");
    MoveClockTo(ClockUTC() + 30.0 / 86400);
    Answers = {mbYes};
    Command("StopLogger");
    ASSERT_EQ(Line->Mode(0), 3) << Shown.join(u'|').toStdString();
    for (TKV6MDIChildDataForm* window : KV6DataWindows())
        window->DiscardChild();
    Command("ReadLogger");
    const TKV6LoggerDataSet& read = Window().DataSet();
    ASSERT_EQ(read.DataSource, KV6DataSetSource::Logger) << Shown.join(u'|').toStdString();
    EXPECT_FALSE(read.StartOnDateTimeEnable);
    EXPECT_GE(read.SamplesLogged, 1);
    EXPECT_EQ(SecondsApart(read.LDSDateOfFirstSample, read.LDSDateStarted), 1);
}

// The re-use took but the writes that switch the start at a date off are refused: the user is told,
// in a message and the event log, rather than left with a logger whose next start waits for the
// spent date's span.
TEST_F(AnOrvoReusedWithoutADefaultsDelay, TellsWhenTheDatedStartStaysOn)
{
    const ScopedTimeZone scoped("Europe/Berlin");
    const QTimeZone zone("Europe/Berlin");
    AttachAt(kOrvo, QDateTime(QDate(2027, 1, 15), QTime(12, 0), zone));
    Query();
    const QDateTime startsAt(QDate(2027, 1, 15), QTime(12, 1, 29), zone);
    ProgramStartAt(startsAt.date(), startsAt.time());
    MoveClockTo(QDateTimeToDateTime(startsAt.toUTC()) + 90.0 / 86400);
    Answers = {mbYes};
    Command("StopLogger");
    ASSERT_EQ(Line->Mode(0), 3) << Shown.join(u'|').toStdString();

    // After the re-use's answer: its serial number, mode and serial number again read back, then every answer refused
    // while the program switches the start at a date off.
    Line->WithPacket(0, [](sim::TPacketSimFirmware& f) {
        f.Config().faultsAfterModeCommand = {{}, {}, {}};
        f.Config().faultsAfterModeCommand.resize(8, {sim::TPacketSimFaultKind::Result, 0x0B});
    });
    Shown.clear();
    Answers = {mbYes, mbNo, mbNo};
    Command("ReuseLogger");
    ASSERT_EQ(Line->Mode(0), 0) << Shown.join(u'|').toStdString();
    EXPECT_FALSE(Facade().LastAccount().startDateKept.isEmpty());
    EXPECT_EQ(Shown.filter(QStringLiteral("its start at a date could not be switched off")).size(), 1)
        << Shown.join(u'|').toStdString();
    QString events;
    const QDir folder(Data.path());
    for (const QString& name : folder.entryList({QStringLiteral("Test Event Log *")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            events += QString::fromUtf8(file.readAll());
    }
    EXPECT_TRUE(events.contains(QStringLiteral("its start at a date could not be switched off"))) << events.toStdString();
}

// A Jov3a programmed in one run of the program to start at a date, and queried and read in the
// next: the start and the first sample are the typed second. The Jov tells neither the phase of its
// 2-second count nor a date, and the second run's reads come a second later into a step than the
// first run's: alone, they would date the trip a step (2 s) off the typed second. The clocks stand
// still through those reads, so that no load can move them into another step.
class AStartAtADateReadInTheNextRun : public DatedStartTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AStartAtADateReadInTheNextRun, ShowsTheTypedSecond)
{
    const char* const zoneId = GetParam();
    const ScopedTimeZone scoped(zoneId);
    const QTimeZone zone(zoneId);
    const QDate date(2027, 7, 1);
    const QTime typed(10, 0, 0);
    const QDateTime instant = QDateTime(date, typed, zone).toUTC();
    // The count steps on the odd seconds; the first run's first read comes a tenth of a second into
    // a step.
    AttachAt(kJov, QDateTime(QDate(2027, 1, 15), QTime(12, 0), zone), 1000);
    FreezePastAnEvenSecond(1.1);
    Query();
    Thaw();
    ProgramStartAt(date, typed);
    ASSERT_EQ(Line->Mode(0), 0) << Shown.join(u'|').toStdString();
    ExpectTheQueryShowsTheStart(zone, date, typed, true);
    EXPECT_TRUE(QFile::exists(GetJovActivationsFileName()));

    // The next run's reads come 1.1 s into a step.
    RunProgramAgain();
    UseTheTestsClock();
    FreezePastAnEvenSecond(0.1);
    ExpectTheQueryShowsTheStart(zone, date, typed, true);
    Thaw();
    const TTripRead trip = ReadTwoSamplesTakenFrom(zone, instant);
    EXPECT_NE(trip.read, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Zones, AStartAtADateReadInTheNextRun,
                         ::testing::Values("Asia/Kathmandu", "Australia/Lord_Howe", "America/St_Johns"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '/', '_');
                             return name;
                         });

// A case a family and zone, so that ctest spreads the trips over the cores.
std::string FamilyAndZoneName(const ::testing::TestParamInfo<std::tuple<Family, const char*>>& info)
{
    std::string name = std::string(std::get<0>(info.param).name) + '_' + std::get<1>(info.param);
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Families, StartAtADate,
                         ::testing::Combine(::testing::Values(kJov, kOrvo),
                                            ::testing::Values("Europe/London", "America/New_York", "Australia/Lord_Howe",
                                                              "America/St_Johns", "Europe/Berlin")),
                         FamilyAndZoneName);
// A Jov counts in 2 s from its activation: in zones a quarter of an hour off the hour as well, and
// the other Jov that offers the start at a date, at its slower rate.
INSTANTIATE_TEST_SUITE_P(QuarterHourZones, StartAtADate,
                         ::testing::Combine(::testing::Values(kJov), ::testing::Values("Asia/Kathmandu", "Pacific/Chatham")),
                         FamilyAndZoneName);
INSTANTIATE_TEST_SUITE_P(Jov3, StartAtADate,
                         ::testing::Combine(::testing::Values(kJov3),
                                            ::testing::Values("Asia/Kathmandu", "Australia/Lord_Howe")),
                         FamilyAndZoneName);

}  // namespace
}  // namespace kvw::test
