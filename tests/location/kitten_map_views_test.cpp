// The pet pins as they are drawn: a pin alone with its sleep or active
// badge, a live pin with its trace, two cats splitting one pin (the live one
// traced on its half only), the initial or "?" when there is no photo, and
// the map buttons.
#include "view_fixture.h"

#include "widgets/location/map_badge_marker.h"

namespace {

const QByteArray kPins = R"(
import QtQuick
import Quillo

Rectangle {
    color: "#DDE6D5"
    width: 640
    height: 330
    Row {
        x: 16
        y: 24
        spacing: 28
        KittenMapMarker {
            objectName: "sleepingPin"
            pet: ({ id: "m", name: "Mici", initial: "M", photo: "", live: false, badge: "sleep",
                    emoji: "" })
        }
        KittenMapMarker {
            objectName: "activePin"
            pet: ({ id: "c", name: "Cirmi", initial: "C", photo: "", live: false, badge: "active",
                    emoji: "\u{1F408}" })
        }
        KittenMapMarker {
            objectName: "livePin"
            pet: ({ id: "b", name: "", initial: "?", photo: "", live: true, badge: "",
                    emoji: "" })
        }
        KittenMapSplitMarker {
            objectName: "splitPin"
            leftPet: ({ id: "b", name: "Bella", initial: "B", photo: "", live: false, badge: "sleep",
                     emoji: "" })
            rightPet: ({ id: "z", name: "Zora", initial: "Z", photo: "", live: true, badge: "",
                      emoji: "" })
        }
        KittenMapFabStack {
            objectName: "fabs"
            KittenMapFab { icon: "pets"; label: "Zoom to kittens" }
            KittenMapFab { icon: "home"; label: "Zoom home"; active: true }
        }
    }
    Row {
        x: 16
        y: 150
        spacing: 24
        KittenMapUserLocationDot { objectName: "dotNoHeading"; heading: -1 }
        KittenMapUserLocationDot { objectName: "dotEast"; heading: 90 }
        CatIcon { size: 18; color: "#7C6FF0" }
        CatIcon { objectName: "bigCat"; size: 96; color: "#2E7D32" }
        Column {
            spacing: 6
            KittenTrackerStatusPill {
                status: ({ label: "Online", background: "#E8F5E9", text: "#2E7D32" })
            }
            KittenTrackerStatusPill {
                status: ({ label: "Gyenge GPS", background: "#FFF3E0", text: "#E65100" })
            }
        }
        KittenDailyWalkPills {
            objectName: "walkPills"
            layout: ({ pillWidth: 160, nameWidth: 60, distanceWidth: 60,
                       pills: [{ name: "Bogyó", distance: "—", background: "#E8F5E9", text: "#2E7D32" },
                               { name: "Cirmi", distance: "1.23 km", background: "#F3E5F5", text: "#7B1FA2" }] })
        }
    }
}
)";

class KittenMapViewsTest : public ViewTest {};

}  // namespace

TEST_F(KittenMapViewsTest, PinsBadgesTracesAndButtons) {
    ASSERT_TRUE(showText(kPins));
    settle(50);
    const QImage shot = grab(QStringLiteral("kitten_map_pins.png"));
    ASSERT_FALSE(shot.isNull());

    // The initials (and "?" for a cat without a name) stand in for photos.
    QStringList initials;
    for (QQuickItem* text : root->findChildren<QQuickItem*>("kittenMarkerInitial"))
        if (text->isVisible()) initials.append(text->property("text").toString());
    initials.sort();
    EXPECT_EQ(initials, (QStringList{"?", "B", "C", "M", "Z"}));

    // The pin's body is white round its blue circle: just inside the head's
    // edge, left of the circle, of a pin without badges or trace.
    QQuickItem* pin = item("sleepingPin");
    const QPointF edge = pin->mapToScene({5, 37});
    const QColor body = shot.pixelColor(edge.toPoint() * shot.devicePixelRatio());
    EXPECT_GT(body.lightness(), 200) << body.name().toStdString();
    // Below the tip the map shows through.
    const QPointF below = pin->mapToScene({38, 88});
    EXPECT_EQ(shot.pixelColor(below.toPoint() * shot.devicePixelRatio()).rgb(),
              QColor("#DDE6D5").rgb());

    // The split pin's traces: only the right (live) half has one.
    const auto traces = item("splitPin")->findChildren<MapBadgeLiveTrace*>();
    int shownTraces = 0;
    for (auto* t : traces) shownTraces += t->isVisible();
    EXPECT_EQ(shownTraces, 1);

    // Without a heading the dot has no cone.
    EXPECT_FALSE(item("dotNoHeading")->findChild<QQuickItem*>("userDotCone")->isVisible());
    EXPECT_TRUE(item("dotEast")->findChild<QQuickItem*>("userDotCone")->isVisible());
    EXPECT_NEAR(item("bigCat")->width(), 118.14, 0.01);
    int pills = 0;
    for (QQuickItem* child : item("walkPills")->childItems())
        pills += child->objectName() == QLatin1String("kittenWalkPill");
    EXPECT_EQ(pills, 2);
}
