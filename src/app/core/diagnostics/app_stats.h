#pragma once
// The server's activity figures (GET "/api/stats/app"), fetched the first
// time someone asks and then kept for the run. A failed fetch is tried again
// up to 10 times, 200 ms after the first failure and twice as long after each
// next one, at most 6.4 s; after the last failure the state stays failed.

#include "core/base/async_value.h"
#include "core/base/providers.h"

#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <memory>

using AppStatsState = AsyncValue<QVariantMap>;

class AppStatsNotifier : public StateNotifier<AppStatsState> {
    Q_OBJECT
public:
    static constexpr int kMaxRetries = 10;

    explicit AppStatsNotifier(ProviderContainer& container);
    ~AppStatsNotifier() override;

    // Starts the fetch the first time; later calls do nothing.
    void ensureLoaded();
    bool started() const { return m_started; }

private:
    QCoro::Task<void> load();

    ProviderContainer& m_container;
    bool m_started = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<AppStatsNotifier> appStatsProvider;
