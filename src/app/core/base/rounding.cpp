#include "core/base/rounding.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

double roundHalfAwayFromZero(double value) {
    // std::round decides on the exact binary value and rounds halves away.
    return std::round(value);
}

qint64 roundHalfAwayFromZeroToInt(double value) {
    if (std::isnan(value)) return 0;
    const double rounded = std::round(value);
    if (rounded >= 9.2233720368547758e18) return std::numeric_limits<qint64>::max();
    if (rounded <= -9.2233720368547758e18) return std::numeric_limits<qint64>::min();
    return qint64(rounded);
}

QString formatFixedHalfAwayFromZero(double value, int decimals) {
    if (std::isnan(value)) return QStringLiteral("nan");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    decimals = qBound(0, decimals, 20);
    // glibc prints a double's exact decimal expansion; 1100 fraction digits
    // hold every finite double exactly, so the digit after the last kept one
    // and everything behind it are the true value, not a rounded copy.
    constexpr int kRoundingExactDigits = 1100;
    std::vector<char> buffer(kRoundingExactDigits + 400);
    const int length =
        std::snprintf(buffer.data(), buffer.size(), "%.*f", kRoundingExactDigits, std::fabs(value));
    if (length <= 0) return QString::number(value, 'f', decimals);
    const std::string exact(buffer.data(), size_t(length));
    const size_t point = exact.find('.');
    std::string digits = exact.substr(0, point) + exact.substr(point + 1, size_t(decimals));
    const char next = exact[point + 1 + size_t(decimals)];
    if (next >= '5') {
        // Any digit from 5 up is at least half of the last kept unit.
        int i = int(digits.size()) - 1;
        while (i >= 0 && digits[size_t(i)] == '9') digits[size_t(i--)] = '0';
        if (i < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[size_t(i)];
    }
    const size_t intLength = digits.size() - size_t(decimals);
    std::string text = digits.substr(0, intLength);
    if (decimals > 0) text += '.' + digits.substr(intLength);
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    if (value < 0 && !zero) text.insert(text.begin(), '-');
    return QString::fromLatin1(text.c_str());
}
