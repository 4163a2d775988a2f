// The health list screen against the dev server: the cards' roles for a
// household that covers the vaccination, weight and summary cases, the
// collar pets' snapshot that only a pull renews, the gate's notice, the
// empty list; offscreen, the layout switch at 480 px (crossing it builds the
// cards anew, a refresh keeps them), the avatar's requests (no credentials to
// the second origin, the bearer to the own server, the placeholder on a
// failure) and the summary split into its lines.
#include "core/shell/localizations.h"
#include "kitten_health_list_fixture.h"
#include "screens/pet_health/kitten_health_cards.h"
#include "screens/pet_health/kitten_health_list_screen.h"
#include "widgets/bubble/rounded_media_picture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

// Each test signs in first and builds the screen model itself, because what the server and the
// tracking hold at that moment decides what the model starts with.
class KittenHealthListTest : public KittenHealthListFixture {
protected:
    std::unique_ptr<KittenHealthListScreenModel> screen;

    // The tests only assign the model. This hook lets the base fixture release it earlier than the
    // member's own destruction would.
    void dropModels() override { screen.reset(); }

    // Both helpers read the card afresh at each call, so a check after a locale change or a
    // refresh sees the present state. A key absent from the map reads as an empty string, just
    // like an empty role.
    QVariantMap card(int row) { return screen->cards()->cardAt(row); }
    QString role(int row, const char* key) { return card(row).value(key).toString(); }

    // The screen in a window of the given width.
    QQuickItem* showScreen(int width, int height = 900) {
        // The page receives the bare pointer, so the model must be built before this call and must
        // outlive the page.
        return showInView(QUrl(QStringLiteral(
                              "qrc:/qt/qml/Quillo/screens/pet_health/KittenHealthListScreen.qml")),
                          {}, {{"model", QVariant::fromValue(screen.get())}}, QSize(width, height));
    }
    // Window and page are set separately, so the page has the new width whatever the view's resize
    // mode is. The zero wait runs the pending events; a switch of layout is still awaited by the
    // caller.
    void resize(QQuickItem* page, int width) {
        view->resize(width, view->height());
        page->setWidth(width);
        QTest::qWait(0);
    }
    QQuickItem* layoutItem(QQuickItem* page) {
        return healthFind(page, QStringLiteral("kittenHealthListLayout"));
    }
    // The returned pointers also serve as identities: comparing two calls tells rebuilt cards from
    // kept ones.
    QList<QQuickItem*> cardItems(QQuickItem* page) {
        return healthFindAll(page, QStringLiteral("kittenHealthCard"));
    }
    // Keeps whole log entries, repeats included, so that the size gives the number of requests and
    // the authorization can still be read from each.
    QJsonArray origin2Requests(const QString& path) {
        QJsonArray out;
        for (const QJsonValue& r : server().origin2Requests())
            if (r.toObject().value("path").toString() == path) out << r;
        return out;
    }
    QJsonArray ownRequests(const QString& path) {
        QJsonArray out;
        for (const QJsonValue& r : server().requests())
            if (r.toObject().value("path").toString() == path) out << r;
        return out;
    }
};

TEST_F(KittenHealthListTest, EachKittensCardInTheListsOrder) {
    signedInWithList();
    screen = std::make_unique<KittenHealthListScreenModel>(c());
    // The tester stays attached through the locale change below, so the signals of that change are
    // checked against the model contract too. Fatal mode aborts the run at the first breach.
    QAbstractItemModelTester tester(screen->cards(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(screen->view(), "cards");
    ASSERT_EQ(screen->cards()->rowCount(), 4);

    // Only age may be null, which means the card has no age tile. The other texts are dereferenced
    // or compared directly, and an empty ribbon or diff means that its shown flag must be false.
    struct Case {
        const char* name;
        const char* ribbon;
        QList<QRgb> dots;
        const char* age;
        const char* weight;
        const char* weightDate;
        const char* diff;
        QRgb diffColour;
        QStringList summary;
        const char* byline;
        const char* placeholder;
        const char* sexIcon;
    };
    // A weight difference of zero is still a difference: Pötty's "0 g" is shown, while Bogyó's
    // empty text is hidden, though both expect the same grey. A card has either summary lines with
    // a byline or a placeholder, not both.
    const Case cases[] = {
        {"Mici",
         "Due soon",
         {0xFFEAB308, 0xFF22C55E},
         "3 years old",
         "4100 g",
         "Dec 1",
         "+100 g",
         0xFF059669,
         {"Mici kept her weight.", "She walked a little more."},
         "Report by Nivora · Dec 7 – Dec 13",
         "",
         "female"},
        {"Cirmi",
         "Due",
         {0xFFEF4444, 0xFFEF4444},
         "4 years old",
         "5140 g",
         "Dec 5",
         "-60 g",
         0xFFDC2626,
         {},
         "",
         "A brief health summary for Cirmi will appear here.",
         "male"},
        {"Bogyó",
         "",
         {},
         nullptr,
         "3050 g",
         "Dec 10",
         "",
         0xFF9CA3AF,
         {},
         "",
         "Weekly summary updates Monday morning.",
         "female"},
        {"Pötty",
         "Due soon",
         {0xFFEAB308},
         "1 months old",
         "2100 g",
         "Dec 8",
         "0 g",
         0xFF9CA3AF,
         {},
         "",
         "Weekly summary updates Monday morning.",
         ""},
    };
    // The cases stand in the order of the list, and the row count of 4 asserted above keeps the
    // lookups in range. Inside the loop the name c hides the fixture's c().
    for (int row = 0; row < 4; ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(role(row, "name"), QString::fromUtf8(c.name));
        EXPECT_EQ(card(row).value("ribbonShown").toBool(), *c.ribbon != '\0');
        EXPECT_EQ(role(row, "ribbonText"), QString::fromUtf8(c.ribbon));
        QList<QRgb> dots;
        // Colours are compared as 0xAARRGGBB numbers, so a wrong alpha fails as well, and the
        // order of the dots counts.
        for (const QVariant& d : card(row).value("dots").toList()) dots << d.value<QColor>().rgba();
        EXPECT_EQ(dots, c.dots);
        QStringList kinds;
        QString age;
        // Collects the kinds in their order and picks out the age on the way. Without an age tile
        // the text stays empty, which is what a null age is compared with below.
        for (const QVariant& t : card(row).value("tiles").toList()) {
            kinds << t.toMap().value("kind").toString();
            if (kinds.last() == "age") age = t.toMap().value("value").toString();
        }
        EXPECT_EQ(kinds, c.age ? QStringList({"vaccinations", "age", "weight", "vitals"})
                               : QStringList({"vaccinations", "weight", "vitals"}));
        EXPECT_EQ(age, QString::fromUtf8(c.age ? c.age : ""));
        EXPECT_EQ(role(row, "weightText"), c.weight);
        EXPECT_EQ(role(row, "weightDate"), c.weightDate);
        EXPECT_EQ(card(row).value("diffShown").toBool(), *c.diff != '\0');
        EXPECT_EQ(role(row, "diffText"), c.diff);
        EXPECT_EQ(card(row).value("diffColor").value<QColor>().rgba(), c.diffColour);
        EXPECT_EQ(card(row).value("summaryLines").toStringList(), c.summary);
        EXPECT_EQ(role(row, "summaryByline"), QString::fromUtf8(c.byline));
        EXPECT_EQ(role(row, "summaryPlaceholder"), QString::fromUtf8(c.placeholder));
        EXPECT_EQ(role(row, "sexIcon"), c.sexIcon);
    }
    // Due soon has one yellow for ribbon and dots, but Due has two reds: 0xFFDC2626 for the ribbon
    // here and 0xFFEF4444 for the dots above.
    EXPECT_EQ(card(0).value("ribbonColor").value<QColor>().rgba(), 0xFFEAB308);
    EXPECT_EQ(card(1).value("ribbonColor").value<QColor>().rgba(), 0xFFDC2626);
    EXPECT_EQ(card(3).value("borderColor").value<QColor>().rgba(), 0xFFE0E0E0);
    EXPECT_EQ(card(3).value("accent").value<QColor>().rgba(), 0xFF6FB1F0);
    // Mici's own photo; Bogyó's collar picture on the own server; none for Cirmi.
    EXPECT_EQ(role(0, "photoUrl"), origin2Photo("mici.png"));
    EXPECT_EQ(role(1, "photoUrl"), "");
    EXPECT_EQ(role(2, "photoUrl"),
              server().baseUrl().toString() + "/api/tractive/pets/pet-bogyo/avatar");
    EXPECT_EQ(card(2).value("vitalsLines").toList().value(0).toMap().value("valueText"), "140 bpm");

    // The same model must answer in the new language at once, with no refresh and no wait. The
    // date range in the byline keeps its English form while the words around it change.
    c().read(appLocalizationsProvider).setLocale(QStringLiteral("hu"));
    EXPECT_EQ(screen->title(), QString::fromUtf8("Macskák egészsége"));
    EXPECT_EQ(role(0, "ribbonText"), "Hamarosan esedékes");
    EXPECT_EQ(role(1, "ribbonText"), QString::fromUtf8("Esedékes"));
    EXPECT_EQ(card(0).value("summaryLines").toStringList(),
              (QStringList{QString::fromUtf8("Mici megtartotta a súlyát."),
                           QString::fromUtf8("Többet sétált.")}));
    EXPECT_EQ(role(0, "summaryByline"), QString::fromUtf8("Nivora jelentése · Dec 7 – Dec 13"));
    EXPECT_EQ(role(1, "summaryPlaceholder"),
              QString::fromUtf8("Cirmi rövid egészségügyi összefoglalója itt jelenik meg."));
}

TEST_F(KittenHealthListTest, CollarPetsAreASnapshotThatOnlyThePullRenews) {
    // The model is built while the tracking has no collar pets, so its snapshot starts empty and
    // Bogyó has no picture address.
    signedInWithList({});
    screen = std::make_unique<KittenHealthListScreenModel>(c());
    EXPECT_EQ(role(2, "photoUrl"), "");
    // The tracking now has the pets, but the model must go on answering from its snapshot, so the
    // address stays empty until the refresh.
    setTracking(collarPets());
    EXPECT_EQ(role(2, "photoUrl"), "");
    EXPECT_TRUE(screen->petSnapshot().isEmpty());

    // Cleared here so that the count below covers the refresh alone.
    server().control("clear-requests");
    // The spy has to be connected before the refresh starts, or a signal sent early would be
    // missed.
    QSignalSpy refreshed(screen.get(), &KittenHealthListScreenModel::refreshed);
    screen->refresh();
    // The flag must be up as soon as the call returns and down again once the signal has come.
    EXPECT_TRUE(screen->refreshing());
    ASSERT_TRUE(waitFor([&] { return refreshed.count() == 1; }));
    EXPECT_FALSE(screen->refreshing());
    EXPECT_EQ(requestCount(server(), "GET", "/api/kelvix/kittens"), 1);
    EXPECT_EQ(screen->petSnapshot().size(), 2);
    EXPECT_EQ(role(2, "photoUrl"),
              server().baseUrl().toString() + "/api/tractive/pets/pet-bogyo/avatar");
}

TEST_F(KittenHealthListTest, TheGateClosingShowsItsNoticeAndAnEmptyListItsText) {
    signedInWithList();
    screen = std::make_unique<KittenHealthListScreenModel>(c());
    ASSERT_EQ(screen->view(), "cards");
    // The pets stay the same and only the second argument changes, so it is the lost access that
    // closes the gate, not a lack of pets.
    setTracking(collarPets(), false);
    ASSERT_TRUE(waitFor([&] { return !gate(); }));
    EXPECT_EQ(screen->view(), "gate");
    EXPECT_EQ(screen->message(),
              "Kitten health records are only available to kitten tracking viewers.");
    // The list loaded before had four kittens; behind the closed gate the model must not hand out
    // any of them.
    EXPECT_EQ(screen->cards()->rowCount(), 0);

    // The server's list is emptied while the gate is still closed, so what the screen shows after
    // reopening comes from the new, empty answer.
    kelvix({{"kittens", QJsonArray{}}});
    setTracking(collarPets(), true);
    ASSERT_TRUE(waitFor([&] { return gate(); }));
    // The gate opens before the list need have arrived, hence the second wait. The test calls no
    // refresh itself: reopening alone must lead to the empty view.
    ASSERT_TRUE(waitFor([&] { return screen->view() == "empty"; }));
    EXPECT_EQ(screen->message(), "Not enough weigh-ins yet");
}

TEST_F(KittenHealthListTest, AColumnBelow480PxAndOneRowFromItRebuiltOnlyWhenCrossing) {
    signedInWithList();
    screen = std::make_unique<KittenHealthListScreenModel>(c());
    // 479 is the widest page that still gets the column; the resize to 480 below is the first that
    // gets the row.
    QQuickItem* page = showScreen(479);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitFor([&] { return cardItems(page).size() == 4; }));
    EXPECT_TRUE(healthShown(healthFind(page, "kittenHealthCardsColumn")));
    EXPECT_FALSE(healthShown(healthFind(page, "kittenHealthCardsRow")));
    EXPECT_EQ(layoutItem(page)->width(), 380);
    const QList<QQuickItem*> column = cardItems(page);
    // The extra pixel lets cards that touch pass the strict comparison, while cards side by side
    // or overlapping by a pixel or more fail.
    EXPECT_LT(column[0]->y() + column[0]->height(), column[1]->y() + 1);

    resize(page, 480);
    // The row may be visible before its cards exist, so the two conditions are awaited one after
    // the other.
    ASSERT_TRUE(waitFor([&] { return healthShown(healthFind(page, "kittenHealthCardsRow")); }));
    ASSERT_TRUE(waitFor([&] { return cardItems(page).size() == 4; }));
    // The row takes the page less 32 px here, and stops growing at 720 further below. The column
    // was held to 380 although 479 less 32 would have left 447.
    EXPECT_EQ(layoutItem(page)->width(), 448);
    const QList<QQuickItem*> row = cardItems(page);
    for (QQuickItem* item : row) {
        // The old cards may already be destroyed. This is allowed because only their addresses are
        // compared and none is dereferenced.
        EXPECT_FALSE(column.contains(item));
        EXPECT_EQ(item->y(), 0);
        // Four cards share the width left by three gaps of 14: 448 less 42 is 406, so each card is
        // 101.5 wide.
        EXPECT_NEAR(item->width(), (448 - 3 * 14) / 4.0, 0.01);
    }
    resize(page, 1200);
    EXPECT_EQ(layoutItem(page)->width(), 720);
    // Growing from 480 to 1200 crosses no switch, so the very same items in the same order must
    // still be there.
    EXPECT_EQ(cardItems(page), row);

    // A refresh that keeps the layout keeps the cards.
    QSignalSpy refreshed(screen.get(), &KittenHealthListScreenModel::refreshed);
    screen->refresh();
    ASSERT_TRUE(waitFor([&] { return refreshed.count() == 1; }));
    EXPECT_EQ(cardItems(page), row);
}

TEST_F(KittenHealthListTest, PhotosWithoutCredentialsOutsideWithTheBearerAtHomeElseThePlaceholder) {
    signedInWithList();
    // Pötty's photo is no image at all.
    QJsonArray kittensWithBroken = household();
    // toObject returns copies, so the change has to be put back level by level: the detail into
    // the kitten, the kitten into the array.
    QJsonObject potty = kittensWithBroken[3].toObject();
    QJsonObject detail = potty.value("detail").toObject();
    detail.insert("profileImageUrl",
                  server().origin2Url().toString() + "/api/uploads/kittens/potty.json");
    potty.insert("detail", detail);
    kittensWithBroken[3] = potty;
    kelvix({{"kittens", kittensWithBroken}});
    // The server keeps a picture for Bogyó's collar.
    server().control("tractive-update",
                     {{"pets", QJsonArray{QJsonObject{{"id", "pet-bogyo"},
                                                      {"tractiveProfilePictureId", "pic-1"}}}}});
    // The list from the sign-in is already loaded, so the changed answer takes effect only with a
    // new load. It is finished before the logs are cleared, which keeps its own requests out of
    // the counts below.
    awaitTask(kittens().refresh());
    server().control("clear-requests");
    server().control("clear-origin2-requests");

    screen = std::make_unique<KittenHealthListScreenModel>(c());
    QQuickItem* page = showScreen(1000);
    ASSERT_NE(page, nullptr);
    QList<QQuickItem*> avatars;
    // The list is fetched anew at each poll, so it ends up holding the four avatars that the
    // checks below index by row.
    ASSERT_TRUE(waitFor([&] {
        avatars = healthFindAll(page, "kittenHealthAvatar");
        return avatars.size() == 4;
    }));
    ASSERT_TRUE(waitFor([&] { return avatars[0]->property("photoShown").toBool(); }));
    ASSERT_TRUE(waitFor([&] { return avatars[2]->property("photoShown").toBool(); }));

    const QJsonArray mici = origin2Requests("/api/uploads/kittens/mici.png");
    ASSERT_EQ(mici.size(), 1);
    // isNull holds only for a JSON null. An entry without the key would be undefined and fail, so
    // the log must state outright that no authorization came.
    EXPECT_TRUE(mici[0].toObject().value("authorization").isNull());
    const QJsonArray bogyo = ownRequests("/api/tractive/pets/pet-bogyo/avatar");
    ASSERT_EQ(bogyo.size(), 1);
    EXPECT_TRUE(bogyo[0].toObject().value("authorization").toString().startsWith("Bearer "));
    QQuickItem* miciPhoto = healthFind(avatars[0], "kittenHealthAvatarPhoto");
    EXPECT_EQ(miciPhoto->property("decodeWidth").toInt(), 144);

    // The failed photo and the one without an address show the paw.
    ASSERT_TRUE(
        waitFor([&] { return origin2Requests("/api/uploads/kittens/potty.json").size() == 1; }));
    // Row 1 has no address and row 3 has the broken one. The request for the latter was awaited
    // first, as a picture that has not begun to load is not in the loading state either.
    for (int i : {1, 3}) {
        SCOPED_TRACE(i);
        // photoShown is false during loading too, so without this wait the checks below could pass
        // before the outcome is known.
        ASSERT_TRUE(waitFor([&] {
            return healthFind(avatars[i], "kittenHealthAvatarPhoto")->property("status").toInt() !=
                   RoundedMediaPicture::Loading;
        }));
        EXPECT_FALSE(avatars[i]->property("photoShown").toBool());
        EXPECT_TRUE(healthShown(healthFind(avatars[i], "kittenHealthAvatarPaw")));
        EXPECT_FALSE(healthShown(healthFind(avatars[i], "kittenHealthAvatarInitial")));
    }
    // Mici's summary in its two lines, the others with their notes.
    EXPECT_EQ(healthFindAll(cardItems(page)[0], "kelvixHealthSummaryLine").size(), 2);
    screenshot(QStringLiteral("kitten_health_list_avatars.png"));
}

// The switch lies at 64: an avatar of 63 shows the initial, one of 64 the paw. None of the three
// is given a photo.
TEST_F(KittenHealthListTest, ASmallAvatarShowsTheInitialOrAQuestionMark) {
    // The view is never shown and only lends its engine. It is declared first so that it is
    // destroyed last, after the component and the items made from it.
    auto catcherView = std::make_unique<QQuickView>();
    catcherView->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(catcherView->engine());
    component.setData(R"(import QtQuick
import Quillo
Row {
    KittenHealthAvatar { objectName: "small"; size: 63; initial: "M" }
    KittenHealthAvatar { objectName: "nameless"; size: 44; initial: "?" }
    KittenHealthAvatar { objectName: "large"; size: 64; initial: "M" }
})",
                      QUrl(QStringLiteral("qrc:/test/Avatars.qml")));
    std::unique_ptr<QObject> row(component.create());
    ASSERT_NE(row, nullptr) << component.errorString().toStdString();
    auto* item = qobject_cast<QQuickItem*>(row.get());
    // All three avatars contain an item of this name, so the search first goes to the named avatar
    // and only then looks inside it.
    auto initialOf = [&](const char* name) {
        return healthFind(healthFind(item, name), "kittenHealthAvatarInitial");
    };
    EXPECT_TRUE(initialOf("small")->isVisible());
    EXPECT_EQ(initialOf("small")->property("text").toString(), "M");
    EXPECT_EQ(initialOf("nameless")->property("text").toString(), "?");
    EXPECT_FALSE(initialOf("large")->isVisible());
    EXPECT_TRUE(healthFind(healthFind(item, "large"), "kittenHealthAvatarPaw")->isVisible());
}

}  // namespace
