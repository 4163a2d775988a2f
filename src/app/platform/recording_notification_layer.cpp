/*
 * Answers the notification calls from memory. Each override checks its own failure text before it
 * changes anything, so a failed call leaves no record. A shown request goes into two lists: shown
 * keeps the whole history, while m_onScreen follows replacements and cancellations. A tap reaches
 * the callback stored by the last successful initialize().
 */
#include "platform/recording_notification_layer.h"

void RecordingNotificationLayer::initialize(const NotificationIdentity& given,
                                            std::function<void(const QString&)> tapped) {
    if (!failInitializeWith.isEmpty()) throw NotificationLayerError(failInitializeWith);
    identity = given;
    m_tapped = std::move(tapped);
}

std::optional<QString> RecordingNotificationLayer::launchPayload() {
    if (!failLaunchWith.isEmpty()) throw NotificationLayerError(failLaunchWith);
    return launchedWith;
}

QCoro::Task<void> RecordingNotificationLayer::show(NotificationRequest request) {
    if (!failShowWith.isEmpty()) throw NotificationLayerError(failShowWith);
    // An id is on screen once: showing 1, 2, 1 leaves 2, 1 here and three entries in shown.
    m_onScreen.removeIf([&](const NotificationRequest& r) { return r.id == request.id; });
    m_onScreen.append(request);
    shown.append(std::move(request));
    emit shownChanged();
    co_return;
}

QCoro::Task<void> RecordingNotificationLayer::cancel(int id) {
    if (!failCancelWith.isEmpty()) throw NotificationLayerError(failCancelWith);
    cancelled.append(id);
    m_onScreen.removeIf([&](const NotificationRequest& r) { return r.id == id; });
    co_return;
}

void RecordingNotificationLayer::tap(const QString& payload) {
    if (m_tapped) m_tapped(payload);
}

QList<NotificationRequest> RecordingNotificationLayer::onScreen() const {
    return m_onScreen;
}
