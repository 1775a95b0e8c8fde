/*
 * Gives the fuzz targets one way to report a broken property, a temporary folder for inputs and
 * saved files, and two checks for data sets that readers return. Reports go through Fail, which
 * calls the installed handler or, with none set, prints and aborts. A handler may return, so code
 * after a failed check can still run, and the checks return early where a later step needs the
 * result that failed. Both data set checks work on copies, so the caller's data set stays as it
 * was loaded. Handler, folder and key are function statics, made at first use and shared by the
 * whole process.
 */
#include "FuzzSupport.h"

#include "datafiles/KV6LoadDataSetFromJSONKVXFile.h"
#include "datafiles/KV6SaveDatasetToJSONKVXFileEx.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

#include <cstdio>
#include <cstdlib>

namespace kvw::fuzz {

namespace {

TFailureHandler& Handler()
{
    static TFailureHandler handler;
    return handler;
}

// The folder is removed by its destructor at a normal exit. An abort runs no static destructors,
// so after one the folder stays on disk with the last input in it.
const QTemporaryDir& PrivateFolder()
{
    static const QTemporaryDir folder;
    // A missing folder is a fault of the machine and not of the input, so it ends the process at
    // once and does not go through Fail.
    if (!folder.isValid()) {
        std::fprintf(stderr, "fuzz: no temporary folder\n");
        std::abort();
    }
    return folder;
}

}  // namespace

// The handler stays until the next call. One that captures an object, as the replay test's
// captures its fixture, must be replaced with an empty one before that object dies.
void SetFailureHandler(TFailureHandler handler)
{
    Handler() = std::move(handler);
}

void Fail(const char* file, int line, const QString& what)
{
    if (Handler()) {
        Handler()(file, line, what);
        return;
    }
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, qPrintable(what));
    std::abort();
}

QString ScratchPath(const QString& name)
{
    return PrivateFolder().filePath(name);
}

QString WriteInputFile(const QByteArray& bytes, const QString& suffix)
{
    // The name is fixed, so Truncate matters: a short input must not keep the tail of a longer one
    // before it.
    const QString path = ScratchPath(QStringLiteral("input") + suffix);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(path));
        std::abort();
    }
    // The file closes as the function returns, which flushes its buffer before the caller can open
    // the path.
    return path;
}

QByteArray DataFileKey()
{
    static const QByteArray key = PadDigestKeyTo32(GetDefaultDigestKeyText().trimmed());
    return key;
}

void ExpectKVXSaveLoadStable(const TKV6LoggerDataSet& loaded, const char* reader)
{
    const QString source = QString::fromLatin1(reader);
    TKV6LoggerDataSet first = loaded;
    QByteArray firstText;
    TKV6InterfaceResult result = BuildJSONKVXText(first, DataFileKey(), firstText, false);
    KVW_FUZZ_EXPECT(result == KV6Result::OK, source + QStringLiteral(": what loaded does not save: %1").arg(result));
    if (result != KV6Result::OK)
        return;

    const QString path = ScratchPath(QStringLiteral("resaved.kvx"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(firstText) != firstText.size()) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(path));
        std::abort();
    }
    // The loader opens the file by name, so the buffered bytes must be on disk first.
    file.close();
    TKV6LoggerDataSet reread;
    QString resultText;
    LoadDataSetFromJSONKVXFile(path, DataFileKey(), false, resultText, result, reread, {});
    KVW_FUZZ_EXPECT(result == KV6Result::OK,
                    source + QStringLiteral(": its saved text does not load: %1 %2").arg(result).arg(resultText));
    if (result != KV6Result::OK)
        return;
    reread.DataFileID = first.DataFileID;  // where the data set lives, never read from the file
    // Counts are compared before the texts so that lost samples are reported by channel. Channels
    // are numbered from 1 in the message.
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const std::size_t before = first.Channels[channel].Samples.size();
        const std::size_t after = reread.Channels[channel].Samples.size();
        KVW_FUZZ_EXPECT(before == after, source + QStringLiteral(": channel %1 had %2 samples, reads back %3")
                                                      .arg(channel + 1)
                                                      .arg(before)
                                                      .arg(after));
    }
    QByteArray secondText;
    result = BuildJSONKVXText(reread, DataFileKey(), secondText, false);
    KVW_FUZZ_EXPECT(result == KV6Result::OK, source + QStringLiteral(": the reread does not save: %1").arg(result));
    if (secondText == firstText)
        return;
    // With both ends given, mismatch stops at the end of the shorter text. If the second text is
    // the first 90 bytes of a 100-byte one, the position is 90.
    const qsizetype at = std::mismatch(firstText.begin(), firstText.end(), secondText.begin(), secondText.end()).first -
                         firstText.begin();
    // Shows up to 80 bytes from 30 before the difference: position 100 shows bytes 70 to 149,
    // position 10 starts at byte 0.
    const auto around = [at](const QByteArray& text) { return QString::fromUtf8(text.mid(std::max<qsizetype>(0, at - 30), 80)); };
    Fail(__FILE__, __LINE__,
         source + QStringLiteral(": saving what was reread changes the file at byte %1: %2 becomes %3")
                      .arg(at)
                      .arg(around(firstText), around(secondText)));
}

void ExpectOpenedTripSound(const TKV6LoggerDataSet& loaded, const char* reader)
{
    const QString source = QString::fromLatin1(reader);
    TKV6LoggerDataSet d = loaded;
    // A data set refused for its times is a proper outcome, not a broken property, so nothing more
    // is checked.
    if (!TripTimesFault(d).isEmpty())
        return;
    MarkNonNumericSamplesMissing(d);
    FitSamplesLoggedToSamples(d);
    KVW_FUZZ_EXPECT(d.SamplesLogged >= 0 && d.SamplesLogged <= HeldSampleCount(d),
                    source + QStringLiteral(": %1 samples counted, %2 held").arg(d.SamplesLogged).arg(HeldSampleCount(d)));
    for (const TKV6LoggerChannel& channel : d.Channels) {
        // A channel without samples passes; one that has some must reach the trip's count.
        KVW_FUZZ_EXPECT(channel.Samples.empty() || channel.Samples.size() >= static_cast<std::size_t>(d.SamplesLogged),
                        source + QStringLiteral(": a channel holds fewer samples than the trip counts"));
        // This runs after the marking of missing samples, so the value that marks one must itself
        // be finite.
        KVW_FUZZ_EXPECT(std::all_of(channel.Samples.begin(), channel.Samples.end(),
                                    [](double v) { return std::isfinite(v); }),
                        source + QStringLiteral(": a sample that is not a number is left"));
    }
    // Markers come last because their upper limit is the sample count settled above.
    NormaliseDataSetMarkers(d);
    KVW_FUZZ_EXPECT(d.StartSample <= d.EndSample && d.EndSample <= d.SamplesLogged,
                    source + QStringLiteral(": markers %1..%2 outside the trip").arg(d.StartSample).arg(d.EndSample));
    // Texts that convert dates and periods to integers: the sanitizers watch the conversions.
    (void)DayOfTripText(d.LastSampleTime() - d.FirstSampleTime());
    (void)SampleRateText(d.SamplePeriod);
    (void)DurationHoursText(d.SampleRangeDuration(1, d.SamplesLogged));
}

}  // namespace kvw::fuzz
