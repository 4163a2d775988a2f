// The enter and delete motion of list rows, sampled while it runs: a new
// message opens its space and fades in, a deleted one cross-fades into its
// tombstone while the row's height morphs, nothing moves with the
// animations switched off, and a row removed mid-transition warns nothing.
// The animations' time moves only when a test steps it, 10 ms at a time, so
// the samples fall at the same points of the motion however loaded the
// machine is.

#include "bubble_fixture.h"
#include "core/prefs/chat_prefs.h"

#include <QAnimationDriver>

namespace {

struct Sample {
    double height = 0;
    double opacity = 0;
    bool leaving = false;
};

// Animation time that moves only when the test steps it.
class SteppedAnimationDriver final : public QAnimationDriver {
public:
    SteppedAnimationDriver() {
        // The animation system starts the driver when an animation starts,
        // and counts from its elapsed time then.
        connect(this, &QAnimationDriver::started, this, [this] { m_elapsed = 0; });
        install();
    }
    ~SteppedAnimationDriver() override { uninstall(); }
    void step(qint64 ms) {
        m_elapsed += ms;
        advance();
    }
    qint64 elapsed() const override { return m_elapsed; }

private:
    qint64 m_elapsed = 0;
};

class BubbleMotionTest : public BubbleViewTest {
protected:
    void SetUp() override {
        BubbleViewTest::SetUp();
        driver = std::make_unique<SteppedAnimationDriver>();
    }
    void TearDown() override {
        driver.reset();
        BubbleViewTest::TearDown();
    }

    // Moves the animations on by `ms`, 10 ms a step, and samples the row of
    // `id` after every step.
    QList<Sample> sample(const QString& id, int ms) {
        QList<Sample> out;
        for (int t = 0; t < ms; t += 10) {
            // Lets animations asked to start (Qt.callLater, queued starts) start.
            QCoreApplication::processEvents();
            driver->step(10);
            if (QQuickItem* row = rowItem(id)) {
                auto* current = findItem(row, QStringLiteral("currentBubble"));
                auto* leaving = findItem(row, QStringLiteral("leavingBubble"));
                out.append({row->height(), current ? current->opacity() : -1,
                            leaving && leaving->isVisible()});
            }
        }
        return out;
    }

    std::unique_ptr<SteppedAnimationDriver> driver;

    // Sends an own text and returns the id of the server's copy, whose row
    // replaces the optimistic one and enters with motion.
    QString sendOwn(const QString& text) {
        EXPECT_TRUE(awaitTask(model->controller().send({{"type", "text"}, {"text", text}})));
        QString id;
        EXPECT_TRUE(waitFor(
            [&] {
                for (int i = 0; i < model->rowCount(); ++i) {
                    const Message& m = model->messageAt(i);
                    if (!m.hasTemporaryId() && m.text == text) id = m.id;
                }
                return !id.isEmpty() && rowItem(id) != nullptr;
            },
            5000));
        return id;
    }
};

TEST_F(BubbleMotionTest, ANewMessageOpensItsSpaceThenFadesIn) {
    showGallery(QSize(720, 1200), true);
    settle(400);
    const QString id = sendOwn(QStringLiteral("hello with motion"));
    const QList<Sample> samples = sample(id, 500);
    // 300 ms in 10 ms steps: every phase is sampled many times.
    ASSERT_EQ(samples.size(), 50);
    const double full = samples.last().height;
    EXPECT_GT(full, 20);
    EXPECT_DOUBLE_EQ(samples.last().opacity, 1);
    int partlyOpenAndHidden = 0;
    int openAndFading = 0;
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const Sample& s = samples[i];
        if (s.height > 0 && s.height < full - 1 && s.opacity == 0) ++partlyOpenAndHidden;
        if (s.height >= full - 0.5 && s.opacity > 0 && s.opacity < 1) ++openAndFading;
        // The space only opens and the row only fades in; it never fades in
        // before most of its space is open.
        if (i > 0) {
            EXPECT_GE(s.height, samples[i - 1].height) << i;
            EXPECT_GE(s.opacity, samples[i - 1].opacity) << i;
        }
        if (s.opacity > 0) {
            EXPECT_GT(s.height, full * 0.9) << i;
        }
    }
    EXPECT_GE(partlyOpenAndHidden, 8);
    EXPECT_GE(openAndFading, 8);
    // Done 300 ms after it started (a few steps after the row appeared).
    EXPECT_DOUBLE_EQ(samples[35].height, full);
    EXPECT_DOUBLE_EQ(samples[35].opacity, 1);
}

TEST_F(BubbleMotionTest, ADeletedMessageCrossFadesIntoItsTombstone) {
    showGallery(QSize(720, 1200));
    settle(300);
    const QString id = QStringLiteral("m-sc-own-2");
    const double before = rowItem(id)->height();
    auto deleting = model->controller().deleteMessage(id);
    awaitTask(std::move(deleting));
    const QList<Sample> samples = sample(id, 600);
    ASSERT_FALSE(samples.isEmpty());
    bool sawLeaving = false;
    bool sawBetween = false;
    for (const Sample& s : samples) {
        sawLeaving = sawLeaving || s.leaving;
        // The tombstone may be taller or shorter than the bubble it replaces.
        const double after = samples.last().height;
        if (s.height > std::min(before, after) + 0.2 && s.height < std::max(before, after) - 0.2)
            sawBetween = true;
    }
    EXPECT_TRUE(sawLeaving);
    EXPECT_TRUE(sawBetween);
    EXPECT_FALSE(samples.last().leaving);
    EXPECT_NE(samples.last().height, before);
    EXPECT_NE(findItem(rowItem(id), QStringLiteral("tombstone")), nullptr);
}

TEST_F(BubbleMotionTest, WithTheSwitchOffNothingMoves) {
    client->container.read(chatBubbleAnimationsEnabledProvider).setEnabled(false);
    showGallery(QSize(720, 1200), true);
    settle(300);
    const QString id = sendOwn(QStringLiteral("no motion"));
    const QList<Sample> entering = sample(id, 120);
    ASSERT_FALSE(entering.isEmpty());
    for (const Sample& s : entering) {
        EXPECT_DOUBLE_EQ(s.opacity, 1);
        EXPECT_DOUBLE_EQ(s.height, entering.first().height);
    }
    auto deleting = model->controller().deleteMessage(QStringLiteral("m-sc-own-3"));
    awaitTask(std::move(deleting));
    for (const Sample& s : sample(QStringLiteral("m-sc-own-3"), 120)) EXPECT_FALSE(s.leaving);
}

TEST_F(BubbleMotionTest, ARowRemovedMidTransitionLeavesNoWarning) {
    showGallery(QSize(720, 1200));
    settle(300);
    auto deleting = model->controller().deleteMessage(QStringLiteral("m-sc-own-1"));
    awaitTask(std::move(deleting));
    sample(QStringLiteral("m-sc-own-1"), 100);
    ASSERT_TRUE(findItem(rowItem(QStringLiteral("m-sc-own-1")), QStringLiteral("leavingBubble"))
                    ->isVisible());
    model->controller().clearLocal();
    sample(QStringLiteral("m-sc-own-1"), 500);
    settle(100);
    EXPECT_EQ(rowItem(QStringLiteral("m-sc-own-1")), nullptr);
    // TearDown fails the test on any QML warning.
}

}  // namespace
