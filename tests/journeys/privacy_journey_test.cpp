// The privacy page, the persona's peek history, and what the server says
// over a chat: reached by clicks from the settings, the peek switch reaching
// the server and hiding the badge, the deploy warning shrinking into its
// pill and opening on a click, and the persona's activity banner in a chat
// with the bot.

#include "journey.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Counts the entries in the server's request log whose method and path both match exactly. The log
// is fetched again on each call, so a caller can poll this inside waitFor until a request arrives.
int privacyJourneyRequests(DevServer& server, const QString& method, const QString& path) {
    int n = 0;
    for (const auto& r : server.requests()) {
        const QJsonObject o = r.toObject();
        if (o.value("method").toString() == method && o.value("path").toString() == path) ++n;
    }
    return n;
}

// The parameter is the language code. Every TEST_P below runs once per value given to the suite at
// the end of the file, with its own client start in that language.
class PrivacyJourney : public Journey, public ::testing::WithParamInterface<const char*> {
protected:
    QString language() const { return QString::fromLatin1(GetParam()); }
    bool hu() const { return language() == QLatin1String("hu"); }
    // Picks the text for the running language; anything but "hu" gets the English one. Both are
    // decoded as UTF-8, which the accented Hungarian texts need.
    QString tr(const char* en, const char* hungarian) const {
        return QString::fromUtf8(hu() ? hungarian : en);
    }
    // The back button of the top page: the pages under it keep theirs, at
    // the same place.
    void back() { ASSERT_TRUE(clickTopmost(QStringLiteral("diagnosticsBack"))); }
    // A group of Anna's with the persona in it; its id.
    QString newBotChat() {
        // Signs in over the server's own API, apart from the client, just to get a token for the
        // next request.
        const QString token = server()
                                  .signIn(QString::fromLatin1(demo::kAdminEmail))
                                  .object()
                                  .value("accessToken")
                                  .toString();
        // A missing key in the answer turns into an empty object or string along this chain
        // instead of stopping the test. A failed request therefore ends as an empty id, which is
        // why callers assert that the id is not empty before using it.
        return server()
            .request("POST", "/api/conversations/group",
                     QJsonObject{{"name", "Nivora"}, {"memberIds", QJsonArray{"u-nivora"}}}, token)
            .object()
            .value("conversation")
            .toObject()
            .value("id")
            .toString();
    }
    // Has the server push an event to Anna's account. The tests call it once the chat screen is
    // up, so that the signed-in client is there to react.
    void emitToAnna(const char* event, const QJsonObject& payload) {
        server().control("emit", {{"event", event}, {"userId", "u-anna"}, {"payload", payload}});
    }
};

}  // namespace

TEST_P(PrivacyJourney, ThePrivacyPageFromTheSettingsFlipsThePeekSwitchAndOpensTheHistory) {
    // Made before the client starts, so the chat already exists when Anna signs in and its id can
    // name the rail entry to click.
    const QString botChat = newBotChat();
    ASSERT_FALSE(botChat.isEmpty());
    startApp(language());
    signIn(QString::fromLatin1(demo::kAdminEmail));
    // The badge shows in the app bar of a chat with the persona while it looks.
    click(QStringLiteral("railEntry_") + botChat);
    ASSERT_TRUE(waitShown(QStringLiteral("chatScreen")));
    // The chat screen can show before the client's socket is connected, and a peek sent then
    // reaches nobody. The control call is part of the poll for that reason: it is repeated until
    // the server reports at least one socket reached.
    ASSERT_TRUE(waitFor([&] {
        return server()
                   .control("nivora-peek",
                            {{"userId", "u-anna"}, {"purpose", "avatar"}, {"placeLabel", "Szeged"}})
                   .value("sockets")
                   .toInt() > 0;
    }));
    ASSERT_TRUE(waitShown(QStringLiteral("nivoraLocationPeekBadge")));

    click(QStringLiteral("railSettings"));
    ASSERT_TRUE(
        scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsPrivacyRow")));
    ASSERT_TRUE(waitShown(QStringLiteral("privacySessionsRow")));
    EXPECT_TRUE(waitForText(tr("This system cannot block screen capture",
                               "Ez a rendszer nem tudja megakad\u00E1lyozni a "
                               "k\u00E9perny\u0151r\u00F6gz\u00EDt\u00E9st")));
    EXPECT_TRUE(find(QStringLiteral("privacyAllowOneRow")));
    EXPECT_TRUE(waitStill(find(QStringLiteral("privacySessionsRow"))));
    screenshot(QStringLiteral("privacy_page_%1.png").arg(language()));

    click(QStringLiteral("privacyPeekRow"));
    // Proves that the switch reached the server and did not just move on the page. The count must
    // be exactly one, so a client that had already sent two by the first look would time out here.
    ASSERT_TRUE(waitFor([&] {
        return privacyJourneyRequests(server(), "PATCH", "/api/users/me/nivora-location") == 1;
    }));
    EXPECT_TRUE(waitForText(
        tr("Nivora cannot peek at your location", "Nivora nem n\u00E9zheti meg a helyedet")));

    // The history is opened with the switch already off: the earlier peek must still be listed,
    // with the place given to the control call and its "avatar" purpose worded as "Outfit".
    click(QStringLiteral("privacyPeekHistoryRow"));
    ASSERT_TRUE(waitShown(QStringLiteral("nivoraPeekTile")));
    EXPECT_TRUE(waitStill(find(QStringLiteral("nivoraPeekTile"))));
    EXPECT_TRUE(waitForText(QStringLiteral("Szeged"), QStringLiteral("nivoraPeekPlace")));
    EXPECT_TRUE(
        waitForText(tr("Outfit", "\u00D6lt\u00F6z\u00E9k"), QStringLiteral("nivoraPeekPurpose")));
    EXPECT_TRUE(waitForText(tr("Just now", "\u00C9pp most"), QStringLiteral("nivoraPeekWhen")));
    screenshot(QStringLiteral("nivora_peeks_%1.png").arg(language()));

    // Back in the chat: switching the peek off took the badge away at once,
    // well before its 12 s were over.
    back();
    // Three steps lead back: history, privacy page, settings. Each waits for the page below before
    // the next click, because the back buttons share one name and place.
    ASSERT_TRUE(waitShown(QStringLiteral("privacyPeekRow")));
    back();
    ASSERT_TRUE(waitShown(QStringLiteral("settingsPrivacyRow")));
    back();
    EXPECT_TRUE(waitGone(QStringLiteral("nivoraLocationPeekBadge")));
}

TEST_P(PrivacyJourney, TheDeployWarningShrinksIntoAPillAndOpensOnAClick) {
    startApp(language());
    signIn(QString::fromLatin1(demo::kAdminEmail));
    click(QStringLiteral("railEntry_") + kDirectChat);
    ASSERT_TRUE(waitShown(QStringLiteral("chatScreen")));

    emitToAnna("server:deploy-warning", {{"active", true}});
    const QString pending = tr("Scheduled Server deploy on the way..",
                               "\u00DCtemezett szerver telep\u00EDt\u00E9s \u00FAton..");
    ASSERT_TRUE(waitForText(pending, QStringLiteral("deployTitle")));
    ASSERT_TRUE(waitShown(QStringLiteral("deploySubtitle")));
    screenshot(QStringLiteral("deploy_pending_open_%1.png").arg(language()));
    // Five seconds on: the pill, without its texts.
    ASSERT_TRUE(waitGone(QStringLiteral("deployTexts")));
    // Only the texts are gone; the card itself stays as the pill, so it must still be found, and
    // come to rest before the picture.
    QQuickItem* pill = find(QStringLiteral("deployCard"));
    ASSERT_TRUE(pill);
    EXPECT_TRUE(waitStill(pill));
    screenshot(QStringLiteral("deploy_pending_compact_%1.png").arg(language()));

    // Opened by hand, the card shows its texts again and then folds by itself, with no further
    // click or event.
    click(QStringLiteral("deployCardTap"));
    ASSERT_TRUE(waitShown(QStringLiteral("deploySubtitle")));
    ASSERT_TRUE(waitGone(QStringLiteral("deployTexts")));

    // Still active, but with a new phase: the folded pill opens again with the success text, then
    // shrinks like before. Only the event with active false, further down, takes the card away.
    emitToAnna("server:deploy-warning", {{"active", true}, {"phase", "success"}});
    ASSERT_TRUE(waitForText(tr("Server deployment successfully finished",
                               "A szerver telep\u00EDt\u00E9se sikeresen befejez\u0151d\u00F6tt"),
                            QStringLiteral("deployTitle")));
    screenshot(QStringLiteral("deploy_success_open_%1.png").arg(language()));
    ASSERT_TRUE(waitGone(QStringLiteral("deployTexts")));
    screenshot(QStringLiteral("deploy_success_compact_%1.png").arg(language()));

    emitToAnna("server:deploy-warning", {{"active", false}});
    EXPECT_TRUE(waitGone(QStringLiteral("deployCard")));
}

TEST_P(PrivacyJourney, TheBotChatShowsThePersonasWorkOnAnEmittedActivity) {
    const QString botChat = newBotChat();
    ASSERT_FALSE(botChat.isEmpty());
    startApp(language());
    signIn(QString::fromLatin1(demo::kAdminEmail));
    click(QStringLiteral("railEntry_") + botChat);
    ASSERT_TRUE(waitShown(QStringLiteral("chatScreen")));

    // The conversation id ties the activity to the chat that is open. Title and detail come with
    // the event, so the banner is expected to show the given title as it stands.
    emitToAnna("nivora:activity",
               {{"category", "server"},
                {"conversationId", botChat},
                {"active", true},
                {"title", tr("Checking the weather", "Id\u0151j\u00E1r\u00E1s")},
                {"detail", tr("Two tools, one answer", "K\u00E9t eszk\u00F6z, egy v\u00E1lasz")}});
    ASSERT_TRUE(waitShown(QStringLiteral("nivoraActivityDetail")));
    EXPECT_TRUE(waitForText(tr("Checking the weather", "Id\u0151j\u00E1r\u00E1s"),
                            QStringLiteral("nivoraActivityTitle")));
    QQuickItem* banner = find(QStringLiteral("nivoraActivityBanner"));
    ASSERT_TRUE(banner);
    EXPECT_TRUE(waitStill(banner));
    screenshot(QStringLiteral("nivora_activity_detail_%1.png").arg(language()));

    // The same activity without title or detail: the client must fall back to its own wording for
    // the "server" category, in its own language, and drop the detail left from the event before.
    emitToAnna("nivora:activity",
               {{"category", "server"}, {"conversationId", botChat}, {"active", true}});
    EXPECT_TRUE(waitForText(tr("Working on the server\u2026", "A szerveren dolgozik\u2026"),
                            QStringLiteral("nivoraActivityTitle")));
    EXPECT_TRUE(waitGone(QStringLiteral("nivoraActivityDetail")));
    screenshot(QStringLiteral("nivora_activity_plain_%1.png").arg(language()));

    emitToAnna("nivora:activity",
               {{"category", "server"}, {"conversationId", botChat}, {"active", false}});
    EXPECT_TRUE(waitGone(QStringLiteral("nivoraActivityBanner")));
}

// Two languages by three tests make six runs. The language is also part of each screenshot's name,
// so one run does not overwrite the other's pictures.
INSTANTIATE_TEST_SUITE_P(Languages, PrivacyJourney, ::testing::Values("en", "hu"));
