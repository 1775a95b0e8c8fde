// The operation framework: guard, progress, opening the port and identifying the logger.

#include "LoggerOpsFixture.h"
#include "foundation/FormatSettings.h"
#include "foundation/KV6ProgressIndication.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>

namespace kvw::test {
namespace {

// Checks the frame around every logger operation: only one runs at a time, its progress is shown
// at intervals, and the port is opened and the logger identified before any work, with each
// failure told to the user. The tests share the fixture's facade, its simulated Jov and a
// presenter that records messages and progress in place of windows. A check for a logger goes from
// the port map to opening the port, then to identification and the kernel read, and stops at the
// first step that fails. COM61 leads to the Jov only after AttachJov; emptying the port map makes
// it unknown.
TEST_F(LoggerOpsTest, ASecondOperationIsRefusedWhileOneRuns)
{
    ASSERT_TRUE(BeginLoggerOperation(QStringLiteral("read logger"), QStringLiteral("Reading logger data ...")));
    EXPECT_EQ(LoggerOperationName(), "read logger");
    EXPECT_NE(LoggerOperationStartTime(), 0.0);

    // The refusal returns false and shows a single panel message, which names the operation that
    // is running and not the one refused.
    EXPECT_FALSE(BeginLoggerOperation(QStringLiteral("stop logger"), QStringLiteral("Stopping logger...")));
    EXPECT_EQ(presenter.PanelMessages, QStringList{"Logger operation is already underway (read logger)"});
    EXPECT_EQ(LoggerOperationName(), "read logger") << "the refused operation changes nothing";

    {
        // The operation ends when this object goes out of scope at the closing brace. The name
        // given to it need not be the one the operation was begun with.
        const TLoggerOperationFinally finally(QStringLiteral("DoReadLogger"));
    }
    EXPECT_FALSE(LoggerOperationBusy());
    EXPECT_EQ(LoggerOperationStartTime(), 0.0);
    EXPECT_TRUE(BeginLoggerOperation(QStringLiteral("stop logger"), {}));
}

TEST_F(LoggerOpsTest, ReadProgressIsThrottledAndShowsPercentOrBytes)
{
    // The test owns the time: the service reads this variable by reference, and each row moves it
    // on by advanceMs.
    std::int64_t now = 1000;
    TLoggerOperationServices services;
    services.monotonicMs = [&] { return now; };
    SetLoggerOperationServices(services);
    const TRecordingProgressWindow& window = presenter.Watched;

    // Rows build on each other. The interval is 150 ms, counted from the last update shown and not
    // the last call: 149 ms after the first nothing changes, and 1 ms later the next one appears.
    // Percentages are cut to whole numbers, 1 of 3 giving 33, and held at 100 for 260 of 200. A
    // total of 0 means the size is unknown, so bytes are shown with a full bar.
    struct Case {
        std::int64_t advanceMs;
        std::int64_t count;
        std::int64_t total;
        QString text;  // empty: the update was throttled away
        int bar;
    };
    const std::vector<Case> cases = {
        {0, 50, 200, "Reading R1 (25 %)", 25},
        {149, 100, 200, {}, 25},
        {1, 100, 200, "Reading R1 (50 %)", 50},
        {150, 260, 200, "Reading R1 (100 %)", 100},  // never above 100
        {150, 1, 3, "Reading R1 (33 %)", 33},
        // The byte count is grouped with the locale's thousands separator.
        {150, 1234567, 0, QStringLiteral("Reading R1 (1") + CurrentFormatSettings()->ThousandSeparator + QStringLiteral("234") +
                                  CurrentFormatSettings()->ThousandSeparator + QStringLiteral("567 bytes)"), 100},
    };
    QString previous;
    for (const Case& c : cases) {
        now += c.advanceMs;
        bool aborted = false;
        UpdateOccasionalProgress(true, c.count, QStringLiteral("Reading R1"), c.total, &aborted);
        // A throttled update must leave the label of the last one shown, which is why that label
        // is carried from row to row.
        const QString expected = c.text.isEmpty() ? previous : c.text;
        EXPECT_EQ(window.LabelText, expected) << c.count << " of " << c.total;
        EXPECT_EQ(window.BarPosition, c.bar);
        EXPECT_TRUE(window.AbortVisible);
        previous = expected;
    }
    // Unthrottled updates always show.
    UpdateOccasionalProgress(false, 7, QStringLiteral("Reading R1"), 7);
    // The clock has not moved since the last row, so the label can have changed only because this
    // call was not throttled.
    EXPECT_EQ(window.LabelText, "Reading R1 (100 %)");
    CloseLoggerOperationProgress(QStringLiteral("test"));
    EXPECT_FALSE(window.Visible);
}

TEST_F(LoggerOpsTest, APortThatCannotBeOpenedIsToldWithItsReason)
{
    QTemporaryDir folder;
    struct Case {
        QString device;  // empty: the number is not mapped
        QString detail;
    };
    const std::vector<Case> cases = {
        {{}, "COM61 is not connected to any serial device of this computer."},
        {folder.filePath("ttyUSB9"), "The device " + folder.filePath("ttyUSB9") + " does not exist."},
        // A folder opens for nobody as a terminal.
        {folder.path(), "The device " + folder.path() + " could not be opened: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device.toStdString());
        // Emptied for every row, so that the row without a device really has COM61 unmapped and no
        // row inherits the mapping of the one before.
        GlobalComPortMap().Load({});
        if (!c.device.isEmpty())
            GlobalComPortMap().Assign(kCOMNumber, c.device);
        presenter.Requests.clear();
        EXPECT_FALSE(CheckForLoggerAndLeaveOpenOK(QStringLiteral("DoQueryLogger")));
        ASSERT_EQ(presenter.Requests.size(), 1u);
        const TMessageRequest& shown = presenter.Requests.front();
        EXPECT_EQ(shown.HelpContext, LoggerOperationHelp::UnableToOpenPort);
        // The heading ends with a carriage return and the reason follows it. The reason is matched
        // as a part of the text because, for the folder, the system's own wording comes after it.
        EXPECT_TRUE(shown.Text.startsWith("Unable to open COM61\r")) << shown.Text.toStdString();
        EXPECT_TRUE(shown.Text.contains(c.detail)) << shown.Text.toStdString();
        EXPECT_FALSE(facade->LoggerInterfaceIsOpen());
    }

    // With no interface registered the check fails before any port is looked up, so the message is
    // a different one with its own help page.
    SetLoggerOperationsInterface(nullptr);
    presenter.Requests.clear();
    EXPECT_FALSE(OpenCurrentLoggerInterfaceOK(QStringLiteral("DoQueryLogger")));
    ASSERT_EQ(presenter.Requests.size(), 1u);
    EXPECT_EQ(presenter.Requests.front().Text, "Logger interface not found");
    EXPECT_EQ(presenter.Requests.front().HelpContext, LoggerOperationHelp::InterfaceNotFound);
}

TEST_F(LoggerOpsTest, ADeviceTheAccountMayNotOpenNamesItsGroup)
{
    AttachJov();
    const QString device = jov->DevicePath();
    const QString group = QFileInfo(device).group();  // "tty" on most systems
    ASSERT_FALSE(group.isEmpty());
    // The error code is handed in and no open has to fail, so the result does not depend on the
    // rights of the account running the test. Only the group's name is taken from the real device.
    EXPECT_EQ(PortOpenFailureDetailFor(device, EACCES),
              "You may not open the device " + device + ". Your account must be a member of the group \"" + group +
                  "\" that owns it (for example: sudo adduser $USER " + group + ", then log in again).");
    EXPECT_EQ(PortOpenFailureDetailFor(device, EBUSY), "The device " + device + " is in use by another program.");
}

TEST_F(LoggerOpsTest, CheckingForALoggerIdentifiesItAndReadsItsKernel)
{
    AttachJov();
    ASSERT_TRUE(CheckForLoggerAndLeaveOpenOK(QStringLiteral("DoQueryLogger"))) << Errors().join('|').toStdString();
    EXPECT_TRUE(facade->LoggerInterfaceIsOpen());
    EXPECT_EQ(facade->GetLoggerClass(), KV6LoggerClass::Jov3a);
    // The class found is remembered outside the facade; the failed identification at the end of
    // this test must not overwrite it.
    EXPECT_EQ(RememberedLoggerClass(), KV6LoggerClass::Jov3a);
    EXPECT_TRUE(presenter.Requests.empty());

    // An open port is used as it is; closing afterwards leaves it closed.
    ASSERT_TRUE(CheckForLoggerOKEx(QStringLiteral("DoQueryLogger"), true));
    EXPECT_FALSE(facade->LoggerInterfaceIsOpen());

    // A logger that does not answer: the identification error, and the port closed.
    jov->With([](sim::TJovSimFirmware& f) { f.SetSilent(true); });
    EXPECT_FALSE(CheckForLoggerAndLeaveOpenOK(QStringLiteral("DoQueryLogger")));
    // One failure gives one error, even though the port had to be opened again first. The
    // successful checks before it added none.
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors().front().startsWith("Error identifying logger (No response)\r")) << Errors().front().toStdString();
    EXPECT_TRUE(Errors().front().contains("Port tried: COM61 (" + jov->DevicePath() + ")")) << "the port it tried";
    EXPECT_EQ(presenter.Requests.back().HelpContext, LoggerOperationHelp::IdentifyingLogger);
    EXPECT_FALSE(facade->LoggerInterfaceIsOpen());
    EXPECT_EQ(RememberedLoggerClass(), KV6LoggerClass::Jov3a) << "a failed identification keeps the class";
}

TEST_F(LoggerOpsTest, ReawakeningAClosedPortReportsTheOpenErrorAndThenItsOwn)
{
    GlobalComPortMap().Load({});
    EXPECT_FALSE(RequireReawakenLoggerOK(QStringLiteral("DoStartLogger")));
    // Both levels report, in this order: first the opening of the port with its reason, then the
    // reawakening, which gives the failed opening as its cause.
    ASSERT_EQ(Errors().size(), 2);
    EXPECT_TRUE(Errors()[0].startsWith("Unable to open COM61"));
    EXPECT_EQ(Errors()[1], "Error accessing logger information (Error opening port)");
}

}  // namespace
}  // namespace kvw::test
