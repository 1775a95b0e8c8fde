#pragma once

#include <cstdint>

namespace kvw {

// Resistance tables of the thermistor types, tenths of an ohm per whole degree, strictly falling.
extern const std::int32_t kResistanceTableAT203[211];   // -75..135
extern const std::int32_t kResistanceTableET203[196];   // -70..125
extern const std::int32_t kResistanceTableYSI10H[351];  // -100..250
extern const std::int32_t kResistanceTableYSI10B[341];  // -90..250
extern const std::int32_t kResistanceTableCTP104[81];   // -200..-120
extern const std::int32_t kResistanceTableCTP105[121];  // -200..-80
extern const std::int32_t kResistanceTableKT103[186];   // -50..135
extern const std::int32_t kResistanceTableGT204[351];   // -50..300
extern const std::int32_t kResistanceTableSE1M5X[265];  // -224..40
extern const std::int32_t kResistanceTableGT504[351];   // -50..300
extern const std::int32_t kResistanceTableGT105[351];   // -50..300

}  // namespace kvw
