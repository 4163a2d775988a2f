// Documents, videos and places as a person opens them from a chat: the PDF
// card's first page opens the paged viewer, a video bubble opens the playing
// gallery page, a location bubble opens its map on the dev server's tiles.

#include "journey.h"

#include "core/base/prefs.h"
#include "screens/location/location_viewer_screen.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTemporaryDir>

namespace {

// The tests share one order: put the messages on the server, then start the app and open the chat,
// then click the bubble. The longer journeys are methods taking the language, so that an English
// and a Hungarian test can run the same steps.
class ViewersJourney : public Journey {
protected:
    void SetUp() override {
        Journey::SetUp();
        // The map's tiles from the dev server's second origin.
        const QString tiles = server().origin2Url().toString();
        // Both map styles get the same host, so the tests can tell street tiles from imagery only
        // by the path requested. The keys are set here because the test bodies start the app
        // later.
        Prefs::instance().setString(kLocationStreetTileHostKey, tiles);
        Prefs::instance().setString(kLocationImageryTileHostKey, tiles);
    }

    // The answer lists the messages added, so a shorter list fails here and not later as a missing
    // bubble. A failed ASSERT only leaves this method; callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop as well.
    void addMessages(const QJsonArray& messages) {
        const QJsonObject answer = server().control(
            "add-messages", {{"conversationId", kDirectChat}, {"messages", messages}});
        ASSERT_EQ(answer.value("messages").toArray().size(), messages.size());
    }
    // The body comes by value and is completed with the common fields; a key of the same name in
    // it would be replaced. A larger secondsAgo makes an older message, which is how the tests set
    // the order in the chat.
    QJsonObject message(const char* id, const char* type, int secondsAgo, QJsonObject body) {
        body.insert("id", id);
        body.insert("senderId", demo::kBenceId);
        body.insert("type", type);
        body.insert(
            "createdAt",
            QDateTime::currentDateTimeUtc().addSecs(-secondsAgo).toString(Qt::ISODateWithMs));
        return body;
    }

    // A short clip ffmpeg makes here, uploaded as Bence would send it.
    QString uploadClip() {
        // An empty address means that no clip could be had; both callers check for it before they
        // build a message.
        return uploadClipAs(demo::kBenceEmail, clips.path(), QStringLiteral("garden walk.mp4"));
    }

    void pdfCardToViewer(const QString& language);
    void locationBubbleToMap(const QString& language);

    // Call it after the messages are added, as the journeys here do. When it returns without a
    // failure, the chat's composer is on screen.
    void openDirectChat(const QString& language) {
        startApp(language);
        signIn(QString::fromLatin1(demo::kAdminEmail));
        click(QStringLiteral("railEntry_") + kDirectChat);
        ASSERT_TRUE(waitShown(QStringLiteral("composerField")));
    }
    // The lowest video bubble in view: the newest.
    QQuickItem* newestVideoCell() {
        // A video cell can be found under either name, as a placeholder or with its picture, so
        // both lists are searched together.
        const auto all = findAll(QStringLiteral("videoCellPlaceholder")) +
                         findAll(QStringLiteral("videoCellPicture"));
        QQuickItem* newest = nullptr;
        // Starting at -1 leaves out cells whose top is above the window, and the height check
        // those below it. With tops at -40, 120 and 410 in a window 800 high, the one at 410 wins.
        double lowest = -1;
        for (QQuickItem* item : all) {
            const double y = item->mapToScene(QPointF(0, 0)).y();
            if (y > lowest && y < window()->height()) {
                lowest = y;
                newest = item;
            }
        }
        // Null when no cell is in view yet, so callers ask again inside waitFor.
        return newest;
    }
    void videoStatesAndFileRow(const QString& language);

    // The directory and the clip in it are deleted together with the fixture, at the end of each
    // test.
    QTemporaryDir clips;
    bool stackIdle() {
        // A stack not found counts as not idle, so a wait on this keeps trying. The screenshots
        // wait for it so as not to catch a page halfway through its transition.
        QQuickItem* stack = find(QStringLiteral("appPageStack"));
        return stack && !stack->property("busy").toBool();
    }
};

}  // namespace

void ViewersJourney::pdfCardToViewer(const QString& language) {
    {
        // The message id and the file name both carry the language, so the two runs use different
        // messages and files.
        ASSERT_NO_FATAL_FAILURE(addMessages({message(
            language == "en" ? "m-v-pdf-en" : "m-v-pdf-hu", "file", 5,
            {{"media", QJsonObject{{"url", "/api/media/file/gen-trip-" + language + ".pdf"},
                                   {"mimeType", "application/pdf"},
                                   {"name", "trip plan.pdf"},
                                   {"size", 48213}}}})}));
        ASSERT_NO_FATAL_FAILURE(openDirectChat(language));
        // The item can exist before it has a page to show, so the wait is on its property and not
        // on the item alone.
        ASSERT_TRUE(waitFor([&] {
            QQuickItem* page = find(QStringLiteral("pdfFirstPage"));
            return page && page->property("hasPage").toBool();
        }));
        // 48213 bytes divided by 1024 is about 47.1, shown as 47 KB.
        EXPECT_TRUE(findText(QStringLiteral("47 KB"), QStringLiteral("pdfCardSize")));
        screenshot(QStringLiteral("pdf_card_") + language + QStringLiteral(".png"));

        clickItem(find(QStringLiteral("pdfCard")));
        ASSERT_TRUE(waitShown(QStringLiteral("pdfViewerScreen")));
        ASSERT_TRUE(waitForText(QStringLiteral("1 / 3"), QStringLiteral("pdfViewerPageLabel")));
        EXPECT_TRUE(findText(QStringLiteral("trip plan.pdf"), QStringLiteral("pdfViewerTitle")));
        // The label counts pages from 1, the item names from 0: pdfPage_0 is the page labelled 1 /
        // 3.
        ASSERT_TRUE(waitFor([&] {
            QQuickItem* page = find(QStringLiteral("pdfPage_0"));
            return page && page->property("rendered").toBool();
        }));
        ASSERT_TRUE(waitFor([&] { return stackIdle(); }));
        screenshot(QStringLiteral("pdf_viewer_") + language + QStringLiteral(".png"));

        // A turn of the wheel goes a page on, and the count follows.
        wheel(find(QStringLiteral("pdfViewerPages")), QPointF(200, 200), -120);
        ASSERT_TRUE(waitForText(QStringLiteral("2 / 3"), QStringLiteral("pdfViewerPageLabel")));
        press(Qt::Key_Down);
        ASSERT_TRUE(waitForText(QStringLiteral("3 / 3"), QStringLiteral("pdfViewerPageLabel")));

        click(QStringLiteral("pdfViewerClose"));
        ASSERT_TRUE(waitGone(QStringLiteral("pdfViewerScreen")));
        ASSERT_TRUE(waitShown(QStringLiteral("composerField")));
    }
}

TEST_F(ViewersJourney, ThePdfCardShowsItsFirstPageAndOpensThePagedViewer) {
    ASSERT_NO_FATAL_FAILURE(pdfCardToViewer(QStringLiteral("en")));
}

TEST_F(ViewersJourney, ThePdfCardOpensThePagedViewerInHungarian) {
    ASSERT_NO_FATAL_FAILURE(pdfCardToViewer(QStringLiteral("hu")));
}

TEST_F(ViewersJourney, AVideoBubbleOpensAPlayingPage) {
    // The upload comes first because the message has to carry the address it returns.
    const QString url = uploadClip();
    ASSERT_FALSE(url.isEmpty());
    ASSERT_NO_FATAL_FAILURE(addMessages({message("m-v-video", "video", 5,
                                                 {{"media", QJsonObject{{"url", url},
                                                                        {"mimeType", "video/mp4"},
                                                                        {"name", "garden walk.mp4"},
                                                                        {"width", 320},
                                                                        {"height", 180},
                                                                        {"durationMs", 4000}}}})}));
    // The player's sound output finds no sound server under Xvfb.
    expectPlatformWarning(QStringLiteral("PulseAudioService: pa_context_connect() failed"));
    // Both warnings are announced before the app starts, ahead of anything the player may print.
    expectPlatformWarning(QStringLiteral("Warning: \"Failed to connect: Connection refused\""));
    ASSERT_NO_FATAL_FAILURE(openDirectChat(QStringLiteral("en")));
    QQuickItem* bubble = nullptr;
    // The assignment inside the check keeps the cell that ended the wait, and that same cell is
    // clicked.
    ASSERT_TRUE(waitFor([&] { return (bubble = newestVideoCell()) != nullptr; }));
    clickItem(bubble);
    ASSERT_TRUE(waitShown(QStringLiteral("mediaGalleryScreen")));
    // It plays: the elapsed time moves on from the start.
    ASSERT_TRUE(waitShown(QStringLiteral("videoScrubBar")));
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* elapsed = find(QStringLiteral("videoElapsed"));
        return elapsed && shownText(elapsed) != QStringLiteral("00:00");
    }));
    // The clip is said to last 4000 ms, so the time left is below ten seconds and its text begins
    // with -00:0 at whichever second this looks.
    EXPECT_TRUE(findText(QStringLiteral("-00:0"), QStringLiteral("videoRemaining")));
    screenshot(QStringLiteral("video_playing_en.png"));
    // At its end it rests at its start, the controls shown.
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* elapsed = find(QStringLiteral("videoElapsed"));
        QQuickItem* bar = find(QStringLiteral("videoScrubBar"));
        return elapsed && bar && shownText(elapsed) == QStringLiteral("00:00") &&
               bar->opacity() > 0.99;
    }));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitGone(QStringLiteral("mediaGalleryScreen")));
}

void ViewersJourney::locationBubbleToMap(const QString& language) {
    {
        // The values are chosen to show the formatting: 47.49791 must appear with six decimals as
        // 47.497910, and an accuracy of 12.5 must be rounded up to 13.
        ASSERT_NO_FATAL_FAILURE(
            addMessages({message(language == "en" ? "m-v-loc-en" : "m-v-loc-hu", "location", 5,
                                 {{"location", QJsonObject{{"lat", 47.49791},
                                                           {"lng", 19.04023},
                                                           {"label", "Vörösmarty tér"},
                                                           {"accuracy", 12.5}}}})}));
        ASSERT_NO_FATAL_FAILURE(openDirectChat(language));
        // Drops the tile requests logged so far, so that the checks below do not count them. It
        // has to come before the click that opens the map.
        server().control("clear-origin2-requests");
        ASSERT_TRUE(
            waitForText(QString::fromUtf8("Vörösmarty tér"), QStringLiteral("locationCaption")));
        clickItem(findText(QString::fromUtf8("Vörösmarty tér"), QStringLiteral("locationCaption")));
        ASSERT_TRUE(waitShown(QStringLiteral("locationViewerScreen")));
        ASSERT_TRUE(waitForText(QStringLiteral("47.497910, 19.040230"),
                                QStringLiteral("locationCoordinates")));
        // The same English text is expected in both languages.
        EXPECT_TRUE(
            findText(QString::fromUtf8("GPS accuracy ±13 m"), QStringLiteral("locationAccuracy")));
        // Street tiles at the start zoom from the tile host.
        ASSERT_TRUE(waitFor([&] {
            for (const QJsonValue& r : server().origin2Requests())
                if (r.toObject().value("path").toString().startsWith("/15/")) return true;
            return false;
        }));
        ASSERT_TRUE(waitFor([&] { return stackIdle(); }));
        screenshot(QStringLiteral("location_street_") + language + QStringLiteral(".png"));
        click(QStringLiteral("locationStyle"));
        // The log is not cleared again before this check. The street tiles in it cannot satisfy
        // it, as their paths begin with /15/ and not with the imagery service's path.
        ASSERT_TRUE(waitFor([&] {
            for (const QJsonValue& r : server().origin2Requests())
                if (r.toObject().value("path").toString().startsWith(
                        "/ArcGIS/rest/services/World_Imagery/MapServer/tile/15/"))
                    return true;
            return false;
        }));
        screenshot(QStringLiteral("location_satellite_") + language + QStringLiteral(".png"));
        click(QStringLiteral("locationClose"));
        ASSERT_TRUE(waitGone(QStringLiteral("locationViewerScreen")));
    }
}

TEST_F(ViewersJourney, ALocationBubbleOpensItsMapOnTheTileServer) {
    ASSERT_NO_FATAL_FAILURE(locationBubbleToMap(QStringLiteral("en")));
}

TEST_F(ViewersJourney, ALocationBubbleOpensItsMapInHungarian) {
    ASSERT_NO_FATAL_FAILURE(locationBubbleToMap(QStringLiteral("hu")));
}

// A video still on its way shows that it loads; one the player cannot read
// shows why, with the way out; a plain file sits in its row.
void ViewersJourney::videoStatesAndFileRow(const QString& language) {
    const QString url = uploadClip();
    ASSERT_FALSE(url.isEmpty());
    const QJsonObject clip{{"url", url},   {"mimeType", "video/mp4"}, {"name", "garden walk.mp4"},
                           {"width", 320}, {"height", 180},           {"durationMs", 4000}};
    // The ages of 30, 20 and 10 seconds set the order: the broken video is the oldest, the notes
    // come next and the good clip is the newest. The steps below rely on it, opening the newest
    // video first and then going back to the older one.
    ASSERT_NO_FATAL_FAILURE(addMessages(
        {message(qPrintable("m-v-broken-" + language), "video", 30,
                 {{"media", QJsonObject{{"url", "/api/media/file/gen-broken-" + language + ".mp4"},
                                        {"mimeType", "video/mp4"},
                                        {"name", "broken.mp4"},
                                        {"durationMs", 4000}}}}),
         message(qPrintable("m-v-notes-" + language), "file", 20,
                 {{"media", QJsonObject{{"url", "/api/media/file/gen-notes-" + language + ".txt"},
                                        {"mimeType", "text/plain"},
                                        {"name", "shopping notes.txt"},
                                        {"size", 2300}}}}),
         message(qPrintable("m-v-slow-" + language), "video", 10, {{"media", clip}})}));
    expectPlatformWarning(QStringLiteral("PulseAudioService: pa_context_connect() failed"));
    expectPlatformWarning(QStringLiteral("Warning: \"Failed to connect: Connection refused\""));
    ASSERT_NO_FATAL_FAILURE(openDirectChat(language));
    ASSERT_TRUE(waitForText(QStringLiteral("shopping notes.txt")));
    // 2300 bytes divided by 1024 is about 2.2, shown as 2 KB.
    EXPECT_TRUE(findText(QStringLiteral("2 KB")));
    screenshot(QStringLiteral("file_row_") + language + QStringLiteral(".png"));

    // The newest video's file answers only after a while.
    server().control("delay-next", {{"path", QUrl(url).path()}, {"ms", 4000}});
    QQuickItem* slow = nullptr;
    // The cell is clicked only after the delay has been set, so that the loading text stays long
    // enough to be seen and photographed.
    ASSERT_TRUE(waitFor([&] { return (slow = newestVideoCell()) != nullptr; }));
    clickItem(slow);
    ASSERT_TRUE(waitShown(QStringLiteral("videoLoadingText")));
    // The player's texts are English in both languages.
    EXPECT_TRUE(findText(QStringLiteral("Loading..."), QStringLiteral("videoLoadingText")));
    screenshot(QStringLiteral("video_loading_") + language + QStringLiteral(".png"));
    // The controls show that the delayed clip did load in the end, before the gallery moves on to
    // the broken one.
    ASSERT_TRUE(waitShown(QStringLiteral("videoScrubBar")));

    // The older one is no video at all.
    press(Qt::Key_Left);
    ASSERT_TRUE(waitShown(QStringLiteral("videoError")));
    // The error must come with the button that offers another way to open the file, so both are
    // required.
    ASSERT_TRUE(waitShown(QStringLiteral("videoOpenDefault")));
    screenshot(QStringLiteral("video_failed_") + language + QStringLiteral(".png"));
    press(Qt::Key_Escape);
    // Escape leaves the gallery from the failed page too, not only from one that plays.
    ASSERT_TRUE(waitGone(QStringLiteral("mediaGalleryScreen")));
}

TEST_F(ViewersJourney, AVideoLoadsOrFailsInViewAndAFileSitsInItsRow) {
    ASSERT_NO_FATAL_FAILURE(videoStatesAndFileRow(QStringLiteral("en")));
}

TEST_F(ViewersJourney, AVideoLoadsOrFailsInViewAndAFileSitsInItsRowInHungarian) {
    ASSERT_NO_FATAL_FAILURE(videoStatesAndFileRow(QStringLiteral("hu")));
}
