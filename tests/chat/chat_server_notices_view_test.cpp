// The persona's activity banner and the server's deploy warning in a chat
// window, against the dev server's events: the banner only where a bot is a
// member, never taking a click; the bubble shrinking into its pill after 5
// virtual seconds, opening again on a tap of the pill or a phase change.
#include "app_view_fixture.h"
#include "chat_client_fixture.h"
#include "core/chat/conversations_notifier.h"
#include "core/people/users_notifier.h"
#include "core/shell/localizations.h"
#include "core/weather/deploy_warning.h"
#include "core/weather/nivora_server_activity.h"
#include "root/app_root.h"
#include "screens/chat/chat_screen.h"
#include "view_fixture.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace {

// Creates or picks a chat through the dev server, shows its ChatScreen in a window, then sends the
// two notices to u-anna as server events and reads the result from the QML items. An event reaches
// the window through the client's notifiers, so the checks wait for a visible change before they
// compare text. Time for the bubble comes from the client's virtual clock, which the tests advance
// by hand. Sign-in comes first, then showChat, and after that the events.
class ChatServerNoticesViewTest : public AppViewTest {
protected:
    // Signs in by a request of its own and takes the access token from the answer, so a test can
    // call the API directly beside the client's session.
    QString tokenOf(const char* email) {
        return server->signIn(email).object().value("accessToken").toString();
    }
    // Posts the group straight to the server as the admin, then waits until the client's own list
    // holds it, since showChat needs a chat the client knows. It uses EXPECT because ASSERT cannot
    // leave a function that returns a value; after a timeout the id is still returned.
    QString newGroupWith(const QString& name, const char* memberId) {
        const auto answer =
            server->request("POST", "/api/conversations/group",
                            QJsonObject{{"name", name}, {"memberIds", QJsonArray{memberId}}},
                            tokenOf(demo::kAdminEmail));
        const QString id = answer.object().value("conversation").toObject().value("id").toString();
        EXPECT_TRUE(waitFor([&] {
            return client->container.read(conversationsProvider).conversationById(id).has_value();
        }));
        return id;
    }
    void showChat(const QString& id) {
        // The notifiers listen from before the events, as the home makes them.
        client->container.read(nivoraServerActivityProvider);
        client->container.read(deployWarningProvider);
        showText(R"(
import QtQuick
import Quillo
Item {
    id: host
    width: 520; height: 760
    required property string chatId
    ChatScreen {
        objectName: "screenUnderTest"
        anchors.fill: parent
        conversationId: host.chatId
        embedded: true
    }
}
)",
                 {{"chatId", id}});
        // The model is borrowed from the screen's QML property and kept as a raw pointer, so it
        // must not be used once the window shows something else.
        model = item("screenUnderTest")->property("model").value<ChatScreenModel*>();
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(waitFor([&] { return model->ready(); }));
    }
    // A default-constructed title or detail is null and its key is left out of the payload. The
    // category defaults to the one the banner follows.
    void activity(const QString& conversationId, bool active, const QString& title = {},
                  const QString& detail = {}, const char* category = "server") {
        QJsonObject payload{
            {"category", category}, {"conversationId", conversationId}, {"active", active}};
        // The test is for null, not for empty, so that a blank title such as "   " is still sent
        // and its handling can be checked.
        if (!title.isNull()) payload.insert("title", title);
        if (!detail.isNull()) payload.insert("detail", detail);
        server->control("emit",
                        {{"event", "nivora:activity"}, {"userId", "u-anna"}, {"payload", payload}});
    }
    // Sends the payload as given: a test that leaves out "phase" sends an event with no phase at
    // all.
    void deploy(const QJsonObject& payload) {
        server->control(
            "emit",
            {{"event", "server:deploy-warning"}, {"userId", "u-anna"}, {"payload", payload}});
    }
    // Null when the chat has no banner item. A chat with a bot has the item from the start, at
    // opacity 0, so presence and visibility are checked separately.
    QQuickItem* banner() const { return item("nivoraActivityBanner"); }
    // The bubble's linear shrinking progress (0 open, 1 the pill).
    double bubbleProgress() const {
        // A missing bubble gives -1, which equals neither 0 nor 1, so a wait for the open bubble
        // or the pill cannot pass while there is no bubble.
        QQuickItem* bubble = item("deployWarningBubble");
        return bubble ? bubble->property("progress").toDouble() : -1;
    }

    ChatScreenModel* model = nullptr;
};

}  // namespace

TEST_F(ChatServerNoticesViewTest, TheBannerFollowsTheActivityOnlyInAChatWithABot) {
    signInAndLoad("en");
    const QString botChat = newGroupWith("Ask Nivora", "u-nivora");
    showChat(botChat);
    ASSERT_TRUE(waitFor([&] { return banner() != nullptr; })) << "no banner holder in a bot chat";
    EXPECT_EQ(banner()->opacity(), 0.0);

    // The title is padded on purpose: the banner is expected to show it without the outer spaces.
    activity(botChat, true, "  Looking at the forecast ", "Two tools, one answer");
    ASSERT_TRUE(waitFor([&] { return banner()->opacity() == 1.0; }));
    EXPECT_EQ(textOf("nivoraActivityTitle"), "Looking at the forecast");
    EXPECT_EQ(textOf("nivoraActivityDetail"), "Two tools, one answer");
    EXPECT_TRUE(shown("nivoraActivityDetail"));
    grab("nivora-activity-detail-en.png");

    // Another category changes nothing; a new active event without a title
    // keeps the banner with the standing text and no detail line.
    activity(botChat, false, {}, {}, "tools");
    activity(botChat, true, "   ");
    // Waits on the title because the banner is already at opacity 1 from the first event, so its
    // opacity would not tell that the new one has arrived.
    ASSERT_TRUE(
        waitFor([&] { return textOf("nivoraActivityTitle") == "Working on the server\u2026"; }));
    EXPECT_FALSE(shown("nivoraActivityDetail"));
    EXPECT_EQ(banner()->opacity(), 1.0);
    grab("nivora-activity-plain-en.png");

    // Clicks go through the banner to the messages beneath: nothing in it
    // takes pointer input.
    EXPECT_FALSE(banner()->isEnabled());

    // This goes out under the default category "server", unlike the "tools" event above, and so it
    // ends the activity. The item stays and fades to 0.
    activity(botChat, false);
    EXPECT_TRUE(waitFor([&] { return banner()->opacity() == 0.0; }));
}

TEST_F(ChatServerNoticesViewTest, TheBannerSpeaksHungarian) {
    signInAndLoad("hu");
    const QString botChat = newGroupWith("Nivora", "u-nivora");
    showChat(botChat);
    activity(botChat, true);
    // The pointer is checked before the opacity because the banner may not be built yet on the
    // first tries.
    ASSERT_TRUE(waitFor([&] { return banner() && banner()->opacity() == 1.0; }));
    EXPECT_EQ(textOf("nivoraActivityTitle"), "A szerveren dolgozik\u2026");
    grab("nivora-activity-plain-hu.png");
    activity(botChat, true, "Id\u0151j\u00E1r\u00E1s", "K\u00E9t eszk\u00F6z, egy v\u00E1lasz");
    // The banner is already showing, so the detail line is the sign that the second event has been
    // handled.
    ASSERT_TRUE(waitFor([&] { return shown("nivoraActivityDetail"); }));
    grab("nivora-activity-detail-hu.png");
}

TEST_F(ChatServerNoticesViewTest, AChatWithoutABotNeverShowsTheBanner) {
    signInAndLoad("hu");
    showChat(QString::fromLatin1(demo::kDirectConversationId));
    activity(model->conversationId(), true, "Dolgozom");
    // Waits until the activity is stored for this very chat. Without this the check for a missing
    // banner could pass just because the event had not arrived.
    ASSERT_TRUE(waitFor([&] {
        return client->container.read(nivoraServerActivityProvider)
            .activityFor(model->conversationId())
            .has_value();
    }));
    // Nothing is expected to change, so there is no condition to wait for; the pause gives a
    // banner time to appear if one were built. The item must be absent, not merely transparent.
    settle(300);
    EXPECT_EQ(banner(), nullptr);
}

TEST_F(ChatServerNoticesViewTest, TheDeployBubbleCompactsAfterFiveVirtualSecondsAndOpensOnATap) {
    signInAndLoad("en");
    showChat(QString::fromLatin1(demo::kDirectConversationId));
    deploy({{"active", true}, {"detail", "v2.5"}});
    ASSERT_TRUE(waitFor([&] { return item("deployWarningBubble") != nullptr; }));
    EXPECT_EQ(textOf("deployTitle"), "Scheduled Server deploy on the way..");
    EXPECT_EQ(textOf("deploySubtitle"), "You might experience interruptions");
    settle(200);
    grab("deploy-pending-open-en.png");

    // A tap on the open bubble does nothing.
    click("deployCardTap");
    // The limit is 5000 ms: at 4900 the bubble is still open, and 200 more brings the clock to
    // 5100, past the limit. The tap before this must neither close the bubble nor compact it.
    client->clock.advance(4900);
    settle(100);
    EXPECT_FALSE(model->notices()->deployCompact());
    client->clock.advance(200);
    // The clock starts the shrinking, but the progress then has to run to 1, so this waits where
    // the model's flag alone would be too early for the picture.
    ASSERT_TRUE(waitFor([&] { return bubbleProgress() == 1.0; }));
    EXPECT_FALSE(shown("deploySubtitle"));
    grab("deploy-pending-compact-en.png");

    // A second pending warning leaves the pill as it is.
    deploy({{"active", true}, {"phase", "deploying"}});
    // The first warning had no phase and this one says "deploying"; both count as pending, so no
    // phase change opens the pill. The pause leaves time for a wrong opening to show.
    settle(300);
    EXPECT_TRUE(model->notices()->deployCompact());

    // The same tap area serves both forms: it did nothing on the open bubble and opens the pill.
    click("deployCardTap");
    ASSERT_TRUE(waitFor([&] { return bubbleProgress() == 0.0; }));
    // Opening by a tap starts a fresh count, so a full 5000 ms is needed again, whatever has
    // passed since the first warning.
    client->clock.advance(5000);
    ASSERT_TRUE(waitFor([&] { return bubbleProgress() == 1.0; }));

    // Success opens it with its own text, and it shrinks again 5 s later.
    deploy({{"active", true}, {"phase", "success"}});
    // The bubble was a pill before this event, so progress 0 shows that the phase change itself
    // opened it.
    ASSERT_TRUE(waitFor([&] { return bubbleProgress() == 0.0; }));
    EXPECT_EQ(textOf("deployTitle"), "Server deployment successfully finished");
    EXPECT_FALSE(shown("deploySubtitle"));
    grab("deploy-success-open-en.png");
    client->clock.advance(5000);
    ASSERT_TRUE(waitFor([&] { return bubbleProgress() == 1.0; }));
    grab("deploy-success-compact-en.png");

    // An inactive event removes the item from the window instead of shrinking it, hence the check
    // for null.
    deploy({{"active", false}});
    EXPECT_TRUE(waitFor([&] { return item("deployWarningBubble") == nullptr; }));
}

TEST_F(ChatServerNoticesViewTest, TheBubbleSpeaksHungarianInBothPhases) {
    signInAndLoad("hu");
    showChat(QString::fromLatin1(demo::kDirectConversationId));
    // With no phase in the payload the bubble shows the pending text.
    deploy({{"active", true}});
    ASSERT_TRUE(waitFor([&] { return item("deployWarningBubble") != nullptr; }));
    EXPECT_EQ(textOf("deployTitle"), "\u00DCtemezett szerver telep\u00EDt\u00E9s \u00FAton..");
    EXPECT_EQ(textOf("deploySubtitle"), "El\u0151fordulhatnak megszak\u00EDt\u00E1sok");
    settle(200);
    grab("deploy-pending-open-hu.png");
    client->clock.advance(5000);
    ASSERT_TRUE(waitFor([&] { return bubbleProgress() == 1.0; }));
    grab("deploy-pending-compact-hu.png");
    deploy({{"active", true}, {"phase", "success"}});
    // The title is awaited first to know that the success event has arrived, then the progress,
    // since the bubble still has to grow from the pill before the picture is taken.
    ASSERT_TRUE(waitFor([&] {
        return textOf("deployTitle") ==
               "A szerver telep\u00EDt\u00E9se sikeresen befejez\u0151d\u00F6tt";
    }));
    ASSERT_TRUE(waitFor([&] { return bubbleProgress() == 0.0; }));
    grab("deploy-success-open-hu.png");
    client->clock.advance(5000);
    ASSERT_TRUE(waitFor([&] { return bubbleProgress() == 1.0; }));
    grab("deploy-success-compact-hu.png");
}
