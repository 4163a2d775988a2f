/*
 * Turns ISO-8601 text into QDateTime and back. Both parsers run through the same stages: date,
 * optional time, range checks, then zone. The strict one reads through a Cursor; the lenient one
 * carries a plain position, because it has to look ahead before it consumes. When the text ends
 * after the date or time the result is local; otherwise the fields are built as UTC and the offset
 * is subtracted. Text left over after the zone makes either parser return nullopt.
 */
#include "models/iso_time.h"

#include <QTimeZone>

namespace {

// Reads forward without backtracking: a failed digits() stays behind the digits it did read, so a
// caller must give up rather than try another form. A failed take() moves nothing, which lets
// callers chain alternatives with ||.
class Cursor {
public:
    explicit Cursor(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    // At the end this yields the null character, which is neither a digit nor a separator used
    // here, so take() and digits() fail there without a bounds check of their own.
    QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }
    bool take(QChar c) {
        if (peek() != c) return false;
        ++m_pos;
        return true;
    }
    // Exactly `count` ASCII digits.
    bool digits(int count, int& value) {
        value = 0;
        for (int i = 0; i < count; ++i) {
            const QChar c = peek();
            if (c < u'0' || c > u'9') return false;
            value = value * 10 + (c.unicode() - u'0');
            ++m_pos;
        }
        return true;
    }
    bool isDigit() const { return peek() >= u'0' && peek() <= u'9'; }

private:
    // A view, not a copy: the text must outlive the cursor.
    QStringView m_text;
    qsizetype m_pos = 0;
};

}  // namespace

std::optional<QDateTime> parseIsoDateTime(QStringView text) {
    Cursor c(text);
    int year = 0, month = 0, day = 0;
    if (!c.digits(4, year) || !c.take(u'-') || !c.digits(2, month) || !c.take(u'-') ||
        !c.digits(2, day)) {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    // QDate is invalid for days that do not exist, such as 2024-02-30, and for year 0, so
    // "0000-01-01" is refused here.
    if (!date.isValid() || date.year() != year || date.month() != month || date.day() != day) {
        return std::nullopt;
    }
    int hour = 0, minute = 0, second = 0, msec = 0;
    if (c.take(u'T') || c.take(u't') || c.take(u' ')) {
        if (!c.digits(2, hour)) return std::nullopt;
        if (c.take(u':')) {
            if (!c.digits(2, minute)) return std::nullopt;
            if (c.take(u':')) {
                if (!c.digits(2, second)) return std::nullopt;
                if (c.take(u'.') || c.take(u',')) {
                    if (!c.isDigit()) return std::nullopt;
                    // The first fraction digit counts hundreds of milliseconds: ".123456" gives
                    // 100 + 20 + 3. From the fourth digit on, scale is 0, so digits are consumed
                    // without adding anything.
                    int scale = 100;
                    while (c.isDigit()) {
                        int d = 0;
                        c.digits(1, d);
                        msec += d * scale;
                        scale /= 10;
                    }
                }
            }
        }
        // A leap second, 23:59:60, is refused as well.
        if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    }
    const QTime time(hour, minute, second, msec);
    if (c.atEnd()) {
        // A wall-clock time skipped by a daylight-saving change names no instant.
        QDateTime local(date, time, Qt::LocalTime);
        if (!local.isValid()) return std::nullopt;
        return local;
    }

    int offsetSeconds = 0;
    if (c.take(u'Z') || c.take(u'z')) {
        offsetSeconds = 0;
    } else {
        int sign = 0;
        if (c.take(u'+')) {
            sign = 1;
        } else if (c.take(u'-')) {
            sign = -1;
        } else {
            return std::nullopt;
        }
        int oh = 0, om = 0;
        if (!c.digits(2, oh)) return std::nullopt;
        if (c.take(u':')) {
            if (!c.digits(2, om)) return std::nullopt;
        } else if (c.isDigit()) {
            if (!c.digits(2, om)) return std::nullopt;
        }
        if (oh > 23 || om > 59) return std::nullopt;
        offsetSeconds = sign * (oh * 3600 + om * 60);
    }
    if (!c.atEnd()) return std::nullopt;
    QDateTime utc(date, time, Qt::UTC);
    // The offset tells how far the wall clock runs ahead of UTC, so it is subtracted: 10:00+02:00
    // becomes 08:00 UTC, and 10:00-05 becomes 15:00 UTC.
    return utc.addSecs(-offsetSeconds);
}

QString isoDateTimeText(const QDateTime& time) {
    // toUTC comes first because the appended Z is plain text, not derived from the time's zone.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

namespace {

// The ISO year as Qt counts it: Qt has no year 0, so 0 is 1 BC (-1) and
// every earlier year moves one down.
int qtYear(int isoYear) {
    // The ISO year -44 of "-0044" is 45 BC and becomes -45.
    return isoYear > 0 ? isoYear : isoYear - 1;
}

bool digitAt(QStringView text, qsizetype pos) {
    return pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9';
}

bool takeDigits(QStringView text, qsizetype& pos, int count, int& value) {
    value = 0;
    for (int i = 0; i < count; ++i) {
        if (!digitAt(text, pos)) return false;
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
    }
    return true;
}

}  // namespace

std::optional<QDateTime> parseLenientIsoDateTime(QStringView text) {
    qsizetype pos = 0;
    int sign = 1;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
        sign = text[pos] == u'-' ? -1 : 1;
        ++pos;
    }
    // The year runs to the first "-", or is the digits before the last four
    // of a compact date.
    qsizetype yearEnd = pos;
    while (digitAt(text, yearEnd)) ++yearEnd;
    const bool dashed = yearEnd < text.size() && text[yearEnd] == u'-';
    // Without dashes the run also holds month and day: "20240501" has 8 digits, which leaves 4 for
    // the year. A run shorter than 8 fails the next check.
    qsizetype yearDigits = dashed ? yearEnd - pos : yearEnd - pos - 4;
    if (yearDigits < 4 || yearDigits > 6) return std::nullopt;
    int year = 0, month = 0, day = 0;
    if (!takeDigits(text, pos, int(yearDigits), year)) return std::nullopt;
    if (dashed) ++pos;
    if (!takeDigits(text, pos, 2, month)) return std::nullopt;
    if (dashed && !(pos < text.size() && text[pos] == u'-')) return std::nullopt;
    if (dashed) ++pos;
    if (!takeDigits(text, pos, 2, day)) return std::nullopt;
    year = qtYear(sign * year);
    const QDate date(year, month, day);
    if (!date.isValid() || date.month() != month || date.day() != day) return std::nullopt;

    int hour = 0, minute = 0, second = 0, msec = 0;
    // The separator is taken only with a digit behind it. In "2024-05-01 +02:00" the blank
    // therefore stays for the zone step below, and the time is midnight.
    if (pos < text.size() && (text[pos] == u'T' || text[pos] == u't' || text[pos] == u' ') &&
        digitAt(text, pos + 1)) {
        ++pos;
        if (!takeDigits(text, pos, 2, hour)) return std::nullopt;
        // Looks past an optional colon before moving pos. With no digit there pos stays put, so
        // "T10Z" goes on to the zone, while the stray colon of "T10:" is refused there.
        const auto part = [&](int& value) {
            qsizetype at = pos;
            if (at < text.size() && text[at] == u':') ++at;
            if (!digitAt(text, at)) return false;
            pos = at;
            return takeDigits(text, pos, 2, value);
        };
        // The && chain ties a fraction to the seconds: in "T10.5" the point stays unread and the
        // zone step refuses it.
        if (part(minute) && part(second) && pos < text.size() &&
            (text[pos] == u'.' || text[pos] == u',')) {
            ++pos;
            if (!digitAt(text, pos)) return std::nullopt;
            int scale = 100;
            while (digitAt(text, pos)) {
                msec += (text[pos].unicode() - u'0') * scale;
                scale /= 10;
                ++pos;
            }
        }
        if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    }
    const QTime time(hour, minute, second, msec);
    // One blank may precede the zone; at the end of the text it is dropped and the time is local.
    if (pos < text.size() && text[pos] == u' ') ++pos;
    if (pos >= text.size()) {
        QDateTime local(date, time, Qt::LocalTime);
        if (!local.isValid()) return std::nullopt;
        return local;
    }
    int offsetSeconds = 0;
    if (text[pos] == u'Z' || text[pos] == u'z') {
        ++pos;
    } else if (text[pos] == u'+' || text[pos] == u'-') {
        const int offsetSign = text[pos] == u'-' ? -1 : 1;
        ++pos;
        int oh = 0, om = 0;
        if (!takeDigits(text, pos, 2, oh)) return std::nullopt;
        if (pos < text.size() && text[pos] == u':') {
            ++pos;
            if (!takeDigits(text, pos, 2, om)) return std::nullopt;
        } else if (digitAt(text, pos)) {
            if (!takeDigits(text, pos, 2, om)) return std::nullopt;
        }
        if (oh > 23 || om > 59) return std::nullopt;
        offsetSeconds = offsetSign * (oh * 3600 + om * 60);
    } else {
        return std::nullopt;
    }
    if (pos != text.size()) return std::nullopt;
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}
