// Sending into and reading an encrypted conversation between two signed-in
// clients of the dev server: the text never reaches the server in the clear,
// and a message whose encryption cannot be decided waits in the outbox.
#include "chat_fixture.h"
#include "e2e/e2e_service.h"

namespace {

// The server-side helpers act with the admin's token, the account Anna also signs in with, so they
// work before either client is signed in.
class ChatE2eTest : public ChatFixture {
protected:
    // Waits for the upload to finish. The client must be signed in first, and both sides need it
    // before a send, because a wrap fetches the partner's keys from the server.
    static void uploadKeys(ChatClient& client) {
        awaitTask(client.container.read(e2eServiceProvider).uploadDeviceKeys());
    }
    // Goes straight to the server over HTTP and not through a client, so each client learns of the
    // change some time later. A test that depends on the new flag waits on encryptedFor() after
    // calling this.
    void switchEncryption(bool on) {
        const auto answer =
            server().request("POST",
                             QString("/api/e2e/conversations/%1/%2")
                                 .arg(demo::kDirectConversationId, on ? "enable" : "disable"),
                             QJsonValue(QJsonValue::Null), tokenOf(demo::kAdminEmail));
        ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    }
    // Reads the client's own conversation list, not the server. False covers both a flag that is
    // off and a conversation the client doesn't know, so it can't tell the two apart.
    static bool encryptedFor(ChatClient& client) {
        const auto c = client.container.read(conversationsProvider)
                           .conversationById(demo::kDirectConversationId);
        return c && c->e2eEnabled;
    }
    // The server's stored messages of the direct conversation, as raw text.
    QByteArray rawHistory() {
        // The body stays unparsed so that contains() finds a leak in whatever field it sits. The
        // tests search for digit runs such as 4711, which JSON escaping leaves as they are.
        return server()
            .request("GET",
                     QString("/api/conversations/%1/messages?limit=100")
                         .arg(demo::kDirectConversationId),
                     QJsonValue(QJsonValue::Null), tokenOf(demo::kAdminEmail))
            .body;
    }
    // Relies on serverMessages() listing the newest message first.
    QJsonObject newestOnServer() { return serverMessages().first().toObject(); }
};

}  // namespace

TEST_F(ChatE2eTest, TextGoesWrappedAndBothSidesReadIt) {
    signIn(*anna, demo::kAdminEmail);
    startBence();
    uploadKeys(*anna);
    uploadKeys(*bence);
    switchEncryption(true);
    // The switch was made on the server, so both clients must have heard of it before the send;
    // otherwise this would test the undecided or the unencrypted path.
    ASSERT_TRUE(waitFor([&] { return encryptedFor(*anna) && encryptedFor(*bence); }));
    open();

    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", "the code is 4711"}})));
    // A sent message is listed under a temporary id until the server's id replaces it. The id kept
    // below has to be the server's, since Bence's side is searched by it.
    ASSERT_TRUE(waitFor([&] { return !messages().first().hasTemporaryId(); }));
    EXPECT_EQ(messages().first().text, "the code is 4711");
    EXPECT_TRUE(messages().first().encrypted);
    const QString secretId = messages().first().id;
    EXPECT_TRUE(newestOnServer().value("encrypted").toBool());
    // A missing key gives an undefined value, for which isNull() is false, so this asks for a
    // "text" that is present and null.
    EXPECT_TRUE(newestOnServer().value("text").isNull());
    EXPECT_FALSE(rawHistory().contains("4711"));

    // A media message travels beside the envelope without its caption; the
    // sender still sees the caption typed.
    ASSERT_TRUE(
        awaitTask(chat->send({{"type", "image"},
                              {"text", "caption 5812"},
                              {"media", QJsonObject{{"url", "/api/media/files/gen-a.png"}}}})));
    ASSERT_TRUE(waitFor([&] { return !messages().first().hasTemporaryId(); }));
    EXPECT_EQ(messages().first().text, "caption 5812");
    EXPECT_EQ(messages().first().media->url, "/api/media/files/gen-a.png");
    EXPECT_FALSE(rawHistory().contains("5812"));

    // Bence opens the history, then gets a live one.
    benceChat = bence->container.acquire(chatProvider, QString(demo::kDirectConversationId));
    ASSERT_TRUE(waitFor([&] { return benceChat->started(); }));
    // Bence's controller was created after the send, so this copy came to him with the history and
    // he had to open it from there.
    ASSERT_TRUE(findIn(*benceChat, secretId));
    EXPECT_EQ(findIn(*benceChat, secretId)->text, "the code is 4711");
    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", "and the door is 2290"}})));
    EXPECT_TRUE(waitFor([&] { return textsOf(*benceChat).contains("and the door is 2290"); }));
    EXPECT_FALSE(rawHistory().contains("2290"));

    // An edit would go in the clear: refused before anything is sent.
    server().control("clear-socket-events");
    awaitFailure<std::runtime_error>(chat->edit(secretId, "the code is 0000"));
    // The events were cleared just before, so a count of zero shows the refusal came ahead of the
    // socket. The next check shows that the local copy kept its old text as well.
    EXPECT_EQ(socketEventCount("message:edit"), 0);
    EXPECT_EQ(findIn(*chat, secretId)->text, "the code is 4711");
}

// Encryption is switched on while Anna is not signed in, and the faults are set before she signs
// in, so her client never gets a chance to learn the flag.
TEST_F(ChatE2eTest, AnUnknownEncryptionFlagKeepsTheMessageQueued) {
    startBence();
    uploadKeys(*bence);
    switchEncryption(true);
    // Neither the conversation list nor the conversation itself can be read.
    server().control("fail-next",
                     {{"path", "/api/conversations"}, {"method", "GET"}, {"count", 1000}});
    // The conversation's own address has to fail too, or the client could take the flag from there
    // when the list is unavailable.
    server().control("fail-next",
                     {{"path", QString("/api/conversations/%1").arg(demo::kDirectConversationId)},
                      {"method", "GET"}});
    ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    uploadKeys(*anna);
    open();
    // The precondition of the test: the conversation is unknown to the client, which differs from
    // knowing it with the flag off.
    ASSERT_FALSE(
        anna->container.read(conversationsProvider).conversationById(demo::kDirectConversationId));
    const int before = int(serverMessages().size());
    server().control("clear-socket-events");

    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", "wait for the flag 6021"}})));
    ASSERT_TRUE(waitFor([&] { return messages().first().failed; }));
    // No send event and an unchanged server count together show that the text was not sent in the
    // clear as a fallback.
    EXPECT_EQ(socketEventCount("message:send"), 0);
    EXPECT_EQ(serverMessages().size(), before);
    const QList<OutboxEntry> rows = outboxOf(*anna);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.first().lastError->contains("encrypted"))
        << rows.first().lastError->toStdString();

    // Once the server answers, the queued message goes wrapped.
    awaitTask(anna->container.read(outboxServiceProvider).flush());
    // No fault was cleared before this flush. The list was set to fail 1000 times, while the fault
    // on the conversation itself was set without a count.
    EXPECT_TRUE(outboxOf(*anna).isEmpty());
    EXPECT_EQ(serverMessages().size(), before + 1);
    EXPECT_TRUE(newestOnServer().value("encrypted").toBool());
    EXPECT_FALSE(rawHistory().contains("6021"));
    // The queued entry turned into the sent message; a count of 2 would mean that the server's
    // copy was listed beside the local one.
    EXPECT_EQ(texts().count("wait for the flag 6021"), 1);
    EXPECT_FALSE(messages().first().failed);
}

// The counterpart of the test above: here the flag is known to be on, and it is the wrap that
// fails, so the message may leave in the clear only after encryption is switched off.
TEST_F(ChatE2eTest, SwitchingEncryptionOffSendsWhatWaited) {
    signIn(*anna, demo::kAdminEmail);
    startBence();
    uploadKeys(*anna);
    uploadKeys(*bence);
    switchEncryption(true);
    // Only Anna sends in this test, so only her client has to know the flag.
    ASSERT_TRUE(waitFor([&] { return encryptedFor(*anna); }));
    open();
    const int before = int(serverMessages().size());
    // The partner's keys cannot be fetched: the wrap fails.
    server().control("fail-next", {{"path", QString("/api/e2e/keys/%1").arg(demo::kBenceId)}});
    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", "stuck behind the keys"}})));
    ASSERT_TRUE(waitFor([&] { return messages().first().failed; }));
    ASSERT_EQ(outboxOf(*anna).size(), 1);

    // This goes through Anna's client, unlike switchEncryption(). The test doesn't call flush(),
    // so the emptying outbox shows that the change of the flag itself sets the queue going.
    awaitTask(anna->container.read(e2eServiceProvider).disableE2e(demo::kDirectConversationId));
    ASSERT_TRUE(waitFor([&] { return outboxOf(*anna).isEmpty(); }));
    EXPECT_EQ(serverMessages().size(), before + 1);
    ASSERT_TRUE(waitFor([&] { return !messages().first().failed; }));
    EXPECT_EQ(texts().count("stuck behind the keys"), 1);
}

// Bence's copy is first listed without its text, and a later change of the flag makes his client
// try again. The message was wrapped when it was sent, so opening it still needs Anna's keys even
// with encryption off.
TEST_F(ChatE2eTest, AMessageThatCouldNotBeOpenedIsOpenedWhenTheFlagChanges) {
    signIn(*anna, demo::kAdminEmail);
    startBence();
    uploadKeys(*anna);
    uploadKeys(*bence);
    switchEncryption(true);
    ASSERT_TRUE(waitFor([&] { return encryptedFor(*anna) && encryptedFor(*bence); }));
    open();
    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", "open me later"}})));
    ASSERT_TRUE(waitFor([&] { return !messages().first().hasTemporaryId(); }));
    const QString id = messages().first().id;

    // Bence cannot fetch Anna's keys when he opens the conversation.
    server().control("fail-next",
                     {{"path", QString("/api/e2e/keys/%1").arg(demo::kAdminId)}, {"count", 1000}});
    // Acquired only once the fault is in place, and the fault lasts for 1000 requests, so a
    // repeated fetch on opening fails as well.
    benceChat = bence->container.acquire(chatProvider, QString(demo::kDirectConversationId));
    ASSERT_TRUE(waitFor([&] { return benceChat->started(); }));
    ASSERT_TRUE(findIn(*benceChat, id));
    EXPECT_TRUE(findIn(*benceChat, id)->encrypted);
    // The text may be absent or empty; value_or() accepts both. The encrypted mark above is what
    // sets it apart from a message without text.
    EXPECT_TRUE(findIn(*benceChat, id)->text.value_or(QString()).isEmpty());

    // The faults must go before the switch: the event of the switch triggers the new attempt, and
    // with the keys still failing that attempt would be spent for nothing.
    server().control("clear-faults");
    switchEncryption(false);
    EXPECT_TRUE(waitFor([&] { return findIn(*benceChat, id)->text == "open me later"; }));
}
