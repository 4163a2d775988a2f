// The chat header against the dev server: the partner's name (or the local
// nickname), presence and typing of a direct chat, the member count of a
// group, the lock of an encrypted chat, the info page a tap opens, and the
// paw that stands in for the shared media while pets are tracked.
#include "screens/chat/chat_header.h"
#include "chat_fixture.h"
#include "core/chat/chat_search.h"
#include "core/chat/contact_prefs.h"
#include "core/location/kitten_in_chat_alert.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/prefs/kitten_tracking_prefs.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "screens/chat/chat_kitten_panel.h"

#include <QSignalSpy>

namespace {

// Keeps one ChatHeaderModel on Anna's container, signed in as the admin account. A test opens it
// with openHeader, then changes the container's providers or has the server emit events, and reads
// the model again to see that the header followed.
class ChatHeaderTest : public ChatFixture {
protected:
    // Null until openHeader runs. The reference openHeader returns points into this object, so it
    // is dead after a reset or another openHeader.
    std::unique_ptr<ChatHeaderModel> header;

    // The header was built on Anna's container, so it has to go before the fixture's own teardown
    // runs.
    void TearDown() override {
        header.reset();
        ChatFixture::TearDown();
    }
    // The locale is set before the sign-in, so texts are in the wanted language from the first
    // read. The conversation defaults to the direct chat; group and bot tests pass their own id.
    ChatHeaderModel& openHeader(const char* locale,
                                const QString& id = demo::kDirectConversationId) {
        anna->container.read(appLocalizationsProvider).setLocale(locale);
        signIn(*anna, demo::kAdminEmail, id);
        header = std::make_unique<ChatHeaderModel>(anna->container, id);
        // "..." is the title until the conversation's data has arrived. Waiting for it to change
        // lets a test read the title, members and partner straight away. A time-out is recorded as
        // a failure but does not stop the test.
        EXPECT_TRUE(waitFor([&] { return header->title() != "..."; }));
        return *header;
    }
    // The two user ids differ: the outer one is the account that receives the event, here the
    // admin, and the one in the payload is the person typing. The event travels through the
    // server, so callers wait for the header to change.
    void typing(const char* userId, const QString& conversationId, bool on) {
        server().control("emit", {{"event", "typing"},
                                  {"userId", demo::kAdminId},
                                  {"payload", QJsonObject{{"conversationId", conversationId},
                                                          {"userId", userId},
                                                          {"typing", on}}}});
    }
    AppNavigator& navigator() { return anna->container.read(appNavigatorProvider); }
};

// The corners run around the edge without crossing, and the first is not repeated at the end. With
// lat 47.0, lng 19.0 and half 0.01 the square spans 46.99 to 47.01 by 18.99 to 19.01 degrees.
QList<GeoPoint> squareAround(double lat, double lng, double half) {
    return {{lat - half, lng - half},
            {lat - half, lng + half},
            {lat + half, lng + half},
            {lat + half, lng - half}};
}

// Tracking on with a garden (safe), a road (danger) inside nothing, and the
// given pets; each pet stands at (lat, 19).
KittenTrackingState trackedPets(const QList<std::pair<const char*, double>>& pets) {
    // All three flags start on, so a test that wants the feature off has to clear one of them
    // itself.
    KittenTrackingState state{.serverEnabled = true, .hasAccess = true, .trackingEnabled = true};
    GeofenceZone garden{.id = "z-garden",
                        .name = "Garden",
                        .type = "safe",
                        .polygon = squareAround(47.0, 19.0, 0.01)};
    GeofenceZone road{.id = "z-road",
                      .name = "Road",
                      .type = "danger",
                      .polygon = squareAround(48.0, 19.0, 0.01)};
    state.geofences = {garden, road};
    // The counter is raised before its first use, so ids start at 1: the first pet is "pet-1" with
    // "trk-1". Tests that look up an avatar path rely on this numbering.
    int n = 0;
    for (const auto& [name, lat] : pets) {
        TractivePet pet;
        pet.id = QString("pet-%1").arg(++n);
        pet.trackerId = QString("trk-%1").arg(n);
        pet.name = QString::fromUtf8(name);
        // The latitude alone decides the zone: 47.0 is the middle of the garden, 48.0 the middle
        // of the road, and 50.0 lies in neither.
        pet.lat = lat;
        pet.lng = 19.0;
        // The activity follows the position in the list: the first and third pets are active, the
        // second and fourth are sleeping.
        pet.activityState = n % 2 ? "active" : "sleeping";
        state.pets.append(pet);
    }
    return state;
}

// Gives the names in row order, so one comparison checks which pets are shown, how many and in
// what order.
QStringList rowNames(const ChatKittenPanelModel& panel) {
    QStringList names;
    for (const QVariant& row : panel.rows()) names << row.toMap().value("name").toString();
    return names;
}

}  // namespace

TEST_F(ChatHeaderTest, ADirectChatShowsThePartnerTheirPresenceAndTyping) {
    // One pass for each language, each with a fresh client for Anna, so the second pass loads
    // everything again instead of switching the first header's language.
    for (const auto& [locale, online, typingText] :
         {std::tuple{"en", "Online now", "typing..."},
          std::tuple{"hu", "Jelenleg online", "épp ír…"}}) {
        auto& h = openHeader(locale);
        EXPECT_FALSE(h.isGroup());
        EXPECT_EQ(h.title(), "Bence");
        EXPECT_EQ(h.partnerId(), demo::kBenceId);
        // Bence's client is started in the first pass only and stays connected, so the second pass
        // finds him online already.
        if (!bence) startBence();
        ASSERT_TRUE(waitFor([&] { return h.subtitle() == QString::fromUtf8(online); }))
            << h.subtitle().toStdString();
        EXPECT_TRUE(h.showOnline());
        EXPECT_TRUE(h.partner().value("online").toBool());
        typing(demo::kBenceId, demo::kDirectConversationId, true);
        // Typing takes the place of the presence text in the subtitle, so the flag is awaited
        // first and the text read after it.
        ASSERT_TRUE(waitFor([&] { return h.typing(); }));
        EXPECT_EQ(h.subtitle(), QString::fromUtf8(typingText));
        typing(demo::kBenceId, demo::kDirectConversationId, false);
        ASSERT_TRUE(waitFor([&] { return !h.typing(); }));
        // The header uses the old client's container, so it must be gone before that client is
        // replaced. The new client works on the same directory and server.
        header.reset();
        anna = std::make_unique<ChatClient>(annaDir.path(), server().baseUrl());
    }
}

TEST_F(ChatHeaderTest, ANicknameNamesThePartnerAndATapOpensTheirInfo) {
    // The nickname is stored before the header opens and wins over the account name: the title is
    // "Benci", where the test above sees "Bence".
    anna->container.read(contactPrefsProvider).setNickname(demo::kBenceId, QString("Benci"));
    auto& h = openHeader("en");
    EXPECT_EQ(h.title(), "Benci");
    h.openInfo();
    ASSERT_EQ(navigator().top().page.kind, "ContactInfoScreen");
    // The page gets both the partner and the conversation, while a group's info page below is
    // checked for its conversation id.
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
    // Either of the two events is enough to end this wait. The text is the same for one typist or
    // two, since it carries no names.
    ASSERT_TRUE(waitFor([&] { return h.typing(); }));
    EXPECT_EQ(h.subtitle(), "épp ír…");
    // Switched while people are still typing: the open header has to give the new language without
    // being built again.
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
    // The request goes straight to the server with the admin's token, past Anna's client. The
    // header was opened while the chat was still unencrypted, so the lock has to appear on a
    // header that is already showing.
    server().request("POST",
                     QString("/api/e2e/conversations/%1/enable").arg(demo::kDirectConversationId),
                     QJsonValue(QJsonValue::Null), tokenOf(demo::kAdminEmail));
    ASSERT_TRUE(waitFor([&] { return h.encrypted(); }));
    EXPECT_EQ(h.encryptedText(), "End-to-end encrypted");
}

TEST_F(ChatHeaderTest, ThePawReplacesSharedMediaAndLastsSixSecondsFromTheLastPress) {
    auto& h = openHeader("en");
    EXPECT_FALSE(h.showKittenPaw());
    // No pets are given: the three flags are enough for the paw to be offered.
    anna->container.read(kittenTrackingProvider)
        .replace({.serverEnabled = true, .hasAccess = true, .trackingEnabled = true});
    EXPECT_TRUE(h.showKittenPaw());
    h.kittenPaw();
    EXPECT_TRUE(h.kittenPawActive());
    anna->clock.advance(4000);
    h.kittenPaw();  // restarts the six seconds
    // This is 8000 ms after the first press but only 4000 ms after the second, so the paw is still
    // active only if the second press restarted the time.
    anna->clock.advance(4000);
    EXPECT_TRUE(h.kittenPawActive());
    // Now 6100 ms have passed since the second press, just over the six seconds. The clock is
    // moved by hand, so the test does not really wait.
    anna->clock.advance(2100);
    EXPECT_FALSE(h.kittenPawActive());
}

TEST_F(ChatHeaderTest, TheAssistantsChatIsABotChat) {
    // The chat with the bot is opened on the server first, because the header needs the id of an
    // existing conversation.
    const QString id = server().openDirectChat(demo::kAdminEmail, demo::kBotId);
    ASSERT_FALSE(id.isEmpty());
    auto& h = openHeader("en", id);
    EXPECT_TRUE(h.isBotDirectChat());
    EXPECT_TRUE(h.hasBotMember());
    // A second header on the same container, for the chat with Bence: the bot flags belong to the
    // conversation and not to the signed-in user.
    ChatHeaderModel direct(anna->container, demo::kDirectConversationId);
    EXPECT_FALSE(direct.isBotDirectChat());
    EXPECT_FALSE(direct.hasBotMember());
}

// Pets outside their safe zones (in the road, or in no zone) show under the
// header by themselves, the first four of them; pets in the garden do not.
TEST_F(ChatHeaderTest, TheDangerPanelListsThePetsOutsideTheirSafeZones) {
    auto& h = openHeader("en");
    ChatKittenPanelModel& panel = *h.kittenPanel();
    auto& tracking = anna->container.read(kittenTrackingProvider);
    // Counts the panel's change signals, so the test sees that the new tracking state reached the
    // panel even when nothing becomes visible.
    QSignalSpy changed(&panel, &ChatKittenPanelModel::changed);

    // Both pets are in the garden. The panel reports a change but stays closed, and a closed panel
    // takes no height at all.
    tracking.replace(trackedPets({{"Mici", 47.0}, {"Cirmi", 47.0}}));
    EXPECT_GE(changed.count(), 1);
    EXPECT_FALSE(panel.panelVisible());
    EXPECT_EQ(panel.panelHeight(), 0);

    tracking.replace(
        trackedPets({{"Mici", 47.0}, {"Bolyhos", 48.0}, {"Cirmi", 47.0}, {"Pamacs", 50.0}}));
    ASSERT_TRUE(panel.panelVisible());
    // The second and fourth of the four pets are outside, and they keep the order of the tracking
    // list.
    EXPECT_EQ(rowNames(panel), (QStringList{"Bolyhos", "Pamacs"}));
    // Each row is 28 high and the open panel adds 1 once: two rows give 57.
    EXPECT_EQ(panel.panelHeight(), 2 * 28 + 1);
    const QVariantMap road = panel.rows().at(0).toMap();
    EXPECT_TRUE(road.value("outside").toBool());
    EXPECT_EQ(road.value("zoneLabel").toString(), "Road");
    EXPECT_EQ(road.value("zoneColor").toString(), "#d32f2f");
    // Bolyhos is the second pet in the list, and trackedPets makes every second one sleep.
    EXPECT_EQ(road.value("activityLabel").toString(), "Sleeping");
    EXPECT_EQ(road.value("initial").toString(), "B");
    // Pamacs stands at 50.0, in no zone, so there is no zone name to show and the label is a
    // translated text instead.
    EXPECT_EQ(panel.rows().at(1).toMap().value("zoneLabel").toString(), "Outside zones");

    // Six outside: four rows, the panel four rows high.
    tracking.replace(trackedPets(
        {{"A", 48.0}, {"B", 48.0}, {"C", 50.0}, {"D", 48.0}, {"E", 48.0}, {"F", 48.0}}));
    EXPECT_EQ(rowNames(panel), (QStringList{"A", "B", "C", "D"}));
    // Only the rows are cut to four; the list of ids still holds all six pets. The height follows
    // the rows: 4 * 28 + 1 is 113.
    EXPECT_EQ(panel.panelPetIds().size(), 6);
    EXPECT_EQ(panel.panelHeight(), 4 * 28 + 1);

    // The Hungarian texts follow a language switch.
    anna->container.read(appLocalizationsProvider).setLocale("hu");
    // Row 2 is C, at 50.0 in no zone, and row 1 is B, the second pet and so asleep. The tracking
    // state is not set again: only the locale changed.
    EXPECT_EQ(panel.rows().at(2).toMap().value("zoneLabel").toString(), "Zónán kívül");
    EXPECT_EQ(panel.rows().at(1).toMap().value("activityLabel").toString(), "Alszik");
}

// The panel needs its switch and tracking enabled and allowed.
TEST_F(ChatHeaderTest, TheDangerPanelNeedsItsSwitchAndTracking) {
    auto& h = openHeader("en");
    ChatKittenPanelModel& panel = *h.kittenPanel();
    auto& tracking = anna->container.read(kittenTrackingProvider);
    auto& panelSwitch = anna->container.read(kittenDangerPanelProvider);
    // The one pet stands in the road in each case, so only the switch and the three flags decide
    // whether anything shows.
    const KittenTrackingState outside = trackedPets({{"Mici", 48.0}});
    struct Case {
        const char* what;
        bool switchOn, serverEnabled, hasAccess, trackingEnabled, shown;
    };
    // The first case has everything on and each later one turns off a single condition, so a
    // failure names the condition that was ignored.
    for (const Case& c : {Case{"all on", true, true, true, true, true},
                          Case{"switch off", false, true, true, true, false},
                          Case{"server feature off", true, false, true, true, false},
                          Case{"no access", true, true, false, true, false},
                          Case{"tracking off", true, true, true, false, false}}) {
        panelSwitch.setEnabled(c.switchOn);
        KittenTrackingState state = outside;
        state.serverEnabled = c.serverEnabled;
        state.hasAccess = c.hasAccess;
        state.trackingEnabled = c.trackingEnabled;
        tracking.replace(state);
        EXPECT_EQ(panel.panelVisible(), c.shown) << c.what;
        // The paw follows the same conditions as the panel, the panel's switch included: with the
        // switch off there is no paw either.
        EXPECT_EQ(h.showKittenPaw(), c.shown) << c.what;
        EXPECT_EQ(panel.rows().isEmpty(), !c.shown) << c.what;
    }
    panelSwitch.setEnabled(true);
}

// The paw opens the panel for six seconds with every pet, the outside ones
// first; a pet in the garden gets a green ring and a strong green label.
TEST_F(ChatHeaderTest, ThePawShowsEveryPetForSixSeconds) {
    auto& h = openHeader("hu");
    ChatKittenPanelModel& panel = *h.kittenPanel();
    anna->container.read(kittenTrackingProvider)
        .replace(trackedPets({{"Mici", 47.0}, {"Bolyhos", 48.0}, {"Cirmi", 47.0}}));
    // Before the paw is pressed only the pet in the road is listed.
    EXPECT_EQ(rowNames(panel), (QStringList{"Bolyhos"}));
    h.kittenPaw();
    EXPECT_TRUE(panel.panelVisible());
    // Bolyhos moves to the front as the one outside; Mici and Cirmi follow in the order of the
    // tracking list.
    EXPECT_EQ(rowNames(panel), (QStringList{"Bolyhos", "Mici", "Cirmi"}));
    EXPECT_EQ(panel.panelHeight(), 3 * 28 + 1);
    const QVariantMap garden = panel.rows().at(1).toMap();
    EXPECT_FALSE(garden.value("outside").toBool());
    EXPECT_TRUE(garden.value("zoneStrong").toBool());
    EXPECT_EQ(garden.value("zoneColor").toString(), "#2e7d32");
    // A zone's own name is shown as it is, even though the app runs in Hungarian here.
    EXPECT_EQ(garden.value("zoneLabel").toString(), "Garden");
    // Ten milliseconds past the limit the garden pets drop out, but the panel stays open for
    // Bolyhos, who is still outside.
    anna->clock.advance(ChatHeaderModel::kKittenPawMs + 10);
    EXPECT_EQ(rowNames(panel), (QStringList{"Bolyhos"}));

    // Nobody outside: the paw alone opens it, and it closes again.
    anna->container.read(kittenTrackingProvider)
        .replace(trackedPets({{"Mici", 47.0}, {"Cirmi", 47.0}}));
    EXPECT_FALSE(panel.panelVisible());
    h.kittenPaw();
    EXPECT_EQ(rowNames(panel), (QStringList{"Mici", "Cirmi"}));
    anna->clock.advance(ChatHeaderModel::kKittenPawMs + 10);
    EXPECT_FALSE(panel.panelVisible());
    EXPECT_EQ(panel.panelHeight(), 0);
}

// A pet's name is shown as written: markup in it is not read as markup.
// A tap opens the pet map, with the home under it.
TEST_F(ChatHeaderTest, TheDangerPanelShowsNamesAsWrittenAndOpensThePetMap) {
    auto& h = openHeader("en");
    ChatKittenPanelModel& panel = *h.kittenPanel();
    anna->container.read(kittenTrackingProvider)
        .replace(trackedPets({{"<i>Tom</i> & \"Co\"", 48.0}}));
    const QString line = panel.rows().at(0).toMap().value("line").toString();
    // The row's line is markup, so the brackets, the ampersand and the quotes of the name have to
    // arrive in it escaped.
    EXPECT_TRUE(line.contains("&lt;i&gt;Tom&lt;/i&gt; &amp; &quot;Co&quot;")) << line.toStdString();
    EXPECT_FALSE(line.contains("<i>"));
    // The initial comes from the name as written: its first character is "<", not the "&" that
    // starts the escaped form.
    EXPECT_EQ(panel.rows().at(0).toMap().value("initial").toString(), "<");

    const int before = navigator().depth();
    panel.openTracking();
    // Exactly one page is pushed. The home page is not on the stack but is recorded as that page's
    // fallback for going back.
    ASSERT_EQ(navigator().depth(), before + 1);
    EXPECT_EQ(navigator().top().page.kind, "KittenTrackingScreen");
    ASSERT_TRUE(navigator().top().backFallback);
    EXPECT_EQ(navigator().top().backFallback->kind, "HomeScreen");
}

// A pet with a picture of its own or of the collar maker gets its avatar
// path; one without keeps the initial only.
TEST_F(ChatHeaderTest, DangerRowsCarryThePhotoOfAPetThatHasOne) {
    auto& h = openHeader("en");
    ChatKittenPanelModel& panel = *h.kittenPanel();
    KittenTrackingState state = trackedPets({{"Mici", 48.0}, {"Cirmi", 48.0}, {"Pamacs", 48.0}});
    state.pets[0].customAvatarUrl = QStringLiteral("/uploads/mici.jpg");
    state.pets[1].tractiveProfilePictureId = QStringLiteral("pic-7");
    // A null string counts as no picture, so the third pet's photo stays empty and its initial is
    // what the row has to show.
    state.pets[2].customAvatarUrl = QString();
    anna->container.read(kittenTrackingProvider).replace(state);
    ASSERT_EQ(panel.rows().size(), 3);
    // The row carries the path built from the pet's id, not the upload address or picture id. Both
    // kinds of picture therefore lead to the same form of path.
    EXPECT_EQ(panel.rows().at(0).toMap().value("photo").toString(),
              KittenTrackingNotifier::petAvatarPath("pet-1"));
    EXPECT_EQ(panel.rows().at(1).toMap().value("photo").toString(),
              KittenTrackingNotifier::petAvatarPath("pet-2"));
    EXPECT_EQ(panel.rows().at(2).toMap().value("photo").toString(), "");
    EXPECT_EQ(panel.rows().at(2).toMap().value("initial").toString(), "P");
}

// A zone alert from the server shows in its category's colour while a chat
// is open, goes after 7.5 s, and a tap takes it away before its time.
TEST_F(ChatHeaderTest, AZoneAlertTakesItsCategorysColourAndGoesOnTimeOrOnATap) {
    auto& h = openHeader("en");
    ChatKittenPanelModel& panel = *h.kittenPanel();
    anna->container.read(kittenInChatAlertEnabledProvider).setEnabled(true);
    // This is static state shared by the whole process, and it tells the app which chat is in
    // front. The last line of the test clears it so that later tests do not start with a chat
    // open.
    ChatVisibility::foregroundConversationId = QString::fromLatin1(demo::kDirectConversationId);
    EXPECT_TRUE(panel.alert().isEmpty());
    struct Case {
        const char* wire;
        const char* color;
    };
    for (const Case& c : {Case{"enter_danger", "#d32f2f"}, Case{"leave_danger", "#e65100"},
                          Case{"enter_safe", "#2e7d32"}, Case{"sighting", "#8a7fc2"}}) {
        SCOPED_TRACE(c.wire);
        // A new spy for each pass starts at zero, so the count belongs to this alert alone.
        QSignalSpy changed(&panel, &ChatKittenPanelModel::alertChanged);
        server().control("kitten-alert",
                         {{"payload", QJsonObject{{"title", "Mici left the road"},
                                                  {"body", QString("Category %1").arg(c.wire)},
                                                  {"petId", "pet-mici"},
                                                  {"alertCategory", c.wire}}}});
        ASSERT_TRUE(waitFor([&] { return !panel.alert().isEmpty(); }));
        EXPECT_GE(changed.count(), 1);
        const QVariantMap alert = panel.alert();
        EXPECT_EQ(alert.value("title").toString(), "Mici left the road");
        EXPECT_EQ(alert.value("body").toString(), QString("Category %1").arg(c.wire));
        // QColor gives its name in lower case as "#rrggbb", which is the form the expected colours
        // are written in.
        EXPECT_EQ(alert.value("color").value<QColor>().name(), c.color);
        // The alert is still up 100 ms before its limit and gone 100 ms after it. That it is gone
        // also matters to the next pass, whose wait would otherwise be met by the old alert.
        anna->clock.advance(KittenInChatAlertNotifier::kShowMs - 100);
        EXPECT_FALSE(panel.alert().isEmpty());
        anna->clock.advance(200);
        EXPECT_TRUE(panel.alert().isEmpty());
    }

    // No pet id this time: an alert shows with only its title, body and category.
    server().control("kitten-alert", {{"payload", QJsonObject{{"title", "Cirmi is home"},
                                                              {"body", "Garden"},
                                                              {"alertCategory", "enter_safe"}}}});
    ASSERT_TRUE(waitFor([&] { return !panel.alert().isEmpty(); }));
    panel.dismissAlert();
    EXPECT_TRUE(panel.alert().isEmpty());
    // Its timer went with it: nothing comes back when the time would be up.
    anna->clock.advance(KittenInChatAlertNotifier::kShowMs);
    EXPECT_TRUE(panel.alert().isEmpty());
    ChatVisibility::foregroundConversationId.reset();
}
