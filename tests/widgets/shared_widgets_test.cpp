// The empty state, the outlined icon, the home placeholders and the one-time
// fade-in of home cards, offscreen.
#include "view_fixture.h"

#include <gtest/gtest.h>

TEST_F(ViewTest, EmptyStateShowsTheBadgeAndSubtitleOnlyWhenGiven) {
    view->resize(640, 330);
    showText(R"(import QtQuick
import Quillo
Rectangle {
    color: Theme.pageBackground
    Row {
        EmptyState { objectName: "full"; width: 320; icon: "chat"; badgeIcon: "lock"
            title: "No messages yet"; subtitle: "Say hello to start the conversation." }
        EmptyState { objectName: "bare"; width: 320; icon: "image"; title: "Nincs még média" }
    }
})");
    grab("empty_state.png");
    // Both states contain children with the same object names, so the search has to start at the
    // state in question.
    auto child = [&](const char* state, const char* name) {
        return item(state)->findChild<QQuickItem*>(name);
    };
    // isVisible also takes the ancestors into account, so a shown badge means that everything
    // around it is shown too.
    EXPECT_TRUE(child("full", "emptyStateBadge")->isVisible());
    EXPECT_TRUE(child("full", "emptyStateSubtitle")->isVisible());
    EXPECT_FALSE(child("bare", "emptyStateBadge")->isVisible());
    EXPECT_FALSE(child("bare", "emptyStateSubtitle")->isVisible());
    // The picture begins 48 below the top, the title 18 below the picture.
    QQuickItem* picture = child("bare", "emptyStatePicture");
    QQuickItem* title = child("bare", "emptyStateTitle");
    // Mapped into the state's own coordinates, so the result does not depend on the items in
    // between or on the place in the row.
    EXPECT_DOUBLE_EQ(picture->mapToItem(item("bare"), QPointF()).y(), 48);
    EXPECT_DOUBLE_EQ(title->mapToItem(item("bare"), QPointF()).y(), 48 + 120 + 18);
    // The picture is 120 high, so the title starts at 186. Its height is read from the item
    // because it depends on the font. Only the bottom margin of 48 follows, so the hidden subtitle
    // must take up no room.
    EXPECT_DOUBLE_EQ(item("bare")->implicitHeight(), 48 + 120 + 18 + title->height() + 48);
}

TEST_F(ViewTest, StrokedIconHasAWhiteOutlineAroundTheColouredFace) {
    view->resize(120, 80);
    // The dark background matters: with a light one, the count of white pixels would not prove an
    // outline.
    showText(R"(import QtQuick
import Quillo
Rectangle {
    color: "#222"
    StrokedMaterialIcon { objectName: "icon"; x: 20; y: 20; icon: "home"; size: 40; color: "#7C6FF0" }
})");
    const QImage shot = grab("stroked_icon.png");
    int white = 0, face = 0;
    // The icon fills 20 to 60 both ways; the scan adds 5 pixels on each side for the outline.
    for (int y = 15; y < 65; ++y) {
        for (int x = 15; x < 65; ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The face colour has a lightness of about 175 and the background 34, so only the
            // outline gets above 230. The comparison adds 1 or 0.
            white += c.lightness() > 230;
            // The face has red 124 and blue 240. White fails on red and the background on blue, so
            // neither counts as face.
            face += c.blue() > 200 && c.red() < 150;
        }
    }
    EXPECT_GT(white, 20);
    EXPECT_GT(face, 20);
}

TEST_F(ViewTest, PlaceholdersKeepTheirCardsMarginsAndTheGapAboveTheHealthCard) {
    view->resize(420, 320);
    showText(R"(import QtQuick
import Quillo
Rectangle {
    color: "white"
    Column {
        width: 420
        HomeStatsBarPlaceholder { objectName: "stats"; width: parent.width }
        HomeKittenCardPlaceholder { objectName: "kittenAbove"; width: parent.width; healthCardBelow: true }
        HomeKittenCardPlaceholder { objectName: "kitten"; width: parent.width; healthCardBelow: false }
    }
})");
    grab("home_placeholders.png");
    // One row per placeholder: the outer item, the card inside it, the card's height and the gap
    // below. The gap is 4 instead of 8 when the health card follows.
    const struct {
        const char* name;
        const char* card;
        qreal cardHeight, below;
    } cases[] = {{"stats", "statsPlaceholderCard", 92, 8},
                 {"kittenAbove", "kittenPlaceholderCard", 88, 4},
                 {"kitten", "kittenPlaceholderCard", 88, 8}};
    for (const auto& c : cases) {
        // Names the placeholder in a failure message, as all three run through the same checks.
        SCOPED_TRACE(c.name);
        QQuickItem* outer = item(c.name);
        auto* card = outer->findChild<QQuickItem*>(c.card);
        // A missing card ends the whole test, so the remaining placeholders are not checked
        // either.
        ASSERT_NE(card, nullptr);
        // The gap belongs to the placeholder's own height: 92 + 8 = 100, 88 + 4 = 92 and 88 + 8 =
        // 96.
        EXPECT_DOUBLE_EQ(outer->height(), c.cardHeight + c.below);
        EXPECT_DOUBLE_EQ(card->height(), c.cardHeight);
        EXPECT_DOUBLE_EQ(card->x(), 16);
        // With x at 16, a width of 388 leaves the same 16 on the right.
        EXPECT_DOUBLE_EQ(card->width(), 420 - 32);
        auto* loader = card->findChild<QQuickItem*>("placeholderLoader");
        ASSERT_NE(loader, nullptr);
        EXPECT_EQ(loader->property("form").toInt(), 0);  // the small dots
    }
}

TEST_F(ViewTest, FadeInRunsOnceAndNewContentDoesNotFadeAgain) {
    view->resize(200, 100);
    // The text climbs three parents to reach the label on the root item, so this binding depends
    // on how many items HomeContentFadeIn puts around its content.
    showText(R"(import QtQuick
import Quillo
Item {
    property string label: "first"
    HomeContentFadeIn { objectName: "fade"; width: 200; height: 60
        Text { objectName: "fadeText"; text: parent.parent.parent.label }
    }
})");
    QQuickItem* fade = item("fade");
    auto* holder = fade->findChild<QQuickItem*>("fadeInHolder");
    // Long enough for the first fade to end; the checks after it are the starting point for the
    // change of content.
    settle(400);
    EXPECT_FALSE(fade->property("fading").toBool());
    EXPECT_DOUBLE_EQ(holder->opacity(), 1.0);
    root->setProperty("label", "second");
    // Kept short on purpose of the check: a fade started again could still be caught under way
    // here, while a longer wait might let it finish unseen.
    settle(20);
    EXPECT_FALSE(fade->property("fading").toBool());
    EXPECT_DOUBLE_EQ(holder->opacity(), 1.0);
    // Shows that the new content did arrive, without which the missing fade would prove nothing.
    EXPECT_EQ(textOf("fadeText"), "second");
}

// Hidden halfway through its intro, the splash stands at the intro's end and
// animates no further.
TEST_F(ViewTest, ASplashHiddenDuringItsIntroEndsItAtOnce) {
    view->resize(800, 600);
    showText(R"(import QtQuick
import Quillo
SplashScreen { objectName: "splash"; label: "QL"; iconAsset: "assets/icon/cat2.png" })");
    QQuickItem* splash = item("splash");
    // Checked right after loading, with no wait. Had the intro already ended, the checks below
    // would hold without the hiding doing anything.
    ASSERT_TRUE(splash->property("introRunning").toBool());
    splash->setVisible(false);
    // No time is given after hiding, so the intro has to end within the change of visibility
    // itself.
    EXPECT_FALSE(splash->property("introRunning").toBool());
    EXPECT_DOUBLE_EQ(splash->property("fade").toReal(), 1.0);
    EXPECT_DOUBLE_EQ(splash->property("introScale").toReal(), 1.0);
}

TEST_F(ViewTest, SplashAnimatesInOnceAndKeepsItsLoaderAboveTheBottom) {
    view->resize(800, 600);
    showText(R"(import QtQuick
import Quillo
SplashScreen { objectName: "splash"; label: "QL"; iconAsset: "assets/icon/cat2.png" })");
    QQuickItem* splash = item("splash");
    EXPECT_TRUE(splash->property("introRunning").toBool());
    // Holds only because nothing has waited since loading; a settle before this line could let the
    // fade reach 1.
    EXPECT_LT(splash->property("fade").toReal(), 1.0);
    // Covers the whole intro, so the values below are its final ones.
    settle(900);
    grab("splash_screen_1.png");
    EXPECT_FALSE(splash->property("introRunning").toBool());
    EXPECT_DOUBLE_EQ(splash->property("fade").toReal(), 1.0);
    EXPECT_DOUBLE_EQ(splash->property("introScale").toReal(), 1.0);
    EXPECT_EQ(textOf("splashLabel"), "QL");
    QQuickItem* loader = item("splashLoader");
    EXPECT_DOUBLE_EQ(loader->property("size").toReal(), 30);
    EXPECT_EQ(loader->property("form").toInt(), 0);  // small, not the large form
    // The lower edge lies at 544 in the 600 high window. y counts from the loader's parent, so
    // this also relies on that parent starting at the top of the window.
    EXPECT_DOUBLE_EQ(loader->y() + loader->height(), 600 - 56);
}
