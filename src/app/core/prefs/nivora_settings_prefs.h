#pragma once
// The persona's one server setting the founder may change: whether the
// weekly pet-health summaries are written with the stronger ("Pro") model or
// the faster one. Loaded at most once per run, and only for the founder;
// nobody else causes a request. A save shows the new value at once and puts
// the previous one back when the server refuses it.

#include "core/base/providers.h"

#include <QCoro/QCoroTask>

#include <memory>

struct NivoraSettingsState {
    // The server value has been asked for, with or without success.
    bool loaded = false;
    bool loading = false;
    bool weeklyHealthSummaryPro = true;
    bool operator==(const NivoraSettingsState&) const = default;
};

class NivoraSettingsNotifier : public StateNotifier<NivoraSettingsState> {
    Q_OBJECT
public:
    explicit NivoraSettingsNotifier(ProviderContainer& container);
    ~NivoraSettingsNotifier() override;

    // Once per run, for a signed-in founder only; a failed load is not tried
    // again. Never throws.
    QCoro::Task<void> loadIfNeeded();
    // A refused request (the server's answer, a time-out, no connection)
    // restores the value this save replaced; other errors reach the caller.
    QCoro::Task<void> setWeeklyHealthSummaryPro(bool value);

private:
    ProviderContainer& m_container;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<NivoraSettingsNotifier> nivoraSettingsProvider;
