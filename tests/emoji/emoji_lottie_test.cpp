/*
 * Checks where in its run, as a fraction from 0 to 1, an emoji animation comes to rest. Inline
 * JSON covers the marker rules and the input that is refused, then a bundled animation found
 * through the catalog is held to the same calculation.
 */
#include "core/emoji/emoji_lottie.h"
#include "core/emoji/emoji_catalog.h"

#include <gtest/gtest.h>

namespace {

TEST(EmojiLottie, RestProgress) {
    struct Case {
        const char* name;
        const char* json;
        double progress;
    };
    // Progress is (tm - ip) / (op - ip): with ip 10, op 50 and the marker at 20, 10 / 40 = 0.25.
    // It needs no frame rate, so "fr" may be absent.
    const Case cases[] = {
        {"rest marker", R"({"ip":0,"op":60,"fr":30,"markers":[{"cm":"rest","tm":30}]})", 0.5},
        {"capitals and spaces",
         R"({"ip":10,"op":50,"markers":[{"cm":"x","tm":12},{"cm":"  REST ","tm":20}]})", 0.25},
        {"first rest marker wins",
         R"({"ip":0,"op":40,"markers":[{"cm":"rest","tm":10},{"cm":"rest","tm":30}]})", 0.25},
        {"no rest marker rests on the last frame",
         R"({"ip":0,"op":40,"markers":[{"cm":"wave","tm":10}]})", 1.0},
        {"no markers", R"({"ip":0,"op":40})", 1.0},
    };
    for (const Case& c : cases) {
        const auto comp = EmojiLottieComposition::fromJson(c.json);
        ASSERT_TRUE(comp.has_value()) << c.name;
        EXPECT_DOUBLE_EQ(emojiLottieRestProgress(*comp), c.progress) << c.name;
    }
    // Equal ip and op would make that divisor zero, so no composition is returned.
    EXPECT_FALSE(EmojiLottieComposition::fromJson("{\"ip\":5,\"op\":5}").has_value());
    EXPECT_FALSE(EmojiLottieComposition::fromJson("not json").has_value());
}

// The generated animations rest on the frame their still was drawn from.
TEST(EmojiLottie, ShippedAnimationRestsOnItsStillFrame) {
    const auto comp =
        EmojiLottieComposition::forAsset(EmojiCatalog::assetFor("yellow_heads", "smile"));
    ASSERT_TRUE(comp.has_value());
    EXPECT_DOUBLE_EQ(emojiLottieRestProgress(*comp), 30.0 / 45.0);
    EXPECT_DOUBLE_EQ(comp->durationMs(), 1500.0);
}

}  // namespace
