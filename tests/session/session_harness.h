/*
 * Builds a client from real storage, database and network parts, and gives tests the means to wait
 * for it and to see what reached the server. The constructor puts the overrides into the container
 * before anything is read from it. Tests then reach the parts through the accessors, which all
 * read that one container, and poll the server's records with the free functions.
 */
#pragma once
// One installation of the client for session tests: a provider container over
// files in a folder, talking to a dev server. A second harness over the same
// folder is a restart of the client.

#include "await_task.h"
#include "core/base/clock.h"
#include "core/base/prefs.h"
#include "core/db/local_db.h"
#include "core/net/api_client.h"
#include "core/net/socket_service.h"
#include "core/session/secure_storage.h"
#include "core/session/session.h"
#include "dev_server.h"
#include "platform/credential_store.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <functional>

class Installation {
public:
    Installation(const QString& dir, const QUrl& server, Clock* clock = nullptr,
                 LocalDbOptions db = {}) {
        // The prefs path is static, not held by the container, so the installation built last sets
        // it for the whole process.
        Prefs::overridePath(dir + "/prefs.ini");
        if (clock) container.overrideWith(clockProvider, std::make_unique<ClockHolder>(*clock));
        container.overrideWith(apiProvider, std::make_unique<ApiClient>(server.toString()));
        container.overrideWith(appSecureStorageProvider,
                               std::make_unique<AppSecureStorage>(
                                   createPlatformCredentialStore(dir + "/secure_storage.dat")));
        // Options that set only a timeout still get the folder's own database, while a path given
        // by the caller is kept.
        if (db.path.isEmpty()) db.path = dir + "/quillo.db";
        container.overrideWith(localDbProvider, std::make_unique<LocalDb>(db));
    }

    SessionNotifier& session() { return container.read(sessionProvider); }
    ApiClient& api() { return container.read(apiProvider); }
    SocketService& socket() { return container.read(socketProvider); }
    AppSecureStorage& storage() { return container.read(appSecureStorageProvider); }
    LocalDb& db() { return container.read(localDbProvider); }

    void start() { awaitTask(session().whenStarted()); }
    std::optional<QString> secret(const QString& key) { return awaitTask(storage().read(key)); }

    ProviderContainer container;
};

// Runs the event loop between checks, so sockets and timers progress; the limit is real time,
// which a fake clock does not shorten.
inline bool waitUntil(const std::function<bool()>& condition, int ms = 10000) {
    return QTest::qWaitFor(condition, ms);
}

inline int countRequests(DevServer& server, const QString& method, const QString& path) {
    int n = 0;
    for (const auto& r : server.requests()) {
        const auto o = r.toObject();
        if (o.value("method").toString() == method && o.value("path").toString() == path) ++n;
    }
    return n;
}

inline QJsonArray socketHandshakes(DevServer& server) {
    return server.control("socket-handshakes").value("handshakes").toArray();
}
