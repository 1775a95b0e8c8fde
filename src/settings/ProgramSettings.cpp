/*
 * Holds the one ProgramSettings object, built on the first GlobalSettings call, and the small
 * rules that act on its values. Code elsewhere changes that object through the reference it gets,
 * as IncrementSequenceNumber does here.
 */
#include "settings/ProgramSettings.h"

#include "settings/DistributorRecord.h"

#include <algorithm>
#include <functional>

namespace kvw {

const std::array<QString, kToolbarCount>& ToolbarNames()
{
    static const std::array<QString, kToolbarCount> names{
        QStringLiteral("MenuToolbar"),  QStringLiteral("FileToolbar"), QStringLiteral("ProgramToolbar"),
        QStringLiteral("GraphToolbar"), QStringLiteral("CopyToolbar"), QStringLiteral("GotoSampleToolbar")};
    return names;
}

void StatisticsDisplaySettings::SortROCThresholds()
{
    // Only the stages shown are sorted, highest first; a count of -1 sorts nothing, and entries
    // past the count keep their places.
    const int stages = std::clamp(ROCZonesToShow, 0, kROCZoneCount);
    std::stable_sort(ROCTemperature.begin(), ROCTemperature.begin() + stages, std::greater<>());
}

QString SerialPortsSettings::DeviceForCOMPort(int number) const
{
    return Devices.value(number);
}

int SerialPortsSettings::COMPortForDevice(const QString& devicePath)
{
    for (auto it = Devices.cbegin(); it != Devices.cend(); ++it) {
        if (it.value() == devicePath)
            return it.key();
    }
    // Takes the lowest gap: with 1 and 3 mapped, a new device gets 2.
    int number = 1;
    while (Devices.contains(number))
        ++number;
    Devices.insert(number, devicePath);
    return number;
}

DistributorSettings ProgramSettings::BuiltInDistributor()
{
    DistributorSettings record;
    record.Lines = BuiltInDistributorLines();
    record.Key = DistributorKey(record.Lines);
    return record;
}

ProgramSettings& GlobalSettings()
{
    static ProgramSettings settings;
    return settings;
}

int NextSequenceNumber(int sequenceNumber)
{
    // The limit is tested before adding, so 999999999 gives 0; a negative number also restarts at
    // 0.
    return sequenceNumber >= 0 && sequenceNumber < kGreatestSequenceNumber ? sequenceNumber + 1 : 0;
}

void IncrementSequenceNumber()
{
    int& number = GlobalSettings().AutoMode.SequenceNumber;
    number = NextSequenceNumber(number);
}

} // namespace kvw
