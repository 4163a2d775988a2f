/*
 * Checks who is shown as typing and when presence pings go out, with a signed-in client against a
 * dev server. Events travel over a real socket while timers run on the client's own clock, which
 * the tests move by hand. A test therefore waits for an event's effect first and advances the
 * clock after that; otherwise a timer could be started at the wrong time.
 */
#include "core/people/presence_heartbeat.h"
#include "core/people/typing_notifier.h"

#include "chat_client_fixture.h"

#include <gtest/gtest.h>

namespace {

class TypingTest : public DevServerTest {
protected:
    QTemporaryDir dir;
    std::unique_ptr<ChatClient> client;

    void SetUp() override {
        DevServerTest::SetUp();
        client = std::make_unique<ChatClient>(dir.path(), server().baseUrl());
        ASSERT_TRUE(client->signIn(demo::kAdminEmail));
    }
    void TearDown() override { client.reset(); }

    TypingNotifier& typing() { return client->container.read(typingProvider); }
    void typingEvent(const char* userId, bool on) {
        emitToUser(
            server(), demo::kAdminId, "typing",
            {{"conversationId", demo::kGroupConversationId}, {"userId", userId}, {"typing", on}});
    }
    QSet<QString> typers() { return typing().typingIn(demo::kGroupConversationId); }

    // Counts what the server has received, so a ping just sent may not be in the number yet; hence
    // the waits around it.
    int pings() {
        int n = 0;
        for (const auto& e : server().socketEvents())
            if (e.toObject().value("event").toString() == "presence:ping") ++n;
        return n;
    }
};

}  // namespace

// Bence's entry starts at 0 ms and is renewed at 8000, so it ends at 20000 and not at 12000: at
// 19999 it is still there, one millisecond later it is gone.
TEST_F(TypingTest, AnEntryGoesTwelveSecondsAfterItsLastEvent) {
    auto family = client->container.acquire(typingForConversationProvider,
                                            QString(demo::kGroupConversationId));
    typingEvent(demo::kBenceId, true);
    ASSERT_TRUE(waitFor([&] { return typers().contains(demo::kBenceId); }));
    EXPECT_EQ(family->state(), QSet<QString>{demo::kBenceId});

    client->clock.advance(8000);
    typingEvent(demo::kBenceId, true);  // renews the 12 s
    typingEvent(demo::kCsillaId, true);
    // Csilla's event was sent after Bence's renewal, so seeing both typers means the renewal has
    // been handled too.
    ASSERT_TRUE(waitFor([&] { return typers().size() == 2; }));

    client->clock.advance(11999);
    EXPECT_TRUE(typers().contains(demo::kBenceId));
    client->clock.advance(1);
    EXPECT_TRUE(typers().isEmpty());
    // The conversation keeps its entry with an empty set.
    EXPECT_TRUE(typing().state().contains(demo::kGroupConversationId));
    EXPECT_TRUE(family->state().isEmpty());
}

TEST_F(TypingTest, StopEventsAndPayloadsWithoutIds) {
    typing();  // listening before the first event
    typingEvent(demo::kBenceId, true);
    ASSERT_TRUE(waitFor([&] { return typers().contains(demo::kBenceId); }));
    emitToUser(server(), demo::kAdminId, "typing", {{"userId", demo::kCsillaId}, {"typing", true}});
    emitToUser(server(), demo::kAdminId, "typing",
               {{"conversationId", demo::kGroupConversationId},
                {"userId", demo::kCsillaId},
                {"typing", "yes"}});  // only the boolean true means typing
    typingEvent(demo::kBenceId, false);
    // The stop event was sent last. An empty set here also shows that neither of Csilla's events
    // before it made her a typer.
    ASSERT_TRUE(waitFor([&] { return typers().isEmpty(); }));
    // Only the demo group has an entry; the event without a conversation id added none.
    EXPECT_EQ(typing().state().size(), 1);
    // A stopped entry has no timer left to fire.
    client->clock.advance(13000);
    EXPECT_TRUE(typers().isEmpty());
}

TEST_F(TypingTest, ComposerTypingReachesTheOtherMembers) {
    QTemporaryDir otherDir;
    ChatClient bence(otherDir.path(), server().baseUrl());
    ASSERT_TRUE(bence.signIn(demo::kBenceEmail));
    // Read before the event is sent, so that Bence's notifier is already listening when it
    // arrives.
    auto& bencesTyping = bence.container.read(typingProvider);
    client->socket().emitTyping(demo::kGroupConversationId, true);
    ASSERT_TRUE(waitFor([&] {
        return bencesTyping.typingIn(demo::kGroupConversationId).contains(demo::kAdminId);
    }));
}

TEST_F(TypingTest, HeartbeatPingsWhileConnectedAndInTheForeground) {
    server().control("clear-socket-events");
    client->container.read(presenceHeartbeatProvider);
    ASSERT_TRUE(waitFor([&] { return pings() == 1; }));  // at once
    client->clock.advance(45000);
    ASSERT_TRUE(waitFor([&] { return pings() == 2; }));

    // Leaving the foreground stops the periodic ping.
    client->container.read(appInForegroundProvider).setBackground();
    // Two full periods of 45 s pass. That nothing comes cannot be waited for, so a short real
    // pause gives a stray ping time to reach the server.
    client->clock.advance(90000);
    QTest::qWait(300);
    EXPECT_EQ(pings(), 2);
    // Returning pings at once again.
    client->container.read(appInForegroundProvider).setForeground();
    ASSERT_TRUE(waitFor([&] { return pings() == 3; }));

    // After a disconnect a tick sends nothing.
    client->socket().disconnect();
    client->clock.advance(45000);
    QTest::qWait(300);
    EXPECT_EQ(pings(), 3);
}
