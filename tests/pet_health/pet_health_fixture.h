#pragma once
// One signed-in client against the dev server's seeded pet-health household
// (Mici, Cirmi and Bogyó; Anna an administrator, Bence a user, Csilla no
// access), with kitten photos on the second origin.

#include "await_task.h"
#include "chat_client_fixture.h"
#include "core/pet_health/kelvix_health_cache.h"
#include "core/pet_health/kelvix_service.h"
#include "models/kelvix_models.h"

#include <QTemporaryDir>

#include <memory>

class PetHealthTest : public DevServerTest {
protected:
    QTemporaryDir dir;
    std::unique_ptr<ChatClient> client;

    void SetUp() override {
        DevServerTest::SetUp();
        setKittenHealthBaseToOrigin2();
        setKelvixHealthStatusMemo(std::nullopt);
        client = std::make_unique<ChatClient>(dir.path(), server().baseUrl());
    }
    void TearDown() override {
        client.reset();
        setKelvixHealthStatusMemo(std::nullopt);
        setKelvixPublicApiBase({});
    }

    void setKittenHealthBaseToOrigin2() {
        setKelvixPublicApiBase(server().origin2Url().toString() + QStringLiteral("/api"));
    }
    KelvixService& signedIn(const char* email = demo::kAdminEmail) {
        EXPECT_TRUE(client->signIn(email));
        return client->container.read(kelvixServiceProvider);
    }
    KelvixHealthCache& cache() { return client->container.read(kelvixHealthCacheProvider); }

    // Signs in with the real pet tracking and waits for its first load.
    KittenTrackingNotifier& trackingSignedIn(const char* email = demo::kAdminEmail) {
        EXPECT_TRUE(client->signIn(email));
        auto& tracking = client->useRealKittenTracking();
        EXPECT_TRUE(
            waitFor([&] { return tracking.state().loaded && !tracking.state().refreshing; }));
        return tracking;
    }
    // Signs out and waits for the clean-up (which empties the cache table).
    // A local-only sign-out leaves the server's session valid, so a request
    // still in the air is answered as it would be by a server that did not
    // hear of the sign-out (offline at that moment).
    void signOut(bool localOnly = false) {
        awaitTask(client->session().logout(false, localOnly));
        awaitTask(client->session().whenLoggedOutCleanupDone());
    }
    // Signs in as another user in the same process, after a sign-out.
    void signInAgain(const char* email) {
        ASSERT_TRUE(client->signIn(email));
        auto& tracking = client->container.read(kittenTrackingProvider);
        ASSERT_TRUE(
            waitFor([&] { return tracking.state().loaded && !tracking.state().refreshing; }));
    }
    void tractive(const QJsonObject& body) {
        ASSERT_TRUE(server().control("tractive", body).value("ok").toBool());
    }

    void failNext(const QString& path, const QJsonValue& body, int status = 200, int count = 1) {
        server().control("fail-next",
                         {{"path", path}, {"status", status}, {"body", body}, {"count", count}});
    }
    void delayNext(const QString& path, int ms, int count = 1) {
        server().control("delay-next", {{"path", path}, {"ms", ms}, {"count", count}});
    }
    int maxInFlight(const QString& prefix) {
        return server()
            .get("/api/test/max-in-flight?prefix=" +
                 QString::fromUtf8(QUrl::toPercentEncoding(prefix)))
            .value("max")
            .toInt(-1);
    }
    void kelvix(const QJsonObject& body) {
        ASSERT_TRUE(server().control("kelvix", body).value("ok").toBool());
    }
};
