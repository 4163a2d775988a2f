// Two clients signed in as two users of the dev server, each with its own
// keys, exchange encrypted text through the real server.
#include "await_task.h"
#include "e2e/e2e_crypto.h"
#include "e2e_client.h"
#include "models/json/json_text.h"

#include <gtest/gtest.h>

namespace {

const QString kDirect = QString::fromLatin1(demo::kDirectConversationId);
const QString kGroup = QString::fromLatin1(demo::kGroupConversationId);

class E2eServiceTest : public DevServerTest {
protected:
    // The base class goes first, because each client signs in to server() while it is being
    // constructed.
    void SetUp() override {
        DevServerTest::SetUp();
        anna = std::make_unique<E2eClient>(server(), demo::kAdminEmail);
        bence = std::make_unique<E2eClient>(server(), demo::kBenceEmail);
    }

    // Counts matching entries in the server's own request log, which shows what a client really
    // sent. The log also holds earlier requests, so a test that wants only new ones compares with
    // a count taken before.
    int requestCount(const QString& method, const QString& path) {
        int n = 0;
        for (const auto& r : server().requests()) {
            const auto o = r.toObject();
            n += o.value("method").toString() == method && o.value("path").toString() == path;
        }
        return n;
    }

    // Asks the server directly instead of a client's service, so the answer does not rest on
    // anything a client remembers.
    bool serverFlag(const QString& conversationId) {
        return server()
            .request("GET", "/api/conversations/" + conversationId, QJsonValue(), anna->accessToken)
            .object()
            .value("conversation")
            .toObject()
            .value("e2eEnabled")
            .toBool();
    }

    // Wraps the text as the sender's client does and posts it.
    void send(E2eClient& from, const QString& partner, const QString& text) {
        QJsonObject payload{{"type", "text"}, {"text", text}, {"conversationId", kDirect}};
        QJsonObject wrapped =
            awaitTask(from.service->wrapOutgoingPayload(kDirect, partner, payload));
        // The merged payload leaves conversationId out, as the FieldSelection test shows, so it is
        // put back for the post.
        wrapped.insert("conversationId", kDirect);
        awaitTask(from.api->post("/api/conversations/" + kDirect + "/messages", wrapped));
    }

    // The newest message of the conversation as `reader` sees it, opened.
    Message newestOpened(E2eClient& reader) {
        const ApiResponse r =
            awaitTask(reader.api->get("/api/conversations/" + kDirect + "/messages"));
        const JsonNode body = parseJsonObjectText(r.bytes);
        // Takes the first item, which relies on the server listing the newest message first.
        const Message newest = Message::fromJson(body.find(u"messages")->items().first());
        return awaitTask(reader.service->decryptIncoming(newest, kDirect));
    }

    std::unique_ptr<E2eClient> anna;
    std::unique_ptr<E2eClient> bence;
};

}  // namespace

TEST_F(E2eServiceTest, EnablingNeedsThePartnersKeys) {
    // Bence has signed in but uploaded no keys, so there is nothing to derive a session from.
    awaitFailure<E2ePartnerKeysMissing>(anna->service->enableE2e(kDirect));
    // The failure has to come before the enable request; otherwise the conversation would be
    // marked encrypted while nobody could write in it.
    EXPECT_EQ(requestCount("POST", "/api/e2e/conversations/" + kDirect + "/enable"), 0);
    EXPECT_EQ(requestCount("POST", "/api/e2e/keys"), 1);  // our own bundle went up first
    EXPECT_FALSE(serverFlag(kDirect));
    // Wrapping fails as well and does not hand the text back unencrypted.
    awaitFailure<E2ePartnerKeysMissing>(
        anna->service->wrapOutgoingPayload(kDirect, demo::kBenceId, {{"text", "x"}}));
}

TEST_F(E2eServiceTest, TwoUsersExchangeTextTheServerSeesOnlyAsCiphertext) {
    ASSERT_TRUE(bence->connectSocket());
    // Listens before Anna enables encryption, since the update can arrive while that call is still
    // being awaited.
    QSignalSpy updates(&bence->socket.onConversationUpdated(), &SocketEventStream::received);
    // Bence's bundle has to be on the server first: Anna derives the session key from the public
    // key in it.
    awaitTask(bence->service->uploadDeviceKeys());
    awaitTask(anna->service->enableE2e(kDirect));
    EXPECT_TRUE(serverFlag(kDirect));
    ASSERT_TRUE(updates.count() > 0 || updates.wait(5000));
    EXPECT_TRUE(updates.last()
                    .first()
                    .value<JsonNode>()
                    .toQJsonObject()
                    .value("conversation")
                    .toObject()
                    .value("e2eEnabled")
                    .toBool());

    const QString hello = QStringLiteral("Szia Bence, ez titkos: 4711");
    send(*anna, demo::kBenceId, hello);
    // What the server keeps and hands out: no text, only the envelope.
    const auto stored = server()
                            .request("GET", "/api/conversations/" + kDirect + "/messages",
                                     QJsonValue(), anna->accessToken)
                            .object()
                            .value("messages")
                            .toArray()
                            .first()
                            .toObject();
    // isNull is false for a missing field, so the server must send `text` explicitly as null.
    EXPECT_TRUE(stored.value("text").isNull());
    EXPECT_TRUE(stored.value("encrypted").toBool());
    // Searches the raw body, so the text would be found in any field. The plain digits of the
    // marker need no escaping in JSON, unlike accented letters, which may be written in another
    // form.
    EXPECT_FALSE(server()
                     .request("GET", "/api/conversations/" + kDirect + "/messages", QJsonValue(),
                              anna->accessToken)
                     .body.contains("4711"));
    EXPECT_EQ(stored.value("e2eHeader").toObject().value("v"), 1);

    // Bence has only uploaded his keys so far, so opening this message must also derive his
    // session key, from the bundle that Anna's client uploaded while enabling.
    const Message atBence = newestOpened(*bence);
    EXPECT_EQ(atBence.text, hello);
    EXPECT_TRUE(atBence.encrypted);  // the envelope stays with the opened message

    send(*bence, demo::kAdminId, QStringLiteral("Megkaptam ✔"));
    EXPECT_EQ(newestOpened(*anna).text, QStringLiteral("Megkaptam ✔"));
    // Both sides hold the same session key.
    EXPECT_EQ(anna->keys->loadSessionKey(kDirect), bence->keys->loadSessionKey(kDirect));
}

TEST_F(E2eServiceTest, EitherSideSwitchesEncryptionOffAndOn) {
    // Either side may be the one that enables, so both bundles must be there before the first
    // step.
    awaitTask(anna->service->uploadDeviceKeys());
    awaitTask(bence->service->uploadDeviceKeys());
    // Each side switches off what the other switched on, so neither direction depends on who
    // started.
    const struct {
        E2eClient* who;
        bool on;
    } steps[] = {
        {anna.get(), true}, {bence.get(), false}, {bence.get(), true}, {anna.get(), false}};
    for (const auto& s : steps) {
        // The counter runs on through the steps, so each one is compared with its value just
        // before: unchanged after switching on, one more after switching off.
        const int flushes = s.who->outboxFlushes;
        if (s.on)
            awaitTask(s.who->service->enableE2e(kDirect));
        else
            awaitTask(s.who->service->disableE2e(kDirect));
        EXPECT_EQ(serverFlag(kDirect), s.on);
        // Switching off resends what waited in the outbox, now in the clear.
        EXPECT_EQ(s.who->outboxFlushes, flushes + (s.on ? 0 : 1));
    }
}

TEST_F(E2eServiceTest, GroupsAreRefused) {
    // With Bence's keys present, the refusal can only come from the conversation being a group,
    // not from a missing bundle.
    awaitTask(bence->service->uploadDeviceKeys());
    awaitFailure<E2eGroupNotSupported>(anna->service->enableE2e(kGroup));
    // The group is refused before the server is asked to enable anything, and no session key is
    // left behind for it.
    EXPECT_EQ(requestCount("POST", "/api/e2e/conversations/" + kGroup + "/enable"), 0);
    awaitFailure<E2eGroupNotSupported>(
        anna->service->wrapOutgoingPayload(kGroup, demo::kBenceId, {{"text", "x"}}));
    EXPECT_FALSE(anna->keys->loadSessionKey(kGroup).has_value());
}

// Follows a changed identity from start to end. An exchange makes Bence's first key known to Anna;
// after he replaces it, her client neither opens nor seals with the new one but reports it and
// keeps it pending. Accepting it derives a new session, and the message that had stayed closed can
// be opened.
TEST_F(E2eServiceTest, AChangedPartnerKeyIsShownAndNotUsedUntilAccepted) {
    awaitTask(bence->service->uploadDeviceKeys());
    awaitTask(anna->service->uploadDeviceKeys());
    // Without this first exchange Anna would have no earlier key to compare with, and Bence's new
    // one would be no change.
    send(*anna, demo::kBenceId, "first");
    EXPECT_EQ(newestOpened(*bence).text, "first");
    const QByteArray oldSession = *anna->keys->loadSessionKey(kDirect);

    // Bence's identity is replaced (a new install without linking) and his
    // next message is sealed under the new key.
    awaitTask(bence->service->importIdentityFromTransfer(E2eCrypto::randomBytes(32)));
    // Importing an identity drops the old sessions, so wrapping this message derives a key from
    // the new identity.
    send(*bence, demo::kAdminId, "after the change");

    QSignalSpy changed(anna->service.get(), &E2eService::partnerKeyChanged);
    const Message unopened = newestOpened(*anna);
    // A message that cannot be opened comes back without text; the call itself does not fail.
    EXPECT_FALSE(unopened.text.has_value());  // not opened with a key nobody confirmed
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().toString(), demo::kBenceId);
    ASSERT_EQ(anna->service->pendingKeyChanges().size(), 1);
    // The pending entry holds the very key Bence now uses, so what gets accepted is what was
    // offered.
    EXPECT_EQ(anna->service->pendingKeyChanges().first().offeredKey,
              QString::fromLatin1(bence->keys->ensureIdentityKeys().publicKey.toBase64()));
    // Sending also refuses the unconfirmed key.
    anna->keys->clearSession(kDirect);
    // With her session cleared, Anna's client must derive again from the partner's published key,
    // which is the one still waiting for acceptance.
    awaitFailure<E2ePartnerKeyChanged>(
        anna->service->wrapOutgoingPayload(kDirect, demo::kBenceId, {{"text", "x"}}));
    EXPECT_EQ(changed.count(), 1);  // the same change is reported once

    awaitTask(anna->service->acceptPartnerKey(kDirect, demo::kBenceId));
    EXPECT_TRUE(anna->service->pendingKeyChanges().isEmpty());
    EXPECT_NE(anna->keys->loadSessionKey(kDirect), oldSession);
    // The same message as before, fetched again: accepting the key is enough, and Bence need not
    // send it a second time.
    EXPECT_EQ(newestOpened(*anna).text, "after the change");
}

TEST_F(E2eServiceTest, AFailedOpenRefreshesTheSessionAtMostOncePer90Seconds) {
    awaitTask(bence->service->uploadDeviceKeys());
    awaitTask(anna->service->uploadDeviceKeys());
    send(*anna, demo::kBenceId, "hello");
    // Bence holds a stale key: the first failure replaces it from the bundle.
    bence->keys->saveSessionKey(kDirect, QByteArray(32, 's'));
    // One call does it all: the open fails, Anna's bundle is fetched, the session is derived again
    // and the open is retried.
    EXPECT_EQ(newestOpened(*bence).text, "hello");
    // Counted after the first refresh, so the comparison below shows whether the second failure
    // caused another fetch.
    const int fetches = requestCount("GET", "/api/e2e/keys/" + QString(demo::kAdminId));
    bence->keys->saveSessionKey(kDirect, QByteArray(32, 's'));
    EXPECT_FALSE(newestOpened(*bence).text.has_value());  // within 90 s: left alone
    // The wrong key is still in place, so the failed open did not touch the session at all.
    EXPECT_EQ(bence->keys->loadSessionKey(kDirect), QByteArray(32, 's'));
    EXPECT_EQ(requestCount("GET", "/api/e2e/keys/" + QString(demo::kAdminId)), fetches);
    // Advances by exactly the interval, so the limit itself already counts as elapsed and the next
    // failure may refresh again.
    bence->clock.advance(E2eService::kSessionRefreshIntervalMs);
    EXPECT_EQ(newestOpened(*bence).text, "hello");
}

TEST_F(E2eServiceTest, KeyUploadThrottle) {
    const QString path = "/api/e2e/keys";
    // The second call falls within the interval, because the fake clock has not moved, and sends
    // nothing.
    awaitTask(anna->service->ensureMyKeysFresh());
    awaitTask(anna->service->ensureMyKeysFresh());
    EXPECT_EQ(requestCount("POST", path), 1);
    anna->clock.advance(E2eService::kKeyUploadIntervalMs);
    // Refuses the upload that has just become due. A failed upload must not start a new interval,
    // or the client's keys would stay out of date until it ran out.
    server().control("fail-next", {{"path", path}, {"status", 503}});
    awaitTask(anna->service->ensureMyKeysFresh());  // fails quietly
    awaitTask(anna->service->ensureMyKeysFresh());  // and the next call retries at once
    // One upload at the start, the refused one and its retry: the log also counts requests the
    // server answered with an error.
    EXPECT_EQ(requestCount("POST", path), 3);
    const auto bundles = server()
                             .request("GET", "/api/e2e/keys/" + QString(demo::kAdminId),
                                      QJsonValue(), anna->accessToken)
                             .object()
                             .value("bundles")
                             .toArray();
    // Two uploads succeeded, but both carry the same device id, and the server lists one bundle
    // for the device.
    EXPECT_EQ(bundles.size(), 1);
}

TEST(E2eOutgoingPayload, FieldSelection) {
    const QJsonObject envelope{
        {"encrypted", true}, {"ciphertext", "c"}, {"e2eHeader", QJsonObject{{"v", 1}}}};
    // The ciphertext takes the place of the text. conversationId is left out, and so are a null
    // replyToId and a false forwarded, while mentions stay readable beside the envelope.
    const auto text = E2eService::mergeE2eOutgoingPayload({{"type", "text"},
                                                           {"text", "secret"},
                                                           {"conversationId", "c1"},
                                                           {"replyToId", QJsonValue()},
                                                           {"mentions", QJsonArray{"u-b"}},
                                                           {"forwarded", false}},
                                                          envelope);
    // QJsonObject returns its keys sorted, so the expected list is alphabetical whatever the order
    // of insertion.
    EXPECT_EQ(text.keys(),
              (QStringList{"ciphertext", "e2eHeader", "encrypted", "mentions", "type"}));
    const auto image = E2eService::mergeE2eOutgoingPayload({{"type", "image"},
                                                            {"text", "caption"},
                                                            {"media", QJsonObject{{"url", "/m"}}},
                                                            {"encrypted", false}},
                                                           envelope);
    EXPECT_EQ(image.keys(), (QStringList{"ciphertext", "e2eHeader", "encrypted", "media", "type"}));
    // Where both have a field, the envelope wins: the payload said false.
    EXPECT_EQ(image.value("encrypted"), true);
    const auto forwarded = E2eService::mergeE2eOutgoingPayload(
        {{"text", "x"}, {"forwarded", true}, {"replyToId", "m1"}}, envelope);
    EXPECT_EQ(forwarded.value("forwarded"), true);
    EXPECT_EQ(forwarded.value("replyToId"), "m1");
    // A payload without a type is sent as text.
    EXPECT_EQ(forwarded.value("type"), "text");
}
