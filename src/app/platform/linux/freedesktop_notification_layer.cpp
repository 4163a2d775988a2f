/*
 * Shows desktop notifications by calling the notification service over D-Bus and turns clicks on
 * them into a callback. The initialize step has to run first: it asks the service what it can do,
 * keeps the identity and callback, and subscribes to the service's signals. Two tables link the
 * sides: m_serverIds maps the caller's id to the id the service gave, and m_payloads maps the
 * service's id to the text handed to the callback. Showing fills both, while cancelling and the
 * close signal take entries out again.
 */
#if !defined(_WIN32)

#include "platform/linux/freedesktop_notification_layer.h"

#include "platform/linux/secret_service_client.h"

#include <QCryptographicHash>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <QCoro/QCoroSignal>

namespace {

const QString kNotifyService = QStringLiteral("org.freedesktop.Notifications");
const QString kNotifyPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kNotifyInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr int kNotifyTimeoutMs = 5000;

// Blocks the calling thread until the service replies, for at most kNotifyTimeoutMs. An error
// reply, which is also how QtDBus reports a timeout, becomes an exception, so callers can read the
// arguments without checking the type.
QDBusMessage notifyCallOrThrow(QDBusConnection& bus, const QString& method,
                               const QVariantList& arguments = {}) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kNotifyService, kNotifyPath, kNotifyInterface, method);
    call.setArguments(arguments);
    const QDBusMessage reply = bus.call(call, QDBus::Block, kNotifyTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw NotificationLayerError(reply.errorName() + QStringLiteral(": ") +
                                     reply.errorMessage());
    return reply;
}

// A service that shows markup would read "<" in a message as a tag.
QString notifyPlainForMarkup(const QString& text) {
    return text.toHtmlEscaped();
}

}  // namespace

FreedesktopNotificationLayer::FreedesktopNotificationLayer(QDBusConnection bus, QObject* parent)
    : NotificationLayer(parent), m_bus(std::move(bus)) {}

// Makes two blocking calls, so a service that hangs can hold the caller for up to 5 seconds in
// each. The signals are connected last: when either call throws, no subscription is left behind
// and the old identity and callback stay.
void FreedesktopNotificationLayer::initialize(const NotificationIdentity& identity,
                                              std::function<void(const QString&)> tapped) {
    if (!m_bus.isConnected()) throw NotificationLayerError(QStringLiteral("no session bus"));
    const QDBusMessage info = notifyCallOrThrow(m_bus, QStringLiteral("GetServerInformation"));
    m_serverName = info.arguments().value(0).toString();
    const QDBusMessage caps = notifyCallOrThrow(m_bus, QStringLiteral("GetCapabilities"));
    // An empty reply gives an empty list here, which counts as no markup support, and bodies are
    // then sent unescaped.
    m_bodyMarkup = caps.arguments().value(0).toStringList().contains(QStringLiteral("body-markup"));
    m_identity = identity;
    m_tapped = std::move(tapped);
    m_bus.connect(kNotifyService, kNotifyPath, kNotifyInterface, QStringLiteral("ActionInvoked"),
                  this, SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(kNotifyService, kNotifyPath, kNotifyInterface,
                  QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

// Names the file after the SHA-1 of its content, so the same logo shown again reuses one file and
// a changed logo gets a new path.
QString FreedesktopNotificationLayer::logoFileFor(const QByteArray& png) const {
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/notification_logos";
    QDir().mkpath(folder);
    const QString path =
        folder + QLatin1Char('/') +
        QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Sha1).toHex()) +
        QStringLiteral(".png");
    if (!QFile::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
            throw NotificationLayerError(QStringLiteral("cannot write ") + path);
    }
    return path;
}

QCoro::Task<void> FreedesktopNotificationLayer::show(NotificationRequest request) {
    if (!m_bus.isConnected()) throw NotificationLayerError(QStringLiteral("no session bus"));
    // The specification types urgency as a byte, where 1 is normal. A plain int would travel as a
    // 32-bit integer, hence the uchar.
    QVariantMap hints{{QStringLiteral("suppress-sound"), request.silent},
                      {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}};
    if (!m_identity.appUserModelId.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), m_identity.appUserModelId);
    QString icon;
    if (!request.logoPng.isEmpty()) {
        icon = logoFileFor(request.logoPng);
        hints.insert(QStringLiteral("image-path"), icon);
    }
    // Zero asks the service for a new notification, any other value replaces that one. If id 7 was
    // first shown as 42, showing 7 again sends 42 and updates it in place.
    const uint replaces = m_serverIds.value(request.id, 0);
    QDBusMessage call = QDBusMessage::createMethodCall(kNotifyService, kNotifyPath,
                                                       kNotifyInterface, QStringLiteral("Notify"));
    // Only the body may carry markup, so the title goes unescaped. Actions are pairs of key and
    // label, and -1 leaves the display time to the service.
    call.setArguments({m_identity.appName, replaces, icon, request.title,
                       m_bodyMarkup ? notifyPlainForMarkup(request.body) : request.body,
                       QStringList{QStringLiteral("default"), QStringLiteral("Open")}, hints, -1});
    QDBusPendingCallWatcher watcher(m_bus.asyncCall(call, kNotifyTimeoutMs));
    if (!watcher.isFinished()) co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<uint> reply = watcher;
    if (reply.isError())
        throw NotificationLayerError(reply.error().name() + QStringLiteral(": ") +
                                     reply.error().message());
    const uint serverId = reply.value();
    // The service may answer with a new id although a replacement was asked for. If 42 was sent
    // and 43 came back, the payload of 42 is dropped before 43 is recorded.
    if (replaces != 0 && replaces != serverId) m_payloads.remove(replaces);
    m_serverIds.insert(request.id, serverId);
    m_payloads.insert(serverId, request.payload);
}

// An id that was never shown, or whose notification has closed, is ignored without a call.
QCoro::Task<void> FreedesktopNotificationLayer::cancel(int id) {
    const uint serverId = m_serverIds.value(id, 0);
    if (serverId == 0) co_return;
    // Removed before the wait, so that showing the same id meanwhile starts a new notification
    // instead of replacing the one being closed.
    m_serverIds.remove(id);
    QDBusMessage call = QDBusMessage::createMethodCall(
        kNotifyService, kNotifyPath, kNotifyInterface, QStringLiteral("CloseNotification"));
    call.setArguments({serverId});
    QDBusPendingCallWatcher watcher(m_bus.asyncCall(call, kNotifyTimeoutMs));
    if (!watcher.isFinished()) co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    // Dropped before the error check, so the payload goes even when the service refuses to close.
    m_payloads.remove(serverId);
    if (watcher.isError())
        throw NotificationLayerError(watcher.error().name() + QStringLiteral(": ") +
                                     watcher.error().message());
}

// The service may also signal clicks on other programs' notifications. Ids without a payload here
// are ignored.
void FreedesktopNotificationLayer::onActionInvoked(uint serverId, const QString& action) {
    if (action != QLatin1String("default")) return;
    const auto payload = m_payloads.constFind(serverId);
    if (payload == m_payloads.constEnd()) return;
    if (m_tapped) m_tapped(*payload);
}

void FreedesktopNotificationLayer::onClosed(uint serverId, uint) {
    // The payload stays for a click that the service reports after closing.
    for (auto it = m_serverIds.begin(); it != m_serverIds.end();) {
        // After this, showing the same caller id again sends 0 and opens a new notification. The
        // search is by value because the table is keyed by the caller's id, and erase already
        // returns the next entry.
        if (it.value() == serverId)
            it = m_serverIds.erase(it);
        else
            ++it;
    }
}

std::unique_ptr<NotificationLayer> createPlatformNotificationLayer() {
    return std::make_unique<FreedesktopNotificationLayer>(
        SecretServiceClient::sessionBusIfRunning());
}

#endif
