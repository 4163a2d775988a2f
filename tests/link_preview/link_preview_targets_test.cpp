// Which links of a text become page-preview targets, and of which kind.
#include "core/link_preview/link_preview_targets.h"

#include <gtest/gtest.h>

namespace {

// Follows a link from raw text to preview target: a url is cleaned up, given a kind, and kept,
// merged or dropped by the extraction. On instagram.com only post, reel and tv paths get the
// instagram kind, in any letter case; a profile or the bare host is unknown, as is a url that
// cannot be parsed. Other subdomains, such as about.instagram.com or shop.tiktok.com, are plain
// links, while vm and vt are TikTok's own short-link hosts.
TEST(LinkPreviewTargetsTest, ClassifyTable) {
    const struct {
        const char* url;
        LinkPreviewKind kind;
    } cases[] = {
        {"https://www.instagram.com/p/ABC123/", LinkPreviewKind::instagram},
        {"https://instagram.com/reel/XYZ/", LinkPreviewKind::instagram},
        {"https://instagram.com/REELS/XYZ/", LinkPreviewKind::instagram},
        {"https://instagram.com/tv/XYZ", LinkPreviewKind::instagram},
        {"https://www.instagram.com/someone/", LinkPreviewKind::unknown},
        {"https://www.instagram.com/", LinkPreviewKind::unknown},
        {"https://about.instagram.com/p/ABC/", LinkPreviewKind::link},
        {"https://www.tiktok.com/@kata/video/1", LinkPreviewKind::tiktok},
        {"https://vm.tiktok.com/ZMabc/", LinkPreviewKind::tiktok},
        {"https://vt.tiktok.com/ZSabc/", LinkPreviewKind::tiktok},
        {"https://shop.tiktok.com/x", LinkPreviewKind::link},
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ", LinkPreviewKind::link},
        {"https://example.org/a", LinkPreviewKind::link},
        {"http://exa mple.org/", LinkPreviewKind::unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(classifyLinkPreviewUrl(c.url), c.kind) << c.url;
    // This text carries the enum's name in front, unlike the bare "tiktok" a preview stores as its
    // kind, so the two strings are not interchangeable.
    EXPECT_EQ(linkPreviewKindText(LinkPreviewKind::tiktok), "LinkPreviewKind.tiktok");
}

// Targets come out in text order, at most three. Duplicates are found after normalising, so "a,"
// and "a." merge into one. Video and film links are left out, and a video id also rules out any
// other link that contains it, here the mirror.test one.
TEST(LinkPreviewTargetsTest, ExtractTable) {
    const struct {
        const char* name;
        QString text;
        QList<LinkPreviewTarget> targets;
    } cases[] = {
        {"same link with comma and full stop is one target",
         "see https://example.org/a, and https://example.org/a.",
         {{"https://example.org/a", LinkPreviewKind::link}}},
        {"a fourth link is never a target",
         "https://a.test/1 https://b.test/2 https://c.test/3 https://d.test/4",
         {{"https://a.test/1", LinkPreviewKind::link},
          {"https://b.test/2", LinkPreviewKind::link},
          {"https://c.test/3", LinkPreviewKind::link}}},
        {"photo-site profile is skipped",
         "https://instagram.com/someone https://example.org/x",
         {{"https://example.org/x", LinkPreviewKind::link}}},
        {"video link is left to the video previews; the other link stays",
         "https://youtu.be/dQw4w9WgXcQ https://example.org/x",
         {{"https://example.org/x", LinkPreviewKind::link}}},
        {"film link is left to the film previews",
         "https://www.imdb.com/title/tt0133093/ https://example.org/x",
         {{"https://example.org/x", LinkPreviewKind::link}}},
        {"a video-site page without an id is an ordinary page",
         "https://www.youtube.com/@channel",
         {{"https://www.youtube.com/@channel", LinkPreviewKind::link}}},
        {"any link holding another link's video id is left out",
         "https://youtu.be/dQw4w9WgXcQ https://mirror.test/dQw4w9WgXcQ",
         {}},
        {"scheme and host are normalised",
         "HTTPS://Example.ORG/Path",
         {{"https://example.org/Path", LinkPreviewKind::link}}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(extractLinkPreviewTargets(c.text), c.targets) << c.name;
}

TEST(LinkPreviewTargetsTest, NormaliseDropsTrailingPunctuationAndKeepsUnparsable) {
    EXPECT_EQ(normalizePreviewUrl("  https://example.org/a)]. "), "https://example.org/a");
    EXPECT_EQ(normalizePreviewUrl("example.org/x"), "https://example.org/x");
    EXPECT_EQ(normalizePreviewUrl("http://exa mple"), "http://exa mple");
}

}  // namespace
