#pragma once
// What the client needs of the desktop's notifications: show one under a
// number of ours (showing again under the same number replaces it), take it
// back, and hear which one the user clicked. One layer per platform:
// freedesktop notifications over the session bus on Linux, and a recording
// layer that tests (and a desktop without a notification service) use.

#include "core/base/clock.h"
#include "core/base/providers.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

class NotificationLayerError : public std::runtime_error {
public:
    explicit NotificationLayerError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

// Who the notifications come from.
struct NotificationIdentity {
    QString appName;
    QString appUserModelId;
    QString toastActivatorGuid;
};

struct NotificationRequest {
    // Ours: a non-negative 31-bit number.
    int id = 0;
    QString title;
    QString body;
    // Handed back when the user clicks the notification.
    QString payload;
    // No sound (the app is in the foreground).
    bool silent = false;
    // A PNG shown in place of the application's icon, and its alternative text.
    QByteArray logoPng;
    QString logoAlt;

    bool operator==(const NotificationRequest&) const = default;
};

class NotificationLayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~NotificationLayer() override = default;

    // Throws NotificationLayerError when the desktop offers no notifications.
    // `tapped` gets the payload of each notification the user clicks.
    virtual void initialize(const NotificationIdentity& identity,
                            std::function<void(const QString&)> tapped) = 0;
    // The payload of the notification whose click started this process; none
    // when it was started otherwise. May throw NotificationLayerError.
    virtual std::optional<QString> launchPayload() = 0;
    // Throws NotificationLayerError when the desktop refuses it.
    virtual QCoro::Task<void> show(NotificationRequest request) = 0;
    // Throws NotificationLayerError; an unknown id is no error.
    virtual QCoro::Task<void> cancel(int id) = 0;

    // Shows the notification at the wall-clock instant `at`, replacing one
    // scheduled under the same id. Throws NotificationLayerError when `at` is
    // not in the future. Desktops without scheduled notifications (freedesktop,
    // balloons) keep the schedule in this process, on the scheduler clock: a
    // reminder due while the client is not running is not shown.
    virtual QCoro::Task<void> schedule(NotificationRequest request, QDateTime at);
    // Takes back a notification by id, whether still scheduled or shown.
    virtual QCoro::Task<void> cancelScheduled(int id);
    // The ids scheduled and not yet shown, ascending.
    QList<int> scheduledIds() const;
    // The clock the in-process schedule runs on (the system clock until set).
    void setSchedulerClock(Clock* clock) { m_schedulerClock = clock; }

private:
    struct Scheduled {
        NotificationRequest request;
        QDateTime at;
        std::unique_ptr<AppTimer> timer;
    };
    void arm(int id);
    Clock& schedulerClock() const;

    Clock* m_schedulerClock = nullptr;
    std::map<int, Scheduled> m_scheduled;
};

// The layer of this platform.
std::unique_ptr<NotificationLayer> createPlatformNotificationLayer();

extern const Provider<NotificationLayer> notificationLayerProvider;
