#pragma once
// ISO-8601 date-times as the server writes them.
//
// Accepted: "2024-05-01", "2024-05-01T10:20", "2024-05-01T10:20:30",
// "2024-05-01 10:20:30.123456", each optionally followed by "Z" or an offset
// ("+02:00", "+0200", "-05"). With a zone the result is in UTC; without one
// it is local time. Fraction digits beyond milliseconds are dropped.
// Out-of-range fields ("2024-02-30", "25:00") are refused, not rolled over.

#include <QDateTime>
#include <QString>

#include <optional>

std::optional<QDateTime> parseIsoDateTime(QStringView text);

// The wider ISO-8601 forms some services write, on top of the above: a year
// of 4 to 6 digits with an optional sign ("+012024-05-01", "-0044-03-15"),
// the compact date "YYYYMMDD", times without colons ("T0920", "T092030"), a
// fraction after "," as after ".", and a blank before the zone. Out-of-range
// fields are still refused. With a zone the result is in UTC, else local.
std::optional<QDateTime> parseLenientIsoDateTime(QStringView text);

// UTC with milliseconds and a "Z": "2024-05-01T08:20:30.000Z". Local times are
// converted first, so the text always names one instant.
QString isoDateTimeText(const QDateTime& time);
