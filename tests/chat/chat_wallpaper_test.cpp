// Chat wallpapers against the dev server: a conversation's own choice is
// written to the server and reaches the user's other device; "Default"
// returns to the account default; the account default lives on this device
// per account and takes over the older keys; a failed write shows an error
// toast and keeps the sheet open.
#include "core/chat/chat_wallpaper.h"
#include "chat_fixture.h"
#include "core/base/prefs.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "screens/chat/chat_wallpaper_picker.h"

#include <QSignalSpy>

namespace {

// Runs the wallpaper notifiers and the picker's model without a window, with one or two clients
// signed in against the dev server. A choice made in the picker goes out as a PATCH to the
// conversation's prefs, comes back in the me-state of each of the user's clients, and is resolved
// there against that client's own default. The default goes through Prefs instead and makes no
// such round trip. References acquired from a container must be released before that client is
// destroyed, which TearDown and the failure test both see to.
class ChatWallpaperTest : public ChatFixture {
protected:
    // The second client gets a folder of its own, which keeps its session apart from the first. It
    // is declared before the client, so the folder outlives it.
    QTemporaryDir secondDir;
    std::unique_ptr<ChatClient> annaTwo;
    FamilyRef<ChatWallpaperIdNotifier> shown;
    FamilyRef<ChatWallpaperIdNotifier> shownTwo;

    // The order matters: the references go first, then the second client whose container one of
    // them came from, and the base fixture's own teardown last.
    void TearDown() override {
        shownTwo.reset();
        shown.reset();
        annaTwo.reset();
        ChatFixture::TearDown();
    }
    // Anna on this device, and Anna on a second device, both showing the chat.
    void openOnTwoDevices(const QString& id = demo::kDirectConversationId) {
        signIn(*anna, demo::kAdminEmail, id);
        annaTwo = std::make_unique<ChatClient>(secondDir.path(), server().baseUrl());
        signIn(*annaTwo, demo::kAdminEmail, id);
        shown = anna->container.acquire(chatWallpaperIdProvider, id);
        shownTwo = annaTwo->container.acquire(chatWallpaperIdProvider, id);
        // Both me-states must hold data before a test looks at the ids. While one is loading, the
        // shown id is just the default, and an early check would pass or fail for the wrong
        // reason.
        ASSERT_TRUE(waitFor([&] {
            return shown->meState().state().hasValue() && shownTwo->meState().state().hasValue();
        }));
    }
    // Gives the wallpaperId of the last PATCH to this chat's prefs. A JSON null comes back as null
    // and an absent key as undefined, so isNull() is true for an explicit null alone.
    QJsonValue lastWallpaperBody(const QString& id = demo::kDirectConversationId) {
        const QJsonObject request =
            lastRequest(server(), "PATCH", QString("/api/conversations/%1/prefs").arg(id));
        return request.value("body").toObject().value("wallpaperId");
    }
};

}  // namespace

TEST(WallpaperPresets, LookupFallsBackToThePlainPresetWhichPaintsNoGradient) {
    // The order is part of the check: the presets are compared with this list index by index, and
    // "none" must be first because the colour count below relies on i == 0.
    const QStringList ids{"none", "lavender", "mint", "sky", "peach", "dusk", "graphite"};
    ASSERT_EQ(wallpaperPresets().size(), ids.size());
    for (int i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(wallpaperPresets()[i].id, ids[i]);
        EXPECT_EQ(wallpaperPresetById(ids[i]).id, ids[i]);
        // Every preset but the plain one is a two-colour gradient.
        EXPECT_EQ(wallpaperPresets()[i].colors.size(), i == 0 ? 0 : 2) << ids[i].toStdString();
    }
    EXPECT_EQ(wallpaperPresetById("mint").colors.front(), QColor::fromRgba(0xFFEAF7F2));
    EXPECT_EQ(wallpaperPresetById("mint").colors.back(), QColor::fromRgba(0xFFD8F0E6));
    // The lookup is exact: a different case ("Mint"), a trailing space ("none ") or an empty id
    // all end at the plain preset.
    for (const char* unknown : {"", "Mint", "w3", "none "}) {
        EXPECT_EQ(wallpaperPresetById(unknown).id, "none") << unknown;
        EXPECT_FALSE(wallpaperPresetById(unknown).hasGradient());
    }
}

TEST(WallpaperPresets, AConversationShowsItsOwnChoiceElseTheDefault) {
    using Value = AsyncValue<ConversationMeState>;
    struct Case {
        const char* name;
        Value meState;
        const char* expected;
    };
    // The account default is "sky" for every row. Loading and failure fall back to it just as a
    // missing choice does, so a chat is never left without an id.
    const Case cases[] = {
        {"loading", Value::loading(), "sky"},
        {"failed", Value::failure("503"), "sky"},
        {"no own choice", Value::data({false, std::nullopt}), "sky"},
        {"own choice", Value::data({false, QString("peach")}), "peach"},
        // An id that names no preset is still the chat's choice: it paints plain.
        {"unknown own choice", Value::data({false, QString("w3")}), "w3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveChatWallpaperId("sky", c.meState), c.expected) << c.name;
}

TEST_F(ChatWallpaperTest, AChoiceReachesTheServerAndTheUsersOtherDevice) {
    openOnTwoDevices();
    EXPECT_EQ(shown->state(), "none");
    ChatWallpaperPickerModel picker(anna->container, demo::kDirectConversationId);
    QSignalSpy closes(&picker, &ChatWallpaperPickerModel::closeRequested);
    picker.choose("lavender");
    // The picker asks to close once its write has succeeded, so after this signal the PATCH is in
    // the server's log and can be read.
    ASSERT_TRUE(waitFor([&] { return closes.count() == 1; }));
    EXPECT_EQ(lastWallpaperBody(), QJsonValue("lavender"));
    ASSERT_TRUE(waitFor([&] { return shown->state() == "lavender"; }));
    // The second client made no choice itself; it learns of this one through the server, so it
    // needs a wait of its own.
    ASSERT_TRUE(waitFor([&] { return shownTwo->state() == "lavender"; }));

    // Bence's view of the same chat does not change: the choice is Anna's.
    const QJsonObject bences =
        server()
            .request("GET",
                     QString("/api/conversations/%1/me-state").arg(demo::kDirectConversationId),
                     QJsonValue(QJsonValue::Null), tokenOf(demo::kBenceEmail))
            .object();
    EXPECT_TRUE(bences.value("wallpaperId").isNull());
}

TEST_F(ChatWallpaperTest, DefaultSendsNullAndTheChatFollowsTheAccountDefault) {
    openOnTwoDevices();
    anna->container.read(chatWallpaperProvider).setDefault("mint");
    // There is no wait here because the default is set locally and the chat's id follows at once.
    EXPECT_EQ(shown->state(), "mint");
    ChatWallpaperPickerModel picker(anna->container, demo::kDirectConversationId);
    QSignalSpy closes(&picker, &ChatWallpaperPickerModel::closeRequested);
    // The chat now has "sky" of its own over the default "mint", so the later return to "mint" can
    // be told apart from a chat that never changed.
    picker.choose("sky");
    ASSERT_TRUE(waitFor([&] { return closes.count() == 1 && shown->state() == "sky"; }));
    EXPECT_FALSE(picker.followsDefault());

    // "default" is a key of the picker, not a preset: it is sent as null, which clears the chat's
    // own choice. The spy keeps counting, so the second close makes 2.
    picker.choose("default");
    ASSERT_TRUE(waitFor([&] { return closes.count() == 2; }));
    EXPECT_TRUE(lastWallpaperBody().isNull());
    // The key has to be in the body with the value null, since a body without it would not ask the
    // server to clear anything.
    EXPECT_TRUE(lastRequest(server(), "PATCH",
                            QString("/api/conversations/%1/prefs").arg(demo::kDirectConversationId))
                    .value("body")
                    .toObject()
                    .contains("wallpaperId"));
    ASSERT_TRUE(waitFor([&] { return shown->state() == "mint"; }));
    EXPECT_TRUE(picker.followsDefault());
    // The other device has its own default (none): it shows the plain background.
    ASSERT_TRUE(waitFor([&] {
        return shownTwo->meState().state().value && !shownTwo->meState().state().value->wallpaperId;
    }));
    EXPECT_EQ(shownTwo->state(), "none");
}

TEST_F(ChatWallpaperTest, TheSheetMarksTheCurrentTile) {
    signIn(*anna, demo::kAdminEmail);
    anna->container.read(appLocalizationsProvider).setLocale("hu");
    // Collects every selected key instead of the first one, so the comparisons also fail when two
    // tiles are marked at once.
    const auto selected = [](const ChatWallpaperPickerModel& p) {
        QStringList keys;
        for (const QVariant& tile : p.tiles())
            if (tile.toMap().value("selected").toBool())
                keys << tile.toMap().value("key").toString();
        return keys;
    };
    const auto keys = [](const ChatWallpaperPickerModel& p) {
        QStringList out;
        for (const QVariant& tile : p.tiles()) out << tile.toMap().value("key").toString();
        return out;
    };

    // The account default: no "Default" tile, no line under the title; "None" selected.
    ChatWallpaperPickerModel settings(anna->container, QString());
    // An empty conversation id puts the model in its account-default mode, where the list is the
    // seven presets alone.
    EXPECT_EQ(keys(settings),
              QStringList({"none", "lavender", "mint", "sky", "peach", "dusk", "graphite"}));
    EXPECT_EQ(selected(settings), QStringList{"none"});
    EXPECT_EQ(settings.title(), "Csevegés háttér");
    EXPECT_TRUE(settings.subtitle().isEmpty());
    EXPECT_EQ(settings.tiles().front().toMap().value("label").toString(), "Nincs");
    settings.choose("dusk");
    // Choosing a default makes no request, so the mark has moved by the time choose() returns. For
    // a chat, below, the same step needs a wait.
    EXPECT_EQ(selected(settings), QStringList{"dusk"});

    // A chat with no own choice follows the default: only "Default" is selected.
    ChatWallpaperPickerModel chat(anna->container, demo::kDirectConversationId);
    EXPECT_EQ(keys(chat).front(), "default");
    EXPECT_EQ(chat.tiles().front().toMap().value("label").toString(), "Alapértelmezett");
    EXPECT_EQ(chat.subtitle(), "Csak neked látszik — a beszélgetés többi tagja nem látja");
    // The default is "dusk" by now, yet the "dusk" tile is not marked: marking it would look like
    // the chat's own choice.
    EXPECT_EQ(selected(chat), QStringList{"default"});
    QSignalSpy closes(&chat, &ChatWallpaperPickerModel::closeRequested);
    chat.choose("peach");
    ASSERT_TRUE(waitFor([&] { return closes.count() == 1; }));
    // The mark follows the chat's me-state and not the tap, so it is awaited separately from the
    // close.
    ASSERT_TRUE(waitFor([&] { return selected(chat) == QStringList{"peach"}; }));
}

TEST_F(ChatWallpaperTest, AFailedWriteShowsAnErrorToastAndChangesNothing) {
    for (const auto& [locale, text] : {std::pair{"en", "Couldn't change the wallpaper"},
                                       std::pair{"hu", "Nem sikerült módosítani a hátteret"}}) {
        // The old client goes before the server is reset, so that it is not left running against a
        // server whose data has changed under it.
        anna.reset();
        server().control("reset");
        // A new device each time: the first run's session stays in its own folder.
        anna = std::make_unique<ChatClient>(
            locale == std::string("en") ? annaDir.path() : secondDir.path(), server().baseUrl());
        anna->container.read(appLocalizationsProvider).setLocale(locale);
        signIn(*anna, demo::kAdminEmail);
        shown =
            anna->container.acquire(chatWallpaperIdProvider, QString(demo::kDirectConversationId));
        ASSERT_TRUE(waitFor([&] { return shown->meState().state().hasValue(); }));
        // Set up after sign-in and loading, right before the choice, so the failure falls on the
        // picker's own PATCH to this chat.
        server().control(
            "fail-next",
            {{"method", "PATCH"},
             {"path", QString("/api/conversations/%1/prefs").arg(demo::kDirectConversationId)},
             {"status", 500}});
        ChatWallpaperPickerModel picker(anna->container, demo::kDirectConversationId);
        QSignalSpy closes(&picker, &ChatWallpaperPickerModel::closeRequested);
        picker.choose("graphite");
        // choose() marks the picker busy before it returns, while the request is still under way.
        // The failure must clear the mark again, or the sheet would stay locked.
        EXPECT_TRUE(picker.busy());
        auto& toast = anna->container.read(appToastProvider);
        ASSERT_TRUE(waitFor([&] { return toast.isVisible(); }));
        EXPECT_EQ(toast.kind(), AppToast::Error);
        EXPECT_EQ(toast.text(), QString::fromUtf8(text));
        // No close request after a failure: the sheet stays for another try, and the chat keeps
        // "none" because the choice is not shown ahead of the server's answer.
        EXPECT_EQ(closes.count(), 0);
        EXPECT_FALSE(picker.busy());
        EXPECT_EQ(shown->state(), "none");
        toast.hide();
        // Releases the reference before the next round destroys the client whose container it
        // belongs to.
        shown.reset();
    }
}

TEST_F(ChatWallpaperTest, EachAccountKeepsItsDefaultAndOlderKeysAreCleanedUp) {
    // Seeds the older keys before anyone signs in: one shared default and two per-chat choices.
    // "emoji_recent" is unrelated and must survive, which shows that the cleanup is limited to
    // wallpaper keys.
    Prefs::instance().setString("wallpaper_default", "peach");
    Prefs::instance().setString("wallpaper_chat_c-anna-bence", "sky");
    Prefs::instance().setString("wallpaper_chat_c-family", "mint");
    Prefs::instance().setString("emoji_recent", "[]");
    auto& wallpaper = anna->container.read(chatWallpaperProvider);
    // With nobody signed in the default is "none", even though the older key already holds
    // "peach".
    EXPECT_EQ(wallpaper.state().defaultId, "none");

    signIn(*anna, demo::kAdminEmail);
    // The older shared default becomes the first account's own.
    EXPECT_EQ(wallpaper.state().defaultId, "peach");
    // The value moves to a key that ends in the user's id and the shared key is removed, so the
    // next account to sign in cannot take it over as well.
    EXPECT_EQ(Prefs::instance().string("wallpaper_default_u-anna"), "peach");
    EXPECT_FALSE(Prefs::instance().contains("wallpaper_default"));
    EXPECT_FALSE(Prefs::instance().contains("wallpaper_chat_c-anna-bence"));
    EXPECT_FALSE(Prefs::instance().contains("wallpaper_chat_c-family"));
    EXPECT_TRUE(Prefs::instance().contains("emoji_recent"));
    wallpaper.setDefault("dusk");
    EXPECT_EQ(Prefs::instance().string("wallpaper_default_u-anna"), "dusk");

    awaitTask(anna->session().logout());
    // Signing out resets the state but not the stored value, which is read back at the end of the
    // test.
    ASSERT_TRUE(waitFor([&] { return wallpaper.state().defaultId == "none"; }));
    // Nobody signed in: nothing is stored.
    wallpaper.setDefault("sky");
    EXPECT_EQ(wallpaper.state().defaultId, "none");

    signIn(*anna, demo::kBenceEmail);
    // Bence gets "none" and not "peach": the older default went to Anna, the first to sign in.
    EXPECT_EQ(wallpaper.state().defaultId, "none");
    wallpaper.setDefault("graphite");
    EXPECT_EQ(Prefs::instance().string("wallpaper_default_u-bence"), "graphite");
    EXPECT_EQ(Prefs::instance().string("wallpaper_default_u-anna"), "dusk");

    awaitTask(anna->session().logout());
    signIn(*anna, demo::kAdminEmail);
    // "dusk" comes from Anna's own key; neither the "sky" set while signed out nor Bence's
    // "graphite" has touched it.
    EXPECT_EQ(wallpaper.state().defaultId, "dusk");
}
