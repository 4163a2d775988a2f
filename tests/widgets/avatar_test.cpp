// The avatars of people and groups: initials and palette colours that follow
// the name alone, the decode size, and the views offscreen (fallbacks, bot,
// online dot, the contact picture stored on this device).
#include "widgets/people/avatar.h"
#include "view_fixture.h"

#include "core/chat/contact_prefs.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

// Tests the avatar rules as plain functions first, then the same rules through QML. The view tests
// take fallback colours from avatarFallbackColor, which has fixed expected values in an earlier
// test, so pixels are compared with the rule itself. A view test shows a row of avatars, reads
// their properties by objectName and samples a grabbed image. The picture test also stores contact
// pictures and waits until the avatars have loaded them.
TEST(AvatarRulesTest, InitialsKeepTheFirstTwoWordsUpperCased) {
    // Any run of blanks or tabs parts the words, a third word is dropped, and a name without words
    // gives "?". The accented case needs real Unicode upper-casing, which is why both columns are
    // read as UTF-8.
    const struct {
        const char* name;
        const char* initials;
    } cases[] = {
        {"anna maria kovacs", "AM"}, {"Bob", "B"}, {"   ", "?"}, {"", "?"}, {"?", "?"},
        {"  éva  \t  nagy ", "ÉN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(avatarInitials(QString::fromUtf8(c.name)), QString::fromUtf8(c.initials))
            << c.name;
}

TEST(AvatarRulesTest, TheColourFollowsTheUntrimmedNameAndIsTheSameOnEveryRun) {
    // Fixed values: a per-run seeded hash would give other numbers each run.
    EXPECT_EQ(avatarNameHash("Anna"), 1282643867u);
    EXPECT_EQ(avatarFallbackColor("Anna"), QColor(0xFFE8833Au));
    EXPECT_EQ(avatarFallbackColor("Bob"), QColor(0xFF8B72DEu));
    // No user reads as "?"; blanks are hashed as they are, not trimmed.
    EXPECT_EQ(avatarFallbackColor("?"), QColor(0xFFC25B5Bu));
    // Blanks and "?" share the initials "?" but not the colour, so the colour cannot be derived
    // from the initials.
    EXPECT_EQ(avatarFallbackColor("   "), QColor(0xFF7A9D54u));
}

TEST(AvatarRulesTest, PicturesAreDecodedAtThePhysicalDiameterWithinBounds) {
    // The size is radius × 2 × dpr, held between 48 and 256. Radius 10 at 1 gives 20 and is raised
    // to 48; 100 at 2 gives 400 and is cut to 256; 20 at 1.5 gives 60 and stays. The last case, 8
    // at 3, lands exactly on the lower bound.
    const struct {
        qreal radius, dpr;
        int px;
    } cases[] = {{10, 1, 48}, {100, 2, 256}, {30, 1, 60}, {20, 1.5, 60}, {56, 2, 224}, {8, 3, 48}};
    for (const auto& c : cases)
        EXPECT_EQ(avatarDecodePixels(c.radius, c.dpr), c.px) << c.radius << " @" << c.dpr;
}

namespace {

class AvatarViewTest : public ViewTest {
protected:
    void SetUp() override {
        // The base class goes first, because the next line already uses its view.
        ViewTest::SetUp();
        view->resize(440, 120);
    }

    // One flat colour keeps its value through scaling and cropping, and PNG stores it without
    // loss, so a test can compare pixels exactly.
    static QImage solid(QColor color, int side) {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(color);
        return image;
    }

    QTemporaryDir dir;
};

}  // namespace

TEST_F(AvatarViewTest, FallbacksShowInitialsTheRobotAndTheDotOnlyForAnOnlineUser) {
    showText(R"(import QtQuick
import Quillo
Row {
    spacing: 12
    x: 12; y: 12
    UserAvatar { objectName: "nobody"; user: null; radius: 28; showOnline: true }
    UserAvatar { objectName: "anna"; radius: 28; showOnline: true
        user: ({ id: "u-anna", displayName: "anna maria kovacs", online: true }) }
    UserAvatar { objectName: "offline"; radius: 28; showOnline: true
        user: ({ id: "u-bob", displayName: "Bob", online: false }) }
    UserAvatar { objectName: "hidden"; radius: 28; showOnline: false
        user: ({ id: "u-cid", displayName: "Cid", online: true }) }
    UserAvatar { objectName: "bot"; radius: 28; showOnline: true
        user: ({ id: "u-bot", displayName: "Nivora", isBot: true }) }
    GroupAvatar { objectName: "group"; name: "Family"; avatarUrl: ""; radius: 28 }
})");
    const QImage shot = grab("avatars_fallbacks.png");
    // The dot needs a user who is online and showOnline as well: "offline" lacks the first,
    // "hidden" the second, and "nobody" has no user at all.
    const struct {
        const char* name;
        const char* initials;
        bool dot;
    } cases[] = {{"nobody", "?", false},
                 {"anna", "AM", true},
                 {"offline", "B", false},
                 {"hidden", "C", false},
                 {"bot", "N", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QQuickItem* avatar = item(c.name);
        ASSERT_NE(avatar, nullptr);
        EXPECT_EQ(avatar->property("initials").toString(), c.initials);
        EXPECT_EQ(avatar->property("showsDot").toBool(), c.dot);
    }
    // The palette colour fills the circle; a bot is not drawn in its colour.
    auto centreOf = [&](const char* name) {
        QQuickItem* a = item(name);
        // A quarter of the way down, 14 px into a 56 px avatar, the sample misses the initials in
        // the middle and meets only the fill.
        const QPointF p = a->mapToScene(QPointF(a->width() / 2, a->height() / 4));
        return shot.pixelColor(p.toPoint());
    };
    EXPECT_EQ(centreOf("nobody"), avatarFallbackColor("?"));
    EXPECT_EQ(centreOf("offline"), avatarFallbackColor("Bob"));
    EXPECT_EQ(centreOf("group"), avatarFallbackColor("Family"));
    EXPECT_NE(centreOf("bot"), avatarFallbackColor("Nivora"));
    // The dot sits in the lower right corner, green.
    QQuickItem* anna = item("anna");
    // In a 56 px avatar this is the point (50, 50), about 31 px from the centre and so outside the
    // circle of radius 28. The colour found there can only come from the dot.
    const QPointF corner = anna->mapToScene(QPointF(anna->width() - 6, anna->height() - 6));
    EXPECT_EQ(shot.pixelColor(corner.toPoint()), QColor(0xFF34C759u));
}

TEST_F(AvatarViewTest, AStoredContactPictureReplacesEveryAvatarOfThatUserAtOnce) {
    const QString source = dir.filePath("pick.png");
    ASSERT_TRUE(solid(QColor(0x20, 0x40, 0xe0), 600).save(source));
    // The preferences outlive the test run: a fresh contact each time.
    const QString uid = "u" + QUuid::createUuid().toString(QUuid::Id128);
    showText(R"(import QtQuick
import Quillo
Row {
    id: row
    property string uid
    spacing: 12
    x: 12; y: 12
    UserAvatar { objectName: "small"; radius: 10; showOnline: false
        user: ({ id: row.uid, displayName: "Dora" }) }
    UserAvatar { objectName: "large"; radius: 40; showOnline: false
        user: ({ id: row.uid, displayName: "Dora" }) }
    UserAvatar { objectName: "bot"; radius: 40; showOnline: false
        user: ({ id: row.uid + "-bot", displayName: "Helper", isBot: true }) }
})",
             {{"uid", uid}});
    // Shows that nothing is stored for this contact yet, so the later true is the work of store().
    ASSERT_FALSE(item("large")->property("showsLocalPicture").toBool());

    // The avatars already exist and are not given this object, so the new picture has to reach
    // them without the page being rebuilt.
    ContactPictures pictures;
    ASSERT_FALSE(pictures.store(uid, source).isEmpty());
    // The bot gets a stored picture too. Without it, the last check would pass merely because
    // there was nothing to show.
    ASSERT_FALSE(pictures.store(uid + "-bot", source).isEmpty());
    // The picture loads asynchronously, so the events must run until it is ready. Both avatars are
    // awaited before the grab, or the shot could still hold the initials.
    QTRY_VERIFY_WITH_TIMEOUT(
        item("small")->findChild<QObject*>("avatarLocalPicture")->property("status").toInt() ==
            CirclePicture::Ready,
        5000);
    QTRY_VERIFY_WITH_TIMEOUT(
        item("large")->findChild<QObject*>("avatarLocalPicture")->property("status").toInt() ==
            CirclePicture::Ready,
        5000);
    const QImage shot = grab("avatars_local_picture.png");
    for (const char* name : {"small", "large"}) {
        SCOPED_TRACE(name);
        QQuickItem* a = item(name);
        EXPECT_TRUE(a->property("showsLocalPicture").toBool());
        const QPointF c = a->mapToScene(QPointF(a->width() / 2, a->height() / 2));
        EXPECT_EQ(shot.pixelColor(c.toPoint()), QColor(0x20, 0x40, 0xe0));
    }
    // Decoded at the avatar's size, not the file's 600 px.
    auto decoded = [&](const char* name) {
        return item(name)
            ->findChild<QObject*>("avatarLocalPicture")
            ->property("decodedSize")
            .toSize();
    };
    // Radius 10 needs 20 px and is raised to the lower bound of 48; radius 40 needs exactly 80.
    // Both avatars show the same file, so each decodes it for its own size.
    EXPECT_EQ(decoded("small"), QSize(48, 48));
    EXPECT_EQ(decoded("large"), QSize(80, 80));
    // A bot never takes a picture chosen on this device.
    EXPECT_FALSE(item("bot")->property("showsLocalPicture").toBool());
}
