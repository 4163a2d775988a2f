// What the bubble asks: visible previews under the switches and the text
// without previewed links.
#include "core/link_preview/link_preview_text.h"

#include <gtest/gtest.h>

namespace {

// Covers two questions about a message: whether any preview may show under the three switches, and
// what text is left once previewed links are taken out. The first is asked both of raw text, whose
// targets are worked out on the spot, and of previews already stored on a message, where the kind
// decides. The helper fills only url and kind, since the stored checks here turn on nothing else.
LinkPreview stored(QString url, QString kind) {
    LinkPreview p;
    p.url = std::move(url);
    p.kind = std::move(kind);
    return p;
}

TEST(LinkPreviewTextTest, VisibilityUnderTheSwitches) {
    // (instagram, master, tiktok) as the bubble passes them.
    const QString ig =
        "https://instagram.com/p/1/ https://instagram.com/p/2/ "
        "https://instagram.com/p/3/ https://example.org/four";
    EXPECT_TRUE(messageTextHasVisibleLinkPreview(ig, true, true, true));
    // The first three targets are photo-site posts: hidden, and the fourth
    // link never becomes a target.
    EXPECT_FALSE(messageTextHasVisibleLinkPreview(ig, false, true, true));
    // The master switch hides previews of all kinds, while the other two act on their own kind
    // only.
    EXPECT_FALSE(messageTextHasVisibleLinkPreview("https://example.org/x", true, false, true));
    EXPECT_TRUE(messageTextHasVisibleLinkPreview("https://vm.tiktok.com/x", false, true, true));
    EXPECT_FALSE(messageTextHasVisibleLinkPreview("https://vm.tiktok.com/x", true, true, false));
    EXPECT_FALSE(messageTextHasVisibleLinkPreview("no links", true, true, true));

    Message m;
    m.linkPreviews = {stored("https://a.test/1", "link"),
                      stored("https://instagram.com/p/1/", "instagram"),
                      stored("https://tiktok.com/v", "tiktok"), stored("https://b.test/", "odd")};
    // Comparing just the urls checks both which previews remain and that they keep their stored
    // order.
    const auto urls = [](const QList<LinkPreview>& list) {
        QStringList out;
        for (const auto& p : list) out.append(p.url);
        return out;
    };
    EXPECT_EQ(urls(visibleStoredLinkPreviews(m, true, true, true)),
              QStringList({"https://a.test/1", "https://instagram.com/p/1/", "https://tiktok.com/v",
                           "https://b.test/"}));
    // With both site switches off the plain link stays, and so does the kind "odd", which answers
    // to the master switch alone.
    EXPECT_EQ(urls(visibleStoredLinkPreviews(m, false, true, false)),
              QStringList({"https://a.test/1", "https://b.test/"}));
    EXPECT_TRUE(visibleStoredLinkPreviews(m, true, false, true).isEmpty());
}

// Removal reaches further than page targets: video and film links go too, and so does a fourth
// link that would never get a preview. A profile link, which has no preview, stays readable. The
// gaps left behind collapse to one space and the ends are trimmed, so a text of links alone
// becomes empty.
TEST(LinkPreviewTextTest, StripRichLinksTable) {
    const struct {
        const char* name;
        QString text;
        QString shown;
    } cases[] = {
        {"only previewable links",
         "https://example.org/a https://youtu.be/dQw4w9WgXcQ "
         "https://www.imdb.com/title/tt0133093/",
         ""},
        {"words stay, spaces collapse", "look  https://example.org/a  here", "look here"},
        // The normalised link goes first; punctuation after it stays as text.
        {"punctuation after a link stays", "look https://example.org/a, here", "look , here"},
        {"photo-site profile stays in the text", "me: https://instagram.com/someone",
         "me: https://instagram.com/someone"},
        {"a fourth link is removed too",
         "https://a.test/1 https://b.test/2 https://c.test/3 https://d.test/4 end", "end"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(stripRichLinks(c.text), c.shown) << c.name;
}

}  // namespace
