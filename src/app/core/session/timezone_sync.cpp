#include "core/session/timezone_sync.h"

#include "core/base/device_battery.h"
#include "core/net/api_client.h"

#include <QPointer>

QCoro::Task<void> syncUserTimezone(ApiClient* api) {
    QPointer<ApiClient> client(api);
    if (!client) co_return;
    try {
        auto posting =
            client->post(QStringLiteral("/api/users/me/timezone"), currentTimezoneSyncBody());
        co_await posting;
    } catch (...) {
        // Offline, paused or refused: the next sign-in or return online tries again.
    }
}
