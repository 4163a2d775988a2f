#pragma once
// The assistant persona's look at the user's coarse place: whether the user
// allows it (on unless switched off, kept by the server), the place the
// server named at the last sync, and the persona's peeks as the server tells
// them ("nivora:location-peek"): each lights `checking` for 12 s from the
// last one, which is what the peek badge shows. The settings load when a
// user is signed in and online; signing out resets everything.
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

class NivoraLocationPeekNotifier : public StateNotifier<NivoraLocationPeekState> {
    Q_OBJECT
public:
    static constexpr int kCheckingMs = 12000;

    explicit NivoraLocationPeekNotifier(ProviderContainer& container);
    ~NivoraLocationPeekNotifier() override;

    // The switch moves at once; the server's answer then stands. When the
    // request fails, the server's settings are loaded again.
    QCoro::Task<void> setEnabled(bool enabled);

private:
    void onSession();
    QCoro::Task<void> loadSettings();
    // Throws when the answer is not a settings object.
    void applySettings(const JsonNode& settings);
    void onPeek(const JsonNode& payload);

    ProviderContainer& m_container;
    std::unique_ptr<AppTimer> m_checkingTimer;
    QString m_loadedFor;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<NivoraLocationPeekNotifier> nivoraLocationPeekProvider;
