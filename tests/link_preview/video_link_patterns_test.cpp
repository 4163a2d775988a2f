// The video and film link patterns: which links count, the ids they give,
// and the message text without them.
#include "core/link_preview/video_link_patterns.h"
#include "core/link_preview/link_preview_text.h"

#include <gtest/gtest.h>

namespace {

// Feeds tables of message texts to the YouTube and IMDb link functions and compares the ids found,
// then checks the text that is left once such links are stripped. Each row also ties the yes-or-no
// check to the extraction: a text has a link exactly when it gives an id. Stripping has its own
// test because it must take out the whole link with its parameters, not just the part that matched
// an id.
struct IdCase {
    const char* name;
    QString text;
    QStringList ids;
};

// Ids are expected in text order without repeats, and in the case they were written in, since
// YouTube ids are case-sensitive.
TEST(VideoLinkPatternsTest, YoutubeIdsTable) {
    const IdCase cases[] = {
        {"watch and short link of one video give one id",
         "https://www.youtube.com/watch?v=dQw4w9WgXcQ and https://youtu.be/dQw4w9WgXcQ",
         {"dQw4w9WgXcQ"}},
        {"another parameter before v=",
         "https://youtube.com/watch?si=abc&feature=x&v=abcdefghijk",
         {"abcdefghijk"}},
        {"embed, shorts and live",
         "http://youtube.com/embed/AAAAAAAAAAA https://www.youtube.com/shorts/BBBBBBBBBBB "
         "https://youtube.com/live/CCCCCCCCCCC",
         {"AAAAAAAAAAA", "BBBBBBBBBBB", "CCCCCCCCCCC"}},
        {"mobile subdomain is no match", "https://m.youtube.com/watch?v=dQw4w9WgXcQ", {}},
        {"music subdomain is no match", "https://music.youtube.com/watch?v=dQw4w9WgXcQ", {}},
        {"upper-case link keeps the id's case",
         "HTTPS://WWW.YOUTUBE.COM/WATCH?V=AbCdEfGhIjK",
         {"AbCdEfGhIjK"}},
        {"12-character id gives its first 11", "https://youtu.be/abcdefghijkl", {"abcdefghijk"}},
        {"two links without white space give the first id",
         "https://youtu.be/abcdefghijkhttps://youtu.be/zyxwvutsrqp",
         {"abcdefghijk"}},
        {"10 characters is no id", "https://youtu.be/abcdefghij", {}},
        {"channel page is no match", "https://www.youtube.com/@somechannel", {}},
        {"empty text", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(extractYoutubeIds(c.text), c.ids) << c.name;
        EXPECT_EQ(messageTextHasYoutubeLink(c.text), !c.ids.isEmpty()) << c.name;
    }
}

// Unlike video ids, title ids are put in lower case, so two spellings of one title stay one id.
// Seven digits are the least accepted, and longer numbers are not cut.
TEST(VideoLinkPatternsTest, ImdbIdsTable) {
    const IdCase cases[] = {
        {"upper-case prefix gives lower-case id",
         "https://www.imdb.com/title/TT0133093/",
         {"tt0133093"}},
        {"same title twice gives one id",
         "https://imdb.com/title/tt0133093/ and http://www.imdb.com/title/tt0133093/?ref=x",
         {"tt0133093"}},
        {"six digits is no match", "https://www.imdb.com/title/tt013309/", {}},
        {"eight digits keep them all", "https://www.imdb.com/title/tt10872600/", {"tt10872600"}},
        {"mobile subdomain is no match", "https://m.imdb.com/title/tt0133093/", {}},
        {"name pages are no match", "https://www.imdb.com/name/nm0000206/", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(extractImdbIds(c.text), c.ids) << c.name;
        EXPECT_EQ(messageTextHasImdbLink(c.text), !c.ids.isEmpty()) << c.name;
    }
}

TEST(VideoLinkPatternsTest, StrippingRemovesWholeLinksAndCollapsesSpace) {
    EXPECT_EQ(stripYoutubeLinks("look\n\nhttps://youtu.be/dQw4w9WgXcQ"), "look");
    // A link reaches to the next white space, so the second address counts as part of the first:
    // one id in the table above, and nothing left over here.
    EXPECT_EQ(stripYoutubeLinks("https://youtu.be/abcdefghijkhttps://youtu.be/zyxwvutsrqp"), "");
    EXPECT_EQ(stripYoutubeLinks("a https://youtu.be/dQw4w9WgXcQ?t=10 b"), "a b");
    // A single line break between words stays.
    EXPECT_EQ(stripYoutubeLinks("a\nb"), "a\nb");
    // One space before the link and two after it become a single space.
    EXPECT_EQ(stripImdbLinks("film: https://www.imdb.com/title/tt0133093/?ref_=x  tonight"),
              "film: tonight");
    EXPECT_EQ(stripImdbLinks(""), "");
}

}  // namespace
