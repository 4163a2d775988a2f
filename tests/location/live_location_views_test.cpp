// What the chat shows of live shares: the order of the pinned shares, the
// time-left text and its ticking on the virtual clock, the banner's rows
// (titles, labels, Stop, jump) over a real chat, and the still map's tile
// placement, its requests to the tile origin and its fallback.

#include "chat_client_fixture.h"
#include "core/chat/chat_controller.h"
#include "core/link_preview/outside_web.h"
#include "core/location/live_location_shares.h"
#include "core/location/static_map_tiles.h"
#include "core/media/media_cache.h"
#include "core/people/users_notifier.h"
#include "core/shell/localizations.h"
#include "dev_server_view_fixture.h"
#include "screens/chat/live_location_banner.h"
#include "view_fixture.h"
#include "widgets/location/live_location_remaining.h"
#include "widgets/location/static_location_map.h"

#include <QJsonArray>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks live shares from plain functions up to painted pixels. The order of shares, the time text
// and the tile arithmetic are called directly with this fixed moment as "now", while the footer,
// the map and the banner run in QML scenes or over a chat on the dev server. Banner tests put
// messages on the server, open the chat, wait for rows and users, and then read the model. The
// banner's view fixture builds on the map's, which routes tile requests to the dev server. Time
// passes only when a test advances a virtual clock.
const QDateTime kNoon(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);

// The optional times remain unset when nothing is passed, so a case can describe a share never
// updated, one without a known expiry or one still running. The session id is made from the
// message id and is therefore unique per message.
Message liveMessage(const QString& id, const QString& sender, const QDateTime& created,
                    std::optional<QDateTime> updated, std::optional<QDateTime> expires,
                    std::optional<QDateTime> ended = std::nullopt) {
    Message m;
    m.id = id;
    m.conversationId = QStringLiteral("c");
    m.senderId = sender;
    m.type = QStringLiteral("location");
    m.createdAt = created;
    LocationInfo loc;
    loc.lat = 47.5;
    loc.lng = 19.05;
    loc.isLive = true;
    loc.sessionId = QStringLiteral("s-") + id;
    loc.updatedAt = updated;
    loc.expiresAt = expires;
    loc.endedAt = ended;
    m.location = loc;
    return m;
}

// Reduces the messages to their ids in the same order, so a failed comparison prints something
// readable.
QStringList idsOf(const QList<Message>& messages) {
    QStringList out;
    for (const Message& m : messages) out << m.id;
    return out;
}

TEST(LiveLocationSharesTest, OthersComeFirstThenOwnEachNewestFirst) {
    const QDateTime later = kNoon.addSecs(3600);
    struct Case {
        const char* name;
        QList<Message> messages;
        QStringList expected;
    };
    // In the first case "own" has the latest update, 10:10, yet comes last, because other people's
    // shares go first. Among those, 10:05 beats 10:00. Without an update time the creation time
    // decides. A share with no expiry counts as running. Expiry is exclusive: one second before
    // now is out, while exactly now is still in.
    const QList<Case> cases = {
        {"two others and own by update time",
         {liveMessage("own", "me", kNoon.addSecs(-7200),
                      QDateTime(QDate(2026, 12, 14), QTime(10, 10), Qt::UTC), later),
          liveMessage("a", "u1", kNoon.addSecs(-7200),
                      QDateTime(QDate(2026, 12, 14), QTime(10, 0), Qt::UTC), later),
          liveMessage("b", "u2", kNoon.addSecs(-7200),
                      QDateTime(QDate(2026, 12, 14), QTime(10, 5), Qt::UTC), later)},
         {"b", "a", "own"}},
        {"no update time: creation time",
         {liveMessage("old", "u1", kNoon.addSecs(-600), std::nullopt, later),
          liveMessage("new", "u2", kNoon.addSecs(-60), std::nullopt, later)},
         {"new", "old"}},
        {"ended, expired and plain places are left out",
         {liveMessage("ended", "u1", kNoon, std::nullopt, later, kNoon),
          liveMessage("expired", "u1", kNoon.addSecs(-60), std::nullopt, kNoon.addSecs(-1)),
          liveMessage("running", "u1", kNoon, std::nullopt, std::nullopt)},
         {"running"}},
        {"a share expiring this very moment still runs",
         {liveMessage("edge", "u1", kNoon, std::nullopt, kNoon)},
         {"edge"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(idsOf(activeLiveLocationMessages(c.messages, "me", kNoon)), c.expected) << c.name;
}

TEST(LiveLocationSharesTest, RemainingTimeReadsAsHoursAndMinutes) {
    struct Case {
        std::optional<qint64> remainingMs;
        const char* text;
        int tickMs;
    };
    // Seconds are cut off, not rounded: 9 min 59 s reads 0:09. The tick is 30 seconds at two
    // minutes left and already one second at ninety seconds. A time in the past is held at 0:00
    // and still gives a one-second tick, so stopping at the end is up to the label. Only a missing
    // expiry gives a tick of 0.
    const Case cases[] = {
        {65 * 60000, "1:05", 30000},
        {9 * 60000 + 59000, "0:09", 30000},
        {8 * 3600000 - 1000, "7:59", 30000},
        {3600000 + 30 * 60000 + 20000, "1:30", 30000},
        {120000, "0:02", 30000},
        {90000, "0:01", 1000},
        {1000, "0:00", 1000},
        {999, "0:00", 1000},
        {-5000, "0:00", 1000},
        {std::nullopt, "0:00", 0},
    };
    for (const Case& c : cases) {
        // A case without a remaining time becomes a share without an expiry, not one that expires
        // now.
        const std::optional<QDateTime> expires =
            c.remainingMs ? std::optional(kNoon.addMSecs(*c.remainingMs)) : std::nullopt;
        EXPECT_EQ(formatLiveLocationRemaining(expires, kNoon), c.text);
        EXPECT_EQ(liveLocationTickMs(expires, kNoon), c.tickMs) << c.text;
    }
}

TEST(LiveLocationSharesTest, TheLabelTicksOnTheVirtualClockAndStopsAtTheEnd) {
    FakeClock clock(kNoon);
    LocalizationsNotifier english(QStringLiteral("en"));
    LiveLocationRemaining label(clock, english);
    EXPECT_EQ(label.text(), "Live location");
    // Without an expiry there is nothing to count down, so no timer runs.
    EXPECT_FALSE(label.ticking());

    // 1 h 30 min 20 s are left. One tick of 30 seconds leaves 1:29:50, which already reads 1:29.
    label.setExpiresAt(kNoon.addSecs(3600 + 30 * 60 + 20));
    EXPECT_EQ(label.text(), "Live until 1:30");
    EXPECT_EQ(label.tickMs(), 30000);
    clock.advance(30000);
    EXPECT_EQ(label.text(), "Live until 1:29");

    // Ninety seconds left: every second from now on.
    label.setExpiresAt(clock.now().addSecs(90));
    EXPECT_EQ(label.text(), "Live until 0:01");
    EXPECT_EQ(label.tickMs(), 1000);
    // 90 - 31 leaves 59 seconds, which reads 0:00 although the share still runs, so the ticking
    // must go on.
    clock.advance(31000);
    EXPECT_EQ(label.text(), "Live until 0:00");
    EXPECT_TRUE(label.ticking());
    // 91 seconds have now passed since the 90-second expiry was set. The text stays the same, but
    // the timer has ended.
    clock.advance(60000);
    EXPECT_EQ(label.text(), "Live until 0:00");
    EXPECT_FALSE(label.ticking());

    LocalizationsNotifier hungarian(QStringLiteral("hu"));
    LiveLocationRemaining magyar(clock, hungarian);
    // Counted from the clock's present time, since the steps above have moved it 121 seconds past
    // noon.
    magyar.setExpiresAt(clock.now().addSecs(65 * 60));
    EXPECT_EQ(magyar.text(), QString::fromUtf8("Élő még 1:05"));
    // Taking the expiry away brings back the plain text and stops the timer, as for a label that
    // never had one.
    magyar.setExpiresAt(std::nullopt);
    EXPECT_EQ(magyar.text(), QString::fromUtf8("Élő helyzet"));
    EXPECT_FALSE(magyar.ticking());
}

TEST(StaticMapTilesTest, TilesArePlacedRoundThePoint) {
    // The point at 0/0 is the corner of four tiles, in the view's middle.
    const QPointF world = staticMapWorldPixel(0, 0, 14);
    // At zoom 14 the world is 2^14 tiles of 256 pixels, 4194304 in all, and half of that is
    // 2097152. Divided by 256 this is exactly 8192, so the point lies on the border between tiles
    // 8191 and 8192 on both axes.
    EXPECT_DOUBLE_EQ(world.x(), 2097152);
    EXPECT_NEAR(world.y(), 2097152, 1e-6);
    const QList<StaticMapTile> corner = staticMapTiles(0, 0, 41, 41, 14);
    // An odd view size puts the middle at 20.5, so a position rounded to whole pixels would fail
    // the comparison.
    const double half = 41.0 / 2;
    // The order is part of the expectation: column by column from the left, and top to bottom
    // within each.
    const QList<StaticMapTile> expected = {
        {14, 8191, 8191, QRectF(-256 + half, -256 + half, 256, 256)},
        {14, 8191, 8192, QRectF(-256 + half, half, 256, 256)},
        {14, 8192, 8191, QRectF(half, -256 + half, 256, 256)},
        {14, 8192, 8192, QRectF(half, half, 256, 256)},
    };
    // Asserted, because the loop below indexes the list up to 3.
    ASSERT_EQ(corner.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(corner[i].x, expected[i].x) << i;
        EXPECT_EQ(corner[i].y, expected[i].y) << i;
        EXPECT_NEAR(corner[i].rect.left(), expected[i].rect.left(), 1e-6) << i;
        EXPECT_NEAR(corner[i].rect.top(), expected[i].rect.top(), 1e-6) << i;
    }

    // Right of the antimeridian: column 0 is asked for, drawn past column n − 1.
    const QList<StaticMapTile> seam = staticMapTiles(10, 179.999, 240, 140, 14);
    // 16384 columns, numbered 0 to 16383.
    const int n = 1 << 14;
    const auto last = std::find_if(seam.cbegin(), seam.cend(),
                                   [&](const StaticMapTile& t) { return t.x == n - 1; });
    const auto wrapped =
        std::find_if(seam.cbegin(), seam.cend(), [](const StaticMapTile& t) { return t.x == 0; });
    // Both iterators are dereferenced below, so a column that was not found must end the test
    // here.
    ASSERT_NE(last, seam.cend());
    ASSERT_NE(wrapped, seam.cend());
    // Longitude 179.999 lies about 11.7 pixels left of the seam at this zoom, so column 0 starts
    // near x = 131.7 and the last column 256 pixels before it.
    EXPECT_NEAR(wrapped->rect.left(), last->rect.left() + 256, 1e-6);
    // 120 is the middle of the view. A column 0 placed at its unwrapped position, almost a whole
    // world to the left, would fail this.
    EXPECT_GT(wrapped->rect.left(), 120 - 256);

    // Near a pole the rows past the world are left out.
    for (const StaticMapTile& t : staticMapTiles(85.05, 0, 240, 600, 3)) {
        // At zoom 3 there are eight rows, 0 to 7. The point lies almost on the world's upper edge
        // and the view reaches 300 pixels above it, so more than one row would fall outside.
        EXPECT_GE(t.y, 0);
        EXPECT_LT(t.y, 8);
    }

    // The pin: 22 % of the width within 24 … 40, its tip on the centre.
    EXPECT_EQ(staticMapPinRect(100, 100), QRectF(38, 26, 24, 24));
    // 22 % of 240 is 52.8, held to 40. The left edge is 120 - 20 = 100 and the top 70 - 40 = 30,
    // which puts the bottom centre on (120, 70). For a width of 100 the 22 pixels are raised to
    // 24.
    EXPECT_EQ(staticMapPinRect(240, 140), QRectF(100, 30, 40, 40));
    // 150 × 0.22 = 33 lies between the limits and is used as it is.
    EXPECT_EQ(staticMapPinRect(150, 150).width(), 33);
}

// The footer over a bubble's map: the caption beside Stop and the time when
// they fit, else on the line above them; never under the chip, never cut.
class LiveLocationMapFooterTest : public ViewTest {};

TEST_F(LiveLocationMapFooterTest, TheCaptionTakesTheLineAboveWhenItDoesNotFitBeside) {
    struct Case {
        int width;
        const char* caption;
        const char* stop;  // empty: no Stop chip, only the time
        bool wrapped;
    };
    // The same English caption fits beside Stop at 240 and wraps at 182. At 182 a short caption
    // without Stop stays on one line, while a long one wraps even with only the time beside it.
    // The last case shows that long Hungarian texts do not wrap when there is room.
    const Case cases[] = {
        {240, "Live until 0:14", "Stop", false},
        {182, "Live until 0:14", "Stop", true},
        {182, "Élő még 0:14", "Leállítás", true},
        {182, "Élő helyzet befejezve", "", true},
        {182, "Hely", "", false},
        {420, "Élő még 7:59", "Leállítás", false},
    };
    int shot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " at " + std::to_string(c.width));
        // Each case loads a new scene. The old root is deleted and the pointer cleared, so that
        // nothing reaches the deleted item before showText() sets a new one.
        delete root;
        root = nullptr;
        view->resize(c.width, 160);
        showText(R"(
import QtQuick
import Quillo
Rectangle {
    required property string captionText
    required property string stopText
    color: "#7A8C99"
    LiveLocationMapFooter {
        objectName: "footer"
        anchors.bottom: parent.bottom
        width: parent.width
        height: implicitHeight
        LiveLocationFooterCaption {
            width: parent.width
            icon: "share_location"
            text: captionText
        }
        trailing: Row {
            spacing: 8
            LiveLocationStopButton {
                objectName: "chip"
                visible: stopText.length > 0
                label: stopText
            }
            Text {
                objectName: "time"
                text: "13:07"
                color: "white"
                font.pixelSize: 11
            }
        }
    }
}
)",
                 {{"captionText", QString::fromUtf8(c.caption)},
                  {"stopText", QString::fromUtf8(c.stop)}});
        QQuickItem* footer = item("footer");
        ASSERT_NE(footer, nullptr);
        // Gives the layout time to decide on wrapping before any geometry is read.
        settle(50);
        EXPECT_EQ(footer->property("wrapped").toBool(), c.wrapped);
        QQuickItem* label = item("locationCaption");
        ASSERT_NE(label, nullptr);
        // Cut only when even the footer's whole width cannot hold it.
        EXPECT_TRUE(!label->property("truncated").toBool() ||
                    label->implicitWidth() > c.width - 20 - 21);
        // The caption, the chip and the time have different parents, so their rectangles can only
        // be compared in scene coordinates.
        const auto onScreen = [](QQuickItem* i) {
            return i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
        };
        const QRectF text = onScreen(label);
        for (const char* other : {"chip", "time"}) {
            // An empty stop text hides the chip, and a hidden item cannot be overlapped.
            QQuickItem* o = item(other);
            if (o && o->isVisible()) EXPECT_FALSE(text.intersects(onScreen(o))) << other;
        }
        // Everything stays on the map, inside the footer's padding.
        EXPECT_GE(text.left(), 10);
        EXPECT_LE(text.right(), c.width - 10);
        // 160 is the height the view was given above.
        EXPECT_LE(onScreen(footer).bottom(), 160);
        // The counter rises with each case, so no picture overwrites another.
        grab(QStringLiteral("live_footer_%1.png").arg(++shot));
    }
}

// The still map against the dev server's second origin standing in for the
// tile service.
class StaticLocationMapViewTest : public DevServerViewTest {
protected:
    void SetUp() override {
        // The base class runs first, because the lines below need its server.
        DevServerViewTest::SetUp();
        // The override is set through a static call and is not tied to this fixture, so TearDown()
        // has to clear it.
        OutsideHostOverrides::set(
            {{QStringLiteral("tile.openstreetmap.org"), server->origin2Url()}});
        // Both the memory cache and the stored images are emptied. A tile left over from an
        // earlier test would be shown without a request, and the counts of requests would come out
        // too low.
        StaticLocationMap::clearMemoryCache();
        awaitTask(MediaCache::outsideImages().clearAll());
        // Clears the server's log last, so that it holds only what the test itself causes.
        server->control("clear-requests");
    }
    void TearDown() override {
        // Without this, later tests in the same process would still have the tile host sent to
        // this server.
        OutsideHostOverrides::set({});
        DevServerViewTest::TearDown();
    }
    StaticLocationMap* showMap(double lat, double lng, bool pin) {
        view->resize(240, 140);
        showText(QStringLiteral("import QtQuick\nimport Quillo\n"
                                "StaticLocationMap { width: 240; height: 140; latitude: %1; "
                                "longitude: %2; showPin: %3 }")
                     .arg(lat, 0, 'f', 6)
                     .arg(lng, 0, 'f', 6)
                     .arg(pin ? "true" : "false")
                     .toUtf8());
        // Null when the root is not a map, for instance after the scene failed to load, so callers
        // assert on it first.
        return qobject_cast<StaticLocationMap*>(root);
    }
    bool settled(StaticLocationMap* map) {
        // A failed tile counts as finished too, so a damaged one does not hold up the wait. Zero
        // wanted tiles would satisfy this at once.
        return QTest::qWaitFor(
            [&] { return map->loadedTiles() + map->failedTiles() == map->wantedTiles(); }, 20000);
    }
};

TEST_F(StaticLocationMapViewTest, TilesComeFromTheTileOriginWithTheUserAgentAndNoToken) {
    StaticLocationMap* map = showMap(47.4979, 19.0402, true);
    ASSERT_NE(map, nullptr);
    // Without this, settled() and the count of requests would both hold for a map that wants
    // nothing.
    ASSERT_GT(map->wantedTiles(), 0);
    ASSERT_TRUE(settled(map));
    EXPECT_EQ(map->failedTiles(), 0);
    int tiles = 0;
    for (const QJsonValue& r : server->origin2Requests()) {
        const QJsonObject o = r.toObject();
        // Only paths of zoom 14 are tiles of this map, so other requests to the same origin are
        // not counted.
        if (!o.value("path").toString().startsWith("/14/")) continue;
        ++tiles;
        EXPECT_EQ(o.value("userAgent").toString(), "brontel.quillo");
        // isNull() is false for a key that is missing, so the server's record must name the header
        // and give it as null.
        EXPECT_TRUE(o.value("authorization").isNull());
        EXPECT_TRUE(o.value("cookie").isNull());
    }
    // Nothing failed and the numbers are equal, so no tile was fetched twice.
    EXPECT_EQ(tiles, map->wantedTiles());
    settle(200);
    const QImage shot = grab(QStringLiteral("static_map_pin.png"));
    // The pin's red is at the middle, just above the tip.
    const QColor pin = shot.pixelColor(120, 60);
    // For 240 by 140 the pin covers (100, 30) to (140, 70) with its tip at (120, 70), so the
    // sampled point is ten pixels above the tip. The limits are wide enough for smoothed edges.
    EXPECT_GT(pin.red(), 180);
    EXPECT_LT(pin.green(), 110);
}

TEST_F(StaticLocationMapViewTest, ADamagedTileLeavesTheBackground) {
    // The tile holding the view's top-left corner answers with no picture.
    const QList<StaticMapTile> tiles = staticMapTiles(47.4979, 19.0402, 240, 140, 14);
    // The list starts with the leftmost column and its top row, so the first entry covers the
    // view's top-left corner. The reference is valid as long as the list above lives.
    const StaticMapTile& broken = tiles.first();
    server->control(
        "tile-faults",
        {{"garbage", QJsonArray{QStringLiteral("/14/%1/%2.png").arg(broken.x).arg(broken.y)}}});
    // Shown without the pin, so nothing is drawn over the background that is sampled below. The
    // fault must be set before this, as loading the map sends the requests.
    StaticLocationMap* map = showMap(47.4979, 19.0402, false);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(settled(map));
    EXPECT_EQ(map->failedTiles(), 1);
    // One bad tile must not take the others with it.
    EXPECT_EQ(map->loadedTiles(), map->wantedTiles() - 1);
    settle(200);
    const QImage shot = grab(QStringLiteral("static_map_damaged.png"));
    // The tile reaches beyond the view, so its own centre might lie outside the picture. The
    // centre of the visible part is always inside.
    const QPoint inBroken = broken.rect.intersected(QRectF(0, 0, 240, 140)).center().toPoint();
    EXPECT_EQ(shot.pixelColor(inBroken).rgb(),
              QColor::fromRgba(StaticLocationMap::kBackground).rgb());
}

TEST_F(StaticLocationMapViewTest, AThumbnailAtTheAntimeridianTakesColumnZeroToTheRight) {
    StaticLocationMap* map = showMap(-16.8, 179.999, true);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(settled(map));
    EXPECT_EQ(map->failedTiles(), 0);
    QSet<QString> columns;
    for (const QJsonValue& r : server->origin2Requests()) {
        // "/14/0/7500.png" splits into an empty part, "14", "0" and "7500.png": four parts, with
        // the column at index 2.
        const QStringList parts = r.toObject().value("path").toString().split('/');
        if (parts.size() == 4 && parts[1] == "14") columns.insert(parts[2]);
    }
    EXPECT_TRUE(columns.contains("0"));
    // 16383 is 2^14 - 1, the last column, so the map asked for tiles on both sides of the seam.
    EXPECT_TRUE(columns.contains("16383"));
    settle(200);
    grab(QStringLiteral("static_map_antimeridian.png"));
}

// The banner over a real chat of the group.
class LiveLocationBannerTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        anna = std::make_unique<ChatClient>(dir.path() + "/anna", server().baseUrl());
        ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    }
    void TearDown() override { anna.reset(); }

public:
    // Public and static, because the view fixture further down builds its messages with it and
    // does not derive from this class. The creation time is the same for all, so the order of the
    // rows comes from the update times.
    static QJsonObject live(const QString& id, const QString& sender, const QString& updatedAt,
                            const QString& expiresAt) {
        QJsonObject location{{"lat", 47.5},
                             {"lng", 19.05},
                             {"isLive", true},
                             {"sessionId", "s-" + id},
                             {"updatedAt", updatedAt}};
        // An empty string leaves the key out altogether, which makes a share without a known end.
        if (!expiresAt.isEmpty()) location.insert("expiresAt", expiresAt);
        return {{"id", id},
                {"senderId", sender},
                {"type", "location"},
                {"createdAt", "2026-12-14T09:00:00.000Z"},
                {"location", location}};
    }
    QTemporaryDir dir;
    std::unique_ptr<ChatClient> anna;
};

TEST_F(LiveLocationBannerTest, RowsShowWhoSharesTheTimeLeftAndStopOnOwnShares) {
    const QString group = QString::fromLatin1(demo::kGroupConversationId);
    // The messages are on the server before the chat is opened, so its first page already contains
    // them.
    server().control(
        "add-messages",
        {{"conversationId", group},
         {"messages",
          QJsonArray{
              live("m-own", demo::kAdminId, "2026-12-14T10:10:00Z", "2026-12-14T13:30:20Z"),
              live("m-bence", demo::kBenceId, "2026-12-14T10:00:00Z", "2026-12-14T12:20:00Z"),
              live("m-ghost", "u-ghost", "2026-12-14T10:05:00Z", "")}}});
    FamilyRef<ChatController> chat = anna->container.acquire(chatProvider, group);
    QStringList jumped;
    LiveLocationBannerModel banner(anna->container, *chat,
                                   [&](const QString& id) { jumped << id; });
    auto& users = anna->container.read(usersProvider);
    // Rows can be there before the users are. The titles need the names, so both are waited for
    // and the rows are then built again.
    ASSERT_TRUE(waitFor([&] { return banner.count() == 3 && users.state().value.has_value(); }));
    banner.rebuild();

    struct Row {
        const char* id;
        bool own;
        QString title;
        bool showsRemaining;
        QString remaining;
    };
    // The ghost's update at 10:05 is newer than Bence's at 10:00, and the own share comes last
    // despite 10:10. The times are counted from 12:00 UTC: 12:20:00 leaves 0:20 and 13:30:20
    // leaves 1:30. The ghost's sender is not among the users, hence "Someone".
    const Row expected[] = {
        {"m-ghost", false, "Someone is sharing live location", false, ""},
        {"m-bence", false, "Bence is sharing live location", true, "Live until 0:20"},
        {"m-own", true, "You're sharing live location", true, "Live until 1:30"},
    };
    const QVariantList rows = banner.rows();
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QVariantMap row = rows[i].toMap();
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(row.value("messageId").toString(), expected[i].id);
        EXPECT_EQ(row.value("own").toBool(), expected[i].own);
        // Only the part from the first space on is compared, since the shown name may be longer
        // than the one in the table. The two titles without a name are checked in full below.
        EXPECT_TRUE(row.value("title").toString().endsWith(
            expected[i].title.mid(expected[i].title.indexOf(' '))));
        // A row shows either a countdown object or a plain status text. The share without an
        // expiry gets the text.
        EXPECT_EQ(row.value("showsRemaining").toBool(), expected[i].showsRemaining);
        if (expected[i].showsRemaining)
            EXPECT_EQ(qvariant_cast<LiveLocationRemaining*>(row.value("remaining"))->text(),
                      expected[i].remaining);
        else
            EXPECT_EQ(row.value("status").toString(), "Live location");
        // The key is the coordinate with five decimals, so all three shares, being at the same
        // point, have the same one.
        EXPECT_EQ(row.value("mapKey").toString(), "pin_47.50000_19.05000");
    }
    EXPECT_EQ(rows[0].toMap().value("title").toString(), "Someone is sharing live location");
    EXPECT_EQ(rows[2].toMap().value("title").toString(), "You're sharing live location");

    // Hungarian.
    anna->container.read(appLocalizationsProvider).setLocale(QStringLiteral("hu"));
    // The rows are read again without rebuild(): a change of language is enough to renew the
    // texts.
    EXPECT_EQ(banner.rows()[0].toMap().value("title").toString(),
              QString::fromUtf8("Valaki megosztja az élő helyzetét"));
    EXPECT_EQ(banner.rows()[2].toMap().value("title").toString(),
              QString::fromUtf8("Megosztod az élő helyzeted"));
    EXPECT_EQ(banner.stopText(), QString::fromUtf8("Leállítás"));
    anna->container.read(appLocalizationsProvider).setLocale(QStringLiteral("en"));

    // A long press jumps; Stop on the own share stops its session.
    banner.jump("m-bence");
    EXPECT_EQ(jumped, QStringList{"m-bence"});
    // Empties the log, so the stop found below can only come from the call that follows.
    server().control("clear-socket-events");
    // The banner is given a message id, and the event must carry the session id that belongs to
    // it.
    banner.stop("m-own");
    ASSERT_TRUE(waitFor([&] {
        for (const auto& e : server().socketEvents())
            if (e.toObject().value("event").toString() == "location:live:stop" &&
                e.toObject().value("payload").toObject().value("sessionId").toString() == "s-m-own")
                return true;
        return false;
    }));

    // Past Bence's expiry the next rebuild drops his row.
    anna->clock.advance(25 * 60000);
    // It is now 12:25, five minutes past the expiry. Passing time alone does not remove the row,
    // so the list is rebuilt.
    banner.rebuild();
    ASSERT_EQ(banner.count(), 2);
    // The own share is the last of the two, and sending its stop event has not removed the row by
    // itself.
    EXPECT_EQ(banner.rows()[1].toMap().value("messageId").toString(), "m-own");
}

TEST_F(LiveLocationBannerTest, ARowWhoseTimeRanOutReadsEndedUntilTheChatChanges) {
    const QString group = QString::fromLatin1(demo::kGroupConversationId);
    server().control(
        "add-messages",
        {{"conversationId", group},
         {"messages",
          QJsonArray{
              live("m-own", demo::kAdminId, "2026-12-14T10:10:00Z", "2026-12-14T13:30:20Z"),
              live("m-bence", demo::kBenceId, "2026-12-14T10:00:00Z", "2026-12-14T12:20:00Z"),
              live("m-csilla", demo::kCsillaId, "2026-12-14T10:05:00Z", "")}}});
    FamilyRef<ChatController> chat = anna->container.acquire(chatProvider, group);
    LiveLocationBannerModel banner(anna->container, *chat, [](const QString&) {});
    auto& users = anna->container.read(usersProvider);
    // All three shares are still running here, so the list that is kept includes the one that runs
    // out below.
    ASSERT_TRUE(waitFor([&] { return banner.count() == 3 && users.state().value.has_value(); }));
    banner.rebuild();

    // Bence's share runs out; the rows are redrawn (here by a change of
    // language) before the chat changes.
    anna->clock.advance(25 * 60000);
    // Changing the language renews the rows without choosing the shares anew, which is what this
    // test needs.
    auto& l10n = anna->container.read(appLocalizationsProvider);
    struct Row {
        const char* id;
        bool showsRemaining;
        const char* status;  // the second line when no time left shows
        const char* remaining;
    };
    struct Case {
        const char* locale;
        QList<Row> rows;
    };
    // The clock is at 12:25. The own share ends at 13:30:20, so 1 h 5 min 20 s read 1:05. Bence's
    // ended five minutes ago but keeps its place, with a status in place of the countdown. The
    // first row has no expiry and so never reads as ended.
    const QList<Case> cases = {
        {"hu",
         {{"m-csilla", false, "Élő helyzet", ""},
          {"m-bence", false, "Élő helyzet befejezve", ""},
          {"m-own", true, "", "Élő még 1:05"}}},
        {"en",
         {{"m-csilla", false, "Live location", ""},
          {"m-bence", false, "Live location ended", ""},
          {"m-own", true, "", "Live until 1:05"}}},
    };
    for (const Case& c : cases) {
        l10n.setLocale(QString::fromLatin1(c.locale));
        const QVariantList rows = banner.rows();
        // The row that ran out must still be counted, and the loop indexes the expected rows by
        // this size.
        ASSERT_EQ(rows.size(), c.rows.size()) << c.locale;
        for (int i = 0; i < rows.size(); ++i) {
            const QVariantMap row = rows[i].toMap();
            const Row& want = c.rows[i];
            SCOPED_TRACE(std::string(c.locale) + " " + want.id);
            EXPECT_EQ(row.value("messageId").toString(), want.id);
            EXPECT_EQ(row.value("showsRemaining").toBool(), want.showsRemaining);
            if (want.showsRemaining)
                EXPECT_EQ(qvariant_cast<LiveLocationRemaining*>(row.value("remaining"))->text(),
                          QString::fromUtf8(want.remaining));
            else
                EXPECT_EQ(row.value("status").toString(), QString::fromUtf8(want.status));
        }
    }
    // Ended or not, the own share keeps its Stop and the others their chevron.
    EXPECT_FALSE(banner.rows()[1].toMap().value("own").toBool());
    EXPECT_TRUE(banner.rows()[2].toMap().value("own").toBool());

    // The chat's next change takes the list again: the ended share leaves.
    awaitTask(chat->ingestServerMessage(QJsonObject{{"id", "m-after"},
                                                    {"conversationId", group},
                                                    {"senderId", demo::kBenceId},
                                                    {"type", "text"},
                                                    {"text", "On my way home"},
                                                    {"createdAt", "2026-12-14T12:25:00.000Z"}}));
    // An ordinary text message is enough: any change of the chat makes the banner select the
    // running shares again.
    ASSERT_TRUE(waitFor([&] { return banner.count() == 2; }));
    EXPECT_EQ(banner.rows()[0].toMap().value("messageId").toString(), "m-csilla");
    EXPECT_EQ(banner.rows()[1].toMap().value("messageId").toString(), "m-own");
}

// The banner as it shows, in both languages, with a share that ran out.
class LiveLocationBannerViewTest : public StaticLocationMapViewTest {
protected:
    // The texts of the shown items of that name, top to bottom.
    QStringList shownTexts(const QString& name) const {
        QStringList out;
        // Starts at the scene's root item and does nothing when no scene is loaded, as collect()
        // accepts null.
        collect(qobject_cast<QQuickItem*>(root), name, out);
        return out;
    }
    // Collects how many tiles each thumbnail has loaded, one entry per thumbnail. Unlike
    // collect(), it also walks through hidden items.
    static void collectTiles(QQuickItem* item, QStringList& out) {
        if (!item) return;
        if (item->objectName() == "liveLocationThumb")
            out << QString::number(item->property("loadedTiles").toInt());
        for (QQuickItem* child : item->childItems()) collectTiles(child, out);
    }
    // The item tree in drawing order: repeated rows are items, not QObject children.
    static void collect(QQuickItem* item, const QString& name, QStringList& out) {
        // A hidden item ends the walk, since nothing beneath it is shown either.
        if (!item || !item->isVisible()) return;
        if (item->objectName() == name) out << item->property("text").toString();
        for (QQuickItem* child : item->childItems()) collect(child, name, out);
    }
};

TEST_F(LiveLocationBannerViewTest, OwnOtherAndEndedSharesShowTheirRows) {
    // Declared before the client, so the directory is removed only after the client has gone.
    QTemporaryDir dir;
    ChatClient anna(dir.path() + "/anna", server->baseUrl());
    ASSERT_TRUE(anna.signIn(demo::kAdminEmail));
    const QString group = QString::fromLatin1(demo::kGroupConversationId);
    server->control(
        "add-messages",
        {{"conversationId", group},
         {"messages",
          QJsonArray{LiveLocationBannerTest::live("m-own", demo::kAdminId, "2026-12-14T10:10:00Z",
                                                  "2026-12-14T13:30:20Z"),
                     LiveLocationBannerTest::live("m-bence", demo::kBenceId, "2026-12-14T10:00:00Z",
                                                  "2026-12-14T12:20:00Z"),
                     LiveLocationBannerTest::live("m-csilla", demo::kCsillaId,
                                                  "2026-12-14T10:05:00Z", "")}}});
    FamilyRef<ChatController> chat = anna.container.acquire(chatProvider, group);
    LiveLocationBannerModel banner(anna.container, *chat, [](const QString&) {});
    auto& users = anna.container.read(usersProvider);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return banner.count() == 3 && users.state().value.has_value(); }, 20000));
    banner.rebuild();
    view->setColor(Qt::white);
    view->resize(420, 230);
    showText("import QtQuick\nimport Quillo\nLiveLocationPinnedBanner { width: 420 }",
             {{"model", QVariant::fromValue(&banner)}});
    view->resize(420, 230);
    // Rows are numbered from 0, so this is the third and last one.
    ASSERT_TRUE(shown("liveLocationRow2"));
    // The row without an expiry has no countdown, which leaves two: Bence's and, below it, the own
    // one.
    EXPECT_EQ(shownTexts("liveLocationRemaining"),
              (QStringList{"Live until 0:20", "Live until 1:30"}));
    EXPECT_EQ(shownTexts("liveLocationStatus"), QStringList{"Live location"});
    // Three rows but a single Stop, as only the own share can be stopped from here.
    EXPECT_EQ(shownTexts("liveLocationStop").size(), 1);
    QTest::qWaitFor(
        [&] {
            QStringList loaded;
            collectTiles(qobject_cast<QQuickItem*>(root), loaded);
            // One entry per thumbnail, none of them at zero: every small map has at least one tile
            // before the picture is taken.
            return loaded.size() == 3 && !loaded.contains("0");
        },
        20000);
    settle(300);
    grab(QStringLiteral("live_banner_en.png"));

    anna.container.read(appLocalizationsProvider).setLocale(QStringLiteral("hu"));
    settle(100);
    // value(0) gives an empty string for an empty list, so a missing row fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(shownTexts("liveLocationRemaining").value(0), QString::fromUtf8("Élő még 0:20"));
    EXPECT_EQ(shownTexts("liveLocationStatus"), QStringList{QString::fromUtf8("Élő helyzet")});
    grab(QStringLiteral("live_banner_hu.png"));
    // Back to English first, so that setting Hungarian below is a real change and redraws the
    // rows.
    anna.container.read(appLocalizationsProvider).setLocale(QStringLiteral("en"));

    // Bence's share runs out while the chat stays as it was; the rows are
    // redrawn with the language: his reads ended, the others run on.
    anna.clock.advance(25 * 60000);
    anna.container.read(appLocalizationsProvider).setLocale(QStringLiteral("hu"));
    settle(100);
    // Two rows now carry a status, in the order of the list: the share without an expiry, then the
    // one that ran out.
    EXPECT_EQ(shownTexts("liveLocationStatus"),
              (QStringList{QString::fromUtf8("Élő helyzet"),
                           QString::fromUtf8("Élő helyzet befejezve")}));
    // Only the own share still counts down: 13:30:20 less 12:25 reads 1:05.
    EXPECT_EQ(shownTexts("liveLocationRemaining"), QStringList{QString::fromUtf8("Élő még 1:05")});
    // A share that ended in another row changes nothing about the own one's Stop.
    EXPECT_EQ(shownTexts("liveLocationStop").size(), 1);
    grab(QStringLiteral("live_banner_ended_hu.png"));
    anna.container.read(appLocalizationsProvider).setLocale(QStringLiteral("en"));
    settle(100);
    EXPECT_EQ(shownTexts("liveLocationStatus"),
              (QStringList{"Live location", "Live location ended"}));
    grab(QStringLiteral("live_banner_ended_en.png"));
    // The view belongs to the fixture and would outlive the banner, the chat and the client, which
    // are locals of this test. It goes first, so that no QML binding is left pointing at a
    // destroyed model.
    view.reset();
}

}  // namespace
