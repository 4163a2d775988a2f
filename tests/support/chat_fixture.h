#pragma once
// One or two signed-in clients of the dev server with a chat controller
// open, and the server-side views the chat tests count with.
#include "chat_client_fixture.h"
#include "core/chat/chat_controller.h"
#include "core/chat/chat_search.h"
#include "core/chat/conversations_notifier.h"
#include "core/chat/outbox_service.h"

#include <gtest/gtest.h>

class ChatFixture : public DevServerTest {
protected:
    QTemporaryDir annaDir;
    QTemporaryDir benceDir;
    std::unique_ptr<ChatClient> anna;
    std::unique_ptr<ChatClient> bence;
    FamilyRef<ChatController> chat;
    FamilyRef<ChatController> benceChat;

    void SetUp() override {
        DevServerTest::SetUp();
        anna = std::make_unique<ChatClient>(annaDir.path(), server().baseUrl());
    }
    void TearDown() override {
        benceChat.reset();
        chat.reset();
        bence.reset();
        anna.reset();
        ChatVisibility::foregroundConversationId.reset();
    }

    // Signs in and waits until the conversation list holds `conversationId`.
    static void signIn(ChatClient& client, const char* email,
                       const QString& conversationId = demo::kDirectConversationId) {
        ASSERT_TRUE(client.signIn(email));
        auto& conversations = client.container.read(conversationsProvider);
        ASSERT_TRUE(
            waitFor([&] { return conversations.conversationById(conversationId).has_value(); }));
    }
    void startBence() {
        bence = std::make_unique<ChatClient>(benceDir.path(), server().baseUrl());
        signIn(*bence, demo::kBenceEmail);
    }

    // Opens the conversation and waits for its first page.
    ChatController& open(const QString& id = demo::kDirectConversationId) {
        chat = anna->container.acquire(chatProvider, id);
        EXPECT_TRUE(waitFor([&] { return chat->started(); }));
        return *chat;
    }
    const QList<Message>& messages() const { return chat->state().messages; }
    static QStringList textsOf(const ChatController& c) {
        QStringList out;
        for (const Message& m : c.state().messages) out << m.text.value_or(QString());
        return out;
    }
    QStringList texts() const { return textsOf(*chat); }
    static std::optional<Message> findIn(const ChatController& c, const QString& id) {
        for (const Message& m : c.state().messages)
            if (m.id == id) return m;
        return std::nullopt;
    }

    QString tokenOf(const char* email) {
        return server().signIn(email).object().value("accessToken").toString();
    }
    // The conversation's messages as `email` gets them from the server.
    QJsonArray serverMessages(const QString& conversationId = demo::kDirectConversationId,
                              const char* email = demo::kBenceEmail) {
        return server()
            .request("GET", QString("/api/conversations/%1/messages?limit=100").arg(conversationId),
                     QJsonValue(QJsonValue::Null), tokenOf(email))
            .object()
            .value("messages")
            .toArray();
    }
    int serverCopies(const QString& text) {
        int n = 0;
        for (const auto& m : serverMessages())
            if (m.toObject().value("text").toString() == text) ++n;
        return n;
    }
    // Posts a message as `email` straight to the server; returns its map.
    QJsonObject postAs(const char* email, const QJsonObject& payload,
                       const QString& conversationId = demo::kDirectConversationId) {
        return server()
            .request("POST", QString("/api/conversations/%1/messages").arg(conversationId), payload,
                     tokenOf(email))
            .object()
            .value("message")
            .toObject();
    }
    QList<OutboxEntry> outboxOf(ChatClient& client) { return awaitTask(client.db().loadOutbox()); }
    // Flushes the client's outbox whenever it is idle until no row is left;
    // false when rows remain after `ms`.
    bool outboxDrains(ChatClient& client, int ms) {
        auto& outbox = client.container.read(outboxServiceProvider);
        return waitFor(
            [&] {
                if (outboxOf(client).isEmpty()) return true;
                if (!outbox.busy()) awaitTask(outbox.flush());
                return outboxOf(client).isEmpty();
            },
            ms);
    }
    int socketEventCount(const QString& event) {
        int n = 0;
        for (const auto& e : server().socketEvents())
            n += e.toObject().value("event").toString() == event;
        return n;
    }
};
