// Writing the parameters dialog to the logger (OK and Apply), reconciled with the named parameter
// set the settings came from, and the dialog's parameter-set handlers.

#include "loggerops/KV6ParametersDialog.h"

#include "datawindow/KV6MDIChildForm.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/ODShell.h"
#include "foundation/StringUtilities.h"
#include "foundation/TimingUtilities.h"
#include "foundation/TimezoneUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "foundation/kwmessage.h"
#include "loggercomms/facade/KV6LoggerAccount.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "foundation/KVWEventLog.h"
#include "loggerops/KV6LoggerOperationEventLines.h"
#include "loggerops/KV6LoggerOperationWindow.h"
#include "loggerops/KV6LoggerOperations.h"
#include "loggerops/KV6NPSColourEnforcement.h"
#include "loggermodel/KV6CaseColours.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "loggermodel/KVWNamedParameterSetsUserData.h"
#include "settings/ProgramSettings.h"
#include "controls/NamedParameterSelectionFrame.h"

#include <QRadioButton>

#include <cmath>

namespace kvw {

namespace {

// Tab the logger's window is turned to once the read-back after a write has been shown in it.
constexpr int kSummaryTab = 0;
constexpr std::uint16_t kNPSHistoryMaximum = 10;
// Compared with the logger's designated-use byte to choose the route, and also the value written
// into that byte when a logger with a designated-use case is programmed from here.
constexpr std::uint8_t kGeneralUseMode = 1;
// Sensor configuration for which WriteSetToLogger forces the logging mode to 1, whatever mode the
// set asks for.
constexpr std::uint8_t kTemperatureOnly = 0;

namespace ApplyHelp {
constexpr int UpdateFailed = 907921;
constexpr int UpdateNPS = 907922;
constexpr int CreateNPS = 907923;
constexpr int DesignatedUse = 907924;
constexpr int Reserved = 907925;
constexpr int StartOnDateTime = 907894;
constexpr int StartAtSwitchedOff = 907932;
}  // namespace ApplyHelp

// Stays empty until SetParametersDialogHelpHandler installs a handler. Calling an empty
// std::function throws, so help_buttonClick tests it first.
std::function<void(int)> gHelpHandler;

QString T(const char* text)
{
    return Translate(QString::fromUtf8(text));
}

// Lines are joined with a bare carriage return, and an empty entry in the list becomes a blank
// line. Texts written out by hand in this code use the same \r.
QString Join(const QStringList& lines)
{
    return lines.join(QLatin1Char('\r'));
}

QString Quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Common ending of messages A and E. Their opening stops at "The name:", so the empty first entry
// sets the quoted name apart from it by a blank line.
QStringList ReservedClosingLines(const QString& name)
{
    return {QString(),
            QStringLiteral("    ") + Quoted(name),
            QString(),
            T("is reserved for designated use of Kelvanorix loggers."),
            QString(),
            T("If you wish to use the logger with these parameters you will need to use a parameter set name"),
            T("that is not one of the names reserved for designated use."),
            QString(),
            T("You can use the \"Save NPS\" function to save the parameter set under a different name,"),
            T("or alternatively you can clear the parameter set name from the 5th line of the user data"),
            T("then you will be able to update the parameters in the logger")};
}

QString MessageA(const QString& name)
{
    return Join(QStringList{T("You have loaded a parameter set which can only be used with loggers that have been factory-"),
                            T("configured for a designated use. The name:")} +
                ReservedClosingLines(name));
}

// Asked when the memo names a set for which neither a reserved nor a user file exists. Yes creates
// the file and writes the logger, No writes the logger only, and Cancel does neither.
QString MessageB(const QString& name)
{
    return Join({SafeFormat(T("This logger contains parameters from a Parameter Set \"%s\" "), {name}),
                 T("but there is no local file of that name.  Do you want to create one ?")});
}

// Question for a general-use logger whose file differs from the dialog. It spells out Yes, No and
// Cancel, and CompareAndAsk acts on the three answers in just that way.
QString MessageC(const QString& name, const QString& differences)
{
    return Join({T("The settings you are saving to the logger do not agree with the settings in the"),
                 SafeFormat(T("NPS file \"%s\".  Do you want to update the Named Parameter Set"), {name}),
                 T("file as well as the logger?"), QString(), T("The settings that differ are:"), QString(),
                 differences, T("Click \"Yes\" to update settings in the logger AND in the NPS file."),
                 T("Click \"No\" to update settings in the logger only."),
                 T("Click \"Cancel\" to update neither and return to the parameters dialog.")});
}

// Warning for a designated-use logger. With readOnly set, a sentence is added saying that the file
// cannot be updated, because that route goes on to write the logger without a second question
// about the file.
QString MessageD(const QString& owner, bool readOnly)
{
    QStringList lines = {SafeFormat(T("This logger has been factory-configured for designated use by the owner \"%s\"."),
                                    {owner}),
                         QString(),
                         T("If you continue and save parameters to this logger, the logger will be configured"),
                         T("for general use, and you should restore the factory settings before using it again"),
                         T("for the designated purpose."),
                         QString()};
    if (readOnly)
        lines << T("The parameter set currently loaded is read-only on the disk so cannot be updated.") << QString();
    return Join(lines << T("Do you want to continue ?"));
}

// Unlike D this is a refusal and not a question: a logger leaving designated use may not keep a
// reserved set name, so the text ends with the ways to change or clear the name.
QString MessageE(const QString& owner, const QString& name)
{
    return Join(QStringList{SafeFormat(T("This logger has been factory-configured for designated use by the owner \"%s\"."),
                                       {owner}),
                            QString(),
                            T("If you continue and save parameters to this logger, the logger will be re-configured"),
                            T("for general use, but you cannot update the parameters in the logger if it still contains"),
                            T("the name of a parameter set reserved for designated use. The name:")} +
                ReservedClosingLines(name));
}

// Counterpart of C for a designated-use logger, shown after D has been answered with Yes.
// CompareAndAsk treats the answers to both alike.
QString MessageG(const QString& name, const QString& differences)
{
    return Join({T("The settings you are saving to the logger have been changed and are no longer the same as the"),
                 SafeFormat(T("settings in the NPS file \"%s\".  Do you want to update the Named Parameter Set"), {name}),
                 T("file as well as the logger?"), QString(), T("The settings that differ are:"), QString(),
                 differences});
}

QString YesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

// One question of the tree: Yes, No or Cancel.
int Verify(const QString& text, int helpContext)
{
    // Starts as Cancel, so a dialog that leaves the response unset counts as a refusal. Callers
    // write only on an explicit Yes or No.
    int response = mrCancel;
    ShowVerifyDialogAfterProgress(QStringLiteral("UpdateLoggerFromParametersDialogControlsOK"), text, response,
                                  helpContext);
    return response;
}

// The NPS-file question C or G: Yes when [Prompts] UpdateNPS is off.
int AskUpdateNPS(const QString& text)
{
    // Bound by reference to the setting itself, so a change made through it, such as switching the
    // question off, lands in the program settings and not in a copy.
    bool& ask = GlobalSettings().Prompts.UpdateNPS;
    // With the question off, CompareAndAsk goes straight on to overwrite the differing file and
    // then write the logger.
    if (!ask)
        return mrYes;
    int result = mrCancel;
    HideProgressAndShowConfirmDialog(QStringLiteral("UpdateLoggerFromParametersDialogControlsOK"),
                                     QStringLiteral("UpdateNPS"), text, ApplyHelp::UpdateNPS, ask, result);
    return result;
}

// The set into the pending values, a temperature-only logger kept at logging temperature, then
// every parameter and the pass phrase written into the logger `serialNumber` alone.
void WriteSetToLogger(TKV6LoggerInterface& facade, std::uint32_t serialNumber, const TNamedParameterSet& set,
                      std::uint8_t frn, const QString& currentPassPhrase, const QString& newPassPhrase)
{
    // Write judges success by LastResultCode alone. Clearing it first keeps an OK left by an
    // earlier call from passing for this write when the set is refused and the function returns
    // early.
    facade.SetResultUnknown();
    if (!facade.ApplyNamedParameterSet(set))
        return;
    // Must follow ApplyNamedParameterSet, which brings in the set's own mode. A set with mode 3 on
    // a temperature-only logger is thus written with mode 1. The set itself is const and keeps its
    // 3, so later code asks the facade for the mode in force.
    if (facade.GetSensorConfiguration() == kTemperatureOnly && set.LoggingMode != 1)
        facade.SetLoggingMode(1);
    facade.WriteLoggerParameters(serialNumber, frn, currentPassPhrase, newPassPhrase);
}

// What the write of the tree does with the set's file before writing the logger.
class TParametersWriter {
public:
    // Dereferences the dialog's facade at once, so the dialog must already have one. Both are held
    // by reference and must outlive the writer, which is used as a temporary within a single
    // expression.
    explicit TParametersWriter(TProgramParametersForm& dialog) : dialog_(dialog), facade_(*dialog.Facade()) {}

    // True means the logger write itself succeeded. A refusal, a cancelled question, a file that
    // fails to load or save and a failed write all give false, each having shown its own message
    // where there is one.
    bool DecideAndWrite(const QString& name);

private:
    bool GeneralUse(const QString& name);
    bool DesignatedUse(const QString& name);
    bool CompareAndAsk(const QString& name, bool designated);
    bool SaveSetAndWrite(const QString& name);
    bool WriteWithoutSet();
    bool Write(const QString& name);

    TProgramParametersForm& dialog_;
    TKV6LoggerInterface& facade_;
};

// Both conditions are needed for the designated route: a designated-use case and a mode byte other
// than 1. Since Write puts 1 into that byte, a logger already converted takes the general route on
// a later write, without warning D.
bool TParametersWriter::DecideAndWrite(const QString& name)
{
    const bool designated = CaseIDIsDesignatedUse(facade_.GetCaseAppearance()) &&
                            facade_.GetDesignatedUseMode() != kGeneralUseMode;
    return designated ? DesignatedUse(name) : GeneralUse(name);
}

// Picks one of five ends by the set name: blank writes without a set, a reserved name is refused,
// a read-only user file is left alone, a writable one is compared, and a missing one is offered
// for creation.
bool TParametersWriter::GeneralUse(const QString& name)
{
    if (IsBlank(name))
        return WriteWithoutSet();
    // Tested before the user file, so a reserved name is refused even where a user file of the
    // same name exists.
    if (DUFRNPSFileExists(name)) {
        HideProgressAndShowErrorDialog(QStringLiteral("UpdateLoggerFromParametersDialogControlsOK"), MessageA(name),
                                       ApplyHelp::Reserved);
        return false;
    }
    if (UserNPSFileExists(name)) {
        // A file that cannot be updated is not compared, since a Yes to the question could not be
        // carried out. The logger alone is written.
        if (NPSUserFileIsReadOnly(QStringLiteral("UpdateLoggerFromParametersDialogControlsOK"), name))
            return Write(name);
        return CompareAndAsk(name, false);
    }
    const int answer = Verify(MessageB(name), ApplyHelp::CreateNPS);
    if (answer == mrYes)
        return SaveSetAndWrite(name);
    // The && keeps Write from running on Cancel, so neither the file nor the logger changes and
    // the dialog stays open.
    return answer == mrNo && Write(name);
}

// Same choices as GeneralUse, but question D comes before any write, because the logger leaves
// designated use by it. The user may therefore answer two questions in turn, D and then B or G.
bool TParametersWriter::DesignatedUse(const QString& name)
{
    const QString owner = facade_.GetOwner();
    if (IsBlank(name))
        return Verify(MessageD(owner, false), ApplyHelp::DesignatedUse) == mrYes && WriteWithoutSet();
    // Refused before D is asked: agreeing to general use would not help while the memo still holds
    // a reserved name.
    if (DUFRNPSFileExists(name)) {
        const int appearance = facade_.GetCaseAppearance();
        // Diagnostic details passed beside the message. The labels are left untranslated, while
        // the message itself goes through T.
        const QString details =
            SafeFormat(QStringLiteral("    Owner   : %s\r    Case ID : %d (%s)\r    DUL       : %s\r    NPSID   : %s\r"
                                      "    Factory : %s\r    Exists?  : %s\r"),
                       {ControlCharsToText(owner), int(facade_.GetCaseID()), CaseIDName(facade_.GetCaseID()),
                        YesNo(CaseIDIsDesignatedUse(appearance)), name, GetDUFRNPSFileName(name),
                        YesNo(DUFRNPSFileExists(name))});
        HideProgressAndShowErrorDialogWithDebugInfo(QStringLiteral("UpdateLoggerFromParametersDialogControlsOK"),
                                                    T("\"Designated Use\" Logger"), MessageE(owner, name), details,
                                                    ApplyHelp::Reserved);
        return false;
    }
    // Here D carries the read-only sentence, and a Yes writes the logger without comparing the
    // file.
    if (UserNPSFileExists(name) &&
        NPSUserFileIsReadOnly(QStringLiteral("UpdateLoggerFromParametersDialogControlsOK"), name))
        return Verify(MessageD(owner, true), ApplyHelp::DesignatedUse) == mrYes && Write(name);
    // Anything but Yes ends here, before a file is compared, created or saved.
    if (Verify(MessageD(owner, false), ApplyHelp::DesignatedUse) != mrYes)
        return false;
    if (UserNPSFileExists(name))
        return CompareAndAsk(name, true);
    const int answer = Verify(MessageB(name), ApplyHelp::CreateNPS);
    if (answer == mrYes)
        return SaveSetAndWrite(name);
    return answer == mrNo && Write(name);
}

// Compares the set filled from the controls with the file of the same name. Equal sets are written
// at once; otherwise the differences are shown, and the answer decides between file and logger,
// logger only, or neither.
bool TParametersWriter::CompareAndAsk(const QString& name, bool designated)
{
    static const QString caller = QStringLiteral("UpdateLoggerFromParametersDialogControlsOK");
    TNamedParameterSet inFile;
    // If the file exists but does not load, nothing is written, as there is nothing to compare
    // with.
    if (!RequireNPSLoadOK(caller, name, inFile))
        return false;
    QString differences;
    // The dialog's set is labelled as the logger's side because it holds the values about to be
    // written there, not values just read back.
    if (CompareNamedParameterSets(caller, QStringLiteral("value in logger"), dialog_.NPSFrame()->NPS(), differences,
                                  inFile, QStringLiteral("value in NPS file")))
        return Write(name);
    // The comparison text is laid out with tabs; fixed runs of four spaces take their place before
    // it is put into the message.
    differences.replace(QLatin1Char('\t'), QStringLiteral("    "));
    const int answer = AskUpdateNPS(designated ? MessageG(name, differences) : MessageC(name, differences));
    if (answer == mrYes)
        return SaveSetAndWrite(name);
    return answer == mrNo && Write(name);
}

// Saves the file before the logger is touched, so a failed save leaves the logger unwritten. The
// set is taken by reference: its ID and dates change in the frame as well, and Write then copies
// the stamped set.
bool TParametersWriter::SaveSetAndWrite(const QString& name)
{
    TNamedParameterSet& set = dialog_.NPSFrame()->NPS();
    set.ID = name;
    const TDateTime now = LoggerOperationServices().nowUTC();
    // Zero means the set has no creation date yet. A new set gets the same moment in both dates,
    // while an existing one keeps Created and moves only Modified.
    if (set.Created == 0)
        set.Created = now;
    set.Modified = now;
    if (!RequireNPSSaveOK(QStringLiteral("UpdateLoggerFromParametersDialogControlsOK"), name, set))
        return false;
    return Write(name);
}

// The combo and colour are cleared after the write has succeeded, so a failure leaves the earlier
// selection on view. Write itself does not touch the combo when the name is blank.
bool TParametersWriter::WriteWithoutSet()
{
    if (!Write(QString()))
        return false;
    dialog_.NPSFrame()->SelectNPSInCombo(QString());
    dialog_.NPSFrame()->SetNPSColour(NPSColour::Unassigned);
    return true;
}

// Every route that reaches the logger ends here. It prepares the set, writes it, reports failure
// to the event log and the user, and on success updates the dialog and the program settings.
bool TParametersWriter::Write(const QString& name)
{
    static const QString caller = QStringLiteral("UpdateDialogControlsToLoggerOK");
    if (!IsBlank(name))
        dialog_.NPSFrame()->SelectNPSInCombo(name);
    // A copy on purpose: the meta-strings in the user data are expanded for this logger only, with
    // its owner, firmware, TSN and serial number. The frame's set and the saved file keep the
    // placeholders and can serve another logger.
    TNamedParameterSet set = dialog_.NPSFrame()->NPS();
    ExpandNPSUserDataMetaStrings(set, facade_.GetOwner(), facade_.GetFirmwareVersionText(),
                                 QString::number(facade_.GetTSN()), facade_.GetSerialNumberText());
    // A designated-use logger written from here is configured for general use; any other logger
    // keeps its factory-reset byte.
    const bool designated = CaseIDIsDesignatedUse(facade_.GetCaseAppearance());
    const std::uint8_t frn = designated ? kGeneralUseMode : facade_.GetDesignatedUseMode();
    ShowLoggerOperationProgress(T("Updating logger parameters..."));
    // The logger whose parameters the dialog shows, checked when the write began.
    WriteSetToLogger(facade_, dialog_.LoggerShown().serialNumber, set, frn, UnlockingPassPhrase(), dialog_.PendingPassPhrase());
    if (facade_.LastResultCode() != KV6Result::OK) {
        // A write cut short may have left part of it in the logger, or in another one put in the
        // reader meanwhile: the text says which, and the event log keeps it.
        const bool changed = facade_.LastResultCode() == kNotTheLoggerRead ||
                             facade_.LastParameterWriteOutcome() == TParameterWriteOutcome::Incomplete;
        // A refusal too: the event log keeps every write asked and not made.
        const QString reason = changed ? facade_.LastResultText() : facade_.GetResultCodeText();
        // Logged before the error dialog goes up, under the serial number of the logger shown in
        // the dialog, which need not be the one now in the reader.
        EventLogError(SafeFormat(T("Logger %s: parameters not written: %s"),
                                 {LoggerSerialNumberText(dialog_.LoggerShown().serialNumber), reason}));
        CloseLoggerOperationProgressAndShowError(
            caller,
            SafeFormat(T("Unable to update parameters in logger\r\r    Error: \"%s\""), {reason}),
            ApplyHelp::UpdateFailed);
        return false;
    }
    // One line per change, with the logger's serial number, as the automatic mode and a script leave.
    EventLogOK(LoggerProgrammedEventText(facade_.GetSerialNumberText(), set, name, facade_.GetLoggingMode()));
    // Reached on success alone, so the recorded name and the picture follow what the logger was
    // really given.
    dialog_.RecordWrittenNPSName(name);
    dialog_.UpdateLoggerPicture();
    // The unit chosen in the dialog becomes the program's own setting with a successful write: 1
    // for Fahrenheit, 0 for Celsius. A cancelled dialog leaves the setting alone.
    GlobalSettings().GeneralOptions.Units = dialog_.UnitsFahrenheit() ? 1 : 0;
    return true;
}

}  // namespace

// Replaces the handler for all instances of the dialog. Passing an empty function turns the Help
// button into a no-op.
void SetParametersDialogHelpHandler(std::function<void(int)> help)
{
    gHelpHandler = std::move(help);
}

// True means "go on", which includes the cases where there is nothing to ask. The logger interface
// is left open on the way out, and ApplyOrOK closes it whatever the result.
bool CheckForStartOnDateTimeVerifyOK(TProgramParametersForm& dialog)
{
    static const QString caller = QStringLiteral("CheckForStartOnDateTimeVerifyOK");
    if (!OpenInterfaceIDLoggerLeaveOpenOK(caller, T("Checking logger...")))
        return false;
    TKV6LoggerInterface& facade = *dialog.Facade();
    bool& ask = GlobalSettings().Prompts.StartOnDateTime;
    // The question applies when the logger is of the Orvo class, the date-and-time radio is chosen
    // and the prompt is switched on. If one of these fails, the write proceeds unasked.
    if (facade.GetLoggerClass() != KV6LoggerClass::Orvo || !dialog.StartAtDateAndTimeRadio()->isChecked() || !ask)
        return true;
    // A scratch set, so that working out the start time does not alter the frame's set before the
    // user has agreed.
    TNamedParameterSet set;
    dialog.StoreControlsToNPS(set);
    // At the offset in force on that date, named, since it may differ from today's.
    const TDateTime utc = set.StartOnUTCDateTime;
    const TDateTime local = UTCToLocalDateTime(utc);
    // Dates count in days, so the difference times the minutes in a day gives the offset: one hour
    // ahead is 1/24 day, or 60 minutes. Rounding removes the floating-point error, which could
    // otherwise turn 60 into 59 when cut to an integer.
    const QString zone = LocalTimezoneAbbreviationAt(utc, int(std::lround((local - utc) * kMinutesPerDay)));
    const QString text =
        Join({Quoted(T("Start at this date and time")) + T(" is enabled.  The logger will start at:"), QString(),
              QStringLiteral("    ") + LongDateTimeText(local) + QLatin1Char(' ') + zone + QStringLiteral(" (") +
                  RelativeTimeText(utc - LoggerOperationServices().nowUTC()) + QLatin1Char(')'),
              QString(), T("Once the parameters have been saved you will no longer be able to"),
              T("access the logger parameters."), QString(), T("Ok to continue?")});
    int result = mrCancel;
    HideProgressAndShowConfirmDialog(caller, QStringLiteral("StartOnDateTime"), text, ApplyHelp::StartOnDateTime, ask,
                                     result);
    return result == mrYes;
}

// Checks that the right logger is present and ready, brings the controls into the frame's set,
// lets TParametersWriter decide and write, then reads the logger back into its window. The result
// tells whether the parameters were written, even if the read-back afterwards fails.
bool UpdateLoggerFromParametersDialogControlsOK(TProgramParametersForm& dialog)
{
    static const QString caller = QStringLiteral("UpdateLoggerFromParametersDialogControlsOK");
    bool written = false;
    {
        // Runs on every exit from the block, early returns included: the interface is closed
        // first, then the panel and lock state are refreshed. The local struct can use caller
        // because that is static.
        struct Finally {
            TProgramParametersForm& dialog;
            ~Finally()
            {
                CloseCurrentLoggerInterfaceIfOpen(caller);
                dialog.UpdateWarningPanel();
                dialog.UpdateLockState();
            }
        } finally{dialog};
        if (!OpenInterfaceIDLoggerReadModeAndSNLeaveOpenOK(caller, T("Updating logger parameters...")))
            return false;
        TKV6LoggerInterface& facade = *dialog.Facade();
        // The dialog shows one logger's parameters: another one put in the reader meanwhile is not
        // written with them.
        // A write refused is kept in the event log, with the logger it was meant for.
        const auto refuse = [&](const QString& text) {
            // Closed before the message is shown, so the interface is not held open while the user
            // reads it. The destructor's call closes it only if it is still open.
            CloseCurrentLoggerInterfaceIfOpen(caller);
            EventLogError(SafeFormat(T("Logger %s: parameters not written: %s"),
                                     {LoggerSerialNumberText(dialog.LoggerShown().serialNumber), text}));
            CloseLoggerOperationProgressAndShowError(caller, text, ParametersDialogHelp::NotReady);
            return false;
        };
        // Identity is checked before the mode, so a different logger is reported as such and not
        // as one that is not ready.
        if (!IsSameLoggerUnit(LoggerNamedBy(facade), dialog.LoggerShown()))
            return refuse(SafeFormat(T("The logger in the reader (%s) is not the logger whose parameters are shown (%s)."),
                                     {LoggerIdentityText(LoggerNamedBy(facade)), LoggerIdentityText(dialog.LoggerShown())}));
        if (facade.GetLoggerMode() != KV6LoggerMode::Ready)
            return refuse(SafeFormat(T("Logger not in ready mode (logger is %s)"), {LoggerModeName(facade.GetLoggerMode())}));
        // The controls are validated before the logger is woken; the || stops at the first
        // failure, so invalid entries cause no wake-up.
        if (!dialog.ValidateDialog() || !RequireReawakenLoggerOK(caller))
            return false;
        QStringList memo = dialog.UserDataLines();
        const QString name = FindNPSNameInMemo(&memo);
        if (!IsBlank(name)) {
            RemoveNPSNamesFromUserDataMemo(memo);
            PutNPSNameInUserDataMemoLine5(memo, name);
            dialog.SetUserDataLines(memo);
        }
        // Fills the frame's own set, which CompareAndAsk, SaveSetAndWrite and Write all read. It
        // must come before DecideAndWrite, or they would work with the values of an earlier load.
        dialog.StoreControlsToNPS(dialog.NPSFrame()->NPS());
        written = TParametersWriter(dialog).DecideAndWrite(name);
        // What the logger holds no longer matches what the window shows once any of it was written
        // and not put back.
        const TParameterWriteOutcome outcome = facade.LastParameterWriteOutcome();
        const bool mayHaveChanged =
            written || outcome == TParameterWriteOutcome::Written || outcome == TParameterWriteOutcome::Incomplete;
        // Done after a cancelled or failed write too, not just a successful one. Without a window
        // the read-back is skipped.
        if (TKV6MDIChildDataForm* window = dialog.Window()) {
            // Replaces the facade's last result with that of this read, which is why the write's
            // success and outcome were put into locals beforehand.
            facade.ReadKernelInformation();
            // The window keeps the logger it showed: information not read whole, or read from
            // another logger answering now, is not shown in it; what the write may have changed is
            // shown as not known. A write that took is told as such, with its logger to be queried.
            const bool readBack = facade.LastResultCode() == KV6Result::OK &&
                                  IsSameLoggerUnit(LoggerNamedBy(facade), dialog.LoggerShown());
            if (!readBack && mayHaveChanged)
                ShowLoggerProgrammingNotKnownInChild(*window);
            if (facade.LastResultCode() != KV6Result::OK) {
                if (written) {
                    const QString text = LoggerAccountText({.action = TLoggerAction::Program,
                                                            .logger = dialog.LoggerShown(),
                                                            .outcome = TActionOutcome::Done,
                                                            .readBackFailure = facade.GetResultCodeText()});
                    EventLogWarning(text);
                    CloseLoggerOperationProgressAndShowError(caller, text, ParametersDialogHelp::NotReady);
                }
                // A failed read-back does not undo the write: with written true, OK still closes
                // the dialog, though the window has not been refreshed from the logger.
                return written;
            }
            if (!IsSameLoggerUnit(LoggerNamedBy(facade), dialog.LoggerShown())) {
                const QString text = SafeFormat(T("The logger in the reader (%s) is not the logger whose parameters are "
                                                  "shown (%s); it was left as it is."),
                                                 {LoggerIdentityText(LoggerNamedBy(facade)),
                                                  LoggerIdentityText(dialog.LoggerShown())});
                EventLogError(text);
                CloseLoggerOperationProgressAndShowError(caller, text, ParametersDialogHelp::NotReady);
                return written;
            }
            // Reached when the read succeeded and the same logger answered, so the window never
            // takes over another logger's data.
            window->UpdateFromLoggerInterface(facade);
            window->SetChildActiveTab(kSummaryTab);
            window->RefreshChildViews();
        }
    }
    return written;
}

namespace {

// Common path of both buttons: lock check, the two questions, then the write as a logger
// operation. The questions come before BeginLoggerOperation, so a No there starts no operation.
void ApplyOrOK(TProgramParametersForm& dialog, bool ok)
{
    // A click on a locked form leaves a line in the debug log and shows no message.
    if (dialog.FormIsLocked()) {
        ODSLogText(ok ? QStringLiteral("Program Parameters Dialog: \"OK\" button click defeated (logger is locked)")
               : QStringLiteral("Program Parameters Dialog: \"Apply\" button click defeated (logger is locked)"));
        return;
    }
    // Colour enforcement comes first, and its refusal skips the start-date question. Either check
    // may leave the interface open, hence the close on both ways out.
    if (!CheckForColorEnforcementOnApplyOK(dialog) || !CheckForStartOnDateTimeVerifyOK(dialog)) {
        CloseCurrentLoggerInterfaceIfOpen(QStringLiteral("ApplyOrOK"));
        return;
    }
    CloseCurrentLoggerInterfaceIfOpen(QStringLiteral("ApplyOrOK"));
    // Refused while another logger operation is running. The user is told so for OK; Apply returns
    // silently.
    if (!BeginLoggerOperation(ok ? QStringLiteral("Update parameter") : QStringLiteral("Apply Parameters"),
                              T("Updating logger parameters..."))) {
        if (ok)
            ShowInformationPanelMessage(T("Update of logger parameters already in progress"));
        return;
    }
    bool written = false;
    {
        // The inner block ends the operation before accept() closes the dialog.
        const TLoggerOperationFinally finally(QStringLiteral("ApplyOrOK/finally"));
        written = UpdateLoggerFromParametersDialogControlsOK(dialog);
    }
    // Apply keeps the dialog open. OK does too when nothing was written, so the user can correct
    // the entries and try again.
    if (ok && written)
        dialog.accept();
}

}  // namespace

void TProgramParametersForm::OK_buttonClick()
{
    ApplyOrOK(*this, true);
}

void TProgramParametersForm::apply_buttonClick()
{
    ApplyOrOK(*this, false);
}

void TProgramParametersForm::help_buttonClick()
{
    if (gHelpHandler)
        gHelpHandler(ParametersDialogHelp::Dialog);
}

// Sets up the set frame for the logger shown: empty selection first, then the set named in the
// logger if a user file of that name loads. It also corrects a logging mode the logger cannot use
// and switches off a loaded start date.
void TProgramParametersForm::InitialiseNPSControls()
{
    FNPSFrame->AttachHistory(&GlobalSettings().NPS.History, kNPSHistoryMaximum);
    FNPSFrame->SelectNPSInCombo(QString());
    FNPSFrame->SetNPSColour(NPSColour::Unassigned);
    InitialiseNamedParameterSet(FNPSFrame->NPS());
    UpdateLockState();
    UpdateLoggerPicture();
    bool loaded = false;
    if (!IsBlank(FNPSNameInLogger)) {
        // Existence is tested first, so a logger naming a set that is not on this computer does
        // not set off a load at all.
        loaded = UserNPSFileExists(FNPSNameInLogger) && FNPSFrame->RequireNPSLoadSelectedNPSOK(FNPSNameInLogger);
        // Without a loaded set the colour comes from the logger's case instead. With neither a set
        // name nor a facade the frame stays Unassigned.
        if (loaded)
            FNPSFrame->SetNPSColour(FNPSFrame->NPS().Colour);
        else if (FFacade)
            FNPSFrame->SetNPSColour(ColourToNPSColour(std::int32_t(CaseIDColour(FFacade->GetCaseAppearance()))));
    }
    // The logging mode the logger's type can log.
    const int type = Window() ? Window()->DataSet().LoggerType : -1;
    const int mode = LoggingMode();
    // Type 0 allows mode 1, type 1 modes 1 to 3, and type 2 modes 1, 4 and 5. Mode 3 on type 2
    // therefore falls back to 1. With no window the type is -1, no clause matches and the mode is
    // kept.
    if ((type == 0 && mode != 1) || (type == 1 && (mode < 1 || mode > 3)) ||
        (type == 2 && mode != 1 && mode != 4 && mode != 5))
        SetLoggingMode(1);
    // A stored start date belongs to an earlier use of the set, so it has to be chosen again by
    // hand. Checking the delay radio unchecks the other, as the two exclude each other.
    if (loaded && FFacade && FFacade->GetLoggerClass() == KV6LoggerClass::Orvo &&
        FNPSFrame->NPS().StartOnDateTimeEnable) {
        FStartAfterDelay->setChecked(true);
        ShowAlertDialog(SafeFormat(T("Parameter set \"%s\" is configured for Start at Time and Date. As a precaution "
                                     "this option has been disabled. If you still require Start at Time and Date to "
                                     "be enabled you will need to select this again."),
                                   {FNPSNameInLogger}),
                        ApplyHelp::StartAtSwitchedOff);
    }
}

void TProgramParametersForm::NPSComboSelect()
{
    const QString name = FNPSFrame->GetNPSFileName().trimmed();
    // A selection without a loaded set, or without a name, leaves the controls as they are.
    if (!FNPSFrame->Loaded() || IsBlank(name))
        return;
    // The controls are loaded first and the name is then placed in the memo as it stands, so the
    // load cannot overwrite it.
    LoadControlsFromNPS(FNPSFrame->NPS());
    QStringList memo = UserDataLines();
    SetNPSNameInUserDataMemo(memo, name);
    SetUserDataLines(memo);
    // Tests the radio and not the set, because the load just above has already brought the set's
    // choice into the controls.
    if (FFacade && FFacade->GetLoggerClass() == KV6LoggerClass::Orvo && FStartAtDateAndTime->isChecked()) {
        FStartAfterDelay->setChecked(true);
        ShowAlertDialog(SafeFormat(T("Parameter set \"%s\" is configured for Start at Time and Date. As a precaution "
                                     "this option has been disabled. If you still require Start at Time and Date to "
                                     "be enabled you will need to select this again."),
                                   {name}),
                        ApplyHelp::StartAtSwitchedOff);
    }
    // Last, so that both refreshes see the start mode after it may have been switched back to the
    // delay.
    UpdateEnables();
    UpdateWarningPanel();
}

void TProgramParametersForm::NPSSaveAsButtonClick()
{
    static const QString caller = QStringLiteral("NPSSaveAsButtonClick");
    QString name = FNPSFrame->GetNPSFileName().trimmed();
    if (IsBlank(name))
        name = T("New parameter set");
    // Cancelling, or leaving the name blank, ends here with the memo and the set untouched.
    if (!DoSaveNPSFileDialog(name) || IsBlank(name))
        return;
    QStringList memo = UserDataLines();
    PutNPSNameInUserDataMemoLine5(memo, name);
    SetUserDataLines(memo);
    TNamedParameterSet& set = FNPSFrame->NPS();
    StoreControlsToNPS(set);
    set.ID = name;
    // The colour is taken from the frame and set after StoreControlsToNPS, together with the ID,
    // so both describe the set as it is being saved.
    set.Colour = FNPSFrame->GetColourCode();
    const TDateTime now = LoggerOperationServices().nowUTC();
    if (set.Created == 0)
        set.Created = now;
    set.Modified = now;
    if (!RequireNPSSaveOK(caller, name, set))
        return;
    // The new name is selected after the save has succeeded, when its file exists.
    FNPSFrame->SelectNPSInCombo(name);
}

void TProgramParametersForm::LoadDefaultsButtonClick()
{
    // A working copy: whether or not the load succeeds, the frame's own set is unchanged. Just the
    // controls take the defaults, and the set follows at the next StoreControlsToNPS.
    TNamedParameterSet set = FNPSFrame->NPS();
    if (!RequireNPSLoadOK(QStringLiteral("LoadDefaultsButtonClick"), QString::fromLatin1(kDefaultsNPSName), set))
        return;
    LoadControlsFromNPS(set);
}

void TProgramParametersForm::SaveDefaultsButtonClick()
{
    TNamedParameterSet& set = FNPSFrame->NPS();
    StoreControlsToNPS(set);
    // The defaults held in memory are replaced only when the file has been saved, so the two do
    // not drift apart after a failed save.
    if (NPSReadOnlySaveOK(QStringLiteral("SaveDefaultsButtonClick"), QString::fromLatin1(kDefaultsNPSName), set))
        DefaultsNamedParameterSet() = set;
}

}  // namespace kvw
