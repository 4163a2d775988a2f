// The chat search page against the dev server: what it sends for a query
// and a filter, the labels and local times of the hits, the error line and
// its retry, the hit that closes the page with its id, and a slow earlier
// search whose late answer never replaces a later one.
#include "screens/chat/chat_search_screen.h"
#include "chat_fixture.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"

#include <QUrlQuery>

namespace {

// Drives the page's model directly, without showing a page. The recorded requests on the server
// tell what was sent, and the model's properties tell what a reader would see.
class ChatSearchScreenTest : public ChatFixture {
protected:
    std::unique_ptr<ChatSearchModel> search;

    // The model was built on the container that the base fixture provides, so it has to go before
    // the base class tears down.
    void TearDown() override {
        search.reset();
        ChatFixture::TearDown();
    }
    // Sets the language and signs in before it builds the model, so both are in place for the
    // first search. The returned reference points into the fixture's member and is valid until the
    // teardown.
    ChatSearchModel& openSearch(const char* locale = "en") {
        anna->container.read(appLocalizationsProvider).setLocale(locale);
        signIn(*anna, demo::kAdminEmail);
        search = std::make_unique<ChatSearchModel>(anna->container, demo::kDirectConversationId);
        return *search;
    }
    QString searchPath() const {
        return QString("/api/conversations/%1/messages/search").arg(demo::kDirectConversationId);
    }
    // Picks the searches of this conversation out of all recorded requests by their exact path.
    // They keep the order of the recording, so the first entry belongs to the first search since
    // the last clearing.
    QList<QUrlQuery> searchQueries() {
        QList<QUrlQuery> out;
        for (const auto& r : server().requests()) {
            const QJsonObject o = r.toObject();
            if (o.value("path").toString() == searchPath())
                out << QUrlQuery(o.value("query").toString());
        }
        return out;
    }
    bool settled() { return !search->loading(); }
    QStringList labels() {
        QStringList out;
        for (const QVariant& v : search->results()) out << v.toMap().value("label").toString();
        return out;
    }
};

}  // namespace

TEST_F(ChatSearchScreenTest, SendsTheTrimmedQueryAndFilterAndListsTheHits) {
    auto& page = openSearch();
    postAs(demo::kBenceEmail, {{"type", "text"}, {"text", "Pancakes on Sunday"}});
    postAs(demo::kBenceEmail, {{"type", "text"}, {"text", "no match here"}});
    EXPECT_TRUE(page.results().isEmpty()) << "nothing before the first search";
    // Drops the requests made while signing in and posting, so the record starts with the searches
    // below.
    server().control("clear-requests");

    page.setQuery("  pancakes ");
    page.search();
    // Loading is true as soon as the call returns. Otherwise the wait that follows could pass
    // before the search had even begun.
    EXPECT_TRUE(page.loading());
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    EXPECT_EQ(labels(), QStringList{"Pancakes on Sunday"});

    // A chip searches at once, also the one already chosen; blanks send no q.
    page.setQuery("   ");
    // Choosing a filter sends a request without a call to search().
    page.chooseFilter(int(ChatSearchFilter::media));
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    // The filter is the one already set, yet a request still goes out, which makes three in all.
    page.chooseFilter(int(ChatSearchFilter::media));
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    const auto queries = searchQueries();
    ASSERT_EQ(queries.size(), 3);
    EXPECT_EQ(queries[0].queryItemValue("q"), "pancakes");
    EXPECT_EQ(queries[0].queryItemValue("filter"), "all");
    EXPECT_EQ(queries[0].queryItemValue("limit"), "50");
    // The parameter must be absent, not just empty, when the query is blank after trimming.
    EXPECT_FALSE(queries[1].hasQueryItem("q"));
    EXPECT_EQ(queries[1].queryItemValue("filter"), "media");
    EXPECT_EQ(queries[2].queryItemValue("filter"), "media");
    // The seeded photo and video of the chat.
    EXPECT_FALSE(labels().isEmpty());
    EXPECT_FALSE(labels().contains("Pancakes on Sunday"));
}

TEST_F(ChatSearchScreenTest, AFailureShowsItsLineAndTheNextSearchRetries) {
    auto& page = openSearch("hu");
    postAs(demo::kBenceEmail, {{"type", "text"}, {"text", "kept result"}});
    page.setQuery("kept");
    page.search();
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    // A result has to be in place first, or the later check that it survives the error would prove
    // nothing.
    ASSERT_EQ(labels(), QStringList{"kept result"});

    // Makes one search fail with a message of its own. The search after it reaches the server as
    // usual, which is what the retry needs.
    server().control("fail-next", {{"path", searchPath()},
                                   {"status", 500},
                                   {"body", QJsonObject{{"error", "Search is down"}}}});
    page.search();
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    // The line shows the text from the server's answer and not a general message.
    EXPECT_EQ(page.error(), "Search is down");
    EXPECT_EQ(labels(), QStringList{"kept result"}) << "kept, not shown under the error";
    EXPECT_EQ(page.query(), "kept");
    page.search();
    // The error goes away when the new search starts, before its answer is in, so an old failure
    // isn't shown beside the loading state.
    EXPECT_TRUE(page.error().isEmpty());
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    EXPECT_EQ(labels(), QStringList{"kept result"});
    EXPECT_EQ(page.noResultsText(), "Nincs találat");
}

// The text search answers late; the filter chosen after it answers first.
// What stands is the later search's answer, and the page is done loading
// only when that one is in.
TEST_F(ChatSearchScreenTest, ALateAnswerOfAnEarlierSearchIsDropped) {
    auto& page = openSearch();
    postAs(demo::kBenceEmail, {{"type", "text"}, {"text", "slow words"}});
    // The delay is used up by the first search, so the second, sent right after it, overtakes it.
    server().control("delay-next", {{"path", searchPath()}, {"ms", 800}});
    page.setQuery("slow");
    page.search();
    page.setQuery("");
    page.chooseFilter(int(ChatSearchFilter::media));
    // Passes when the later search is done. If the model stopped loading at just any answer, or
    // waited for both, the late answer couldn't be told apart from the current one.
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    const QStringList mediaHits = labels();
    EXPECT_FALSE(mediaHits.contains("slow words"));
    // The slow answer arrives now and changes nothing.
    ASSERT_TRUE(waitFor([&] {
        // Counts the searches on record. The test has sent two, so it makes sure both have reached
        // the record before it starts the last wait.
        int answered = 0;
        for (const auto& r : server().requests())
            answered += r.toObject().value("path").toString() == searchPath();
        return answered == 2;
    }));
    // Longer than the delay of 800 ms, so the late answer has had time to arrive. Without the wait
    // the checks could pass merely because it was still on its way.
    QTest::qWait(1200);
    EXPECT_EQ(labels(), mediaHits);
    EXPECT_EQ(page.filter(), int(ChatSearchFilter::media));
    EXPECT_FALSE(page.loading());
}

TEST_F(ChatSearchScreenTest, AHitClosesThePageWithItsId) {
    auto& page = openSearch();
    auto& navigator = anna->container.read(appNavigatorProvider);
    // The push returns a task that finishes when the page is closed, and its value is the page's
    // result. It is kept so that the picked id can be collected afterwards.
    auto pushed = navigator.pushAppPage(
        AppPage{"ChatSearchScreen", {{"conversationId", demo::kDirectConversationId}}});
    ASSERT_EQ(navigator.top().page.kind, "ChatSearchScreen");
    // The model finds the navigator through the shared container and closes the top page, here the
    // one just pushed.
    page.pick("m-picked");
    EXPECT_EQ(awaitTask(std::move(pushed)).toString(), "m-picked");
}

// The rules run in a fixed order: trimmed text, film title, video title, link title, file name, a
// general word for media, and finally the type.
TEST(ChatSearchLabels, FollowTheFirstRuleThatApplies) {
    LocalizationsNotifier en(QStringLiteral("en"));
    LocalizationsNotifier hu(QStringLiteral("hu"));
    const auto message = [](QString type, std::optional<QString> text) {
        Message m;
        m.type = std::move(type);
        m.text = std::move(text);
        return m;
    };
    // The text is only spaces and counts as missing. The message has both a film and a video
    // preview, which proves that the film comes first.
    Message film = message("text", "  ");
    film.imdbPreviews = {ImdbPreview{}};
    film.imdbPreviews[0].title = "Film tt1234567";
    film.youtubePreviews = {YoutubePreview{}};
    film.youtubePreviews[0].title = "A video";
    Message video = message("text", std::nullopt);
    video.youtubePreviews = {YoutubePreview{}};
    video.youtubePreviews[0].title = "A video";
    Message link = message("text", std::nullopt);
    link.linkPreviews = {LinkPreview{}};
    link.linkPreviews[0].title = "A page";
    Message named = message("file", std::nullopt);
    named.media = MediaInfo{};
    named.media->name = QStringLiteral("plan.pdf");
    // Has media but no name, so it falls through to the general word. That is the one row whose
    // label is translated.
    Message photo = message("image", std::nullopt);
    photo.media = MediaInfo{};
    // The last row has neither text, previews nor media, so the bare type is shown, the same in
    // both languages.
    const struct {
        Message message;
        const char* en;
        const char* hu;
    } cases[] = {
        {message("text", "  hello  "), "hello", "hello"},
        {film, "Film tt1234567", "Film tt1234567"},
        {video, "A video", "A video"},
        {link, "A page", "A page"},
        {named, "plan.pdf", "plan.pdf"},
        {photo, "Media", "Média"},
        {message("audio", std::nullopt), "audio", "audio"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chatSearchResultLabel(c.message, en), QString::fromUtf8(c.en));
        EXPECT_EQ(chatSearchResultLabel(c.message, hu), QString::fromUtf8(c.hu));
    }
}

TEST(ChatSearchTimes, ShowTheLocalDateAndMinute) {
    Message m;
    m.createdAt = QDateTime(QDate(2026, 3, 1), QTime(22, 59, 30), Qt::UTC);
    // The offset is given in seconds, so 3600 is one hour ahead and 22:59:30 becomes 23:59:30. The
    // seconds are cut off, not rounded, or the label would say midnight of the next day.
    EXPECT_EQ(chatSearchResultTime(m, QTimeZone(3600)), "2026-03-01 23:59");
    // Two hours ahead the time passes midnight, so the date has to move to 2 March together with
    // the hour.
    EXPECT_EQ(chatSearchResultTime(m, QTimeZone(2 * 3600)), "2026-03-02 00:59");
    EXPECT_EQ(chatSearchResultTime(m, QTimeZone::utc()), "2026-03-01 22:59");
}
