#pragma once
// Rounding for the numbers users read: halves go away from zero (2.5 gives
// 3, -2.5 gives -3), decided on the double's exact value. printf-style
// formatting rounds an exact half to even instead (2.5 gives "2"), which is
// why figure texts go through here rather than QString::number or arg().

#include <QString>
#include <QtGlobal>

// The nearest whole number, halves away from zero.
double roundHalfAwayFromZero(double value);
// The same as an integer; values beyond the range of qint64 are clamped.
qint64 roundHalfAwayFromZeroToInt(double value);

// `value` with exactly `decimals` digits after a point ("2.50", "3", "-0.1"),
// rounded halves away from zero. A result that rounds to zero carries no
// minus sign. Infinities and NaN give "inf", "-inf" and "nan".
QString formatFixedHalfAwayFromZero(double value, int decimals);
