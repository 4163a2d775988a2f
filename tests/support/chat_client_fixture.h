#pragma once
// One signed-in client against the dev server, for the people and chat
// tests: a container over files in a temporary folder, the session signed in
// and the socket connected. The clock is virtual (timers fire only when the
// test advances it).
#include "await_task.h"
#include "core/base/clock.h"
#include "core/base/prefs.h"
#include "core/db/local_db.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/net/api_client.h"
#include "core/net/socket_service.h"
#include "core/session/offline.h"
#include "core/session/secure_storage.h"
#include "core/session/session.h"
#include "dev_server.h"
#include "fake_clock.h"
#include "platform/credential_store.h"
#include "wait_stretch.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

class ChatClient {
public:
    ChatClient(const QString& dir, const QUrl& server) {
        Prefs::overridePath(dir + "/prefs.ini");
        container.overrideWith(clockProvider, std::make_unique<ClockHolder>(clock));
        container.overrideWith(apiProvider, std::make_unique<ApiClient>(server.toString()));
        container.overrideWith(appSecureStorageProvider,
                               std::make_unique<AppSecureStorage>(
                                   createPlatformCredentialStore(dir + "/secure_storage.dat")));
        LocalDbOptions options;
        options.path = dir + "/quillo.db";
        container.overrideWith(localDbProvider, std::make_unique<LocalDb>(options));
        // The views' tests set the pet tracking state themselves; the pet
        // tracking tests put the real notifier back with useRealKittenTracking().
        container.overrideWith(kittenTrackingProvider,
                               std::make_unique<KittenTrackingNotifier>(KittenTrackingState{}));
    }

    // The real pet tracking notifier, which talks to the server, from here on.
    KittenTrackingNotifier& useRealKittenTracking() {
        container.invalidate(kittenTrackingProvider);
        return container.read(kittenTrackingProvider);
    }
    ~ChatClient() { Prefs::overridePath({}); }

    SessionNotifier& session() { return container.read(sessionProvider); }
    ApiClient& api() { return container.read(apiProvider); }
    SocketService& socket() { return container.read(socketProvider); }
    LocalDb& db() { return container.read(localDbProvider); }

    // Signs in and waits until the socket is connected; true when it is.
    bool signIn(const QString& email) {
        auto& connected = container.read(socketConnectedProvider);
        awaitTask(session().whenStarted());
        awaitTask(session().login(email, QString::fromLatin1(demo::kPassword)));
        return QTest::qWaitFor([&] { return connected.state(); }, 10000);
    }

    // Stores a snapshot before any notifier reads it, as the cache of the
    // account that signs in next: a sign-in as anybody else starts from an
    // empty cache.
    void saveSnapshot(const QString& key, const QJsonArray& list,
                      const QString& ownerId = QString::fromLatin1(demo::kAdminId)) {
        awaitTask(db().init());
        const QUrl server(api().serverUrl());
        const QString account =
            QStringLiteral("http://%1:%2 %3").arg(server.host()).arg(server.port(80)).arg(ownerId);
        ASSERT_TRUE(awaitTask(db().claimForAccount(account, false)));
        ASSERT_TRUE(awaitTask(db().saveSnapshot(key, list)));
    }

    FakeClock clock;
    ProviderContainer container;
};

inline bool waitFor(const std::function<bool()>& condition, int ms = 10000) {
    return QTest::qWaitFor(condition, ms * testWaitStretch());
}

// How many requests of that method and path the server logged since the reset.
inline int requestCount(DevServer& server, const QString& method, const QString& path) {
    int n = 0;
    for (const auto& r : server.requests()) {
        const QJsonObject o = r.toObject();
        if (o.value("method").toString() == method && o.value("path").toString() == path) ++n;
    }
    return n;
}

// The last logged request of that method and path (empty when none).
inline QJsonObject lastRequest(DevServer& server, const QString& method, const QString& path) {
    QJsonObject found;
    for (const auto& r : server.requests()) {
        const QJsonObject o = r.toObject();
        if (o.value("method").toString() == method && o.value("path").toString() == path) found = o;
    }
    return found;
}

// Sends a server event to one user's sockets, as the server would.
inline void emitToUser(DevServer& server, const QString& userId, const QString& event,
                       const QJsonObject& payload) {
    server.control("emit", {{"event", event}, {"userId", userId}, {"payload", payload}});
}
