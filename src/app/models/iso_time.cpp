#include "models/iso_time.h"

#include <QTimeZone>

namespace {

class Cursor {
public:
    explicit Cursor(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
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
    return utc.addSecs(-offsetSeconds);
}

QString isoDateTimeText(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}
