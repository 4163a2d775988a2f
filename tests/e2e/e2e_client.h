/*
 * Signs in while being constructed, then builds the parts in the order they need each other: HTTP
 * client, keys, conversation source, service, vault. They share one user id, and the service and
 * vault also share one clock, so a test moves time for both at once. The realtime socket stays
 * down until a test calls connectSocket.
 */
#pragma once
// One signed-in client of the dev server as the end-to-end tests need it:
// its own HTTP client, secure store, keys, clock and end-to-end service.

#include "core/net/api_client.h"
#include "core/net/socket_service.h"
#include "dev_server.h"
#include "e2e/device_key_store.h"
#include "e2e/e2e_link_vault.h"
#include "e2e/e2e_service.h"
#include "fake_clock.h"
#include "sign_in_fixture.h"

#include <QSignalSpy>

#include <memory>

struct E2eClient {
    E2eClient(DevServer& server, const QString& email) {
        const auto answer = server.signIn(email).object();
        userId = answer.value("user").toObject().value("id").toString();
        accessToken = answer.value("accessToken").toString();
        api = std::make_unique<ApiClient>(server.baseUrl().toString());
        api->configure(accessToken, answer.value("refreshToken").toString());
        // The callbacks capture `this`, so the client must stay at one address; its declared
        // destructor and unique_ptr members rule out moving and copying.
        keys = std::make_unique<DeviceKeyStore>(store, [this] { return std::optional(userId); });
        conversations = std::make_unique<ServerConversationSource>(*api);
        service = std::make_unique<E2eService>(E2eService::Deps{
            *api, *keys, *conversations, clock, [this] { return std::optional(userId); },
            [this] { ++outboxFlushes; }});
        socket.setServerUrl(server.baseUrl());
        vault = std::make_unique<E2eLinkVaultService>(*api, socket, clock);
    }
    // Runs before any member is destroyed, so the vault still exists while the socket goes down.
    ~E2eClient() { socket.disconnect(); }

    // Connects the realtime socket and waits until it is up.
    bool connectSocket() {
        // The spy exists before connecting, so an early signal is not missed.
        QSignalSpy spy(&socket, &SocketService::onConnectedChanged);
        socket.connect(accessToken);
        return spy.wait(10000) && socket.isConnected();
    }

    QString userId;
    QString accessToken;
    FakeClock clock{QDateTime::currentDateTimeUtc()};
    std::shared_ptr<MemoryCredentialStore> store = std::make_shared<MemoryCredentialStore>();
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<DeviceKeyStore> keys;
    std::unique_ptr<ServerConversationSource> conversations;
    std::unique_ptr<E2eService> service;
    SocketService socket;
    std::unique_ptr<E2eLinkVaultService> vault;
    int outboxFlushes = 0;
};
