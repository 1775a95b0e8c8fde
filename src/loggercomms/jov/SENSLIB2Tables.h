#pragma once

#include <cstdint>

namespace kvw {

// The version of these tables as the version list shows it: it names the model, so a change of an
// anchor or of the curve between anchors comes with a new version.
extern const char kSensorTablesVersion[];

// Resistance tables of the thermistor types, tenths of an ohm per whole degree, strictly falling.
// Modelled, not measured: each table is exact only at its few anchor rows (the range's ends, -40,
// 0, 25 and 100 degrees where the range holds them); every degree between two anchors comes from
// a constant-beta curve through them (tools/sensortables/GenerateSensorTables.py). A maker's table
// may differ there, most between anchors far apart; the simulator and the test fixtures use the
// same model, so no test here can show such a difference.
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
