// A user comments on a trip read in Kathmandu while sitting in another zone: the comment dialog
// shows and takes times as the graph shows them and names their zone; a comment at a missing
// reading holds no value; a value names the unit of the channel it was read from; and the PDF says
// when each comment was written, in the zone the pages use. Expected times come from QTimeZone,
// saved values from the file itself.

#include "datawindow/journeys/MainWindowFixture.h"
#include "datawindow/journeys/PdfWords.h"

#include "controls/ValueEntryFrames.h"
#include "datawindow/graph/GraphGeometry.h"
#include "datawindow/graph/KV6CommentDialogs.h"
#include "datawindow/graph/KV6GraphCursorPanel.h"
#include "datawindow/graph/KV6GraphTab.h"
#include "foundation/ScopedTimeZone.h"
#include "loggermodel/MissingSample.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimeEdit>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace kvw {
namespace {

constexpr double kTenMinutes = 1.0 / 144;
constexpr int kTenMinutesInSeconds = 600;
// 14 December 2026 06:00 UTC.
const QDateTime kFirstSample(QDate(2026, 12, 14), QTime(6, 0), QTimeZone::utc());

TDateTime DaysOf(const QDateTime& t) { return t.toMSecsSinceEpoch() / 86400000.0 + 25569.0; }

QDateTime SampleUtc(int sample) { return kFirstSample.addSecs(qint64(kTenMinutesInSeconds) * (sample - 1)); }

// The rows of the PDF's comments that start with `label`, their value as printed.
QStringList PrintedRows(const QString& text, const QString& label)
{
    QStringList values;
    const QRegularExpression row(QStringLiteral("^\\s*%1\\s+(.*\\S)\\s*$").arg(QRegularExpression::escape(label)));
    for (const QString& line : text.split(u'\n')) {
        const QRegularExpressionMatch m = row.match(line);
        if (m.hasMatch())
            values << m.captured(1);
    }
    return values;
}

// The comments of a saved data file as the file holds them.
QJsonArray SavedComments(const QString& file)
{
    const QJsonDocument document = QJsonDocument::fromJson(test::ReadFileBytes(file));
    EXPECT_TRUE(document.isObject()) << file.toStdString();
    return document.object().value(QStringLiteral("Body")).toObject().value(QStringLiteral("Comments")).toArray();
}

class CommentReadings : public test::LocalTimeJourney {
protected:
    // A temperature (and, with humidity, temperature and humidity) trip of 100 ten-minute samples
    // from an Orvo read in Kathmandu, saved by the program and opened from the File menu.
    TKV6MDIChildDataForm& OpenKathmanduTrip(const QString& name, bool humidity,
                                            const std::function<void(TKV6LoggerDataSet&)>& change = {})
    {
        std::vector<double> temperatures, humidities;
        for (int i = 0; i < 100; ++i) {
            temperatures.push_back(4.0 + 0.01 * (i % 37));
            humidities.push_back(50.0 + 0.1 * (i % 41));
        }
        TKV6LoggerDataSet d = test::TemperatureTrip(DaysOf(kFirstSample), kTenMinutes, std::move(temperatures));
        d.LoggerDescription = humidity ? QStringLiteral("Orvo T/RH") : QStringLiteral("Orvo T");
        d.FormattedSerialNumber = QStringLiteral("OV-000545");
        d.LoggerClass = 4;
        d.TimeZoneOffsetSamplesRead = 345.0 / 1440;
        d.TimeZoneNameSamplesRead = QStringLiteral("Nepal Standard Time");
        test::SetLimits(d, 1, 2.0, 8.0);
        if (humidity) {
            d.LoggerType = 1;
            d.LoggingMode = 3;
            d.Channel(2).Samples = std::move(humidities);
            d.Channel(2).LoggedParameter = 2;
            test::SetLimits(d, 2, 40.0, 70.0);
        }
        if (change)
            change(d);
        TKV6MDIChildDataForm& window = OpenTrip(test::SaveTrip(d, Home.filePath(name + QStringLiteral(".kvx"))));
        EXPECT_TRUE(Actions().Trigger(QStringLiteral("SelectGraphView")));
        QCoreApplication::processEvents();
        return window;
    }

    // Add Comment, with the dialog answered by `answer` once it shows; a grab of the dialog is kept.
    void AddComment(const char* grab, const std::function<void(TfrmEditComment&)>& answer)
    {
        QTimer::singleShot(0, [grab, answer] {
            auto* dialog = dynamic_cast<TfrmEditComment*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->grab().save(test::ArtefactPath(QStringLiteral("datawindow-comment-%1.png").arg(QLatin1String(grab))));
            answer(*dialog);
            dialog->accept();
        });
        ASSERT_TRUE(Actions().Trigger(QStringLiteral("AddComment")));
        QCoreApplication::processEvents();
    }

    // The comment's Edit dialog, answered by `answer`.
    static void EditComment(TKV6MDIChildDataForm& window, int index, const std::function<void(TfrmEditComment&)>& answer)
    {
        QTimer::singleShot(0, [answer] {
            auto* dialog = dynamic_cast<TfrmEditComment*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            answer(*dialog);
            dialog->accept();
        });
        EXPECT_EQ(DoEditCommentEntry(window.Graph(), index), CommentDialogResult::OK);
    }

    // Save As under a name not used before, so that no question of replacing a file comes up.
    QString SaveAs(const QString& name)
    {
        const QString file = Home.filePath(QStringLiteral("%1-%2.kvx").arg(name).arg(++saved_));
        AnswerFileDialog({file});
        EXPECT_TRUE(Actions().Trigger(QStringLiteral("SaveFileAs")));
        return file;
    }

    QString Pdf(TKV6MDIChildDataForm& window, const QString& name)
    {
        const QString pdf = Home.filePath(name + QStringLiteral(".pdf"));
        EXPECT_TRUE(DataWindowHost().RenderPDFReport(window, pdf));
        return test::PdfText(pdf, true);
    }

    void Close(TKV6MDIChildDataForm& window)
    {
        window.DiscardChild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    int saved_ = 0;
};

// The graph shows each of the trip's times at the offset its zone had then; the dialog proposes the
// cursor's time as the graph shows it and names the zone, and a time typed as the graph shows it is
// saved as that sample's time.
TEST_F(CommentReadings, TheDialogShowsAndTakesTimesAsTheGraphShowsThem)
{
    struct TCase {
        const char* Zone;
        int DisplayMode;  // 0 the computer's zone, 1 UTC
    };
    for (const TCase c : {TCase{"Europe/London", 0}, TCase{"America/New_York", 0}, TCase{"Europe/London", 1}}) {
        SCOPED_TRACE(QStringLiteral("%1 mode %2").arg(QLatin1String(c.Zone)).arg(c.DisplayMode).toStdString());
        const test::ScopedTimeZone scoped(c.Zone);
        ProgramFolderOptions().DisplayTimeZoneMode = c.DisplayMode;
        const QTimeZone zone = c.DisplayMode == 1 ? QTimeZone::utc() : QTimeZone(c.Zone);
        const auto shown = [&zone](int sample) {
            return SampleUtc(sample).addSecs(zone.offsetFromUtc(SampleUtc(sample))).toOffsetFromUtc(0);
        };

        constexpr int kPeak = 40;
        constexpr int kTyped = 46;
        TKV6MDIChildDataForm& window = OpenKathmanduTrip(QStringLiteral("kathmandu"), false, [](TKV6LoggerDataSet& d) {
            d.Channel(1).Samples.at(kPeak - 1) = 9.0;
        });
        ASSERT_TRUE(Actions().Trigger(QStringLiteral("GoToMaximum")));
        ASSERT_EQ(window.DataSet().CursorSample, kPeak);
        // What the graph's read-out shows of the cursor's sample.
        const QString graphTime = window.Graph().CursorPanel().Texts().DateTime;
        EXPECT_TRUE(graphTime.contains(shown(kPeak).time().toString(QStringLiteral("HH:mm:ss")))) << graphTime.toStdString();

        QDate proposedDate;
        QTime proposedTime;
        QString proposedZone;
        AddComment("zone", [&](TfrmEditComment& dialog) {
            proposedDate = dialog.DateTimePicker()->DateEdit()->date();
            proposedTime = dialog.DateTimePicker()->TimeEdit()->time();
            proposedZone = dialog.DateTimePicker()->ZoneLabel()->isVisible() ? dialog.DateTimePicker()->ZoneLabel()->text()
                                                                            : QString();
            // The user types the time the graph shows of a sample an hour later.
            dialog.DateTimePicker()->DateEdit()->setDate(shown(kTyped).date());
            dialog.DateTimePicker()->TimeEdit()->setTime(shown(kTyped).time());
        });
        EXPECT_EQ(proposedDate, shown(kPeak).date());
        EXPECT_EQ(proposedTime, shown(kPeak).time());
        EXPECT_EQ(proposedZone, c.DisplayMode == 1 ? QStringLiteral("UTC") : zone.abbreviation(SampleUtc(kPeak)));

        const QJsonArray saved = SavedComments(SaveAs(QStringLiteral("commented")));
        ASSERT_EQ(saved.size(), 1);
        EXPECT_NEAR(saved.at(0).toObject().value(QStringLiteral("LDSDateTimePosition")).toDouble(), DaysOf(SampleUtc(kTyped)),
                    0.001 / 86400);
        // The PDF prints it where the pages print that sample.
        const QString printed = QLocale(QLocale::English, QLocale::UnitedKingdom)
                                    .toString(shown(kTyped), QStringLiteral("dddd, d MMMM yyyy HH:mm:ss"));
        EXPECT_EQ(PrintedRows(Pdf(window, QStringLiteral("zone")), QStringLiteral("Date and Time:")), QStringList{printed});
        Close(window);
    }
}

// In the hour repeated when summer time ends a wall-clock time stands for two instants: the dialog
// names the zone of the comment's time, and a time typed there keeps that zone, so each comment
// stays on its own side of the change.
TEST_F(CommentReadings, ATimeTypedInTheRepeatedHourKeepsTheZoneTheDialogNames)
{
    const test::ScopedTimeZone berlin("Europe/Berlin");
    const QTimeZone zone("Europe/Berlin");
    const QDateTime change(QDate(2027, 10, 31), QTime(1, 0), QTimeZone::utc());
    const QDateTime comments[] = {change.addSecs(-50 * 60), change.addSecs(20 * 60)};  // 02:10 CEST, 02:20 CET
    TKV6MDIChildDataForm& window = OpenKathmanduTrip(QStringLiteral("repeat"), false, [&](TKV6LoggerDataSet& d) {
        d.LDSDateOfFirstSample = DaysOf(change.addSecs(-3 * 3600));
        d.LDSDateOfLastSample = d.LDSDateOfFirstSample + (d.SamplesLogged - 1) * kTenMinutes;
        d.TimeZoneOffsetSamplesRead = zone.offsetFromUtc(QDateTime::currentDateTimeUtc()) / 86400.0;
        d.TimeZoneNameSamplesRead = QStringLiteral("W. Europe Standard Time");
        for (const QDateTime& at : comments) {
            TKV6CommentEntry comment;
            comment.Title = at.toString(Qt::ISODate);
            comment.DateTimeEnable = true;
            comment.LDSDateTimePosition = DaysOf(at);
            d.Comments.push_back(comment);
        }
    });
    for (const QDateTime& at : comments) {
        SCOPED_TRACE(at.toString(Qt::ISODate).toStdString());
        const QDateTime local = at.toTimeZone(zone);
        const QDateTime typed = local.addSecs(30 * 60);  // still in the repeated hour, on the same side
        ASSERT_EQ(zone.offsetFromUtc(at), zone.offsetFromUtc(at.addSecs(30 * 60)));
        const auto index = std::find_if(window.DataSet().Comments.begin(), window.DataSet().Comments.end(),
                                        [&at](const TKV6CommentEntry& e) { return e.Title == at.toString(Qt::ISODate); }) -
                           window.DataSet().Comments.begin();
        QTime shownTime;
        QString shownZone;
        EditComment(window, int(index), [&](TfrmEditComment& dialog) {
            shownTime = dialog.DateTimePicker()->TimeEdit()->time();
            shownZone = dialog.DateTimePicker()->ZoneLabel()->text();
            dialog.DateTimePicker()->TimeEdit()->setTime(typed.time());
        });
        EXPECT_EQ(shownTime, local.time());
        EXPECT_EQ(shownZone, zone.abbreviation(at));
        EXPECT_NEAR(window.DataSet().Comments.at(std::size_t(index)).LDSDateTimePosition, DaysOf(at.addSecs(30 * 60)),
                    0.001 / 86400);
    }
    Close(window);
}

// Where the cursor's trace has no reading the new comment is anchored in time only: no value on
// the graph, in the dialog, the file or the PDF, and not the other channel's reading either.
TEST_F(CommentReadings, ACommentWhereTheReadingIsMissingHoldsNoValue)
{
    const test::ScopedTimeZone london("Europe/London");
    constexpr int kGap = 30;
    struct TCase {
        const char* Name;
        bool Humidity;  // the cursor on the humidity of a temperature and humidity trip
    };
    for (const TCase c : {TCase{"temperature", false}, TCase{"humidity", true}}) {
        SCOPED_TRACE(c.Name);
        TKV6MDIChildDataForm& window = OpenKathmanduTrip(QStringLiteral("gap"), c.Humidity, [&c](TKV6LoggerDataSet& d) {
            const int channel = c.Humidity ? 2 : 1;
            d.Channel(channel).Samples.at(kGap - 1) = kMissingSampleValue;
            d.Channel(channel).Samples.at(kGap) = 95.0;  // the maximum, just after the gap
        });
        // Go to Maximum of a temperature and humidity trip goes to one channel's maximum, then to
        // the other's.
        for (int times = 0; times < 2 && window.DataSet().CursorSample != kGap + 1; ++times)
            ASSERT_TRUE(Actions().Trigger(QStringLiteral("GoToMaximum")));
        ASSERT_EQ(window.DataSet().CursorSample, kGap + 1);
        window.Graph().GraphKeyDown(Qt::Key_Left, {});
        ASSERT_EQ(window.DataSet().CursorSample, kGap);

        bool valueOffered = true;
        QString valueText;
        AddComment(c.Humidity ? "missing-humidity" : "missing-temperature", [&](TfrmEditComment& dialog) {
            valueOffered = dialog.ValueBox()->isChecked();
            valueText = dialog.ValueEntry()->frRealValueEntry()->findChild<QLineEdit*>()->text();
        });
        EXPECT_FALSE(valueOffered);
        EXPECT_EQ(valueText, QString());
        SaveGrab(c.Humidity ? "comment-missing-humidity" : "comment-missing-temperature");
        const TKV6LoggerDataSet& d = window.DataSet();
        ASSERT_EQ(d.Comments.size(), 1U);
        const TKV6CommentEntry& comment = d.Comments.back();
        EXPECT_NEAR(comment.LDSDateTimePosition, DaysOf(SampleUtc(kGap)), 1e-9);
        // Its label stands inside the graph.
        const TGraphView view = GraphViewOf(d);
        EXPECT_TRUE(QRect(0, 0, view.Width, view.Height)
                        .contains(QRect(QPoint(comment.LabelLeft, comment.LabelTop),
                                        QPoint(comment.LabelRight - 1, comment.LabelBottom - 1))));

        const QJsonObject saved = SavedComments(SaveAs(QStringLiteral("gap-commented"))).at(0).toObject();
        EXPECT_EQ(saved.value(QStringLiteral("ValueEnable")).toInt(), 0);
        EXPECT_FALSE(IsPresentValue(saved.value(QStringLiteral("ValuePosition")).toDouble()));
        const QString text = Pdf(window, QStringLiteral("gap"));
        EXPECT_EQ(PrintedRows(text, QStringLiteral("Value:")), QStringList()) << text.toStdString();
        EXPECT_EQ(PrintedRows(text, QStringLiteral("Vert. Position:")).size(), 1) << text.toStdString();

        // Switching the value on gives the comment a value only once the user types one.
        EditComment(window, 0, [](TfrmEditComment& dialog) { dialog.ValueBox()->setChecked(true); });
        EXPECT_FALSE(d.Comments.back().ValueEnable);
        EditComment(window, 0, [](TfrmEditComment& dialog) {
            dialog.ValueBox()->setChecked(true);
            QTest::keyClicks(dialog.ValueEntry()->frRealValueEntry()->findChild<QLineEdit*>(), QStringLiteral("5.5"));
        });
        EXPECT_TRUE(d.Comments.back().ValueEnable);
        EXPECT_NEAR(d.Comments.back().ValuePosition, 5.5, 1e-6);
        Close(window);
    }
}

// A comment at the temperature's and one at the humidity's maximum name their own units in the
// dialog and in the PDF, under an English and a German locale, in Celsius and in Fahrenheit, and
// still after the file was saved and opened again.
TEST_F(CommentReadings, AValueNamesTheUnitOfItsChannel)
{
    const test::ScopedTimeZone london("Europe/London");
    struct TCase {
        const char* Name;
        QLocale Locale;
        const char* ProcessLocale;
    };
    const TCase cases[] = {{"English", QLocale(QLocale::English, QLocale::UnitedKingdom), nullptr},
                           {"German", QLocale(QLocale::German, QLocale::Germany), "de_DE.UTF-8"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::optional<test::ScopedProcessLocale> locale;
        if (c.ProcessLocale != nullptr) {
            locale.emplace(c.ProcessLocale, c.Locale);
            ASSERT_TRUE(locale->Active()) << "scripts/setup makes the de_DE.UTF-8 locale";
        }
        const auto number = [&c](double v) { return c.Locale.toString(v, 'f', 2); };
        GlobalSettings().GeneralOptions.Units = 0;
        TKV6MDIChildDataForm& window = OpenKathmanduTrip(QStringLiteral("units"), true, [](TKV6LoggerDataSet& d) {
            d.Channel(1).Samples.at(19) = 9.0;
            d.Channel(2).Samples.at(49) = 65.0;
        });
        struct TShown {
            QString Value, Unit;
            bool BothUnits = true;
        };
        const auto commentAtMaximum = [&](const char* grab) {
            TShown shown;
            EXPECT_TRUE(Actions().Trigger(QStringLiteral("GoToMaximum")));
            AddComment(grab, [&shown](TfrmEditComment& dialog) {
                TfrRealValueEntry* entry = dialog.ValueEntry()->frRealValueEntry();
                shown = {entry->findChild<QLineEdit*>()->text(), entry->UnitsLabel()->text(),
                         dialog.HumidityLabel()->isVisible()};
            });
            return shown;
        };
        // Go to Maximum goes to the humidity's maximum first, then to the temperature's.
        const TShown humidity = commentAtMaximum("humidity-unit");
        EXPECT_EQ(humidity.Value, number(65.0));
        EXPECT_EQ(humidity.Unit, QStringLiteral("%RH"));
        EXPECT_FALSE(humidity.BothUnits);
        const TShown temperature = commentAtMaximum("temperature-unit");
        EXPECT_EQ(temperature.Value, number(9.0));
        EXPECT_EQ(temperature.Unit, QStringLiteral("°C"));
        EXPECT_FALSE(temperature.BothUnits);
        ASSERT_EQ(window.DataSet().Comments.size(), 2U);

        const QString file = SaveAs(QStringLiteral("units-commented"));
        Close(window);
        TKV6MDIChildDataForm& reopened = OpenTrip(file);
        for (const bool fahrenheit : {false, true}) {
            SCOPED_TRACE(fahrenheit ? "Fahrenheit" : "Celsius");
            GlobalSettings().GeneralOptions.Units = fahrenheit ? 1 : 0;
            const QString text = Pdf(reopened, QStringLiteral("units"));
            const QStringList expected{number(65.0) + QStringLiteral(" %RH"),
                                       number(fahrenheit ? 48.2 : 9.0) + (fahrenheit ? QStringLiteral(" °F") : QStringLiteral(" °C"))};
            EXPECT_EQ(PrintedRows(text, QStringLiteral("Value:")), expected) << text.toStdString();
        }
        Close(reopened);
    }
}

// The PDF says when a comment was written and last edited in the zone the pages use, naming the
// zone where that date's offset is not the one the pages' label gives.
TEST_F(CommentReadings, ThePrintedCommentSaysWhenItWasWrittenAndEdited)
{
    GlobalSettings().GraphDisplay.ShowCommentAuthorAndLastEditor = true;
    const QDateTime created(QDate(2026, 7, 14), QTime(10, 30, 5), QTimeZone::utc());
    const QDateTime edited(QDate(2026, 12, 14), QTime(9, 15, 40), QTimeZone::utc());
    for (const char* name : {"Europe/London", "Asia/Kathmandu", "America/New_York"}) {
        SCOPED_TRACE(name);
        const test::ScopedTimeZone scoped(name);
        const QTimeZone zone(name);
        const int offsetNow = zone.offsetFromUtc(QDateTime::currentDateTimeUtc());
        const auto expected = [&](const QDateTime& t) {
            const QDateTime local = t.toTimeZone(zone);
            QString text = QLocale(QLocale::English, QLocale::UnitedKingdom)
                               .toString(local, QStringLiteral("dddd, d MMMM yyyy HH:mm:ss"));
            if (zone.offsetFromUtc(t) != offsetNow)
                text += QLatin1Char(' ') + zone.abbreviation(t);
            return text;
        };
        TKV6MDIChildDataForm& window = OpenKathmanduTrip(QStringLiteral("authored"), false, [&](TKV6LoggerDataSet& d) {
            TKV6CommentEntry comment;
            comment.DateTimeEnable = comment.ValueEnable = true;
            comment.LDSDateTimePosition = DaysOf(SampleUtc(10));
            comment.ValuePosition = d.GetSampleValue(1, 10);
            comment.Title = QStringLiteral("Loaded");
            comment.Author = QStringLiteral("Ann");
            comment.UTCDateTimeCreated = DaysOf(created);
            comment.Editor = QStringLiteral("Bo");
            comment.UTCDateTimeEdited = DaysOf(edited);
            d.Comments.push_back(comment);
        });
        const QString text = Pdf(window, QStringLiteral("authored"));
        EXPECT_EQ(PrintedRows(text, QStringLiteral("On:")), (QStringList{expected(created), expected(edited)})) << text.toStdString();
        EXPECT_EQ(PrintedRows(text, QStringLiteral("Authored by:")), QStringList{QStringLiteral("Ann")}) << text.toStdString();
        Close(window);
    }
}

}  // namespace
}  // namespace kvw
