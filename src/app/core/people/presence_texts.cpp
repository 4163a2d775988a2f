/*
 * Turns a last-seen time into one of two texts, a long one with the clock time and a short one for
 * tiles. The overloads without a clock pass the system time and zone to those that take them, so
 * the latter depend only on their arguments. Both formatters answer for online users first, give
 * an empty text for a missing, invalid or future time, and then test the ranges from the newest to
 * the oldest. The order of these tests matters, since a later range relies on the earlier ones
 * having returned.
 */
#include "core/people/presence_texts.h"

#include "core/shell/formatting.h"
#include "l10n/text_pair.h"

namespace PresenceTexts {
inline const TextPair onlineNow{"Online now", "Jelenleg online"};
inline const TextPair seenJustNow{"Seen just now", "Épp most látta"};
inline const TextPair seenOneMinuteAgo{"Seen 1 minute ago", "1 perce látta"};
inline const TextPair seenMinutesAgo{"Seen %1 minutes ago", "%1 perce látta"};
inline const TextPair seenTodayAt{"Seen today at %1", "Ma látta %1-kor"};
inline const TextPair seenYesterdayAt{"Seen yesterday at %1", "Tegnap látta %1-kor"};
inline const TextPair seenDateAt{"Seen %1 at %2", "Látta: %1 %2-kor"};
// The same word in both languages.
inline const TextPair online = TextPair::englishOnly("Online");
inline const TextPair minutesAgo{"%1m ago", "%1 perce"};
inline const TextPair hoursAgo{"%1h ago", "%1 órája"};
inline const TextPair yesterday{"Yesterday", "Tegnap"};
}  // namespace PresenceTexts

namespace {

// Where a last-seen time falls relative to now, on the local calendar.
struct SeenSpan {
    // Elapsed time, independent of the calendar flags below; negative when the last-seen time lies
    // after now.
    qint64 seconds = 0;
    QDateTime seen;
    bool sameDay = false;
    bool yesterday = false;
};

// Both times are moved to the same zone before their dates are compared. Seen at 23:50 and read at
// 00:10 gives 1200 seconds with yesterday set and sameDay clear.
SeenSpan spanOf(const QDateTime& lastSeenAt, const QDateTime& now, const QTimeZone& zone) {
    SeenSpan span;
    span.seen = lastSeenAt.toTimeZone(zone);
    const QDateTime localNow = now.toTimeZone(zone);
    span.seconds = span.seen.secsTo(localNow);
    const QDate seenDay = span.seen.date();
    const QDate today = localNow.date();
    span.sameDay = seenDay == today;
    span.yesterday = seenDay == today.addDays(-1);
    return span;
}

}  // namespace

QString formatSeenStatus(const AppLocalizations& l10n, const std::optional<QDateTime>& lastSeenAt,
                         const QString& localeName, bool online) {
    return formatSeenStatus(l10n, lastSeenAt, localeName, online, QDateTime::currentDateTime(),
                            QTimeZone::systemTimeZone());
}

QString formatSeenStatus(const AppLocalizations& l10n, const std::optional<QDateTime>& lastSeenAt,
                         const QString& localeName, bool online, const QDateTime& now,
                         const QTimeZone& zone) {
    using namespace PresenceTexts;
    if (online) return l10n.text(onlineNow);
    if (!lastSeenAt || !lastSeenAt->isValid()) return {};
    const SeenSpan span = spanOf(*lastSeenAt, now, zone);
    if (span.seconds < 0) return {};
    if (span.seconds < 60) return l10n.text(seenJustNow);
    // Whole minutes, rounded down: 119 seconds is still 1 minute, 120 seconds is 2.
    const qint64 minutes = span.seconds / 60;
    if (minutes < 60) {
        if (minutes == 1) return l10n.text(seenOneMinuteAgo);
        return l10n.text(seenMinutesAgo).arg(minutes);
    }
    const QString time = formatSkeleton(span.seen, QStringLiteral("Hm"), localeName, zone);
    // From here on at least an hour has passed, so 23:50 read at 00:10 has already become "Seen 20
    // minutes ago", not "Seen yesterday at 23:50".
    if (span.sameDay) return l10n.text(seenTodayAt).arg(time);
    if (span.yesterday) return l10n.text(seenYesterdayAt).arg(time);
    // Elapsed days of 24 hours, not calendar days: 6 days and 23 hours gives 6 and shows a
    // weekday, a full 7 days shows a date. The year is added only when it differs from the current
    // local year.
    const qint64 days = span.seconds / 86400;
    QString date;
    if (days <= 6)
        date = formatPattern(span.seen, QStringLiteral("EEEE"), localeName, zone);
    else if (span.seen.date().year() == now.toTimeZone(zone).date().year())
        date = formatPattern(span.seen, QStringLiteral("MMM d"), localeName, zone);
    else
        date = formatPattern(span.seen, QStringLiteral("MMM d, y"), localeName, zone);
    // Both values go in with one call, so a percent sign inside the date could not be taken for a
    // place marker.
    return l10n.text(seenDateAt).arg(date, time);
}

QString formatPeoplePresenceLabel(const AppLocalizations& l10n,
                                  const std::optional<QDateTime>& lastSeenAt,
                                  const QString& localeName, bool online) {
    return formatPeoplePresenceLabel(l10n, lastSeenAt, localeName, online,
                                     QDateTime::currentDateTime(), QTimeZone::systemTimeZone());
}

QString formatPeoplePresenceLabel(const AppLocalizations& l10n,
                                  const std::optional<QDateTime>& lastSeenAt,
                                  const QString& localeName, bool online, const QDateTime& now,
                                  const QTimeZone& zone) {
    using namespace PresenceTexts;
    // The qualified name is needed because the bool parameter hides the text of the same name.
    if (online) return l10n.text(PresenceTexts::online);
    if (!lastSeenAt || !lastSeenAt->isValid()) return {};
    const SeenSpan span = spanOf(*lastSeenAt, now, zone);
    if (span.seconds < 0) return {};
    const qint64 minutes = span.seconds / 60;
    // Under a minute counts as one: 30 seconds gives 0 minutes, raised to 1.
    if (minutes < 60) return l10n.text(minutesAgo).arg(std::max<qint64>(1, minutes));
    // The upper bound matters on a day when the clocks go back: such a day has 25 hours, so 24
    // elapsed hours can fall on one date and are shown as 23.
    if (span.sameDay)
        return l10n.text(hoursAgo).arg(std::clamp<qint64>(span.seconds / 3600, 1, 23));
    if (span.yesterday) return l10n.text(PresenceTexts::yesterday);
    if (span.seconds / 86400 > 6)
        return formatPattern(span.seen, QStringLiteral("MMM d"), localeName, zone);
    return formatPattern(span.seen, QStringLiteral("EEEE"), localeName, zone);
}
