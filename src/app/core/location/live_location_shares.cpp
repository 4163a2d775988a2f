/*
 * Filters a chat's messages down to the running live shares, orders them and formats their time
 * left. The caller supplies now, so filter, text and tick interval agree when given the same
 * instant.
 */
#include "core/location/live_location_shares.h"

#include <algorithm>

namespace {

QDateTime liveShareOrderTime(const Message& message) {
    if (message.location && message.location->updatedAt) return *message.location->updatedAt;
    return message.createdAt;
}

}  // namespace

QList<Message> activeLiveLocationMessages(const QList<Message>& messages, const QString& userId,
                                          const QDateTime& now) {
    QList<Message> active;
    for (const Message& m : messages)
        if (m.location && m.location->isLiveActive(now)) active.append(m);
    if (active.size() < 2) return active;
    std::stable_sort(active.begin(), active.end(), [&userId](const Message& a, const Message& b) {
        const bool aOwn = a.senderId == userId;
        const bool bOwn = b.senderId == userId;
        // Ownership is compared before time, so an own share never rises above another user's,
        // however new it is.
        if (aOwn != bOwn) return !aOwn;
        return liveShareOrderTime(a) > liveShareOrderTime(b);
    });
    return active;
}

QString formatLiveLocationRemaining(const std::optional<QDateTime>& expiresAt,
                                    const QDateTime& now) {
    if (!expiresAt) return QStringLiteral("0:00");
    const qint64 seconds = now.secsTo(*expiresAt);
    if (seconds < 1) return QStringLiteral("0:00");
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    // 3900 s gives 1:05. Seconds are cut off, so the last 59 s already read 0:00.
    return QStringLiteral("%1:%2").arg(hours).arg(minutes, 2, 10, QLatin1Char('0'));
}

int liveLocationTickMs(const std::optional<QDateTime>& expiresAt, const QDateTime& now) {
    if (!expiresAt) return 0;
    // 120 s gives 2 and the slow tick, 119 s gives 1 and the fast one.
    const qint64 minutesLeft = now.secsTo(*expiresAt) / 60;
    return minutesLeft > 1 ? 30000 : 1000;
}
