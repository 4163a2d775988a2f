// The label-zone editor's vertex handle and name chip over a plain
// Web-Mercator map: placed at their coordinate, following the map, a drag
// turned back into the coordinate under the pointer, and the chip letting
// pointers through.
#include "view_fixture.h"
#include "widgets/location/kitten_map_projection.h"

#include <QSignalSpy>

namespace {

// Runs a handle and a chip in a small QML scene bound to one Web-Mercator projection of 400 by 300
// pixels. The fixture owns that projection and the scene gets a pointer to it, so a test can move
// the map from C++ and read the items' new geometry after settle(). Expected pixels and
// coordinates come from the same projection, which has its own round-trip test without a view.
class LabelZoneViewsTest : public ViewTest {
protected:
    WebMercatorProjection projection;

    void SetUp() override {
        ViewTest::SetUp();
        projection.setCenterLat(47.5149);
        projection.setCenterLng(19.0779);
        projection.setZoom(18);
        projection.setWidth(400);
        projection.setHeight(300);
    }
    QQuickItem* showHandle() {
        return showText(R"(
            import QtQuick
            import Quillo
            Item {
                id: top
                width: 400; height: 300
                required property var map
                property var movedTo: null
                LabelZoneVertexHandle {
                    id: handle
                    projection: top.map
                    lat: 47.5149; lng: 19.0779
                    onMoved: (lat, lng) => { top.movedTo = {lat: lat, lng: lng}; handle.lat = lat; handle.lng = lng }
                }
                LabelZoneNameChip {
                    projection: top.map
                    lat: 47.5150; lng: 19.0780
                    text: "Flowerbed by the old pear tree, left of the shed"
                }
            })",
                        {{"map", QVariant::fromValue<QObject*>(&projection)}});
    }
};

}  // namespace

TEST(WebMercatorProjectionTest, PointsAndCoordinatesRoundTrip) {
    WebMercatorProjection p;
    EXPECT_FALSE(p.ready()) << "not laid out";
    p.setCenterLat(47.5);
    p.setCenterLng(19.0);
    p.setZoom(16);
    p.setWidth(200);
    p.setHeight(100);
    ASSERT_TRUE(p.ready());
    // The centre coordinate lands on half the size, here 200 / 2 and 100 / 2.
    EXPECT_EQ(p.pointAt({47.5, 19.0}), QPointF(100, 50));
    const QPointF east = p.pointAt({47.5, 19.001});
    EXPECT_GT(east.x(), 100);
    // Mercator's y depends on latitude alone, so going east must leave it at 50.
    EXPECT_NEAR(east.y(), 50, 1e-9);
    const QPointF north = p.pointAt({47.501, 19.0});
    EXPECT_LT(north.y(), 50) << "north is up";
    // Two opposite corners and a fractional point go to a coordinate and back, so the two
    // conversions must be inverses.
    for (const QPointF point : {QPointF(0, 0), QPointF(37.5, 81.25), QPointF(200, 100)}) {
        const QPointF back = p.pointAt(p.coordinateAt(point));
        EXPECT_NEAR(back.x(), point.x(), 1e-6);
        EXPECT_NEAR(back.y(), point.y(), 1e-6);
    }
}

TEST_F(LabelZoneViewsTest, TheHandleSitsOnItsVertexAndADragMovesIt) {
    showHandle();
    QQuickItem* handle = item("labelZoneVertexHandle");
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->width(), 44);
    // The item is 44 pixels wide, so its top-left corner sits 22 pixels up and left of the vertex,
    // at (178, 128).
    EXPECT_EQ(handle->position() + QPointF(22, 22), QPointF(200, 150)) << "centred on the vertex";

    const QPoint from(200, 150);
    QTest::mousePress(view.get(), Qt::LeftButton, {}, from);
    // The fourth step reaches (240, 130), where the button is released as well.
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(view.get(), from + QPoint(10 * step, -5 * step));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, from + QPoint(40, -20));
    settle();
    const QVariantMap moved = root->property("movedTo").toMap();
    ASSERT_FALSE(moved.isEmpty());
    // Worked out before the map pans below, while the projection still has the centre it had
    // during the drag.
    const GeoPoint expected = projection.coordinateAt(QPointF(240, 130));
    EXPECT_NEAR(moved.value("lat").toDouble(), expected.lat, 1e-7);
    EXPECT_NEAR(moved.value("lng").toDouble(), expected.lng, 1e-7);
    EXPECT_GT(moved.value("lat").toDouble(), 47.5149) << "dragged up is north";
    EXPECT_NEAR(handle->x() + 22, 240, 0.5);
    EXPECT_NEAR(handle->y() + 22, 130, 0.5);

    // The map pans: the handle follows its coordinate.
    projection.setCenterLng(expected.lng);
    settle();
    // The map's centre now has the vertex's longitude, so x returns to the middle, 400 / 2.
    EXPECT_NEAR(handle->x() + 22, 200, 0.5);
    grab("label_zone_views.png");
}

TEST_F(LabelZoneViewsTest, TheChipShowsOneElidedLineAndTakesNoPointer) {
    showHandle();
    QQuickItem* chip = item("labelZoneNameChip");
    ASSERT_TRUE(chip);
    // A disabled Qt Quick item receives no mouse events, so presses reach what lies beneath the
    // chip.
    EXPECT_FALSE(chip->isEnabled());
    EXPECT_LE(chip->width(), 160);
    EXPECT_TRUE(item("labelZoneNameChipText")->property("truncated").toBool());
    // The chip's width depends on its text, so its centre is compared, not its corner.
    const QPointF centre = chip->position() + QPointF(chip->width() / 2, chip->height() / 2);
    const QPointF expected = projection.pointAt({47.5150, 19.0780});
    EXPECT_NEAR(centre.x(), expected.x(), 0.5);
    EXPECT_NEAR(centre.y(), expected.y(), 0.5);

    // Without a laid-out map neither is shown.
    projection.setWidth(0);
    settle();
    EXPECT_FALSE(chip->isVisible());
    EXPECT_FALSE(item("labelZoneVertexHandle")->isVisible());
}
