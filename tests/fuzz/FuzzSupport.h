#pragma once

// What every fuzz target shares: reporting a broken property, handing the input to readers that
// take a file name, and the checks of data sets the data-file readers give.
//
// A target is an LLVMFuzzerTestOneInput function. Built with libFuzzer (KVW_FUZZ), a broken
// property prints its text and aborts, so the fuzzer keeps the input; linked into the replay test,
// it fails that test with the input's name and goes on with the next input.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kvw {
class TKV6LoggerDataSet;
}

namespace kvw::fuzz {

using TFailureHandler = std::function<void(const char* file, int line, const QString& what)>;
// Empty restores the default: print and abort.
void SetFailureHandler(TFailureHandler handler);
void Fail(const char* file, int line, const QString& what);

#define KVW_FUZZ_EXPECT(condition, what)                                   \
    do {                                                                   \
        if (!(condition))                                                  \
            ::kvw::fuzz::Fail(__FILE__, __LINE__, QStringLiteral("") + (what)); \
    } while (false)

inline QByteArray InputBytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A file in a folder private to this process holding the bytes; the same path for the same
// suffix, so each input replaces the last.
QString WriteInputFile(const QByteArray& bytes, const QString& suffix);
// A further path in that folder, for what a target saves.
QString ScratchPath(const QString& name);

// The default key of data files, as the load and save dispatchers pass it.
QByteArray DataFileKey();

// A data set a reader gave is saved as JSON, read back and saved again: the reread must succeed
// and the second text must equal the first, and the channels must keep their sample counts.
void ExpectKVXSaveLoadStable(const TKV6LoggerDataSet& loaded, const char* reader);

// What opening a data set in a window makes of it: refused for times that are not numbers, else its
// samples all numbers or missing, its count within the samples held, its markers within the count,
// and its times and rates texts without an integer conversion that does not fit.
void ExpectOpenedTripSound(const TKV6LoggerDataSet& loaded, const char* reader);

}  // namespace kvw::fuzz
