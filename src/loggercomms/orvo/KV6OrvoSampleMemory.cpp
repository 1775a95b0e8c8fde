/*
 * Decodes logged data from a ring of bytes into samples per channel. A walk first locates the end
 * bytes that open and close the data and loads the start values; Decode then runs from one to the
 * other, adding each byte's delta to a running count per channel. The walk must therefore come
 * before Decode, and which walk applies depends on whether the logger has overwritten old data.
 * The methods share position_, running_ and a sticky failure state that stops further reads.
 * DecodeOrvoRing performs the whole sequence for a ring held in memory.
 */
#include "loggercomms/orvo/KV6OrvoSampleMemory.h"

#include "foundation/bitmasks.h"
#include "loggercomms/orvo/KV6LoggerInterfaceOrvoLogEncodingTable.h"

#include <QLocale>

#include <algorithm>

namespace kvw {

namespace {

QString Hex2(unsigned value) { return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')); }
QString Hex4(unsigned value) { return QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0')); }

QString ByteMeaning(std::uint8_t value) {
    switch (value) {
    case kOrvoLogEnd:
        return QStringLiteral("End-of-sample (not overwriting)");
    case kOrvoLogMarker:
        return QStringLiteral("Marker");
    case kOrvoLogEndOverwritten:
        return QStringLiteral("End-of-sample (overwriting)");
    default:
        return QString::number(DecodeOrvoLogByte(value));
    }
}

// Expects one of the three reserved bytes; any value other than the first two gets the overwriting
// text.
QString UnexpectedByteText(std::uint8_t value, int position) {
    const char* what = value == kOrvoLogEnd      ? "Unexpected EOSR"
                       : value == kOrvoLogMarker ? "Unexpected marker"
                                                 : "Unexpected EOSR (Overwiting)";
    return QStringLiteral("%1 (%2h) retrieving logged data at address: %3")
        .arg(QLatin1String(what), Hex2(value), Hex4(unsigned(position)));
}

}  // namespace

// Scaling yields hundredths. With scale 1 and offset 0, a raw 29815 becomes 298.15 on channel 2,
// but 25.0 on the others, where 27315 is subtracted first.
double OrvoRawToValue(int channel, std::int32_t raw, const TOrvoChannelScaling& scaling) {
    const double hundredths = raw * scaling.scale + scaling.offset;
    if (channel == 2)
        return hundredths / 100.0;
    return (hundredths - 27315.0) / 100.0;
}

// Each set bit of the mode is one logged channel: mode 4 gives 1, mode 5 gives 2.
int OrvoLoggedChannelCount(std::uint8_t loggingMode) { return BitCount8(loggingMode); }

// Maps a slot, counted from 1 within a record, to its channel number. Bit 0 of the mode means
// channel 1, bit 1 channel 2 and bit 2 channel 3, so in mode 5 slot 2 is channel 3. Returns 0 when
// the slot or mode has no channel.
int OrvoSlotChannel(std::uint8_t loggingMode, int slot) {
    switch (loggingMode) {
    case 1:
        return slot == 1 ? 1 : 0;
    case 2:
        return slot == 1 ? 2 : 0;
    case 3:
        return slot == 1 ? 1 : (slot == 2 ? 2 : 0);
    case 4:
        return slot == 1 ? 3 : 0;
    case 5:
        return slot == 1 ? 1 : (slot == 2 ? 3 : 0);
    default:
        return 0;
    }
}

// At least one slot is assumed even for mode 0, so the vectors are never empty. They are sized
// from n_, which must stay declared before them because members are initialised in declaration
// order.
TOrvoSampleDecoder::TOrvoSampleDecoder(const TOrvoDecodeSettings& settings, TOrvoRingByteSource source)
    : settings_(settings), source_(std::move(source)), n_(std::max(1, OrvoLoggedChannelCount(settings.loggingMode))),
      rsv_(std::size_t(n_)), tsv_(std::size_t(n_)), running_(std::size_t(n_)) {}

// Keeps the first failure; later ones do not replace its text.
void TOrvoSampleDecoder::Fail(const QString& text) {
    if (Result != KV6Result::OK)
        return;
    Result = KV6Result::DataFormatError;
    Text = text;
    Aborted = true;
}

// The second modulo handles negative positions, for which % gives a negative remainder. In a ring
// of 100 bytes, -3 becomes 97 and 100 becomes 0.
int TOrvoSampleDecoder::Wrap(int position) const {
    const int size = settings_.lastPosition + 1;
    return ((position % size) + size) % size;
}

// All reads of the ring pass through here, so the bounds, the abort state and BytesExamined are
// handled in one place.
bool TOrvoSampleDecoder::ReadAt(int position, std::uint8_t& value) {
    if (Aborted)
        return false;
    if (position < 0) {
        Fail(QStringLiteral("Attempt to read before start of logged data memory image (%1h)").arg(Hex4(unsigned(position))));
        return false;
    }
    if (position >= kOrvoRingImageSize) {
        Fail(QStringLiteral("Attempt to read past end of logged data memory image (%1h)").arg(Hex4(unsigned(position))));
        return false;
    }
    if (position > settings_.lastPosition) {
        Fail(QStringLiteral("Attempt to read past end of NV image (%1h)").arg(Hex4(unsigned(position))));
        return false;
    }
    // A source that returns false stops the decoder without setting Result or Text, so Result
    // alone does not show that decoding was cut short.
    if (!source_(position, value)) {
        Aborted = true;
        return false;
    }
    ++BytesExamined;
    return true;
}

// The position advances after a successful read and stays put on failure.
bool TOrvoSampleDecoder::ReadNext(std::uint8_t& value) {
    if (!ReadAt(position_, value))
        return false;
    position_ = Wrap(position_ + 1);
    return true;
}

// Needs OpeningEOSR. Going back from it lie one flag byte, 2n + 1 bytes not used here, and 4n
// bytes of start values. With two slots and the end byte at 14, reading starts at 0: bytes 0-3
// fill rsv_ and 4-7 fill tsv_, low byte first. This moves position_, so callers must set it again
// before searching.
bool TOrvoSampleDecoder::RetrieveStartValues() {
    position_ = Wrap(OpeningEOSR - 1 - (2 * n_ + 1) - 4 * n_);
    for (auto* values : {&rsv_, &tsv_})
        for (int i = 0; i < n_; ++i) {
            std::uint8_t low = 0, high = 0;
            if (!ReadNext(low) || !ReadNext(high))
                return false;
            (*values)[std::size_t(i)] = low | (high << 8);
        }
    return true;
}

// The two stored copies of the start values must agree for every slot; the first difference fails
// the decode.
bool TOrvoSampleDecoder::CheckStartValues(const char* walk) {
    for (int i = 0; i < n_; ++i)
        if (rsv_[std::size_t(i)] != tsv_[std::size_t(i)]) {
            Fail(QStringLiteral("%1 retrieved start values check failed: RSV [%2] = %3, TSV = %4")
                     .arg(QLatin1String(walk))
                     .arg(i)
                     .arg(Hex4(unsigned(rsv_[std::size_t(i)])), Hex4(unsigned(tsv_[std::size_t(i)]))));
            return false;
        }
    return true;
}

// Searches from the current position for `first` (or `second`); the position stays on the find.
bool TOrvoSampleDecoder::SearchForward(std::uint8_t first, std::uint8_t second, bool failOnSecond) {
    for (int searched = 0;; ++searched) {
        // One full turn takes lastPosition + 1 steps, so going past this limit means that neither
        // byte is in the ring. Without it the search would circle forever.
        if (searched > settings_.lastPosition + 100) {
            Fail(QStringLiteral("Excessive loops searching for EOSR at address [%1h]").arg(Hex4(unsigned(position_))));
            return false;
        }
        std::uint8_t value = 0;
        if (!ReadAt(position_, value))
            return false;
        if (value == first)
            return true;
        // The caller chooses whether the second byte is another acceptable find or proof that the
        // data is of the wrong kind.
        if (value == second) {
            if (!failOnSecond)
                return true;
            Fail(QStringLiteral("Overwriting EOSR found at [%1h]: %2h").arg(Hex4(unsigned(position_)), Hex2(value)));
            return false;
        }
        position_ = Wrap(position_ + 1);
    }
}

// Moves towards lower positions until either kind of end byte is found, wrapping at 0, with the
// same step limit as SearchForward.
bool TOrvoSampleDecoder::SearchBackward() {
    for (int searched = 0;; ++searched) {
        if (searched > settings_.lastPosition + 100) {
            Fail(QStringLiteral("Excessive loops searching for EOSR at address [%1h]").arg(Hex4(unsigned(position_))));
            return false;
        }
        std::uint8_t value = 0;
        if (!ReadAt(position_, value))
            return false;
        if (value == kOrvoLogEnd || value == kOrvoLogEndOverwritten)
            return true;
        position_ = Wrap(position_ - 1);
    }
}

// Handles a ring that has not wrapped, where the opening lies at fixed places. With two slots the
// marker is at 13, the opening end byte at 14 and the first record at 15 and 16.
void TOrvoSampleDecoder::NonOverwrittenWalk() {
    position_ = 6 * n_ + 1;
    std::uint8_t value = 0;
    if (!ReadNext(value))
        return;
    if (value != kOrvoLogMarker)
        return Fail(QStringLiteral("Invalid QSF byte value: %1h at %2h").arg(Hex2(value), Hex4(unsigned(6 * n_ + 1))));
    const int eosrPosition = position_;
    if (!ReadNext(value))
        return;
    if (value != kOrvoLogEnd)
        return Fail(QStringLiteral("Invalid EOSR1 byte value: %1h at %2h").arg(Hex2(value), Hex4(unsigned(eosrPosition))));
    OpeningEOSR = eosrPosition;
    // The first record must be all zero bytes, one per slot.
    for (int slot = 1; slot <= n_; ++slot) {
        if (!ReadNext(value))
            return;
        if (value != 0)
            return Fail(QStringLiteral("Initial Delta %1 from [%2h]: %3h (%4) was not the expected value of zero")
                            .arg(slot)
                            .arg(Hex4(unsigned(OpeningEOSR + 1)), Hex2(value), ByteMeaning(value)));
    }
    if (!RetrieveStartValues() || !CheckStartValues("Non-overwriting"))
        return;
    running_ = rsv_;
    // Searching starts after the opening end byte, which would otherwise be found at once as the
    // closing one.
    position_ = Wrap(OpeningEOSR + 1);
    if (SearchForward(kOrvoLogEnd, kOrvoLogEndOverwritten, true))
        ClosingEOSR = position_;
}

// Handles a ring whose oldest data has been overwritten, so the end bytes can be anywhere and must
// be searched for. The span is the width of the window examined around them: 18 bytes for two
// slots and two sensors.
void TOrvoSampleDecoder::OverwrittenWalk() {
    const int sensors = (settings_.sensorConfiguration == 1 || settings_.sensorConfiguration == 2) ? 2 : 1;
    const int span = 2 * n_ + 5 * sensors + 4;
    position_ = 0;
    if (!SearchForward(kOrvoLogEndOverwritten, kOrvoLogEndOverwritten, false))
        return;
    // The byte found from position 0 may be the later of two neighbouring end bytes. Stepping back
    // by the span and searching forward finds the earlier one: a find at 100 with span 18 resumes
    // at 82.
    position_ = Wrap(position_ - span);
    if (!SearchForward(kOrvoLogEndOverwritten, kOrvoLogEnd, false))
        return;
    ClosingEOSR = position_;
    // Searching backward from the far side of the window gives the last end byte in it as the
    // opening. If the window holds no other, the search comes back to the closing byte itself.
    position_ = Wrap(ClosingEOSR + span);
    if (!SearchBackward())
        return;
    OpeningEOSR = position_;
    if (!RetrieveStartValues())
        return;
    std::uint8_t flag = 0;
    if (!ReadAt(Wrap(OpeningEOSR - 1), flag))
        return;
    // With a marker before the opening end byte, both copies must match. Otherwise they may
    // differ, and counting starts from tsv_.
    if (flag == kOrvoLogMarker) {
        if (!CheckStartValues("Overwriting"))
            return;
        running_ = rsv_;
    } else {
        running_ = tsv_;
    }
}

// Stores the current count of a slot as a scaled value, limited to the channel's saturation range,
// and tallies how often a limit was reached.
void TOrvoSampleDecoder::StoreValue(int slot, TOrvoDecodedSamples& out) {
    const int channel = OrvoSlotChannel(settings_.loggingMode, slot);
    if (channel == 0)
        return;
    const TOrvoChannelScaling& scaling = settings_.channels[std::size_t(channel)];
    TOrvoChannelCounts& counts = out.counts[std::size_t(channel)];
    // A reference, so the limiting below also changes the base to which the next delta is added.
    std::int32_t& count = running_[std::size_t(slot - 1)];
    const std::int32_t lo = scaling.minSaturation;
    const std::int32_t hi = scaling.maxSaturation;
    std::int32_t value = count;
    // Tested before the plain minimum, which would also match. With a maximum of 1000, a count of
    // 1000 up to 1000 plus the margin is stored as 1000 and keeps its own value; beyond that it is
    // an overflow and the count is pulled back to the edge of the margin.
    if (count < lo - kOrvoSaturationMargin) {
        ++counts.underflows;
        count = lo - kOrvoSaturationMargin;
        value = lo;
    } else if (count <= lo) {
        ++counts.atMinimum;
        value = lo;
    } else if (count > hi + kOrvoSaturationMargin) {
        ++counts.overflows;
        count = hi + kOrvoSaturationMargin;
        value = hi;
    } else if (count >= hi) {
        ++counts.atMaximum;
        value = hi;
    }
    out.samples[std::size_t(channel)].push_back(OrvoRawToValue(channel, value, scaling));
}

// Does nothing unless a walk has set both end positions. Samples stored before a failure remain in
// out.
void TOrvoSampleDecoder::Decode(TOrvoDecodedSamples& out) {
    if (Aborted || OpeningEOSR < 0 || ClosingEOSR < 0)
        return;
    if (settings_.loggingMode < 1 || settings_.loggingMode > 5)
        return Fail(QStringLiteral("Invalid logging mode (%1) retrieving logged data").arg(settings_.loggingMode));
    position_ = Wrap(OpeningEOSR + 1);
    int samples = 0;
    int decoded = 0;
    std::vector<std::uint8_t> record;
    for (;;) {
        // A sample is stored only once all its channels are read.
        record.clear();
        // Stops early at the closing end byte, so the record may come out empty or short. An empty
        // one is normal when a marker directly precedes the end.
        for (int slot = 1; slot <= n_ && position_ != ClosingEOSR; ++slot) {
            if (decoded > settings_.lastPosition + 100)
                return Fail(QStringLiteral("Excess loops (%1) retrieving logged data at address: %2")
                                .arg(QLocale(QLocale::English).toString(decoded), Hex4(unsigned(position_))));
            std::uint8_t value = 0;
            if (!ReadAt(position_, value))
                return;
            // Reserved bytes are not deltas. A marker is accepted between records, so one inside a
            // record, or a second in a row, ends up here as a failure.
            if (value == kOrvoLogEnd || value == kOrvoLogMarker || value == kOrvoLogEndOverwritten)
                return Fail(UnexpectedByteText(value, position_));
            record.push_back(value);
            position_ = Wrap(position_ + 1);
            ++decoded;
        }
        if (!record.empty() && int(record.size()) < n_) {
            // The end byte cuts a record: storing its first deltas would leave the channels with
            // different sample counts. The samples before it stay.
            std::uint8_t value = 0;
            if (ReadAt(position_, value))
                Fail(UnexpectedByteText(value, position_));
            return;
        }
        for (int slot = 1; slot <= int(record.size()); ++slot) {
            running_[std::size_t(slot - 1)] += DecodeOrvoLogByte(record[std::size_t(slot - 1)]);
            StoreValue(slot, out);
        }
        // Holds the position just after the record's last byte, before any marker is skipped.
        if (!record.empty())
            SampleEnds.push_back(position_);
        if (position_ == ClosingEOSR || Aborted)
            return;
        ++samples;
        std::uint8_t value = 0;
        if (!ReadAt(position_, value))
            return;
        if (value == kOrvoLogMarker) {
            // The number is that of the sample just stored, counted from 1: a marker after the
            // third record gives 3.
            out.markers.push_back({samples, 1});
            position_ = Wrap(position_ + 1);
        }
    }
}

// Runs the walk that fits, then Decode, and returns whatever samples were decoded even when the
// result is a failure.
TOrvoDecodedSamples DecodeOrvoRing(const std::vector<std::uint8_t>& ring, const TOrvoDecodeSettings& settings,
                                   bool overwritten, TKV6InterfaceResult& result, QString& text) {
    TOrvoDecodedSamples out;
    TOrvoSampleDecoder decoder(settings, [&ring](int position, std::uint8_t& value) {
        // Positions beyond the supplied ring read as 0, so a short ring does not raise an error
        // here.
        value = std::size_t(position) < ring.size() ? ring[std::size_t(position)] : 0;
        return true;
    });
    if (overwritten)
        decoder.OverwrittenWalk();
    else
        decoder.NonOverwrittenWalk();
    // Can be called after a failed walk, because Decode returns at once when aborted.
    decoder.Decode(out);
    result = decoder.Result;
    text = decoder.Text;
    if (result == KV6Result::OK)
        for (const TOrvoChannelCounts& counts : out.counts)
            if (counts.underflows + counts.overflows > 0) {
                // Counts beyond the saturation margin turn a good result into an error, though the
                // limited samples are still returned. Values merely at a limit do not.
                result = KV6Result::InternalError;
                text = QStringLiteral("Internal error reading logged data");
            }
    return out;
}

}  // namespace kvw
