/*
 * Collects connectivity switches and free-text notes into one capped list that is saved to Prefs
 * on each addition. Session changes arrive through a listener, while notes come in through hooks
 * that the bootstrap provider installs; both paths end in append. Nothing is recorded until load
 * has put the stored list into the state. m_lastOffline remembers the last known session flag, so
 * that a switch is logged only when it differs from it.
 */
#include "services/diagnostics/offline_debug_log.h"

#include "core/base/clock.h"
#include "core/base/prefs.h"
#include "core/diagnostics/composer_send_debug_log.h"
#include "core/net/socket_service.h"
#include "core/session/session.h"
#include "core/session/session_connectivity_log.h"
#include "models/iso_time.h"

#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

namespace {

// Plain substring search. The words must be given in lower case, as the callers lower only the
// text.
bool containsAny(const QString& lowered, std::initializer_list<const char*> words) {
    for (const char* word : words)
        if (lowered.contains(QLatin1String(word))) return true;
    return false;
}

}  // namespace

QJsonObject OfflineDebugLogEntry::toJson() const {
    QJsonObject json{{QStringLiteral("at"), isoDateTimeText(at)},
                     {QStringLiteral("wentOffline"), wentOffline}};
    // The key is left out for a transition, which is how fromJson tells it from a note when
    // reading back.
    if (detail) json.insert(QStringLiteral("detail"), *detail);
    return json;
}

std::optional<OfflineDebugLogEntry> OfflineDebugLogEntry::fromJson(const QJsonObject& json) {
    const QJsonValue at = json.value(QStringLiteral("at"));
    if (!at.isString()) return std::nullopt;
    const auto parsed = parseIsoDateTime(at.toString());
    if (!parsed) return std::nullopt;
    OfflineDebugLogEntry entry;
    entry.at = parsed->toLocalTime();
    const QJsonValue offline = json.value(QStringLiteral("wentOffline"));
    // A missing or non-boolean flag reads as true, the same as the struct's default.
    entry.wentOffline = offline.isBool() ? offline.toBool() : true;
    const QJsonValue detail = json.value(QStringLiteral("detail"));
    if (detail.isString()) entry.detail = detail.toString();
    return entry;
}

OfflineDebugLogNotifier::OfflineDebugLogNotifier(ProviderContainer& container)
    : m_container(container), m_session(container.read(sessionProvider)) {
    // Listening starts before loading, but onSession ignores changes until m_loaded is set. load
    // then takes the session's current flag, so a switch in between becomes the starting point
    // instead of an entry.
    m_session.listen(this, [this](const SessionState& previous, const SessionState& next) {
        onSession(previous, next);
    });
    QTimer::singleShot(0, this, [this] { load(); });
}

QDateTime OfflineDebugLogNotifier::now() const {
    return m_container.read(clockProvider).clock().now().toLocalTime();
}

void OfflineDebugLogNotifier::load() {
    OfflineDebugLogState stored;
    const QStringList lines = Prefs::instance().stringList(kKey).value_or(QStringList());
    for (const QString& line : lines) {
        const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8());
        if (!doc.isObject()) continue;
        if (auto entry = OfflineDebugLogEntry::fromJson(doc.object())) stored << *entry;
    }
    const SessionState& session = m_session.state();
    // The flag counts only for an initialised, signed-in session. Otherwise the last value is left
    // empty, and the first switch seen after sign-in is logged whichever way it goes.
    if (session.initialized && session.isLoggedIn)
        m_lastOffline = session.offline;
    else
        m_lastOffline.reset();
    m_loaded = true;
    // Replacing the state loses nothing, because append isn't reached before m_loaded is set.
    setState(stored);
    emit loaded();
}

void OfflineDebugLogNotifier::onSession(const SessionState& previous, const SessionState& next) {
    if (!next.initialized || !next.isLoggedIn || !m_loaded) return;
    if (previous.offline != next.offline) recordSessionOffline(next.offline);
}

void OfflineDebugLogNotifier::recordSessionOffline(bool offline) {
    // An empty m_lastOffline equals neither true nor false, so it lets the switch through.
    if (m_lastOffline == offline) return;
    m_lastOffline = offline;
    append({now(), offline, std::nullopt});
}

void OfflineDebugLogNotifier::recordSocketEvent(const QString& text) {
    if (!m_loaded) return;
    const QString lowered = text.toLower();
    // For a socket note wentOffline means failure: "Disconnected by server" sets it, "Connected"
    // doesn't.
    append({now(), containsAny(lowered, {"error", "disconnect"}), text});
}

void OfflineDebugLogNotifier::recordSessionEvent(const QString& text) {
    if (!m_loaded) return;
    const QString lowered = text.toLower();
    append({now(), containsAny(lowered, {"offline", "failed", "invalid"}), text});
}

void OfflineDebugLogNotifier::recordComposerSendEvent(const QString& text, bool isError) {
    if (!m_loaded) return;
    const QString lowered = text.toLower();
    // The caller's flag is enough by itself, and the text can only add to it: "Send timeout" is
    // marked as a failure even with isError false.
    const bool failure = isError || containsAny(lowered, {"error", "failed", "timeout",
                                                          "still active", "not connected"});
    append({now(), failure, text});
}

void OfflineDebugLogNotifier::append(OfflineDebugLogEntry entry) {
    OfflineDebugLogState next = state();
    // New entries go to the front, so the resize drops from the old end: with 120 entries present,
    // the next one pushes out the oldest.
    next.prepend(std::move(entry));
    if (next.size() > kMaxEntries) next.resize(kMaxEntries);
    setState(std::move(next));
    QStringList lines;
    for (const OfflineDebugLogEntry& e : state())
        lines << QString::fromUtf8(QJsonDocument(e.toJson()).toJson(QJsonDocument::Compact));
    Prefs& prefs = Prefs::instance();
    prefs.setStringList(kKey, lines);
    prefs.sync();
}

void OfflineDebugLogNotifier::clear() {
    setState({});
    // Takes the session's present flag as the new baseline, so the emptied log starts with the
    // next real switch and not with a repeat of the current condition.
    m_lastOffline = m_session.state().offline;
    Prefs& prefs = Prefs::instance();
    prefs.remove(kKey);
    prefs.sync();
}

const Provider<OfflineDebugLogNotifier> offlineDebugLogProvider{
    [](ProviderContainer& c) { return std::make_unique<OfflineDebugLogNotifier>(c); }};

namespace {

// Unhooks the session's and the composer's notes when it goes.
class OfflineDebugLogWiring : public QObject {
public:
    // The hooks hold a raw pointer to the container, so they are replaced with empty ones when the
    // wiring goes.
    ~OfflineDebugLogWiring() override {
        setSessionConnectivityLogHook({});
        setComposerSendLogHook({});
    }
};

}  // namespace

const Provider<QObject> offlineDebugLogBootstrapProvider{[](ProviderContainer& c) {
    auto wiring = std::make_unique<OfflineDebugLogWiring>();
    // Creates the log up front. The forwarders check exists and would drop their notes if nobody
    // had read the provider yet.
    c.read(offlineDebugLogProvider);
    // Each forwarder finds the log at the moment of the call.
    ProviderContainer* container = &c;
    setSessionConnectivityLogHook([container](const QString& text) {
        if (container->exists(offlineDebugLogProvider))
            container->read(offlineDebugLogProvider).recordSessionEvent(text);
    });
    setComposerSendLogHook([container](const QString& text, bool isError) {
        if (container->exists(offlineDebugLogProvider))
            container->read(offlineDebugLogProvider).recordComposerSendEvent(text, isError);
    });
    c.read(socketProvider).setOnDebugEvent([container](const QString& text) {
        if (container->exists(offlineDebugLogProvider))
            container->read(offlineDebugLogProvider).recordSocketEvent(text);
    });
    // Handing it out as a QObject still runs the wiring's own destructor, since QObject's is
    // virtual.
    return std::unique_ptr<QObject>(std::move(wiring));
}};
