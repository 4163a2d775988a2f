// Live location shares against the dev server, with positions played into a
// fake source and time on the virtual clock: the start payload, the update
// spacing as a track moves and while the device stands still, expiry, the
// stops (user, lifecycle, replacement, sign-out, another device's share),
// the socket dropping and coming back, and refusals.

#include "services/location/live_location_service.h"
#include "chat_client_fixture.h"
#include "core/base/async.h"
#include "core/chat/chat_controller.h"
#include "core/shell/app_lifecycle.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "fake_location.h"
#include "screens/chat/chat_location_share.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Drives live location sharing with played positions and a virtual clock, and checks what arrives
// at the dev server, in the chats and in the toasts. A typical test sets the fake source's fix,
// starts a share, then plays positions or advances the clock, and reads the events the server
// recorded. Network traffic needs waiting, so a test waits for an event count before it looks at
// the payloads, and lets pending work settle before it claims that nothing was sent. The service
// is reached through the client's container, so the client has to live as long as the share under
// test.
GeoFix fixAt(double lat, double lng) {
    GeoFix fix;
    fix.latitude = lat;
    fix.longitude = lng;
    fix.accuracyM = 8;
    return fix;
}

// One signed-in client is ready for each test. The second one stays null until a test needs a
// partner and creates it.
class LiveLocationServiceTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        anna = std::make_unique<ChatClient>(dir.path() + "/anna", server().baseUrl());
        // The fake source is in the container before signing in and before the service is first
        // read here. The fixture keeps a plain pointer to it and does not own it.
        positions = &useFakeLocation(anna->container);
        ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    }
    void TearDown() override {
        // The clients go here, the partner first, while the temporary directory holding their data
        // still exists.
        bence.reset();
        anna.reset();
    }
    LiveLocationService& service() { return anna->container.read(liveLocationServiceProvider); }

    // Filters the server's event log by name and keeps its order. The result is a snapshot, so a
    // later event shows only after another call.
    QJsonArray events(const QString& name) {
        QJsonArray out;
        for (const auto& e : server().socketEvents())
            if (e.toObject().value("event").toString() == name)
                out.append(e.toObject().value("payload"));
        return out;
    }
    bool eventCountReaches(const QString& name, int count) {
        // More events than asked for also satisfy this. Tests that need an exact number compare
        // the size afterwards.
        return waitFor([&] { return events(name).size() >= count; });
    }
    QJsonObject shareOnServer(const QString& sessionId) {
        for (const auto& s : server().get("/api/test/live-locations").value("shares").toArray())
            if (s.toObject().value("sessionId").toString() == sessionId) return s.toObject();
        // An unknown session gives an empty object, whose "ended" reads as false, so a share the
        // server never saw cannot pass for a stopped one.
        return {};
    }
    // Starts a share in the direct chat and waits for its stop-free start.
    QString startShare(int durationSec = 900) {
        const auto outcome = awaitTask(
            service().start(QString::fromLatin1(demo::kDirectConversationId), durationSec));
        EXPECT_FALSE(outcome.permissionDenied);
        // The id is looked up by conversation in the service, which shows that the share was kept
        // there and not only acknowledged.
        return service().sessionIdFor(QString::fromLatin1(demo::kDirectConversationId));
    }
    // Whether the chat holds a place message that satisfies `test`.
    static bool messageWhere(ChatController& chat,
                             const std::function<bool(const Message&)>& test) {
        // The location is checked before the predicate runs, so the callers' lambdas may
        // dereference it without a check of their own.
        for (const Message& m : chat.state().messages)
            if (m.location && test(m)) return true;
        return false;
    }

    // Declared before the clients, so it is destroyed after them. Each client uses its own
    // subdirectory.
    QTemporaryDir dir;
    std::unique_ptr<ChatClient> anna;
    std::unique_ptr<ChatClient> bence;
    FakeLocationProvider* positions = nullptr;
};

// Accuracy, speed and heading are unset in this fix and must be missing from the payload, not sent
// as zero.
TEST_F(LiveLocationServiceTest, StartSendsTheFirstFixWithOnlyTheFieldsItHas) {
    GeoFix first;
    first.latitude = 47.4979;
    first.longitude = 19.0402;
    first.altitudeM = 0;  // a height of zero is still a height
    positions->fix = first;

    const QString sessionId = startShare(900);
    ASSERT_FALSE(sessionId.isEmpty());
    ASSERT_TRUE(eventCountReaches("location:live:start", 1));
    const QJsonObject sent = events("location:live:start").first().toObject();
    // Whole objects are compared, so an additional key fails the test just as a missing one does.
    EXPECT_EQ(sent, (QJsonObject{{"conversationId", demo::kDirectConversationId},
                                 {"lat", 47.4979},
                                 {"lng", 19.0402},
                                 {"durationSec", 900},
                                 {"label", "Live location"},
                                 {"altitude", 0}}));
    EXPECT_EQ(sent.keys().size(), 6);
    EXPECT_TRUE(service().isSharing(demo::kDirectConversationId));
    // A position stream at high accuracy without a distance filter.
    ASSERT_EQ(positions->watchRequests.size(), 1);
    EXPECT_EQ(positions->watchRequests.first().first, LocationAccuracy::high);
    EXPECT_EQ(positions->watchRequests.first().second, 0.0);
}

// The counterpart of the zero-altitude case: fixAt() sets no altitude, so the key must be absent
// here, while accuracy comes from fixAt() and speed and heading are added below.
TEST_F(LiveLocationServiceTest, AFixWithEveryFieldSendsThemAllAndNoAltitudeWhenUnknown) {
    GeoFix first = fixAt(47.5, 19.05);
    first.speedMps = 1.4;
    first.headingDeg = 270;
    positions->fix = first;
    startShare(3600);
    ASSERT_TRUE(eventCountReaches("location:live:start", 1));
    const QJsonObject sent = events("location:live:start").first().toObject();
    EXPECT_EQ(sent.value("durationSec").toInt(), 3600);
    EXPECT_EQ(sent.value("accuracy").toDouble(), 8);
    EXPECT_EQ(sent.value("speed").toDouble(), 1.4);
    EXPECT_EQ(sent.value("heading").toDouble(), 270);
    EXPECT_FALSE(sent.contains("altitude"));
}

TEST_F(LiveLocationServiceTest, ATrackIsSentAtMostEveryThreeSecondsAndAStillDeviceRepeats) {
    bence = std::make_unique<ChatClient>(dir.path() + "/bence", server().baseUrl());
    ASSERT_TRUE(bence->signIn(demo::kBenceEmail));
    FamilyRef<ChatController> bencesChat =
        bence->container.acquire(chatProvider, QString::fromLatin1(demo::kDirectConversationId));
    // Bence's first page is in before the share, so its load does not
    // overtake the messages the share brings.
    ASSERT_TRUE(waitFor([&] { return bencesChat->started(); }));
    positions->fix = fixAt(47.0, 19.0);
    const QString sessionId = startShare(900);
    ASSERT_FALSE(sessionId.isEmpty());

    // One position a second: sent at the first, then every third second.
    for (int i = 1; i <= 7; ++i) {
        // The clock moves first, so position i arrives at second i of the share. Playing before
        // advancing would shift the whole track by a second.
        anna->clock.advance(1000);
        positions->play(fixAt(47.0 + i * 0.001, 19.0));
    }
    // Then the device stands still: the resend repeats the last position.
    anna->clock.advance(8000);
    ASSERT_TRUE(eventCountReaches("location:live:update", 5));
    const QJsonArray updates = events("location:live:update");
    // The wait above is satisfied by five or more, and this rules out more. Three updates come
    // from the track and two are repeats within the eight seconds of standing still.
    ASSERT_EQ(updates.size(), 5);
    // Position 1 goes out at once, although the start was only a second earlier. Positions 2 and 3
    // fall inside the three-second spacing, 4 goes out, 5 and 6 are held back, 7 goes out. The
    // last two entries are repeats of 7.
    const double expected[] = {47.001, 47.004, 47.007, 47.007, 47.007};
    for (int i = 0; i < 5; ++i) {
        const QJsonObject u = updates.at(i).toObject();
        EXPECT_NEAR(u.value("lat").toDouble(), expected[i], 1e-9) << "update " << i;
        EXPECT_EQ(u.value("sessionId").toString(), sessionId);
        EXPECT_EQ(u.value("accuracy").toDouble(), 8);
        EXPECT_FALSE(u.contains("altitude"));
        // The label travels with the start only.
        EXPECT_FALSE(u.contains("label"));
    }
    // The partner's chat follows the track.
    ASSERT_TRUE(waitFor([&] {
        return messageWhere(*bencesChat, [&](const Message& m) {
            return m.location->sessionId == sessionId && std::abs(m.location->lat - 47.007) < 1e-9;
        });
    }));

    // The share ends on time, on the virtual clock.
    anna->clock.advance(900000 - 15000);
    // The track took 7 seconds and the standstill 8, so advancing by the remaining 885 seconds
    // lands exactly on the share's 900th second.
    EXPECT_FALSE(service().isSharing(demo::kDirectConversationId));
    ASSERT_TRUE(eventCountReaches("location:live:stop", 1));
    EXPECT_EQ(events("location:live:stop").first().toObject(),
              (QJsonObject{{"sessionId", sessionId}}));
    // The end of the share also closes the position stream, so the device is no longer being
    // watched.
    EXPECT_EQ(positions->openWatches(), 0);
    ASSERT_TRUE(waitFor([&] {
        return messageWhere(*bencesChat, [&](const Message& m) {
            return m.location->sessionId == sessionId && m.location->endedAt.has_value();
        });
    }));
    // Nothing more goes out once it ended.
    const int sent = events("location:live:update").size();
    // A minute is many times the resend spacing, so a timer that survived the end would show as a
    // higher count.
    anna->clock.advance(60000);
    FakeClock::settle();
    EXPECT_EQ(events("location:live:update").size(), sent);
}

// Positions that arrive without a connection are not queued one by one. Only the newest survives,
// and it goes out on reconnecting without waiting for the clock.
TEST_F(LiveLocationServiceTest, WithTheSocketDownNothingGoesOutAndReconnectingFlushesTheNewest) {
    startShare();
    server().control("drop-sockets");
    // The client has to notice the loss first. Positions played before that could still be taken
    // for sendable.
    ASSERT_TRUE(waitFor([&] { return !anna->socket().isConnected(); }));
    // Virtual time stands still here, so only the test reconnects.
    for (int i = 1; i <= 3; ++i) positions->play(fixAt(46.0 + i * 0.01, 18.0));
    // Lets pending work finish, so that the zero below means nothing was sent and not merely
    // nothing yet.
    FakeClock::settle();
    EXPECT_EQ(events("location:live:update").size(), 0);

    // Reconnects with the token the client already holds, so the account and its running share
    // stay the same.
    anna->socket().connect(anna->api().accessToken().value_or(QString()));
    ASSERT_TRUE(eventCountReaches("location:live:update", 1));
    FakeClock::settle();
    const QJsonArray updates = events("location:live:update");
    // Three positions were played, 46.01 to 46.03, yet a single update arrives, carrying the last.
    ASSERT_EQ(updates.size(), 1);
    EXPECT_NEAR(updates.first().toObject().value("lat").toDouble(), 46.03, 1e-9);
}

TEST_F(LiveLocationServiceTest, StopEndsTheShareAndTheChatShowsItEnded) {
    FamilyRef<ChatController> chat =
        anna->container.acquire(chatProvider, QString::fromLatin1(demo::kDirectConversationId));
    // The chat's first page is in before the share, so no load overtakes the stop.
    ASSERT_TRUE(waitFor([&] { return chat->started(); }));
    const QString sessionId = startShare();
    // The service's state, the position stream and the server are all checked straight after this,
    // so the awaited task must cover all three. Only the chat message is waited for.
    awaitTask(service().stopSession(sessionId));
    EXPECT_FALSE(service().isSharing(demo::kDirectConversationId));
    EXPECT_EQ(positions->openWatches(), 0);
    EXPECT_TRUE(shareOnServer(sessionId).value("ended").toBool());
    ASSERT_TRUE(waitFor([&] {
        return messageWhere(*chat, [&](const Message& m) {
            return m.location->sessionId == sessionId && m.location->endedAt.has_value();
        });
    }));
    // No resend after the stop.
    anna->clock.advance(20000);
    // A still device repeated its position twice within eight seconds in the track test, so twenty
    // quiet seconds prove that the resend timer is gone.
    FakeClock::settle();
    EXPECT_EQ(events("location:live:update").size(), 0);
}

TEST_F(LiveLocationServiceTest, LeavingTheScreenStopsEveryShareAFocusChangeDoesNot) {
    struct Case {
        AppLifecycleState state;
        bool stops;
    };
    // Losing focus keeps the shares running. The other three states mean the app has left the
    // screen, and each must end them.
    const Case cases[] = {{AppLifecycleState::inactive, false},
                          {AppLifecycleState::hidden, true},
                          {AppLifecycleState::paused, true},
                          {AppLifecycleState::detached, true}};
    auto& lifecycle = anna->container.read(appLifecycleProvider);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.state));
        // Every round starts from the resumed state, so the change under test is a real one and
        // the shares are started with the app on screen.
        lifecycle.set(AppLifecycleState::resumed);
        const QString direct = startShare();
        // The second share, in another chat, shows that all shares stop and not just one.
        awaitTask(service().start(QString::fromLatin1(demo::kGroupConversationId), 900));
        ASSERT_EQ(service().activeCount(), 2);
        lifecycle.set(c.state);
        if (c.stops) {
            // Setting the state returns without a task to await, so both the local count and the
            // server's record are polled.
            ASSERT_TRUE(waitFor([&] { return service().activeCount() == 0; }));
            ASSERT_TRUE(waitFor([&] { return shareOnServer(direct).value("ended").toBool(); }));
        } else {
            FakeClock::settle();
            EXPECT_EQ(service().activeCount(), 2);
            // Both shares survived this case and are stopped by hand. Left running, they would be
            // replaced by the next round's starts and blur its result.
            lifecycle.set(AppLifecycleState::resumed);
            awaitTask(service().stopConversation(QString::fromLatin1(demo::kDirectConversationId)));
            awaitTask(service().stopConversation(QString::fromLatin1(demo::kGroupConversationId)));
        }
    }
    lifecycle.set(AppLifecycleState::resumed);
}

// One chat holds one share at a time, so starting again replaces the running one.
TEST_F(LiveLocationServiceTest, ASecondShareInTheChatStopsTheFirstBeforeItIsKept) {
    const QString first = startShare();
    const QString second = startShare();
    ASSERT_NE(first, second);
    EXPECT_EQ(service().activeCount(), 1);
    EXPECT_EQ(service().sessionIdFor(demo::kDirectConversationId), second);
    // Read without waiting: the stop of the first share must have reached the server by the time
    // the second start has finished.
    const QJsonArray stops = events("location:live:stop");
    ASSERT_EQ(stops.size(), 1);
    EXPECT_EQ(stops.first().toObject().value("sessionId").toString(), first);
    // The replaced share's stream is closed, and only the second one's remains open.
    EXPECT_EQ(positions->openWatches(), 1);
}

TEST_F(LiveLocationServiceTest, StopForAShareOfAnotherDeviceGoesToTheServerAndItsChat) {
    // The same user on a second device shares; this device stops it.
    auto other = std::make_unique<ChatClient>(dir.path() + "/anna2", server().baseUrl());
    // The second device has its own container, so it needs its own fake source. The one in the
    // first container does not serve it.
    useFakeLocation(other->container);
    ASSERT_TRUE(other->signIn(demo::kAdminEmail));
    awaitTask(other->container.read(liveLocationServiceProvider)
                  .start(QString::fromLatin1(demo::kDirectConversationId), 900));
    const QString sessionId = other->container.read(liveLocationServiceProvider)
                                  .sessionIdFor(demo::kDirectConversationId);
    ASSERT_FALSE(sessionId.isEmpty());

    FamilyRef<ChatController> chat =
        anna->container.acquire(chatProvider, QString::fromLatin1(demo::kDirectConversationId));
    ASSERT_TRUE(waitFor([&] { return chat->started(); }));
    // This device's service never started the session, so it has no local share to end and must
    // ask the server by session id.
    awaitTask(service().stopSession(sessionId));
    EXPECT_TRUE(shareOnServer(sessionId).value("ended").toBool());
    ASSERT_TRUE(waitFor([&] {
        return messageWhere(*chat, [&](const Message& m) {
            return m.location->sessionId == sessionId && m.location->endedAt.has_value();
        });
    }));
}

// Four failures run one after another on the same service. Each must leave it able to try again,
// and the checks at the end cover what all of them left behind.
TEST_F(LiveLocationServiceTest, RefusalsAndFailuresLeaveNothingRunning) {
    // The server refuses the start.
    server().control("ack-next", {{"event", "location:live:start"},
                                  {"ack", QJsonObject{{"error", "Conversation not found"}}}});
    // The prepared answer replaces the acknowledgement of the next start, and the server's own
    // text must come through in the error.
    const auto refused = awaitFailure<LiveLocationStartError>(
        service().start(QString::fromLatin1(demo::kDirectConversationId), 900));
    EXPECT_STREQ(refused.what(), "Conversation not found");
    // An acknowledgement without a session keeps nothing.
    server().control("ack-next",
                     {{"event", "location:live:start"}, {"ack", QJsonObject{{"ok", true}}}});
    const auto bare =
        awaitTask(service().start(QString::fromLatin1(demo::kDirectConversationId), 900));
    // A missing session id is no error: the task completes, but without a message.
    EXPECT_FALSE(bare.message.has_value());
    // No position.
    positions->fix.reset();
    // Permission is still granted here. The start fails only because the source has no fix to
    // give.
    awaitFailure<LiveLocationStartError>(
        service().start(QString::fromLatin1(demo::kDirectConversationId), 900));
    // Permission refused: nothing is sent.
    positions->permission = LocationPermission::denied;
    // The current state still allows asking, and the answer to that request is the final refusal.
    positions->answerWhenAsked = LocationPermission::permanentlyDenied;
    const int startsBefore = events("location:live:start").size();
    const auto denied =
        awaitTask(service().start(QString::fromLatin1(demo::kDirectConversationId), 900));
    // A refused permission comes back as a flag in the outcome, whereas a missing position or a
    // refusing server makes the task fail.
    EXPECT_TRUE(denied.permissionDenied);
    // Exactly one request in the whole test, so the three earlier starts did not ask.
    EXPECT_EQ(positions->permissionRequests, 1);

    FakeClock::settle();
    EXPECT_EQ(events("location:live:start").size(), startsBefore);
    EXPECT_FALSE(service().isSharing(demo::kDirectConversationId));
    EXPECT_EQ(positions->openWatches(), 0);
    anna->clock.advance(20000);
    FakeClock::settle();
    EXPECT_EQ(events("location:live:update").size(), 0);
}

TEST_F(LiveLocationServiceTest, SigningOutStopsEveryShareOverThisAccountsConnection) {
    const QString sessionId = startShare();
    awaitTask(anna->session().logout());
    EXPECT_FALSE(service().isSharing(demo::kDirectConversationId));
    // Polled because the stream may close a little after logout() has finished.
    EXPECT_TRUE(waitFor([&] { return positions->openWatches() == 0; }));
    // The server can learn of the stop only while the old account's connection still carries it,
    // so the stop must go out before the sign-out cuts that connection.
    ASSERT_TRUE(waitFor([&] { return shareOnServer(sessionId).value("ended").toBool(); }));
    // Nothing of the old share travels over the next account's connection.
    ASSERT_TRUE(anna->signIn(demo::kBenceEmail));
    // The same client now belongs to another account. A leftover resend timer would fire within
    // these twenty seconds and use the new connection.
    anna->clock.advance(20000);
    FakeClock::settle();
    EXPECT_EQ(events("location:live:update").size(), 0);
}

TEST_F(LiveLocationServiceTest, TheLocationChoiceStartsASharesAndSaysWhyWhenItCannot) {
    int placeNowSends = 0;
    // The one-off send is a callback, so the test counts its calls instead of looking for a
    // message.
    ChatLocationShareModel choice(anna->container, QString::fromLatin1(demo::kDirectConversationId),
                                  [&] { ++placeNowSends; });
    const QVariantList actions = choice.actions();
    QStringList values;
    for (const QVariant& a : actions) values << a.toMap().value("value").toString();
    // The durations are seconds as text: 15 minutes, 1 hour and 8 hours.
    EXPECT_EQ(values, (QStringList{"current", "900", "3600", "28800"}));
    // "Current location" is the composer's one-off send.
    choice.choose("current");
    EXPECT_EQ(placeNowSends, 1);
    AppToast& toast = anna->container.read(appToastProvider);

    // A duration starts a share of that length.
    choice.choose("900");
    // Checked without waiting, so the toast must appear as soon as the choice is made, before the
    // server has answered.
    EXPECT_EQ(toast.text(), "Starting live location...");
    ASSERT_TRUE(waitFor([&] { return service().isSharing(demo::kDirectConversationId); }));
    ASSERT_TRUE(eventCountReaches("location:live:start", 1));
    EXPECT_EQ(events("location:live:start").first().toObject().value("durationSec").toInt(), 900);

    // A second share in the same chat is refused.
    choice.choose("3600");
    // The refusal comes from the service's local state: its toast is there at once and the start
    // count stays at one.
    EXPECT_EQ(toast.text(), "You're already sharing live location here");
    FakeClock::settle();
    EXPECT_EQ(events("location:live:start").size(), 1);
    awaitTask(service().stopConversation(QString::fromLatin1(demo::kDirectConversationId)));

    // A refusal of the server, then a refused permission.
    server().control("ack-next", {{"event", "location:live:start"},
                                  {"ack", QJsonObject{{"error", "Not allowed"}}}});
    choice.choose("28800");
    // The model stops reporting a start in progress on failure as well, which makes this the
    // moment when the toast is final.
    ASSERT_TRUE(waitFor([&] { return !choice.starting(); }));
    // The user sees a general text, not the server's "Not allowed".
    EXPECT_EQ(toast.text(), "Could not start live location");
    EXPECT_FALSE(service().isSharing(demo::kDirectConversationId));
    positions->permission = LocationPermission::permanentlyDenied;
    // Switched before choosing, so the toast is looked up in the new language.
    anna->container.read(appLocalizationsProvider).setLocale(QStringLiteral("hu"));
    choice.choose("900");
    ASSERT_TRUE(waitFor([&] { return !choice.starting(); }));
    EXPECT_EQ(toast.text(), QString::fromUtf8("Helyhozzáférés megtagadva"));
    anna->container.read(appLocalizationsProvider).setLocale(QStringLiteral("en"));
    // A value that is no offered duration does nothing.
    choice.choose("60");
    FakeClock::settle();
    // The two are the first 900 and the refused 28800. The second share, the denied permission and
    // the value 60 sent nothing.
    EXPECT_EQ(events("location:live:start").size(), 2);
}

}  // namespace
