/*
 * Drives the chat's edited-picture path both ways against the fixture's server: a picture handed
 * over as a camera result is queued and sent as an image message, and a picture already in a chat
 * is copied to a file for the editor. Sending tests gather the job's callbacks in an Outcome and
 * compare the server's image messages with a count taken beforehand. Preparing tests compare file
 * hashes, because the copy has to match its source byte for byte. Sources lie directly in annaDir
 * while the upload temp folder is its tmp subfolder, so a copy can be told from its source by its
 * place.
 */
#include "services/capture/chat_image_remix.h"
#include "await_task.h"
#include "chat_fixture.h"
#include "core/media/sent_media_local.h"
#include "core/upload/media_upload_queue.h"
#include "services/upload/media_service.h"
#include "services/upload/upload_video_prepare.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty array, which differs from the 32 bytes of a real
// SHA-256 digest.
QByteArray remixFileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class ChatImageRemixTest : public ChatFixture {
protected:
    void SetUp() override {
        ChatFixture::SetUp();
        QDir(annaDir.path()).mkpath("tmp");
        setUploadTempFolder(annaDir.filePath("tmp"));
    }
    void TearDown() override {
        ChatFixture::TearDown();
        // The temp folder is set through a free function, not through the fixture, so it is
        // cleared here to keep the next test from inheriting this test's directory.
        setUploadTempFolder({});
    }

    // The format is passed explicitly, so the bytes follow it and not the ending of the name.
    QString picture(const QString& name, const char* format) {
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(QColor(200, 80, 40));
        const QString path = annaDir.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    // The image messages of the direct chat as the server holds them, newest first.
    QList<QJsonObject> serverImages() {
        QList<QJsonObject> images;
        for (const auto& m : serverMessages())
            if (m.toObject().value("type").toString() == "image") images.append(m.toObject());
        return images;
    }

    struct Outcome {
        int completed = 0;
        QStringList errors;
    };
    // Both callbacks hold the outcome by reference, so it has to live until the job has reported.
    // Completions are counted, not flagged, so a job that reports twice shows up.
    void enqueue(ChatClient& client, const VantroCameraResult& result, Outcome& outcome) {
        enqueueEditedChatImage(
            demo::kDirectConversationId, [&outcome] { ++outcome.completed; },
            [&outcome](QString text) { outcome.errors.append(text); }, client.container, result);
    }
};

TEST_F(ChatImageRemixTest, AnEditedPictureArrivesOnceWithItsCaptionTrimmed) {
    signIn(*anna, demo::kAdminEmail);
    // The chat may already hold images, so later checks are made relative to this count.
    const int before = int(serverImages().size());
    const QString path = picture("edited.png", "PNG");
    Outcome captioned, blank;
    enqueue(*anna, {path, false, "edited.png", std::nullopt, QStringLiteral("  sunset  ")},
            captioned);
    enqueue(*anna, {path, false, "edited.png", std::nullopt, QStringLiteral("   ")}, blank);
    // Both jobs run in the background, never in the composer's bar.
    auto& queue = anna->container.read(mediaUploadQueueProvider);
    // The queue's state is read after the client's clock has moved on by the publish interval, so
    // that both jobs are in it.
    anna->clock.advance(MediaUploadQueueNotifier::kPublishMs);
    const auto jobs = queue.state();
    EXPECT_EQ(jobs.size(), 2);
    for (const auto& job : jobs) {
        EXPECT_FALSE(job.foregroundKey.has_value());
        EXPECT_EQ(job.scope, demo::kDirectConversationId);
        EXPECT_EQ(job.label, "edited.png");
    }
    // A failed job adds nothing to this sum, so the wait runs out and the collected error texts
    // are printed.
    ASSERT_TRUE(waitFor([&] { return captioned.completed + blank.completed == 2; }, 30000))
        << captioned.errors.join(", ").toStdString() << blank.errors.join(", ").toStdString();
    EXPECT_TRUE(captioned.errors.isEmpty());
    EXPECT_TRUE(blank.errors.isEmpty());

    ASSERT_TRUE(waitFor([&] { return serverImages().size() == before + 2; }));
    const QList<QJsonObject> images = serverImages();
    EXPECT_EQ(serverCopies("sunset"), 1);
    // The blank caption sends no text at all; the queue ran the jobs in order.
    EXPECT_FALSE(images.first().contains("text") &&
                 !images.first().value("text").toString().isEmpty());
    // Newest first puts the blank job, queued second, at index 0 and the captioned one at index 1.
    // Its "  sunset  " is stored without the outer spaces.
    EXPECT_EQ(images.at(1).value("text").toString(), "sunset");
    // This client shows its own new message from the edited file.
    const QString url = images.at(1).value("media").toObject().value("url").toString();
    ASSERT_FALSE(url.isEmpty());
    EXPECT_EQ(SentMediaLocalRegistry::instance().lookup(url), path);
}

// A chat that does not take the message (here: no one signed in on this
// client, though its requests carry a valid token) fails the job instead of
// reporting it sent.
TEST_F(ChatImageRemixTest, ASendTheChatRefusesFailsTheJob) {
    QTemporaryDir strangerDir;
    ChatClient stranger(strangerDir.path(), server().baseUrl());
    stranger.api().configure(tokenOf(demo::kAdminEmail), std::nullopt);
    const int before = int(serverImages().size());
    Outcome outcome;
    enqueue(stranger, {picture("refused.png", "PNG"), false, "refused.png", std::nullopt, {}},
            outcome);
    // Either callback ends the wait, so a wrongly reported success fails on the next check instead
    // of after 30 seconds.
    ASSERT_TRUE(waitFor([&] { return outcome.completed > 0 || !outcome.errors.isEmpty(); }, 30000));
    EXPECT_EQ(outcome.completed, 0);
    ASSERT_EQ(outcome.errors.size(), 1);
    EXPECT_FALSE(outcome.errors.first().isEmpty());
    EXPECT_EQ(serverImages().size(), before);
}

TEST_F(ChatImageRemixTest, TheEditorGetsAPrivateCopyOfTheRightFile) {
    signIn(*anna, demo::kAdminEmail);
    // The sender's own WebP file of a picture wins over everything else.
    const QString webp = picture("sent.webp", "WEBP");
    GalleryMediaItem sent;
    sent.messageId = "m-remix-1";
    sent.media.url = "/uploads/remix-sent.webp";
    // Nothing is uploaded under this URL in this test, so the registered file has to supply the
    // bytes.
    SentMediaLocalRegistry::instance().registerFile(sent.media.url, webp);
    const QString sentCopy = awaitTask(prepareGalleryImageForEdit(anna->container, sent));
    EXPECT_TRUE(QFileInfo(sentCopy).fileName().startsWith("chat_edit_"));
    EXPECT_TRUE(sentCopy.endsWith(".webp"));
    EXPECT_EQ(remixFileHash(sentCopy), remixFileHash(webp));

    // A local file of the item, then a file of the server's through the cache.
    GalleryMediaItem local;
    // The URL has no ending and no registered file, so the .png expected below has to come from
    // the local file.
    local.media.url = "/uploads/remix-local-missing";
    local.localPath = picture("local.png", "PNG");
    const QString localCopy = awaitTask(prepareGalleryImageForEdit(anna->container, local));
    EXPECT_TRUE(localCopy.endsWith(".png"));
    EXPECT_EQ(remixFileHash(localCopy), remixFileHash(*local.localPath));

    const QString jpeg = picture("server.jpg", "JPEG");
    MediaService media(anna->api());
    const MediaInfo uploaded = awaitTask(media.uploadFile(jpeg));
    GalleryMediaItem remote;
    remote.media = uploaded;
    const QString remoteCopy = awaitTask(prepareGalleryImageForEdit(anna->container, remote));
    // Equal hashes mean that neither the upload nor the way back through the cache re-encoded the
    // picture.
    EXPECT_EQ(remixFileHash(remoteCopy), remixFileHash(jpeg));
    EXPECT_TRUE(remoteCopy.endsWith(".jpg"));
    for (const QString& copy : {sentCopy, localCopy, remoteCopy}) {
        EXPECT_EQ(QFileInfo(copy).absolutePath(), QDir(annaDir.filePath("tmp")).absolutePath());
        EXPECT_NE(copy, webp);
    }
    // The editor's copy is its own: changing it leaves the source alone.
    QFile::remove(localCopy);
    EXPECT_TRUE(QFileInfo::exists(*local.localPath));
}

TEST_F(ChatImageRemixTest, APictureThatCannotBeHadReachesTheCaller) {
    signIn(*anna, demo::kAdminEmail);
    GalleryMediaItem missing;
    missing.media.url = "/uploads/remix-never-uploaded.png";
    awaitFailure<std::exception>(prepareGalleryImageForEdit(anna->container, missing));
    // A failed fetch must not leave a partial copy behind in the temp folder.
    EXPECT_TRUE(QDir(annaDir.filePath("tmp")).entryList({"chat_edit_*"}, QDir::Files).isEmpty());
}

}  // namespace
