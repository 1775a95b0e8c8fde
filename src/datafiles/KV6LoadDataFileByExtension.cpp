/*
 * Chooses the reader for a data file and hands it the digest keys. LoadLocalDataFile takes the
 * keys from the settings and calls LoadDataFileByExtension, which sends ".kvx" files to
 * LoadKVXDataFile and the rest to the legacy reader. LoadKVXDataFile then goes by the file's first
 * bytes, not its name, to pick the XML or JSON reader. The outcome travels back through the result
 * code and the text, and standard exceptions on the KVX path are turned into both.
 */
#include "datafiles/KV6LoadDataFileByExtension.h"

#include "datafiles/KV6LoadDataSetFromJSONKVXFile.h"
#include "datafiles/KV6LoadDataSetFromLegacyFile.h"
#include "datafiles/KV6LoadDataSetFromVCLKVXFile.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KV6DataFileMetaDataRoutines.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "foundation/SafeFileOpening.h"
#include "settings/ProgramSettings.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

namespace kvw {

namespace {

constexpr qint64 kDetectBytes = 200;

}  // namespace

QByteArray TrimDigestKeyText(const QByteArray& key)
{
    qsizetype first = 0;
    qsizetype last = key.size();
    // The cast matters where char is signed: bytes from 128 up would be negative, pass the test
    // and be trimmed away. For " ab" plus a line feed, first ends at 1 and last at 3, leaving
    // "ab". An all-blank key makes both meet and gives an empty result.
    while (first < last && static_cast<unsigned char>(key[first]) <= 32)
        ++first;
    while (last > first && static_cast<unsigned char>(key[last - 1]) <= 32)
        --last;
    return key.mid(first, last - first);
}

std::uint8_t DetectKVXFileEncoding(const QString& fileName)
{
    QFile file;
    if (!OpenRegularFileForReading(fileName, kMaxDataFileBytes, file, nullptr))
        return KVXEncoding::Unknown;
    const QByteArray head = file.read(kDetectBytes);
    if (head.isEmpty())
        return KVXEncoding::Unknown;
    // Nothing is skipped before the first byte, so a file starting with a blank or a byte order
    // mark comes out as Unknown.
    if (head.front() == '<')
        return KVXEncoding::XML;
    if (head.front() == '{')
        return KVXEncoding::JSON;
    if (head.startsWith(kLegacyMagic))
        return KVXEncoding::Legacy;
    return KVXEncoding::Unknown;
}

void LoadKVXDataFile(const QString& fileName, const QByteArray& defaultKey, bool useUserKey, QString& resultText,
                     TKV6InterfaceResult& result, TKV6LoggerDataSet& dataSet, const QByteArray& userKey)
{
    resultText.clear();
    const QString shortName = QFileInfo(fileName).fileName();
    try {
        // Opened once just to learn why a file cannot be read; DetectKVXFileEncoding would report
        // that merely as Unknown, without a reason.
        QFile probe;
        if (!OpenRegularFileForReading(fileName, kMaxDataFileBytes, probe, &resultText)) {
            result = KV6Result::ErrorReadingFile;
            return;
        }
        probe.close();
        // Trimming comes before padding, otherwise a stray line break would count towards the 32
        // characters and change the key.
        const QByteArray preparedKey = PadDigestKeyTo32(TrimDigestKeyText(userKey));
        dataSet.EncodingFormat = DetectKVXFileEncoding(fileName);
        dataSet.DataFileID = QFileInfo(fileName).absoluteFilePath();
        switch (dataSet.EncodingFormat) {
        // Legacy content under a ".kvx" name is refused here, not passed on to the legacy reader.
        case KVXEncoding::Legacy:
            result = KV6Result::FileFormatError;
            resultText = SafeFormat("KVX Kelvanorix data file expected: %s", {shortName});
            break;
        case KVXEncoding::XML:
            LoadDataSetFromXMLKVXFile(fileName, defaultKey, useUserKey, resultText, result, dataSet, preparedKey);
            break;
        case KVXEncoding::JSON:
        case KVXEncoding::FormattedJSON:
            LoadDataSetFromJSONKVXFile(fileName, defaultKey, useUserKey, resultText, result, dataSet, preparedKey);
            break;
        default:
            result = KV6Result::FileFormatError;
            resultText = SafeFormat("Unable to determine file encoding format in file %s", {shortName});
            break;
        }
    } catch (const std::exception& e) {
        // Replaces whatever the reader had reported; fields already written to the data set stay
        // as they are.
        result = KV6Result::Exception;
        resultText = SafeFormat("Exception %s loading KVX file %s", {QString::fromUtf8(e.what()), shortName});
    }
}

void LoadDataFileByExtension(const QString& fileName, const QByteArray& defaultKey, bool useUserKey,
                             QString& resultText, TKV6InterfaceResult& result, TKV6LoggerDataSet& dataSet,
                             const QByteArray& userKey)
{
    const QFileInfo info(fileName);
    // A folder counts as not found, and the text stays empty because the code says enough.
    if (!info.exists() || info.isDir()) {
        result = KV6Result::FileNotFound;
        resultText.clear();
        return;
    }
    // Only the part after the last dot counts: "a.KVX" goes to the KVX readers, "a.kvx.bak" to the
    // legacy one.
    if (info.suffix().compare(QStringLiteral("kvx"), Qt::CaseInsensitive) == 0)
        LoadKVXDataFile(fileName, defaultKey, useUserKey, resultText, result, dataSet, userKey);
    else
        LoadDataSetFromLegacyFile(fileName, dataSet, result, resultText);
}

void LoadLocalDataFile(const QString& fileName, QString& resultText, TKV6InterfaceResult& result,
                       TKV6LoggerDataSet& dataSet)
{
    const FilesSettings& files = GlobalSettings().Files;
    QByteArray userKey;
    // The key is unwrapped whatever the flag says; the flag is passed along for the reader to
    // apply.
    DecryptSettingText(files.LocalFilesDigestKey, userKey);
    LoadDataFileByExtension(fileName, GetDefaultDigestKeyText(), files.LocalFilesUseProvidedKey, resultText, result,
                            dataSet, userKey);
}

}  // namespace kvw
