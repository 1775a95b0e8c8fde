// A user in Berlin chooses another zone to show dates in (Options > Date Formatting, "Use this
// timezone", Tokyo) and then local time again: from OK on, without a restart, the open window, a
// file opened after it and a PDF saved then show every time in the zone chosen.

#include "datawindow/journeys/MainWindowFixture.h"
#include "datawindow/journeys/PdfWords.h"
#include "datawindow/journeys/ReportRoutes.h"

#include "foundation/DateTimeValue.h"
#include "foundation/ScopedTimeZone.h"
#include "shell/options/OptionsForm.h"
#include "shell/options/OptionsPage.h"
#include "support/QStringPrinter.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTimeZone>

namespace kvw {
namespace {

class DisplayZoneOption : public test::LocalTimeJourney
{
protected:
    DisplayZoneOption()
    {
        test::ShowOneValueARowWithItsTime();
        PrintingSettings& printing = GlobalSettings().Printing;
        printing.Summary = printing.Values = true;
        printing.Statistics = printing.Graph = printing.Comments = false;
    }

    // Options > Date Formatting: the display dates' radio `choice` (0 local, 2 a zone of the list,
    // the first item naming `zone`), then OK.
    void ChooseDisplayDates(int choice, const QString& zone = {})
    {
        bool chosen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<Toptions_form*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            TOptionsPage* page = dialog->Page(QStringLiteral("taDateFormatting"));
            ASSERT_NE(page, nullptr);
            const QByteArray radio = "PreferredDisplayDateFormatRadio_" + QByteArray::number(choice);
            page->Get<QRadioButton>(radio.constData())->click();
            if (!zone.isEmpty()) {
                auto* zones = page->Get<QComboBox>("PreferredDisplayDateFormatUseThisTimezoneCombo");
                zones->setCurrentIndex(zones->findText(zone, Qt::MatchContains));
                ASSERT_GE(zones->currentIndex(), 0) << zone.toStdString();
            }
            chosen = true;
            dialog->OKBtn()->click();
        });
        ASSERT_TRUE(Actions().Trigger(QStringLiteral("OptionsDateFormatting")));
        ASSERT_TRUE(chosen);
    }

    // What the window's Values tab shows: its label and every text after it.
    static QString ValuesShown(TKV6MDIChildDataForm& window)
    {
        return test::PaintPage(*window.ValuesPage(), {900, 600}).Strings().join(u'|');
    }
};

// The first sample's time and the label of a zone as the zone database has them.
struct TZoneShownAt
{
    QString Label;
    QString Time;
};

TEST_F(DisplayZoneOption, AZoneChosenAppliesFromOKToOpenWindowsNewFilesAndReports)
{
    const test::ScopedTimeZone scoped("Europe/Berlin");
    const QDateTime first(QDate(2026, 7, 1), QTime(10, 0, 30), QTimeZone::utc());
    const auto shownIn = [&](const char* id) {
        const QTimeZone zone(id);
        const int minutes = zone.offsetFromUtc(first) / 60;
        return TZoneShownAt{QStringLiteral("%1 %2%3%4")
                              .arg(zone.abbreviation(first), minutes < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                              .arg(std::abs(minutes) / 60, 2, 10, QChar(u'0'))
                              .arg(std::abs(minutes) % 60, 2, 10, QChar(u'0')),
                          first.toTimeZone(zone).toString(QStringLiteral("HH:mm:ss"))};
    };
    const TZoneShownAt berlin = shownIn("Europe/Berlin"), tokyo = shownIn("Asia/Tokyo");
    const auto trip = [&](const char* name) {
        TKV6LoggerDataSet d =
            test::TemperatureTrip(QDateTimeToDateTime(first), 1.0 / 24, std::vector<double>(6, 4.5));
        d.LoggerDescription = QStringLiteral("Orvo T");
        d.FormattedSerialNumber = QStringLiteral("OV-000091");
        d.TimeZoneOffsetSamplesRead = 2.0 / 24;
        return test::SaveTrip(d, Home.filePath(QString::fromLatin1(name)));
    };
    const QString summer = trip("summer.kvx"), again = trip("again.kvx");
    TKV6MDIChildDataForm& window = OpenTrip(summer);
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("ViewValues")));
    const auto expectShown = [](const QString& shown, const TZoneShownAt& zone) {
        EXPECT_TRUE(shown.contains(zone.Label + u')')) << zone.Label.toStdString() << "\n"
                                                       << shown.toStdString();
        EXPECT_TRUE(shown.contains(u'|' + zone.Time + u' ')) << zone.Time.toStdString() << "\n"
                                                             << shown.toStdString();
    };
    expectShown(ValuesShown(window), berlin);

    ChooseDisplayDates(2, QStringLiteral("Tokyo"));
    SaveGrab("display-zone-chosen");
    expectShown(ValuesShown(window), tokyo);
    const QString pdf = Home.filePath(QStringLiteral("summer.pdf"));
    test::SaveReportFromMenu(Actions(), pdf);
    const QString printed = test::PdfText(pdf).simplified();
    EXPECT_TRUE(printed.contains(tokyo.Label)) << printed.toStdString();
    EXPECT_TRUE(printed.contains(tokyo.Time)) << printed.toStdString();
    EXPECT_FALSE(printed.contains(berlin.Time)) << printed.toStdString();
    AnswerFileDialog({again});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("OpenFile")));
    ASSERT_EQ(KV6DataWindows().size(), 2U);
    TKV6MDIChildDataForm& opened = *GetActiveKV6MDIChild();
    ASSERT_NE(&opened, &window);
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("ViewValues")));
    expectShown(ValuesShown(opened), tokyo);

    // Local time again: both windows follow at once.
    ChooseDisplayDates(0);
    expectShown(ValuesShown(window), berlin);
    expectShown(ValuesShown(opened), berlin);
    EXPECT_TRUE(Presenter.Requests.empty()) << DialogTexts().join(u'|').toStdString();
}

}  // namespace
}  // namespace kvw
