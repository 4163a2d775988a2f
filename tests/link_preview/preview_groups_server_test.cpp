// The three groups against the dev server: what they ask the server and the
// outside web (request logs), what cards they publish, and that a group gone
// or moved on publishes nothing.
#include "core/link_preview/preview_link_open.h"
#include "core/net/api_client.h"
#include "widgets/link_preview/preview_cards_models.h"

#include "outside_web_support.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace {

// Runs the link, video and film card groups with a signed-in client against the dev server, then
// compares the published cards with the request logs of the server and the outside hosts. The
// client reaches the models through a static source, so SetUp installs it before a test builds a
// group. Answers, delays and failures are scripted with control() ahead of the group they are
// meant for, because its requests may leave once it is complete. Tests wait on a condition for
// what must happen, and let a fixed pause pass before they claim that something did not.
class PreviewGroupsServerTest : public OutsideWebTest {
protected:
    void SetUp() override {
        OutsideWebTest::SetUp();
        api = std::make_unique<ApiClient>(server().baseUrl().toString());
        const QJsonObject answer = server().signIn(demo::kAdminEmail).object();
        api->configure(answer.value("accessToken").toString(),
                       answer.value("refreshToken").toString());
        // The source captures a plain pointer, so the client stays owned by the fixture and has to
        // live until TearDown has taken the source out again.
        ApiClient* client = api.get();
        PreviewCardsModelBase::setApiClientSource([client] { return client; });
        // Empties the log after sign-in, because tests compare serverPaths() with an exact list
        // and must see the group's requests alone.
        server().control("clear-requests");
    }
    void TearDown() override {
        // Takes out the lambda before the fixture's client is destroyed; the source is static and
        // would otherwise keep a dangling pointer into the next test.
        PreviewCardsModelBase::setApiClientSource({});
        OutsideWebTest::TearDown();
    }

    // Builds a model in the order a QML engine does: properties first, componentComplete() last,
    // so the group starts with id, text and stored previews all in place. The caller owns the
    // result, and a test removes a group by resetting that pointer.
    template <class Model>
    std::unique_ptr<Model> group(const QString& text, const QVariantList& stored = {}) {
        auto model = std::make_unique<Model>();
        model->setMessageId(QStringLiteral("m-1"));
        model->setText(text);
        model->setStoredPreviews(stored);
        model->componentComplete();
        return model;
    }
    // Polls the condition while qWait runs the event loop, which is what lets network answers
    // arrive at all. The time limit only costs time when the condition fails to come true.
    static bool waitFor(const std::function<bool()>& done, int ms = 8000) {
        const QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired()) QTest::qWait(10);
        // Asks once more after the loop, so a condition that came true during the last pause still
        // counts.
        return done();
    }
    // Lets every request a group might still make arrive.
    static void settle() { QTest::qWait(300); }
    // Paths in log order with repeats kept and without the query, so comparing with a list checks
    // the number and the order of requests too.
    QStringList serverPaths() {
        QStringList out;
        for (const QJsonValue& r : server().requests())
            out.append(r.toObject().value("path").toString());
        return out;
    }
    // An index past the end gives an empty map, not a crash, so a wait may read a card that has
    // not been published yet.
    static QVariantMap card(const PreviewCardsModelBase& model, int i) {
        return model.cards().value(i).toMap();
    }

    std::unique_ptr<ApiClient> api;
};

// A preview complete enough to stop further fetching. Tests use it both as a stored preview, where
// no request follows, and as the server's answer, where no page fetch follows.
QVariantMap goodStored(const QString& url) {
    return {{"url", url},
            {"kind", "link"},
            {"title", "Stored title"},
            {"imageUrl", "https://walks.test/img/stored.png"},
            {"siteName", "Walks"}};
}

// A pure table over cardOf(), with no server. The author is tested for being empty before it is
// trimmed: three spaces still count as an author and give a bare "@", while an empty author falls
// through to the description.
TEST(PreviewPageCardsTable, SubtitleAndPicture) {
    // The optionals keep a missing field apart from an empty one: {} is no author, "" is an author
    // without text, and the rows use both.
    const auto page = [](const char* url, const char* kind, std::optional<QString> image,
                         std::optional<QString> author, std::optional<QString> description) {
        LinkPreview p;
        p.url = QString::fromLatin1(url);
        p.kind = QString::fromLatin1(kind);
        p.title = QStringLiteral("Title");
        p.imageUrl = std::move(image);
        p.author = std::move(author);
        p.description = std::move(description);
        return p;
    };
    const struct {
        const char* name;
        LinkPreview preview;
        const char* subtitle;
        // Expected to hold with or without a picture: the instagram row has no image and is still
        // portrait.
        bool portrait;
        const char* imageUrl;  // empty: the card shows its grey box
    } cases[] = {
        {"author of spaces only", page("https://a.test/1", "link", {}, "   ", "About"), "@", false,
         ""},
        {"author trimmed", page("https://a.test/1", "link", {}, " kata ", "About"), "@kata", false,
         ""},
        {"no author: the description", page("https://a.test/1", "link", {}, {}, "  About  "),
         "About", false, ""},
        {"description of spaces: no subtitle", page("https://a.test/1", "link", {}, "", "  "), "",
         false, ""},
        {"photo site without image", page("https://instagram.com/p/1/", "instagram", {}, {}, {}),
         "", true, ""},
        {"short video with the site's logo",
         page("https://tiktok.com/@u/video/1", "tiktok", "https://x/tiktok-logo.png", "u", {}),
         "@u", true, ""},
        {"short video with its cover",
         page("https://tiktok.com/@u/video/1", "tiktok", "https://x/cover.png", "u", {}), "@u",
         true, "https://x/cover.png"},
    };
    for (const auto& c : cases) {
        const QVariantMap card = LinkPreviewCardsModel::cardOf(c.preview);
        EXPECT_EQ(card.value("subtitle").toString(), c.subtitle) << c.name;
        EXPECT_EQ(card.value("portrait").toBool(), c.portrait) << c.name;
        // A picture that is just the site's logo is treated as none: tiktok-logo.png gives an
        // empty address, while cover.png is passed on unchanged.
        EXPECT_EQ(card.value("imageUrl").toString(), c.imageUrl) << c.name;
    }
}

// No answer is scripted here, so the dev server's own reply is too poor for a card and the group
// goes on to read the page itself. The card is replaced in place as better data comes in.
TEST_F(PreviewGroupsServerTest, PoorServerAnswerLeadsToOnePageFetchAndOneCard) {
    auto model = group<LinkPreviewCardsModel>("look https://walks.test/pages/full");
    // The fallback card shows at once.
    ASSERT_EQ(model->cards().size(), 1);
    // The fallback headline comes from the last part of the path, /pages/full giving "full". It is
    // read without any wait, so it must be there when componentComplete() returns.
    EXPECT_EQ(card(*model, 0).value("headline"), "full");
    ASSERT_TRUE(
        waitFor([&] { return card(*model, 0).value("headline") == "Lake walk in autumn"; }));
    // The right headline does not rule out a second fetch still on its way, so the counts below
    // are taken only after a pause.
    settle();
    EXPECT_EQ(model->cards().size(), 1);
    EXPECT_EQ(serverPaths(), QStringList{"/api/link-preview"});
    // The link travels percent-encoded inside the query, so it has to be fully decoded before it
    // can be compared with the original.
    const QUrlQuery query(server().requests().at(0).toObject().value("query").toString());
    EXPECT_EQ(query.queryItemValue("url", QUrl::FullyDecoded), "https://walks.test/pages/full");
    EXPECT_EQ(query.queryItemValue("kind"), "link");
    // One outside request means the page alone: the group publishes the picture's address below
    // without loading the picture.
    EXPECT_EQ(origin2Log().size(), 1);
    EXPECT_EQ(card(*model, 0).value("imageUrl"), "https://walks.test/img/lake.png");
}

TEST_F(PreviewGroupsServerTest, RichServerAnswerNeedsNoPageFetch) {
    // Answers are looked up by the link, so this key must be the same address as the one in the
    // message text.
    server().control("link-preview-answers",
                     {{"answers", QJsonObject{{"https://walks.test/pages/full",
                                               QJsonObject::fromVariantMap(goodStored(
                                                   "https://walks.test/pages/full"))}}}});
    auto model = group<LinkPreviewCardsModel>("https://walks.test/pages/full");
    ASSERT_TRUE(waitFor([&] { return card(*model, 0).value("headline") == "Stored title"; }));
    // Without the pause the empty log would prove nothing, as a page fetch could be just about to
    // start.
    settle();
    EXPECT_TRUE(origin2Log().isEmpty());
}

// One good stored preview keeps the whole group from asking, even for the second link, which has
// none. That link still gets a card, made from its address alone.
TEST_F(PreviewGroupsServerTest, GoodStoredPreviewsMakeNoRequestAtAll) {
    auto model = group<LinkPreviewCardsModel>(
        "https://walks.test/pages/full and https://walks.test/pages/lake-trail",
        {goodStored("https://walks.test/pages/full")});
    settle();
    EXPECT_TRUE(serverPaths().isEmpty());
    EXPECT_TRUE(origin2Log().isEmpty());
    ASSERT_EQ(model->cards().size(), 2);
    EXPECT_EQ(card(*model, 0).value("headline"), "Stored title");
    // The link without a stored preview shows its fallback.
    EXPECT_EQ(card(*model, 1).value("headline"), "lake trail");
}

// The cards are checked straight after each setter with no wait between, so the switches must
// filter what the group already holds. The master switch hides the card although the instagram
// switch is on again.
TEST_F(PreviewGroupsServerTest, SwitchesShowAndHideAtOnceWithoutRequests) {
    QVariantMap post{{"url", "https://www.instagram.com/p/ABC/"},
                     {"kind", "instagram"},
                     {"title", "Kata"},
                     {"imageUrl", "https://www.instagram.com/img/ig-ABC.png"}};
    auto model = group<LinkPreviewCardsModel>("https://www.instagram.com/p/ABC/", {post});
    settle();
    ASSERT_EQ(model->cards().size(), 1);
    EXPECT_TRUE(card(*model, 0).value("portrait").toBool());
    // The referer is the link cut down to its origin with a closing slash, without the /p/ABC/
    // path.
    EXPECT_EQ(card(*model, 0).value("referer"), "https://www.instagram.com/");
    model->setInstagramSwitch(false);
    EXPECT_TRUE(model->cards().isEmpty());
    model->setInstagramSwitch(true);
    EXPECT_EQ(model->cards().size(), 1);
    model->setMasterSwitch(false);
    EXPECT_TRUE(model->cards().isEmpty());
    settle();
    EXPECT_TRUE(serverPaths().isEmpty());
    EXPECT_TRUE(origin2Log().isEmpty());
}

TEST_F(PreviewGroupsServerTest, AGroupRemovedDuringItsFetchPublishesNothing) {
    // Holds the answer back for 400 ms, which leaves time to destroy the model while its request
    // is still open.
    server().control("delay-next", {{"path", "/api/link-preview"}, {"ms", 400}});
    auto model = group<LinkPreviewCardsModel>("https://walks.test/pages/full");
    // Makes sure the request has really left; a model destroyed earlier would pass the test
    // without having fetched anything.
    ASSERT_TRUE(waitFor([&] { return !serverPaths().isEmpty(); }));
    model.reset();
    // Twice the delay, so the held answer has come back well before the log is read. A page fetch
    // is what would follow a poor answer if the group were still there.
    QTest::qWait(800);
    // The answer came back to nobody: no page fetch followed.
    EXPECT_TRUE(origin2Log().isEmpty());
}

TEST_F(PreviewGroupsServerTest, AnotherMessageOvertakesARunningFetch) {
    server().control("delay-next", {{"path", "/api/link-preview"}, {"ms", 400}});
    auto model = group<LinkPreviewCardsModel>("https://walks.test/pages/full");
    ASSERT_TRUE(waitFor([&] { return !serverPaths().isEmpty(); }));
    // The component is already complete, so these setters alone must start the new fetch. The
    // delay applied to one request, so the new message's request can overtake the held one.
    model->setMessageId("m-2");
    model->setText("https://walks.test/pages/twitter");
    ASSERT_TRUE(waitFor([&] { return card(*model, 0).value("headline") == "Bird title"; }))
        << card(*model, 0).value("headline").toString().toStdString() << "\n"
        << serverPaths().join(",").toStdString() << "\n"
        << origin2Log().join("\n").toStdString();
    settle();
    ASSERT_EQ(model->cards().size(), 1);
    // Looks at the outside log and not just at the card: a late answer for the first message must
    // be dropped before it leads to a fetch of that message's page.
    for (const QString& line : origin2Log())
        EXPECT_FALSE(line.startsWith("/pages/full")) << line.toStdString();
}

TEST_F(PreviewGroupsServerTest, CardsOpenOnlyWebLinks) {
    QStringList opened;
    // Replaces the real opener with one that records the address. It holds a reference to a local
    // list, so it has to be taken out before the test ends.
    setPreviewLinkOpener([&opened](QUrl url) -> QCoro::Task<bool> {
        opened.append(url.toString());
        co_return true;
    });
    QVariantMap evil = goodStored("javascript:alert(1)");
    QVariantMap file = goodStored("file:///etc/passwd");
    auto model =
        group<LinkPreviewCardsModel>("", {goodStored("https://walks.test/pages/full"), evil, file});
    settle();
    // Goes through however many cards exist, so the rule holds whether a preview with another
    // scheme is left out of the cards or refused by open().
    for (int i = 0; i < model->cards().size(); ++i) model->open(i);
    // Gives an opening that is still queued on the event loop time to reach the recorder before
    // the recorder is removed.
    QTest::qWait(50);
    setPreviewLinkOpener({});
    EXPECT_EQ(opened, QStringList{"https://walks.test/pages/full"});
}

// Walks down the three sources in turn: the server gives title and counts, oEmbed a title without
// counts, and the fallback needs neither. Each group uses another video id, so the answers cannot
// be mixed up.
TEST_F(PreviewGroupsServerTest, VideosShowServerCountsThenOembedThenFallback) {
    auto withServer = group<YoutubePreviewCardsModel>("https://youtu.be/dQw4w9WgXcQ");
    ASSERT_TRUE(waitFor([&] { return card(*withServer, 0).value("hasViews").toBool(); }));
    EXPECT_EQ(card(*withServer, 0).value("views"), "1234 views");
    EXPECT_EQ(card(*withServer, 0).value("likes"), "56 likes");
    EXPECT_EQ(card(*withServer, 0).value("title"), "Video dQw4w9WgXcQ");
    settle();
    EXPECT_TRUE(origin2Log().isEmpty());

    // Fails one request only, which is why it is set again for the third group. The wildcard is
    // needed because the video id is part of the path.
    server().control("fail-next", {{"path", "/api/youtube/*"}, {"status", 503}});
    auto withOembed =
        group<YoutubePreviewCardsModel>("https://www.youtube.com/watch?v=AAAAAAAAAAA");
    ASSERT_TRUE(
        waitFor([&] { return card(*withOembed, 0).value("title") == "Oembed AAAAAAAAAAA"; }));
    EXPECT_FALSE(card(*withOembed, 0).value("hasViews").toBool());

    server().control("fail-next", {{"path", "/api/youtube/*"}, {"status", 503}});
    server().control("oembed-answers", {{"youtube", QJsonObject{{"status", 500}}}});
    auto fallback = group<YoutubePreviewCardsModel>("https://youtu.be/BBBBBBBBBBB");
    // Two pauses, because two requests fail one after the other: the server's first and then the
    // oEmbed call that its failure sets off.
    settle();
    settle();
    ASSERT_EQ(fallback->cards().size(), 1);
    EXPECT_EQ(card(*fallback, 0).value("title"), "YouTube video");
    // With both sources failed the thumbnail address is still built, from the video id alone.
    EXPECT_EQ(card(*fallback, 0).value("thumbnail"),
              "https://i.ytimg.com/vi/BBBBBBBBBBB/hqdefault.jpg");
    EXPECT_FALSE(card(*fallback, 0).value("hasViews").toBool());
    EXPECT_FALSE(card(*fallback, 0).value("hasLikes").toBool());
}

// What survives from a poor preview. The server answer with a view count wins over the fallback
// and has just its title filled in, keeping own.jpg and the count of 7. The stored thumbnail does
// not win, so the standard picture replaces it.
TEST_F(PreviewGroupsServerTest, VideoCardsFromPoorPreviews) {
    const QString standard = QStringLiteral("https://i.ytimg.com/vi/%1/hqdefault.jpg");
    const struct {
        const char* name;
        const char* id;
        QJsonValue serverAnswer;  // undefined: the server fails
        QVariantList stored;
        const char* title;
        QString thumbnail;
        bool hasViews;
    } cases[] = {
        {"server answer with an empty title",
         "EEEEEEEEEEE",
         QJsonObject{{"videoId", "EEEEEEEEEEE"},
                     {"title", ""},
                     {"thumbnail", "https://i.ytimg.com/vi/EEEEEEEEEEE/own.jpg"},
                     {"viewCount", 7}},
         {},
         "YouTube video",
         "https://i.ytimg.com/vi/EEEEEEEEEEE/own.jpg",
         true},
        // A thumbnail without title or counts scores as much as the fallback.
        {"stored thumbnail only",
         "FFFFFFFFFFF",
         QJsonValue(QJsonValue::Undefined),
         {QVariantMap{{"videoId", "FFFFFFFFFFF"}, {"thumbnail", "https://i.ytimg.com/x/own.jpg"}}},
         "YouTube video",
         standard.arg("FFFFFFFFFFF"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().control("oembed-answers", {{"youtube", QJsonObject{{"status", 500}}}});
        if (c.serverAnswer.isUndefined())
            server().control("fail-next", {{"path", "/api/youtube/*"}, {"status", 503}});
        else
            server().control("youtube-answers",
                             {{"previews", QJsonObject{{c.id, c.serverAnswer}}}});
        // Starts the log afresh for each row, so the wait for exactly one server request does not
        // count the row before.
        server().control("clear-requests");
        auto model = group<YoutubePreviewCardsModel>(
            QStringLiteral("https://youtu.be/") + QString::fromLatin1(c.id), c.stored);
        // Holds for the stored row too: a thumbnail without title or counts does not spare the
        // request.
        ASSERT_TRUE(waitFor([&] { return serverPaths().size() == 1; }));
        settle();
        settle();
        ASSERT_EQ(model->cards().size(), 1);
        EXPECT_EQ(card(*model, 0).value("title"), c.title);
        EXPECT_EQ(card(*model, 0).value("thumbnail"), c.thumbnail);
        EXPECT_EQ(card(*model, 0).value("hasViews").toBool(), c.hasViews);
    }
}

TEST_F(PreviewGroupsServerTest, StoredCountsMeanNoRequestAndBadIdsAreNeverSent) {
    // A count of 0 is still a count: the first entry needs no request and shows "0 views", so the
    // code must ask whether the field is there, not whether it is above zero.
    const QVariantList stored{
        QVariantMap{{"videoId", "CCCCCCCCCCC"}, {"title", "Stored"}, {"viewCount", 0}},
        // Not the pattern's form: never shown, never put into a path.
        QVariantMap{{"videoId", "../../auth/me"}, {"title", "Bad"}, {"viewCount", 5}},
    };
    // The text is empty, so the ids can come only from the stored previews.
    auto model = group<YoutubePreviewCardsModel>("", stored);
    settle();
    EXPECT_TRUE(serverPaths().isEmpty());
    ASSERT_EQ(model->cards().size(), 1);
    EXPECT_EQ(card(*model, 0).value("views"), "0 views");
    EXPECT_EQ(card(*model, 0).value("url"), "https://www.youtube.com/watch?v=CCCCCCCCCCC");

    // Without counts the bad id is still never asked for.
    auto asking = group<YoutubePreviewCardsModel>(
        "", {QVariantMap{{"videoId", "x/../../y"}, {"title", "Bad"}},
             QVariantMap{{"videoId", "DDDDDDDDDDD"},
                         {"thumbnail", "https://i.ytimg.com/vi/DDDDDDDDDDD/x.jpg"}}});
    settle();
    settle();
    // The stored thumbnail alone is too little, so this id is asked for. An exact list also shows
    // that the malformed id reached the server in no form.
    EXPECT_EQ(serverPaths(), QStringList{"/api/youtube/DDDDDDDDDDD"});
}

TEST_F(PreviewGroupsServerTest, FilmsShowLoadingThenCardsOrNothing) {
    auto model = group<ImdbPreviewCardsModel>(
        "https://www.imdb.com/title/TT0133093/ and again "
        "https://imdb.com/title/tt0133093/");
    // Read before the event loop runs again, so loading has to be set by the time
    // componentComplete() returns.
    EXPECT_TRUE(model->loading());
    ASSERT_TRUE(waitFor([&] { return !model->loading(); }));
    ASSERT_EQ(model->cards().size(), 1);
    EXPECT_EQ(card(*model, 0).value("title"), "Film tt0133093");
    EXPECT_EQ(card(*model, 0).value("plotLines"), 3);
    EXPECT_EQ(card(*model, 0).value("metaLine"),
              "1999 \u00b7 31 Mar 1999 \u00b7 136 min \u00b7 Hungary");
    // The two links differ in host and in the case of the id, yet count as one title and cost one
    // request.
    EXPECT_EQ(serverPaths(), QStringList{"/api/imdb/tt0133093"});

    server().control("clear-requests");
    server().control(
        "imdb-answers",
        {{"previews", QJsonObject{{"tt1111111", QJsonValue()}, {"tt2222222", QJsonValue()}}}});
    // Both titles get a null answer. Loading has to end all the same, and with no cards, not with
    // empty ones.
    auto failing = group<ImdbPreviewCardsModel>(
        "https://imdb.com/title/tt1111111/ https://imdb.com/title/tt2222222/");
    EXPECT_TRUE(failing->loading());
    ASSERT_TRUE(waitFor([&] { return !failing->loading(); }));
    EXPECT_TRUE(failing->cards().isEmpty());
    EXPECT_EQ(serverPaths(), QStringList({"/api/imdb/tt1111111", "/api/imdb/tt2222222"}));

    // Stored previews: no request, no loading, even when the text links other titles.
    server().control("clear-requests");
    auto storedOnly = group<ImdbPreviewCardsModel>(
        "https://imdb.com/title/tt3333333/",
        {QVariantMap{{"imdbId", "tt0000001"}, {"title", "Stored film"}}});
    // Checked before any wait, so even a brief loading state would be noticed.
    EXPECT_FALSE(storedOnly->loading());
    settle();
    EXPECT_TRUE(serverPaths().isEmpty());
    ASSERT_EQ(storedOnly->cards().size(), 1);
    // A film with nothing but a title gets four plot lines, against three for the full film above.
    EXPECT_EQ(card(*storedOnly, 0).value("plotLines"), 4);
}

}  // namespace
