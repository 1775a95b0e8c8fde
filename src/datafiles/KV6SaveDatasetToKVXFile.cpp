/*
 * Saves a data set as a KVX file in one of the two JSON forms. The metadata stamps go into the
 * data set first, because the writer takes the file text from it, and the time stamps are taken
 * back when the result is not OK. Both public overloads end in the one with an explicit stamp; the
 * shorter one reads the computer and the clock at the time of the call. The caller's data set is
 * changed in place, whether the save succeeds or fails.
 */
#include "datafiles/KV6SaveDatasetToKVXFile.h"

#include "datafiles/KV6LoadDataFileByExtension.h"
#include "datafiles/KV6SaveDatasetToJSONKVXFileEx.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "foundation/TimezoneUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "foundation/VersionUtilities.h"
#include "foundation/WindowsUtilities.h"
#include "settings/ProgramState.h"

#include <QFileInfo>

namespace kvw {

namespace {

const QString kUnknownZone = QStringLiteral("Unknown");
// In days, like the offsets it replaces. No real zone lies a whole day from UTC, so -1 cannot be
// mistaken for one.
constexpr double kUnknownOffset = -1.0;

// Used just for data read from a logger; a data set loaded from a file keeps the creation details
// it came with.
void StampCreation(TKV6LoggerDataSet& d, const QString& fileName, const TKVXSaveStamp& s)
{
    d.OriginalFileID = QFileInfo(fileName).absoluteFilePath();
    d.SoftwareVersionCreated = s.SoftwareVersion;
    d.OriginalFileFormatRevision = kKVXFileFormatRevision;
    d.UserName = s.UserName;
    d.Computer = s.Computer;
    d.Workgroup = s.Workgroup;
    d.Organization = s.Organization;
    d.UTCDateTimeFileCreated = s.UTCNow;
    d.TimezoneOffsetFileCreated = s.TimezoneOffset;
    d.TimezoneNameFileCreated = s.TimezoneName;
}

void StampLastSaved(TKV6LoggerDataSet& d, const TKVXSaveStamp& s)
{
    d.SoftwareVersionSaved = s.SoftwareVersion;
    d.FileFormatRevision = kKVXFileFormatRevision;
    d.UTCDateTimeFileLastSaved = s.UTCNow;
    d.TimezoneOffsetFileLastSaved = s.TimezoneOffset;
    d.TimezoneNameFileLastSaved = s.TimezoneName;
}

// A failed save leaves no time stamp that claims a file was written.
void ResetStampsAfterFailure(TKV6LoggerDataSet& d, bool loggerRead)
{
    // The creation times are cleared under the same condition that set them, so those of a loaded
    // file survive a failed save.
    if (loggerRead) {
        d.UTCDateTimeFileCreated = 0;
        d.TimezoneOffsetFileCreated = kUnknownOffset;
        d.TimezoneNameFileCreated = kUnknownZone;
    }
    d.UTCDateTimeFileLastSaved = 0;
    d.TimezoneOffsetFileLastSaved = kUnknownOffset;
    d.TimezoneNameFileLastSaved = kUnknownZone;
}

TKV6InterfaceResult WriteByFormat(TKV6LoggerDataSet& dataSet, const QByteArray& keyText, const QString& fileName,
                                  bool plainText)
{
    if (!plainText)
        return KVXSaveResult::PlainTextOff;
    const QByteArray trimmed = TrimDigestKeyText(keyText);
    // Tested before the padding to 32 characters, which would make a blank key look filled.
    if (trimmed.isEmpty())
        return KVXSaveResult::BlankKey;
    TKV6InterfaceResult result = KV6Result::OK;
    switch (dataSet.EncodingFormat) {
    case KVXEncoding::JSON:
    case KVXEncoding::FormattedJSON:
        SaveDatasetToJSONKVXFile(dataSet, PadDigestKeyTo32(trimmed), fileName, result,
                                 dataSet.EncodingFormat == KVXEncoding::FormattedJSON);
        return result;
    default:
        return KVXSaveResult::UnknownEncoding;
    }
}

}  // namespace

TKVXSaveStamp CurrentKVXSaveStamp()
{
    TKVXSaveStamp stamp;
    stamp.SoftwareVersion = GetProgramVersion();
    stamp.UserName = ProgramUserName();
    stamp.Computer = GetLocalComputerName();
    stamp.Workgroup = GetUserDomainName();
    stamp.Organization = GetRegisteredOrganization();
    stamp.UTCNow = NowUTC();
    stamp.TimezoneOffset = CurrentUTCOffsetDays();
    stamp.TimezoneName = CurrentTimezoneName();
    return stamp;
}

void SaveDatasetToKVXFileByFormat(TKV6LoggerDataSet& dataSet, const QByteArray& keyText, const QString& fileName,
                                  TKV6InterfaceResult& result, bool encrypt, std::uint8_t encoding, bool plainText)
{
    SaveDatasetToKVXFileByFormat(dataSet, keyText, fileName, result, encrypt, encoding, plainText,
                                 CurrentKVXSaveStamp());
}

void SaveDatasetToKVXFileByFormat(TKV6LoggerDataSet& dataSet, const QByteArray& keyText, const QString& fileName,
                                  TKV6InterfaceResult& result, bool /*encrypt*/, std::uint8_t encoding, bool plainText,
                                  const TKVXSaveStamp& stamp)
{
    const bool loggerRead = dataSet.DataSource == KV6DataSetSource::Logger;
    // The same two conditions that WriteByFormat refuses first, so a refused save is not stamped.
    // An unknown encoding does pass here: it is stored and stamped, then gives 69, and the reset
    // clears the times.
    if (plainText && !TrimDigestKeyText(keyText).isEmpty()) {
        dataSet.EncodingFormat = encoding;
        if (loggerRead)
            StampCreation(dataSet, fileName, stamp);
        StampLastSaved(dataSet, stamp);
    }
    result = WriteByFormat(dataSet, keyText, fileName, plainText);
    if (result != KV6Result::OK)
        ResetStampsAfterFailure(dataSet, loggerRead);
}

}  // namespace kvw
