#pragma once
// The offline debug log: a newest-first history of the client's connectivity
// on this device (session offline/online switches, the realtime socket's
// notes, the session's connectivity notes and the composer's send notes),
// at most 120 entries in the preferences store. It never leaves the device.

#include "core/base/providers.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

struct OfflineDebugLogEntry {
    QDateTime at;
    // A transition: went offline (true) or came back (false). A note: it
    // reads as a failure.
    bool wentOffline = true;
    std::optional<QString> detail;  // the note's text; none for a transition

    QJsonObject toJson() const;
    // None without a readable "at".
    static std::optional<OfflineDebugLogEntry> fromJson(const QJsonObject& json);
    bool operator==(const OfflineDebugLogEntry&) const = default;
};

using OfflineDebugLogState = QList<OfflineDebugLogEntry>;

class SessionNotifier;
struct SessionState;

class OfflineDebugLogNotifier : public StateNotifier<OfflineDebugLogState> {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 120;
    static inline const QString kKey = QStringLiteral("offline_debug_log_v1");

    // Follows the session and loads the stored log right after.
    explicit OfflineDebugLogNotifier(ProviderContainer& container);

    // Notes are dropped until the stored log is loaded.
    void recordSessionEvent(const QString& text);
    void recordSocketEvent(const QString& text);
    void recordComposerSendEvent(const QString& text, bool isError = false);
    void clear();

    bool isLoaded() const { return m_loaded; }

signals:
    void loaded();

private:
    void load();
    void onSession(const SessionState& previous, const SessionState& next);
    void recordSessionOffline(bool offline);
    void append(OfflineDebugLogEntry entry);
    QDateTime now() const;

    ProviderContainer& m_container;
    SessionNotifier& m_session;
    std::optional<bool> m_lastOffline;
    bool m_loaded = false;
};

extern const Provider<OfflineDebugLogNotifier> offlineDebugLogProvider;

// Reading it wires the session's, the socket's and the composer's notes to the
// log; dropping it unhooks the session's and the composer's.
extern const Provider<QObject> offlineDebugLogBootstrapProvider;
