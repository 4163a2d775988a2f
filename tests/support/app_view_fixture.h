#pragma once
// A view test of screens that read the app root, over one client of the dev
// server: the server starts once per suite and is reset before each test,
// and every test gets a fresh client, store and root.
#include "chat_client_fixture.h"
#include "core/chat/chat_search.h"
#include "core/chat/conversations_notifier.h"
#include "core/people/users_notifier.h"
#include "core/shell/localizations.h"
#include "dev_server_view_fixture.h"
#include "root/app_root.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class AppViewTest : public DevServerViewTest {
protected:
    void SetUp() override {
        DevServerViewTest::SetUp();
        client = std::make_unique<ChatClient>(dir.path(), server->baseUrl());
        app = std::make_unique<AppRoot>(client->container);
        AppRoot::setInstance(app.get());
    }
    void TearDown() override {
        closeView();
        app.reset();
        client.reset();
        ChatVisibility::foregroundConversationId.reset();
        ViewTest::TearDown();
    }

    // Signs in as the household's admin in `locale` and waits for the
    // conversations and people the screens read.
    void signInAndLoad(const QString& locale) {
        client->container.read(appLocalizationsProvider).setLocale(locale);
        ASSERT_TRUE(client->signIn(demo::kAdminEmail));
        auto& list = client->container.read(conversationsProvider);
        auto& users = client->container.read(usersProvider);
        ASSERT_TRUE(waitFor([&] { return list.state().hasValue() && users.state().hasValue(); }));
    }

    QTemporaryDir dir;
    std::unique_ptr<ChatClient> client;
    std::unique_ptr<AppRoot> app;
};
