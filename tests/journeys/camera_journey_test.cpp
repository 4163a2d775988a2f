// The in-app camera as a person uses it: the composer's image button (set to
// the in-app camera) opens it, a click on the shutter takes a photo that the
// preview sends into the chat; holding the shutter records, a slide to the
// right locks it, a click stops it and the video goes out the same way. The
// cameras are ffmpeg sources standing in for a lens. On a machine without a
// camera the image button opens the error view, and Close leads back to the
// chat.

#include "core/base/clock.h"
#include "core/base/prefs.h"
#include "journey.h"
#include "platform/camera_backend.h"
#include "platform/file_camera_backend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {

class CameraJourney : public Journey {
protected:
    void prepareContainer(ProviderContainer& container) override {
        // Settings › Camera chose the in-app camera on an earlier run.
        Prefs::instance().setString(QStringLiteral("composer_image_button_mode"),
                                    QStringLiteral("in_app"));
        if (!fileCameras) return;
        FileCameraSpec back;
        back.description = {QStringLiteral("journey-back"), CameraLensDirection::back,
                            QStringLiteral("wide")};
        back.source = QStringLiteral("testsrc2");
        back.size = {640, 480};
        back.maxZoom = 4.0;
        std::unique_ptr<CameraBackend> files =
            std::make_unique<FileCameraBackend>(Clock::system(), QList<FileCameraSpec>{back});
        container.overrideWith(cameraBackendProvider, std::move(files));
    }

    void openChat(const QString& language) {
        startApp(language);
        signIn(QString::fromLatin1(demo::kAdminEmail));
        click(QStringLiteral("railEntry_") + kDirectChat);
        ASSERT_TRUE(waitShown(QStringLiteral("composerField")));
    }
    // The image button, and the camera ready behind it.
    void openCamera() {
        click(QStringLiteral("composerImageButton"));
        ASSERT_TRUE(waitShown(QStringLiteral("cameraScreen")));
        ASSERT_TRUE(waitGone(QStringLiteral("cameraLoading")));
        ASSERT_TRUE(waitShown(QStringLiteral("cameraShutter")));
        ASSERT_TRUE(waitStill(find(QStringLiteral("cameraShutter"))));
    }
    QJsonArray bencesMessages() {
        const QString token =
            server().signIn(demo::kBenceEmail).object().value("accessToken").toString();
        return server()
            .request("GET", QStringLiteral("/api/conversations/%1/messages").arg(kDirectChat), {},
                     token)
            .object()
            .value("messages")
            .toArray();
    }
    bool benceGot(const QString& type) {
        for (const QJsonValue& value : bencesMessages())
            if (value.toObject().value("type").toString() == type) return true;
        return false;
    }
    QPoint centreOf(const QString& objectName) {
        QQuickItem* item = find(objectName);
        return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint()
                    : QPoint();
    }
    // The picture the camera draws reaches the window: its middle is not black.
    bool pictureShown() {
        const QImage shot = window()->grabWindow();
        const QColor middle = shot.pixelColor(shot.width() / 2, shot.height() / 3);
        return middle.red() + middle.green() + middle.blue() > 60;
    }

    bool fileCameras = true;
};

}  // namespace

TEST_F(CameraJourney, AClickOnTheShutterSendsAPhotoThroughThePreview) {
    ASSERT_NO_FATAL_FAILURE(openChat(QStringLiteral("en")));
    ASSERT_NO_FATAL_FAILURE(openCamera());
    ASSERT_TRUE(waitFor([&] { return pictureShown(); })) << "the camera's picture stays black";
    screenshot(QStringLiteral("camera_journey_ready_en"));
    click(QStringLiteral("cameraZoomChip_2"));
    // The chips grow and shrink for a moment; the picture shows where they end.
    const auto disc = [&](const QString& name) {
        QQuickItem* chip = find(name);
        return chip && !chip->childItems().isEmpty() ? chip->childItems().first() : nullptr;
    };
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* chip = find(QStringLiteral("cameraZoomChip_2"));
        QQuickItem* now = disc(QStringLiteral("cameraZoomChip_2"));
        QQuickItem* was = disc(QStringLiteral("cameraZoomChip_1x"));
        return chip && chip->property("selected").toBool() && now && was && now->width() == 34 &&
               was->width() == 30;
    }));
    screenshot(QStringLiteral("camera_journey_zoom_en"));
    click(QStringLiteral("cameraShutter"));
    ASSERT_TRUE(waitShown(QStringLiteral("capturePreviewScreen")));
    ASSERT_TRUE(waitShown(QStringLiteral("previewImage")));
    // The photo itself shows in the preview (a plain Image, whose Ready is 1;
    // 2 is Loading, which a quick load can pass between two looks).
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* image = find(QStringLiteral("previewImage"));
        return image && image->property("status").toInt() == 1 /* Image.Ready */;
    }));
    ASSERT_TRUE(waitStill(find(QStringLiteral("previewSend"))));
    screenshot(QStringLiteral("camera_journey_preview_en"));
    click(QStringLiteral("previewSend"));
    ASSERT_TRUE(waitGone(QStringLiteral("capturePreviewScreen")));
    ASSERT_TRUE(waitGone(QStringLiteral("cameraScreen")));
    ASSERT_TRUE(waitFor([&] { return benceGot(QStringLiteral("image")); }));
    ASSERT_TRUE(waitShown(QStringLiteral("imageCellPicture")));
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* cell = find(QStringLiteral("imageCellPicture"));
        return cell && cell->property("status").toInt() == 2 /* Ready */;
    }));
    screenshot(QStringLiteral("camera_journey_sent_en"));
}

TEST_F(CameraJourney, HoldingTheShutterRecordsASlideLocksAndAClickSendsTheVideo) {
    ASSERT_NO_FATAL_FAILURE(openChat(QStringLiteral("hu")));
    ASSERT_NO_FATAL_FAILURE(openCamera());
    // Press and hold, as a finger does, until the recording badge shows.
    const QPoint shutter = centreOf(QStringLiteral("cameraShutter"));
    QTest::mousePress(window(), Qt::LeftButton, {}, shutter);
    ASSERT_TRUE(waitShown(QStringLiteral("cameraRecordingBadge")));
    // The shutter turns from a disc into a red square in a short animation.
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* core = find(QStringLiteral("cameraShutterCore"));
        return core && core->width() == 32 && core->property("radius").toDouble() == 8;
    }));
    screenshot(QStringLiteral("camera_journey_recording_hu"));
    // Slide to the right while still holding, then let go: it keeps recording.
    for (int dx = 10; dx <= 100; dx += 10) {
        QTest::mouseMove(window(), shutter + QPoint(dx, 0));
        settle();
    }
    QTest::mouseRelease(window(), Qt::LeftButton, {}, shutter + QPoint(100, 0));
    ASSERT_TRUE(
        waitForText(QStringLiteral("Zárolva 00:01"), QStringLiteral("cameraRecordingTime")));
    screenshot(QStringLiteral("camera_journey_locked_hu"));
    click(QStringLiteral("cameraShutter"));
    ASSERT_TRUE(waitShown(QStringLiteral("capturePreviewScreen")));
    ASSERT_TRUE(waitShown(QStringLiteral("previewSend")));
    ASSERT_TRUE(waitStill(find(QStringLiteral("previewSend"))));
    click(QStringLiteral("previewSend"));
    ASSERT_TRUE(waitGone(QStringLiteral("cameraScreen"), 120000));
    ASSERT_TRUE(waitFor([&] { return benceGot(QStringLiteral("video")); }, 120000));
    // The bubble of the video: its poster, or the placeholder until there is one.
    ASSERT_TRUE(waitFor(
        [&] {
            return find(QStringLiteral("videoCellPicture")) ||
                   find(QStringLiteral("videoCellPlaceholder"));
        },
        60000));
    screenshot(QStringLiteral("camera_journey_video_sent_hu"));
}

class NoCameraJourney : public CameraJourney {
protected:
    NoCameraJourney() { fileCameras = false; }
    // The image button opens the error view; its Close leads back to the chat.
    void closeErrorView(const QString& message, const QString& shot) {
        click(QStringLiteral("composerImageButton"));
        ASSERT_TRUE(waitForText(message, QStringLiteral("cameraErrorText")));
        ASSERT_TRUE(waitStill(find(QStringLiteral("cameraErrorClose"))));
        screenshot(shot);
        click(QStringLiteral("cameraErrorClose"));
        ASSERT_TRUE(waitGone(QStringLiteral("cameraScreen")));
        ASSERT_TRUE(waitShown(QStringLiteral("composerField")));
    }
};

TEST_F(NoCameraJourney, WithoutACameraTheErrorViewClosesBackToTheChat) {
    ASSERT_NO_FATAL_FAILURE(openChat(QStringLiteral("en")));
    ASSERT_NO_FATAL_FAILURE(closeErrorView(QStringLiteral("No camera found on this device."),
                                           QStringLiteral("camera_journey_error_en")));
}

TEST_F(NoCameraJourney, WithoutACameraTheErrorViewSpeaksHungarian) {
    ASSERT_NO_FATAL_FAILURE(openChat(QStringLiteral("hu")));
    ASSERT_NO_FATAL_FAILURE(
        closeErrorView(QString::fromUtf8("Nem található kamera ezen az eszközön."),
                       QStringLiteral("camera_journey_error_hu")));
}
