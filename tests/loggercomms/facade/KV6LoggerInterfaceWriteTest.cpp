// Programming loggers of every family through the facade, over the real serial link, against the
// simulator: what was written reads back field by field, and a write cut short leaves the logger
// with the parameters it had or with the new ones, and says which.

#include "DebugLines.h"
#include "facade/SimLineFixture.h"
#include "foundation/UTCDateAndTimeUtilities.h"

#include <map>
#include <optional>
#include <string>

namespace kvw::test {
namespace {

struct FamilyCase {
    sim::TSimModel model;
    TKV6LoggerClass loggerClass;
    bool humidity;
};

const FamilyCase kFamilies[] = {
    {sim::TSimModel::Jov3a, KV6LoggerClass::Jov3a, true},
    {sim::TSimModel::Jov1, KV6LoggerClass::Jov1Jov3, false},
    {sim::TSimModel::Orvo, KV6LoggerClass::Orvo, false},
    {sim::TSimModel::Pavo, KV6LoggerClass::Pavo, false},
};

sim::TSimLoggerSetup NewLogger(const FamilyCase& family, std::uint32_t serial = 0) {
    sim::TSimLoggerSetup setup;
    setup.model = family.model;
    setup.humiditySensor = family.humidity;
    setup.serialNumber = serial;
    return setup;
}

// A set that differs from a new logger's settings in every field the families keep.
TNamedParameterSet ColdRoomSet(const FamilyCase& family) {
    TNamedParameterSet set;
    set.UserData = QStringLiteral("\"Cold room 4\",\"Bay 7\"");  // comma text: quoted lines
    set.LoggingMode = family.humidity ? 3 : 1;
    set.SamplePeriod = 5.0 / 1440;
    set.StartDelay = 10.0 / 1440;
    set.StartWithButton = true;
    set.StopWithButton = true;
    set.EnableLED = true;
    set.UpperLimit[0] = 8.0;
    set.LowerLimit[0] = 2.0;
    set.UpperLimit[1] = 70.0;
    set.LowerLimit[1] = 20.0;
    set.AlarmDelay = {3, 3, 3, 3, 3, 3, 3, 3};
    return set;
}

using TFields = std::map<std::string, std::string>;

std::string Number(double value) {
    return QString::number(value, 'g', 12).toStdString();
}

// The parameters a write sends, as the facade gives them.
TFields Parameters(const TKV6LoggerInterface& f) {
    TFields fields{
        {"LoggingMode", std::to_string(f.GetLoggingMode())},
        {"UserData", f.GetUserData().toStdString()},
        {"SamplePeriod", Number(f.GetSamplePeriod())},
        {"StartOnDateTimeEnable", std::to_string(f.GetStartOnDateTimeEnable())},
        {"LoopOverwrite", std::to_string(f.GetLoopOverwrite())},
        {"StartWithButton", std::to_string(f.GetStartWithButton())},
        {"StopWithButton", std::to_string(f.GetStopWithButton())},
        {"MarkWithButton", std::to_string(f.GetMarkWithButton())},
        {"EnableLED", std::to_string(f.GetEnableLED())},
        {"UnitsFahrenheit", std::to_string(f.GetUnitsFahrenheit())},
        {"Resolution", Number(f.GetResolution())},
        {"MinimumTemperature", Number(f.GetMinimumTemperature())},
    };
    if (f.GetStartOnDateTimeEnable())
        fields["StartOnUTCDateTime"] = Number(f.GetStartOnUTCDateTime());
    else
        fields["StartDelay"] = Number(f.GetStartDelay());
    const int channels = f.GetLoggingMode() == 3 ? 2 : 1;
    for (int c = 1; c <= channels; ++c) {
        const std::string n = std::to_string(c);
        fields["UpperLimit" + n] = Number(f.GetUpperLimit(c));
        fields["LowerLimit" + n] = Number(f.GetLowerLimit(c));
        fields["AlarmDelay" + n] = std::to_string(f.GetAlarmDelay(c));
    }
    return fields;
}

class ParameterWriteTest : public SimLineTest {
protected:
    // Identifies the logger on the line and reads what it holds.
    void ReadParameters(TKV6LoggerClass expected) {
        facade->SetPreferredLoggerClass(expected);
        facade->IDLoggerClassTypeVersionSerialNumberLocked();
        ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
        ASSERT_EQ(facade->GetLoggerClass(), expected);
        facade->ReadKernelInformation();
        ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
    }

    TFields ReadBack(TKV6LoggerClass expected) {
        ReadParameters(expected);
        return Parameters(*facade);
    }

    void ExpectWritten() {
        EXPECT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
        EXPECT_EQ(facade->LastParameterWriteOutcome(), TParameterWriteOutcome::Written);
    }

    std::vector<std::uint8_t> SentSince() {
        line->Pump().WaitForInputHandled();
        return line->Pump().BytesFromComputer();
    }
};

// Each family keeps what was written, a second logger given the same set ends up the same, and
// the set's own values are the ones in the logger.
TEST_F(ParameterWriteTest, ASetWrittenReadsBackFieldByFieldOnEveryFamily) {
    for (const FamilyCase& family : kFamilies) {
        SCOPED_TRACE(sim::SimModelName(family.model).toStdString());
        Attach({NewLogger(family, 0), NewLogger(family, family.model == sim::TSimModel::Pavo ? 6021 : 402211)});
        ReadParameters(family.loggerClass);
        const TFields before = Parameters(*facade);
        const TNamedParameterSet set = ColdRoomSet(family);
        ASSERT_TRUE(facade->ApplyNamedParameterSet(set));
        const TFields pending = Parameters(*facade);
        ASSERT_NE(pending, before) << "the set changes the logger";
        facade->WriteLoggerParameters(facade->GetSerialNumber(), facade->GetDesignatedUseMode(), QString(), QString());
        ExpectWritten();

        const TFields first = ReadBack(family.loggerClass);
        EXPECT_EQ(first, pending);
        EXPECT_TRUE(facade->GetUserData().contains(QStringLiteral("Cold room 4"))) << facade->GetUserData().toStdString();
        EXPECT_NEAR(facade->GetSamplePeriod(), set.SamplePeriod, 1e-9);
        EXPECT_NEAR(facade->GetStartDelay(), set.StartDelay, 1e-9);
        EXPECT_NEAR(facade->GetUpperLimit(1), set.UpperLimit[0], 0.1);
        EXPECT_NEAR(facade->GetLowerLimit(1), set.LowerLimit[0], 0.1);
        EXPECT_TRUE(facade->GetStartWithButton());

        line->Next();
        ReadParameters(family.loggerClass);
        ASSERT_TRUE(facade->ApplyNamedParameterSet(set));
        facade->WriteLoggerParameters(facade->GetSerialNumber(), facade->GetDesignatedUseMode(), QString(), QString());
        ExpectWritten();
        EXPECT_EQ(ReadBack(family.loggerClass), first);
        TearDown();
    }
}

TEST_F(ParameterWriteTest, TheDefaultsSetProgramsTheSettingsDefaults) {
    TNamedParameterSet defaults;
    CreateDefaultsNPSFromSettings(defaults);
    for (const FamilyCase& family : {kFamilies[0], kFamilies[3]}) {
        SCOPED_TRACE(sim::SimModelName(family.model).toStdString());
        Attach({NewLogger(family)});
        ReadParameters(family.loggerClass);
        ASSERT_TRUE(facade->ApplyNamedParameterSet(defaults));
        const TFields pending = Parameters(*facade);
        facade->WriteLoggerParameters(facade->GetSerialNumber(), facade->GetDesignatedUseMode(), QString(), QString());
        ExpectWritten();
        EXPECT_EQ(ReadBack(family.loggerClass), pending);
        EXPECT_NEAR(facade->GetSamplePeriod(), defaults.SamplePeriod, 1e-9);
        EXPECT_NEAR(facade->GetUpperLimit(1), defaults.UpperLimit[0], 0.1);
        TearDown();
    }
}

// A Jov on a line paced at its own rate, on the line's clock, hears every byte of a parameter write
// the program paces: at 2400 baud too, where a byte written after the pause that follows the header
// still waits behind the header on the wire. Without the pause the logger cannot store the bytes.
TEST_F(ParameterWriteTest, AJovOnAPacedLineStoresEveryByteOfAPacedWrite) {
    onVirtualClock = true;
    constexpr std::uint32_t kNoPauseMs = 1;
    const struct {
        const char* name;
        sim::TSimModel model;
        std::optional<std::uint32_t> paceMs;  // none: the program's own
        bool heard;
    } cases[] = {
        {"Jov1", sim::TSimModel::Jov1, std::nullopt, true},
        {"Jov3 on firmware 213", sim::TSimModel::Jov3, std::nullopt, true},
        {"Jov3a", sim::TSimModel::Jov3a, std::nullopt, true},
        {"Jov3 written without the pause", sim::TSimModel::Jov3, kNoPauseMs, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FamilyCase family{c.model, c.model == sim::TSimModel::Jov3a ? KV6LoggerClass::Jov3a : KV6LoggerClass::Jov1Jov3,
                                false};
        Attach({NewLogger(family)});
        line->SetPacing(true);
        facade->JovEngine().SetExternalWritePace(c.paceMs);
        ReadParameters(family.loggerClass);
        ASSERT_TRUE(facade->ApplyNamedParameterSet(ColdRoomSet(family)));
        facade->WriteLoggerParameters(facade->GetSerialNumber(), facade->GetDesignatedUseMode(), QString(), QString());
        if (c.heard) {
            ExpectWritten();
            EXPECT_TRUE(ReadBack(family.loggerClass).at("UserData").find("Cold room 4") != std::string::npos);
        } else {
            EXPECT_GT(line->PausesMissed(), 0);
            facade->CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
            line->Stop();
            line.reset();  // its bytes missed are this case's finding
        }
        TearDown();
    }
}

// Refusals made before a byte goes out: a pass phrase the logger cannot take, a start time too
// close (checked before the first write, so the logger is never half programmed).
TEST_F(ParameterWriteTest, RefusalsSendNothing) {
    const FamilyCase jov = kFamilies[0];
    Attach({NewLogger(jov)});
    ReadParameters(jov.loggerClass);
    const TFields before = Parameters(*facade);
    ASSERT_TRUE(facade->ApplyNamedParameterSet(ColdRoomSet(jov)));

    line->Pump().ClearWireLog();
    facade->WriteLoggerParameters(facade->GetSerialNumber(), 0, QString(), QString(40, QLatin1Char('k')));
    EXPECT_EQ(facade->LastResultCode(), 72);
    EXPECT_EQ(facade->GetResultCodeText(), "Invalid passphrase format");
    EXPECT_EQ(facade->LastParameterWriteOutcome(), TParameterWriteOutcome::NotWritten);
    EXPECT_TRUE(SentSince().empty());

    for (const double secondsAhead : {10.0, -3600.0}) {
        SCOPED_TRACE(secondsAhead);
        ASSERT_TRUE(facade->SetStartOnDateTimeParameters(true, NowUTC() + secondsAhead / 86400, 0));
        facade->WriteLoggerParameters(facade->GetSerialNumber(), 0, QString(), QString());
        EXPECT_EQ(facade->LastResultCode(), 151);
        EXPECT_EQ(facade->GetResultCodeText(), "Start on datetime not in future");
        EXPECT_EQ(facade->LastParameterWriteOutcome(), TParameterWriteOutcome::NotWritten);
        EXPECT_TRUE(SentSince().empty());
    }
    EXPECT_EQ(ReadBack(jov.loggerClass), before);
}

// A Jov or Pavo logger programmed to start at a time is left Ready; an Orvo logger is started at
// once and waits for the time by itself.
TEST_F(ParameterWriteTest, OnlyAnOrvoLoggerWithAStartTimeIsStartedByTheWrite) {
    for (const FamilyCase& family : {kFamilies[0], kFamilies[2], kFamilies[3]}) {
        SCOPED_TRACE(sim::SimModelName(family.model).toStdString());
        Attach({NewLogger(family)});
        ReadParameters(family.loggerClass);
        TNamedParameterSet set = ColdRoomSet(family);
        set.StartOnDateTimeEnable = true;
        set.StartOnUTCDateTime = NowUTC() + 1.0 / 24;
        ASSERT_TRUE(facade->ApplyNamedParameterSet(set));
        facade->WriteLoggerParameters(facade->GetSerialNumber(), facade->GetDesignatedUseMode(), QString(), QString());
        ExpectWritten();
        const bool orvo = family.loggerClass == KV6LoggerClass::Orvo;
        EXPECT_EQ(line->Mode(0), orvo ? 1 : 0) << "0 Ready, 1 Start delay";
        TearDown();
    }
}

// A blank new phrase keeps the logger's, "0" clears it with the current one, any other replaces it.
TEST_F(ParameterWriteTest, ThePassPhraseIsKeptClearedOrReplaced) {
    for (const FamilyCase& family : {kFamilies[0], kFamilies[2]}) {
        SCOPED_TRACE(sim::SimModelName(family.model).toStdString());
        sim::TSimLoggerSetup setup = NewLogger(family);
        setup.passPhrase = QStringLiteral("Old phrase");
        Attach({setup});
        ReadParameters(family.loggerClass);
        ASSERT_TRUE(facade->SubmitPassPhrase(QStringLiteral("Old phrase")));
        const struct {
            const char* current;
            const char* next;
            const char* holds;  // the phrase the logger then takes; "" for none
        } steps[] = {{"Old phrase", "", "Old phrase"}, {"Old phrase", "New phrase", "New phrase"}, {"New phrase", "0", ""}};
        for (const auto& step : steps) {
            SCOPED_TRACE(step.next);
            ASSERT_TRUE(facade->ApplyNamedParameterSet(ColdRoomSet(family)));
            facade->WriteLoggerParameters(facade->GetSerialNumber(), facade->GetDesignatedUseMode(), QString::fromLatin1(step.current),
                                          QString::fromLatin1(step.next));
            ExpectWritten();
            if (*step.holds == 0) {
                EXPECT_TRUE(facade->LoggerHasNoPassPhrase());
            } else {
                EXPECT_FALSE(facade->LoggerHasNoPassPhrase());
                EXPECT_TRUE(facade->SubmitPassPhrase(QString::fromLatin1(step.holds)));
            }
        }
        TearDown();
    }
}

TEST_F(ParameterWriteTest, ASecondWriteWithinTwoSecondsWaivesThePreparation) {
    const FamilyCase jov = kFamilies[0];
    Attach({NewLogger(jov)});
    ReadParameters(jov.loggerClass);
    DebugLines log;
    facade->SetDebugOptions({{0, 0, 1, 0}, 0});
    ASSERT_TRUE(facade->ApplyNamedParameterSet(ColdRoomSet(jov)));
    facade->WriteLoggerParameters(facade->GetSerialNumber(), 0, QString(), QString());
    ExpectWritten();
    facade->SetUserData(QStringLiteral("Second"));
    facade->WriteLoggerParameters(facade->GetSerialNumber(), 0, QString(), QString());
    ExpectWritten();
    QStringList lines;
    for (const QString& message : log.Messages())
        if (message.contains(QStringLiteral("nitialising")) || message.contains(QStringLiteral("Writing parameter")))
            lines << message.section(QStringLiteral("): "), 1);
    ASSERT_GE(lines.size(), 20);
    EXPECT_EQ(lines[0], "Initialising memory write interface");
    EXPECT_EQ(lines[1], "Writing parameter: LoggingMode ");
    EXPECT_TRUE(lines.contains("Writing parameter: StartDelay/SATAD "));
    EXPECT_TRUE(lines.contains("Writing parameter: Channel parameters"));
    const QStringList waived = lines.filter(QStringLiteral("Initialising of memory write interface waived ("));
    ASSERT_EQ(waived.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(waived[0].endsWith(QStringLiteral(" since last update)")));
    EXPECT_EQ(lines.count(QStringLiteral("Initialising memory write interface")), 1);
    EXPECT_TRUE(ReadBack(jov.loggerClass)["UserData"].starts_with("Second"));
}

// The logger stops answering after the mode and the user data are written; the write fails, the
// previous parameters go back in once it answers again, and the result says so.
TEST_F(ParameterWriteTest, AWriteCutShortLeavesThePreviousParameters) {
    for (const FamilyCase& family : {kFamilies[0], kFamilies[2], kFamilies[3]}) {
        SCOPED_TRACE(sim::SimModelName(family.model).toStdString());
        Attach({NewLogger(family)});
        ReadParameters(family.loggerClass);
        const TFields before = Parameters(*facade);
        const auto silence = [this](bool silent) {
            line->WithJov(0, [silent](sim::TJovSimFirmware& f) { f.SetSilent(silent); });
            line->WithPacket(0, [silent](sim::TPacketSimFirmware& f) { f.SetSilent(silent); });
        };
        bool cut = false;
        DebugLines log([&](const QString& text) {
            if (!cut && text.contains(QStringLiteral("Writing parameter: SamplePeriod")))
                silence(cut = true);
            else if (text.contains(QStringLiteral("Writing previous parameters back")))
                silence(false);
        });
        facade->SetDebugOptions({{0, 0, 1, 0}, 0});
        ASSERT_TRUE(facade->ApplyNamedParameterSet(ColdRoomSet(family)));
        facade->WriteLoggerParameters(facade->GetSerialNumber(), facade->GetDesignatedUseMode(), QString(), QString());
        EXPECT_NE(facade->LastResultCode(), 0);
        EXPECT_NE(facade->LastResultCode(), KV6Result::UnknownError);
        EXPECT_EQ(facade->LastParameterWriteOutcome(), TParameterWriteOutcome::Restored);
        EXPECT_TRUE(facade->LastResultText().contains(QStringLiteral("timeout")))
            << facade->LastResultText().toStdString();
        EXPECT_TRUE(facade->LastResultText().endsWith(QStringLiteral(" - the logger keeps its previous parameters")))
            << facade->LastResultText().toStdString();
        facade->SetDebugOptions({{0, 0, 0, 0}, 0});
        EXPECT_EQ(ReadBack(family.loggerClass), before);
        TearDown();
    }
}

// When the logger does not answer again, the result says it may hold part of the new parameters.
TEST_F(ParameterWriteTest, AWriteThatCannotBeUndoneSaysSo) {
    const FamilyCase orvo = kFamilies[2];
    Attach({NewLogger(orvo)});
    ReadParameters(orvo.loggerClass);
    DebugLines log([&](const QString& text) {
        if (text.contains(QStringLiteral("Writing parameter: ControlFlags")))
            line->WithPacket(0, [](sim::TPacketSimFirmware& f) { f.SetSilent(true); });
    });
    facade->SetDebugOptions({{0, 0, 1, 0}, 0});
    ASSERT_TRUE(facade->ApplyNamedParameterSet(ColdRoomSet(orvo)));
    facade->WriteLoggerParameters(facade->GetSerialNumber(), facade->GetDesignatedUseMode(), QString(), QString());
    EXPECT_NE(facade->LastResultCode(), 0);
    EXPECT_EQ(facade->LastParameterWriteOutcome(), TParameterWriteOutcome::Incomplete);
    EXPECT_TRUE(facade->LastResultText().contains(QStringLiteral("may hold part of the new parameters")));
}

// The factory-reset byte is read back after writing (by the Jov engine's own check of each
// write, by the facade for Orvo): a logger that does not keep it fails the write with a verify
// error and gets its previous parameters back.
TEST_F(ParameterWriteTest, AFactoryResetByteThatDoesNotStickIsAVerifyError) {
    constexpr std::size_t kJovFactoryResetByte = 216;  // in the external memory
    const struct {
        FamilyCase family;
        const char* text;
    } cases[] = {
        {kFamilies[0], "External memory verify error [00d8]: W 01  R 20 "},
        {kFamilies[2], "Could not verify \"FRN flag\" after writing to logger"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(sim::SimModelName(c.family.model).toStdString());
        Attach({NewLogger(c.family)});
        ReadParameters(c.family.loggerClass);
        const TFields before = Parameters(*facade);
        // The logger turns a written 1 into another value at once.
        line->WithJov(0, [](sim::TJovSimFirmware& f) {
            f.SetTimeHook([](sim::TJovSimFirmware& logger, std::int64_t) {
                if (logger.External()[kJovFactoryResetByte] == 1)
                    logger.External()[kJovFactoryResetByte] = 0x20;
            });
        });
        const std::size_t orvoByte =
            facade->OrvoEngine().Engine().ConfigAddressB() + 16u + std::size_t(OrvoConfig::FactoryResetNeeded);
        line->WithPacket(0, [orvoByte](sim::TPacketSimFirmware& f) {
            f.SetTimeHook([orvoByte](sim::TPacketSimFirmware& logger, std::int64_t) {
                if (logger.Area(OrvoArea::Code)[orvoByte] == 1)
                    logger.Area(OrvoArea::Code)[orvoByte] = 2;
            });
        });
        ASSERT_TRUE(facade->ApplyNamedParameterSet(ColdRoomSet(c.family)));
        facade->WriteLoggerParameters(facade->GetSerialNumber(), 1, QString(), QString());
        EXPECT_EQ(facade->LastResultCode(), 158);
        EXPECT_EQ(facade->LastResultText(),
                  QStringLiteral("%1 - the logger keeps its previous parameters").arg(QLatin1String(c.text)));
        EXPECT_EQ(facade->LastParameterWriteOutcome(), TParameterWriteOutcome::Restored);
        EXPECT_EQ(ReadBack(c.family.loggerClass), before);
        TearDown();
    }
}

// Delays and limits from a file that do not fit the logger's byte refuse the whole set.
TEST_F(ParameterWriteTest, ASetWithValuesOutOfRangeIsRefusedWhole) {
    const FamilyCase orvo = kFamilies[2];
    Attach({NewLogger(orvo)});
    ReadParameters(orvo.loggerClass);
    const TFields before = Parameters(*facade);
    const struct {
        int channel;
        std::int32_t alarmDelay, sreDelay, sreLimit;
        bool sreEnable;
        bool accepted;
    } cases[] = {
        {3, 300, 1, 1, true, false}, {8, 5, -1, 1, true, false},  {2, 5, 1, 256, false, false},
        {1, 255, 0, 255, true, true}, {4, 5, 999, 1, false, true},  // a disabled channel's delay is not sent
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        TNamedParameterSet set = ColdRoomSet(orvo);
        const std::size_t k = std::size_t(c.channel - 1);
        set.AlarmDelay[k] = c.alarmDelay;
        set.SREDelay[k] = c.sreDelay;
        set.SRELimit[k] = c.sreLimit;
        set.SREEnable[k] = c.sreEnable;
        facade->SetLoggerResultOK();
        EXPECT_EQ(facade->ApplyNamedParameterSet(set), c.accepted);
        EXPECT_EQ(facade->LastResultCode(), c.accepted ? 0 : KV6Result::ParameterError);
        if (!c.accepted) {
            EXPECT_EQ(Parameters(*facade), before) << "nothing applied";
        }
    }
}

// With SREEnable off the channel's safe-range delay is not applied; its limit still is.
TEST_F(ParameterWriteTest, ADisabledSafeRangeStillTakesItsLimit) {
    const FamilyCase orvo = kFamilies[2];
    Attach({NewLogger(orvo)});
    ReadParameters(orvo.loggerClass);
    TNamedParameterSet set = ColdRoomSet(orvo);
    set.SREEnable[0] = false;
    set.SREDelay[0] = 40;
    set.SRELimit[0] = 17;
    ASSERT_TRUE(facade->ApplyNamedParameterSet(set));
    EXPECT_FALSE(facade->GetSREEnable(1));
    EXPECT_EQ(facade->GetSRELimit(1), 17);
}

}  // namespace
}  // namespace kvw::test
