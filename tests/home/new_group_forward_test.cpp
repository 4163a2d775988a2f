// The new group screen and the forward screen against the dev server: the
// group is created and its chat replaces the form; forwarded messages reach
// the target chat as copies, oldest first, without captions.

#include "chat_client_fixture.h"
#include "core/chat/chat_controller.h"
#include "core/chat/conversations_notifier.h"
#include "core/people/users_notifier.h"
#include "core/shell/app_navigator.h"
#include "core/shell/toasts.h"
#include "screens/home/forward_screen.h"
#include "screens/home/new_group_screen.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Drives the new group and forward screen models without drawing them, on a client signed in as
// the admin whose conversations and users are already loaded. A test pushes a route or opens the
// forward screen, takes the model behind the navigator's top page and acts on it. The outcome is
// read from the toast, the navigator and the requests or messages the server holds. Network work
// is awaited with waitFor or a signal spy, so checks on its results come after the wait. The
// payload test at the end needs neither client nor server.
class GroupAndForwardTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        client = std::make_unique<ChatClient>(dir.path(), server().baseUrl());
        ASSERT_TRUE(client->signIn(demo::kAdminEmail));
        auto& list = client->container.read(conversationsProvider);
        auto& users = client->container.read(usersProvider);
        // The tests read candidates and chat titles right after opening a screen, without waiting,
        // so both lists must have a value first.
        ASSERT_TRUE(waitFor([&] { return list.state().hasValue() && users.state().hasValue(); }));
    }
    AppNavigator& navigator() { return client->container.read(appNavigatorProvider); }
    AppToast& toast() { return client->container.read(appToastProvider); }
    template <class T>
    T* topModel() {
        // The cast gives null when the top page has another kind of model, so callers assert the
        // result before using it.
        return qobject_cast<T*>(navigator().modelFor(navigator().top().id));
    }
    QJsonArray messagesOf(const char* conversationId) {
        // Signs in on its own for a token and asks the server directly, so the result does not
        // depend on what the client has cached. A reply without messages reads as an empty array.
        const QString token =
            server().signIn(demo::kAdminEmail).object().value("accessToken").toString();
        return server()
            .request("GET", QStringLiteral("/api/conversations/%1/messages").arg(conversationId),
                     {}, token)
            .json.toObject()
            .value("messages")
            .toArray();
    }

    // Declared before the client and therefore destroyed after it, so the folder outlives the
    // client that works in it.
    QTemporaryDir dir;
    std::unique_ptr<ChatClient> client;
};

TEST_F(GroupAndForwardTest, AGroupWithoutNameOrMembersIsNotRequested) {
    navigator().pushRoute("settings/new-group");
    auto* screen = topModel<NewGroupScreenModel>();
    ASSERT_NE(screen, nullptr);
    const QString hint = "Give the group a name and pick at least one member";
    // Spaces alone count as no name, even with a member picked. The second attempt has a name but
    // no member, so each condition is tested by itself.
    screen->setName("   ");
    screen->setSelected(demo::kBenceId, true);
    screen->create();
    EXPECT_EQ(toast().text(), hint);
    screen->setName("Weekend");
    screen->setSelected(demo::kBenceId, false);
    screen->create();
    EXPECT_EQ(toast().text(), hint);
    EXPECT_FALSE(screen->creating());
    // Neither attempt reached the server: the check comes before the request.
    EXPECT_EQ(requestCount(server(), "POST", "/api/conversations/group"), 0);
}

TEST_F(GroupAndForwardTest, ACreatedGroupOpensItsChatAndBackSkipsTheForm) {
    navigator().pushRoute("settings/new-group");
    auto* screen = topModel<NewGroupScreenModel>();
    ASSERT_NE(screen, nullptr);
    // Candidates: everyone active but oneself, bots marked.
    QStringList ids;
    for (const QVariant& row : screen->candidates()) ids << row.toMap().value("userId").toString();
    EXPECT_EQ(ids.size(), 3);
    EXPECT_FALSE(ids.contains(demo::kAdminId));

    screen->setName("  Weekend  ");
    screen->setSelected(demo::kCsillaId, true);
    screen->setSelected(demo::kBenceId, true);
    // Taken while the form is open. The same depth afterwards means the chat took the form's
    // place; a chat pushed on top would give one more.
    const int depth = navigator().depth();
    screen->create();
    screen->create();  // a second tap while creating does nothing
    ASSERT_TRUE(waitFor([&] { return navigator().top().page.kind == "ChatScreen"; }));
    EXPECT_EQ(requestCount(server(), "POST", "/api/conversations/group"), 1);
    EXPECT_EQ(navigator().depth(), depth);
    const QString groupId = navigator().top().page.args.value("conversationId").toString();
    // There is no wait here: once the chat is on top, the list must already hold the new group.
    const auto& list = *client->container.read(conversationsProvider).state().value;
    const auto made = std::find_if(list.begin(), list.end(),
                                   [&](const Conversation& c) { return c.id == groupId; });
    // An assert, because the iterator is dereferenced next.
    ASSERT_NE(made, list.end());
    EXPECT_EQ(made->name, QStringLiteral("Weekend"));
    // The two picked members plus the creator, who was not among the candidates.
    EXPECT_EQ(made->members.size(), 3);
    // The observer keeps a stack of routes of its own, and the form's route has to be gone from
    // there too.
    EXPECT_FALSE(client->container.read(appNavigationStackObserverProvider)
                     .stack()
                     .contains("settings/new-group"));

    navigator().popAppRoute();
    EXPECT_NE(navigator().top().page.kind, "NewGroupScreen");
}

TEST_F(GroupAndForwardTest, AFailedCreateSaysSoAndKeepsTheForm) {
    navigator().pushRoute("settings/new-group");
    auto* screen = topModel<NewGroupScreenModel>();
    ASSERT_NE(screen, nullptr);
    screen->setName("Ghosts");
    // This id satisfies the form's check for a name and a member, so the create fails later and
    // shows a different toast from the hint.
    screen->setSelected("u-nobody", true);
    // The spy is attached before create() so that it records the signal from the start.
    QSignalSpy finished(screen, &NewGroupScreenModel::createFinished);
    screen->create();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_EQ(toast().text(), "Could not create the group");
    // The flag is down again and the name still there, so the user can try once more from the same
    // form.
    EXPECT_FALSE(screen->creating());
    EXPECT_EQ(screen->name(), "Ghosts");
    EXPECT_EQ(navigator().top().page.kind, "NewGroupScreen");
}

TEST_F(GroupAndForwardTest, ForwardedMessagesArriveAsCopiesOldestFirstWithoutCaptions) {
    // The minute sets createdAt, the value that tells older from newer. The messages below are
    // handed over as 9:03, 9:02, 9:01 and must come out as m1, m2, m3.
    auto message = [](const char* id, const char* type, const char* text, int minute) {
        Message m;
        m.id = id;
        m.type = type;
        m.text = QString::fromUtf8(text);
        m.createdAt = QDateTime(QDate(2026, 12, 1), QTime(9, minute), Qt::UTC);
        return m;
    };
    Message image = message("m3", "image", "caption stays behind", 3);
    image.media = MediaInfo{
        .url = "/media/cat.jpg", .thumbUrl = std::nullopt, .mimeType = "image/jpeg", .size = 1234};
    // Picked newest first, as a selection may hand them over.
    openForwardScreen(navigator(), {image, message("m2", "text", "second", 2),
                                    message("m1", "text", "first", 1)});
    auto* screen = topModel<ForwardScreenModel>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->title(), "Forward 3 messages");
    QStringList order;
    for (const Message& m : screen->ordered()) order << m.id;
    EXPECT_EQ(order, (QStringList{"m1", "m2", "m3"}));
    QStringList titles;
    for (const QVariant& row : screen->chats()) titles << row.toMap().value("title").toString();
    EXPECT_TRUE(titles.contains("Bence")) << titles.join(",").toStdString();

    // The conversation may already hold messages, so the arrival is measured as a difference of
    // three.
    const int before = int(messagesOf(demo::kDirectConversationId).size());
    QSignalSpy finished(screen, &ForwardScreenModel::forwardFinished);
    screen->forwardTo(demo::kDirectConversationId);
    // The copies are taken at once, so the forward may end before we wait.
    ASSERT_TRUE(finished.count() > 0 || finished.wait(10000));
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_EQ(toast().text(), "Forwarded to Bence");
    EXPECT_NE(navigator().top().page.kind, "ForwardScreen");

    QJsonArray after;
    // The finished signal is no proof that the server has stored the copies, so the messages are
    // fetched again until three more are there. The last fetch stays in `after` for the checks
    // below.
    ASSERT_TRUE(waitFor([&] {
        after = messagesOf(demo::kDirectConversationId);
        return after.size() == before + 3;
    }));
    // The server has the three copies, marked forwarded; the caption stayed behind.
    QStringList texts;
    QJsonObject copiedImage;
    for (const QJsonValue& v : after) {
        const QJsonObject m = v.toObject();
        // Passes over messages that were in the conversation already and are not forwards.
        if (!m.value("forwarded").toBool()) continue;
        EXPECT_TRUE(m.value("replyTo").isNull() || m.value("replyTo").isUndefined());
        if (m.value("type").toString() == "image")
            copiedImage = m;
        else
            texts << m.value("text").toString();
    }
    // Sorted, so this compares content only; the oldest-first order was checked on ordered()
    // above.
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"first", "second"}));
    EXPECT_TRUE(copiedImage.value("text").isNull() ||
                copiedImage.value("text").toString().isEmpty());
    // This also proves that an image copy arrived at all, since the caption check reads a missing
    // object as having no text.
    EXPECT_EQ(copiedImage.value("media").toObject().value("url").toString(), "/media/cat.jpg");
}

// The message carries text and mentions beside its sticker, to show that the payload takes the
// sticker's content and leaves the rest out.
TEST(ForwardPayload, CopiesTheContentMarkedForwardedAndNothingElse) {
    Message m;
    m.type = "sticker";
    m.text = "ignored";
    m.sticker = StickerRef{.packId = "cats", .file = "wave.webp"};
    m.mentions = {"u-x"};
    const QJsonObject payload = forwardPayloadFor(m);
    EXPECT_EQ(payload.value("type").toString(), "sticker");
    EXPECT_FALSE(payload.contains("text"));
    EXPECT_EQ(payload.value("sticker").toObject(),
              (QJsonObject{{"packId", "cats"}, {"file", "wave.webp"}}));
    EXPECT_FALSE(payload.contains("mentions"));
    EXPECT_TRUE(payload.value("forwarded").toBool());

    Message image;
    image.type = "image";
    image.media = MediaInfo{.url = "/u/1.jpg"};
    const QJsonObject media = forwardPayloadFor(image).value("media").toObject();
    // Only the url was set, yet all eight keys are present: values that are not known are written
    // as null and not left out.
    EXPECT_EQ(media.size(), 8);
    EXPECT_TRUE(media.value("width").isNull());
}

}  // namespace
