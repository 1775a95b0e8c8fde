#pragma once

// Whole-number spin boxes refuse a key their text cannot take in silence, and take a group mark
// ("1.5" under German reads 15); with this they refuse every decimal or group mark and beep at each
// refused key.

class QAbstractSpinBox;

namespace kvw {

void BeepOnRefusedKeys(QAbstractSpinBox* spin);

} // namespace kvw
