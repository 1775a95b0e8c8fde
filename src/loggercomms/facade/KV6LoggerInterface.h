#pragma once

// The one object through which the program speaks to a logger. It owns the three family engines
// and the port they share, remembers the class of the attached logger and hands every operation
// to the engine of that class. Results: one code and text for the last operation, and apart from
// them the last real error (0 "OK", 21 "Unknown error" and 143 "Conversion completed" never
// replace it). Nothing here raises; callers stop at the first result that is not 0.

#include "foundation/VersionUtilities.h"
#include "loggercomms/KV6PassPhraseRoutines.h"
#include "loggercomms/facade/KV6LoggerAccount.h"
#include "loggercomms/facade/KV6LoggerInterfaceDefaults.h"
#include "loggercomms/jov/KV6LoggerInterfaceJov1Jov3.h"
#include "loggercomms/orvo/KV6LoggerInterfaceOrvo.h"
#include "loggercomms/pavo/KV6LoggerInterfacePavo.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"

#include <QLocale>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace kvw {

// One callable of several lambdas, chosen by the engine type.
template <class... Ts> struct TEngineOverloads : Ts...
{
    using Ts::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang before 17).
template <class... Ts> TEngineOverloads(Ts...) -> TEngineOverloads<Ts...>;

// What the facade asks of the computer; tests replace members.
struct TLoggerInterfaceServices
{
    std::function<TDateTime()> nowUTC; // the logger clock the facade shares with its engines
    // How far that clock has been set since it was first read (days): a logger's dates are counted
    // back from the moment its counters were read, so a setting moves them while the logger is
    // unchanged. None: never set (a clock given without it).
    std::function<TDateTime()> clockSet;
    std::function<TDateTime()> localNow;
    std::function<double()> utcOffsetDays;
    std::function<double(TDateTime)> utcOffsetDaysAt;  // the computer's zone at a UTC instant
    std::function<QString()> timezoneName;
    std::function<int()> timezoneIndex;
    std::function<QString()> userName;
    std::function<QString()> computerName;
    std::function<QString()> workgroup;
    std::function<QString()> organization;
    // Monotonic milliseconds by which a quiet line is timed (a Jov dozes off after a few seconds);
    // a caller that moves the loggers' clock on moves this one with it. None: the line clock's.
    std::function<std::int64_t()> lineMs;
    // The clock of the port and of every engine on it: each time-out and pause of the line. None:
    // the steady clock.
    std::shared_ptr<TLineClock> lineClock;
};
TLoggerInterfaceServices DefaultLoggerInterfaceServices();

// How the last WriteLoggerParameters left the parameters in the logger. A write cut short part
// way is undone with the parameters of the last read, so the logger never keeps a mixture
// unless the line fails for that too.
enum class TParameterWriteOutcome {
    NotWritten, // refused or failed before anything was written
    Written,    // every parameter written and acknowledged (the pass phrase and start may still fail)
    Restored,   // the write failed part way; the previous parameters were written back
    Incomplete, // the write failed part way and the previous parameters could not be written back
};

// The bytes of one family's image that the parameter writes send, as last read or written.
struct TLoggerParameterImage
{
    TKV6LoggerClass loggerClass = 0;
    std::vector<std::uint8_t> first;
    std::vector<std::uint8_t> second;
};

// The sample period and start delay a Jov's re-use leaves it with, from those it holds: its own,
// or for one left without either by a re-use cut short (or started with none), the "Defaults"
// set's (a delay of at least the 2 s it can hold).
struct TJovReuseTiming
{
    TDateTime samplePeriod = 0;
    TDateTime startDelay = 0;
};
TJovReuseTiming JovReuseTiming(TDateTime samplePeriod, TDateTime startDelay);

class TKV6LoggerInterface
{
public:
    static constexpr std::uint32_t OpenSettleDelay = 300;
    static constexpr std::uint32_t CloseDelayBefore = 100;
    static constexpr std::uint32_t CloseDelayAfter = 100;
    static constexpr std::uint32_t kCloseTXTimeoutMs = 250;
    static constexpr int kFastDetectAttempts = 2;
    static constexpr std::uint32_t kFastDetectExtraMs = 150;
    static constexpr std::uint32_t kFastDetectRetryPauseMs = 100;
    static constexpr std::uint32_t kFastDetectAnswerPauseMs = 55;
    static constexpr int kConversionKinds = 8;
    static constexpr int kDataFileFormatRevision = 10;

    explicit TKV6LoggerInterface(TLoggerInterfaceServices services = DefaultLoggerInterfaceServices(),
                                 TJovLinkServices jovServices = DefaultJovLinkServices());
    ~TKV6LoggerInterface();
    TKV6LoggerInterface(const TKV6LoggerInterface&) = delete;
    TKV6LoggerInterface& operator=(const TKV6LoggerInterface&) = delete;
    // Replaces the members given; those left empty stay as they are.
    void SetServices(const TLoggerInterfaceServices& services);

    // ---- results ----------------------------------------------------------------------------
    TKV6InterfaceResult LastResultCode() const { return lastResultCode_; }
    const QString& LastResultText() const { return lastResultText_; }
    TKV6InterfaceResult LastErrorCode() const { return lastErrorCode_; }
    QString GetResultCodeText() const;
    QString GetLastErrorCodeText() const;
    QString GetLastErrorText() const { return lastErrorText_; }
    void SetLoggerError(const QString& context, TKV6InterfaceResult code, const QString& text);
    void SetLoggerErrorCode(const QString& context, TKV6InterfaceResult code)
    {
        SetLoggerError(context, code, {});
    }
    void SetLoggerResult(TKV6InterfaceResult code, const QString& text) { SetLoggerError({}, code, text); }
    void SetLoggerResultOK() { SetLoggerError({}, KV6Result::OK, {}); }
    // Another logger met where the logger of `account` was meant, found by a check outside the
    // interface: kept as LastAccount(), its sentence the text of the result kNotTheLoggerRead.
    void TellOtherLoggerMet(const QString& context, const TLoggerAccount& account);
    void SetResultUnknown() { lastResultCode_ = KV6Result::UnknownError; }
    void TakeEngineResult();
    void CheckWriteVerified(const QString& context, bool verified, const QString& what);

    void SetDebugOptions(const TLoggerInterfaceDebugOptions& options);
    const TLoggerInterfaceDebugOptions& DebugOptions() const { return debugOptions_; }
    void LogLine(const QString& text) const;

    TKV6LoggerClass GetLoggerClass() const { return loggerClass_; }
    void SetLoggerClass(TKV6LoggerClass value);
    TKV6LoggerClass GetPreferredLoggerClass() const { return preferredLoggerClass_; }
    void SetPreferredLoggerClass(TKV6LoggerClass value) { preferredLoggerClass_ = value; }
    std::uint32_t LastIdentifyMilliseconds() const { return lastIdentifyMilliseconds_; }
    QString GetChannelCaption(int kind) const;

    // The statistics of the engine found by the last identification; none before.
    const TCommandStatsArray* CommandStats() const;
    void ClearCommandStats();

    // ---- port --------------------------------------------------------------------------------
    bool LoggerInterfaceIsOpen() const { return port_->IsOpen(); }
    std::uint16_t GetCOMPort() const { return port_->GetCOMNumber(); }
    // The wait after a port is opened before the first byte goes out; applied only by an open.
    void SetDelayAfterOpening(std::uint32_t milliseconds) { delayAfterOpening_ = milliseconds; }
    std::uint32_t DelayAfterOpening() const { return delayAfterOpening_; }
    void OpenPort(std::uint16_t comNumber);
    void OpenPortIfClosed();
    void CloseLoggerInterface(const QString& caller);
    void CloseLoggerInterfaceIfOpen(const QString& caller);
    TKV6LoggerInterfaceCOMPort& Port() { return *port_; }

    // ---- detection and identification --------------------------------------------------------
    bool FastDetect();
    void IdentifyLoggerClass();
    void IDLoggerClassType();
    void IDLoggerClassTypeVersion();
    void IDLoggerClassTypeVersionSerialNumber();
    void IDLoggerClassTypeVersionSerialNumberLocked();
    void ReawakenLogger();

    TVersionNumber GetFirmwareVersion();
    const TVersionNumber& CurrentFirmwareVersion() const { return currentFirmwareVersion_; }
    void ReadFirmwareVersion();
    QString GetFirmwareVersionText();
    std::uint16_t GetFirmwareBuildNumber() const;
    QString GetMetaData() const;
    QString GetLoggerDescription() const;

    // ---- operations --------------------------------------------------------------------------
    void ReadKernelInformation();
    void ReadLoggerMode();
    void ReadLoggerType();
    void ReadLoggerVariant();
    void ReadLoggerGrade();
    void ReadSerialNumber();
    void ReadStartDelayRemaining();
    void ReadFactoryFlags();
    void CheckForRecalExpiryAdjustment();
    void ReadLoggerSamples(const TLoggerReadProgressProc& progress, void* argument,
                           const QString& dumpFileName, int& count, int flag);
    void ReadLoggerSamplesNoDump(const TLoggerReadProgressProc& progress, void* argument);
    // The commands that change a logger act only on the logger `serialNumber`: its serial number
    // is read as the last exchange before the command, and again after it. A logger in the reader
    // in its place is left as it is; one found there after the command is named as changed in its
    // place, or the logger meant as changed and taken out. Both give kNotTheLoggerRead. Each ends in
    // LastAccount(), whose sentence is the result's text where the result is not plain.
    void StartLogger(std::uint32_t serialNumber);
    void StopLogger(std::uint32_t serialNumber);
    // A Jov left Ready without a sample period (a re-use cut short) is re-used again, not refused.
    void ReuseLogger(std::uint32_t serialNumber);
    // What the last start, stop or re-use did to the logger it was given and to any other it met,
    // or how the last read met another logger (kNotTheLoggerRead); the facade fills all but what
    // the caller reads back and keeps.
    const TLoggerAccount& LastAccount() const { return lastAccount_; }
    // The logger in the reader where a read in this family's protocol found `found` instead of the
    // logger meant. The Orvo and the Pavo share their framing and memory commands, so a logger of
    // one answers the other's reads with bytes of its own memory, not its serial number: `found`
    // stands when a logger of its family answers now; otherwise it is the logger of the other
    // family that answers, named by the serial number read in its own protocol, or one not
    // identified. The facade's family and result stay as they were.
    TLoggerIdentity LoggerFoundInReader(const TLoggerIdentity& found);
    // After the reads that name a logger whose family a wake-up found (the kernel read and the
    // identification do it themselves): whether a logger of that family still answers, asked of an
    // Orvo or a Pavo once after each wake-up. False: another family's logger answered those reads.
    bool FamilyConfirmedOK();
    // False with the result saying why: the logger's refusal (PassPhraseRefusal) or the line's failure.
    bool SubmitPassPhrase(const QString& phrase);
    bool LoggerHasNoPassPhrase();
    void ChangePassPhrase(const QString& current, const QString& next);
    void ClearPassPhrase(const QString& current);
    void RequestConversion(int kind);
    void ReadConversionStatus(int kind);
    void ReadConversionResult(int kind);
    double GetConversionValue(int kind) const;
    TDateTime ConversionRequestTime(int kind) const; // 0 for a kind outside 1..8

    // ---- parameter access --------------------------------------------------------------------
    bool LoggerHasParameter(int kind) const;
    bool GetOverwriting() const;
    bool GetFull() const;
    bool GetLoopOverwrite() const;
    bool GetStartWithButton() const;
    bool GetStopWithButton() const;
    bool GetStartOnDateTimeEnable() const;
    bool GetMarkWithButton() const;
    bool GetMarkWithEvent() const;
    bool GetEnableLED() const;
    bool GetReuseWithButton() const;
    bool GetLowerLimitExternalAlarm() const;
    bool GetUpperLimitExternalAlarm() const;
    bool GetSREExternalAlarm() const;
    bool GetLowBatteryExternalAlarm() const;
    bool GetUnitsFahrenheit() const;
    double GetResolution() const;
    double GetMinimumTemperature() const;
    double GetMaximumTemperature() const;
    double GetChannelResolution(int channel) const;
    double GetMinLoggedValue(int channel) const;
    double GetMaxLoggedValue(int channel) const;
    void GetCalibrationPoints(int channel, TKV6CalibrationPoints& points) const;
    std::uint32_t GetTSN() const;
    double GetGracePeriod() const;
    TDateTime GetGracePeriodExpiryDate() const;
    std::uint8_t GetRecalExpiryStatus() const;
    bool RecalExpirySupported() const;
    bool GetRecalExpiryEnable() const;
    TDateTime GetRecalExpiryDate() const;
    double GetRecalExpiryPeriod() const;
    TDateTime GetManufactureUTCDate() const;
    TDateTime GetProgrammedRecalExpiryUTCDate() const;
    int GetRefurbishCount() const;
    std::uint8_t GetCaseID() const;
    int GetCaseAppearance() const;
    QString GetOwner() const;
    bool GetLoggerLocked() const;
    std::uint8_t GetDesignatedUseMode() const;
    int GetMemorySize() const;
    int GetLoggerCapacity() const;
    int GetSampleCapacityForLoggingMode(int loggingMode) const;
    int GetSampleCapacity() const;
    int GetSamplesLogged() const;
    TDynamicArrayOfDouble GetSamples(int channel) const;
    TMarkerList GetMarkers() const;
    double GetLoggedSamplesMaximum(int channel) const;
    double GetLoggedSamplesMinimum(int channel) const;
    double GetLoggedSamplesMean(int channel) const;
    int GetAllSamplesLogged() const;
    int GetTotalTrips() const;
    std::uint32_t GetTotalSamples() const;
    TDateTime GetLDSDateTimeSamplesRead() const;
    double GetTimeZoneOffsetSamplesRead() const;
    QString GetTimeZoneNameSamplesRead() const;
    TDateTime GetLDSDateStarted() const;
    // How far the logger clock has been set since it was first read (days).
    TDateTime GetClockSet() const { return services_.clockSet ? services_.clockSet() : 0.0; }
    double GetTimeZoneOffsetStarted() const;
    int GetTimeZoneIDStarted() const;
    TDateTime GetLDSDateOfLastSample() const;
    TDateTime GetLDSDateOfInitialSample() const;
    TDateTime GetLDSDateOfFirstSample() const;
    std::uint8_t GetBatteryType() const;
    double GetBatteryCapacityAH() const;
    bool GetBatteryRemainingAvailable() const;
    double GetBatteryRemainingAH() const;
    double GetBatteryRemainingPercent() const;
    TKV6LoggerMode GetLoggerMode() const;
    std::uint8_t GetSensorConfiguration() const;
    std::uint8_t GetLoggingMode() const;
    QString GetUserData() const;
    TDateTime GetSamplePeriod() const;
    TDateTime GetTimeTillNextSample() const;
    bool GetStartDelayAvailable() const;
    TDateTime GetStartDelay() const;
    TDateTime GetStartDelayRemaining() const;
    std::uint32_t GetSerialNumber() const;
    QString GetSerialNumberText() const;
    bool LoggerIsConfigured() const;
    bool LoggerHoldsRecordedData() const;
    TDateTime GetUTCDateOfBuild() const;
    TDateTime GetLDSDateOfActivation() const;
    bool GetStartOnDateTimeAvailable() const;
    TDateTime GetStartOnUTCDateTime() const;
    std::uint8_t GetLoggedParameter(int channel) const;
    std::uint8_t GetTemperatureSensor(int channel) const;
    double GetSensorRangeMaximum(int channel) const;
    double GetSensorRangeMinimum(int channel) const;
    std::uint8_t GetHumiditySensor(int channel) const;
    std::uint8_t GetSensorLocation(int channel) const;
    bool GetUpperLimitExceeded(int channel) const;
    bool GetLowerLimitExceeded(int channel) const;
    std::uint8_t GetSafeRangeStatus(int channel) const;
    bool GetInternalError(int channel) const;
    bool GetMaximumSaturation(int channel) const;
    bool GetMinimumSaturation(int channel) const;
    double GetUpperLimit(int channel) const;
    double GetLowerLimit(int channel) const;
    std::uint8_t GetAlarmDelay(int channel) const;
    bool GetSREEnable(int channel) const;
    std::uint8_t GetSREDelay(int channel) const;
    std::uint8_t GetSRELimit(int channel) const;

    void ClearControlFlags();
    void SetLoopOverwrite(bool on);
    void SetStartWithButton(bool on);
    void SetStopWithButton(bool on);
    void SetMarkWithButton(bool on);
    void SetMarkWithEvent(bool on);
    void SetEnableLED(bool on);
    void SetReuseWithButton(bool on);
    void SetLowerLimitExternalAlarm(bool on);
    void SetUpperLimitExternalAlarm(bool on);
    void SetSREExternalAlarm(bool on);
    void SetLowBatteryExternalAlarm(bool on);
    void SetUnitsFahrenheit(bool on);
    void SetResolution(bool fahrenheit, double value);
    void SetMinimumTemperature(double value);
    void SetRefurbishCount(int count);
    void SetFactoryResetNeeded(std::uint8_t value);
    void SetLoggingMode(std::uint8_t mode);
    void SetUserData(const QString& text);
    void SetUpperLimit(int channel, double value);
    void SetLowerLimit(int channel, double value);
    void SetAlarmDelay(int channel, std::uint8_t value);
    void SetSREEnable(int channel, bool on);
    void SetSREDelay(int channel, std::uint8_t value);
    void SetSRELimit(int channel, std::uint8_t value);
    bool SetSamplePeriod(TDateTime span);
    bool SetStartDelay(TDateTime span);
    bool SetStartOnDateTimeParameters(bool enable, TDateTime utcStart, TDateTime startDelay);

    // ---- parameter writing -------------------------------------------------------------------
    // Each write step is an engine operation on the pending values, traced by name.
    void WriteLoggingMode();
    void WriteUserData();
    void WriteSamplePeriod();
    void WriteStartDelay();
    void WriteStartDelayOrStartTime(); // 151 when a start time is less than 20 s ahead
    void WriteControlFlags();
    void WriteMinimumTemperature();
    void WriteResolution();
    void WriteChannelParameters();
    void WriteFactoryResetNeeded();
    void ReadFactoryResetNeeded();
    bool SetSamplePeriodAndWrite(std::uint32_t serialNumber, TDateTime period);
    bool SetStartDelayAndWrite(std::uint32_t serialNumber, TDateTime delay);
    // Prepares the engine for writing; waived within 2 seconds of the last preparation.
    void InitialiseMemoryWriteInterface();
    void UpdateFactoryResetNeeded(std::uint8_t value, bool verify);
    // Writes every pending parameter into the logger `serialNumber` (and no other, as the commands
    // above), then sets, changes ("0" clears) or keeps (blank) the pass phrase; an Orvo logger with
    // a start time is started. See LastParameterWriteOutcome().
    void WriteLoggerParameters(std::uint32_t serialNumber, std::uint8_t factoryResetNeeded,
                               const QString& currentPassPhrase, const QString& newPassPhrase);
    TParameterWriteOutcome LastParameterWriteOutcome() const { return lastWriteOutcome_; }
    // The logger that answered in place of the one written to, as a write's last identity read found
    // it (serial number 0 and no family when none could be named).
    const TLoggerIdentity& LoggerMetDuringWrite() const { return writeMetOther_; }
    // Copies a set into the pending values. A set whose delays or limits do not fit a byte is
    // refused whole (result 30) and false returned; the result is left alone otherwise.
    bool ApplyNamedParameterSet(const TNamedParameterSet& set);

    // Fills the data set from the current engine. The copy is made on a staged copy of the data
    // set and taken over only when every field was read: on failure the result is 41 and the data
    // set keeps all of its earlier contents.
    bool CopyLoggerInformationToDataSet(const QString& caller, TKV6LoggerDataSet& dataSet);

    // The engines, for the few callers that need a family's own operations.
    TKV6Jov1Jov3LoggerInterface& JovEngine() { return *jov_; }
    TKV6PavoLoggerInterface& PavoEngine() { return *pavo_; }
    TKV6OrvoLoggerInterface& OrvoEngine() { return *orvo_; }
    // The waits each family's logger needs after start, stop and re-use, handed to `delay`
    // instead; tests of a simulated logger, which needs none, skip them. None restores them.
    void SetSettleDelay(const std::function<void(std::uint32_t)>& delay);
    // Where each family keeps the activations of the loggers it reads for the next run of the
    // program (KV6KeptActivations.h); empty: for this run only.
    void KeepActivationsIn(const QString& jovFile, const QString& orvoFile, const QString& pavoFile);
    // Whether a start at `startUTC` is too close, or past, for a logger to be set to it now: a
    // caller that would change a logger first asks before it changes anything.
    bool StartTimeTooSoon(TDateTime startUTC) const;

private:
    bool HasEngine() const;
    void TryLoggerClass(TKV6LoggerClass loggerClass);
    void PointCommandStats();
    void TakeSerialResult();
    bool WaitForAnyByte(std::uint32_t timeoutMs, std::uint8_t& value, double& seconds);
    bool FastDetectAttempt(int attempt, std::uint32_t timeoutMs);
    void CopyIdentity(TKV6LoggerDataSet& dataSet) const;
    void CopyProgramming(TKV6LoggerDataSet& dataSet) const;
    void CopyChannel(int channel, TKV6LoggerChannel& target) const;
    void CopyFileFacts(TKV6LoggerDataSet& dataSet);
    bool RecordedStatisticsAvailable() const;
    bool StartTimeTooSoon() const;
    bool ForgetTheSpentStartDate();
    void LogWriting(const QString& name, bool trailingBlank = true) const;
    // A command's account: begun for the logger meant, ended not done with the result as its reason,
    // or ended with `code` and the account's sentence as the result.
    void BeginCommand(TLoggerAction action, std::uint32_t serialNumber);
    QString ResultReason() const;
    void CommandNotDone();
    void TellAccount(TKV6InterfaceResult code, TActionOutcome outcome);
    void MetAnotherLogger(TOtherLoggerMet when, std::uint32_t serialNumber);
    void MetAnotherLogger(TLoggerAccount& account, TOtherLoggerMet when, std::uint32_t serialNumber);
    // Whether a logger of `loggerClass` (Orvo or Pavo) answers its family's wake-up now.
    bool PacketFamilyAnswers(TKV6LoggerClass loggerClass);
    // The serial number read as the last exchange before a command (or a write, told by an account
    // of its own): false, with kNotTheLoggerRead or the read's failure, for another logger or none.
    bool SameSerialNumberOK(std::uint32_t serialNumber);
    bool SameSerialNumberOK(std::uint32_t serialNumber, TLoggerAccount& account);
    // A parameter write's check of the logger it writes to.
    bool WriteTargetAnswersOK(std::uint32_t serialNumber);
    void TellCommandUnconfirmed();
    bool CommandCheckedOK(std::uint32_t serialNumber, std::initializer_list<TKV6LoggerMode> reached,
                          const std::function<void()>& send);
    bool SamplePeriodSetOK(bool reused);
    bool StartDelayHeldOK(std::uint32_t serialNumber);
    bool ModeReachedOK(std::initializer_list<TKV6LoggerMode> reached, TKV6InterfaceResult failed);
    bool ReuseRefusedOK();
    bool JovReuseEndedOK(std::uint32_t serialNumber, TDateTime period, TDateTime delay);
    // A Jov's re-use whose engine read the logger Ready between two answers of its own, and which
    // failed after: told as made (true), with what it may still lack. False when not so read.
    bool TellJovReuseTaken();
    // The serial number and mode read after a command the logger acknowledged: false, with
    // kNotTheLoggerRead naming the logger found, when it is not `serialNumber`.
    bool CommandReachedLoggerOK(std::uint32_t serialNumber, std::initializer_list<TKV6LoggerMode> reached);
    // Sends a command that changes the logger's mode (`send`, one try on the line). An answer lost
    // or damaged may follow a command the logger took before it was taken out: the command goes
    // again only to the logger `serialNumber`, and only while it has not taken it (its mode is not
    // one of `reached`); another logger in the reader is left as it is, with kNotTheLoggerRead.
    bool ModeCommandOK(std::uint32_t serialNumber, std::initializer_list<TKV6LoggerMode> reached,
                       const std::function<void()>& send);
    // Between the blocks of a sample read, leaving the engine's own result of the read alone.
    bool ReadSerialNumberDuringRead(TKV6InterfaceResult& failure, QString& failureText);
    // The engine's own result of its last operation is a failure.
    bool EngineFailed();
    // The engine's sample reads tie their blocks to a tie for as long as this is held.
    class TEngineTieHeld {
    public:
        TEngineTieHeld(TKV6LoggerInterface& facade, TBlockTie& tie);
        ~TEngineTieHeld();
        TEngineTieHeld(const TEngineTieHeld&) = delete;
        TEngineTieHeld& operator=(const TEngineTieHeld&) = delete;

    private:
        void Set(TBlockTie* tie);
        TKV6LoggerInterface& facade_;
    };
    void ReadIdentity();
    void ReadKernelUnderOneIdentity();
    bool SameLoggerThroughoutOK(std::uint32_t first, std::uint32_t during, bool tripRead);
    // A read of logger `first` met logger `other`: kNotTheLoggerRead told by the account.
    void TellReadMetAnother(std::uint32_t first, std::uint32_t other, bool tripRead);
    bool TripHeaderUnchangedOK(std::uint32_t serialNumber, TKV6LoggerMode modeRead);
    void WriteStartDelayOrStartTimeAsSet();
    void WriteParameterSteps(std::uint32_t serialNumber, std::uint8_t factoryResetNeeded);
    bool StepsOnLoggerOK(std::uint32_t serialNumber, std::span<const std::function<void()>> steps);
    bool SwappedDuringWrite(std::uint32_t serialNumber);
    void TellSwappedDuringWrite(std::uint32_t serialNumber, const TLoggerIdentity& inItsPlace);
    void NoteParametersRead();
    void RestoreParameters(std::uint32_t serialNumber, TKV6InterfaceResult failure, QString failureText);
    TLoggerParameterImage TakeParameterImage() const;
    void PutParameterImage(const TLoggerParameterImage& image);
    void ForgetWriteState();

    // Calls f on the engine of the current class, or on the no-class table.
    template <class R, class F> R Ask(F&& f) const
    {
        switch (loggerClass_) {
        case KV6LoggerClass::Jov1Jov3:
        case KV6LoggerClass::Jov3a:
            return static_cast<R>(f(std::as_const(*jov_)));
        case KV6LoggerClass::Pavo:
            return static_cast<R>(f(std::as_const(*pavo_)));
        case KV6LoggerClass::Orvo:
            return static_cast<R>(f(std::as_const(*orvo_)));
        default:
            return static_cast<R>(f(NoClass()));
        }
    }
    // Calls f on the engine of the current class; nothing with no class.
    template <class F> void Tell(F&& f)
    {
        switch (loggerClass_) {
        case KV6LoggerClass::Jov1Jov3:
        case KV6LoggerClass::Jov3a:
            f(*jov_);
            break;
        case KV6LoggerClass::Pavo:
            f(*pavo_);
            break;
        case KV6LoggerClass::Orvo:
            f(*orvo_);
            break;
        default:
            break;
        }
    }
    // An engine operation: "Unknown error" first, the engine's outcome after.
    template <class F> void Operate(F&& f)
    {
        SetResultUnknown();
        Tell(std::forward<F>(f));
        TakeEngineResult();
    }
    static const TKV6LoggerInterfaceDefaults& NoClass();

    TLoggerInterfaceServices services_;
    std::shared_ptr<TKV6LoggerClock> clock_ = std::make_shared<TKV6LoggerClock>(); // reads services_.nowUTC
    TKV6LoggerClass loggerClass_ = KV6LoggerClass::NoLogger;
    TKV6LoggerClass preferredLoggerClass_ = KV6LoggerClass::NotIdentified;
    TKV6LoggerClass statsClass_ = KV6LoggerClass::NoLogger;
    std::uint32_t lastIdentifyMilliseconds_ = 0;
    bool pavoHeard_ = false;  // an identification's Orvo probe read a Pavo's whole status
    // The family was found by a wake-up and no read since has shown a logger of it still answers:
    // another family's logger put in after the wake-up answers the reads with its own memory.
    bool familyUnconfirmed_ = false;
    std::uint32_t delayAfterOpening_ = OpenSettleDelay;
    QLocale formatSettings_;
    TDateTime lastMemoryWriteInit_ = 0;
    TLoggerParameterImage loggerParameters_; // as the logger holds them, by the last read or write
    TParameterWriteOutcome lastWriteOutcome_ = TParameterWriteOutcome::NotWritten;
    TKV6InterfaceResult lastResultCode_ = KV6Result::UnknownError;
    QString lastResultText_;
    TKV6InterfaceResult lastErrorCode_ = KV6Result::UnknownError;
    QString lastErrorText_;
    TLoggerAccount lastAccount_;
    // The logger a parameter write's check found in place of the one written to.
    TLoggerIdentity writeMetOther_;
    TVersionNumber currentFirmwareVersion_;
    // Declared so that the port goes first, then the Jov, Pavo and Orvo engines.
    std::unique_ptr<TKV6OrvoLoggerInterface> orvo_;
    std::unique_ptr<TKV6PavoLoggerInterface> pavo_;
    std::unique_ptr<TKV6Jov1Jov3LoggerInterface> jov_;
    std::unique_ptr<TKV6LoggerInterfaceCOMPort> port_;
    std::array<TDateTime, kConversionKinds> conversionRequestTimes_{};
    TLoggerInterfaceDebugOptions debugOptions_;
};

} // namespace kvw
