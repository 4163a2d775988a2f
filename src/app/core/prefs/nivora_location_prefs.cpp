#include "core/prefs/nivora_location_prefs.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/net/api_client.h"
#include "core/net/socket_service.h"
#include "core/session/session.h"
#include "models/iso_time.h"

#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPersonaLocation, "quillo.persona.location")

namespace {
const QString kSettingsPath = QStringLiteral("/api/users/me/nivora-location");
}  // namespace

NivoraLocationPeekNotifier::NivoraLocationPeekNotifier(ProviderContainer& container)
    : StateNotifier<NivoraLocationPeekState>(NivoraLocationPeekState{}), m_container(container) {
    m_checkingTimer = container.read(clockProvider).clock().createTimer(this);
    m_checkingTimer->setSingleShot(true);
    connect(m_checkingTimer.get(), &AppTimer::timeout, this, [this] {
        auto next = state();
        next.checking = false;
        setState(std::move(next));
    });
    container.read(socketProvider)
        .on(QStringLiteral("nivora:location-peek"), this,
            [this](const JsonNode& payload) { onPeek(payload); });
    container.read(sessionProvider).listen(this, [this](const SessionState&, const SessionState&) {
        onSession();
    });
    onSession();
}

NivoraLocationPeekNotifier::~NivoraLocationPeekNotifier() {
    *m_alive = false;
    m_checkingTimer->stop();
}

void NivoraLocationPeekNotifier::onSession() {
    const SessionState& session = m_container.read(sessionProvider).state();
    if (!session.isLoggedIn || !session.me) {
        m_checkingTimer->stop();
        m_loadedFor.clear();
        setState(NivoraLocationPeekState{});
        return;
    }
    // Loaded once per signed-in user and again after each return online.
    if (session.offline) {
        m_loadedFor.clear();
        return;
    }
    if (m_loadedFor == session.me->id) return;
    m_loadedFor = session.me->id;
    fireAndForget(loadSettings(), QStringLiteral("persona location settings"));
}

void NivoraLocationPeekNotifier::applySettings(const JsonNode& settings) {
    if (!settings.isObject()) throw std::runtime_error("settings are not an object");
    auto next = state();
    if (const JsonNode* enabled = settings.find(u"enabled"); enabled && enabled->isBool())
        next.enabled = enabled->toBool();
    if (const JsonNode* place = settings.find(u"placeLabel"); place && place->isString())
        next.placeLabel = place->toString();
    if (const JsonNode* synced = settings.find(u"lastSyncedAt"); synced && synced->isString())
        if (auto at = parseIsoDateTime(synced->toString())) next.lastSyncedAt = *at;
    next.loaded = true;
    setState(std::move(next));
}

QCoro::Task<void> NivoraLocationPeekNotifier::loadSettings() {
    auto alive = m_alive;
    try {
        auto request = m_container.read(apiProvider).get(kSettingsPath);
        const ApiResponse response = co_await std::move(request);
        if (!*alive) co_return;
        applySettings(response.json());
    } catch (const std::exception& e) {
        qCInfo(lcPersonaLocation).noquote() << "settings failed:" << e.what();
        if (!*alive) co_return;
        auto next = state();
        next.loaded = true;
        setState(std::move(next));
    }
}

QCoro::Task<void> NivoraLocationPeekNotifier::setEnabled(bool enabled) {
    auto alive = m_alive;
    auto next = state();
    next.enabled = enabled;
    setState(std::move(next));
    bool failed = false;
    try {
        auto request = m_container.read(apiProvider)
                           .patch(kSettingsPath, QJsonObject{{QStringLiteral("enabled"), enabled}});
        const ApiResponse response = co_await std::move(request);
        if (!*alive) co_return;
        applySettings(response.json());
    } catch (const std::exception& e) {
        qCInfo(lcPersonaLocation).noquote() << "switch failed:" << e.what();
        failed = true;
    }
    if (failed && *alive) {
        auto reloading = loadSettings();
        co_await std::move(reloading);
    }
}

void NivoraLocationPeekNotifier::onPeek(const JsonNode& payload) {
    if (!state().enabled) return;
    auto next = state();
    next.checking = true;
    const JsonNode* at = payload.find(u"peekedAt");
    if (!at || !at->isString()) {
        next.lastPeekAt = m_container.read(clockProvider).clock().now();
    } else if (auto parsed = parseIsoDateTime(at->toString())) {
        next.lastPeekAt = *parsed;
    }
    if (const JsonNode* place = payload.find(u"placeLabel"); place && place->isString())
        next.lastPeekPlace = place->toString();
    setState(std::move(next));
    m_checkingTimer->stop();
    m_checkingTimer->start(kCheckingMs);
}

const Provider<NivoraLocationPeekNotifier> nivoraLocationPeekProvider{
    [](ProviderContainer& c) { return std::make_unique<NivoraLocationPeekNotifier>(c); }};
