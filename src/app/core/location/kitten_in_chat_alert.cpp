/*
 * Listens for pet alerts on the socket and holds at most one of them as state for the open chat. A
 * payload passes the gates in onPayload, is parsed, and reaches show, which sets the state and
 * starts the hide timer; the timer's end leads to dismiss. Nothing is listened for until the
 * provider is first read, which the bootstrap provider takes care of.
 */
#include "core/location/kitten_in_chat_alert.h"

#include "core/base/clock.h"
#include "core/chat/chat_search.h"
#include "core/net/socket_service.h"
#include "core/prefs/kitten_tracking_prefs.h"
#include "models/record_reader.h"

#include <QDebug>

KittenAlertCategory kittenAlertCategoryFromWire(const QString& text) {
    if (text == QLatin1String("enter_danger")) return KittenAlertCategory::enterDanger;
    if (text == QLatin1String("leave_danger")) return KittenAlertCategory::leaveDanger;
    if (text == QLatin1String("enter_safe")) return KittenAlertCategory::enterSafe;
    return KittenAlertCategory::other;
}

std::optional<KittenInChatAlert> kittenInChatAlertFromPayload(const JsonNode& payload) {
    const RecordReader r(payload);
    const QString title = r.optText(u"title").value_or(QString()).trimmed();
    const QString body = r.optText(u"body").value_or(QString()).trimmed();
    // The value is not used; the read stays because a "petId" that is not a text must throw like
    // the other fields.
    r.optText(u"petId");
    const auto category = r.optText(u"alertCategory");
    if (title.isEmpty() || body.isEmpty()) return std::nullopt;
    return KittenInChatAlert{title, body,
                             kittenAlertCategoryFromWire(category.value_or(QString()))};
}

KittenInChatAlertNotifier::KittenInChatAlertNotifier(ProviderContainer& container)
    : m_container(container) {
    m_hideTimer = container.read(clockProvider).clock().createTimer(this);
    m_hideTimer->setSingleShot(true);
    connect(m_hideTimer.get(), &AppTimer::timeout, this, [this] { dismiss(); });
    connect(&container.read(socketProvider).onKittenAlert(), &SocketEventStream::received, this,
            [this](const JsonNode& payload) { onPayload(payload); });
}

KittenInChatAlertNotifier::~KittenInChatAlertNotifier() = default;

void KittenInChatAlertNotifier::onPayload(const JsonNode& payload) {
    // An alert that meets a closed gate is dropped, not kept for later.
    if (!m_container.read(kittenInChatAlertEnabledProvider).state()) return;
    if (!ChatVisibility::foregroundConversationId) return;
    // A malformed payload ends here, so it neither escapes into the signal's sender nor disturbs
    // an alert already shown.
    try {
        if (const auto alert = kittenInChatAlertFromPayload(payload)) show(*alert);
    } catch (const std::exception& e) {
        qDebug().noquote() << "Kitten alert dropped:" << e.what();
    }
}

// The time starts anew with each call: an alert at 0 s followed by another at 5 s leaves the
// second one up until 12.5 s.
void KittenInChatAlertNotifier::show(const KittenInChatAlert& alert) {
    m_hideTimer->stop();
    setState(alert);
    m_hideTimer->start(kShowMs);
}

void KittenInChatAlertNotifier::dismiss() {
    m_hideTimer->stop();
    if (state()) setState(std::nullopt);
}

const Provider<KittenInChatAlertNotifier> kittenInChatAlertProvider{
    [](ProviderContainer& c) { return std::make_unique<KittenInChatAlertNotifier>(c); }};

const Provider<QObject> kittenInChatAlertBootstrapProvider{[](ProviderContainer& c) {
    c.read(kittenInChatAlertProvider);
    return std::make_unique<QObject>();
}};
