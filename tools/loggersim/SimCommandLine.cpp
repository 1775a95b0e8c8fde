/*
 * Turns the simulator's arguments into a TSimCommandLine: the loggers to present, plus the line's
 * faults and turn-taking. ParseSimCommandLine walks the arguments once, looks each name up in the
 * Options table and lets its handler write into a TDraft. Logger options gather in the draft until
 * --then or the end of the arguments calls Finish, which checks them and appends the logger; line
 * options go straight into the result and so hold for every logger. The first failure ends the
 * walk, and its text travels in the result's error field.
 */
#include "SimCommandLine.h"

#include <array>
#include <functional>
#include <map>

namespace kvw::sim {

namespace {

// Bounds both --trip and --marker. ToInt counts its limits in, so 100000 passes and 100001 is
// refused.
constexpr int kMaxTripSamples = 100000;

// Text that is no decimal number, or too big for an int, fails the conversion itself. The target
// is overwritten even on failure (with 0 when the text is no number), so a caller must not use it
// after false.
bool ToInt(const QString& text, int low, int high, int& value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= low && value <= high;
}

bool ToRate(const QString& text, double& rate) {
    bool ok = false;
    rate = text.toDouble(&ok);
    return ok && rate >= 0 && rate <= 1;
}

// Matches against SimModelName and ignores case, so "PAVO" and "pavo" are the same; the model is
// left alone when nothing matches. A new family must join the list below or its name is refused.
bool ToModel(const QString& text, TSimModel& model) {
    for (TSimModel m : {TSimModel::None, TSimModel::Jov1, TSimModel::Jov3, TSimModel::Jov3a, TSimModel::Orvo,
                        TSimModel::Pavo})
        if (text.compare(SimModelName(m), Qt::CaseInsensitive) == 0) {
            model = m;
            return true;
        }
    return false;
}

bool ToRecal(const QString& text, TSimRecal& recal) {
    static const std::map<QString, TSimRecal> kStates{{QStringLiteral("grace"), TSimRecal::Grace},
                                                      {QStringLiteral("ok"), TSimRecal::OK},
                                                      {QStringLiteral("warning"), TSimRecal::Warning},
                                                      {QStringLiteral("expired"), TSimRecal::Expired},
                                                      {QStringLiteral("disabled"), TSimRecal::Disabled}};
    // The text is lowered before the look-up, so the keys of the map have to stay in lower case.
    const auto found = kStates.find(text.toLower());
    if (found == kStates.end())
        return false;
    recal = found->second;
    return true;
}

// An Orvo's firmware version, major first: four numbers of 0..255 joined by dots.
bool ToOrvoFirmware(const QString& text, std::array<std::uint8_t, 4>& firmware) {
    // split keeps empty parts: "4.6..0" does give four, and the empty one then fails in ToInt,
    // while "4.6" is refused here for having two.
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != int(firmware.size()))
        return false;
    for (std::size_t i = 0; i < firmware.size(); ++i) {
        int part = 0;
        if (!ToInt(parts[qsizetype(i)], 0, 255, part))
            return false;
        firmware[i] = std::uint8_t(part);
    }
    return true;
}

// A person trying the program meets the logger's own timing, not the patience tests allow, and the
// settle it needs after a start, stop or re-use: the pause the wall clock can check.
TSimLoggerSetup StandaloneSetup() {
    TSimLoggerSetup setup;
    setup.jovCommandResetMs = kJovCommandResetMs;
    setup.pauses = TSimPauses::Settles;
    return setup;
}

// What the options build up while they are read.
struct TDraft {
    TSimCommandLine line;
    // Being a member initializer, this runs for each fresh TDraft, so the loggers after --then get
    // the same standalone timing as the first.
    TSimLoggerSetup setup = StandaloneSetup();
    int samples = 0;
    int period = 60;
    bool stopped = false;
    bool loop = false;
    std::vector<int> markers;
    bool recalGiven = false;

    // Completes the logger described so far. The trip and the checks on the family wait until here
    // because options come in any order: "--humidity --model pavo" has to be refused just like
    // "--model pavo --humidity".
    bool Finish() {
        // The whole trip is replaced here, so the period, stopped, loop and marker values must be
        // set after it. It also needs the final sensor and serial number.
        setup.trip = SimWaveTrip(samples, setup.humiditySensor, setup.serialNumber);
        setup.trip.periodSeconds = period;
        setup.trip.stopped = stopped;
        setup.trip.loopOverwrite = loop;
        setup.trip.markersAfter = markers;
        if (setup.model == TSimModel::Pavo && setup.humiditySensor)
            return Fail(QStringLiteral("a pavo logger measures temperature only"));
        // A flag is needed because the value alone cannot tell: "--recal ok" names the default
        // state, yet it is still refused for a pavo.
        if (setup.model == TSimModel::Pavo && recalGiven)
            return Fail(QStringLiteral("a pavo logger has no recalibration expiry"));
        // The finished logger goes into the line first; the draft is then rebuilt around that
        // line, which clears samples, markers and flags but keeps the earlier loggers and the line
        // options.
        line.loggers.push_back(setup);
        *this = TDraft{line};
        return true;
    }
    bool Fail(const QString& text) {
        line.error = text;
        return false;
    }
};

using THandler = std::function<bool(TDraft&, const QString&)>;
// takesValue tells the parser whether to consume the next argument; a handler without one ignores
// its second parameter. Returning false ends the parse.
struct TOption {
    bool takesValue;
    THandler handle;
};

// Built once, on the first call, and returned by reference, so the iterators from find and end in
// the parser belong to the same map. The swap, lost and late counts start at 1 because 0 in
// TSimCommandLine means none.
const std::map<QString, TOption>& Options() {
    static const std::map<QString, TOption> options{
        {QStringLiteral("--model"), {true, [](TDraft& d, const QString& v) { return ToModel(v, d.setup.model); }}},
        {QStringLiteral("--serial"), {true, [](TDraft& d, const QString& v) {
             bool ok = false;
             // Zero is refused along with text that is no unsigned number, such as "-5".
             d.setup.serialNumber = v.toUInt(&ok);
             return ok && d.setup.serialNumber != 0;
         }}},
        {QStringLiteral("--humidity"), {false, [](TDraft& d, const QString&) {
             d.setup.humiditySensor = true;
             return true;
         }}},
        {QStringLiteral("--trip"), {true, [](TDraft& d, const QString& v) { return ToInt(v, 1, kMaxTripSamples, d.samples); }}},
        {QStringLiteral("--period"), {true, [](TDraft& d, const QString& v) { return ToInt(v, 2, 65534, d.period); }}},
        {QStringLiteral("--stopped"), {false, [](TDraft& d, const QString&) {
             d.stopped = true;
             return true;
         }}},
        {QStringLiteral("--loop"), {false, [](TDraft& d, const QString&) {
             d.loop = true;
             return true;
         }}},
        {QStringLiteral("--memory"), {true, [](TDraft& d, const QString& v) {
             int bytes = 0;
             // Only whole pages pass: with 256-byte pages 32768 is accepted, while 33000 leaves a
             // remainder of 232 and is refused.
             if (!ToInt(v, int(kOrvoMemoryPage), int(kOrvoMemoryMax), bytes) || bytes % int(kOrvoMemoryPage) != 0)
                 return false;
             d.setup.orvoMemoryBytes = std::uint32_t(bytes);
             return true;
         }}},
        {QStringLiteral("--marker"), {true, [](TDraft& d, const QString& v) {
             int after = 0;
             // A slot is added first so that ToInt can write straight into it; each --marker adds
             // one, in the order given.
             d.markers.push_back(after);
             return ToInt(v, 1, kMaxTripSamples, d.markers.back());
         }}},
        {QStringLiteral("--passphrase"), {true, [](TDraft& d, const QString& v) {
             d.setup.passPhrase = v;
             return true;
         }}},
        {QStringLiteral("--battery"), {true, [](TDraft& d, const QString& v) { return ToInt(v, 0, 100, d.setup.batteryPercent); }}},
        {QStringLiteral("--recal"), {true, [](TDraft& d, const QString& v) {
             d.recalGiven = true;
             return ToRecal(v, d.setup.recalibration);
         }}},
        {QStringLiteral("--version"), {true, [](TDraft& d, const QString& v) {
             return v.contains(QLatin1Char('.')) ? ToOrvoFirmware(v, d.setup.orvoFirmware)
                                                 : ToInt(v, 0, 255, d.setup.jovVersion);
         }}},
        {QStringLiteral("--build"), {true, [](TDraft& d, const QString& v) { return ToInt(v, 0, 255, d.setup.jovBuild); }}},
        {QStringLiteral("--no-build"), {false, [](TDraft& d, const QString&) {
             d.setup.jovAnswersBuild = false;
             return true;
         }}},
        {QStringLiteral("--then"), {false, [](TDraft& d, const QString&) { return d.Finish(); }}},
        {QStringLiteral("--swap-every"), {true, [](TDraft& d, const QString& v) { return ToInt(v, 1, 86400, d.line.swapEverySeconds); }}},
        {QStringLiteral("--swap-after"), {true, [](TDraft& d, const QString& v) { return ToInt(v, 1, 1000000, d.line.swapAfter); }}},
        {QStringLiteral("--back-after"), {true, [](TDraft& d, const QString& v) { return ToInt(v, 1, 1000000, d.line.backAfter); }}},
        {QStringLiteral("--lose-answer"), {true, [](TDraft& d, const QString& v) { return ToInt(v, 1, 1000000, d.line.lostAnswer); }}},
        {QStringLiteral("--late-answer"), {true, [](TDraft& d, const QString& v) { return ToInt(v, 1, 1000000, d.line.lateAnswer); }}},
        {QStringLiteral("--late-ms"), {true, [](TDraft& d, const QString& v) { return ToInt(v, 1, 60000, d.line.lateMs); }}},
        {QStringLiteral("--pace"), {false, [](TDraft& d, const QString&) {
             d.line.pace = true;
             return true;
         }}},
        {QStringLiteral("--drop"), {true, [](TDraft& d, const QString& v) { return ToRate(v, d.line.faults.drop); }}},
        {QStringLiteral("--flip"), {true, [](TDraft& d, const QString& v) { return ToRate(v, d.line.faults.flip); }}},
        {QStringLiteral("--stall"), {true, [](TDraft& d, const QString& v) { return ToRate(v, d.line.faults.stall); }}},
        {QStringLiteral("--stall-ms"), {true, [](TDraft& d, const QString& v) { return ToInt(v, 1, 60000, d.line.faults.stallMs); }}},
        {QStringLiteral("--seed"), {true, [](TDraft& d, const QString& v) {
             bool ok = false;
             d.line.faults.seed = v.toUInt(&ok);
             return ok;
         }}},
        {QStringLiteral("--help"), {false, [](TDraft& d, const QString&) {
             // Reading goes on after this, so a later bad option still sets an error beside the
             // help flag.
             d.line.help = true;
             return true;
         }}},
    };
    return options;
}

}  // namespace

// Expects the arguments without the program's name, which would be taken for an unknown option. On
// an error the loggers finished before it are still in the result, so look at error first.
TSimCommandLine ParseSimCommandLine(const QStringList& arguments) {
    TDraft draft;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        const auto option = Options().find(name);
        if (option == Options().end()) {
            draft.Fail(QStringLiteral("unknown option %1").arg(name));
            return draft.line;
        }
        QString value;
        if (option->second.takesValue) {
            if (i + 1 >= arguments.size()) {
                draft.Fail(QStringLiteral("%1 needs a value").arg(name));
                return draft.line;
            }
            // The next argument is taken whatever it looks like: "--passphrase --loop" sets the
            // phrase "--loop" and does not turn looping on.
            value = arguments[++i];
        }
        if (!option->second.handle(draft, value)) {
            // Finish, reached through --then, may already have given a more exact reason, which
            // must not be overwritten.
            if (draft.line.error.isEmpty())
                draft.Fail(QStringLiteral("%1: %2 is not a valid value").arg(name, value));
            return draft.line;
        }
    }
    // The last logger has no --then behind it and is completed here; an empty command line thus
    // yields one default logger. The return value can be dropped because a refusal is already in
    // the line's error.
    draft.Finish();
    return draft.line;
}

// Kept by hand beside the Options table: a new option, range or default has to be changed in both
// places. The 60-second period, for one, is set in TDraft and the 1500 ms in TSimCommandLine.
QString SimUsage() {
    return QStringLiteral(
        "usage: loggersim [LOGGER] [--then LOGGER]... [LINE]\n"
        "Opens a pseudo-terminal, prints its device path and answers there as the logger until\n"
        "interrupted. With several loggers the first is attached at the start; SIGUSR1 (or\n"
        "--swap-every) attaches the next, and a line \"present N MODEL\" tells which. A logger\n"
        "started from the program runs out its start delay and logs a sample each period. A logger\n"
        "is deaf while it settles after a start, stop or re-use (a jov, a pavo, an orvo up to\n"
        "firmware 4.6.1.11); a line \"missed N\" tells the bytes the loggers have not heard so far\n"
        "because the program left out that pause.\n"
        "LOGGER:\n"
        "  --model jov1|jov3|jov3a|orvo|pavo|none   the family (default jov3a); none: nothing attached\n"
        "  --serial N            serial number\n"
        "  --humidity            a temperature and humidity logger (jov, orvo)\n"
        "  --trip SAMPLES        a recorded trip (default: a new logger, Ready)\n"
        "  --period SECONDS      between samples (default 60)\n"
        "  --stopped             the trip is over (default: still logging)\n"
        "  --loop                it logs on over its oldest samples once its memory is full\n"
        "  --memory BYTES        orvo: its sample memory, whole 256-byte pages (default 32768)\n"
        "  --marker N            a marker after sample N (jov, orvo; repeatable)\n"
        "  --passphrase TEXT     protected by this pass phrase\n"
        "  --battery PERCENT     battery left (default 95)\n"
        "  --recal grace|ok|warning|expired|disabled   recalibration state (default ok; jov3a, orvo)\n"
        "  --version N, --build N, --no-build         jov firmware version and build bytes\n"
        "  --version A.B.C.D     orvo firmware version (default 4.6.2.0)\n"
        "LINE:\n"
        "  --drop RATE, --flip RATE, --stall RATE     chance per byte the logger sends (0..1) that it is\n"
        "                        lost, has a bit flipped or is held back (--stall-ms, default 400)\n"
        "  --seed N              seed of the faults (default 1)\n"
        "  --pace                bytes take their time at the rate the program set\n"
        "  --swap-every SECONDS  the next logger after this many seconds\n"
        "  --swap-after N        the second logger once the Nth request (a wake-up, command or\n"
        "                        challenge) is answered; --back-after M: the first again M requests later\n"
        "  --lose-answer N       no answer to the Nth request\n"
        "  --late-answer N       the answer to the Nth request held back (--late-ms, default 1500)\n");
}

}  // namespace kvw::sim
