#pragma once

#if !defined(_WIN32)

#include "platform/notification_layer.h"

#include <QDBusConnection>
#include <QHash>

// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus: GNOME Shell, Plasma,
// dunst, xfce4-notifyd...). A click is the service's "default" action.
class FreedesktopNotificationLayer final : public NotificationLayer {
    Q_OBJECT
public:
    explicit FreedesktopNotificationLayer(QDBusConnection bus, QObject* parent = nullptr);

    void initialize(const NotificationIdentity& identity,
                    std::function<void(const QString&)> tapped) override;
    // Linux starts no program from a click: always none.
    std::optional<QString> launchPayload() override { return std::nullopt; }
    QCoro::Task<void> show(NotificationRequest request) override;
    QCoro::Task<void> cancel(int id) override;

    // What the service said about itself at initialisation ("dunst", ...).
    QString serverName() const { return m_serverName; }

private slots:
    void onActionInvoked(uint serverId, const QString& action);
    void onClosed(uint serverId, uint reason);

private:
    QString logoFileFor(const QByteArray& png) const;

    QDBusConnection m_bus;
    NotificationIdentity m_identity;
    std::function<void(const QString&)> m_tapped;
    QString m_serverName;
    bool m_bodyMarkup = false;
    QHash<int, uint> m_serverIds;
    QHash<uint, QString> m_payloads;
};

#endif
