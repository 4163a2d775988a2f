// The board screen's model signed in against the dev server: pointer input
// becoming the preview, live copies at most every 50 ms and the committed
// stroke; the eraser's appearance; undo's availability; joining after the
// first frame and on return to the foreground only; leaving when it goes.

#include "screens/whiteboard/board_screen.h"
#include "chat_client_fixture.h"
#include "core/base/async.h"
#include "core/shell/app_lifecycle.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "core/whiteboard/whiteboard_controller.h"
#include "screens/whiteboard/board_export.h"
#include "services/media/media_dialogs.h"

#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Plays pointer input into a board model and checks both ends of the round trip: the events the
// dev server recorded and the state that comes back through the shared whiteboard notifier. A drag
// goes from the model to the notifier and the server, and the stroke counts as on the board only
// once the notifier's state shows it, so tests wait for that before they read the server's log.
// Time for the live copies moves only when a test advances Anna's clock. The export tests add
// scripted save dialogs and look at the written picture pixel by pixel.
class BoardScreenTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        anna = std::make_unique<ChatClient>(dir.path() + "/anna", server().baseUrl());
        ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
        model = std::make_unique<BoardScreenModel>(anna->container);
        // Area and window both have the reference size, so the frame fills the area and a pointer
        // x divided by 390 is the x that is sent.
        model->setArea(390, 844, 390, 844);
        ASSERT_TRUE(waitFor([&] { return !board().state().loading; }));
    }
    void TearDown() override {
        // The model was built on Anna's container, so it has to go before she does.
        model.reset();
        anna.reset();
    }
    WhiteboardNotifier& board() { return anna->container.read(whiteboardProvider); }
    // Payloads in the order the server logged them, from any client. It does not wait, so call it
    // after something proves the event has arrived.
    QList<QJsonObject> sent(const QString& event) {
        QList<QJsonObject> out;
        for (const auto& e : server().socketEvents())
            if (e.toObject().value("event").toString() == event)
                out << e.toObject().value("payload").toObject();
        return out;
    }
    // A drag with a point every `stepMs` on the virtual clock.
    void drag(const QList<QPointF>& points, int stepMs) {
        model->strokeStart(points.first());
        for (qsizetype i = 1; i < points.size(); ++i) {
            // Time passes before each move and not before the end, so the first move comes stepMs
            // after the start.
            anna->clock.advance(stepMs);
            model->strokeMove(points.at(i));
        }
        model->strokeEnd();
    }

    QTemporaryDir dir;
    std::unique_ptr<ChatClient> anna;
    std::unique_ptr<BoardScreenModel> model;
};

TEST_F(BoardScreenTest, AClickWithoutMovementSendsNothing) {
    model->strokeStart({100, 100});
    EXPECT_EQ(model->currentPoints().size(), 1);
    model->strokeEnd();
    EXPECT_TRUE(model->currentPoints().isEmpty());
    // This round trip gives a stray stroke time to reach the server's log. The height 845 differs
    // from the default 844, so the wait cannot pass on the initial state.
    server().control("emit", {{"event", "whiteboard:viewport"},
                              {"payload", QJsonObject{{"width", 390}, {"height", 845}}}});
    ASSERT_TRUE(waitFor([&] { return board().state().referenceViewport.height == 845; }));
    EXPECT_TRUE(sent("whiteboard:stroke").isEmpty());
    EXPECT_TRUE(sent("whiteboard:stroke:live").isEmpty());
}

TEST_F(BoardScreenTest, LiveCopiesGoAtMostEvery50MsAndTheStrokeIsCommitted) {
    QList<QPointF> points;
    // x runs from 10 to 120, well inside the 390 wide frame, so no point is skipped.
    for (int i = 0; i < 12; ++i) points << QPointF(10 + i * 10, 100);
    drag(points, 10);
    ASSERT_TRUE(waitFor([&] { return board().state().strokes.size() == 1; }));
    const QList<QJsonObject> live = sent("whiteboard:stroke:live");
    // Points 2, 7 and 12 (every 50 ms from the second point on).
    ASSERT_EQ(live.size(), 3);
    EXPECT_EQ(live.at(0).value("points").toArray().size(), 2);
    EXPECT_EQ(live.at(1).value("points").toArray().size(), 7);
    EXPECT_EQ(live.at(2).value("points").toArray().size(), 12);
    const QList<QJsonObject> committed = sent("whiteboard:stroke");
    ASSERT_EQ(committed.size(), 1);
    // Nothing was chosen beforehand, so these are the model's starting colour and width.
    EXPECT_EQ(committed.at(0).value("color").toString(), "#E53935");
    EXPECT_EQ(committed.at(0).value("width").toDouble(), 4);
    EXPECT_EQ(committed.at(0).value("points").toArray().size(), 12);
    EXPECT_TRUE(model->currentPoints().isEmpty());
    EXPECT_TRUE(model->canUndo());
}

TEST_F(BoardScreenTest, TheEraserSendsWhiteAtTwiceTheWidth) {
    model->setTool(1);
    model->setStrokeWidth(10);
    // The colour is set while the eraser is active: it must be remembered but not sent.
    model->setColor(QColor(0x4C, 0xAF, 0x50));
    // Two points 60 ms apart give one live copy and one committed stroke, hence one payload for
    // either event below.
    drag({{10, 10}, {60, 60}}, 60);
    ASSERT_TRUE(waitFor([&] { return board().state().strokes.size() == 1; }));
    for (const QString event : {"whiteboard:stroke:live", "whiteboard:stroke"}) {
        const QList<QJsonObject> payloads = sent(event);
        ASSERT_EQ(payloads.size(), 1) << event.toStdString();
        EXPECT_EQ(payloads.at(0).value("tool").toString(), "eraser");
        // Width 10 doubled.
        EXPECT_EQ(payloads.at(0).value("width").toDouble(), 20);
        EXPECT_EQ(payloads.at(0).value("color").toString(), "#FFFFFF");
    }
    // The chosen colour stays for when the pen comes back.
    EXPECT_EQ(model->color(), QColor(0x4C, 0xAF, 0x50));
    // Widths above the limit are cut to 24, not refused.
    model->setStrokeWidth(99);
    EXPECT_EQ(model->strokeWidth(), 24);
}

TEST_F(BoardScreenTest, LeavingTheFrameSkipsPointsAndJoinsStraight) {
    // x 500 lies beyond the right edge at 390 and x -3 before the left one, so only (10, 10) and
    // (30, 30) remain of the four points.
    drag({{10, 10}, {500, 10}, {-3, 40}, {30, 30}}, 60);
    ASSERT_TRUE(waitFor([&] { return board().state().strokes.size() == 1; }));
    const QJsonArray points = sent("whiteboard:stroke").at(0).value("points").toArray();
    ASSERT_EQ(points.size(), 2);
    EXPECT_NEAR(points.at(1).toObject().value("x").toDouble(), 30.0 / 390, 1e-9);
    // A start outside the frame draws nothing at all.
    drag({{-5, 10}, {20, 20}, {40, 40}}, 60);
    EXPECT_TRUE(model->currentPoints().isEmpty());
}

TEST_F(BoardScreenTest, AFailedCommitSaysWhyAndKeepsTheBoard) {
    // The server answers the next stroke with an error, and that error's text is what the toast
    // has to show.
    server().control("ack-next", {{"event", "whiteboard:stroke"},
                                  {"ack", QJsonObject{{"error", "Board is full"}}}});
    drag({{10, 10}, {60, 60}}, 60);
    AppToast& toast = anna->container.read(appToastProvider);
    ASSERT_TRUE(waitFor([&] { return toast.isVisible(); }));
    EXPECT_EQ(toast.text(), "Board is full");
    EXPECT_EQ(toast.kind(), AppToast::Error);
    EXPECT_TRUE(board().state().strokes.isEmpty());
    // Undo depends on strokes that are on the board, and the refused one never got there.
    EXPECT_FALSE(model->canUndo());
}

TEST_F(BoardScreenTest, JoinsAfterTheFirstFrameAndOnReturnButNotOnAFocusChange) {
    QQuickWindow window;
    window.resize(640, 480);
    window.show();
    // Joining waits for the window's first frame, so the window has to be shown for the wait below
    // to end.
    model->followWindow(&window);
    ASSERT_TRUE(waitFor([&] { return board().joined(); }));
    ASSERT_EQ(sent("whiteboard:join").size(), 1);
    // The join reports the window's own width of 640, not the 390 given to setArea in SetUp.
    EXPECT_EQ(sent("whiteboard:join").at(0).value("viewportWidth").toDouble(), 640);

    auto& lifecycle = anna->container.read(appLifecycleProvider);
    // Losing and regaining focus never passes through hidden, so it must not join again.
    lifecycle.set(AppLifecycleState::inactive);
    lifecycle.set(AppLifecycleState::resumed);
    // A check that nothing was sent means little until pending work has had its chance to run.
    FakeClock::settle();
    EXPECT_EQ(sent("whiteboard:join").size(), 1);
    // This time the app does go through hidden. Going there sends no join; the return to resumed
    // does.
    lifecycle.set(AppLifecycleState::inactive);
    lifecycle.set(AppLifecycleState::hidden);
    FakeClock::settle();
    EXPECT_EQ(sent("whiteboard:join").size(), 1);
    lifecycle.set(AppLifecycleState::resumed);
    ASSERT_TRUE(waitFor([&] { return sent("whiteboard:join").size() == 2; }));

    // Destroying the model is what leaves. The notifier lives in Anna's container, so it can still
    // be asked afterwards.
    model.reset();
    ASSERT_TRUE(waitFor([&] { return sent("whiteboard:leave").size() == 1; }));
    EXPECT_FALSE(board().joined());
}

TEST_F(BoardScreenTest, TextsFollowTheLanguage) {
    EXPECT_EQ(model->texts().value("title").toString(), "Board");
    EXPECT_EQ(model->texts().value("clearAll").toString(), "Clear whole board");
    // The model is not rebuilt: the same one has to give the new texts after the change.
    anna->container.read(appLocalizationsProvider).setLocale("hu");
    EXPECT_EQ(model->texts().value("title").toString(), "Tábla");
    EXPECT_EQ(model->texts().value("cancel").toString(), "Mégse");
    EXPECT_EQ(model->texts().value("ok").toString(), "OK");
}

}  // namespace

namespace {

// Save dialogs answered as the test says; records what they were asked.
class ScriptedSaveDialogs : public MediaDialogs {
public:
    // Empty stands for a cancelled dialog.
    std::optional<QString> answer;
    // An empty askedTitle after an export means the dialog was never opened.
    QString askedTitle, askedName;
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString proposedName) override {
        askedTitle = title;
        askedName = proposedName;
        std::optional<QString> out = answer;
        co_return out;
    }
    QCoro::Task<std::optional<QString>> chooseFolder(QString) override { co_return std::nullopt; }
};

// Adds a scripted save dialog to the signed-in board, so an export runs to its end without a user.
class BoardExportTest : public BoardScreenTest {
protected:
    void SetUp() override {
        BoardScreenTest::SetUp();
        // The container takes ownership and hands back a reference to what it now holds. The
        // pointer kept here does not own it and is good until TearDown resets Anna.
        dialogs = &static_cast<ScriptedSaveDialogs&>(anna->container.overrideWith(
            mediaDialogsProvider, std::unique_ptr<MediaDialogs>(new ScriptedSaveDialogs)));
    }
    // Runs the export and gives the written file ("" when it failed).
    QString exportNow() {
        QString path;
        bool done = false;
        // The connection ends with this object, so the lambda cannot run after the locals it
        // refers to are gone.
        QObject context;
        // Connected before the export starts, so the signal cannot be missed.
        QObject::connect(model.get(), &BoardScreenModel::exported, &context, [&](const QString& p) {
            path = p;
            done = true;
        });
        model->exportPng();
        // EXPECT rather than ASSERT, because gtest's fatal checks cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(waitFor([&] { return done; }));
        return path;
    }
    ScriptedSaveDialogs* dialogs = nullptr;
};

TEST_F(BoardExportTest, ThePictureHasTheFramesSizeAndItsStrokesAndSavesAsAsked) {
    model->setArea(1000, 800, 390, 844);
    // Points count from the frame's corner, not the area's. The frame starts near x 315 of the
    // area here, yet x 40 to 300 lies within its width of about 370.
    drag({{40, 400}, {300, 400}}, 60);
    ASSERT_TRUE(waitFor([&] { return board().state().strokes.size() == 1; }));
    // Another user's stroke in progress is in the picture, faded.
    server().control(
        "emit",
        {{"event", "whiteboard:stroke:live"},
         {"payload", QJsonObject{{"userId", "u-bence"},
                                 {"points", QJsonArray{QJsonObject{{"x", 0.1}, {"y", 0.8}},
                                                       QJsonObject{{"x", 0.9}, {"y", 0.8}}}},
                                 {"color", "#000000"},
                                 {"width", 12}}}});
    ASSERT_TRUE(waitFor([&] { return !board().state().liveStrokes.empty(); }));
    const QString save = dir.path() + "/mine";
    dialogs->answer = save;
    const QString file = exportNow();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith("board_export_"));
    QImageReader reader(file);
    EXPECT_EQ(reader.format(), "png");
    const QImage picture = reader.read();
    // The frame takes the full height of 800, and 390 × 800 / 844 = 369.67 rounds to 370.
    EXPECT_EQ(picture.size(), QSize(370, 800));
    // Halfway along the drag from x 40 to 300 at y 400, in the starting colour #E53935.
    EXPECT_EQ(picture.pixelColor(185, 400).red(), 0xE5);
    // The other user's line at y 0.8 × 800 = 640; the middle of the picture lies between its ends
    // at 0.1 and 0.9.
    const QColor faded = picture.pixelColor(185, 640);
    // Black at 55 % over white leaves 255 × 0.45 = 114.75, so about 115 with room for rounding.
    EXPECT_NEAR(faded.red(), qRound(255 * 0.45), 2);
    EXPECT_EQ(picture.pixelColor(5, 5), QColor(Qt::white));

    AppToast& toast = anna->container.read(appToastProvider);
    ASSERT_TRUE(waitFor([&] { return toast.isVisible(); }));
    // The answer had no extension; the toast names the file with the one that was added.
    EXPECT_EQ(toast.text(), "Saved to " + save + ".png");
    EXPECT_EQ(dialogs->askedTitle, "Save board");
    EXPECT_TRUE(dialogs->askedName.startsWith("board_"));
    EXPECT_TRUE(dialogs->askedName.endsWith(".png"));
    EXPECT_EQ(QImage(save + ".png").size(), QSize(370, 800));
}

TEST_F(BoardExportTest, SaveNamesCancellingAndAFailedCopy) {
    EXPECT_EQ(boardSavePath("/x/board"), "/x/board.png");
    EXPECT_EQ(boardSavePath("/x/board.png"), "/x/board.png");
    // The extension is matched by case, so ".PNG" does not count and a second one is added.
    EXPECT_EQ(boardSavePath("/x/board.PNG"), "/x/board.PNG.png");

    AppToast& toast = anna->container.read(appToastProvider);
    dialogs->answer = std::nullopt;
    // Cancelling the dialog is no failed export: the picture was written and its path is still
    // reported.
    ASSERT_FALSE(exportNow().isEmpty());
    FakeClock::settle();
    EXPECT_FALSE(toast.isVisible());

    // The export itself succeeds again; only the copy fails, as its folder does not exist.
    dialogs->answer = dir.path() + "/no-such-folder/board";
    ASSERT_FALSE(exportNow().isEmpty());
    ASSERT_TRUE(waitFor([&] { return toast.isVisible(); }));
    EXPECT_EQ(toast.text(), "Could not save the board");
    EXPECT_EQ(toast.kind(), AppToast::Error);
}

TEST_F(BoardExportTest, AFailedCaptureSaysSoAndOpensNoDialog) {
    // An area without size leaves nothing to capture.
    model->setArea(0, 0, 0, 0);
    QStringList uncaught;
    // The hook writes to a local list, so the old one is put back as soon as the export is over.
    auto previous = setUncaughtErrorHook([&](const QString&, const QString& e) { uncaught << e; });
    // A failed export still emits the signal, with an empty path; otherwise exportNow would wait
    // in vain.
    EXPECT_TRUE(exportNow().isEmpty());
    setUncaughtErrorHook(previous);
    AppToast& toast = anna->container.read(appToastProvider);
    ASSERT_TRUE(waitFor([&] { return toast.isVisible(); }));
    EXPECT_EQ(toast.text(), "Could not make a picture of the board");
    EXPECT_TRUE(dialogs->askedTitle.isEmpty());
    EXPECT_EQ(uncaught.size(), 1);
}

}  // namespace

namespace {

TEST_F(BoardScreenTest, ALargerWindowKeepsALineAboveTheFrameForItsLabel) {
    model->setArea(1000, 800, 1280, 720);
    // Being larger in one direction is enough: 1280 exceeds 390 although 720 is below 844.
    EXPECT_TRUE(model->exceedsReference());
    // The label gives the reference size, not that of the window.
    EXPECT_EQ(model->referenceLabel(), QString::fromUtf8("390×844 view"));
    EXPECT_NEAR(model->frame().top(), BoardScreenModel::kLabelRoom, 1e-9);
    EXPECT_NEAR(model->frame().height(), 800 - BoardScreenModel::kLabelRoom, 1e-9);
    // With the window at the reference size no label is needed, and the frame gets the full height
    // back.
    model->setArea(1000, 800, 390, 844);
    EXPECT_FALSE(model->exceedsReference());
    EXPECT_NEAR(model->frame().height(), 800, 1e-9);
    // The frame is 369.67 wide and centred: (1000 - 369.67) / 2 = 315.17.
    EXPECT_NEAR(model->frame().left(), 315.17, 0.01);
}

}  // namespace
