/*
 * Builds in-memory logger data sets and offers small file and key helpers to the data-file tests.
 * The fixture is filled field by field with fixed values, and the large set starts from a copy of
 * it and replaces the samples of each channel with a computed pattern. The file helpers report
 * failure through their return values, and both key helpers trim their text before padding it.
 */
#include "KVXTestData.h"

#include "foundation/KV6HashingCompressionAndEcryption.h"

#include <QFile>

namespace kvw::test {

TKV6LoggerDataSet MakeKVXFixtureDataSet()
{
    TKV6LoggerDataSet d;
    d.DataFileID = QStringLiteral("/data/S1234567.kvx");
    d.SoftwareVersionSaved = {6, 1, 0, 1};
    d.EncodingFormat = 3;
    d.DigestStatus = 10;
    d.UTCDateTimeFileLastSaved = 45000.5;
    // Offsets are fractions of a day: 1.0 / 24 is the one hour of CET, and the creation offset
    // further down, -5.0 / 24, is the five hours behind UTC of EST.
    d.TimezoneOffsetFileLastSaved = 1.0 / 24;
    d.TimezoneNameFileLastSaved = QStringLiteral("CET");
    d.GraphLDSDateTimeAtLeft = 44999.25;
    d.GraphLoggedValueAtTop = 50;
    d.ShowGraphComments = true;
    d.StartSample = 1;
    d.EndSample = 3;
    d.CursorSample = 2;
    d.FirmwareVersion = {2, 14, 0, 0};
    d.FirmwareBuildNumber = 60000;
    d.SoftwareVersionCreated = {6, 0, 2, 7};
    d.OriginalFileFormatRevision = 10;
    d.OriginalFileID = QStringLiteral("C:\\Data\\S1234567.kvx");
    d.UserName = QStringLiteral("J\u00fcrgen M\u00fcller");
    d.Computer = QStringLiteral("LAB-PC");
    d.UTCDateTimeFileCreated = 44999.75;
    d.TimezoneOffsetFileCreated = -5.0 / 24;
    d.TimezoneNameFileCreated = QStringLiteral("EST");
    TKV6CommentEntry first;
    first.Locked = true;
    first.DateTimeEnable = false;
    first.XPosition = 12;
    first.YPosition = -7;
    first.UTCDateTimeCreated = 44999.5;
    first.UTCDateTimeEdited = 44999.625;
    first.LDSDateTimePosition = 44999.3;
    first.ValuePosition = 4.5;
    first.Author = QStringLiteral("QA");
    first.Title = QStringLiteral("Door \"open\"");
    first.Text = QStringLiteral("C:\\temp\tTab") + QChar(1) + QStringLiteral("/end");
    TKV6CommentEntry second;
    // A NUL sits inside the title. QString keeps its own length, so the string holds 10 characters
    // and "hidden" is still part of it.
    second.Title = QStringLiteral("Cut") + QChar(0) + QStringLiteral("hidden");
    d.Comments = {first, second};
    d.SerialNumber = 1234567;
    d.FormattedSerialNumber = QStringLiteral("S1234567");
    d.FactoryConfigOK = true;
    d.BatteryType = 3;
    d.BatteryCapacityAH = 0.5;
    d.BatteryRemainingPercent = 87.25;
    d.UTCDateOfBuild = 43000;
    d.LoggerDescription = QStringLiteral("Jov3 temperature");
    d.LoggerType = 2;
    d.LoggerClass = 1;
    d.MemorySize = 32768;
    d.SampleCapacity = 16000;
    d.SamplesLogged = 3;
    d.AllSamplesLogged = 3;
    d.LoggerMode = 4;
    d.TotalTrips = 2;
    d.LDSDateTimeSamplesRead = 45000.25;
    d.TimeZoneOffsetSamplesRead = 0;
    d.TimeZoneOffsetStarted = -1;
    d.TimeZoneIDStarted = 17;
    d.LDSDateStarted = 44999.0;
    d.LDSDateOfFirstSample = 44999.0;
    // Two sample periods of 1/96 day (15 minutes) after the first sample, so the three logged
    // samples span 30 minutes.
    d.LDSDateOfLastSample = 44999.0 + 2.0 / 96;
    d.TSN = 4000000000u;
    d.CaseAppearance = 200;
    d.OwnerName = QStringLiteral("ACME Ltd");
    d.UserData = QStringLiteral("\"Line 1\",Line2");
    d.Colour = 0x00FF00;
    d.SamplePeriod = 1.0 / 96;
    d.StartWithButton = true;
    d.MinimumTemperature = -40;
    d.MaximumTemperature = 85;
    d.Resolution = 0.0625;
    // Channel numbers start at 1, and the reference writes straight into d.
    TKV6LoggerChannel& one = d.Channel(1);
    one.LoggedParameter = 1;
    one.TemperatureSensor = 5;
    one.UpperLimit = 8;
    one.LowerLimit = 2;
    one.AlarmDelay = 3;
    one.LoggedSamplesMean = 23.4;
    one.DisplayUpperLimit = 30;
    one.DisplayLowerLimit = -10;
    one.Resolution = 0.0625;
    one.CalibrationPoints = {{0, 0.5, -0.25}, {0, 25, 0.125}};
    // 23.45678 is not a multiple of the 0.0625 resolution, and the second entry is a gap rather
    // than a reading.
    one.Samples = {23.45678, kMissingSampleValue, 1024, -0.0625};
    TKV6LoggerChannel& two = d.Channel(2);
    two.LoggedParameter = 2;
    two.HumiditySensor = 1;
    two.Resolution = 1;
    two.Samples = {55.5, 56, 57.125, 0};
    d.Markers = {{2, 1}, {4, 3}};
    return d;
}

// Only the Samples vectors change. Counters such as SamplesLogged and the markers keep the
// fixture's values. The count must not be negative, because the cast to size_t would turn it into
// a huge size.
TKV6LoggerDataSet MakeLargeKVXDataSet(int samples)
{
    TKV6LoggerDataSet d = MakeKVXFixtureDataSet();
    for (int c = 1; c <= kChannelCount; ++c) {
        TKV6LoggerChannel& channel = d.Channel(c);
        channel.Samples.resize(static_cast<std::size_t>(samples));
        // Values run from -20 to 79.9375 in steps of 0.0625, which a double holds exactly. Channel
        // 1 starts at -20 + 0.0625 * 13 = -19.1875, and the c * 13 term gives each channel a
        // different start.
        for (int i = 0; i < samples; ++i)
            channel.Samples[static_cast<std::size_t>(i)] = -20.0 + 0.0625 * ((i * 7 + c * 13) % 1600);
    }
    return d;
}

// A file that cannot be opened gives an empty array, the same result as an empty file.
QByteArray ReadWholeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening with WriteOnly truncates an existing file. Comparing the count catches both a short
// write and the -1 of a failed one.
bool WriteWholeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray DefaultKey()
{
    return PadDigestKeyTo32(GetDefaultDigestKeyText().trimmed());
}

// Trimming comes before padding, so text with spaces or a line end around it gives the same key as
// the bare text.
QByteArray UserKey(const QByteArray& text)
{
    return PadDigestKeyTo32(text.trimmed());
}

}  // namespace kvw::test
