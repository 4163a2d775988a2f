/*
 * Picks a colour by testing rising limits in turn: 13 gives the first, 14 the second and 65 the
 * last.
 */
#include "core/location/kitten_battery.h"

#include <algorithm>

QColor kittenBatteryColor(qint64 percent) {
    const qint64 level = std::clamp<qint64>(percent, 0, 100);
    if (level <= 13) return QColor(0xFFE53935);
    if (level <= 34) return QColor(0xFFE65100);
    if (level <= 64) return QColor(0xFFFF9800);
    return QColor(0xFF43A047);
}
