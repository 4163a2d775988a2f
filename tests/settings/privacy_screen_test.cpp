// "Privacy & account" and the persona's peek history against the dev server:
// the rows by the protection switch, a subtitle that never claims protection
// the host window does not give, the peek switch reaching the server, the
// founder's persona setting, and the history's rows, ages, failure and empty
// list, in English and Hungarian.
#include "screens/settings/nivora_location_peeks_screen.h"
#include "screens/settings/settings_privacy_screen.h"

#include "chat_client_fixture.h"
#include "core/prefs/nivora_location_prefs.h"
#include "core/prefs/nivora_settings_prefs.h"
#include "core/prefs/screen_security_prefs.h"
#include "core/settings/screen_security_state.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "dev_server_view_fixture.h"
#include "models/iso_time.h"
#include "widgets/settings/settings_common.h"

#include <QQuickItem>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A host window whose answers the test chooses.
class ReportingScreenSecurityChannel : public ScreenSecurityChannel {
public:
    // Publishes a state as if the window had answered. In the order used below, the first value
    // says whether protection is switched on, the second whether captures are really blocked, and
    // the third names the method.
    void report(CaptureProtectionState state) { setState(std::move(state)); }
};

// The address the peek switch sends its PATCH to, used to count those requests on the dev server.
const QString kPrivacyPeekSettingsPath = QStringLiteral("/api/users/me/nivora-location");

// Runs the privacy page and the peek history against the dev server. signInAs() comes first, as it
// builds the window, the client and the reporting channel the rest works with; a test may call it
// again to start over in another language.
class PrivacyScreenTest : public DevServerViewTest {
protected:
    void TearDown() override {
        closeView();
        client.reset();
        ViewTest::TearDown();
    }

    // A new window and client (the view goes before the client whose
    // models it shows).
    void signInAs(const char* email, const QString& locale = QStringLiteral("en")) {
        closeView();
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setColor(Qt::white);
        client.reset();
        // A fresh directory for each client, so that no stored setting carries over from the
        // English round to the Hungarian one. Earlier directories are kept until the fixture goes.
        dirs.push_back(std::make_unique<QTemporaryDir>());
        client = std::make_unique<ChatClient>(dirs.back()->path(), server->baseUrl());
        // The container owns the channel and hands back a reference to its base type. The cast
        // holds because the object is created right here. `channel` is only a borrowed pointer and
        // dangles once the client is reset, so it is set anew on each sign-in.
        channel = &static_cast<ReportingScreenSecurityChannel&>(client->container.overrideWith(
            screenSecurityChannelProvider,
            std::unique_ptr<ScreenSecurityChannel>(new ReportingScreenSecurityChannel)));
        client->container.read(appLocalizationsProvider).setLocale(locale);
        // Read before signing in, so that the notifier already exists when the account arrives.
        // The wait at the end keeps tests from seeing its state before it is loaded.
        auto& peeks = client->container.read(nivoraLocationPeekProvider);
        ASSERT_TRUE(client->signIn(QString::fromLatin1(email)));
        ASSERT_TRUE(waitFor([&] { return peeks.state().loaded; }));
    }
    void showPrivacy() {
        auto* model = new SettingsPrivacyScreenModel(client->container);
        show("screens/settings/SettingsPrivacyScreen.qml", {{"model", QVariant::fromValue(model)}});
        model->setParent(view->rootObject());
        view->resize(560, 820);
        // Kept as a QPointer, because the model belongs to the page's root object and is deleted
        // with it; the pointer then turns null.
        privacy = model;
        settle(50);
    }
    void showHistory() {
        auto* model = new NivoraLocationPeeksScreenModel(client->container);
        show("screens/settings/NivoraLocationPeeksScreen.qml",
             {{"model", QVariant::fromValue(model)}});
        model->setParent(view->rootObject());
        view->resize(560, 820);
        // Returns without waiting for the list, so a caller has to wait for rows, for empty() or
        // for an error before checking the page.
        history = model;
    }
    QStringList visibleRows() const {
        // Lists the rows that can be seen, so its size gives the row count the protection test
        // compares: six, or five without the allowance row.
        QStringList rows;
        for (const char* name : {"privacySessionsRow", "privacyProtectionRow", "privacyAllowOneRow",
                                 "privacyLinkDeviceRow", "privacyPeekRow", "privacyPeekHistoryRow"})
            if (shown(name)) rows << name;
        return rows;
    }
    // The first visible item whose text holds `text`.
    QQuickItem* findText(const QString& text) const {
        // Goes depth first and tests an item before its children. A hidden item ends its branch,
        // so text in a closed part of the page is not found. An item without a text property reads
        // as an empty string and does not match. Part of the text is enough.
        std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* at) -> QQuickItem* {
            if (!at || !at->isVisible()) return nullptr;
            if (at->property("text").toString().contains(text)) return at;
            for (QQuickItem* child : at->childItems())
                if (QQuickItem* found = walk(child)) return found;
            return nullptr;
        };
        return walk(view->rootObject());
    }
    QString topPage() const {
        // Reads the navigator and not the window, since the last route is the page on top.
        auto& navigator = client->container.read(appNavigatorProvider);
        return navigator.routeAt(navigator.routeCount() - 1).value("kind").toString();
    }
    // A history row the dev server stores (and tells about) for Anna.
    void peek(const QString& purpose, const QString& place, const QDateTime& at) {
        // Stored for the account the history tests sign in as, so these rows turn up in that
        // client's list.
        server->control("nivora-peek", {{"userId", "u-anna"},
                                        {"purpose", purpose},
                                        {"placeLabel", place},
                                        {"peekedAt", isoDateTimeText(at)}});
    }

    // Declared before the client, so the directories are destroyed after it.
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    std::unique_ptr<ChatClient> client;
    ReportingScreenSecurityChannel* channel = nullptr;
    QPointer<SettingsPrivacyScreenModel> privacy;
    QPointer<NivoraLocationPeeksScreenModel> history;
};

}  // namespace

TEST_F(PrivacyScreenTest, SixRowsWithProtectionOnFiveWithoutAndTheSubtitleTellsTheTruth) {
    struct Case {
        const char* locale;
        const char* unavailable;
        const char* inForce;
        const char* off;
    };
    const Case cases[] = {
        {"en", "This system cannot block screen capture",
         "The OS can't screenshot, record, or log your chats (Recall, app switcher, screen "
         "recording)",
         "The OS may capture or log your chats in the background"},
        {"hu",
         "Ez a rendszer nem tudja megakad\u00E1lyozni a k\u00E9perny\u0151r\u00F6gz\u00EDt\u00E9st",
         "Az oper\u00E1ci\u00F3s rendszer nem k\u00E9sz\u00EDthet k\u00E9perny\u0151k\u00E9pet, "
         "felv\u00E9telt vagy napl\u00F3t a cseveg\u00E9seidr\u0151l (Recall, "
         "alkalmaz\u00E1sv\u00E1lt\u00F3, k\u00E9perny\u0151felv\u00E9tel)",
         "Az oper\u00E1ci\u00F3s rendszer a h\u00E1tt\u00E9rben r\u00F6gz\u00EDtheti vagy "
         "napl\u00F3zhatja a cseveg\u00E9seidet"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // Puts the dev server back to its starting state, so both languages begin alike.
        server->control("reset");
        signInAs(demo::kAdminEmail, QString::fromLatin1(c.locale));
        auto& protection = client->container.read(screenSecurityProvider);
        awaitTask(protection.setEnabled(true));
        // The Linux host: switched on, yet nothing keeps the window out of captures.
        channel->report({true, false, QStringLiteral("none"), {}});
        // The switch is on, so all six rows are there, yet the subtitle has to follow what the
        // window reports and not the switch.
        showPrivacy();
        EXPECT_EQ(visibleRows().size(), 6);
        EXPECT_TRUE(findText(QString::fromUtf8(c.unavailable)));
        grab(QStringLiteral("privacy-page-%1.png").arg(QString::fromLatin1(c.locale)));

        // The same switch setting with a window that does block captures. The page is already
        // open, so the subtitle has to change by itself.
        channel->report({true, true, QStringLiteral("excludeFromCapture"), {}});
        EXPECT_TRUE(waitFor([&] { return findText(QString::fromUtf8(c.inForce)) != nullptr; }));

        // The switch's row turns protection off: the allowance row goes with it.
        click("privacyProtectionRow");
        ASSERT_TRUE(waitFor([&] { return !protection.state(); }));
        // Only privacyAllowOneRow depends on the switch, which takes the six rows down to five.
        EXPECT_TRUE(waitFor([&] { return visibleRows().size() == 5; }));
        EXPECT_FALSE(shown("privacyAllowOneRow"));
        EXPECT_TRUE(findText(QString::fromUtf8(c.off)));
        awaitTask(protection.setEnabled(true));
    }
}

TEST_F(PrivacyScreenTest, TheAllowanceRowFollowsTheCountdown) {
    signInAs(demo::kAdminEmail);
    auto& protection = client->container.read(screenSecurityProvider);
    awaitTask(protection.setEnabled(true));
    showPrivacy();
    EXPECT_TRUE(findText("Turns off capture blocking for 30 seconds so you can take a screenshot"));
    click("privacyAllowOneRow");
    // The countdown begins some time after the tap, so the test waits for it before looking at the
    // text and the row.
    ASSERT_TRUE(waitFor([&] { return privacy->allowanceRunning(); }));
    EXPECT_TRUE(
        waitFor([&] { return findText("Capture protection off for 30 seconds") != nullptr; }));
    // A second tap during the allowance does nothing.
    EXPECT_FALSE(item("privacyAllowOneRow")->property("tappable").toBool());
    // The countdown runs on the client's test clock, so no real time has to pass. The extra second
    // puts the clock clearly past the end and not right on it.
    client->clock.advance(ScreenSecurityNotifier::kAllowanceMs + 1000);
    EXPECT_TRUE(waitFor([&] { return !privacy->allowanceRunning(); }));
    // Once the time is up the row must offer the allowance again with its first text.
    EXPECT_TRUE(waitFor([&] {
        return findText("Turns off capture blocking for 30 seconds so you can take a screenshot") !=
               nullptr;
    }));
}

TEST_F(PrivacyScreenTest, ThePeekSwitchReachesTheServerAndTheRowsOpenTheirPages) {
    signInAs(demo::kAdminEmail);
    showPrivacy();
    auto& peeks = client->container.read(nivoraLocationPeekProvider);
    // The rest only means something from the enabled state: the tap below has to switch peeking
    // off, not on.
    ASSERT_TRUE(peeks.state().enabled);
    EXPECT_TRUE(findText("Nivora may use your coarse location for weather and nearby context"));
    click("privacyPeekRow");
    // The state moves before the server answers, so the badge hides at once.
    EXPECT_FALSE(peeks.state().enabled);
    // The change was made locally first; this waits until it has also gone out, as a single PATCH.
    ASSERT_TRUE(
        waitFor([&] { return requestCount(*server, "PATCH", kPrivacyPeekSettingsPath) == 1; }));
    EXPECT_TRUE(
        waitFor([&] { return findText("Nivora cannot peek at your location") != nullptr; }));

    const std::vector<std::pair<const char*, const char*>> rows{
        {"privacySessionsRow", "SessionsScreen"},
        {"privacyLinkDeviceRow", "E2eLinkDeviceScreen"},
        {"privacyPeekHistoryRow", "NivoraLocationPeeksScreen"}};
    // Peeking is off by now, so this also shows that the history can still be opened. Each page is
    // popped again, so the next round starts from the same route.
    for (const auto& [row, page] : rows) {
        SCOPED_TRACE(row);
        click(row);
        EXPECT_EQ(topPage(), page);
        client->container.read(appNavigatorProvider).pop();
    }
}

TEST(NivoraPeekAge, AgesReadByTheTable) {
    // A fixed zone and a fixed moment, so that clock times and dates come out the same on any
    // machine.
    const QTimeZone zone("Europe/Budapest");
    const QDateTime now(QDate(2025, 3, 20), QTime(15, 30), zone);
    struct Case {
        qint64 secondsAgo;
        const char* en;
        const char* hu;
    };
    // A time five minutes ahead still reads "Just now", and so do 90 seconds; minutes start at 2
    // and are rounded down, so 59 min 59 s gives "59m". After 61 minutes the clock time is shown:
    // 15:30 less 61 minutes is 14:29. One second short of a day is 15:30:01 the day before, shown
    // as "15:30". Then whole days count, 30 hours being "1d", and eight days back gives the date.
    const Case cases[] = {{-300, "Just now", "\u00C9pp most"},
                          {90, "Just now", "\u00C9pp most"},
                          {120, "2m", "2m"},
                          {59 * 60 + 59, "59m", "59m"},
                          {61 * 60, "14:29", "14:29"},
                          {23 * 3600 + 3599, "15:30", "15:30"},
                          {30 * 3600, "1d", "1d"},
                          {6 * 86400 + 3600, "6d", "6d"},
                          {8 * 86400, "Mar 12", "márc. 12."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secondsAgo);
        const QDateTime at = now.addSecs(-c.secondsAgo);
        // The caller passes in the translated "Just now", while the language code decides how a
        // date is written, as in the last row of the table.
        EXPECT_EQ(nivoraPeekAge(at, now, "en", "Just now", zone), QString::fromUtf8(c.en));
        EXPECT_EQ(nivoraPeekAge(at, now, "hu", QString::fromUtf8("\u00C9pp most"), zone),
                  QString::fromUtf8(c.hu));
    }
}

TEST(NivoraPeekPurpose, IconsAndPastelsFollowThePurpose) {
    EXPECT_EQ(nivoraPeekIcon("weather"), "wb_sunny");
    EXPECT_EQ(nivoraPeekIcon("avatar"), "face_retouching");
    EXPECT_EQ(nivoraPeekIcon("nearby"), "place");
    // The purpose "sync", an empty one and an unknown one share the icon, so a purpose the client
    // does not know still gets a picture.
    for (const char* other : {"sync", "", "radar"}) EXPECT_EQ(nivoraPeekIcon(other), "sync");
    // The second string is put together at run time, so the colour has to follow from the text and
    // not from which string object holds it.
    EXPECT_EQ(nivoraPeekPastel("avatar"), nivoraPeekPastel(QStringLiteral("avat") + "ar"));
    // The remainder of the key's hash by the palette size picks the colour, so a purpose keeps its
    // colour for as long as the palette and the hash stay the same.
    EXPECT_EQ(nivoraPeekPastel("weather").rgba(),
              kSettingsPastels[settingsKeyHash("weather") % kSettingsPastels.size()]);
}

TEST_F(PrivacyScreenTest, TheHistoryShowsTheServersRowsWithLabelsIconsAndAges) {
    for (const char* locale : {"en", "hu"}) {
        SCOPED_TRACE(locale);
        server->control("reset");
        signInAs(demo::kAdminEmail, QString::fromLatin1(locale));
        // Ages are measured against the client's clock, so the peeks are dated from it and not
        // from the system time.
        const QDateTime now = client->clock.now();
        // Stored oldest first, the reverse of the order expected on the page, so a list in the
        // order of storing would fail. The four times also fall into different kinds of age: a
        // date, days, minutes and "Just now".
        peek("weather", "Szeged", now.addSecs(-8 * 86400));
        peek("avatar", "P\u00E9cs", now.addSecs(-30 * 3600));
        peek("nearby", "Budapest", now.addSecs(-7 * 60));
        peek("radar", "Gy\u0151r", now.addSecs(-30));
        showHistory();
        ASSERT_TRUE(waitFor([&] { return history->peeks()->rowCount() == 4; }));
        settle(100);
        const bool hu = QLatin1String(locale) == QLatin1String("hu");
        // Newest first, as the server lists them.
        const QStringList purposes{hu ? "Szinkron" : "Sync", hu ? "K\u00F6zeli helyek" : "Nearby",
                                   hu ? "\u00D6lt\u00F6z\u00E9k" : "Outfit",
                                   hu ? "Id\u0151j\u00E1r\u00E1s" : "Weather"};
        // The first entry belongs to "radar", a purpose without a label of its own: it is shown as
        // "Sync" with the sync icon.
        const QStringList icons{"sync", "place", "face_retouching", "wb_sunny"};
        for (int row = 0; row < 4; ++row) {
            const QModelIndex index = history->peeks()->index(row);
            EXPECT_EQ(index.data(NivoraPeekListModel::PurposeRole).toString(), purposes[row]);
            EXPECT_EQ(index.data(NivoraPeekListModel::IconRole).toString(), icons[row]);
        }
        // The newest peek is 30 seconds old, which is below the two minutes where counting starts.
        // The next is 7 minutes old, and 30 hours make one whole day.
        EXPECT_EQ(history->peeks()->index(0).data(NivoraPeekListModel::WhenRole).toString(),
                  hu ? "\u00C9pp most" : "Just now");
        EXPECT_EQ(history->peeks()->index(1).data(NivoraPeekListModel::WhenRole).toString(), "7m");
        EXPECT_EQ(history->peeks()->index(2).data(NivoraPeekListModel::WhenRole).toString(), "1d");
        EXPECT_TRUE(shown("nivoraPeeksIntro"));
        EXPECT_FALSE(shown("nivoraPeeksEmpty"));
        EXPECT_TRUE(findText("P\u00E9cs"));
        grab(QStringLiteral("nivora-peeks-%1.png").arg(QString::fromLatin1(locale)));
    }
}

TEST_F(PrivacyScreenTest, TheHistoryShowsTheEmptyTextFailsWholeAndOffersRetry) {
    signInAs(demo::kAdminEmail);
    showHistory();
    // Waits for the finished, empty list, so the empty text is not looked for while loading.
    ASSERT_TRUE(waitFor([&] { return history->empty(); }));
    settle(50);
    EXPECT_TRUE(shown("nivoraPeeksIntro"));
    EXPECT_TRUE(shown("nivoraPeeksEmpty"));
    EXPECT_TRUE(findText("Nivora has not peeked at your location yet."));
    grab("nivora-peeks-empty-en.png");

    peek("weather", "Szeged", client->clock.now());
    // Set up before the tap, so that the reload it starts is the request that gets the 500.
    server->control("fail-next",
                    {{"path", "/api/users/me/nivora-location/peeks"}, {"status", 500}});
    // Whatever its name says, this button loads the list again here.
    click("diagnosticsClear");
    // Both conditions are needed: an error text alone could be read while a load is still under
    // way.
    ASSERT_TRUE(waitFor([&] { return !history->loading() && !history->errorText().isEmpty(); }));
    EXPECT_TRUE(shown("nivoraPeeksRetry"));
    // A failed load shows neither the list nor the empty text, as "has not peeked" would be untrue
    // with a peek stored on the server.
    EXPECT_FALSE(shown("nivoraPeeksList"));
    EXPECT_FALSE(shown("nivoraPeeksEmpty"));

    // The planted failure was used up by one request, so the retry gets through and finds the peek
    // stored before it.
    click("nivoraPeeksRetry");
    ASSERT_TRUE(waitFor([&] { return history->peeks()->rowCount() == 1; }));
    EXPECT_FALSE(shown("nivoraPeeksRetry"));

    // A row without a readable time fails the whole list.
    server->control("nivora-peek", {{"userId", "u-anna"}, {"peekedAt", "not a time"}});
    // The server answers normally this time; the unreadable time alone causes the error. The good
    // row from before is still stored, yet the list stays hidden, because a partly read history is
    // not shown.
    click("diagnosticsClear");
    ASSERT_TRUE(waitFor([&] { return !history->loading() && !history->errorText().isEmpty(); }));
    EXPECT_FALSE(shown("nivoraPeeksList"));
    EXPECT_TRUE(shown("nivoraPeeksRetry"));
}
