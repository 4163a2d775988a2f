/*
 * Checks which still PNGs count as usable and that the cache reads each one only once. Generated
 * images sit on either side of each limit for emojiStillLooksValid(), while the cache tests
 * resolve bundled assets and compare readCount() with the number of paths asked for. The catalog
 * and the cache hold static state, so the fixture resets both around each test.
 */
#include "core/emoji/emoji_stills.h"
#include "core/emoji/emoji_catalog.h"

#include "await_task.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// A PNG of the given size, transparent but for an opaque rectangle. Faint
// noise (alpha at most `noiseAlpha`) keeps the file above the size cut-off.
QByteArray png(int w, int h, QList<QRect> rects, int alpha = 255, int noiseAlpha = 12) {
    QImage img(w, h, QImage::Format_ARGB32);
    // The fixed seed gives the same noise on each run, so the cases do not vary between runs.
    QRandomGenerator rng(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y,
                         qRgba(rng.bounded(256), rng.bounded(256), rng.bounded(256),
                               rng.bounded(noiseAlpha + 1)));
    // setPixel() overwrites the noise instead of blending with it, so the rectangle has exactly
    // the given alpha. QRect::bottom() and right() are the last row and column inside, hence the
    // <=.
    for (const QRect& opaque : rects)
        for (int y = opaque.top(); y <= opaque.bottom(); ++y)
            for (int x = opaque.left(); x <= opaque.right(); ++x)
                img.setPixel(x, y, qRgba(200, 150, 0, alpha));
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

TEST(EmojiStillValidation, Thresholds) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool valid;
    };
    const QByteArray good = png(256, 256, {QRect(28, 28, 200, 200)});
    // Noise stays at alpha 12 or below and so never counts as opaque. The pixel-count pair draws
    // 100 x 79 = 7900 pixels plus a single row of 99 or 100 at row 129, which stretches the box to
    // rows 30 to 129 and leaves only the count to differ. A top band is refused only when it both
    // starts above row 24 and is less than 180 high; changing either one is enough to pass.
    const Case cases[] = {
        {"a drawn still", good, true},
        {"1999 bytes", good.left(1999), false},
        {"2000 bytes of a cut PNG are decoded and fail", good.left(2000), false},
        {"31 pixels wide", png(31, 400, {QRect(0, 0, 31, 400)}), false},
        {"alpha 12 is transparent", png(256, 256, {QRect(28, 28, 200, 200)}, 12), false},
        {"alpha 13 is opaque", png(256, 256, {QRect(28, 28, 200, 200)}, 13), true},
        {"7999 opaque pixels, box 100x100",
         png(256, 256, {QRect(30, 30, 100, 79), QRect(30, 129, 99, 1)}), false},
        {"8000 opaque pixels, box 100x100",
         png(256, 256, {QRect(30, 30, 100, 79), QRect(30, 129, 100, 1)}), true},
        {"box 95 wide", png(256, 256, {QRect(30, 30, 95, 200)}), false},
        {"box 96 wide", png(256, 256, {QRect(30, 30, 96, 200)}), true},
        {"top band at row 23, 179 high", png(256, 256, {QRect(20, 23, 200, 179)}), false},
        {"same band at row 24", png(256, 256, {QRect(20, 24, 200, 179)}), true},
        {"row 23, 180 high", png(256, 256, {QRect(20, 23, 200, 180)}), true},
        {"not an image", QByteArray(4000, 'x'), false},
    };
    for (const Case& c : cases) EXPECT_EQ(emojiStillLooksValid(c.bytes), c.valid) << c.name;
}

class EmojiStillCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A verdict left over from an earlier test would save a read and make the counts below
        // come out short.
        EmojiCatalog::resetForTesting();
        EmojiStillCache::resetForTesting();
    }
    void TearDown() override {
        EmojiCatalog::resetForTesting();
        EmojiStillCache::resetForTesting();
    }
};

TEST_F(EmojiStillCacheTest, EveryShippedStillPasses) {
    const auto packs = awaitTask(EmojiCatalog::loadAllPacks());
    int count = 0;
    for (const EmojiPack& p : packs)
        for (const EmojiEntry& e : p.emojis) {
            EXPECT_TRUE(awaitTask(EmojiStillCache::resolve(e.stillAssetPath())).has_value())
                << e.id.toStdString();
            ++count;
        }
    // Equality also needs every entry to have its own still path, since a shared one would be read
    // once but counted twice.
    EXPECT_EQ(EmojiStillCache::readCount(), count);
}

TEST_F(EmojiStillCacheTest, UnusableStillsAreRefusedOnceEach) {
    const QStringList ids = {"tiny-still",     "narrow-still",  "sparse-still",
                             "top-band-still", "not-png-still", "missing-still"};
    // The second round asks for the same six paths, so the count stays at 6, not 12. The missing
    // file counts as a read too.
    for (int round = 0; round < 2; ++round)
        for (const QString& id : ids) {
            const QString path = EmojiCatalog::stillAssetFor("test_unusable", id);
            EXPECT_FALSE(awaitTask(EmojiStillCache::resolve(path)).has_value()) << id.toStdString();
            // An empty result from resolve() is the refusal itself, while cached() has a value as
            // soon as a verdict is known, even a refusal.
            ASSERT_TRUE(EmojiStillCache::cached(path).has_value());
        }
    EXPECT_EQ(EmojiStillCache::readCount(), ids.size());
}

}  // namespace
