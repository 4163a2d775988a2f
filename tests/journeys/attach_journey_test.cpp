// Sending what is not typed, as a person does it in the chat: a document by
// the composer's File action (its upload shows in the chat's badge), a picture
// pasted with Ctrl+V through the preview, a document dropped on the chat, and
// the current location from the attach panel. The File action and the pasted
// picture are walked in English and Hungarian.

#include "fake_location.h"
#include "journey.h"
#include "picked_file.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QMimeData>
#include <QTemporaryDir>

namespace {

class AttachJourney : public Journey {
protected:
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    void openChat(const QString& language) {
        startApp(language);
        signIn(QString::fromLatin1(demo::kAdminEmail));
        click(QStringLiteral("railEntry_") + kDirectChat);
        ASSERT_TRUE(waitShown(QStringLiteral("composerField")));
    }
    // The messages of the chat as Bence's client reads them from the server.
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
    bool benceGot(const QString& type, const QString& name) {
        for (const QJsonValue& value : bencesMessages()) {
            const QJsonObject m = value.toObject();
            if (m.value("type").toString() == type &&
                (name.isEmpty() || m.value("media").toObject().value("name").toString() == name))
                return true;
        }
        return false;
    }
    // A drag from the desktop's file manager, let go over the chat.
    void dropFiles(const QStringList& paths) {
        QQuickItem* area = find(QStringLiteral("chatMessageArea"));
        ASSERT_NE(area, nullptr);
        const QPoint at =
            area->mapToScene(QPointF(area->width() / 2, area->height() / 2)).toPoint();
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
        mime.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window(), &move);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window(), &drop);
        settle();
    }

    // The File action of the attach panel, the desktop's dialog answering
    // with `fileName`: the upload shows in the chat's badge while the composer
    // stays free, then the message shows under the file's own name.
    void sendFileFromTheAttachPanel(const QString& language, const QString& fileAction,
                                    const QString& fileName) {
        ASSERT_NO_FATAL_FAILURE(openChat(language));
        container().overrideWith(mediaDialogsProvider,
                                 std::unique_ptr<MediaDialogs>(
                                     new PickedFileDialog(writeFile(fileName, "%PDF-1.4 list"))));
        // The upload takes a moment, so its badge can be seen.
        server().control("delay-next", QJsonObject{{"path", "/api/media/upload"}, {"ms", 2500}});
        click(QStringLiteral("attachButton"));
        ASSERT_TRUE(waitShown(QStringLiteral("attachAction1")));
        ASSERT_TRUE(waitForText(fileAction));
        ASSERT_TRUE(waitStill(find(QStringLiteral("attachAction1"))));
        screenshot(QStringLiteral("attach_panel_") + language);
        click(QStringLiteral("attachAction1"));
        ASSERT_TRUE(waitShown(QStringLiteral("badgeBox")));
        // The composer is free while the file uploads.
        click(QStringLiteral("composerField"));
        type(QStringLiteral("on its way"));
        ASSERT_TRUE(waitForText(QStringLiteral("on its way"), QStringLiteral("composerField")));
        screenshot(QStringLiteral("attach_upload_badge_") + language);
        ASSERT_TRUE(waitForText(fileName));
        ASSERT_TRUE(waitGone(QStringLiteral("badgeBox")));
        EXPECT_TRUE(benceGot(QStringLiteral("file"), fileName));
        screenshot(QStringLiteral("attach_file_message_") + language);
    }
    // A picture on the clipboard, pasted with Ctrl+V: the preview takes a
    // caption and sends; the chat shows the picture itself under the caption.
    void pastePictureWithCaption(const QString& language, const QString& caption) {
        ASSERT_NO_FATAL_FAILURE(openChat(language));
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(QColor(0xFF, 0x98, 0x00));
        QGuiApplication::clipboard()->setImage(picture);
        click(QStringLiteral("composerField"));
        press(Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(waitShown(QStringLiteral("capturePreviewScreen")));
        ASSERT_TRUE(waitShown(QStringLiteral("previewImage")));
        click(QStringLiteral("previewCaptionRow"));
        type(caption);
        click(QStringLiteral("previewCaptionDone"));
        ASSERT_TRUE(waitShown(QStringLiteral("previewSend")));
        ASSERT_TRUE(waitStill(find(QStringLiteral("previewSend"))));
        click(QStringLiteral("previewSend"));
        ASSERT_TRUE(waitGone(QStringLiteral("capturePreviewScreen")));
        ASSERT_TRUE(waitForText(caption));
        ASSERT_TRUE(waitFor([&] { return benceGot(QStringLiteral("image"), {}); }));
        ASSERT_TRUE(waitShown(QStringLiteral("imageCellPicture")));
        // The bubble shows the picture, not its loading placeholder.
        ASSERT_TRUE(waitFor([&] {
            QQuickItem* cell = find(QStringLiteral("imageCellPicture"));
            return cell && cell->property("status").toInt() == 2 /* Ready */;
        }));
        ASSERT_TRUE(waitStill(find(QStringLiteral("imageCellPicture"))));
        screenshot(QStringLiteral("attach_photo_caption_") + language);
    }

    QTemporaryDir files;
};

}  // namespace

TEST_F(AttachJourney, AFileFromTheAttachPanelUploadsUnderTheBadgeAndShowsInTheChat) {
    sendFileFromTheAttachPanel(QStringLiteral("en"), QStringLiteral("File"),
                               QStringLiteral("packing list.pdf"));
}

TEST_F(AttachJourney, AFileFromTheAttachPanelShowsUnderItsNameInHungarian) {
    sendFileFromTheAttachPanel(QStringLiteral("hu"), QString::fromUtf8("Fájl"),
                               QString::fromUtf8("bevásárlólista.pdf"));
}

TEST_F(AttachJourney, APastedPictureGoesThroughThePreviewWithItsCaption) {
    pastePictureWithCaption(QStringLiteral("en"), QStringLiteral("Sunset colours"));
}

TEST_F(AttachJourney, APastedPictureGoesThroughThePreviewWithItsCaptionInHungarian) {
    pastePictureWithCaption(QStringLiteral("hu"), QString::fromUtf8("Naplemente színei"));
}

TEST_F(AttachJourney, ADocumentDroppedOnTheChatIsSentInHungarian) {
    ASSERT_NO_FATAL_FAILURE(openChat(QStringLiteral("hu")));
    const QString path = writeFile(QStringLiteral("számla.txt"), "300 Ft");
    server().control("delay-next", QJsonObject{{"path", "/api/media/upload"}, {"ms", 2500}});
    ASSERT_NO_FATAL_FAILURE(dropFiles({path}));
    ASSERT_TRUE(waitShown(QStringLiteral("badgeBox")));
    ASSERT_TRUE(waitStill(find(QStringLiteral("badgeBox"))));
    screenshot(QStringLiteral("attach_drop_badge_hu"));
    ASSERT_TRUE(waitForText(QStringLiteral("számla.txt")));
    EXPECT_TRUE(benceGot(QStringLiteral("file"), QStringLiteral("számla.txt")));
    screenshot(QStringLiteral("attach_drop_file_message_hu"));
    click(QStringLiteral("attachButton"));
    ASSERT_TRUE(waitShown(QStringLiteral("attachAction1")));
    ASSERT_TRUE(waitForText(QStringLiteral("Fájl")));
    ASSERT_TRUE(waitStill(find(QStringLiteral("attachAction1"))));
    screenshot(QStringLiteral("attach_drop_panel_hu"));
}

TEST_F(AttachJourney, TheLocationActionSendsWhereTheUserIs) {
    ASSERT_NO_FATAL_FAILURE(openChat(QStringLiteral("en")));
    FakeLocationProvider& location = useFakeLocation(container());
    location.fix = GeoFix{47.4979, 19.0402, 12, QDateTime::currentDateTimeUtc()};
    click(QStringLiteral("attachButton"));
    ASSERT_TRUE(waitShown(QStringLiteral("attachAction2")));
    ASSERT_TRUE(waitForText(QStringLiteral("Location")));
    ASSERT_TRUE(waitStill(find(QStringLiteral("attachAction2"))));
    click(QStringLiteral("attachAction2"));
    // The chat offers the place now or a live share.
    click(QStringLiteral("choice_current"));
    ASSERT_TRUE(waitShown(QStringLiteral("locationCaption")));
    ASSERT_TRUE(waitFor([&] { return benceGot(QStringLiteral("location"), {}); }));
    screenshot(QStringLiteral("attach_location_en"));
    // Refused: the toast says so and nothing more is sent.
    location.permission = LocationPermission::permanentlyDenied;
    ASSERT_TRUE(waitGone(QStringLiteral("attachAction2")));
    click(QStringLiteral("attachButton"));
    ASSERT_TRUE(waitShown(QStringLiteral("attachAction2")));
    ASSERT_TRUE(waitStill(find(QStringLiteral("attachAction2"))));
    click(QStringLiteral("attachAction2"));
    click(QStringLiteral("choice_current"));
    ASSERT_TRUE(waitForText(QStringLiteral("Location permission denied")));
}
