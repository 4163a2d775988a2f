// The rules that judge a page preview.
#include "core/link_preview/link_preview_quality.h"

#include <gtest/gtest.h>

namespace {

// Pins down how a preview is scored, compared, judged complete and given a title or image to show.
// The helper leaves image, description, author and site name unset unless a case passes them, so
// unset and empty strings can be told apart in the tables. One idea runs through the scoring,
// fetch and display tests: a title that only repeats the host, the site name or a generic site
// label does not count as real, and a TikTok logo does not count as an image. The later tests
// cover the titles derived from a url when no real one exists.
LinkPreview preview(QString url, QString kind, QString title, std::optional<QString> image = {},
                    std::optional<QString> description = {}, std::optional<QString> author = {},
                    std::optional<QString> site = {}) {
    LinkPreview p;
    p.url = std::move(url);
    p.kind = std::move(kind);
    p.title = std::move(title);
    p.imageUrl = std::move(image);
    p.description = std::move(description);
    p.author = std::move(author);
    p.siteName = std::move(site);
    return p;
}

TEST(LinkPreviewQualityTest, RichnessTable) {
    const struct {
        const char* name;
        LinkPreview p;
        int score;
    } cases[] = {
        {"everything",
         preview("https://a.test/1", "link", "Real", "https://a.test/i.png", "d", "au"), 9},
        {"only a real title", preview("https://a.test/1", "link", "Real"), 2},
        {"readable slug, empty title", preview("https://a.test/lake-walk", "link", ""), 2},
        {"nothing", preview("https://a.test/1", "link", ""), 0},
        {"title equal to host is not real", preview("https://www.a.test/1", "link", "A.TEST"), 0},
        {"tiktok logo scores no image",
         preview("https://tiktok.com/@u/video/1", "tiktok", "Real clip",
                 "https://x/tiktok-logo.png"),
         2},
        {"empty author and description score nothing",
         preview("https://a.test/1", "link", "", std::nullopt, "", ""), 0},
    };
    // EXPECT carries on after a failure, so one run reports each broken row, and the streamed name
    // tells which one it was.
    for (const auto& c : cases) EXPECT_EQ(previewRichness(c.p), c.score) << c.name;
}

// The order of arguments matters only on a tie: both previews here score 2, and the first one
// wins.
TEST(LinkPreviewQualityTest, PickKeepsTheFirstOnEqualRichness) {
    const LinkPreview a = preview("https://a.test/1", "link", "First");
    const LinkPreview b = preview("https://a.test/1", "link", "Second");
    EXPECT_EQ(pickRicherLinkPreview(a, b)->title, "First");
    // The added image lifts the second preview above the first one's 2 points, which is what it
    // takes to displace it.
    const LinkPreview richer = preview("https://a.test/1", "link", "Second", "https://i/x.png");
    EXPECT_EQ(pickRicherLinkPreview(a, richer)->title, "Second");
    // A missing side loses to a present one, and two missing sides give an empty result rather
    // than a blank preview.
    EXPECT_EQ(pickRicherLinkPreview(std::nullopt, b)->title, "Second");
    EXPECT_FALSE(pickRicherLinkPreview(std::nullopt, std::nullopt));
}

TEST(LinkPreviewQualityTest, NeedsClientFetchTable) {
    const struct {
        const char* name;
        LinkPreview p;
        bool needs;
    } cases[] = {
        {"link with image, no title", preview("https://a.test/1", "link", "", "https://i/x.png"),
         false},
        {"link with nothing", preview("https://a.test/1", "link", ""), true},
        {"link with a real title only", preview("https://a.test/1", "link", "Title"), false},
        {"price site with image, no title",
         preview("https://www.skroutz.gr/s/1/x.html", "link", "", "https://i/x.png"), true},
        {"price site without description",
         preview("https://skroutz.gr/s/1/x.html", "link", "Phone", "https://i/x.png"), true},
        {"price site complete",
         preview("https://skroutz.gr/s/1/x.html", "link", "Phone", "https://i/x.png", "d"), false},
        {"instagram generic title",
         preview("https://instagram.com/p/1/", "instagram", "Instagram", "https://i/x.png"), true},
        {"instagram without image", preview("https://instagram.com/p/1/", "instagram", "Kata"),
         true},
        {"instagram good",
         preview("https://instagram.com/p/1/", "instagram", "Kata", "https://i/x.png"), false},
        {"tiktok logo image",
         preview("https://tiktok.com/@u/video/1", "tiktok", "Real",
                 "https://x/obj/tiktok-web-common/a.png"),
         true},
        {"tiktok good",
         preview("https://tiktok.com/@u/video/1", "tiktok", "Real", "https://i/x.png"), false},
        {"other kind with title", preview("https://a.test/1", "other", "Title"), false},
        {"other kind with nothing", preview("https://a.test/1", "other", ""), true},
    };
    for (const auto& c : cases) EXPECT_EQ(linkPreviewNeedsClientFetch(c.p), c.needs) << c.name;
}

TEST(LinkPreviewQualityTest, RealTitlesAndFallbackTitles) {
    // Image, description and author are passed as empty optionals only to reach the site name, the
    // last parameter.
    const auto real = [](QString url, QString kind, QString title,
                         std::optional<QString> site = {}) {
        return linkPreviewHasRealTitle(preview(url, kind, title, {}, {}, {}, site));
    };
    // "Instagram Reel" and "Instagram TV" count as real although the fallback below produces the
    // same words; "Instagram Post" does not, in either spelling.
    EXPECT_TRUE(real("https://instagram.com/reel/1/", "instagram", "Instagram Reel"));
    EXPECT_TRUE(real("https://instagram.com/tv/1/", "instagram", "Instagram TV"));
    EXPECT_TRUE(real("https://tiktok.com/@kata/video/1", "tiktok", "@kata on TikTok"));
    EXPECT_FALSE(real("https://instagram.com/p/1/", "instagram", "Instagram Post"));
    EXPECT_FALSE(real("https://instagram.com/x", "instagram", "Instagram post"));
    EXPECT_FALSE(real("https://tiktok.com/v", "tiktok", "TikTok video"));
    EXPECT_FALSE(real("https://tiktok.com/v", "tiktok", "TikTok - Make Your Day"));
    // The title is compared with the site name without regard to case, so "walks" on the site
    // "Walks" says nothing new.
    EXPECT_FALSE(real("https://a.test/1", "link", "walks", QStringLiteral("Walks")));
    EXPECT_FALSE(real("https://a.test/1", "link", "a.test"));
    EXPECT_FALSE(real("https://a.test/1", "link", "WWW.A.TEST"));

    // The path picks the label: /reels/ gives Reel, /tv/ gives TV and /p/ gives "Post" with a
    // capital, while a url with no such path gets the lower-case "post".
    EXPECT_EQ(instagramFallbackTitle("https://instagram.com/reels/x/"), "Instagram Reel");
    EXPECT_EQ(instagramFallbackTitle("https://instagram.com/tv/x/"), "Instagram TV");
    EXPECT_EQ(instagramFallbackTitle("https://instagram.com/p/x/"), "Instagram Post");
    EXPECT_EQ(instagramFallbackTitle("https://instagram.com/"), "Instagram post");
    // The host matches in any letter case, but the handle keeps its own, so @Kata.x comes back
    // unchanged. A short link carries no handle and falls back to "TikTok video", which the checks
    // above do not accept as real.
    EXPECT_EQ(tiktokFallbackTitle("https://www.TikTok.com/@Kata.x/video/1"), "@Kata.x on TikTok");
    EXPECT_EQ(tiktokFallbackTitle("https://vm.tiktok.com/ZMabc/"), "TikTok video");
}

// The title comes from the last path segment: the extension goes, percent escapes are decoded, and
// runs of hyphens and underscores become single spaces, so lake-walk__in_autumn.html reads "lake
// walk in autumn". Segments such as 123456, abc or ab give no title at all. On the price site the
// trailing piece count is dropped too, turning Phone-X-128GB-2pcs into "Phone X 128GB".
TEST(LinkPreviewQualityTest, TitleFromUrlTable) {
    const struct {
        const char* url;
        std::optional<QString> title;
    } cases[] = {
        {"https://a.test/news/123456", std::nullopt},
        {"https://a.test/news/lake-walk__in_autumn.html", QStringLiteral("lake walk in autumn")},
        {"https://a.test/news/abc.html", std::nullopt},
        {"https://a.test/", std::nullopt},
        {"https://a.test/caf%C3%A9-menu", QStringLiteral("caf\u00e9 menu")},
        {"https://www.skroutz.gr/s/123/Phone-X-128GB-2pcs.html", QStringLiteral("Phone X 128GB")},
        {"https://skroutz.gr/s/123/ab.html", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(linkPreviewTitleFromUrl(c.url), c.title) << c.url;
}

TEST(LinkPreviewQualityTest, FallbackPreviewOfATarget) {
    const LinkPreview plain = fallbackLinkPreview({"https://www.a.test/1", LinkPreviewKind::link});
    EXPECT_EQ(plain.title, "");
    EXPECT_EQ(plain.siteName, "a.test");
    EXPECT_EQ(plain.kind, "link");
    EXPECT_FALSE(plain.imageUrl);
    const LinkPreview reel =
        fallbackLinkPreview({"https://instagram.com/reel/XYZ/", LinkPreviewKind::instagram});
    EXPECT_EQ(reel.title, "Instagram Reel");
    EXPECT_EQ(reel.kind, "instagram");
    const LinkPreview clip =
        fallbackLinkPreview({"https://www.tiktok.com/@kata/video/1", LinkPreviewKind::tiktok});
    EXPECT_EQ(clip.title, "@kata on TikTok");
}

TEST(LinkPreviewQualityTest, DisplayTitleAndImage) {
    // The stored title equals the host, so the slug replaces it; a generic "Instagram" is likewise
    // replaced by the label its path gives.
    EXPECT_EQ(linkPreviewDisplayTitle(preview("https://a.test/lake-walk", "link", "a.test")),
              "lake walk");
    EXPECT_EQ(
        linkPreviewDisplayTitle(preview("https://instagram.com/reel/1", "instagram", "Instagram")),
        "Instagram Reel");
    // A title of blanks with no slug to fall back on ends as an empty string.
    EXPECT_EQ(linkPreviewDisplayTitle(preview("https://a.test/1", "link", "  ")), "");
    EXPECT_EQ(
        linkPreviewDisplayImageUrl(preview("https://a.test/1", "link", "", " https://i/x.png ")),
        QStringLiteral("https://i/x.png"));
    // A logo is withheld from display as well as from the score, so the result is an empty
    // optional.
    EXPECT_FALSE(linkPreviewDisplayImageUrl(
        preview("https://tiktok.com/1", "tiktok", "", "https://x/tiktok_web_app_icon.png")));
}

// A value that is not an object yields no preview, and neither does an object with just a numeric
// title. When the response leaves the kind out, it becomes "link".
TEST(LinkPreviewQualityTest, PreviewFromResponse) {
    EXPECT_FALSE(linkPreviewFromResponse(QJsonValue(QStringLiteral("no"))));
    EXPECT_FALSE(linkPreviewFromResponse(QJsonObject{{"title", 5}}));
    const auto p = linkPreviewFromResponse(QJsonObject{{"url", "https://a.test/"}, {"title", "T"}});
    // ASSERT ends the test here if the optional is empty, since the next lines dereference it.
    ASSERT_TRUE(p);
    EXPECT_EQ(p->kind, "link");
    EXPECT_EQ(p->title, "T");
}

}  // namespace
