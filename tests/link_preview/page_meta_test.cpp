// Reading a downloaded page: meta tags in every form, entities, relative
// images, challenge pages and the short-video site's embedded JSON.
#include "core/link_preview/page_meta.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Base address for relative links: "/img/a.png" resolves from the host root, while "img/a.png"
// replaces the last segment and becomes "/news/img/a.png".
const QString kPage = QStringLiteral("https://www.walks.test/news/lake-walk");

TEST(PageMetaTest, FieldsTable) {
    const struct {
        const char* name;
        QString html;
        // Filled by position as description, image, site name, title. All four rows' values are
        // strings, so a swapped pair still compiles and shows up only as a failed comparison.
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

// The tag patterns as regular expressions, the way they read: the page
// reader must capture what these would, without their backtracking.
QString referenceContent(const QString& html, const QStringList& patterns) {
    // The list is a priority order: the first pattern with a non-blank capture wins, wherever its
    // tag stands in the page.
    for (const QString& pattern : patterns) {
        // Only the first match of each pattern is looked at. If that capture is blank, the search
        // goes on with the next pattern, not with a later tag of the same form.
        const auto match =
            QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption).match(html);
        if (!match.hasMatch()) continue;
        const QString value = match.captured(1).trimmed();
        // Blankness is judged before entities are decoded. A content of two spaces trims to
        // nothing and falls through, but "&nbsp;" still counts as a value here.
        if (!value.isEmpty()) return decodeHtmlEntities(value);
    }
    return QString();
}

// Builds the pattern for one attribute order and one quote character. The [^>]+ gaps keep key and
// content inside one tag and need at least one character each; the captured value itself may
// contain ">", since only the quote ends it.
QString metaForm(const QString& keyPart, bool contentFirst, QChar q) {
    const QString content = QStringLiteral("content=%1([^%1]+)%1").arg(q);
    // The key part carries its own quotes, so property="og:image" cannot match a tag whose
    // property is "og:image:secure_url".
    const QString key = QRegularExpression::escape(keyPart);
    return contentFirst ? QStringLiteral("<meta[^>]+%1[^>]+%2").arg(content, key)
                        : QStringLiteral("<meta[^>]+%1[^>]+%2").arg(key, content);
}

// Joins the patterns into one fallback list per field. The order inside each list is part of what
// is tested: the reader must prefer the same tag when a page offers several.
PageMeta referenceMeta(const QString& html) {
    // Both attribute orders in double quotes come before both in single quotes. The quote style of
    // key and content must agree; a mixed tag matches none of the four.
    const auto four = [](const QString& key) {
        return QStringList{metaForm("property=\"" + key + "\"", false, '"'),
                           metaForm("property=\"" + key + "\"", true, '"'),
                           metaForm("property='" + key + "'", false, '\''),
                           metaForm("property='" + key + "'", true, '\'')};
    };
    const auto pair = [](const QString& attribute, const QString& key) {
        return QStringList{metaForm(attribute + "=\"" + key + "\"", false, '"'),
                           metaForm(attribute + "=\"" + key + "\"", true, '"')};
    };
    PageMeta meta;
    // The title element comes last, so it counts only when the og and twitter tags give nothing
    // but blanks or are absent.
    meta.title = referenceContent(html, four("og:title") + pair("name", "twitter:title") +
                                            QStringList{"<title[^>]*>([^<]+)</title>"});
    meta.description =
        referenceContent(html, four("og:description") + pair("name", "twitter:description") +
                                   pair("name", "description"));
    meta.siteName = referenceContent(html, pair("property", "og:site_name"));
    // Images are accepted in double quotes only. All og forms precede the twitter ones, and within
    // each group key-first precedes content-first, so a key-first secure_url beats a content-first
    // og:image.
    const QString image =
        referenceContent(html, {metaForm("property=\"og:image\"", false, '"'),
                                metaForm("property=\"og:image:secure_url\"", false, '"'),
                                metaForm("property=\"og:image\"", true, '"'),
                                metaForm("property=\"og:image:secure_url\"", true, '"'),
                                metaForm("name=\"twitter:image\"", false, '"'),
                                metaForm("name=\"twitter:image:src\"", false, '"'),
                                metaForm("name=\"twitter:image\"", true, '"'),
                                metaForm("name=\"twitter:image:src\"", true, '"')});
    // With no image found the empty string resolves to no value, which becomes an empty field
    // again.
    meta.image = resolveAbsoluteUrl(kPage, image).value_or(QString());
    return meta;
}

// Tag soup from the pieces the patterns care about, in every order: the
// reader and the patterns agree on all of it.
TEST(PageMetaTest, CapturesWhatThePatternsWouldOnTagSoup) {
    const QStringList pieces = {
        "<meta",
        "<META",
        " ",
        "x",
        ">",
        "\"",
        "'",
        "<",
        " property=\"og:title\"",
        " PROPERTY=\"OG:TITLE\"",
        " property='og:title'",
        " content=\"",
        " CONTENT='",
        "content=\"\"",
        " content=\"Lake walk\"",
        " content='Hills'",
        " name=\"description\"",
        " property=\"og:image\"",
        " property=\"og:image:secure_url\"",
        " name=\"twitter:image:src\"",
        " property=\"og:site_name\"",
        " name=\"twitter:title\"",
        "<title>",
        "<title a=1>",
        "</title>",
        "T&amp;amp;",
        "/img/a.png",
        "&quot;",
    };
    // A fixed seed gives the same pages on each run, so a failure can be repeated. The unsigned
    // 32-bit arithmetic wraps by definition.
    quint32 seed = 20261215;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, and the remainders taken
        // below would lean on them, so they are dropped.
        return seed >> 8;
    };
    for (int round = 0; round < 3000; ++round) {
        QString html;
        const int length = 1 + int(next() % 40);
        for (int i = 0; i < length; ++i) html += pieces[int(next() % pieces.size())];
        const PageMeta expected = referenceMeta(html);
        const PageMeta got = extractOgMeta(html, kPage);
        ASSERT_EQ(got, expected) << html.toStdString() << "\n got title '"
                                 << got.title.toStdString() << "' image '"
                                 << got.image.toStdString() << "' description '"
                                 << got.description.toStdString() << "' site '"
                                 << got.siteName.toStdString() << "'\n expected title '"
                                 << expected.title.toStdString() << "' image '"
                                 << expected.image.toStdString() << "' description '"
                                 << expected.description.toStdString() << "' site '"
                                 << expected.siteName.toStdString() << "'";
        // No piece contains challenge wording, so a positive answer here would be a false alarm.
        ASSERT_EQ(isChallengePage(html), false) << html.toStdString();
    }
}

// Pages built against backtracking patterns (tags that never close) took
// minutes to read; they now read in well under a second each. The bound is
// loose on purpose: it tells linear from quadratic, not fast from slow.
TEST(PageMetaTest, HostilePagesAreReadInLinearTime) {
    // The one complete title comes first, so it must be found despite the unclosed tags behind it.
    const QString head = QStringLiteral("<html><head><title>Hostile page</title>");
    for (const QString unit : {"<meta property=\"og:title\" ", "<title", "<meta content=\"x\" ",
                               "<title>Just a moment.."}) {
        SCOPED_TRACE(unit.toStdString());
        // "<title" has 6 characters, so it is repeated 146666 times, 879996 characters in all. The
        // last unit stops at two dots before the next "<", so the three-dot challenge title is
        // never completed.
        const QString html = head + unit.repeated(880000 / unit.size());
        QElapsedTimer timer;
        timer.start();
        const PageMeta meta = extractOgMeta(html, kPage);
        EXPECT_FALSE(isChallengePage(html));
        // The time covers both the field reading and the challenge check, as either could go
        // quadratic.
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_EQ(meta.title, "Hostile page");
    }
}

// The waiting phrase counts only at the start of a title element, ignoring case and leading white
// space; the script host and the cf markers count without any title.
TEST(PageMetaTest, ChallengePages) {
    EXPECT_TRUE(isChallengePage("<title>  Just a moment...</title>"));
    EXPECT_TRUE(isChallengePage("<script src='https://CHALLENGES.cloudflare.com/t.js'>"));
    EXPECT_TRUE(isChallengePage("window.__cf_chl_opt = {}"));
    EXPECT_TRUE(isChallengePage("x cf-chl-opt y"));
    EXPECT_FALSE(isChallengePage("<title>Just a minute</title>"));
    EXPECT_TRUE(isChallengePage("<TITLE<title data-x=\"1\">\n\t JUST A MOMENT...</title>"));
    EXPECT_FALSE(isChallengePage("<title>x</title>Just a moment..."));
}

TEST(PageMetaTest, ResolvingAndDecoding) {
    // Surrounding spaces are trimmed before resolving.
    EXPECT_EQ(resolveAbsoluteUrl(kPage, " img/a.png "),
              QStringLiteral("https://www.walks.test/news/img/a.png"));
    // Only the exact lower-case schemes pass unchanged; others are resolved.
    EXPECT_EQ(resolveAbsoluteUrl(kPage, "HTTPS://x.test/a"), QStringLiteral("https://x.test/a"));
    EXPECT_EQ(resolveAbsoluteUrl(kPage, "http://x.test/a"), QStringLiteral("http://x.test/a"));
    EXPECT_FALSE(resolveAbsoluteUrl(kPage, "  "));
    // "&AMP;lt;" first becomes "&lt;" and then "<", so the ampersand is decoded before the angle
    // brackets. Yet "&amp;amp;" in the fields table ends as "&amp;", because the ampersand step
    // does not read its own output again.
    EXPECT_EQ(decodeHtmlEntities("&AMP;lt;b&GT; &#x27;"), "<b> '");
}

TEST(PageMetaTest, TiktokEmbeddedTable) {
    // The raw string hands the escapes over undecoded, as they stand in a page. Where both covers
    // are present, originCover wins.
    const auto full = extractTiktokEmbedded(
        R"({"desc":"Dance \u0026 \"fun\"\nnow","video":{"cover":"https://p.test/c.png","originCover":"https://p.test/o.png"},"author":{"uniqueId":"kata.x"}})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->description, QStringLiteral("Dance & \"fun\"\nnow"));
    EXPECT_EQ(full->image, QStringLiteral("https://p.test/o.png"));
    EXPECT_EQ(full->author, QStringLiteral("kata.x"));

    // One field is enough for a record; the others stay unset.
    const auto userOnly = extractTiktokEmbedded(R"({"uniqueId":"kata"})");
    ASSERT_TRUE(userOnly);
    EXPECT_FALSE(userOnly->image);
    EXPECT_FALSE(userOnly->description);

    const auto logo =
        extractTiktokEmbedded(R"({"cover":"https://x/obj/tiktok-web-common/logo.png","desc":""})");
    // The placeholder counts as found, so there is a record, without image.
    ASSERT_TRUE(logo);
    EXPECT_FALSE(logo->image);
    // A cover that is not https and a user name with a space are both rejected, which leaves
    // nothing found and so no record.
    EXPECT_FALSE(extractTiktokEmbedded(R"({"cover":"http://insecure/c.png","uniqueId":"a b"})"));
    // Known escapes are decoded, while the unknown \q keeps its backslash.
    EXPECT_EQ(unescapeJsonString(R"(a\u00e9\tb\\c\q)"), QStringLiteral("a\u00e9\tb\\c\\q"));
}

}  // namespace
