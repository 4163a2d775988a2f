// What reaches a chat from the composer without being typed, against the dev
// server: a file from the dialog, a photo and a video through the preview,
// dropped files, a pasted picture, and the current location. Uploads go
// through the app's queue; the composer is free as soon as a job is queued.
#include "composer_fixture.h"
#include "core/net/network_link.h"
#include "core/prefs/chat_prefs.h"
#include "core/shell/app_navigator.h"
#include "core/upload/media_upload_queue.h"
#include "fake_location.h"
#include "screens/capture/media_capture_preview_screen.h"
#include "services/media/media_dialogs.h"
#include "services/upload/upload_video_prepare.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QScopeGuard>

namespace {

// The file dialog of these tests: hands in the next path (or cancels) and
// keeps what it was asked.
class ScriptedOpenDialog : public MediaDialogs {
public:
    // Saving and choosing a folder answer like a cancelled dialog and leave no trace in titles or
    // asked; the tests' checks rest on openFile alone.
    QCoro::Task<std::optional<QString>> saveFile(QString, QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> chooseFolder(QString) override { co_return std::nullopt; }
    // Notes the question first, then answers at once without waiting. The answer is not used up:
    // the same path comes back on each later call until a test changes next.
    QCoro::Task<std::optional<QString>> openFile(QString title, QStringList extensions) override {
        titles.append(title);
        asked.append(extensions);
        co_return next;
    }
    // No value stands for a cancelled dialog, which is also the state a test starts in.
    std::optional<QString> next;
    QStringList titles;
    // Filled together with titles, so entry 0 here belongs to title 0.
    QList<QStringList> asked;
};

class ComposerAttachTest : public ComposerTest {
protected:
    // The base goes first because it creates anna, whose container takes the scripted dialog. The
    // container owns that dialog from then on; the pointer kept here is borrowed, and the cast
    // holds because the object was made as a ScriptedOpenDialog one line further down.
    void SetUp() override {
        ComposerTest::SetUp();
        dialog = &static_cast<ScriptedOpenDialog&>(anna->container.overrideWith(
            mediaDialogsProvider, std::unique_ptr<MediaDialogs>(new ScriptedOpenDialog)));
        // Puts the uploads' temporary files inside this test's own directory, so they vanish
        // together with it.
        setUploadTempFolder(files.filePath(QStringLiteral("upload-temp")));
    }
    // The folder setting is not part of any client and outlives the test, so it is taken back
    // before the directory it points into is deleted.
    void TearDown() override {
        setUploadTempFolder({});
        ComposerTest::TearDown();
    }

    // A file under a folder whose name must never reach the chat.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        // mkpath also succeeds when the folder is already there, so a test can write several
        // files.
        QDir(files.path()).mkpath(QStringLiteral("Family Papers"));
        const QString path = files.filePath(QStringLiteral("Family Papers/") + name);
        QFile file(path);
        // EXPECT rather than ASSERT: an ASSERT needs a function that returns void, and this one
        // returns the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The QFile closes and flushes as it leaves scope, so the bytes are on disk before the
        // caller uses the path.
        return path;
    }
    // Goes through writeFile with no bytes to get the folder and the path, then saves over the
    // empty file. The format is given outright, so the spelling of the extension, such as .JPEG,
    // has no say in how the picture is encoded.
    QString writePhoto(const QString& name) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor(0x33, 0x99, 0xcc));
        const QString path = writeFile(name, {});
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    }
    // Makes a real two second clip of 320 by 180, so the size a client reports can be checked
    // against known numbers. It needs an ffmpeg that can be started by name on the machine running
    // the tests.
    QString writeClip(const QString& name) {
        const QString path = writeFile(name, {});
        QProcess ffmpeg;
        // An empty standard input keeps ffmpeg from waiting for keys or reading those of the
        // terminal.
        ffmpeg.setStandardInputFile(QProcess::nullDevice());
        // The -y is needed because writeFile has already created an empty file at this path and
        // ffmpeg would otherwise not overwrite it. The file: prefix makes ffmpeg take the rest as
        // a plain path, whatever characters it holds.
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                      "testsrc=size=320x180:rate=10", "-t", "2", "-c:v", "mpeg4", "file:" + path});
        // Waits up to a minute; the exit code is looked at only once the process has ended.
        EXPECT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
        return path;
    }

    AppNavigator& navigator() { return anna->container.read(appNavigatorProvider); }
    // Reads the navigator from the container itself because navigator() is not const. Only the top
    // page counts: a preview covered by another page is reported as not open.
    bool previewOpen() const {
        auto& nav = anna->container.read(appNavigatorProvider);
        return nav.top().page.kind == QStringLiteral("MediaCapturePreviewScreen");
    }
    // Finds the preview's input by its type, not by the name of the argument. When the top page
    // has no such argument the result is an empty string, so a comparison with a real path simply
    // fails.
    QString previewPath() {
        const QVariantMap& args = navigator().top().page.args;
        for (const QVariant& value : args)
            if (value.metaType() == QMetaType::fromType<MediaCapturePreviewInput>())
                return value.value<MediaCapturePreviewInput>().path;
        return {};
    }
    // The preview's Send, with what the user chose there.
    void sendFromPreview(VantroCameraResult result) {
        // The wait matters, since pop takes whatever page is on top and would otherwise close
        // another one. A failed ASSERT leaves this helper only; the test that called it goes on.
        ASSERT_TRUE(waitFor([&] { return previewOpen(); }));
        // The result travels back through the navigator to the code that opened the preview, in
        // the same way as from the screen itself.
        navigator().pop(QVariant::fromValue(result));
        settle();
    }
    // Looks in Bence's list, so a hit means that the message went through the server and reached
    // another client. The name must match exactly, including upper and lower case. Needs
    // startBence first, because benceChat is empty until then.
    std::optional<Message> benceMedia(const QString& type, const QString& name) const {
        for (const Message& m : benceChat->state().messages)
            if (m.type == type && m.media && m.media->name == name && !m.pending) return m;
        return std::nullopt;
    }
    // Leaves out what Anna's client has only put in for itself: a message counts once it is no
    // longer pending and has a permanent id. The first one of the type is returned, so a test that
    // sends two of a kind can't tell them apart here.
    std::optional<Message> annaMessageOfType(const QString& type) const {
        for (const Message& m : chat->state().messages)
            if (m.type == type && !m.pending && !m.hasTemporaryId()) return m;
        return std::nullopt;
    }
    // Returned by value: a snapshot that doesn't change while the queue works on, so read it again
    // for each check.
    QList<MediaUploadJobState> jobs() {
        return anna->container.read(mediaUploadQueueProvider).state();
    }

    // Created with the test object and deleted with it, which is after TearDown; no two tests
    // share files.
    QTemporaryDir files;
    // Valid from SetUp until anna is destroyed in the base TearDown.
    ScriptedOpenDialog* dialog = nullptr;
};

}  // namespace

TEST_F(ComposerAttachTest,
       AFileFromTheDialogArrivesAsAFileUnderItsOwnNameAndTheComposerIsFreeAtOnce) {
    signIn();
    startBence();
    openComposer();
    // The file lies under "Family Papers", so the label and the arrived name below also show that
    // the folder part was cut off.
    dialog->next = writeFile(QStringLiteral("Notes 2026.PDF"), "%PDF-1.4 shopping");
    composer->attachButton();
    settle();
    ASSERT_EQ(composer->panel(), ComposerModel::Panel::Attach);
    // Action 1 is the file dialog; action 2, used further down, is the current location.
    composer->attachAction(1);
    settle();
    EXPECT_EQ(composer->panel(), ComposerModel::Panel::None);
    EXPECT_EQ(dialog->titles, QStringList{QStringLiteral("Choose a file")});
    // An empty list of extensions means that no filter was asked for. value(0) would give the same
    // for a dialog that never opened, which is why the title is checked first.
    EXPECT_EQ(dialog->asked.value(0), QStringList());
    // Queued, not sent yet: the field takes text at once.
    ASSERT_TRUE(waitFor([&] { return !jobs().isEmpty(); }));
    // first() needs a list that isn't empty; the ASSERT above ends the test before it can get here
    // without a job.
    EXPECT_EQ(jobs().first().label, QStringLiteral("Notes 2026.PDF"));
    EXPECT_EQ(jobs().first().kind, MediaUploadKind::file);
    EXPECT_EQ(jobs().first().scope, QString(demo::kDirectConversationId));
    // No focusField before typing, so this also shows that the field has the focus after the panel
    // and the dialog are gone.
    type(QStringLiteral("ok"));
    EXPECT_EQ(fieldText(), QStringLiteral("ok"));
    ASSERT_TRUE(waitFor([&] { return benceMedia("file", "Notes 2026.PDF").has_value(); }));
    const Message arrived = *benceMedia("file", "Notes 2026.PDF");
    // Without a caption the text is absent, not an empty string.
    EXPECT_FALSE(arrived.text.has_value());
    EXPECT_FALSE(arrived.replyTo.has_value());
    // A cancelled dialog sends nothing and opens nothing.
    dialog->next.reset();
    composer->attachAction(1);
    // There is no event to wait for when nothing should happen, so the test gives a wrong preview
    // some time to show up.
    settle(100);
    EXPECT_FALSE(previewOpen());
}

TEST_F(ComposerAttachTest, AReplyQueuedBeforeTheUserMovedOnStillArrivesAsAReply) {
    signIn();
    openComposer();
    // The id is the server's, so it can be compared with the replyTo of the arrived message.
    const QString original = ownMessage(QStringLiteral("the lease?"));
    composer->startReply(original);
    settle();
    // The reply target and the conversation have to be taken at this moment, because both are
    // changed on the composer right after the call.
    composer->sendMediaFile(writeFile(QStringLiteral("lease.txt"), "signed"),
                            QStringLiteral("file"), QStringLiteral("lease.txt"));
    // The user leaves the reply and goes to another chat before the upload ends.
    composer->cancelReply();
    // Only the composer moves to the group. The chat handle still shows the direct conversation,
    // so finding the file there proves that the job kept its own conversation.
    composer->setConversationId(demo::kGroupConversationId);
    ASSERT_TRUE(waitFor([&] {
        const auto sent = annaMessageOfType(QStringLiteral("file"));
        return sent && sent->replyTo && sent->replyTo->messageId == original;
    }));
}

TEST_F(ComposerAttachTest, APhotoAndAVideoFromThePreviewArriveWithCaptionLengthAndSize) {
    signIn();
    startBence();
    openComposer();
    // The image button in its gallery mode offers pictures and the videos
    // the preview can tell by name.
    const QString clip = writeClip(QStringLiteral("walk.mp4"));
    dialog->next = clip;
    composer->imageButtonTapped();
    ASSERT_TRUE(waitFor([&] { return previewOpen(); }));
    EXPECT_EQ(dialog->titles.value(0), QStringLiteral("Choose a photo or video"));
    // mp4 is offered and webm is not: the dialog must not hand in a video that the preview
    // wouldn't recognise by its name.
    EXPECT_TRUE(dialog->asked.value(0).contains(QStringLiteral("mp4")));
    EXPECT_FALSE(dialog->asked.value(0).contains(QStringLiteral("webm")));
    EXPECT_EQ(previewPath(), clip);
    // The clip lasts two seconds but the result says 1500 ms, so the check below can tell the
    // length chosen in the preview from that of the file. The spaces around the caption must be
    // gone on arrival.
    VantroCameraResult video{
        clip,        true, QStringLiteral("walk.mp4"), 1500, QStringLiteral("  evening walk "),
        std::nullopt};
    sendFromPreview(video);
    // The photo comes by the File action.
    const QString photo = writePhoto(QStringLiteral("cat.jpg"));
    dialog->next = photo;
    composer->attachAction(1);
    sendFromPreview(VantroCameraResult{photo, false, QStringLiteral("cat.jpg"), std::nullopt,
                                       QStringLiteral("   "), std::nullopt});
    ASSERT_TRUE(waitFor([&] { return benceMedia("video", "walk.mp4").has_value(); }, 30000));
    const Message walk = *benceMedia("video", "walk.mp4");
    EXPECT_EQ(walk.text, QStringLiteral("evening walk"));
    // The trimmed length replaces the server's; the size is the probe's.
    EXPECT_EQ(walk.media->durationMs, 1500);
    // 320 by 180 is the frame size that writeClip asks ffmpeg for.
    EXPECT_EQ(walk.media->width, 320);
    EXPECT_EQ(walk.media->height, 180);
    ASSERT_TRUE(waitFor([&] { return benceMedia("image", "cat.jpg").has_value(); }, 30000));
    // A caption of spaces adds no text.
    EXPECT_FALSE(benceMedia("image", "cat.jpg")->text.has_value());
}

TEST_F(ComposerAttachTest, TheCameraModesOfferPicturesOnlyAndALeftPreviewSendsNothing) {
    // The mode is read from the preference once, when the client starts.
    setPreloadedComposerImageButtonMode(ComposerImageButtonMode::deviceCameraApp);
    // The mode is shared by the tests of this process. The guard puts the gallery mode back even
    // when an ASSERT returns early, and the gallery test relies on finding it.
    const auto restore = qScopeGuard(
        [] { setPreloadedComposerImageButtonMode(ComposerImageButtonMode::recentGallery); });
    signIn();
    openComposer();
    EXPECT_EQ(composer->imageButtonIcon(), QStringLiteral("photo_camera"));
    const QString photo = writePhoto(QStringLiteral("door.jpg"));
    dialog->next = photo;
    composer->imageButtonTapped();
    ASSERT_TRUE(waitFor([&] { return previewOpen(); }));
    EXPECT_EQ(dialog->titles.value(0), QStringLiteral("Choose a photo"));
    EXPECT_FALSE(dialog->asked.value(0).contains(QStringLiteral("mp4")));
    // Popping without a result is how leaving the preview looks to its opener.
    navigator().pop();
    settle(100);
    EXPECT_TRUE(jobs().isEmpty());
}

TEST_F(ComposerAttachTest, TheInAppCameraModeOpensTheCameraAndAClosedCameraSendsNothing) {
    setPreloadedComposerImageButtonMode(ComposerImageButtonMode::inAppCamera);
    const auto restore = qScopeGuard(
        [] { setPreloadedComposerImageButtonMode(ComposerImageButtonMode::recentGallery); });
    signIn();
    openComposer();
    // Both camera modes show this icon, so the icon alone doesn't tell them apart; the page opened
    // by the tap does.
    EXPECT_EQ(composer->imageButtonIcon(), QStringLiteral("photo_camera"));
    composer->imageButtonTapped();
    ASSERT_TRUE(waitFor(
        [&] { return navigator().top().page.kind == QStringLiteral("VantroCameraScreen"); }));
    EXPECT_TRUE(dialog->titles.isEmpty()) << "no file dialog";
    navigator().pop();
    settle(100);
    EXPECT_TRUE(jobs().isEmpty());
}

TEST_F(ComposerAttachTest, DroppedFilesOpenThePreviewInTurnAndADocumentGoesStraightToTheQueue) {
    signIn();
    startBence();
    openComposer();
    // Plain text with a video's name: what opens the preview is the extension, in capitals too,
    // and not the content. The file is never sent, so it needn't be playable.
    const QString clip = writeFile(QStringLiteral("clip.MKV"), "not really a video");
    const QString photo = writePhoto(QStringLiteral("photo.JPEG"));
    const QString notes = writeFile(QStringLiteral("notes.pdf"), "%PDF-1.4 notes");
    composer->handleDesktopFileDrop({clip, photo, notes});
    // The path is part of the condition because the two previews are the same kind of page.
    ASSERT_TRUE(waitFor([&] { return previewOpen() && previewPath() == clip; }));
    // The document was dropped together with the other two, yet nothing is queued while a preview
    // is waiting for its answer; the same check follows for the second preview.
    EXPECT_TRUE(jobs().isEmpty());
    navigator().pop();  // the video is left
    ASSERT_TRUE(waitFor([&] { return previewOpen() && previewPath() == photo; }));
    EXPECT_TRUE(jobs().isEmpty());
    sendFromPreview(VantroCameraResult{photo, false, QStringLiteral("photo.JPEG"), std::nullopt,
                                       QStringLiteral("from the drop"), std::nullopt});
    ASSERT_TRUE(waitFor([&] { return benceMedia("file", "notes.pdf").has_value(); }));
    ASSERT_TRUE(waitFor([&] { return benceMedia("image", "photo.JPEG").has_value(); }));
    EXPECT_EQ(benceMedia("image", "photo.JPEG")->text, QStringLiteral("from the drop"));
    // Checked last, after the other two files have arrived, so a video sent by mistake would have
    // had time to show.
    EXPECT_FALSE(benceMedia("video", "clip.MKV").has_value());
}

TEST_F(ComposerAttachTest, NothingIsTakenWhileSendingIsImpossible) {
    signIn();
    openComposer();
    anna->container.read(airplaneModeProvider).set(true);
    settle();
    const QString notes = writeFile(QStringLiteral("notes.pdf"), "%PDF-1.4 notes");
    // With a real file ready, a dialog opened by mistake would hand it in and show up in titles
    // and in the queue.
    dialog->next = notes;
    composer->handleDesktopFileDrop({notes});
    composer->attachAction(1);
    composer->imageButtonTapped();
    // Pasted text is refused as well as files, hence the empty field below.
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    key(Qt::Key_V, Qt::ControlModifier);
    settle(100);
    EXPECT_TRUE(dialog->titles.isEmpty());
    EXPECT_TRUE(jobs().isEmpty());
    EXPECT_FALSE(previewOpen());
    EXPECT_EQ(fieldText(), QString());
    // The EXPECTs above don't stop the test, so this line is reached even when one of them fails.
    anna->container.read(airplaneModeProvider).set(false);
}

TEST_F(ComposerAttachTest, APastedPictureOpensThePreviewAndPastedTextLandsAtTheCaret) {
    signIn();
    openComposer();
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(image);
    key(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(waitFor([&] { return previewOpen(); }));
    // A picture from the clipboard has no file of its own, so the preview gets one written for it,
    // known by this part of its name.
    EXPECT_TRUE(previewPath().contains(QStringLiteral("clipboard_paste_")));
    EXPECT_EQ(fieldText(), QString());
    navigator().pop();
    settle();
    // A copied file with a picture's name goes the same way.
    const QString photo = writePhoto(QStringLiteral("copied.jpg"));
    // The clipboard takes ownership in setMimeData, so there is no delete here.
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(photo)});
    QGuiApplication::clipboard()->setMimeData(mime);
    key(Qt::Key_Insert, Qt::ShiftModifier);
    // The preview must get the copied file's own path, not a clipboard_paste_ copy.
    ASSERT_TRUE(waitFor([&] { return previewOpen() && previewPath() == photo; }));
    navigator().pop();
    settle();
    // Text replaces the selection, the caret after it; Insert alone pastes nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("XY"));
    // Selects "bc". The paste gives "a" + "XY" + "d", and the caret stands at 1 + 2 = 3.
    setField(QStringLiteral("abcd"), 1, 3);
    key(Qt::Key_Insert);
    EXPECT_EQ(fieldText(), QStringLiteral("abcd"));
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(fieldText(), QStringLiteral("aXYd"));
    EXPECT_EQ(caret(), 3);
}

TEST_F(ComposerAttachTest, AFailedUploadShowsTheSendFailureAndAnUnreadableFileFailsItsJobAlone) {
    signIn();
    startBence();
    openComposer();
    // Arms one refusal for the upload path. It is meant for refused.txt, which therefore has to be
    // queued first.
    server->control("fail-next", QJsonObject{{"path", "/api/media/upload"}, {"status", 400}});
    composer->sendMediaFile(writeFile(QStringLiteral("refused.txt"), "no"), QStringLiteral("file"),
                            QStringLiteral("refused.txt"));
    // This file is never written, so the job fails when it comes to read it, without any help from
    // the server.
    composer->sendMediaFile(files.filePath(QStringLiteral("gone.txt")), QStringLiteral("file"),
                            QStringLiteral("gone.txt"));
    composer->sendMediaFile(writeFile(QStringLiteral("kept.txt"), "yes"), QStringLiteral("file"),
                            QStringLiteral("kept.txt"));
    // kept.txt is last in the queue, so its arrival shows that the two failures before it didn't
    // hold it up.
    ASSERT_TRUE(waitFor([&] { return benceMedia("file", "kept.txt").has_value(); }));
    EXPECT_FALSE(benceMedia("file", "refused.txt").has_value());
    EXPECT_FALSE(benceMedia("file", "gone.txt").has_value());
    ASSERT_TRUE(waitFor([&] { return toast().isVisible(); }));
    EXPECT_EQ(toast().kind(), AppToast::Error);
    int failed = 0;
    for (const MediaUploadJobState& job : jobs())
        if (job.phase == MediaUploadPhase::failed) ++failed;
    // Failed jobs stay in the list: refused.txt and gone.txt, but not kept.txt.
    EXPECT_EQ(failed, 2);
}

TEST_F(ComposerAttachTest, TheCurrentLocationGoesOutWithTheFixFieldsAndARefusalSendsNothing) {
    signIn();
    startBence();
    openComposer();
    FakeLocationProvider& location = useFakeLocation(anna->container);
    // The zeros are there to see which of them are sent: an altitude of 0 is a real value, while a
    // speed or heading of 0 is left out. The time has an offset of one hour, so 15:04:05+01:00
    // must be stored as 14:04:05 UTC.
    GeoFix fix{47.5, 19.04, 0, QDateTime::fromString("2026-12-17T15:04:05+01:00", Qt::ISODate)};
    fix.altitudeM = 0;
    fix.speedMps = 0;
    fix.headingDeg = 0;
    location.fix = fix;
    const QString original = ownMessage(QStringLiteral("where are you?"));
    composer->startReply(original);
    settle();
    composer->attachAction(2);
    ASSERT_TRUE(waitFor([&] { return annaMessageOfType(QStringLiteral("location")).has_value(); }));
    // An ASSERT because first() below needs an entry.
    ASSERT_EQ(location.positionRequests.size(), 1);
    EXPECT_EQ(location.positionRequests.first().first, LocationAccuracy::high);
    EXPECT_EQ(location.permissionRequests, 0);
    // Reads the raw JSON from the server with Bence's token instead of a client's Message, since
    // only there can a missing field be told from one that is zero.
    const QJsonArray stored =
        server
            ->request(
                "GET",
                QStringLiteral("/api/conversations/%1/messages").arg(demo::kDirectConversationId),
                {}, server->signIn(demo::kBenceEmail).object().value("accessToken").toString())
            .object()
            .value("messages")
            .toArray();
    QJsonObject sent;
    for (const QJsonValue& m : stored)
        if (m.toObject().value("type").toString() == QStringLiteral("location"))
            sent = m.toObject();
    const QJsonObject place = sent.value("location").toObject();
    EXPECT_EQ(place.value("lat").toDouble(), 47.5);
    EXPECT_EQ(place.value("lng").toDouble(), 19.04);
    EXPECT_EQ(place.value("label").toString(), QStringLiteral("My location"));
    // The default of -1 makes a missing altitude fail; without it a missing one would read as 0
    // and pass.
    EXPECT_EQ(place.value("altitude").toDouble(-1), 0.0);
    EXPECT_FALSE(place.contains("accuracy"));
    EXPECT_FALSE(place.contains("speed"));
    EXPECT_FALSE(place.contains("heading"));
    EXPECT_EQ(place.value("capturedAt").toString(), QStringLiteral("2026-12-17T14:04:05.000Z"));
    EXPECT_TRUE(annaMessageOfType(QStringLiteral("location"))->replyTo.has_value());
    EXPECT_FALSE(composer->replying());
    EXPECT_FALSE(toast().isVisible() && toast().kind() == AppToast::Info);

    // Refused when asked: the toast, no request for a fix, nothing sent.
    location.permission = LocationPermission::denied;
    // The permission is denied before the question and denied for good in the answer, so the user
    // is asked once and the attempt ends there.
    location.answerWhenAsked = LocationPermission::permanentlyDenied;
    composer->attachAction(2);
    ASSERT_TRUE(waitFor([&] { return toast().isVisible(); }));
    EXPECT_EQ(toast().text(), QStringLiteral("Location permission denied"));
    EXPECT_EQ(location.permissionRequests, 1);
    // Both counters run on from the first half: the one position request is the one that succeeded
    // there, while the permission request is new.
    EXPECT_EQ(location.positionRequests.size(), 1);
}

TEST_F(ComposerAttachTest, NoFixInTimeSaysSoInEnglishEvenInHungarian) {
    signIn(QStringLiteral("hu"));
    openComposer();
    FakeLocationProvider& location = useFakeLocation(anna->container);
    // No fix and a timeout as the reason, so the request itself fails although the permission is
    // not the problem.
    location.fix.reset();
    location.failure = LocationError::Kind::timeout;
    composer->attachAction(2);
    ASSERT_TRUE(waitFor([&] {
        return toast().isVisible() &&
               toast().text() == QStringLiteral("Could not get your location");
    }));
    EXPECT_EQ(toast().kind(), AppToast::Error);
    settle(100);
    // Looked at after the toast and a short wait, so a location sent in spite of the error would
    // be seen.
    EXPECT_FALSE(annaMessageOfType(QStringLiteral("location")).has_value());
}
