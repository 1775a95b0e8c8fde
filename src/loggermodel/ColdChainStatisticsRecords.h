#pragma once

// Results of the cold-chain statistics of one temperature channel. Recalculated by every
// CalculateAllStatistics and never stored in data files.

#include "loggermodel/StatisticsLibrary2.h"

#include <QString>
#include <array>
#include <cstdint>

namespace kvw {

inline constexpr int kTTVPeriodCount = 20;
inline constexpr int kROCStageCount = 5;

// Time-temperature periods. Entries past PeriodCount keep an earlier calculation's values.
struct TTTVStatistics
{
    std::array<double, kTTVPeriodCount> PeriodMean{};
    std::array<double, kTTVPeriodCount> PeriodMaximum{};
    std::array<double, kTTVPeriodCount> PeriodMinimum{};
    std::array<double, kTTVPeriodCount> PeriodTimeBelow{}; // days
    std::array<double, kTTVPeriodCount> PeriodTimeAbove{}; // days
    std::array<double, kTTVPeriodCount> PeriodDegreesBelow{};
    std::array<double, kTTVPeriodCount> PeriodDegreesAbove{};
    double Mean = 0;
    double Maximum = 0;
    double Minimum = 0;
    double TimeBelow = 0;
    double TimeAbove = 0;
    double DegreesBelow = 0;
    double DegreesAbove = 0;
    std::uint16_t PeriodCount = 0;
    double PeriodLength = 0; // days
    std::int32_t SamplesPerPeriod = 0;

    bool operator==(const TTTVStatistics&) const = default;
};

// Bacterial growth from the two temperature-rate models.
struct TPHIStatistics
{
    double AnaerobicGrowth = 0;
    double AerobicGrowth = 0;
    double AnaerobicGrowthWithLag = 0;
    double AerobicGrowthWithLag = 0;

    bool operator==(const TPHIStatistics&) const = default;
};

struct TRIStatisticsRecord
{
    TDynamicArrayOfDouble RIValues; // element 0 is 0, element k the index after k intervals
    double RIFinal = 0;
    bool RIError = false;
    std::int32_t RIFirstBelowSeven = -1; // sample number, -1 when never
    double RIChartMaximum = 0;
    double RIChartMinimum = 0;
    double RIChartRange = 0;
    double RIChartStep = 0;

    bool operator==(const TRIStatisticsRecord&) const = default;
};

// Rate of cooling; stage s is element s - 1.
struct TROCStatistics
{
    std::array<bool, kROCStageCount> ROCStageReached{};
    std::array<std::int32_t, kROCStageCount> ROCStageSamples{};
    std::array<std::int32_t, kROCStageCount> ROCStageEnd{};
    std::array<double, kROCStageCount> ROCStageRate{}; // degrees per minute
    std::int32_t ROCTotalSamples = 0;
    std::int32_t ROCSamplesAfterFirstStage = 0;

    bool operator==(const TROCStatistics&) const = default;
};

// Product-integrity zones and states.
namespace PIPState {
inline constexpr std::uint8_t Ambient = 1;
inline constexpr std::uint8_t CoolZone = 2;
inline constexpr std::uint8_t Below = 3;
inline constexpr std::uint8_t BackInCoolZone = 4;
inline constexpr std::uint8_t Warmed = 5;
} // namespace PIPState

// Product integrity; sample numbers are 1-based, times in days.
struct TPIPStatisticsRecord
{
    std::uint8_t StartZone = 0;
    std::uint8_t EndState = 0;
    std::int32_t FirstSample = 0;
    std::int32_t CoolZoneEntrySample = 0;
    std::int32_t BelowEntrySample = 0;
    std::int32_t MinimumSample = 0;
    std::int32_t CoolZoneReentrySample = 0;
    std::int32_t AmbientExitSample = 0;
    std::int32_t LastSample = 0;
    double TotalTime = 0;
    double AmbientTimeBefore = 0;
    double TimeToMinimum = 0;
    double CoolZoneTime = 0;
    double CoolZoneTimeFirst = 0;
    double CoolZoneTimeSecond = 0;
    double MinimumToExitTime = 0;
    double BelowTime = 0;
    double AmbientTimeAfter = 0;
    double MeanTemperature = 0;
    QString ResultText;

    bool operator==(const TPIPStatisticsRecord&) const = default;
};

// Everything the cold-chain statistics leave on a channel.
struct TColdChainStatistics
{
    TTTVStatistics TTVStatistics;
    bool CoolingRiseDetected = false;
    std::int32_t CoolingRiseSample = 0; // sample number of the first rise
    double MKT = 0;                     // degrees Celsius
    bool MKTError = false;
    TPHIStatistics PHIStatistics;
    TROCStatistics ROCStatistics;
    TRIStatisticsRecord RIStatistics;
    TPIPStatisticsRecord PIPStatistics;

    bool operator==(const TColdChainStatistics&) const = default;
};

} // namespace kvw
