// The wallpaper picker sheet and a chat's wallpaper in a window, against the
// dev server, in English and Hungarian: the sheet opened for a chat and for
// the account default, a tap that sets the chat's wallpaper and the chat
// repainting behind its messages, and the chat on every preset.
#include "app_view_fixture.h"
#include "chat_client_fixture.h"
#include "core/chat/chat_wallpaper.h"
#include "core/chat/conversations_notifier.h"
#include "core/people/users_notifier.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "root/app_root.h"
#include "screens/chat/chat_screen.h"
#include "view_fixture.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace {

// Shows a chat and the picker's host in one window, opens the sheet, clicks tiles and then checks
// both the wallpaper id in the model and the colours actually painted. The colours are read from a
// grabbed image near the left edge of the message area and compared with the preset's gradient at
// the same height. The longer flows are member functions that take the locale and the expected
// texts, so that the English and Hungarian tests share one body. The server's request log tells
// whether a choice was sent or stayed on the device.
class ChatWallpaperViewTest : public AppViewTest {
protected:
    void showChat(const QString& locale, const QString& id = demo::kDirectConversationId) {
        client->container.read(appLocalizationsProvider).setLocale(locale);
        ASSERT_TRUE(client->signIn(demo::kAdminEmail));
        auto& list = client->container.read(conversationsProvider);
        auto& users = client->container.read(usersProvider);
        // The window is built only once the chat and the users are loaded, so the screen starts
        // from complete data.
        ASSERT_TRUE(waitFor(
            [&] { return list.conversationById(id).has_value() && users.state().hasValue(); }));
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
    ChatWallpaperPickerHost {
        anchors.fill: parent
    }
}
)",
                 {{"chatId", id}});
        model = item("screenUnderTest")->property("model").value<ChatScreenModel*>();
        ASSERT_NE(model, nullptr);
        // Waits for the message list itself, because the colour checks read from the area it
        // fills; the pause after it lets the layout come to rest.
        ASSERT_TRUE(waitFor([&] { return model->content() == ChatScreenModel::List; }));
        settle(300);
    }
    QString shownWallpaper() const { return model->wallpaper()->wallpaperId(); }
    // The colour at the left edge of the message area, `fraction` of the way down.
    QColor edgeColor(double fraction) {
        // Item positions are in logical pixels and the image is in device pixels, so both
        // coordinates are scaled: at a ratio of 2 the scene point (2, 300) is read at (4, 600).
        const QImage image = grab();
        QQuickItem* area = item("chatMessageArea");
        const QPointF at = area->mapToScene(QPointF(2, area->height() * fraction));
        return image.pixelColor(int(at.x() * image.devicePixelRatio()),
                                int(at.y() * image.devicePixelRatio()));
    }
    // Each channel may differ by up to the tolerance, which leaves room for rounding in the
    // painted gradient: with 4, a red of 250 matches 254 and 249 does not.
    static bool near(const QColor& a, const QColor& b, int tolerance = 4) {
        return std::abs(a.red() - b.red()) <= tolerance &&
               std::abs(a.green() - b.green()) <= tolerance &&
               std::abs(a.blue() - b.blue()) <= tolerance;
    }
    // Straight interpolation per channel, with t = 0 giving a and t = 1 giving b. Halfway between
    // reds of 234 and 216 the red is 225.
    static QColor mix(const QColor& a, const QColor& b, double t) {
        return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                                a.greenF() + (b.greenF() - a.greenF()) * t,
                                a.blueF() + (b.blueF() - a.blueF()) * t);
    }
    // Tells whether the sheet exists, not whether it has finished moving. After a wait on it the
    // tests pause before they click or take a picture.
    bool sheetOpen() const { return item("wallpaperPickerSheet") != nullptr; }

    void pickForTheChat(const char* locale, const char* title, const char* subtitle);
    void everyPreset(const char* locale);
    void defaultFromSettings(const char* locale, const char* rowTitle, const char* wallpaperRow);

    ChatScreenModel* model = nullptr;
};

}  // namespace

// Picks "mint" for the open chat by a click and follows it from the sheet to the painted
// background. It starts from a plain chat, so the white checked at first proves that the later
// colour comes from the choice.
void ChatWallpaperViewTest::pickForTheChat(const char* locale, const char* title,
                                           const char* subtitle) {
    showChat(locale);
    EXPECT_EQ(shownWallpaper(), "none");
    EXPECT_FALSE(shown("chatWallpaper"));
    EXPECT_TRUE(near(edgeColor(0.5), Qt::white));

    showChatWallpaperPicker(client->container, demo::kDirectConversationId);
    ASSERT_TRUE(waitFor([&] { return sheetOpen(); }));
    settle(400);
    EXPECT_EQ(textOf("wallpaperPickerTitle"), QString::fromUtf8(title));
    EXPECT_TRUE(shown("wallpaperPickerSubtitle"));
    EXPECT_EQ(textOf("wallpaperPickerSubtitle"), QString::fromUtf8(subtitle));
    // Eight tiles: the seven presets and "default", which is offered for a chat but not for the
    // account default.
    for (const char* key :
         {"default", "none", "lavender", "mint", "sky", "peach", "dusk", "graphite"})
        EXPECT_TRUE(shown(QString("wallpaperTile_") + key)) << key;
    grab(QString("wallpaper_picker_chat_%1.png").arg(locale));

    click("wallpaperTile_mint");
    ASSERT_TRUE(waitFor([&] { return !sheetOpen(); }));
    // Exactly one request: a single click must not write twice. The sheet closes after the write
    // has succeeded, so the count is final here.
    EXPECT_EQ(requestCount(*server, "PATCH",
                           QString("/api/conversations/%1/prefs").arg(demo::kDirectConversationId)),
              1);
    // The sheet closing and the chat's new id are separate events, so the id is awaited before the
    // colours are read.
    ASSERT_TRUE(waitFor([&] { return shownWallpaper() == "mint"; }));
    settle(100);
    EXPECT_TRUE(shown("chatWallpaper"));
    const WallpaperPreset& mint = wallpaperPresetById("mint");
    // The gradient runs from top to bottom, so half way down the colour is the even mix of the
    // two.
    EXPECT_TRUE(near(edgeColor(0.5), mix(mint.colors.front(), mint.colors.back(), 0.5)))
        << edgeColor(0.5).name().toStdString();
    // At 0.98 the colour is not quite the end colour, but the gap is 2% of the gradient's range,
    // well inside the tolerance.
    EXPECT_TRUE(near(edgeColor(0.98), mint.colors.back())) << edgeColor(0.98).name().toStdString();
}

TEST_F(ChatWallpaperViewTest, APickedWallpaperRepaintsTheChatEnglish) {
    pickForTheChat("en", "Chat wallpaper",
                   "Only visible to you — others in this chat won't see it");
}

TEST_F(ChatWallpaperViewTest, APickedWallpaperRepaintsTheChatHungarian) {
    pickForTheChat("hu", "Csevegés háttér",
                   "Csak neked látszik — a beszélgetés többi tagja nem látja");
}

TEST_F(ChatWallpaperViewTest, TheAccountDefaultPickerPaintsChatsWithoutTheirOwnChoice) {
    showChat("en");
    // Without a conversation id the sheet edits the account default.
    showChatWallpaperPicker(client->container);
    ASSERT_TRUE(waitFor([&] { return sheetOpen(); }));
    settle(400);
    EXPECT_FALSE(shown("wallpaperPickerSubtitle"));
    EXPECT_EQ(item("wallpaperTile_default"), nullptr);
    EXPECT_EQ(textOf("wallpaperPickerTitle"), "Chat wallpaper");
    grab("wallpaper_picker_default_en.png");
    click("wallpaperTile_sky");
    ASSERT_TRUE(waitFor([&] { return !sheetOpen(); }));
    EXPECT_EQ(client->container.read(chatWallpaperProvider).state().defaultId, "sky");
    // The open chat has no choice of its own, so it takes over the new default without being
    // reopened.
    ASSERT_TRUE(waitFor([&] { return shownWallpaper() == "sky"; }));
    // The default is kept on this device: nothing went to the server.
    EXPECT_EQ(requestCount(*server, "PATCH",
                           QString("/api/conversations/%1/prefs").arg(demo::kDirectConversationId)),
              0);
}

TEST_F(ChatWallpaperViewTest, AClickOutsideTheSheetClosesItWithoutAChange) {
    showChat("en");
    // Opens the sheet through the app object, where the other tests call the free function; both
    // end in the same sheet.
    app->showChatWallpaperPicker(demo::kDirectConversationId);
    ASSERT_TRUE(waitFor([&] { return sheetOpen(); }));
    settle(400);
    // The point is near the window's top left corner, away from the sheet, so the click lands on
    // what surrounds it.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(waitFor([&] { return !sheetOpen(); }));
    EXPECT_EQ(requestCount(*server, "PATCH",
                           QString("/api/conversations/%1/prefs").arg(demo::kDirectConversationId)),
              0);
    EXPECT_EQ(shownWallpaper(), "none");
}

// Sets each preset through the same call in turn on one open chat, without the sheet, and compares
// the painted middle with the preset's colours.
void ChatWallpaperViewTest::everyPreset(const char* locale) {
    showChat(locale);
    for (const WallpaperPreset& preset : wallpaperPresets()) {
        // The write is awaited first and the shown id after it. For "none", the first preset, the
        // chat shows that id already, so the second wait passes at once.
        awaitTask(
            setConversationWallpaper(&client->container, demo::kDirectConversationId, preset.id));
        ASSERT_TRUE(waitFor([&] { return shownWallpaper() == preset.id; }));
        settle(100);
        const QColor middle = edgeColor(0.5);
        // A preset without a gradient has no colours, so front() and back() must not be called on
        // it; the plain chat is white.
        const QColor expected = preset.hasGradient()
                                    ? mix(preset.colors.front(), preset.colors.back(), 0.5)
                                    : QColor(Qt::white);
        EXPECT_TRUE(near(middle, expected))
            << preset.id.toStdString() << " " << middle.name().toStdString();
        grab(QString("chat_wallpaper_%1_%2.png").arg(preset.id, locale));
    }
}

TEST_F(ChatWallpaperViewTest, TheChatOnEveryPresetEnglish) {
    everyPreset("en");
}

TEST_F(ChatWallpaperViewTest, TheChatOnEveryPresetHungarian) {
    everyPreset("hu");
}

// The settings path a user takes: the hub's "Look & behaviour" row, then
// "Default chat wallpaper", which opens the sheet for the account default.
// The choice paints the chat that has no wallpaper of its own and leaves the
// group, which has its own, as it was; nothing goes to the server.
void ChatWallpaperViewTest::defaultFromSettings(const char* locale, const char* rowTitle,
                                                const char* wallpaperRow) {
    signInAndLoad(locale);
    // Gives the group a choice of its own before the default changes, so that it can show that a
    // chat's choice wins over the default.
    awaitTask(setConversationWallpaper(&client->container, demo::kGroupConversationId,
                                       QStringLiteral("graphite")));
    // The group is not on screen, so the test holds a reference to its wallpaper id and watches it
    // there.
    auto group =
        client->container.acquire(chatWallpaperIdProvider, QString(demo::kGroupConversationId));
    ASSERT_TRUE(waitFor([&] { return group->state() == "graphite"; }));
    // Taken after the group's own write, so the check at the end looks at later requests alone.
    const int requestsBefore = int(server->requests().size());

    AppNavigator& navigator = client->container.read(appNavigatorProvider);
    showText(R"(
import QtQuick
import Quillo
Item {
    id: host
    width: 980; height: 760
    required property AppNavigator navigator
    required property string chatId
    AppPageStack {
        width: 460; height: parent.height
        navigator: host.navigator
    }
    ChatScreen {
        objectName: "screenUnderTest"
        x: 460; width: 520; height: parent.height
        conversationId: host.chatId
        embedded: true
    }
    ChatWallpaperPickerHost {
        anchors.fill: parent
    }
}
)",
             {{"navigator", QVariant::fromValue(&navigator)},
              {"chatId", QString(demo::kDirectConversationId)}});
    // The page stack takes 460 of the width and the chat 520, which makes 980. The window has to
    // be that wide for the two to stand side by side and the chat to be grabbed whole.
    view->resize(980, 760);
    model = item("screenUnderTest")->property("model").value<ChatScreenModel*>();
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(waitFor([&] { return model->content() == ChatScreenModel::List; }));
    EXPECT_EQ(shownWallpaper(), "none");

    navigator.push(AppPage{QStringLiteral("SettingsScreen"), {}});
    // The page stack takes no clicks while a page slides in.
    auto stackIdle = [&] {
        // The item may not exist on the first tries, so it is checked before its property is read.
        QQuickItem* stack = item("appPageStack");
        return stack && !stack->property("busy").toBool();
    };
    // The row can be visible while its page is still sliding in, so both conditions are needed; a
    // click sent too early would be lost.
    ASSERT_TRUE(waitFor([&] { return shown("settingsAppStyleRow") && stackIdle(); }));
    settle(300);
    EXPECT_EQ(item("settingsAppStyleRow")->property("title").toString(),
              QString::fromUtf8(rowTitle));
    grab(QString("settings_hub_%1.png").arg(locale));
    click("settingsAppStyleRow");
    ASSERT_TRUE(waitFor([&] { return shown("defaultWallpaperRow") && stackIdle(); }));
    EXPECT_EQ(navigator.top().page.kind, "SettingsAppStyleScreen");
    settle(300);
    EXPECT_EQ(item("defaultWallpaperRow")->property("title").toString(),
              QString::fromUtf8(wallpaperRow));
    grab(QString("settings_app_style_%1.png").arg(locale));

    click("defaultWallpaperRow");
    ASSERT_TRUE(waitFor([&] { return sheetOpen(); }));
    settle(400);
    // The sheet for the account default: no "Default" tile, no chat line,
    // and "None" selected while the default is plain.
    EXPECT_EQ(item("wallpaperTile_default"), nullptr);
    EXPECT_FALSE(shown("wallpaperPickerSubtitle"));
    // The tile is marked because the account has no default yet, although the group is on
    // "graphite": this sheet looks at the account default and not at any chat.
    EXPECT_TRUE(item("wallpaperTile_none")->property("selected").toBool());
    grab(QString("settings_default_wallpaper_sheet_%1.png").arg(locale));

    click("wallpaperTile_peach");
    ASSERT_TRUE(waitFor([&] { return !sheetOpen(); }));
    EXPECT_EQ(client->container.read(chatWallpaperProvider).state().defaultId, "peach");
    // The open chat follows the default straight away while the settings page stays open beside
    // it.
    ASSERT_TRUE(waitFor([&] { return shownWallpaper() == "peach"; }));
    settle(100);
    const WallpaperPreset& peach = wallpaperPresetById("peach");
    EXPECT_TRUE(near(edgeColor(0.5), mix(peach.colors.front(), peach.colors.back(), 0.5)))
        << edgeColor(0.5).name().toStdString();
    EXPECT_EQ(group->state(), "graphite");
    // Kept on this device only.
    const QJsonArray requests = server->requests();
    // Looks at each request made since the count was taken. Matching the end of the path covers
    // the prefs of all conversations, not just the one on screen.
    for (int i = requestsBefore; i < requests.size(); ++i)
        EXPECT_FALSE(requests[i].toObject()["path"].toString().endsWith("/prefs"))
            << requests[i].toObject()["path"].toString().toStdString();
    grab(QString("settings_default_wallpaper_applied_%1.png").arg(locale));
}

TEST_F(ChatWallpaperViewTest, TheSettingsRowSetsTheDefaultForChatsWithoutTheirOwnEnglish) {
    defaultFromSettings("en", "Look & behaviour", "Default chat wallpaper");
}

TEST_F(ChatWallpaperViewTest, TheSettingsRowSetsTheDefaultForChatsWithoutTheirOwnHungarian) {
    defaultFromSettings("hu", "Megjelenés és viselkedés", "Alapértelmezett csevegés háttér");
}
