/*
 * Loads a ".kv" file in one forward pass: each step reads its block from the current file
 * position, so the steps must run in file order. One reader object carries the file, the caller's
 * result code and its message through all of them, and the first step to fail ends the load. The
 * raw blocks are kept as they were read, because the CRC is computed over them once the samples
 * are decoded. Only after the last block has been read do the checksums, the image contents and
 * the user texts go into the data set.
 */
#include "datafiles/KV6LoadDataSetFromLegacyFile.h"

#include "datafiles/KV6LegacyDataSetFill.h"
#include "foundation/CRC32.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/SafeFileOpening.h"
#include "foundation/Windows1252.h"
#include "loggercomms/jov/KV6Jov1Jov3LoggerMemoryImages.h"

#include <QFile>
#include <QFileInfo>

#include <exception>
#include <memory>

namespace kvw {

namespace {

// The marker block has a fixed size of 2 + 2 * 100 = 202 bytes, however few markers are in use.
constexpr int kMarkerBlockSize = 2 + 2 * kLegacyMaxMarkers;
constexpr int kDigestOffset = 4;  // configuration bytes 4..7: the pass-phrase digest, not covered
constexpr int kDigestSize = 4;
constexpr std::uint16_t kFirstVersion = 5;
constexpr std::uint16_t kLastVersion = 8;
constexpr TDateTime kLegacyTimeBase = 29221.0;  // 1980-01-01

std::uint16_t Word(const QByteArray& bytes, int offset)
{
    // The casts to unsigned keep a byte of 80h or more from being sign-extended over the other
    // one. Bytes 34h 12h give 1234h. The caller must make sure that offset + 1 lies inside the
    // array.
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[offset]) |
                                      static_cast<std::uint8_t>(bytes[offset + 1]) << 8);
}

std::uint32_t LongWord(const QByteArray& bytes, int offset)
{
    // The low word comes first: 78h 56h 34h 12h gives 12345678h. The high word is widened before
    // the shift, so its top bit does not land in a signed int.
    return static_cast<std::uint32_t>(Word(bytes, offset)) | static_cast<std::uint32_t>(Word(bytes, offset + 2)) << 16;
}

// A run of the register: its length is a 16-bit count, so a run of 65536 bytes adds nothing.
void AddRun(TLegacyCRC& crc, const QByteArray& bytes)
{
    CRC32Update(crc.Register, bytes.constData(), static_cast<std::size_t>(bytes.size()) % 65536u);
    // This happens for every call, even when the length passed on is 0, so a run without bytes can
    // still change the sum. That is why the CRC calculation leaves out empty sample blocks instead
    // of adding them.
    crc.ByteSum = static_cast<std::uint8_t>(crc.ByteSum + (crc.Register & 0xFF));
}

// A short string: a length byte and `length` characters; a length past the field is cut to it.
QString ShortString(const QByteArray& block, int offset, int length)
{
    // The length byte is read as unsigned, so 200 in a 16-character label is cut to 16 and does
    // not turn negative.
    const int used = std::min<int>(static_cast<std::uint8_t>(block[offset]), length);
    return FromWindows1252(block.mid(offset + 1, used));
}

// Keeps references only, so the file and the caller's two result variables must outlive it. The
// file's own position is the only cursor.
class TLegacyFileReader {
public:
    TLegacyFileReader(QFile& file, TKV6InterfaceResult& result, QString& resultText)
        : file_(file), result_(result), resultText_(resultText)
    {
    }

    bool OK() const { return result_ == KV6Result::OK; }

    // Exactly `count` bytes, or 60 "Unexpected EOF".
    bool ReadLegacyBlock(qint64 count, QByteArray& buffer)
    {
        try {
            buffer = file_.read(count);
        } catch (const std::exception& e) {
            // An exception during a read is reported here under its own code; one thrown outside a
            // read reaches the handler in LoadDataSetFromLegacyFile and gets ErrorReadingFile
            // instead.
            SetResult(KV6Result::Exception, SafeFormat("Exception reading file: %s", {QString::fromUtf8(e.what())}));
            return false;
        }
        // A read error also yields too few bytes, so it is reported with the same text as a file
        // that ends early.
        if (buffer.size() != count) {
            SetResult(KV6Result::ErrorReadingFile, QStringLiteral("Unexpected EOF"));
            return false;
        }
        // Each good read wipes the previous result. A step that refuses a value must therefore
        // return false at once, since a further read would replace its error with OK.
        SetResult(KV6Result::OK, QString());
        return true;
    }

    void SetResult(TKV6InterfaceResult code, const QString& text)
    {
        result_ = code;
        resultText_ = text;
    }

    qint64 Remaining() const { return file_.size() - file_.pos(); }

private:
    QFile& file_;
    TKV6InterfaceResult& result_;
    QString& resultText_;
};

struct TLegacyHeader {
    std::uint16_t Version = 0;
    TDateTime LoggerTime = 0;
    std::uint8_t FirmwareByte = 0;
    std::uint16_t WriterVersion = 0;
    std::uint32_t CRC = 0;
    std::uint8_t CheckByte = 0;
};

bool ReadHeader(TLegacyFileReader& reader, TLegacyHeader& header)
{
    QByteArray bytes;
    if (!reader.ReadLegacyBlock(kLegacyHeaderSize, bytes))
        return false;
    if (!bytes.startsWith(kLegacyMagic)) {
        FormatArgs args;
        // Going through unsigned char keeps each byte within two hex digits; a plain char could be
        // negative and print as a longer number.
        for (int k = 0; k < 6; ++k)
            args.emplace_back(static_cast<int>(static_cast<std::uint8_t>(bytes[k])));
        reader.SetResult(KV6Result::FileFormatError,
                         SafeFormat("Invalid file specifier (%2.2x%2.2x%2.2x%2.2x%2.2x%2.2x)", args));
        return false;
    }
    header.Version = Word(bytes, 6);
    if (header.Version < kFirstVersion || header.Version > kLastVersion) {
        reader.SetResult(KV6Result::FileFormatError,
                         SafeFormat("File version not supported (%d)", {static_cast<int>(header.Version)}));
        return false;
    }
    // The fields are packed without alignment: time at 8..11, firmware at 12, writer version at
    // 13..14, CRC at 15..18. They are put together byte by byte, so the odd offsets do no harm.
    header.LoggerTime = LongWord(bytes, 8) / kSecondsPerDay + kLegacyTimeBase;
    header.FirmwareByte = static_cast<std::uint8_t>(bytes[12]);
    header.WriterVersion = Word(bytes, 13);
    header.CRC = LongWord(bytes, 15);
    header.CheckByte = static_cast<std::uint8_t>(bytes[31]);
    return true;
}

bool ReadImages(TLegacyFileReader& reader, const TLegacyHeader& header, TLegacyFileBlocks& blocks,
                TKV6Jov1Jov3LoggerMemoryImages& images)
{
    images.SetVersionByte(header.FirmwareByte);
    images.SetBuildByte(0);
    images.SetTimeOfReading(header.LoggerTime);
    images.SetImageSource(JovImageSource::LegacyFile);
    if (!reader.ReadLegacyBlock(kJovInternalSize, blocks.Internal) ||
        !reader.ReadLegacyBlock(kJovConfigurationSize, blocks.Configuration))
        return false;
    // The two images are joined with the internal one first. The copies fit because
    // ReadLegacyBlock succeeds only with exactly the size asked for.
    TJovImageBlock block{};
    std::copy(blocks.Internal.begin(), blocks.Internal.end(), block.begin());
    std::copy(blocks.Configuration.begin(), blocks.Configuration.end(), block.begin() + kJovInternalSize);
    images.SetImagesFromBlock(block);
    // Needs the images set just above, and must come before DecodeSamples, which corrects each
    // sample through this object.
    images.PrepareCorrectionTables();
    return true;
}

bool ReadUserFields(TLegacyFileReader& reader, std::uint16_t version, TLegacyUserFields& fields)
{
    QByteArray bytes;
    if (version == kFirstVersion) {
        if (!reader.ReadLegacyBlock(kLegacyValueLength, bytes))
            return false;
        // This text has no length byte, so all 64 characters are taken. It becomes the first
        // field's value, and every label stays empty.
        fields[0].Value = FromWindows1252(bytes);
        return true;
    }
    QByteArray values;
    QByteArray reserved;
    // The reserved bytes are not used, but they must be read to bring the file position to the
    // markers.
    if (!reader.ReadLegacyBlock(kLegacyFieldCount * (kLegacyLabelLength + 1), bytes) ||
        !reader.ReadLegacyBlock(kLegacyFieldCount * (kLegacyValueLength + 1), values) ||
        !reader.ReadLegacyBlock(kLegacyReservedSize, reserved))
        return false;
    for (int k = 0; k < kLegacyFieldCount; ++k) {
        // Each slot is one length byte plus the field's full width. For k = 2 the label starts at
        // 2 * 17 = 34 and the value at 2 * 65 = 130.
        fields[static_cast<std::size_t>(k)].Label = ShortString(bytes, k * (kLegacyLabelLength + 1), kLegacyLabelLength);
        fields[static_cast<std::size_t>(k)].Value = ShortString(values, k * (kLegacyValueLength + 1), kLegacyValueLength);
    }
    return true;
}

bool ReadMarkers(TLegacyFileReader& reader, TLegacyFileBlocks& blocks, std::vector<std::uint16_t>& markers)
{
    if (!reader.ReadLegacyBlock(kMarkerBlockSize, blocks.Markers))
        return false;
    const int count = Word(blocks.Markers, 0);
    // Without this limit the loop below would read past the 202-byte block. The unused slots stay
    // in the block, because the CRC covers all of it.
    if (count > kLegacyMaxMarkers) {
        reader.SetResult(KV6Result::FileFormatError, SafeFormat("Invalid marker count (%d)", {count}));
        return false;
    }
    for (int k = 0; k < count; ++k)
        markers.push_back(Word(blocks.Markers, 2 + 2 * k));
    return true;
}

struct TSampleRunTexts {
    const char* invalidCount;
    const char* exceedsCapacity;
};
constexpr TSampleRunTexts kTemperatureTexts{"Invalid total temperature samples count (%d)",
                                            "Total temperature samples (%d) exceeds logging memory size (%d)"};
constexpr TSampleRunTexts kHumidityTexts{"Invalid total humidity samples count (%d)",
                                         "Total humidity samples (%d) exceeds logging memory size (%d)"};

bool ReadCountedSamples(TLegacyFileReader& reader, int capacity, const TSampleRunTexts& texts, QByteArray& countWord,
                        QByteArray& words)
{
    if (!reader.ReadLegacyBlock(2, countWord))
        return false;
    const int count = Word(countWord, 0);
    // The fixed limit is tested before the logger's own capacity, so a count above 32768 gets the
    // first message whatever the capacity is.
    if (count > kLegacyMaxSamples) {
        reader.SetResult(KV6Result::FileFormatError, SafeFormat(texts.invalidCount, {count}));
        return false;
    }
    if (count > capacity) {
        reader.SetResult(KV6Result::FileFormatError, SafeFormat(texts.exceedsCapacity, {count, capacity}));
        return false;
    }
    // With a count of 0 nothing is read and the words stay empty, which the CRC calculation relies
    // on to skip the run.
    return count == 0 || reader.ReadLegacyBlock(2 * static_cast<qint64>(count), words);
}

bool ReadSamples(TLegacyFileReader& reader, TLegacyFileBlocks& blocks, int capacity)
{
    // Version must already be set in the blocks. Temperature and humidity are each held to the
    // capacity on their own, not as a sum.
    if (blocks.Version >= 7)
        return ReadCountedSamples(reader, capacity, kTemperatureTexts, blocks.TemperatureCount, blocks.TemperatureWords) &&
               ReadCountedSamples(reader, capacity, kHumidityTexts, blocks.HumidityCount, blocks.HumidityWords);
    // The older files hold no count: the rest of the file is samples, at most a full memory of them.
    const qint64 count = reader.Remaining() / 2;
    // The halving drops an odd last byte: 7 remaining bytes make 3 samples. In the message the
    // count is capped at INT32_MAX, so a huge file does not print a wrapped number.
    if (count > kLegacyMaxSamples) {
        reader.SetResult(KV6Result::FileFormatError,
                         SafeFormat(kTemperatureTexts.invalidCount, {static_cast<int>(std::min<qint64>(count, INT32_MAX))}));
        return false;
    }
    return count == 0 || reader.ReadLegacyBlock(2 * count, blocks.TemperatureWords);
}

TDynamicArrayOfDouble DecodeSamples(const QByteArray& words, bool humidity,
                                    const TKV6Jov1Jov3LoggerMemoryImages& images)
{
    TDynamicArrayOfDouble values;
    values.reserve(static_cast<std::size_t>(words.size() / 2));
    for (int offset = 0; offset + 1 < words.size(); offset += 2) {
        // Samples are signed hundredths: 0866h is 2150 and gives 21.5, while FF38h is -200 and
        // gives -2.0. Without the 16-bit signed cast the second would read as 653.36.
        const double raw = static_cast<std::int16_t>(Word(words, offset)) / 100.0;
        values.push_back(humidity ? images.CorrectHumidity(raw) : images.CorrectTemperature(raw));
    }
    return values;
}

void ReadLegacyFile(const QString& fileName, TLegacyFileReader& reader, TKV6LoggerDataSet& dataSet)
{
    auto images = std::make_unique<TKV6Jov1Jov3LoggerMemoryImages>();
    TLegacyHeader header;
    TLegacyFileBlocks blocks;
    TLegacyUserFields fields;
    std::vector<std::uint16_t> markers;
    if (!ReadHeader(reader, header))
        return;
    blocks.Version = header.Version;
    // The chain runs left to right and stops at the first failure. The capacity is asked for only
    // after ReadImages has filled the images. Up to here the data set has not been touched, so a
    // failed read leaves it as the caller prepared it.
    if (!ReadImages(reader, header, blocks, *images) || !ReadUserFields(reader, header.Version, fields) ||
        !ReadMarkers(reader, blocks, markers) || !ReadSamples(reader, blocks, images->GetLoggerCapacity()))
        return;
    images->TemperatureSamples() = DecodeSamples(blocks.TemperatureWords, false, *images);
    images->HumiditySamples() = DecodeSamples(blocks.HumidityWords, true, *images);
    images->Markers() = GroupLegacyMarkers(markers);
    CheckLegacyFileCRC(blocks, header.CRC, header.CheckByte, dataSet);
    // Only the 32-bit registers decide the status; the check bytes are stored but not compared
    // here. Loading goes on in both cases.
    dataSet.DigestStatus = dataSet.LegacyCalculatedCRC == dataSet.LegacyHeaderCRC ? 3 : 2;
    TLegacyFileFacts facts;
    facts.FileName = QFileInfo(fileName).absoluteFilePath();
    facts.FileVersion = header.Version;
    facts.WriterVersion = header.WriterVersion;
    facts.LoggerTime = header.LoggerTime;
    FillDataSetFromLegacyImages(*images, facts, dataSet);
    AppendLegacyUserFieldsComment(fields, dataSet);
}

}  // namespace

TLegacyCRC CalculateLegacyFileCRC(const TLegacyFileBlocks& blocks)
{
    TLegacyCRC crc;
    CRC32Init(crc.Register);
    AddRun(crc, blocks.Internal);
    // The digest bytes are zeroed in a copy, so the caller's block keeps what the file holds. Four
    // bytes replace four, and the run's length does not change.
    QByteArray configuration = blocks.Configuration;
    if (configuration.size() >= kDigestOffset + kDigestSize)
        configuration.replace(kDigestOffset, kDigestSize, QByteArray(kDigestSize, '\0'));
    AddRun(crc, configuration);
    AddRun(crc, blocks.Markers);
    // A count word is a run of its own even when it says 0; the words follow only when there are
    // any. The order of the runs matters, as both the register and the sum depend on it.
    if (blocks.Version >= 7) {
        AddRun(crc, blocks.TemperatureCount);
        if (!blocks.TemperatureWords.isEmpty())
            AddRun(crc, blocks.TemperatureWords);
        AddRun(crc, blocks.HumidityCount);
        if (!blocks.HumidityWords.isEmpty())
            AddRun(crc, blocks.HumidityWords);
    } else if (!blocks.TemperatureWords.isEmpty()) {
        AddRun(crc, blocks.TemperatureWords);
    }
    return crc;
}

void CheckLegacyFileCRC(const TLegacyFileBlocks& blocks, std::uint32_t headerCRC, std::uint8_t headerCheckByte,
                        TKV6LoggerDataSet& dataSet)
{
    const TLegacyCRC crc = CalculateLegacyFileCRC(blocks);
    dataSet.LegacyHeaderCRC = headerCRC;
    dataSet.LegacyCalculatedCRC = crc.Register;
    dataSet.LegacyCheckBytes = {headerCheckByte, crc.ByteSum};
}

TMarkerList GroupLegacyMarkers(const std::vector<std::uint16_t>& sampleNumbers)
{
    TMarkerList list;
    for (std::size_t k = 0; k < sampleNumbers.size(); ++k) {
        // Only the neighbour before is compared, so equal numbers further apart stay separate
        // entries: 7, 7, 7 gives one entry with 3. The test for k > 0 also ensures that the list
        // has a last entry to raise.
        if (k > 0 && sampleNumbers[k] == sampleNumbers[k - 1])
            ++list.back().NumberOfMarkers;
        else
            list.push_back({sampleNumbers[k], 1});
    }
    return list;
}

void LoadDataSetFromLegacyFile(const QString& fileName, TKV6LoggerDataSet& dataSet, TKV6InterfaceResult& result,
                               QString& resultText)
{
    // Stands until the first block is read or an error is set, so leaving early without a result
    // cannot look like success.
    result = KV6Result::UnknownError;
    resultText.clear();
    // The reset comes before the file is opened, so even a file that cannot be opened costs the
    // data set its former contents.
    dataSet.ResetForNewContents();
    dataSet.Clear();
    dataSet.EncodingFormat = 1;
    dataSet.HashFormat = 1;
    dataSet.CompressionFormat = 1;
    dataSet.EncryptionFormat = 1;
    try {
        QFile file;
        QString failure;
        if (!OpenRegularFileForReading(fileName, kMaxDataFileBytes, file, &failure)) {
            result = KV6Result::ErrorReadingFile;
            resultText = SafeFormat("Exception: %s", {failure});
            return;
        }
        TLegacyFileReader reader(file, result, resultText);
        ReadLegacyFile(fileName, reader, dataSet);
    } catch (const std::exception& e) {
        // Replaces whatever the reader set last, which may be OK when the exception comes from
        // decoding or filling after the final read.
        result = KV6Result::ErrorReadingFile;
        resultText = SafeFormat("Exception: %s", {QString::fromUtf8(e.what())});
    }
}

}  // namespace kvw
