#pragma once

// The parameters dialog as a user meets it: the real main window, its "Parameters" command, the
// dialog filled from a logger of each family played by the simulator on a pseudo-terminal, the
// values written through OK and read back by a fresh query. Pictures of the dialog are kept in
// the build folder.

#include "loggerops/mainwindow/LoggerJourneyFixture.h"

#include "support/TestSupport.h"

#include "foundation/ProgramFolders.h"
#include "loggerops/KV6LoggerOperations.h"
#include "loggerops/KV6ParametersDialog.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"
#include "loggermodel/KVWNamedParameterSetsUserData.h"
#include "loggersim/OrvoSimLoggerModel.h"
#include "controls/NamedParameterSelectionFrame.h"
#include "controls/SpinEdits.h"
#include "controls/ValueEntryFrames.h"

#include "support/QStringPrinter.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace kvw::test {

inline constexpr int kCOMNumber = 64;
inline constexpr double kLimitTolerance = 0.5;  // the coarsest step a family stores a limit in

struct Family {
    const char* name;
    sim::TSimModel model;
    bool humidity;
};

inline const Family kJov{"Jov3a", sim::TSimModel::Jov3a, true};
inline const Family kJov3{"Jov3", sim::TSimModel::Jov3, true};
inline const Family kOrvo{"Orvo", sim::TSimModel::Orvo, true};
inline const Family kPavo{"Pavo", sim::TSimModel::Pavo, false};

inline QString GrabPath(const QString& name)
{
    return kvw::test::ArtefactPath(QStringLiteral("loggerops/") + name + QStringLiteral(".png"));
}

// The parameter-set file dialog answers with the name the test chose.
class TChosenNPSFile : public INPSFileDialogs {
public:
    bool ChooseFile(const TNPSFileDialogRequest&, QString& fileName) override
    {
        if (Name.isEmpty())
            return false;
        fileName = GetUserNPSFileName(Name);
        return true;
    }
    QString Name;
};

// What a read of the logger's parameters gives, for comparing two loggers or before and after.
struct TReadBack {
    int period = 0;
    int delay = 0;
    QString userLine1;
    double upper = 0;
    double lower = 0;
    int alarmDelay = 0;
    bool loopOverwrite = false;
    bool startWithButton = false;
};

class ParametersDialogTest : public LoggerJourney {
protected:
    ParametersDialogTest() : LoggerJourney(kCOMNumber) {}

    void SetUp() override
    {
        qputenv("XDG_DOCUMENTS_DIR", Data.path().toUtf8());
        LoggerJourney::SetUp();
        SetNPSFileDialogs(&FileDialog);
        QDir().mkpath(GetUserNPSFolder());
        QDir().mkpath(GetDUFRNPSFolder());
    }

    void TearDown() override
    {
        SetParametersDialogShownHook({});
        SetNPSFileDialogs(nullptr);
        LoggerJourney::TearDown();
        qunsetenv("XDG_DOCUMENTS_DIR");
    }

    static sim::TSimLoggerSetup ReadyLogger(const Family& family, std::uint32_t serial = 0)
    {
        sim::TSimLoggerSetup setup;
        setup.model = family.model;
        setup.humiditySensor = family.humidity;
        setup.serialNumber = serial;
        return setup;
    }

    TKV6LoggerInterface& Facade() { return *GlobalObjects().LoggerInterface; }

    // The "Parameters" command; `act` runs on the open dialog, which is then closed unless `act`
    // closed it. Succeeds when the dialog was shown; otherwise tells what the program showed instead.
    ::testing::AssertionResult ProgramParameters(const std::function<void(TProgramParametersForm&)>& act)
    {
        bool shown = false;
        SetParametersDialogShownHook([&](TProgramParametersForm& form) {
            shown = true;
            QTimer::singleShot(0, &form, [&form, &act] {
                act(form);
                if (form.isVisible())
                    form.reject();
            });
        });
        Command("ProgramParameters");
        SetParametersDialogShownHook({});
        EXPECT_FALSE(LoggerOperationBusy());
        if (shown)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no parameters dialog; shown instead: " << ShownText()
                                             << "; the logger's last error: " << Facade().GetLastErrorText().toStdString();
    }

    // A fresh query of the logger in the reader.
    TReadBack Query()
    {
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->DiscardChild();
        Command("QueryLogger");
        const TKV6LoggerInterface& f = Facade();
        TReadBack r;
        r.period = int(std::lround(f.GetSamplePeriod() * 86400));
        r.delay = int(std::lround(f.GetStartDelay() * 86400));
        r.userLine1 = f.GetUserData().section(QLatin1Char(','), 0, 0).remove(QLatin1Char('"')).trimmed();
        r.upper = f.GetUpperLimit(1);
        r.lower = f.GetLowerLimit(1);
        r.alarmDelay = f.GetAlarmDelay(1);
        r.loopOverwrite = f.GetLoopOverwrite();
        r.startWithButton = f.GetStartWithButton();
        return r;
    }

    static void Change(TProgramParametersForm& form, int period, const QString& line1)
    {
        form.SamplePeriodTimePicker()->setValue(period);
        form.StartDelayTimePicker()->setValue(600);
        QStringList lines = form.UserDataLines();
        while (lines.size() < 5)
            lines << QString();
        lines[0] = line1;
        form.SetUserDataLines(lines);
        form.Channel(1).UpperTemperature->SetCelsiusValue(5.0F);
        form.Channel(1).LowerTemperature->SetCelsiusValue(-2.0F);
        form.Channel(1).AlarmDelay->setValue(3);
        // A simulated logger comes with humidity limits of 0 and 0, which would be asked about.
        form.Channel(2).UpperHumidity->SetValue(80.0F);
        form.Channel(2).LowerHumidity->SetValue(20.0F);
        form.EnableCheckBox(TProgramParametersForm::LoopOverwrite)->setChecked(true);
        form.EnableCheckBox(TProgramParametersForm::StartWithButton)->setChecked(true);
    }

    static void ExpectWritten(const TReadBack& r, int period, const QString& line1)
    {
        EXPECT_EQ(r.period, period);
        EXPECT_EQ(r.delay, 600);
        EXPECT_EQ(r.userLine1, line1);
        EXPECT_NEAR(r.upper, 5.0, kLimitTolerance);
        EXPECT_NEAR(r.lower, -2.0, kLimitTolerance);
        EXPECT_EQ(r.alarmDelay, 3);
        EXPECT_TRUE(r.loopOverwrite);
        EXPECT_TRUE(r.startWithButton);
    }

    TChosenNPSFile FileDialog;
};

}  // namespace kvw::test
