// The shared board as people use it: Anna opens it from the rail and draws
// with the mouse; Bence, on another device, sees her stroke and draws too,
// his stroke in progress showing faded at Anna's before it lands; Anna undoes,
// clears the board after confirming, starts a blank board and restores the
// old one from the menu, and closing the panel leaves the board.

#include "await_task.h"
#include "core/net/socket_service.h"
#include "journey.h"
#include "partner.h"
#include "picked_file.h"
#include "services/media/media_dialogs.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Plays the shared board with two people: Anna is the real client window, driven by clicks, drags
// and keys, and Bence, where a test needs him live, is a bare socket connection. A step is checked
// in up to three places: the events Bence's socket hears, which listen() gathers in heard; the
// events the server logged from Anna; and the colours in a screenshot of her window. Changes
// arrive asynchronously, so these checks are mostly polled. Seeds and forced failures are set
// before the client starts, except where a lost connection is the subject.
class BoardJourney : public Journey {
protected:
    // Bence's ears: every board event his socket hears, by name.
    void listen(Partner& partner) {
        // Only the names in this list are recorded, so a wait on another event would run out.
        // Register before the step whose event is awaited.
        for (const char* event :
             {"whiteboard:stroke", "whiteboard:undo", "whiteboard:clear", "whiteboard:blank",
              "whiteboard:restore", "whiteboard:image:added"}) {
            const QString name = QString::fromLatin1(event);
            partner.socket().on(name, &context, [this, name](const JsonNode& payload) {
                heard.append({name, payload.toQJsonObject()});
            });
        }
    }
    // An empty key accepts any payload of that event. Otherwise the field is compared as a string,
    // and a number or a missing field reads as empty. heard is not cleared within a test, so a
    // second wait for the same event would pass on the first one.
    bool heardEvent(const QString& event, const QString& key = {}, const QString& value = {}) {
        for (const auto& [name, payload] : heard)
            if (name == event && (key.isEmpty() || payload.value(key).toString() == value))
                return true;
        return false;
    }
    bool sentByAnna(const QString& event) {
        for (const auto& e : server().socketEvents()) {
            const QJsonObject o = e.toObject();
            if (o.value("event") == event && o.value("userId") == demo::kAdminId) return true;
        }
        return false;
    }
    // The colour the window shows at a unit point of the board's frame.
    QColor boardPixel(double x, double y) {
        QQuickItem* canvas = find("boardCanvas");
        // Without a canvas the colour is invalid and its channels read 0, which isWhite, isRed and
        // both blues reject, so a wait on them goes on until the canvas is there.
        if (!canvas) return {};
        // The unit point is scaled to the canvas, moved to window coordinates and then to
        // screenshot pixels. With a canvas 400 wide starting at 100 and a ratio of 2, x = 0.5
        // gives 200, then 300, then pixel 600.
        const QPointF at = canvas->mapToScene(QPointF(x * canvas->width(), y * canvas->height()));
        const QImage shot = screenshot();
        const double ratio = shot.devicePixelRatio();
        return shot.pixelColor(qRound(at.x() * ratio), qRound(at.y() * ratio));
    }
    bool boardShows(double x, double y, const std::function<bool(QColor)>& test) {
        return waitFor([&] { return test(boardPixel(x, y)); });
    }
    // Runs from 0.1 to 0.9 across, so a probe at x = 0.5 lies on it at any height. The seeds take
    // only its points and set their own colour.
    static QJsonObject line(double y, const QString& color) {
        return {{"points",
                 QJsonArray{QJsonObject{{"x", 0.1}, {"y", y}}, QJsonObject{{"x", 0.9}, {"y", y}}}},
                {"color", color},
                {"width", 14},
                {"tool", "pen"}};
    }

    QObject context;
    QList<std::pair<QString, QJsonObject>> heard;
};

const auto isWhite = [](QColor c) { return c.red() > 245 && c.green() > 245 && c.blue() > 245; };
const auto isRed = [](QColor c) { return c.red() > 200 && c.green() < 90 && c.blue() < 90; };
// #2196F3 is 33, 150, 243, inside all three ranges.
const auto isBlue = [](QColor c) {
    return c.red() < 60 && c.green() > 130 && c.green() < 170 && c.blue() > 220;
};
// The same blue laid over white at, say, half strength gives red 144 and blue 249. Full blue has
// red 33 and white has 255, so neither passes for a stroke in progress.
const auto isFadedBlue = [](QColor c) {
    return c.red() > 100 && c.red() < 170 && c.blue() > 240 && !isWhite(c);
};

TEST_F(BoardJourney, TwoPeopleDrawUndoClearBlankAndRestore) {
    startApp();
    signIn(demo::kAdminEmail);
    Partner bence(server(), demo::kBenceEmail);
    ASSERT_TRUE(bence.ok());
    listen(bence);

    click("railEntry___board__");
    ASSERT_TRUE(waitShown("boardCanvas"));
    ASSERT_TRUE(waitFor([&] { return sentByAnna("whiteboard:join"); }));
    EXPECT_FALSE(find("boardUndo")->isEnabled());

    // Anna draws a red line; Bence hears it and it stays on her board.
    drag(find("boardCanvas"), QPointF(40, 120), QPointF(200, 120), 12);
    ASSERT_TRUE(waitFor([&] { return heardEvent("whiteboard:stroke", "userId", demo::kAdminId); }));
    QQuickItem* canvas = find("boardCanvas");
    // The drag was given in canvas units while boardPixel wants fractions: on a canvas 600 high,
    // 120 becomes 0.2. The x of 120 used below is the middle of the line from 40 to 200.
    const double redY = 120 / canvas->height();
    ASSERT_TRUE(boardShows(120 / canvas->width(), redY, isRed));
    ASSERT_TRUE(waitFor([&] { return find("boardUndo")->isEnabled(); }));

    // Bence's stroke in progress shows faded, then lands in full.
    bence.socket().emitWhiteboardStrokeLive(line(0.6, "#2196F3"));
    ASSERT_TRUE(boardShows(0.5, 0.6, isFadedBlue));
    screenshot("board_live_en");
    // The committed stroke repeats the live one's points, so the same pixel must turn from faded
    // to full blue. The acknowledgement is awaited before looking.
    auto committing = bence.socket().emitWithAck("whiteboard:stroke", line(0.6, "#2196F3"));
    awaitTask(std::move(committing));
    ASSERT_TRUE(boardShows(0.5, 0.6, isBlue));

    // Undo takes Anna's line at both.
    click("boardUndo");
    ASSERT_TRUE(waitFor([&] { return heardEvent("whiteboard:undo"); }));
    ASSERT_TRUE(boardShows(120 / canvas->width(), redY, isWhite));
    EXPECT_TRUE(boardShows(0.5, 0.6, isBlue));

    // Clearing the whole board asks first; cancelling sends nothing.
    click("boardMenuButton");
    click("boardMenuClearAll");
    ASSERT_TRUE(waitForText("Erase everything on the board for everyone?", "choiceDialogBody"));
    screenshot("board_confirm_en");
    click("choice_no");
    ASSERT_TRUE(waitGone("choiceDialog"));
    // The request goes out as whiteboard:clear:all, but the others hear whiteboard:clear with the
    // scope "all", so this check and the one after confirming use different names.
    EXPECT_FALSE(sentByAnna("whiteboard:clear:all"));
    click("boardMenuButton");
    click("boardMenuClearAll");
    click("choice_yes");
    ASSERT_TRUE(waitFor([&] { return heardEvent("whiteboard:clear", "scope", "all"); }));
    ASSERT_TRUE(boardShows(0.5, 0.6, isWhite));

    // A blank board archives the current one; restoring brings it back.
    auto again = bence.socket().emitWithAck("whiteboard:stroke", line(0.4, "#2196F3"));
    awaitTask(std::move(again));
    ASSERT_TRUE(boardShows(0.5, 0.4, isBlue));
    click("boardMenuButton");
    ASSERT_TRUE(waitShown("boardMenuBlank"));
    // With nothing archived yet the entry may be missing or merely hidden; both count, and the
    // null test comes first.
    EXPECT_FALSE(find("boardMenuRestore") && find("boardMenuRestore")->isVisible());
    screenshot("board_menu_en");
    click("boardMenuBlank");
    click("choice_yes");
    ASSERT_TRUE(waitFor([&] { return heardEvent("whiteboard:blank"); }));
    ASSERT_TRUE(boardShows(0.5, 0.4, isWhite));
    click("boardMenuButton");
    click("boardMenuRestore");
    click("choice_yes");
    ASSERT_TRUE(waitFor([&] { return heardEvent("whiteboard:restore"); }));
    // Bence's line at 0.4 was drawn after the clearing, so it is the content that tells the
    // restored board from the blank one.
    ASSERT_TRUE(boardShows(0.5, 0.4, isBlue));

    // Closing the panel leaves the board.
    click("boardBack");
    ASSERT_TRUE(waitGone("boardCanvas"));
    ASSERT_TRUE(waitFor([&] { return sentByAnna("whiteboard:leave"); }));
}

TEST_F(BoardJourney, ALargeWindowShowsTheReferenceFrameInHungarian) {
    const QString layer = server().origin2Url().toString() + "/layer.png";
    // Seeded before the client starts, so the first load already has it. The image covers 0.1 to
    // 0.9 across and 0.1 to 0.4 down, and the stroke crosses it at 0.2. The probe at 0.35
    // therefore hits bare image, and the one at 0.2 the stroke on top of it.
    server().control(
        "whiteboard-seed",
        {{"referenceViewport",
          QJsonObject{{"width", 390}, {"height", 844}, {"sourceUserId", "u-bence"}}},
         {"images", QJsonArray{QJsonObject{{"id", "wi-1"},
                                           {"userId", "u-bence"},
                                           {"mediaUrl", layer},
                                           {"x", 0.1},
                                           {"y", 0.1},
                                           {"width", 0.8},
                                           {"height", 0.3},
                                           {"createdAt", "2026-12-01T10:00:00Z"}}}},
         {"strokes", QJsonArray{QJsonObject{{"id", "ws-1"},
                                            {"userId", "u-bence"},
                                            {"points", line(0.2, "#000000").value("points")},
                                            {"color", "#9C27B0"},
                                            {"width", 10}}}}});
    startApp("hu");
    signIn(demo::kAdminEmail);
    click("railEntry___board__");
    ASSERT_TRUE(waitShown("boardCanvas"));
    ASSERT_TRUE(waitForText(QString::fromUtf8("Tábla"), "boardTitle"));
    ASSERT_TRUE(waitForText(QString::fromUtf8("390×844 view"), "boardReferenceLabel"));
    // The layer comes from the other origin, without the token.
    ASSERT_TRUE(boardShows(0.5, 0.35, [](QColor c) {
        return c.red() == 0xE8 && c.green() == 0xE4 && c.blue() == 0xD8;
    }));
    // Without this flag the loop would pass when the layer was never requested.
    bool reached = false;
    for (const auto& r : server().origin2Requests()) {
        const QJsonObject o = r.toObject();
        if (o.value("path") != "/layer.png") continue;
        reached = true;
        // isNull is true for a JSON null only, not for an absent key, so the server's log has to
        // write the field out as null.
        EXPECT_TRUE(o.value("authorization").isNull());
    }
    EXPECT_TRUE(reached);
    // #9C27B0 has red 156 and green 39, while the image has green 228, so passing means the stroke
    // is drawn above the layer.
    ASSERT_TRUE(boardShows(0.5, 0.2, [](QColor c) { return c.red() > 130 && c.green() < 60; }));
    screenshot("board_large_hu");
    click("boardMenuButton");
    ASSERT_TRUE(waitForText(QString::fromUtf8("Egész tábla törlése")));
    screenshot("board_menu_hu");
    click("boardMenuClearMine");
    ASSERT_TRUE(
        waitForText(QString::fromUtf8("Töröljük az összes saját vonaladat"), "choiceDialogBody"));
    screenshot("board_confirm_hu");
    click("choice_no");
    ASSERT_TRUE(waitGone("choiceDialog"));
}

TEST_F(BoardJourney, ABoardThatCannotLoadSaysSoAndRetries) {
    // With the connection up before the board opens, the board loads twice
    // (when made and after its first frame) and then only when asked.
    server().control("fail-next", {{"path", "/api/whiteboard"}, {"status", 500}, {"count", 2}});
    startApp();
    signIn(demo::kAdminEmail);
    ASSERT_TRUE(
        waitFor([&] { return !server().get("/api/test/sockets")["sockets"].toArray().isEmpty(); }));
    click("railEntry___board__");
    const auto loads = [&] {
        int n = 0;
        for (const auto& r : server().requests())
            if (r.toObject().value("path").toString() == "/api/whiteboard") ++n;
        return n;
    };
    // Both forced failures must be used up before the retry, so that the click's request is the
    // first to succeed. The text after << is built only on failure.
    ASSERT_TRUE(waitFor([&] { return loads() == 2; })) << loads() << " loads";
    ASSERT_TRUE(waitShown("boardErrorBanner"));
    screenshot("board_error_en");
    click("boardRetry");
    ASSERT_TRUE(waitGone("boardErrorBanner"));
    ASSERT_TRUE(waitShown("boardCanvas"));
}

}  // namespace

namespace {

// Counts requests from the log, whatever their outcome, so a zero means that no upload was even
// tried.
int uploads(DevServer& server) {
    int n = 0;
    for (const auto& r : server.requests())
        if (r.toObject().value("path").toString() == "/api/media/upload") ++n;
    return n;
}

TEST_F(BoardJourney, AnImageIsPlacedUnderTheDrawingsAndTheBoardIsSentToAChat) {
    QTemporaryDir files;
    const QString picture = files.path() + "/garden.jpg";
    QImage green(300, 150, QImage::Format_RGB32);
    green.fill(QColor(0x4C, 0xAF, 0x50));
    // JPEG is lossy even at quality 100, which is why the colour is later compared with a
    // tolerance.
    ASSERT_TRUE(green.save(picture, "JPG", 100));

    startApp();
    signIn(demo::kAdminEmail);
    // The container is there once the app has started, and the dialog must be replaced before the
    // button that opens it is clicked. Ownership passes with the unique_ptr.
    container().overrideWith(mediaDialogsProvider,
                             std::unique_ptr<MediaDialogs>(new PickedFileDialog(picture)));
    Partner bence(server(), demo::kBenceEmail);
    ASSERT_TRUE(bence.ok());
    QList<QJsonObject> messages;
    bence.socket().on("message:new", &context, [&](const JsonNode& payload) {
        messages.append(payload.toQJsonObject().value("message").toObject());
    });
    listen(bence);

    click("railEntry___board__");
    ASSERT_TRUE(waitShown("boardCanvas"));
    click("boardAddImage");
    ASSERT_TRUE(waitShown("boardPlacementImage"));
    ASSERT_TRUE(waitForText("Pinch to zoom and drag to move.", "boardPlacementHelp"));
    // Keys go to the placement page here instead of a pinch or a drag. The picture must still
    // cover the middle of the board, because its colour is looked up at 0.5, 0.5.
    press(Qt::Key_Minus);
    press(Qt::Key_Down);
    ASSERT_TRUE(waitStill(find("boardPlacementFrame")));
    screenshot("board_placement_en");
    click("boardPlacementConfirm");
    ASSERT_TRUE(waitShown("boardCanvas"));
    // The layer arrives at both; Anna's board shows it under the frame's strokes.
    ASSERT_TRUE(
        waitFor([&] { return heardEvent("whiteboard:image:added", "userId", demo::kAdminId); }));
    ASSERT_TRUE(waitForText("Image layer added"));
    // Each channel may be off by up to 11: the red of 76 passes from 65 to 87.
    ASSERT_TRUE(boardShows(0.5, 0.5, [](QColor c) {
        return std::abs(c.red() - 0x4C) < 12 && std::abs(c.green() - 0xAF) < 12 &&
               std::abs(c.blue() - 0x50) < 12;
    }));
    // Counted before the board is shared as a picture, so the placed image accounts for the one
    // upload.
    EXPECT_EQ(uploads(server()), 1);
    screenshot("board_layer_en");

    // The board goes to Bence's chat as a picture.
    click("boardShare");
    ASSERT_TRUE(waitShown("boardShareTo_" + kDirectChat));
    ASSERT_TRUE(waitForText("Share in chat", "boardShareTitle"));
    ASSERT_TRUE(waitStill(find("boardShareTo_" + kDirectChat)));
    screenshot("board_share_en");
    click("boardShareTo_" + kDirectChat);
    ASSERT_TRUE(waitShown("boardCanvas"));
    ASSERT_TRUE(waitFor([&] {
        for (const QJsonObject& m : messages)
            if (m.value("type") == "image" && m.value("senderId") == demo::kAdminId) return true;
        return false;
    }));
    ASSERT_TRUE(waitForText("Board sent to Bence"));
}

TEST_F(BoardJourney, AFileThatIsNoImageUploadsNothingAndSaysSo) {
    QTemporaryDir files;
    const QString fake = files.path() + "/notes.png";
    QFile file(fake);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The name ends in .png but the bytes are text, so only reading the content can tell that it
    // is no image.
    file.write("this is not a picture at all");
    file.close();
    startApp();
    signIn(demo::kAdminEmail);
    container().overrideWith(mediaDialogsProvider,
                             std::unique_ptr<MediaDialogs>(new PickedFileDialog(fake)));
    click("railEntry___board__");
    ASSERT_TRUE(waitShown("boardCanvas"));
    click("boardAddImage");
    ASSERT_TRUE(waitForText("This file is not an image that can be read"));
    ASSERT_TRUE(waitShown("boardCanvas"));
    EXPECT_EQ(uploads(server()), 0);
}

}  // namespace

namespace {

TEST_F(BoardJourney, ALostConnectionReloadsTheBoardWithoutJoiningAgain) {
    startApp();
    signIn(demo::kAdminEmail);
    click("railEntry___board__");
    ASSERT_TRUE(waitShown("boardCanvas"));
    const auto joins = [&] {
        int n = 0;
        for (const auto& e : server().socketEvents()) {
            const QJsonObject o = e.toObject();
            if (o.value("event") == "whiteboard:join" && o.value("userId") == demo::kAdminId) ++n;
        }
        return n;
    };
    ASSERT_TRUE(waitFor([&] { return joins() == 1; })) << joins() << " joins";
    // Drawn while Anna's connection is down: she sees it once it is back.
    server().control("drop-sockets");
    server().control(
        "whiteboard-seed",
        {{"strokes", QJsonArray{QJsonObject{{"id", "ws-away"},
                                            {"userId", "u-bence"},
                                            {"points", line(0.5, "#000000").value("points")},
                                            {"color", "#000000"},
                                            {"width", 14}}}}});
    // The probe lies on the seeded black line, and a board left white fails. Waiting for it first
    // gives the count below its meaning: by then the reconnection and the reload are over.
    ASSERT_TRUE(boardShows(0.5, 0.5, [](QColor c) { return c.red() < 40 && c.green() < 40; }));
    EXPECT_EQ(joins(), 1);
}

}  // namespace

namespace {

TEST_F(BoardJourney, GoingBackFromPlacementOrThePickerSendsNothingInHungarian) {
    QTemporaryDir files;
    const QString picture = files.path() + "/kert.png";
    QImage blue(120, 240, QImage::Format_RGB32);
    blue.fill(QColor(0x21, 0x96, 0xF3));
    ASSERT_TRUE(blue.save(picture, "PNG"));
    startApp("hu");
    signIn(demo::kAdminEmail);
    container().overrideWith(mediaDialogsProvider,
                             std::unique_ptr<MediaDialogs>(new PickedFileDialog(picture)));
    click("railEntry___board__");
    ASSERT_TRUE(waitShown("boardCanvas"));
    click("boardAddImage");
    ASSERT_TRUE(waitForText(QString::fromUtf8("Kép elhelyezése"), "boardPlacementTitle"));
    ASSERT_TRUE(waitStill(find("boardPlacementFrame")));
    screenshot("board_placement_hu");
    click("boardPlacementBack");
    ASSERT_TRUE(waitShown("boardCanvas"));
    click("boardShare");
    ASSERT_TRUE(waitForText(QString::fromUtf8("Megosztás chatbe"), "boardShareTitle"));
    ASSERT_TRUE(waitStill(find("boardShareTo_" + kDirectChat)));
    screenshot("board_share_hu");
    click("boardShareBack");
    ASSERT_TRUE(waitShown("boardCanvas"));
    // Checked after both ways back, so neither the abandoned placement nor the unused chat list
    // has uploaded anything by then.
    EXPECT_EQ(uploads(server()), 0);
}

}  // namespace
