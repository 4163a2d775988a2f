/*
 * Loads the statistics once per notifier and publishes each outcome as state. ensureLoaded starts
 * the load coroutine, which repeats fetch, failure state and a growing wait until an answer
 * arrives or the retries run out. The notifier can be destroyed while load is suspended, so the
 * coroutine holds its own share of the alive flag and checks it after each wait before it touches
 * the notifier.
 */
#include "core/diagnostics/app_stats.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/net/api_client.h"
#include "core/net/api_errors.h"

#include <QJsonObject>

AppStatsNotifier::AppStatsNotifier(ProviderContainer& container) : m_container(container) {}

AppStatsNotifier::~AppStatsNotifier() {
    *m_alive = false;
}

void AppStatsNotifier::ensureLoaded() {
    if (m_started) return;
    m_started = true;
    fireAndForget(load(), QStringLiteral("appStats"));
}

QCoro::Task<void> AppStatsNotifier::load() {
    std::shared_ptr<bool> alive = m_alive;
    ApiClient& api = m_container.read(apiProvider);
    Clock& clock = m_container.read(clockProvider).clock();
    int waitMs = 200;
    for (int attempt = 0;; ++attempt) {
        QString failure;
        try {
            auto fetching = api.get(QStringLiteral("/api/stats/app"));
            ApiResponse response = co_await std::move(fetching);
            if (!*alive) co_return;
            // The throw lands in the catch below, so an answer of the wrong shape is retried like
            // a failed request.
            if (!response.data.isObject()) throw std::runtime_error("the statistics are not a map");
            setState(AppStatsState::data(response.data.toObject().toVariantMap()));
            co_return;
        } catch (const std::exception& e) {
            // C++ forbids co_await inside a catch block, so the handler only keeps the text and
            // the wait happens after it.
            failure = QString::fromUtf8(e.what());
        }
        if (!*alive) co_return;
        setState(AppStatsState::failure(failure));
        // Attempts count from 0, so kMaxRetries = 10 allows 11 requests in all.
        if (attempt >= kMaxRetries) co_return;
        auto waiting = sleepFor(clock, waitMs);
        co_await std::move(waiting);
        if (!*alive) co_return;
        // The waits run 200, 400, 800, 1600, 3200 and then 6400 ms for the remaining retries.
        waitMs = std::min(waitMs * 2, 6400);
    }
}

const Provider<AppStatsNotifier> appStatsProvider{
    [](ProviderContainer& c) { return std::make_unique<AppStatsNotifier>(c); }};
