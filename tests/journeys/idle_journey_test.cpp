// A window left alone draws nothing: once the home (and then a chat) has
// settled, no further frame comes while nobody touches it. Frames are
// counted as the window swaps them; nothing here measures time or CPU.

#include "journey.h"

#include <QElapsedTimer>
#include <QQuickWindow>

#include <atomic>

namespace {

class IdleJourney : public Journey {
protected:
    void countFrames() {
        // Swapped on the render thread when there is one.
        QObject::connect(
            window(), &QQuickWindow::frameSwapped, window(), [this] { m_frames.fetch_add(1); },
            Qt::DirectConnection);
    }

    // Waits until a second and a half passes without a frame; false when
    // frames keep coming for the whole step's deadline.
    bool waitSettled() {
        int seen = m_frames.load();
        QElapsedTimer quiet;
        quiet.start();
        return waitFor([&] {
            const int now = m_frames.load();
            if (now != seen) {
                seen = now;
                quiet.restart();
            }
            return quiet.elapsed() >= 1500;
        });
    }

    // The frames that came in the next three seconds of nobody touching the
    // window (fewer when one comes earlier).
    int framesWhileLeftAlone() {
        const int settled = m_frames.load();
        waitFor([&] { return m_frames.load() > settled; }, 3000);
        return m_frames.load() - settled;
    }

    std::atomic<int> m_frames{0};
};

}  // namespace

TEST_F(IdleJourney, ASettledHomeAndChatDrawNoFurtherFrame) {
    startApp();
    countFrames();
    signIn(QString::fromLatin1(demo::kAdminEmail));
    // The unshielded badge (no capture protection here) breathes when it
    // shows, then rests with everything else.
    ASSERT_TRUE(waitSettled()) << "the home kept drawing";
    EXPECT_EQ(framesWhileLeftAlone(), 0);

    click(QStringLiteral("railEntry_") + kDirectChat);
    ASSERT_TRUE(waitShown(QStringLiteral("composerField")));
    ASSERT_TRUE(waitSettled()) << "the chat kept drawing";
    EXPECT_EQ(framesWhileLeftAlone(), 0);
}
