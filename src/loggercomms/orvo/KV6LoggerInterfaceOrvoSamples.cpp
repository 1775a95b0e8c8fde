/*
 * Starts and polls conversions, writes configuration fields from the memory image, and reads the
 * logger's sample ring into decoded_. The sample read takes the logger's pointers before and after
 * loading, and a decoder pulls its bytes through RingByte, which fetches pages on demand into
 * ring_. If the pointers moved meanwhile, ReReadRegion patches the bytes concerned before the trip
 * is decoded and cut back to what its header covers. Mode, sensor configuration, scaling and
 * sample count come from the image and sensor tables, so the kernel read has to come first. Errors
 * travel as the engine's result, which is why steps test Failed() before going on.
 */
#include "loggercomms/orvo/KV6LoggerInterfaceOrvoEngine.h"
#include "loggercomms/orvo/KV6LoggerInterfaceOrvoLogEncodingTable.h"

#include "foundation/FormattingUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "loggermodel/KV6LoggerDeclarations.h"

#include <algorithm>

namespace kvw {

namespace {

// Number of the ring's last 256-byte page, so the ring's size is this value plus one, times 256.
constexpr int kLastPageRAM = 0x6A;
constexpr int kSamplesLoggedRAM = 0x70;
constexpr int kFillPositionRAM = 0x63;
constexpr int kMaxIndivisibleRead = 256;  // what one answer can carry

}  // namespace

// ---- conversions --------------------------------------------------------------------------------

void TKV6OrvoLoggerEngine::RequestConversion(int kind) {
    // The start command carries no kind, so one command has to serve both channels of a dual mode.
    // A request that is held back leaves the result cleared.
    ClearResult();
    const int mode = int(ConfigValue(OrvoConfig::LoggingMode, 1));
    bool send = true;
    if (mode == 1 || mode == 2 || mode == 4) {
        // In a single-channel mode a request for a kind that is not logged sends nothing.
        send = (mode == 1 && kind == 1) || (mode == 2 && kind == 2) || (mode == 4 && kind == 3);
    } else if (mode == 3 || mode == 5) {
        // Times are in days, hence the factor 86400. In mode 3, kind 1 sends, and kind 2 asked 0.3
        // s later relies on that same conversion; after a full second it would send its own.
        const bool recent = ConversionRequestUTC != 0 && (UTCNow() - ConversionRequestUTC) * 86400.0 < 1.0;
        send = kind == 1 || !recent;
    } else {
        // An unknown mode is traced but the command still goes out, since send stays true.
        Trace(OrvoDebug::Commands, TOrvoLineKind::Plain, QStringLiteral("RequestConversion"),
              QStringLiteral("Convert request (unknown logging mode)"));
    }
    if (!send)
        return;
    SendOrvoCommandRetried(QStringLiteral("RequestConversion"), OrvoCommand::StartConversion);
    CountOperation(OrvoCommand::StartConversion);
    // The time is kept after a success alone, so a failed request does not hold back the next one.
    if (!Failed())
        ConversionRequestUTC = UTCNow();
}

// The outcome is delivered as the result code itself, and a kind outside 1 to 3 is refused before
// the logger is woken.
void TKV6OrvoLoggerEngine::ReadConversionStatus(int kind) {
    if (kind < 1 || kind > 3) {
        SetOrvoResult(KV6Result::InvalidChannelIndex);
        return;
    }
    WakeupOrvoLoggerAndParseStatus(QStringLiteral("ReadConversionStatus (%1)").arg(kind));
    if (Failed())
        return;
    const std::uint32_t flags = RAMValue(kOrvoStatusFlagsRAM, 2);
    // In progress is tested first and wins when both bits are set: 8080h reports a conversion
    // still running.
    if (flags & 0x8000)
        SetOrvoResult(KV6Result::ConversionInProgress);
    else if (flags & 0x0080)
        SetOrvoResult(KV6Result::ConversionCompleted);
    else
        SetOrvoResult(KV6Result::ConversionUnavailable);
}

// The exchange is the same for each kind; the number serves only to label the call.
void TKV6OrvoLoggerEngine::ReadConversionResult(int kind) {
    WakeupOrvoLoggerAndParseStatus(QStringLiteral("ReadConversionResult (%1)").arg(kind));
}

// ---- field writes -------------------------------------------------------------------------------

void TKV6OrvoLoggerEngine::WriteControlFlags() {
    // After the flags, the unit bytes of channels 1 and 3 are brought into line with flag bit 0: 2
    // when it is set, 1 when it is clear. Channel 2 is left alone.
    WriteConfigField(QStringLiteral("WriteControlFlags"), OrvoConfig::ControlFlags, 2);
    const std::uint8_t units = (ConfigValue(OrvoConfig::ControlFlags, 2) & 0x0001) ? 2 : 1;
    const int configuration = int(ConfigValue(OrvoConfig::SensorConfiguration, 1));
    for (int channel : {1, 3}) {
        // Failed() is tested ahead of channel 1 too, so a failed flags write changes no unit byte.
        // Channel 3 is handled for sensor configuration 2 alone.
        if (Failed() || (channel == 3 && configuration != 2))
            return;
        // The unit is byte 1 of the 11-byte channel record: 318 + 11 + 1 = 330 for channel 1 and
        // 352 for channel 3.
        const int offset = OrvoConfig::ChannelRecords + 11 * channel + 1;
        if (ConfigValue(offset, 1) == units)
            continue;
        // WriteConfigField is given no value, so the image must hold the new byte before the call.
        PutConfigValue(offset, 1, units);
        WriteConfigField(channel == 1 ? QStringLiteral("WriteControlFlags - Ch1 User Units: %1").arg(units)
                                      : QStringLiteral("WriteControlFlags - Ch3 User Units: %1)").arg(units),
                         offset, 1);
    }
}

// Checks the mode already in the image against the sensors before anything is sent. Configuration
// 1 refuses modes 4 and 5, configuration 2 refuses modes 2 and 3, and mode 1 passes with each. A
// refusal leaves the image as it is.
void TKV6OrvoLoggerEngine::WriteLoggingMode() {
    const int mode = int(ConfigValue(OrvoConfig::LoggingMode, 1));
    const int configuration = int(ConfigValue(OrvoConfig::SensorConfiguration, 1));
    const bool noHumidity = configuration == 0 || configuration == 2;
    const char* refusal = nullptr;
    if (mode == 2 && noHumidity)
        refusal = "WriteLoggingMode (humidity not supported)";
    else if (mode == 3 && noHumidity)
        refusal = "WriteLoggingMode (temperature and humidity not supported)";
    else if (mode == 4 && configuration < 2)
        refusal = "WriteLoggingMode (probe temperature not supported)";
    else if (mode == 5 && configuration < 2)
        refusal = "WriteLoggingMode (dual temperature not supported)";
    if (refusal) {
        SetOrvoExtendedResult(OrvoResult::LoggingModeNotSupported, QLatin1String(refusal));
        return;
    }
    WriteConfigField(QStringLiteral("WriteLoggingMode (%1)").arg(LoggingModeDescription(std::uint8_t(mode))),
                     OrvoConfig::LoggingMode, 1);
}

// The first byte is the length and goes out with the text: length 5 writes 6 bytes, length 0 just
// the length byte. The longest, 255, writes 256 bytes and ends at offset 292, right before the
// state flags.
void TKV6OrvoLoggerEngine::WriteUserData() {
    const int length = int(ConfigValue(OrvoConfig::UserData, 1));
    WriteConfigField(QStringLiteral("WriteUserData"), OrvoConfig::UserData, length + 1);
}

void TKV6OrvoLoggerEngine::WriteChannelParameters() {
    // Indexed by logging mode: mode 3 logs channels 1 and 2, mode 5 channels 1 and 3. Entry 0 is a
    // filler, as the range check below keeps mode 0 out.
    static const std::vector<int> kChannelsByMode[] = {{}, {1}, {2}, {1, 2}, {3}, {1, 3}};
    const int mode = int(ConfigValue(OrvoConfig::LoggingMode, 1));
    if (mode < 1 || mode > 5) {
        ClearResult();
        return;
    }
    for (int channel : kChannelsByMode[mode]) {
        // Each channel has 9 bytes: lower limit at +0, upper limit at +3, then one byte each at
        // +6, +7 and +8. Channel 1 starts at 472 + 9 = 481. Every field is a write of its own, so
        // a failure stops the rest but leaves the earlier ones in the logger.
        const int limits = OrvoConfig::ChannelLimits + 9 * channel;
        const TFormatSettings invariant = InvariantFormatSettings();
        WriteConfigField(SafeFormatFS(QStringLiteral("WriteUpperLimit [%d]: %1.2f"), {channel, GetUpperLimit(channel)},
                                      invariant),
                         limits + 3, 3);
        if (!Failed())
            WriteConfigField(SafeFormatFS(QStringLiteral("WriteLowerLimit [%d]: %1.2f"),
                                          {channel, GetLowerLimit(channel)}, invariant),
                             limits, 3);
        if (!Failed())
            WriteConfigField(QStringLiteral("WriteAlarmDelay [%1]: %2").arg(channel).arg(ConfigValue(limits + 6, 1)),
                             limits + 6, 1);
        if (!Failed())
            WriteConfigField(QStringLiteral("WriteSREDelay [%1]: %2").arg(channel).arg(ConfigValue(limits + 7, 1)),
                             limits + 7, 1);
        if (!Failed())
            WriteConfigField(QStringLiteral("WriteSRELimit [%1]: %2").arg(channel).arg(ConfigValue(limits + 8, 1)),
                             limits + 8, 1);
        if (Failed())
            return;
    }
}

// ---- sample read --------------------------------------------------------------------------------

TOrvoDecodeSettings TKV6OrvoLoggerEngine::DecodeSettings() const {
    TOrvoDecodeSettings settings;
    // Capped to the ring image, so that a position up to lastPosition is a valid index into ring_.
    settings.lastPosition = std::min(int(ConfigValue(OrvoConfig::MemorySizeLess1, 3)), kOrvoRingImageSize - 1);
    settings.loggingMode = std::uint8_t(ConfigValue(OrvoConfig::LoggingMode, 1));
    settings.sensorConfiguration = std::uint8_t(ConfigValue(OrvoConfig::SensorConfiguration, 1));
    for (int k = 1; k <= kOrvoPhysicalChannels; ++k)
        if (sensorTables_[std::size_t(k)].present)
            settings.channels[std::size_t(k)] = sensorTables_[std::size_t(k)].scaling;
    return settings;
}

// Serves the decoders one byte, loading its page on first use; false tells the decoder to stop,
// with the reason in the result. Position 700 lies in page 2, which starts at 512.
bool TKV6OrvoLoggerEngine::RingByte(int position, std::uint8_t& value) {
    const std::size_t page = std::size_t(position / kRingPage);
    if (!pageLoaded_[page]) {
        const int start = int(page) * kRingPage;
        const int lastPosition = DecodeSettings().lastPosition;
        // The last page may be short: with lastPosition 1000, page 3 starts at 768 and 233 bytes
        // are read.
        const int count = std::min(kRingPage, lastPosition + 1 - start);
        const TTiedBlockRead tied = ReadBlockTiedToLogger(
            std::span(ring_).subspan(std::size_t(start), std::size_t(count)),
            [&](std::span<std::uint8_t> into) {
                ReadOrvoEEROMBlock(QStringLiteral("ReadOrvoLoggedData"), std::uint32_t(start), count, into);
                return !Failed();
            },
            blockTie_);
        // A failed read keeps its own error; one that worked but could not be tied to the logger
        // is reported as aborted.
        if (Failed())
            return false;
        if (tied != TTiedBlockRead::Tied) {
            SetOrvoExtendedResult(KV6Result::Aborted, QStringLiteral("Aborted"));
            return false;
        }
        pageLoaded_[page] = true;
        bytesLoaded_ += kRingPage;
        bool abort = false;
        if (progress_)
            progress_(progressArgument_, 1, bytesLoaded_, expectedTotal_, abort);
        if (abort) {
            SetOrvoExtendedResult(KV6Result::Aborted, QStringLiteral("Aborted"));
            return false;
        }
    }
    value = ring_[std::size_t(position)];
    return true;
}

// Replaces the part of ring_ the logger may have written during the read, from the first head to a
// margin past the end pointer. Pages not loaded yet stay unmarked, so RingByte still fetches them
// whole.
void TKV6OrvoLoggerEngine::ReReadRegion(const TOrvoStorageInfo& start, const TOrvoStorageInfo& end,
                                        int lastPosition, int channels) {
    const int size = lastPosition + 1;
    const int ringSize = (RAMByte(kLastPageRAM) + 1) * kRingPage;
    const int first = start.head;
    // With start.head 1000 and end.head 1010 in an unwrapped ring, last is 1026 and length 27. In
    // a wrapped one with two channels, last is the tail plus 30. The double modulo keeps the
    // position within 0 to size - 1.
    const int last = ((end.Overwriting() ? end.tail + 6 * channels + 18 : end.head + 16) % size + size) % size;
    const int length = last >= first ? last - first + 1 : last + ringSize - first + 1;
    if (length > kReReadLimit) {
        SetOrvoExtendedResult(KV6Result::DataFormatError,
                              QStringLiteral("Re-read buffer overrun (%1 vs %2)").arg(length).arg(kReReadLimit));
        return;
    }
    // One answer carries at most 256 bytes, and none reads on past the ring's last byte into its
    // first: a longer region, or one that wraps, goes in indivisible pieces.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    for (int done = 0, count = 0; done < length && !Failed(); done += count) {
        const int from = (first + done) % size;
        // With 300 bytes from position 32668 in a ring of 32768, the first piece is the 100 bytes
        // up to the ring's end and the second the 200 from position 0.
        count = std::min({kMaxIndivisibleRead, length - done, size - from});
        ReadOrvoEEROMBlockIndivisible(QStringLiteral("ReadOrvoLoggedData/ReRead"), std::uint32_t(from), count,
                                      std::span(bytes).subspan(std::size_t(done), std::size_t(count)));
    }
    if (Failed()) {
        SetOrvoExtendedResult(KV6Result::DataFormatError,
                              QStringLiteral("Error re-reading memory at end of read (%1)").arg(GetResultText()));
        return;
    }
    // Copied once all pieces have arrived, so a failed re-read leaves ring_ untouched.
    for (int i = 0; i < length; ++i)
        ring_[std::size_t((first + i) % size)] = bytes[std::size_t(i)];
}

// Trims each channel to the same count. A marker at sample number count stays and one at count + 1
// goes; channels already shorter are not padded.
void TKV6OrvoLoggerEngine::KeepFirstSamples(int count) {
    for (TDynamicArrayOfDouble& samples : decoded_.samples)
        if (int(samples.size()) > count)
            samples.resize(std::size_t(count));
    TMarkerList& markers = decoded_.markers;
    markers.erase(std::remove_if(markers.begin(), markers.end(),
                                 [count](const TMarkerEntry& m) { return m.SampleNumber > count; }),
                  markers.end());
}

// Searches from the newest sample back and returns a count, so a match at index 41 gives 42. The
// modulo covers a marker in the ring's last byte, where the fill position has gone round to 0.
int TKV6OrvoLoggerEngine::SamplesUpToHeaderFill(const TOrvoSampleDecoder& decoder, int lastPosition) const {
    const int fill = int(RAMValue(kFillPositionRAM, 2));
    const std::vector<int>& ends = decoder.SampleEnds;
    for (int i = int(ends.size()) - 1; i >= 0; --i) {
        const int end = ends[std::size_t(i)];
        // The end byte stood where the fill position points, after the sample or after its marker.
        if (end == fill || ((end + 1) % (lastPosition + 1) == fill && ring_[std::size_t(end)] == kOrvoLogMarker))
            return i + 1;
    }
    return -1;
}

void TKV6OrvoLoggerEngine::ReadOrvoLoggedData(const TOrvoReadProgressProc& progress, void* argument,
                                              int& bytesExamined, const QString& dumpFileName, bool dump) {
    bytesExamined = 0;
    decoded_.Clear();
    // Clears done as well, which stays false until the decoded trip has passed its checks.
    sampleRead_ = {};
    ring_.assign(kOrvoRingImageSize, 0);
    pageLoaded_.assign(kOrvoRingImageSize / kRingPage, false);
    bytesLoaded_ = 0;
    progress_ = progress;
    progressArgument_ = argument;
    const TOrvoDecodeSettings settings = DecodeSettings();
    const int channels = std::max(1, OrvoLoggedChannelCount(settings.loggingMode));
    expectedTotal_ = int(RAMValue(kSamplesLoggedRAM, 3)) * (settings.loggingMode == 3 ? 2 : 1);

    // Taken before any page is loaded, so that comparing with the second reading shows whether the
    // logger wrote in between.
    const TOrvoStorageInfo start = ReadStorageInfo();
    if (Failed()) {
        SetOrvoExtendedResult(KV6Result::DataFormatError,
                              QStringLiteral("Error reading pointer information at start of read (%1)")
                                  .arg(ResultTextValue()));
        return;
    }
    if (!start.DataRecorded()) {
        SetOrvoExtendedResult(KV6Result::DataFormatError, QStringLiteral("No data recorded (S0R flag not set)"));
        return;
    }
    // Each walk gets a fresh decoder, but all share ring_ through RingByte, so walking again does
    // not reload pages already held.
    auto makeDecoder = [&] {
        return TOrvoSampleDecoder(settings, [this](int position, std::uint8_t& value) { return RingByte(position, value); });
    };
    TOrvoSampleDecoder decoder = makeDecoder();
    const bool overwritten = (ConfigValue(OrvoConfig::StateFlags, 1) & 0x02) != 0;
    std::uint8_t unused = 0;
    if (overwritten) {
        // One byte per page is enough to load the whole ring. The walk waits until the end
        // pointers are known.
        for (int p = 0; p <= settings.lastPosition && RingByte(p, unused); p += kRingPage) {
        }
    } else {
        decoder.NonOverwrittenWalk();
    }
    auto finish = [&](TOrvoSampleDecoder& used) {
        bytesExamined += used.BytesExamined;
        // A decoder also stops when RingByte fails, so the communication error is kept in
        // preference to the decoder's own.
        if (!Failed() && used.Result != KV6Result::OK)
            SetOrvoExtendedResult(used.Result, used.Text);
        return !Failed();
    };
    if (!finish(decoder))
        return;
    const TOrvoStorageInfo end = ReadStorageInfo();
    if (Failed()) {
        SetOrvoExtendedResult(KV6Result::DataFormatError,
                              QStringLiteral("Error reading pointer information at end of read (%1)")
                                  .arg(ResultTextValue()));
        return;
    }
    // Dumped ahead of any re-read, so the text shows the pages as first loaded.
    if (dump) {
        DumpOrvoEncodedData(dumpFileName, start, end);
        if (Failed())
            return;
    }
    // Moved pointers mean the logger wrote while the pages came in, so ring_ may hold old bytes
    // from the first head on.
    if (start.head != end.head || start.tail != end.tail) {
        if (!start.Overwriting() && !end.Overwriting()) {
            decoder = makeDecoder();
            decoder.NonOverwrittenWalk();
            if (!finish(decoder))
                return;
        }
        ReReadRegion(start, end, settings.lastPosition, channels);
        if (Failed())
            return;
    }
    // Also taken when the ring wrapped during the read; the new decoder then replaces the linear
    // walk.
    if (end.Overwriting() || (overwritten && start.head == end.head && start.tail == end.tail)) {
        decoder = makeDecoder();
        decoder.OverwrittenWalk();
        if (!finish(decoder))
            return;
    }
    // BytesExamined keeps counting and finish has already added the walk: if it goes from 5000 to
    // 9800, just 4800 are added.
    const int before = decoder.BytesExamined;
    decoder.Decode(decoded_);
    bytesExamined += decoder.BytesExamined - before;
    if (!Failed() && decoder.Result != KV6Result::OK)
        SetOrvoExtendedResult(decoder.Result, decoder.Text);
    if (progress_ && !Failed()) {
        bool abort = false;
        progress_(progressArgument_, 2, bytesLoaded_, expectedTotal_, abort);
    }
    if (Failed())
        return;
    for (int k = 1; k <= kOrvoPhysicalChannels; ++k) {
        const TOrvoChannelCounts& counts = decoded_.counts[std::size_t(k)];
        // A single count out of range in any channel fails the whole read.
        if (counts.underflows + counts.overflows > 0) {
            SetOrvoExtendedResult(KV6Result::InternalError, QStringLiteral("Internal error reading logged data"));
            return;
        }
    }
    // Only a ring that never wrapped has its end where the head pointer stands.
    const bool linear = !overwritten && !start.Overwriting() && !end.Overwriting();
    // headerEndFound is not listed and takes its default of true, which the search below may
    // withdraw.
    sampleRead_ = {start, end, linear ? decoder.ClosingEOSR : -1, true};
    // A logger logging on wrote samples past those its header counted when the read began; the
    // trip is kept as the header dates it, its last sample the one the header names. A ring that
    // wrapped gave up its oldest samples for them, so the header's count says nothing of where its
    // last sample lies among those read: the fill position read with it does.
    if (GetLoggerMode() != KV6LoggerMode::Logging)
        return;
    if (linear) {
        // If the header counted 1000 samples and 1003 were decoded, the last three are dropped.
        KeepFirstSamples(int(RAMValue(kSamplesLoggedRAM, 3)));
        return;
    }
    const int kept = SamplesUpToHeaderFill(decoder, settings.lastPosition);
    // Without a match nothing is trimmed, and the flag records that the header's end was not
    // found.
    if (kept < 0)
        sampleRead_.headerEndFound = false;
    else
        KeepFirstSamples(kept);
}

}  // namespace kvw
