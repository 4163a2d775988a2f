#pragma once
// A notification layer that only records: what was shown and taken back, in
// order. Tests read it and click its notifications; each step can be made to
// fail.

#include "platform/notification_layer.h"

#include <QList>

class RecordingNotificationLayer final : public NotificationLayer {
    Q_OBJECT
public:
    using NotificationLayer::NotificationLayer;

    void initialize(const NotificationIdentity& identity,
                    std::function<void(const QString&)> tapped) override;
    std::optional<QString> launchPayload() override;
    QCoro::Task<void> show(NotificationRequest request) override;
    QCoro::Task<void> cancel(int id) override;

    // Clicks a notification as the user would (the payload given).
    void tap(const QString& payload);
    // The notifications on screen now (shown and neither replaced nor taken back).
    QList<NotificationRequest> onScreen() const;

    // Scripted behaviour.
    QString failInitializeWith;
    QString failLaunchWith;
    QString failShowWith;
    QString failCancelWith;
    std::optional<QString> launchedWith;

    // What happened.
    std::optional<NotificationIdentity> identity;
    QList<NotificationRequest> shown;
    QList<int> cancelled;

signals:
    void shownChanged();

private:
    std::function<void(const QString&)> m_tapped;
    QList<NotificationRequest> m_onScreen;
};
