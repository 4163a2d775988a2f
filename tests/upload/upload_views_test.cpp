// The upload progress views: their texts and numbers, the list model's
// diffs, and what the bar, row, section, panel and badge show, in English
// and Hungarian (screenshots with QUILLO_SCREENSHOT_DIR).
#include "core/shell/localizations.h"
#include "core/upload/media_upload_queue.h"
#include "fake_clock.h"
#include "upload_fixture.h"
#include "view_fixture.h"
#include "widgets/upload/upload_painted_items.h"
#include "widgets/upload/upload_view_models.h"

#include <QAbstractItemModelTester>
#include <QCoro/QCoroSignal>
#include <QDeadlineTimer>
#include <QGuiApplication>

#include <cmath>

namespace {

// Checks the upload progress views at three levels: functions that turn job states into texts,
// badge faces, panel boxes and bar fills; a list model fed by a real queue; and the QML items on
// screen. The first group builds its job states by hand. The others enqueue jobs whose run
// function reports one progress value and then waits on a Hold, so phase and percentage stand
// still until the test releases or cancels them. Queue changes are timed by a fake clock, which
// the tests advance before they read the views.
MediaUploadJobState job(MediaUploadPhase phase, MediaUploadKind kind,
                        std::optional<double> progress) {
    MediaUploadJobState j;
    j.id = "j";
    j.phase = phase;
    j.kind = kind;
    j.progress = progress;
    return j;
}

TEST(UploadViewTexts, BarLabelAndRowStatus) {
    using P = MediaUploadPhase;
    using K = MediaUploadKind;
    struct Case {
        P phase;
        K kind;
        std::optional<double> progress;
        const char* bar;
        const char* row;
        const char* barHu;
        const char* rowHu;
    };
    // Percentages round to the nearest whole number: 0.005 gives 1% and 0.004 gives 0%. Without
    // progress the bar shows the caller's fallback text, except while preparing, and the row says
    // it is waiting. A completed job at 1.0 still reads as uploading in the bar, while its row has
    // the bare number.
    const Case cases[] = {
        {P::preparing, K::video, std::nullopt, "Preparing video…", "Preparing video…",
         "Videó előkészítése…", "Videó előkészítése…"},
        {P::preparing, K::video, 0.37, "Preparing video… 37%", "Preparing video… 37%",
         "Videó előkészítése… 37%", "Videó előkészítése… 37%"},
        // An image being prepared: the bar still says video, the row does not.
        {P::preparing, K::image, std::nullopt, "Preparing video…", "Waiting…",
         "Videó előkészítése…", "Várakozás…"},
        {P::preparing, K::image, 0.5, "Preparing video… 50%", "50%", "Videó előkészítése… 50%",
         "50%"},
        {P::uploading, K::file, 0.005, "Uploading 1/1 — 1%", "Uploading… 1%", "Feltöltés 1/1 — 1%",
         "Feltöltés… 1%"},
        {P::uploading, K::file, 0.004, "Uploading 1/1 — 0%", "Uploading… 0%", "Feltöltés 1/1 — 0%",
         "Feltöltés… 0%"},
        {P::uploading, K::file, std::nullopt, "Fallback", "Waiting…", "Fallback", "Várakozás…"},
        {P::queued, K::image, std::nullopt, "Fallback", "Waiting…", "Fallback", "Várakozás…"},
        {P::completed, K::image, 1.0, "Uploading 1/1 — 100%", "100%", "Feltöltés 1/1 — 100%",
         "100%"},
    };
    AppLocalizationsEn en;
    AppLocalizationsHu hu;
    for (const Case& c : cases) {
        const MediaUploadJobState j = job(c.phase, c.kind, c.progress);
        SCOPED_TRACE(c.bar);
        // The table holds UTF-8 bytes, since the ellipsis, the dash and the Hungarian letters are
        // not ASCII.
        EXPECT_EQ(mediaUploadBarLabel(en, j, "Fallback"), QString::fromUtf8(c.bar));
        EXPECT_EQ(mediaUploadRowStatus(en, j), QString::fromUtf8(c.row));
        EXPECT_EQ(mediaUploadBarLabel(hu, j, "Fallback"), QString::fromUtf8(c.barHu));
        EXPECT_EQ(mediaUploadRowStatus(hu, j), QString::fromUtf8(c.rowHu));
    }
}

TEST(UploadBadge, FaceFollowsTheBatch) {
    using P = MediaUploadPhase;
    using K = MediaUploadKind;
    int peak = 0;
    // One video being prepared at 0.37: 2 % steps while closed, exact while open.
    const QList<MediaUploadJobState> one{job(P::preparing, K::video, 0.37)};
    // The peak is passed by reference and kept between calls. It remembers the largest size of the
    // batch, which is the total shown, and the index is peak − jobs left + 1.
    UploadBadgeFace face = uploadBadgeFace(one, peak, false);
    // 0.37 is 18.5 steps of 0.02, which rounds up to 19 steps, so 0.38. The text uses the stepped
    // value too, so ring and number agree.
    EXPECT_EQ(face,
              (UploadBadgeFace{true, 1, 1, 0.38, "Prep 38%", BadgeRingStyle::preparingVideo}));
    face = uploadBadgeFace(one, peak, true);
    EXPECT_EQ(face.phaseLine, "Prep 37%");
    EXPECT_DOUBLE_EQ(face.progress, 0.37);

    // Three queued (another chat's upload runs): 1/3, "Wait", empty ring.
    peak = 0;
    QList<MediaUploadJobState> three(3, job(P::queued, K::image, std::nullopt));
    face = uploadBadgeFace(three, peak, false);
    EXPECT_EQ(face, (UploadBadgeFace{true, 1, 3, 0, "Wait", BadgeRingStyle::idle}));
    // Two jobs remain while the peak stays 3, so the index is 3 − 2 + 1 = 2 and the face reads
    // 2/3.
    three.removeFirst();
    three.first() = job(P::uploading, K::image, 0.5);
    face = uploadBadgeFace(three, peak, false);
    EXPECT_EQ(face, (UploadBadgeFace{true, 2, 3, 0.5, "Up 50%", BadgeRingStyle::uploading}));
    // An image being prepared has the idle ring.
    three.first() = job(P::preparing, K::image, 0.2);
    // Preparing alone does not choose the ring; the same phase with a video gave preparingVideo
    // above.
    EXPECT_EQ(uploadBadgeFace(three, peak, false).ring, BadgeRingStyle::idle);

    // Two, one finishes (2/2), a new one arrives: n = 2, peak 2, 1/2 again.
    peak = 0;
    // Without the reset the peak would still be 3 from the batch above, and these two jobs would
    // read 2/3.
    QList<MediaUploadJobState> two(2, job(P::queued, K::file, std::nullopt));
    // Called only to raise the peak to 2; the face is not needed.
    uploadBadgeFace(two, peak, false);
    two.removeFirst();
    EXPECT_EQ(uploadBadgeFace(two, peak, false).index, 2);
    two.append(job(P::queued, K::file, std::nullopt));
    // The newcomer fills the gap instead of raising the total: two jobs against a peak of 2 give 2
    // − 2 + 1 = 1.
    face = uploadBadgeFace(two, peak, false);
    EXPECT_EQ((std::pair{face.index, face.total}), (std::pair{1, 2}));
    // An empty batch hides the badge and forgets the peak.
    face = uploadBadgeFace({}, peak, false);
    EXPECT_FALSE(face.shown);
    // Forgetting the peak lets the next batch start counting at 1 again.
    EXPECT_EQ(peak, 0);
}

TEST(UploadBadge, PanelBox) {
    struct Case {
        int jobs;
        double body, window, keyboard;
        bool compact;
        double height, top;
    };
    // With room, the panel is centred and grows with its rows: two take 172, so 86 each. Nine
    // would need far more than 380, so the cap holds and the top is (800 − 380) / 2 = 210. A short
    // body or an open keyboard makes it compact, and then it sits 8 above the bottom edge. For a
    // body of 400 the height is 0.38 × 400 = 152; for 800 that share would be 304, but 260 is
    // expected.
    const Case cases[] = {
        {2, 800, 900, 0, false, 244, (800 - 244) / 2.0},  // 71 + 172 + 1
        {0, 800, 900, 0, false, 57, (800 - 57) / 2.0},
        {9, 800, 900, 0, false, 380, 210},             // capped at 380
        {3, 400, 900, 0, true, 152, 400 - 152 - 8},    // short body: 0.38 × H
        {5, 800, 900, 120, true, 260, 800 - 260 - 8},  // keyboard open
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jobs);
        const UploadPanelBox box = uploadPanelBox(c.jobs, c.body, c.window, c.keyboard);
        EXPECT_EQ(box.compact, c.compact);
        EXPECT_DOUBLE_EQ(box.height, c.height);
        EXPECT_DOUBLE_EQ(box.top, c.top);
    }
}

TEST(UploadTrackFill, StubFullAndBreathing) {
    // No progress still shows a stub 12 wide.
    EXPECT_DOUBLE_EQ(uploadTrackFill(300, 0, 0).width, 12);
    // Progress above 1 is clamped, so the fill can't run past the track.
    EXPECT_DOUBLE_EQ(uploadTrackFill(300, 1.3, 0).width, 300);
    // With known progress the third argument, the animation's position, changes nothing: half of
    // 300 is 150.
    EXPECT_DOUBLE_EQ(uploadTrackFill(300, 0.5, 0.7).width, 150);
    for (double t : {0.0, 0.25, 0.5, 0.75, 0.99}) {
        // A negative progress means unknown, and the fill then moves with t. Each sample has to
        // stay inside the track and be no narrower than the stub; the 1e-9 allows for rounding in
        // the sum.
        const UploadTrackFill f = uploadTrackFill(300, -1, t);
        EXPECT_GE(f.left, 0);
        EXPECT_LE(f.left + f.width, 300 + 1e-9);
        EXPECT_GE(f.width, 12);
    }
}

// Jobs held in a chosen phase by run functions that wait for the test.
class Hold : public QObject {
    Q_OBJECT
public:
    MediaUploadPhase phase = MediaUploadPhase::uploading;
    // The source of the 40% in the list model test.
    double fraction = 0.4;
    // Reaches only a run that is already waiting. A job still queued has not started listening, so
    // releasing it early has no effect.
    void release() { emit released(); }
signals:
    void released();
};

QCoro::Task<void> heldRun(Hold* hold, std::shared_ptr<ApiCancelToken> token,
                          MediaUploadProgress progress) {
    // Reported once, before waiting, so the job keeps this phase and fraction for as long as it is
    // held.
    progress(hold->phase, hold->fraction);
    // Cancelling has to wake the run as well, or it would wait for a release that never comes. The
    // run then returns normally, without throwing.
    QObject::connect(token.get(), &ApiCancelToken::cancelled, hold, &Hold::released);
    auto waiting = qCoro(hold, &Hold::released);
    co_await std::move(waiting);
}

class UploadViewsTest : public ViewTest {
protected:
    // Enqueues a job that runs until its hold is released. The queue keeps the raw pointer, so the
    // hold has to outlive the run; that is why the tests let their jobs end before their local
    // holds go out of scope. Without a path the job gets one under /nowhere, and the empty
    // callback drops the outcome.
    QString add(Hold* hold, MediaUploadKind kind, const QString& label, const QString& scope = "c1",
                std::optional<QString> foreground = std::nullopt, QString path = {}) {
        return queue.enqueue(
            scope, kind, label, path.isEmpty() ? "/nowhere/" + label : path,
            [](std::exception_ptr, QString) {}, foreground,
            [hold](std::shared_ptr<ApiCancelToken> t, MediaUploadProgress p) {
                return heldRun(hold, std::move(t), std::move(p));
            });
    }
    void publish() { clock.advance(400); }

    // The order of these members matters: the queue refers to the clock, and the view model to the
    // queue and the localizations, so each is built after what it uses and destroyed before it.
    FakeClock clock;
    MediaUploadQueueNotifier queue{clock};
    LocalizationsNotifier l10n{QStringLiteral("en")};
    UploadQueueViewModel uploads{queue, l10n};
};

TEST_F(UploadViewsTest, TheListModelFollowsTheQueueByDiffs) {
    UploadJobListModel model;
    // Attached before the model has a source, so it watches every later change and aborts at the
    // first inconsistent signal.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setSource(&uploads);
    model.setFilter(UploadJobListModel::Filter::Chat);
    model.setConversationId("c1");
    Hold first, second, other;
    first.phase = MediaUploadPhase::preparing;
    const QString a = add(&first, MediaUploadKind::video, "a.mp4");
    add(&second, MediaUploadKind::image, "b.jpg");
    add(&other, MediaUploadKind::file, "c.pdf", "c2");
    publish();
    // Three jobs were added, but c.pdf belongs to c2 and the filter keeps it out.
    ASSERT_EQ(model.rowCount(), 2);
    // Counting starts after the first fill, so the numbers belong to the cancel alone.
    int inserted = 0, removed = 0, changed = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { ++removed; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changed; });
    EXPECT_EQ(model.data(model.index(0), UploadJobListModel::StatusRole), "Preparing video… 40%");
    EXPECT_EQ(model.data(model.index(0), UploadJobListModel::ShowStillRole), false);
    // Cancelling wakes the held run, which frees the queue for the next job.
    queue.cancel(a);
    publish();
    EXPECT_EQ(model.rowCount(), 1);
    // One removal and no insertion: rebuilding the list would give other counts.
    EXPECT_EQ((std::tuple{inserted, removed}), (std::tuple{0, 1}));
    // The second job starts: one row changes, nothing is reset.
    EXPECT_GE(changed, 1);
    EXPECT_EQ(model.data(model.index(0), UploadJobListModel::StatusRole), "Uploading… 40%");
    l10n.setLocale("hu");
    // Read without publishing again: a new locale changes the texts at once, while the queue's
    // data stays the same.
    EXPECT_EQ(model.data(model.index(0), UploadJobListModel::StatusRole), "Feltöltés… 40%");
    EXPECT_EQ(model.data(model.index(0), UploadJobListModel::KindLabelRole), "Fotó");
    second.release();
    other.release();
    // Lets the released runs finish while the holds on this stack still exist.
    FakeClock::settle();
}

// Delegates of views and repeaters hang in the item tree, not the object tree.
QQuickItem* findItem(QQuickItem* from, const QString& name) {
    if (!from) return nullptr;
    if (from->objectName() == name) return from;
    // Depth first, so with several items of one name the first in tree order wins. To reach a
    // later one, start the search from its own container.
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* hit = findItem(child, name)) return hit;
    return nullptr;
}

// Runs each test once per language; the parameter is both the locale and the ending of the
// screenshot names.
class UploadScreenshotsTest : public UploadViewsTest,
                              public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        UploadViewsTest::SetUp();
        // views_x11.sh runs these in a real X window and asks for it here.
        const QString platform = qEnvironmentVariable("QUILLO_EXPECT_QPA");
        if (!platform.isEmpty()) {
            ASSERT_EQ(QGuiApplication::platformName(), platform);
        }
        l10n.setLocale(GetParam());
        // A real clip, because the video row needs a frame to show. If ffmpeg fails the path is
        // empty, add() falls back to /nowhere, and the still frame checks are where it shows.
        clip = upload_test::makeClip(dir.filePath("beach.mkv"), 320, 180, 0.3);
        photo = dir.filePath("IMG_2041.jpg");
        QImage image(120, 90, QImage::Format_RGB32);
        image.fill(QColor("#FF8A65"));
        image.save(photo);
    }
    bool hungarian() const { return QString(GetParam()) == "hu"; }
    // The language in the name keeps the second run from overwriting the first one's pictures.
    QString shot(const QString& name) { return name + "_" + GetParam() + ".png"; }
    QTemporaryDir dir;
    QString clip;
    QString photo;
};

TEST_P(UploadScreenshotsTest, BarRowSectionPanelAndBadge) {
    Hold running, queued, bank;
    running.phase = MediaUploadPhase::uploading;
    running.fraction = 0.62;
    add(&running, MediaUploadKind::video, "Beach day.mkv", "c1", std::nullopt, clip);
    add(&queued, MediaUploadKind::image, "IMG_2041.jpg", "c1", std::nullopt, photo);
    // Added last and under its own scope, so it takes no part in the c1 counts but still waits for
    // its turn in the same queue.
    add(&bank, MediaUploadKind::file, "Tickets.pdf", kMediaBankScope, kMediaBankScope);
    publish();

    // Two list models filter the one view model, by foreground key for the bar and by conversation
    // for the panel. The objectName values are what the checks below look up, so renaming one here
    // breaks its check.
    const QByteArray qml = R"(
import QtQuick
import Quillo
Rectangle {
    id: page
    required property UploadQueueViewModel uploads
    property bool open: false
    color: "#E8ECF4"
    UploadJobListModel { id: fg; source: page.uploads; filter: UploadJobListModel.Foreground; foregroundKey: "media-bank" }
    UploadJobListModel { id: chat; source: page.uploads; filter: UploadJobListModel.Chat; conversationId: "c1" }
    Column {
        x: 16; y: 16; width: 420; spacing: 16
        Rectangle {
            width: parent.width; height: 60; radius: 12; color: "white"
            ComposerUploadBar {
                objectName: "bar"
                x: 12; y: 6; width: parent.width - 24
                label: fg.count > 0 ? fg.barLabel : page.uploads.barFallback
                progress: fg.firstProgress
                cancelTooltip: page.uploads.cancelText
                backgroundLabel: page.uploads.backgroundText
            }
        }
        BackgroundUploadsSection { objectName: "section"; width: parent.width; uploads: page.uploads; conversationId: "c1" }
        ChatUploadQueuePanel { objectName: "panel"; width: parent.width; height: 244; uploads: page.uploads; jobs: chat }
    }
    Rectangle {
        x: 452; y: 16; width: 420; height: 700; color: "#CFD8E6"; clip: true
        ChatBackgroundUploadBadge {
            objectName: "badge"
            anchors.fill: parent
            uploads: page.uploads
            conversationId: "c1"
            windowWidth: 420
            windowHeight: 700
        }
    }
}
)";
    showText(qml, {{"uploads", QVariant::fromValue<QObject*>(&uploads)}});
    settle(700);  // entry animations, the video's still frame
    QQuickItem* still = findItem(qobject_cast<QQuickItem*>(root), "videoStill");
    ASSERT_NE(still, nullptr);
    // The frame is produced in the background, so the test polls for it, at most 15 s, instead of
    // trusting a fixed delay.
    QDeadlineTimer deadline(15000);
    while (!still->property("ready").toBool() && !deadline.hasExpired()) settle(20);
    ASSERT_TRUE(still->property("ready").toBool()) << "no still frame";
    settle(100);
    const bool hu = hungarian();
    // The media bank's job waits behind the chat's: the bar's fallback label.
    EXPECT_EQ(textOf("barLabel"), hu ? "Feltöltés…" : "Uploading…");
    EXPECT_EQ(textOf("sectionTitle"), hu ? "Háttérfeltöltések" : "Background uploads");
    EXPECT_EQ(textOf("panelTitle"), hu ? "Háttérfeltöltések" : "Background uploads");
    EXPECT_TRUE(shown("panelCancelAll"));
    // Both c1 jobs are unfinished, so the index is 2 − 2 + 1 = 1 of 2.
    EXPECT_EQ(textOf("badgeCount"), "1/2");
    // 0.62 is exactly 31 steps of 0.02, so the stepping of the closed badge leaves it as it is.
    EXPECT_EQ(textOf("badgePhase"), "Up 62%");
    EXPECT_FALSE(shown("badgePanel"));
    QObject* wobble = root->findChild<QObject*>("badgeWobble");
    ASSERT_NE(wobble, nullptr);
    EXPECT_TRUE(wobble->property("running").toBool());
    grab(shot("upload_views_collapsed"));

    click("badgeTouch");
    // The opening animation runs on the window's frames, later under load.
    const auto opened = [&] {
        // All three have to hold: the panel is visible, the closed face is gone, and the height
        // has come within half a pixel of the two-row 244. The panel can be visible well before
        // the box has finished growing.
        return shown("badgePanel") && !shown("badgeFace") &&
               std::abs(item("badgeBox")->height() - 244) <= 0.5;
    };
    QDeadlineTimer opening(5000);
    while (!opened() && !opening.hasExpired()) settle(20);
    // The same conditions once more, one by one, so that after a timeout the failure names the one
    // that was missed.
    EXPECT_TRUE(shown("badgePanel"));
    EXPECT_FALSE(shown("badgeFace"));
    EXPECT_NEAR(item("badgeBox")->height(), 244, 0.5);  // two rows
    // The panel's rows are new: the video row asks for its own still.
    QQuickItem* panelStill = findItem(item("badgePanel"), "videoStill");
    ASSERT_NE(panelStill, nullptr);
    QDeadlineTimer stillDeadline(15000);
    while (!panelStill->property("ready").toBool() && !stillDeadline.hasExpired()) settle(20);
    EXPECT_TRUE(panelStill->property("ready").toBool()) << "no still frame in the panel";
    grab(shot("upload_views_open"));

    // The last job leaving folds the panel and hides the badge.
    for (Hold* h : {&running, &queued, &bank}) {
        // In queue order, settling after each: the next job starts only when the one before has
        // ended, and a release sent before that would be lost.
        h->release();
        FakeClock::settle();
    }
    publish();
    // Leaves time for the folding animation before the badge is checked.
    settle(800);
    EXPECT_FALSE(shown("badgeBox"));
    // The section goes too, since no c1 job is left to list.
    EXPECT_FALSE(shown("section"));
    // Hidden, the badge spends no frames on its arrow.
    EXPECT_FALSE(wobble->property("running").toBool());
}

INSTANTIATE_TEST_SUITE_P(Languages, UploadScreenshotsTest, ::testing::Values("en", "hu"));

}  // namespace

#include "upload_views_test.moc"
