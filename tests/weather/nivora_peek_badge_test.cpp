// The persona's location-peek badge against the dev server: the user's
// switch and synced place load at sign-in; each "nivora:location-peek" the
// server sends lights the badge for 12 s from the last one, naming the
// peek's place (else the synced place); nothing lights while the user has
// switched the peeks off; signing out puts everything back.
#include "widgets/weather/nivora_peek_badge.h"
#include "chat_fixture.h"
#include "core/people/typing_notifier.h"
#include "core/prefs/nivora_location_prefs.h"
#include "core/shell/localizations.h"

namespace {

class NivoraPeekBadgeTest : public ChatFixture {
protected:
    std::unique_ptr<NivoraLocationPeekBadgeModel> badge;

    void TearDown() override {
        badge.reset();
        ChatFixture::TearDown();
    }
    NivoraLocationPeekNotifier& peeks() { return anna->container.read(nivoraLocationPeekProvider); }
    // Signs in with the server's settings set first; waits for them to load.
    void start(const char* locale, QJsonObject settings) {
        settings.insert("userId", demo::kAdminId);
        server().control("nivora-location", settings);
        anna->container.read(appLocalizationsProvider).setLocale(locale);
        badge = std::make_unique<NivoraLocationPeekBadgeModel>(anna->container);
        signIn(*anna, demo::kAdminEmail);
        ASSERT_TRUE(waitFor([&] { return peeks().state().loaded; }));
    }
    // The server peeks until the client has taken the notice (`seen`): a
    // notice sent while the socket is between connections is lost, and a
    // repeated one changes nothing but its time.
    bool peek(const QJsonObject& extra, const std::function<bool()>& seen) {
        QJsonObject body = extra;
        body.insert("userId", demo::kAdminId);
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int reached = server().control("nivora-peek", body).value("sockets").toInt();
            if (reached > 0 && waitFor(seen, 1000)) return true;
        }
        return false;
    }
};

}  // namespace

TEST_F(NivoraPeekBadgeTest, APeekLightsTheBadgeForTwelveSecondsFromTheLastOne) {
    for (const auto& [locale, synced, named] :
         {std::tuple{"en", "Nivora checking · Budapest", "Nivora checking · Szeged"},
          std::tuple{"hu", "Nivora ellenőrzi · Budapest", "Nivora ellenőrzi · Szeged"}}) {
        start(locale, {{"placeLabel", "Budapest"}});
        EXPECT_EQ(peeks().state().placeLabel, QString("Budapest"));
        EXPECT_FALSE(badge->shown());

        // A peek without a place names the synced one.
        ASSERT_TRUE(peek({}, [&] { return badge->shown(); }));
        EXPECT_EQ(badge->text(), QString::fromUtf8(synced));
        anna->clock.advance(5000);
        EXPECT_TRUE(badge->shown());

        // A second peek 5 s later names its place and restarts the 12 s.
        ASSERT_TRUE(peek({{"placeLabel", "Szeged"}, {"peekedAt", "2026-06-01T10:00:05Z"}},
                         [&] { return badge->text() == QString::fromUtf8(named); }));
        EXPECT_EQ(peeks().state().lastPeekAt,
                  QDateTime::fromString("2026-06-01T10:00:05Z", Qt::ISODate));
        anna->clock.advance(11000);
        EXPECT_TRUE(badge->shown());
        anna->clock.advance(1100);
        EXPECT_FALSE(badge->shown());
        EXPECT_FALSE(peeks().state().checking);

        // Signing out resets the state: allowed again, nothing loaded or named.
        awaitTask(anna->session().logout());
        ASSERT_TRUE(waitFor([&] { return !peeks().state().loaded; }));
        EXPECT_EQ(peeks().state(), NivoraLocationPeekState{});
        badge.reset();
        anna.reset();
        anna = std::make_unique<ChatClient>(annaDir.path(), server().baseUrl());
    }
}

TEST_F(NivoraPeekBadgeTest, WithoutAPlaceTheBadgeSaysSoAndAPeekWhileSwitchedOffShowsNothing) {
    start("en", {{"placeLabel", QJsonValue(QJsonValue::Null)}});
    ASSERT_TRUE(peek({}, [&] { return badge->shown(); }));
    EXPECT_EQ(badge->text(), "Nivora checking your location");
    anna->clock.advance(NivoraLocationPeekNotifier::kCheckingMs + 10);
    ASSERT_FALSE(badge->shown());

    // Switched off on this client: the server is told, and a peek notice
    // that still arrives changes nothing.
    awaitTask(peeks().setEnabled(false));
    EXPECT_FALSE(peeks().state().enabled);
    EXPECT_EQ(lastRequest(server(), "PATCH", "/api/users/me/nivora-location")
                  .value("body")
                  .toObject()
                  .value("enabled"),
              QJsonValue(false));
    // A typing event sent after it proves the notice has been handled (one
    // socket delivers in order); both again if the socket was between
    // connections.
    auto& typing = anna->container.read(typingProvider);
    const auto typingSeen = [&] { return !typing.typingIn(demo::kDirectConversationId).isEmpty(); };
    for (int attempt = 0; attempt < 20 && !typingSeen(); ++attempt) {
        server().control("emit", {{"event", "nivora:location-peek"},
                                  {"userId", demo::kAdminId},
                                  {"payload", QJsonObject{{"placeLabel", "Szeged"}}}});
        server().control("emit",
                         {{"event", "typing"},
                          {"userId", demo::kAdminId},
                          {"payload", QJsonObject{{"conversationId", demo::kDirectConversationId},
                                                  {"userId", demo::kBenceId},
                                                  {"typing", true}}}});
        waitFor(typingSeen, 1000);
    }
    ASSERT_TRUE(typingSeen());
    EXPECT_FALSE(badge->shown());
    EXPECT_FALSE(peeks().state().lastPeekPlace.has_value());
}

TEST_F(NivoraPeekBadgeTest, AFailedSwitchPutsTheServersSettingBack) {
    start("en", {{"enabled", true}});
    server().control(
        "fail-next",
        {{"path", "/api/users/me/nivora-location"}, {"method", "PATCH"}, {"status", 500}});
    awaitTask(peeks().setEnabled(false));
    EXPECT_TRUE(peeks().state().enabled);
    EXPECT_TRUE(peeks().state().loaded);
}
