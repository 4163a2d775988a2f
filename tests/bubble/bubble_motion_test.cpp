// The enter and delete motion of list rows, sampled while it runs: a new
// message opens its space and fades in, a deleted one cross-fades into its
// tombstone while the row's height morphs, nothing moves with the
// animations switched off, and a row removed mid-transition warns nothing.

#include "bubble_fixture.h"
#include "core/prefs/chat_prefs.h"

namespace {

struct Sample {
    double height = 0;
    double opacity = 0;
    bool leaving = false;
};

class BubbleMotionTest : public BubbleViewTest {
protected:
    // Samples the row of `id` at every animation step of the window and
    // between them, for `ms`.
    QList<Sample> sample(const QString& id, int ms) {
        QList<Sample> out;
        const auto take = [&] {
            if (QQuickItem* row = rowItem(id)) {
                auto* current = findItem(row, QStringLiteral("currentBubble"));
                auto* leaving = findItem(row, QStringLiteral("leavingBubble"));
                out.append({row->height(), current ? current->opacity() : -1,
                            leaving && leaving->isVisible()});
            }
        };
        const auto connection =
            QObject::connect(view.get(), &QQuickWindow::afterAnimating, view.get(), take);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QTest::qWait(5);
            take();
        }
        QObject::disconnect(connection);
        take();
        return out;
    }

    // Sends an own text and returns the id of the server's copy, whose row
    // replaces the optimistic one and enters with motion.
    QString sendOwn(const QString& text) {
        EXPECT_TRUE(awaitTask(model->controller().send({{"type", "text"}, {"text", text}})));
        QString id;
        EXPECT_TRUE(waitFor(
            [&] {
                for (const ChatMessageRow& r : model->rows())
                    if (!r.message.hasTemporaryId() && r.message.text == text) id = r.message.id;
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
    const QList<Sample> samples = sample(id, 800);
    ASSERT_GE(samples.size(), 3);
    const double full = samples.last().height;
    EXPECT_GT(full, 20);
    EXPECT_DOUBLE_EQ(samples.last().opacity, 1);
    bool partlyOpenAndHidden = false;
    bool openAndFading = false;
    for (const Sample& s : samples) {
        if (s.height > 0 && s.height < full - 1 && s.opacity == 0) partlyOpenAndHidden = true;
        if (s.height >= full - 0.5 && s.opacity > 0 && s.opacity < 1) openAndFading = true;
    }
    EXPECT_TRUE(partlyOpenAndHidden);
    EXPECT_TRUE(openAndFading);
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
    QTest::qWait(30);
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
    QTest::qWait(100);
    ASSERT_TRUE(findItem(rowItem(QStringLiteral("m-sc-own-1")), QStringLiteral("leavingBubble"))
                    ->isVisible());
    model->controller().clearLocal();
    QTest::qWait(500);
    EXPECT_EQ(rowItem(QStringLiteral("m-sc-own-1")), nullptr);
    // TearDown fails the test on any QML warning.
}

}  // namespace
