// The chat header against the dev server: the partner's name (or the local
// nickname), presence and typing of a direct chat, the member count of a
// group, the lock of an encrypted chat, the info page a tap opens, and the
// paw that stands in for the shared media while pets are tracked.
#include "screens/chat/chat_header.h"
#include "chat_fixture.h"
#include "core/chat/contact_prefs.h"
#include "core/location/kitten_tracking_state.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"

namespace {

class ChatHeaderTest : public ChatFixture {
protected:
    std::unique_ptr<ChatHeaderModel> header;

    void TearDown() override {
        header.reset();
        ChatFixture::TearDown();
    }
    ChatHeaderModel& openHeader(const char* locale,
                                const QString& id = demo::kDirectConversationId) {
        anna->container.read(appLocalizationsProvider).setLocale(locale);
        signIn(*anna, demo::kAdminEmail, id);
        header = std::make_unique<ChatHeaderModel>(anna->container, id);
        EXPECT_TRUE(waitFor([&] { return header->title() != "..."; }));
        return *header;
    }
    void typing(const char* userId, const QString& conversationId, bool on) {
        server().control("emit", {{"event", "typing"},
                                  {"userId", demo::kAdminId},
                                  {"payload", QJsonObject{{"conversationId", conversationId},
                                                          {"userId", userId},
                                                          {"typing", on}}}});
    }
    AppNavigator& navigator() { return anna->container.read(appNavigatorProvider); }
};

}  // namespace

TEST_F(ChatHeaderTest, ADirectChatShowsThePartnerTheirPresenceAndTyping) {
    for (const auto& [locale, online, typingText] :
         {std::tuple{"en", "Online now", "typing..."},
          std::tuple{"hu", "Jelenleg online", "épp ír…"}}) {
        auto& h = openHeader(locale);
        EXPECT_FALSE(h.isGroup());
        EXPECT_EQ(h.title(), "Bence");
        EXPECT_EQ(h.partnerId(), demo::kBenceId);
        if (!bence) startBence();
        ASSERT_TRUE(waitFor([&] { return h.subtitle() == QString::fromUtf8(online); }))
            << h.subtitle().toStdString();
        EXPECT_TRUE(h.showOnline());
        EXPECT_TRUE(h.partner().value("online").toBool());
        typing(demo::kBenceId, demo::kDirectConversationId, true);
        ASSERT_TRUE(waitFor([&] { return h.typing(); }));
        EXPECT_EQ(h.subtitle(), QString::fromUtf8(typingText));
        typing(demo::kBenceId, demo::kDirectConversationId, false);
        ASSERT_TRUE(waitFor([&] { return !h.typing(); }));
        header.reset();
        anna = std::make_unique<ChatClient>(annaDir.path(), server().baseUrl());
    }
}

TEST_F(ChatHeaderTest, ANicknameNamesThePartnerAndATapOpensTheirInfo) {
    anna->container.read(contactPrefsProvider).setNickname(demo::kBenceId, QString("Benci"));
    auto& h = openHeader("en");
    EXPECT_EQ(h.title(), "Benci");
    h.openInfo();
    ASSERT_EQ(navigator().top().page.kind, "ContactInfoScreen");
    EXPECT_EQ(navigator().top().page.args.value("userId").toString(), demo::kBenceId);
    EXPECT_EQ(navigator().top().page.args.value("conversationId").toString(),
              demo::kDirectConversationId);
}

TEST_F(ChatHeaderTest, AGroupShowsItsMembersAndTypingWithoutNames) {
    auto& h = openHeader("hu", demo::kGroupConversationId);
    EXPECT_TRUE(h.isGroup());
    EXPECT_EQ(h.title(), "Family");
    EXPECT_EQ(h.subtitle(), "3 tag");
    typing(demo::kBenceId, demo::kGroupConversationId, true);
    typing(demo::kCsillaId, demo::kGroupConversationId, true);
    ASSERT_TRUE(waitFor([&] { return h.typing(); }));
    EXPECT_EQ(h.subtitle(), "épp ír…");
    anna->container.read(appLocalizationsProvider).setLocale("en");
    EXPECT_EQ(h.subtitle(), "typing...");
    h.openInfo();
    ASSERT_EQ(navigator().top().page.kind, "GroupInfoScreen");
    EXPECT_EQ(navigator().top().page.args.value("conversationId").toString(),
              demo::kGroupConversationId);
}

TEST_F(ChatHeaderTest, EncryptionShowsTheLock) {
    auto& h = openHeader("en");
    EXPECT_FALSE(h.encrypted());
    server().request("POST",
                     QString("/api/e2e/conversations/%1/enable").arg(demo::kDirectConversationId),
                     QJsonValue(QJsonValue::Null), tokenOf(demo::kAdminEmail));
    ASSERT_TRUE(waitFor([&] { return h.encrypted(); }));
    EXPECT_EQ(h.encryptedText(), "End-to-end encrypted");
}

TEST_F(ChatHeaderTest, ThePawReplacesSharedMediaAndLastsSixSecondsFromTheLastPress) {
    auto& h = openHeader("en");
    EXPECT_FALSE(h.showKittenPaw());
    anna->container.read(kittenTrackingProvider)
        .replace({.serverEnabled = true, .hasAccess = true, .trackingEnabled = true});
    EXPECT_TRUE(h.showKittenPaw());
    h.kittenPaw();
    EXPECT_TRUE(h.kittenPawActive());
    anna->clock.advance(4000);
    h.kittenPaw();  // restarts the six seconds
    anna->clock.advance(4000);
    EXPECT_TRUE(h.kittenPawActive());
    anna->clock.advance(2100);
    EXPECT_FALSE(h.kittenPawActive());
}

TEST_F(ChatHeaderTest, TheAssistantsChatIsABotChat) {
    const QString id =
        server()
            .request("POST", "/api/conversations/direct", QJsonObject{{"userId", demo::kBotId}},
                     tokenOf(demo::kAdminEmail))
            .object()
            .value("conversation")
            .toObject()
            .value("id")
            .toString();
    ASSERT_FALSE(id.isEmpty());
    auto& h = openHeader("en", id);
    EXPECT_TRUE(h.isBotDirectChat());
    EXPECT_TRUE(h.hasBotMember());
    ChatHeaderModel direct(anna->container, demo::kDirectConversationId);
    EXPECT_FALSE(direct.isBotDirectChat());
    EXPECT_FALSE(direct.hasBotMember());
}
