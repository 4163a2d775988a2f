// Reading a downloaded page: meta tags in every form, entities, relative
// images, challenge pages and the short-video site's embedded JSON.
#include "core/link_preview/page_meta.h"

#include <gtest/gtest.h>

namespace {

const QString kPage = QStringLiteral("https://www.walks.test/news/lake-walk");

TEST(PageMetaTest, FieldsTable) {
    const struct {
        const char* name;
        QString html;
        PageMeta meta;
    } cases[] = {
        {"og forms, relative image, entities",
         R"(<meta property="og:title" content="Lake &amp;amp; hills"><meta property="og:image" content="/img/a.png">)"
         R"(<meta property="og:description" content="It&#39;s &quot;fine&quot;&nbsp;ok"><meta property="og:site_name" content="Walks">)",
         {"It's \"fine\" ok", "https://www.walks.test/img/a.png", "Walks", "Lake &amp; hills"}},
        {"content first, protocol-relative image",
         R"(<META content="Later title" property="og:title"><meta content="//cdn.test/i.png" property="og:image">)",
         {"", "https://cdn.test/i.png", "", "Later title"}},
        {"single quotes for title and description only",
         R"(<meta property='og:title' content='One'><meta property='og:image' content='/x.png'>)",
         {"", "", "", "One"}},
        {"twitter and plain description",
         R"(<meta name="twitter:title" content="Bird"><meta name="twitter:image:src" content="https://i.test/b.png"><meta name="description" content="Plain">)",
         {"Plain", "https://i.test/b.png", "", "Bird"}},
        {"title element when no tag gives one",
         "<title data-x=1>Only the element</title>",
         {"", "", "", "Only the element"}},
        {"blank og title falls through",
         R"(<meta property="og:title" content="  "><title>T</title>)",
         {"", "", "", "T"}},
        {"a secure_url image before content-first forms",
         R"(<meta content="https://i.test/cf.png" property="og:image"><meta property="og:image:secure_url" content="https://i.test/s.png">)",
         {"", "https://i.test/s.png", "", ""}},
        {"nothing", "<p>hi</p>", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(extractOgMeta(c.html, kPage), c.meta) << c.name;
}

TEST(PageMetaTest, ChallengePages) {
    EXPECT_TRUE(isChallengePage("<title>  Just a moment...</title>"));
    EXPECT_TRUE(isChallengePage("<script src='https://CHALLENGES.cloudflare.com/t.js'>"));
    EXPECT_TRUE(isChallengePage("window.__cf_chl_opt = {}"));
    EXPECT_TRUE(isChallengePage("x cf-chl-opt y"));
    EXPECT_FALSE(isChallengePage("<title>Just a minute</title>"));
}

TEST(PageMetaTest, ResolvingAndDecoding) {
    EXPECT_EQ(resolveAbsoluteUrl(kPage, " img/a.png "),
              QStringLiteral("https://www.walks.test/news/img/a.png"));
    // Only the exact lower-case schemes pass unchanged; others are resolved.
    EXPECT_EQ(resolveAbsoluteUrl(kPage, "HTTPS://x.test/a"), QStringLiteral("https://x.test/a"));
    EXPECT_EQ(resolveAbsoluteUrl(kPage, "http://x.test/a"), QStringLiteral("http://x.test/a"));
    EXPECT_FALSE(resolveAbsoluteUrl(kPage, "  "));
    EXPECT_EQ(decodeHtmlEntities("&AMP;lt;b&GT; &#x27;"), "<b> '");
}

TEST(PageMetaTest, TiktokEmbeddedTable) {
    const auto full = extractTiktokEmbedded(
        R"({"desc":"Dance \u0026 \"fun\"\nnow","video":{"cover":"https://p.test/c.png","originCover":"https://p.test/o.png"},"author":{"uniqueId":"kata.x"}})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->description, QStringLiteral("Dance & \"fun\"\nnow"));
    EXPECT_EQ(full->image, QStringLiteral("https://p.test/o.png"));
    EXPECT_EQ(full->author, QStringLiteral("kata.x"));

    const auto userOnly = extractTiktokEmbedded(R"({"uniqueId":"kata"})");
    ASSERT_TRUE(userOnly);
    EXPECT_FALSE(userOnly->image);
    EXPECT_FALSE(userOnly->description);

    const auto logo =
        extractTiktokEmbedded(R"({"cover":"https://x/obj/tiktok-web-common/logo.png","desc":""})");
    // The placeholder counts as found, so there is a record, without image.
    ASSERT_TRUE(logo);
    EXPECT_FALSE(logo->image);
    EXPECT_FALSE(extractTiktokEmbedded(R"({"cover":"http://insecure/c.png","uniqueId":"a b"})"));
    EXPECT_EQ(unescapeJsonString(R"(a\u00e9\tb\\c\q)"), QStringLiteral("a\u00e9\tb\\c\\q"));
}

}  // namespace
