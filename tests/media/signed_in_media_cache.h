#pragma once
// A test against the dev server with a signed-in administrator's API client
// and a media cache of its own in a temporary folder.

#include "chat_client_fixture.h"
#include "core/media/media_cache.h"
#include "core/net/api_client.h"
#include "dev_server.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

class SignedInMediaCacheTest : public DevServerTest {
protected:
    QTemporaryDir dir;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<MediaCache> cache;

    void SetUp() override {
        DevServerTest::SetUp();
        api = std::make_unique<ApiClient>(server().baseUrl().toString());
        const QJsonObject answer = server().signIn(demo::kAdminEmail).object();
        api->configure(answer.value("accessToken").toString(),
                       answer.value("refreshToken").toString());
        MediaCache::Options options;
        options.supportDir = dir.path() + "/support";
        cache = std::make_unique<MediaCache>(options);
        cache->setApiClient(api.get());
    }
};
