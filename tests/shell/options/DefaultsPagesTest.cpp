// The two pages that show a named parameter set: at every opening the "Defaults" set.

#include "OptionsTestScope.h"
#include "datawindow/KV6FileDialogs.h"
#include "foundation/DateTimeValue.h"
#include "foundation/ScopedTimeZone.h"
#include "controls/HistoryComboFrame.h"
#include "controls/NamedParameterSelectionFrame.h"
#include "controls/NamedParameterSetComboFrame.h"
#include "controls/ValueEntryFrames.h"
#include "foundation/ScriptedPresenter.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "support/QStringPrinter.h"
#include "support/ScopedLocale.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>


namespace kvw {
namespace {

class DefaultsPages : public ::testing::Test
{
protected:
    template <typename T = QWidget>
    T* Control(const char* name) const
    {
        for (const char* page : {"taDefaultsLogging", "taDefaultsLimits"}) {
            if (T* control = form.Page(QString::fromLatin1(page))->Get<T>(name))
                return control;
        }
        return nullptr;
    }
    QStringList ResolutionItems() const
    {
        QStringList items;
        auto* combo = Control<QComboBox>("OptionsNPSResolutionCombo");
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

    test::OptionsTestScope scope;
    Toptions_form form;
};

TEST_F(DefaultsPages, FirstChannelShowsTheDisplayUnitAndTheThirdCelsius)
{
    GlobalSettings().GeneralOptions.Units = 1;
    DefaultsNamedParameterSet().UpperLimit[0] = 8;
    DefaultsNamedParameterSet().UpperLimit[2] = 8;
    form.FormShow();
    auto* first = Control<TfrTemperatureEntry>("OptionsNPSTemperature1UpperLimitSpin");
    auto* third = Control<TfrTemperatureEntry>("OptionsNPSTemperature3UpperLimitSpin");
    EXPECT_NEAR(first->GetShownValue(), 46.4, 1e-4);
    EXPECT_NEAR(third->GetShownValue(), 8, 1e-6);
    form.ApplyOptions();
    EXPECT_NEAR(DefaultsNamedParameterSet().UpperLimit[0], 8, 1e-4);
    EXPECT_NEAR(DefaultsNamedParameterSet().UpperLimit[2], 8, 1e-6);
}

TEST_F(DefaultsPages, ResolutionListAndMaximumFollowTheSetsOwnUnit)
{
    TNamedParameterSet& set = DefaultsNamedParameterSet();
    set.Fahrenheit = true;
    set.Resolution = 0.1;
    form.FormShow();
    EXPECT_EQ(ResolutionItems(), QStringList({"0.10", "0.20", "0.50", "1.00"}));
    EXPECT_EQ(Control<QComboBox>("OptionsNPSResolutionCombo")->currentText(), QStringLiteral("0.10"));
    EXPECT_TRUE(Control<QRadioButton>("OptionsNPSUnitsRadio_1")->isChecked());

    set.Fahrenheit = false;
    set.MinTemperature = -40;
    form.FormShow();
    EXPECT_EQ(ResolutionItems(), QStringList({"0.05", "0.10", "0.20", "0.50"}));
    EXPECT_EQ(Control<QLabel>("OptionsNPSMaxTemperatureLabel")->text(), QStringLiteral("-14.70"));
    // Choosing the other unit keeps the chosen item and shows the minimum in that unit.
    Control<QRadioButton>("OptionsNPSUnitsRadio_1")->click();
    EXPECT_EQ(Control<QComboBox>("OptionsNPSResolutionCombo")->currentText(), QStringLiteral("0.20"));
    EXPECT_NEAR(Control<TfrTemperatureEntry>("OptionsNPSMinTemperatureSpin")->GetShownValue(), -40, 1e-4);
    EXPECT_EQ(Control<QLabel>("OptionsNPSMaxTemperatureLabel")->text(), QStringLiteral("10.60"));
    form.ApplyOptions();
    EXPECT_TRUE(DefaultsNamedParameterSet().Fahrenheit);
    EXPECT_NEAR(DefaultsNamedParameterSet().Resolution, 0.2, 1e-9);
    EXPECT_NEAR(DefaultsNamedParameterSet().MinTemperature, -40, 1e-4);
}

// "Save NPS" proposes the set named in the user data and writes the chosen name there.
TEST_F(DefaultsPages, SaveNPSProposesTheNameInTheUserDataAndSavesUnderTheChosenOne)
{
    std::vector<TFileDialogRequest> requests;
    SetFileChooser([&](const TFileDialogRequest& request, QStringList& chosen) {
        requests.push_back(request);
        chosen = {GetUserNPSFileName(QStringLiteral("Chosen set"))};
        return true;
    });
    form.FormShow();
    Control<QPlainTextEdit>("OptionsNPSUserDataMemo")
        ->setPlainText(QStringLiteral("Ship\nTo\nFrom\nNote\n#Named rest\n"));
    Control<TNamedParameterSelectionFrame>("OptionsNPSNamedParameterSelectionFrame")
        ->NPSSaveAsButton()
        ->click();
    SetFileChooser({});
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].Save);
    EXPECT_EQ(requests[0].FileName, QStringLiteral("Named.nps"));
    EXPECT_TRUE(Control<QPlainTextEdit>("OptionsNPSUserDataMemo")->toPlainText().contains(QStringLiteral("#'Chosen set'")));
    TNamedParameterSet saved;
    ASSERT_TRUE(LoadUserNPSFile(QStringLiteral("test"), QStringLiteral("Chosen set"), saved));
    EXPECT_TRUE(saved.UserData.contains(QStringLiteral("Chosen set")));
    auto* frame = Control<TNamedParameterSelectionFrame>("OptionsNPSNamedParameterSelectionFrame");
    EXPECT_EQ(frame->GetNPSFileName(), QStringLiteral("Chosen set"));
    EXPECT_NE(frame->NPS().Created, 0);
}

TEST_F(DefaultsPages, EveryOpeningShowsTheDefaultsSetAgain)
{
    TNamedParameterSet other;
    other.UpperLimit[0] = 33;
    ASSERT_TRUE(RequireNPSSaveOK(QStringLiteral("test"), QStringLiteral("Other"), other));
    DefaultsNamedParameterSet().UpperLimit[0] = 4;
    form.FormShow();
    auto* frame = Control<TNamedParameterSelectionFrame>("OptionsNPSNamedParameterSelectionFrame");
    frame->NamedParameterSetComboFrame()->SetText(QStringLiteral("Other"));
    const int index = frame->Combo()->findText(QStringLiteral("Other"));
    ASSERT_GE(index, 0);
    frame->Combo()->setCurrentIndex(index);
    Q_EMIT frame->Combo()->activated(index);
    auto* upper = Control<TfrTemperatureEntry>("OptionsNPSTemperature1UpperLimitSpin");
    EXPECT_NEAR(upper->GetCelsiusValue(), 33, 1e-4);
    form.FormShow(); // the next opening after Cancel
    EXPECT_NEAR(upper->GetCelsiusValue(), 4, 1e-4);
    EXPECT_EQ(GlobalSettings().NPS.History.first(), QStringLiteral("Other"));
}

// London keeps GMT in winter and BST (+1) in summer: whichever of the two is in force today, a
// start on the other side of a change must convert with its own date's offset.
TEST_F(DefaultsPages, StartTimeConvertsWithTheOffsetInForceAtItsOwnDate)
{
    const test::ScopedTimeZone zone("Europe/London");
    const auto utc = [](int month, int day, int hour, int minute) {
        return QDateTimeToDateTime(QDateTime(QDate(2027, month, day), QTime(hour, minute), Qt::UTC));
    };
    const struct
    {
        QDate date;
        QTime local;
        TDateTime utc;
    } cases[] = {
        {QDate(2027, 1, 15), QTime(9, 30), utc(1, 15, 9, 30)},
        {QDate(2027, 7, 15), QTime(9, 30), utc(7, 15, 8, 30)},
        {QDate(2027, 3, 28), QTime(0, 59), utc(3, 28, 0, 59)},  // the last minute before the change
        {QDate(2027, 3, 28), QTime(3, 0), utc(3, 28, 2, 0)},    // the first hour after it
        {QDate(2027, 10, 31), QTime(0, 30), utc(10, 30, 23, 30)},
        {QDate(2027, 10, 31), QTime(2, 30), utc(10, 31, 2, 30)},
    };
    auto* date = Control<QDateEdit>("OptionsNPSStartDatePicker");
    auto* time = Control<QTimeEdit>("OptionsNPSStartTimePicker");
    constexpr double second = 1.0 / 86400.0;
    for (const auto& c : cases) {
        DefaultsNamedParameterSet().StartOnUTCDateTime = 0;
        form.FormShow();
        date->setDate(c.date);
        time->setTime(c.local);
        form.ApplyOptions();
        EXPECT_NEAR(DefaultsNamedParameterSet().StartOnUTCDateTime, c.utc, second) << c.date.toString(Qt::ISODate).toStdString() << " " << c.local.toString().toStdString();

        form.FormShow(); // shown again as the same local time, so OK without changes keeps it
        EXPECT_EQ(date->date(), c.date);
        EXPECT_EQ(time->time(), c.local);
        form.ApplyOptions();
        EXPECT_NEAR(DefaultsNamedParameterSet().StartOnUTCDateTime, c.utc, second) << c.date.toString(Qt::ISODate).toStdString() << " " << c.local.toString().toStdString();
    }
}

// A start date typed into the picker, in the locale's own short format (German "dd.MM.yy", US
// "M/d/yy"), and a time typed after it are the start kept: typed with the cursor at the start,
// inside the first part, or over the whole text selected.
TEST_F(DefaultsPages, ATypedStartDateIsKeptInEachLocale)
{
    for (const char* name : {"de_DE", "en_US"}) {
        const test::ScopedLocale locale{QLocale(QString::fromLatin1(name))};
        Toptions_form typedForm;
        typedForm.FormShow();
        typedForm.show();
        TOptionsPage* page = typedForm.Page(QStringLiteral("taDefaultsLogging"));
        auto* date = page->Get<QDateEdit>("OptionsNPSStartDatePicker");
        ASSERT_NE(date, nullptr);
        const QDate wanted = QDate::currentDate().addDays(45);
        const QString typed = QLocale().toString(wanted, QLocale::ShortFormat);
        ASSERT_EQ(date->displayFormat(), QLocale().dateFormat(QLocale::ShortFormat)) << name;
        // Entry 3 types over the date a set that never had a start date shows: day 0 of the clock.
        for (const int entry : {0, 1, 2, 3}) {
            SCOPED_TRACE(std::string(name) + " entry " + std::to_string(entry) + ": " + typed.toStdString());
            date->setDate(entry == 3 ? DateTimeToQDateTime(0).date() : QDate::currentDate().addDays(-3));
            date->setFocus();
            auto* line = date->findChild<QLineEdit*>();
            if (entry == 0)
                line->setCursorPosition(0);
            else if (entry == 1)
                line->setCursorPosition(1);
            else if (entry == 2)
                date->selectAll();
            else
                line->setCursorPosition(0);
            QTest::keyClicks(date, typed);
            EXPECT_EQ(date->date(), wanted) << date->text().toStdString();
            // The time after it, typed from the same place in its own picker.
            auto* time = page->Get<QTimeEdit>("OptionsNPSStartTimePicker");
            time->setTime(QTime(17, 5, 40));
            time->setFocus();
            if (entry == 2)
                time->selectAll();
            else
                time->findChild<QLineEdit*>()->setCursorPosition(entry == 1 ? 1 : 0);
            QTest::keyClicks(time, QStringLiteral("09:30:00"));
            EXPECT_EQ(time->time(), QTime(9, 30)) << time->text().toStdString();
        }
    }
}

// OK with a start at a date already past tells it, naming the date, and keeps the dialog open on
// the page; a later date, or a start after a delay, is taken.
TEST_F(DefaultsPages, APastStartDateIsToldAtOK)
{
    const test::ScopedTimeZone zone("Europe/Berlin");
    TScriptedPresenter& presenter = scope.Windows.Presenter;
    form.FormShow();
    form.show();
    auto* date = Control<QDateEdit>("OptionsNPSStartDatePicker");
    auto* time = Control<QTimeEdit>("OptionsNPSStartTimePicker");
    Control<QRadioButton>("OptionsNPSStartRadio_0")->click();
    const QDateTime past = QDateTime::currentDateTime().addDays(-2);
    date->setDate(past.date());
    time->setTime(QTime(9, 30));
    form.OKBtn()->click();
    ASSERT_EQ(presenter.Requests.size(), 1u);
    const QDateTime shown(past.date(), QTime(9, 30), QTimeZone("Europe/Berlin"));
    const QString told = presenter.Requests[0].Text;
    EXPECT_TRUE(told.contains(QStringLiteral("already past"))) << told.toStdString();
    EXPECT_TRUE(told.contains(UTCToDisplayStampZoneText(QDateTimeToDateTime(shown.toUTC())))) << told.toStdString();
    EXPECT_EQ(form.ActivePage()->objectName(), QStringLiteral("taDefaultsLogging"));
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(DefaultsNamedParameterSet().StartOnDateTimeEnable);

    date->setDate(QDate::currentDate().addDays(2));
    form.OKBtn()->click();
    EXPECT_EQ(presenter.Requests.size(), 1u);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(DefaultsNamedParameterSet().StartOnDateTimeEnable);

    // A start after a delay keeps whatever date the pickers show.
    form.FormShow();
    form.show();
    Control<QRadioButton>("OptionsNPSStartRadio_1")->click();
    date->setDate(past.date());
    form.OKBtn()->click();
    EXPECT_EQ(presenter.Requests.size(), 1u);
    EXPECT_FALSE(form.isVisible());
}

} // namespace
} // namespace kvw
