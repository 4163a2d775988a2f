#pragma once
// The assistant persona's look at the user's coarse place: whether the user
// allows it (on unless switched off, kept by the server), the place the
// server named at the last sync, and the persona's peeks as the server tells
// them ("nivora:location-peek"): each lights `checking` for 12 s from the
// last one, which is what the peek badge shows. The settings load when a
// user is signed in and online; signing out resets everything.
//
// While allowed, signed in and online, the device's place goes to the server
// at sign-in and every 30 minutes, coarsened to a 0.05° grid (about 5 km)
// before it leaves the device: the persona is promised the city, not the
// street.
#include "core/base/providers.h"
#include "models/json/json_node.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

class AppTimer;

struct NivoraLocationPeekState {
    bool enabled = true;
    std::optional<QString> placeLabel;
    std::optional<QDateTime> lastSyncedAt;
    // A peek happened less than 12 s ago.
    bool checking = false;
    std::optional<QDateTime> lastPeekAt;
    std::optional<QString> lastPeekPlace;
    // The settings request has finished, with or without success.
    bool loaded = false;
    bool operator==(const NivoraLocationPeekState&) const = default;
};

// One row of the peek history. Known purposes: "weather", "avatar" (an
// outfit suggestion), "nearby" and "sync"; others are shown as "sync".
struct NivoraLocationPeekEntry {
    QString id;
    QString purpose;
    QString placeLabel;
    QDateTime peekedAt;
    // Throws std::runtime_error without "id" or a readable "peekedAt".
    static NivoraLocationPeekEntry fromJson(const JsonNode& json);
    bool operator==(const NivoraLocationPeekEntry&) const = default;
};

// The coordinate on the 0.05° grid the sync sends.
double coarseCoordinate(double degrees);

class NivoraLocationPeekNotifier : public StateNotifier<NivoraLocationPeekState> {
    Q_OBJECT
public:
    static constexpr int kCheckingMs = 12000;
    static constexpr int kSyncIntervalMs = 1800 * 1000;
    static constexpr int kSyncFixLimitMs = 12000;
    static constexpr int kSyncRetryDelayMs = 2000;
    static constexpr double kGridDegrees = 0.05;

    explicit NivoraLocationPeekNotifier(ProviderContainer& container);
    ~NivoraLocationPeekNotifier() override;

    // The switch moves at once; the server's answer then stands. When the
    // request fails, the server's settings are loaded again.
    QCoro::Task<void> setEnabled(bool enabled);
    // One sync of the place, when allowed, signed in and online; never throws.
    QCoro::Task<void> syncLocationNow();
    // The server's peek history, in its order; throws on any failure.
    QCoro::Task<QList<NivoraLocationPeekEntry>> fetchPeekHistory();
    bool syncLoopRunning() const;

private:
    void onSession();
    void startSyncLoop();
    // With `syncWhenEnabled`, a sync follows when the server says allowed.
    QCoro::Task<void> loadSettings(bool syncWhenEnabled = true);
    // Throws when the answer is not a settings object.
    void applySettings(const JsonNode& settings);
    void onPeek(const JsonNode& payload);

    ProviderContainer& m_container;
    std::unique_ptr<AppTimer> m_checkingTimer;
    std::unique_ptr<AppTimer> m_syncTimer;
    QString m_loadedFor;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<NivoraLocationPeekNotifier> nivoraLocationPeekProvider;
