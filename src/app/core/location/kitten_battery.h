#pragma once
// The colour of a battery level, shared by the pet tracker and the contact
// page: the level clamped to 0..100; at most 13 red, at most 34 deep orange,
// at most 64 orange, above that green.
#include <QColor>

QColor kittenBatteryColor(qint64 percent);
