// Editing a chat's picture as a person does it: the gallery's Edit image
// opens the picture in the capture preview, where it is cropped and drawn on
// from the tool row, captioned and sent; the edited picture arrives in the
// chat in the background while the gallery stays open. Leaving the preview
// by its back button sends nothing.

#include "journey.h"

#include <QDateTime>
#include <QJsonArray>

namespace {

class CapturePreviewJourney : public Journey {
protected:
    // A picture Bence sent Anna a minute ago: the newest message of their chat.
    void addPicture() {
        const QJsonObject answer = server().control(
            "add-messages",
            {{"conversationId", kDirectChat},
             {"messages", QJsonArray{QJsonObject{
                              {"id", "m-edit-1"},
                              {"senderId", demo::kBenceId},
                              {"type", "image"},
                              {"media", QJsonObject{{"url", "/api/media/file/photo-1.png"},
                                                    {"mimeType", "image/png"},
                                                    {"name", "photo-1.png"},
                                                    {"width", 96},
                                                    {"height", 96}}},
                              {"createdAt", QDateTime::currentDateTimeUtc().addSecs(-60).toString(
                                                Qt::ISODateWithMs)}}}}});
        ASSERT_EQ(answer.value("messages").toArray().size(), 1);
    }

    // Until the named item stands still, no page sliding around it.
    bool settled(const QString& objectName) {
        return waitShown(objectName) && waitStill(find(objectName));
    }
    int pictureCount() { return int(findAll(QStringLiteral("imageCellPicture")).size()); }

    // Anna's chat with Bence, its one picture opened in the gallery.
    void openPictureInGallery(const QString& language) {
        ASSERT_NO_FATAL_FAILURE(addPicture());
        startApp(language);
        signIn(QString::fromLatin1(demo::kAdminEmail));
        click(QStringLiteral("railEntry_") + kDirectChat);
        ASSERT_TRUE(waitShown(QStringLiteral("composerField")));
        ASSERT_TRUE(waitFor([&] { return pictureCount() == 1; }));
        clickItem(findAll(QStringLiteral("imageCellPicture")).first());
        ASSERT_TRUE(settled(QStringLiteral("galleryEdit")));
    }

    // A stroke across the middle of the draw editor's picture.
    void drawAcross() {
        QQuickItem* canvas = find(QStringLiteral("drawEditorCanvas"));
        ASSERT_NE(canvas, nullptr);
        const QPointF middle(canvas->width() / 2, canvas->height() / 2);
        drag(canvas, middle - QPointF(40, 0), middle + QPointF(40, 10), 10);
    }
};

}  // namespace

TEST_F(CapturePreviewJourney, EditImageCropsDrawsCaptionsAndSendsTheCopyInTheBackground) {
    ASSERT_NO_FATAL_FAILURE(openPictureInGallery(QStringLiteral("en")));
    click(QStringLiteral("galleryEdit"));
    ASSERT_TRUE(waitShown(QStringLiteral("capturePreviewScreen")));
    ASSERT_TRUE(waitForText(QStringLiteral("Add Message"), QStringLiteral("previewAddMessage")));

    // Crop from the tool row: the editor opens on the picture and applies.
    click(QStringLiteral("previewCrop"));
    ASSERT_TRUE(waitShown(QStringLiteral("imageCropEditorScreen")));
    click(QStringLiteral("cropEditorRotate"));
    click(QStringLiteral("cropEditorApply"));
    ASSERT_TRUE(waitGone(QStringLiteral("imageCropEditorScreen")));
    ASSERT_TRUE(waitShown(QStringLiteral("previewImage")));

    // Draw from the tool row: the stroke comes back over the picture.
    click(QStringLiteral("previewDraw"));
    ASSERT_TRUE(settled(QStringLiteral("drawEditorCanvas")));
    ASSERT_NO_FATAL_FAILURE(drawAcross());
    click(QStringLiteral("drawEditorDone"));
    ASSERT_TRUE(waitGone(QStringLiteral("imageDrawEditorScreen")));
    ASSERT_TRUE(waitShown(QStringLiteral("previewStrokes")));

    click(QStringLiteral("previewCaptionRow"));
    type(QStringLiteral("Look at this"));
    // While the caption is edited the tool row with Send steps aside; the
    // check ends the editing and brings it back.
    EXPECT_TRUE(waitGone(QStringLiteral("previewSend")));
    click(QStringLiteral("previewCaptionDone"));
    ASSERT_TRUE(settled(QStringLiteral("previewSend")));
    screenshot(QStringLiteral("capture_preview_journey.png"));
    click(QStringLiteral("previewSend"));
    ASSERT_TRUE(waitForText(QStringLiteral("Edited image sent to chat")));
    // The gallery stayed open throughout.
    ASSERT_TRUE(waitShown(QStringLiteral("mediaGalleryScreen")));
    EXPECT_TRUE(waitGone(QStringLiteral("capturePreviewScreen")));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitShown(QStringLiteral("composerField")));
    ASSERT_TRUE(waitForText(QStringLiteral("Look at this")));
    // The newest bubble is the edited picture with the caption under it (the
    // first picture has scrolled up out of the list's view).
    const bool arrived = waitFor([&] {
        QQuickItem* caption = findText(QStringLiteral("Look at this"));
        if (!caption) return false;
        const qreal captionTop = caption->mapToScene(QPointF(0, 0)).y();
        for (QQuickItem* picture : findAll(QStringLiteral("imageCellPicture"))) {
            if (!picture->isVisible()) continue;
            const qreal bottom = picture->mapToScene(QPointF(0, picture->height())).y();
            if (bottom <= captionTop + 1 && captionTop - bottom < 48) return true;
        }
        return false;
    });
    screenshot(QStringLiteral("capture_preview_journey_chat.png"));
    ASSERT_TRUE(arrived);
}

TEST_F(CapturePreviewJourney, LeavingThePreviewSendsNothingInHungarian) {
    ASSERT_NO_FATAL_FAILURE(openPictureInGallery(QStringLiteral("hu")));
    EXPECT_EQ(find(QStringLiteral("galleryEdit"))->property("tooltip").toString(),
              QStringLiteral("Kép szerkesztése"));
    click(QStringLiteral("galleryEdit"));
    ASSERT_TRUE(
        waitForText(QStringLiteral("Üzenet hozzáadása"), QStringLiteral("previewAddMessage")));
    click(QStringLiteral("previewDraw"));
    ASSERT_TRUE(settled(QStringLiteral("drawEditorCanvas")));
    ASSERT_NO_FATAL_FAILURE(drawAcross());
    click(QStringLiteral("drawEditorDone"));
    ASSERT_TRUE(settled(QStringLiteral("previewStrokes")));
    screenshot(QStringLiteral("capture_preview_journey_hu.png"));
    click(QStringLiteral("previewBack"));
    ASSERT_TRUE(waitGone(QStringLiteral("capturePreviewScreen")));
    ASSERT_TRUE(waitShown(QStringLiteral("mediaGalleryScreen")));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitShown(QStringLiteral("composerField")));
    // Nothing was handed to the upload queue: still the one picture.
    EXPECT_EQ(pictureCount(), 1);
}
