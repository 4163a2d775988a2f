#include "core/shell/formatting.h"

#include <QHash>

#include <unicode/dtptngen.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

icu::UnicodeString toIcu(const QString& s) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size()));
}

QString fromIcu(const icu::UnicodeString& s) {
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

// Locale names use "_" for ICU ("en_US"); ours are plain language codes.
icu::Locale icuLocale(const QString& localeName) {
    return icu::Locale(localeName.toLatin1().constData());
}

// Pattern generators are costly to build; the UI thread keeps one per locale.
icu::DateTimePatternGenerator* generatorFor(const QString& localeName) {
    thread_local QHash<QString, std::shared_ptr<icu::DateTimePatternGenerator>> cache;
    auto it = cache.find(localeName);
    if (it != cache.end()) return it->get();
    UErrorCode status = U_ZERO_ERROR;
    std::shared_ptr<icu::DateTimePatternGenerator> gen(
        icu::DateTimePatternGenerator::createInstance(icuLocale(localeName), status));
    if (U_FAILURE(status)) gen.reset();
    cache.insert(localeName, gen);
    return gen.get();
}

QDate localDate(const QDateTime& t, const QTimeZone& zone) {
    return t.toTimeZone(zone).date();
}

// ICU's zone of the same name; for a zone ICU cannot name (a fixed offset
// such as "UTC+05:30", a POSIX rule from TZ, a custom zone) a zone with its
// offset at that instant, so the time is not printed as GMT.
icu::TimeZone* icuZoneFor(const QTimeZone& zone, const QDateTime& time) {
    const QByteArray zoneId = zone.id();
    icu::TimeZone* named = icu::TimeZone::createTimeZone(
        icu::UnicodeString::fromUTF8(icu::StringPiece(zoneId.constData(), zoneId.size())));
    if (*named != icu::TimeZone::getUnknown() || !zone.isValid()) return named;
    delete named;
    const int offsetSeconds = zone.offsetFromUtc(time);
    return new icu::SimpleTimeZone(offsetSeconds * 1000, toIcu(QString::fromLatin1(zoneId)));
}

// Building a formatter (its locale's data, its zone's rules) costs far more
// than formatting with it, and a list of messages formats thousands of
// times with a handful of patterns: the UI thread keeps one formatter per
// pattern, locale and named zone. A zone ICU cannot name depends on the
// instant (its offset then), so its formatters are made each time.
icu::SimpleDateFormat* formatterFor(const QString& pattern, const QString& localeName,
                                    const QTimeZone& zone) {
    thread_local QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> cache;
    const QString key = pattern + QLatin1Char('\n') + localeName + QLatin1Char('\n') +
                        QString::fromLatin1(zone.id());
    auto it = cache.find(key);
    if (it != cache.end()) return it->get();
    const QByteArray zoneId = zone.id();
    std::unique_ptr<icu::TimeZone> named(icu::TimeZone::createTimeZone(
        icu::UnicodeString::fromUTF8(icu::StringPiece(zoneId.constData(), zoneId.size()))));
    if (*named == icu::TimeZone::getUnknown() && zone.isValid()) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    auto fmt =
        std::make_shared<icu::SimpleDateFormat>(toIcu(pattern), icuLocale(localeName), status);
    if (U_FAILURE(status)) return nullptr;
    fmt->adoptTimeZone(named.release());
    // A few dozen patterns at most; a bound keeps a stray caller from growing it.
    if (cache.size() > 256) cache.clear();
    cache.insert(key, fmt);
    return fmt.get();
}

}  // namespace

QString formatPattern(const QDateTime& time, const QString& pattern, const QString& localeName,
                      const QTimeZone& zone) {
    icu::UnicodeString out;
    if (icu::SimpleDateFormat* cached = formatterFor(pattern, localeName, zone)) {
        cached->format(static_cast<UDate>(time.toMSecsSinceEpoch()), out);
        return fromIcu(out);
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat fmt(toIcu(pattern), icuLocale(localeName), status);
    if (U_FAILURE(status)) return time.toTimeZone(zone).toString(Qt::ISODate);
    fmt.adoptTimeZone(icuZoneFor(zone, time));
    fmt.format(static_cast<UDate>(time.toMSecsSinceEpoch()), out);
    return fromIcu(out);
}

QString formatSkeleton(const QDateTime& time, const QString& skeleton, const QString& localeName,
                       const QTimeZone& zone) {
    icu::DateTimePatternGenerator* gen = generatorFor(localeName);
    if (!gen) return formatPattern(time, skeleton, localeName, zone);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString pattern = gen->getBestPattern(toIcu(skeleton), status);
    if (U_FAILURE(status)) return formatPattern(time, skeleton, localeName, zone);
    return formatPattern(time, fromIcu(pattern), localeName, zone);
}

QString formatMessageTime(const QDateTime& time) {
    return formatMessageTime(time, QDateTime::currentDateTime(), QTimeZone::systemTimeZone());
}

QString formatMessageTime(const QDateTime& time, const QDateTime& now, const QTimeZone& zone) {
    return formatMessageTime(time, now, zone, QStringLiteral("en_US"), QStringLiteral("Now"));
}

QString formatMessageTime(const QDateTime& time, const QDateTime& now, const QTimeZone& zone,
                          const QString& localeName, const QString& nowLabel) {
    const qint64 diffMs = time.msecsTo(now);
    if (diffMs >= 0 && diffMs < 60 * 1000) return nowLabel;
    if (diffMs >= 0 && diffMs < 60 * 60 * 1000)
        return QStringLiteral("%1m").arg(diffMs / (60 * 1000));
    if (localDate(time, zone) == localDate(now, zone))
        return formatSkeleton(time, QStringLiteral("Hm"), localeName, zone);
    if (diffMs / (24LL * 60 * 60 * 1000) >= 7)
        return formatSkeleton(time, QStringLiteral("MMMd"), localeName, zone);
    return formatSkeleton(time, QStringLiteral("E"), localeName, zone);
}

QString formatChatDateChip(const QDateTime& time, const QString& localeName,
                           const QString& todayLabel, const QString& yesterdayLabel) {
    return formatChatDateChip(time, localeName, todayLabel, yesterdayLabel,
                              QDateTime::currentDateTime(), QTimeZone::systemTimeZone());
}

QString formatChatDateChip(const QDateTime& time, const QString& localeName,
                           const QString& todayLabel, const QString& yesterdayLabel,
                           const QDateTime& now, const QTimeZone& zone) {
    // Calendar days, not 24-hour spans: a daylight-saving change must not
    // turn yesterday into "two days ago".
    const qint64 days = localDate(time, zone).daysTo(localDate(now, zone));
    if (days == 0) return todayLabel;
    if (days == 1) return yesterdayLabel;
    if (days >= 2 && days <= 6)
        return formatSkeleton(time, QStringLiteral("EEEE"), localeName, zone);
    return formatSkeleton(time, QStringLiteral("yMd"), localeName, zone);
}

bool isSameChatDay(const QDateTime& a, const QDateTime& b) {
    return isSameChatDay(a, b, QTimeZone::systemTimeZone());
}

bool isSameChatDay(const QDateTime& a, const QDateTime& b, const QTimeZone& zone) {
    return localDate(a, zone) == localDate(b, zone);
}

QString formatDaySectionLabel(const QDate& day, const QString& localeName,
                              const QString& todayLabel, const QString& yesterdayLabel) {
    return formatDaySectionLabel(day, localeName, todayLabel, yesterdayLabel, QDate::currentDate());
}

QString formatDaySectionLabel(const QDate& day, const QString& localeName,
                              const QString& todayLabel, const QString& yesterdayLabel,
                              const QDate& today) {
    if (day == today) return todayLabel;
    if (day == today.addDays(-1)) return yesterdayLabel;
    // Noon UTC keeps the calendar date whatever zone the formatter assumes.
    const QDateTime noon(day, QTime(12, 0), QTimeZone::utc());
    const QString pattern = day.year() == today.year() ? QStringLiteral("EEEE, MMM d")
                                                       : QStringLiteral("EEEE, MMM d, y");
    return formatPattern(noon, pattern, localeName, QTimeZone::utc());
}

QString formatMessageMenuTimestamp(const QDateTime& time, const QString& localeName) {
    return formatMessageMenuTimestamp(time, localeName, QTimeZone::systemTimeZone());
}

QString formatMessageMenuTimestamp(const QDateTime& time, const QString& localeName,
                                   const QTimeZone& zone) {
    return formatSkeleton(time, QStringLiteral("MMMd"), localeName, zone) + QLatin1Char(' ') +
           formatSkeleton(time, QStringLiteral("jm"), localeName, zone);
}
