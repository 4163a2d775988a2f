// The server screen: its figures and cards, and its polling against the dev
// server on the virtual clock (every 2 s after the previous answer, keeping
// the last data, stopping when the screen goes).
#include "screens/diagnostics/stats_screen.h"

#include "chat_client_fixture.h"
#include "core/diagnostics/status_poller.h"
#include "core/shell/localizations.h"
#include "dev_server_view_fixture.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Checks the functions that turn the server's JSON into cards, chart bars and short token counts,
// then a StatsScreenModel shown in its QML page against the dev server. Status and usage are
// polled independently, each with its own state, and polls are counted from the requests the
// server received. The pause between polls passes on the virtual clock but answers arrive in real
// time, so tests alternate advance() with waitFor() or settle(). cardTitled finds a card by its
// displayed title, which depends on the language, and returns an empty map when none matches.
QVariantMap cardTitled(const QVariantList& cards, const QString& title) {
    for (const QVariant& c : cards)
        if (c.toMap().value("title").toString() == title) return c.toMap();
    return {};
}

class StatsScreenTest : public DevServerViewTest {
protected:
    void SetUp() override {
        // The base comes first because the client needs the server's address.
        DevServerViewTest::SetUp();
        client = std::make_unique<ChatClient>(dir.path(), server->baseUrl());
        ASSERT_TRUE(client->signIn(demo::kAdminEmail));
        // Requests made while signing in are dropped, so each test counts polls from zero.
        server->control("clear-requests");
    }
    void TearDown() override {
        // The order follows who uses whom: the page holds a pointer to the model, and the model
        // was built on the client's container.
        closeView();
        delete stats;
        // Cleared after the delete, as in the test that leaves the page early; there, the delete
        // in TearDown then meets a null pointer and does nothing.
        stats = nullptr;
        client.reset();
        ViewTest::TearDown();
    }
    int statusPolls() { return requestCount(*server, "GET", "/api/status"); }
    int usagePolls() { return requestCount(*server, "GET", "/api/nivora/stats"); }
    // Advances the virtual clock and lets the answers that follow arrive.
    void advance(int ms) {
        client->clock.advance(ms);
        // A short real wait, since the answers to the polls just started do not follow the virtual
        // clock.
        settle(30);
    }
    // An embedded model waits for setActive(true) before it polls; otherwise polling starts
    // without that call.
    void showPage(bool embedded = false) {
        stats = new StatsScreenModel(client->container, embedded);
        show("screens/diagnostics/StatsScreen.qml", {{"model", QVariant::fromValue(stats)}});
        view->resize(640, 900);
    }

    QTemporaryDir dir;
    std::unique_ptr<ChatClient> client;
    StatsScreenModel* stats = nullptr;
};

}  // namespace

TEST(StatsFigures, CompactTokenCounts) {
    // The unit is chosen before rounding: 999999 is still below a million, so it becomes 1000.0k
    // and not 1.00M. Thousands get one decimal and millions two, so 2345678 reads 2.35M.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},           {999, "999"},       {1000, "1.0k"}, {1500, "1.5k"}, {999999, "1000.0k"},
        {1000000, "1.00M"}, {2345678, "2.35M"},
    };
    for (const auto& [n, text] : cases) EXPECT_EQ(statsCompact(n), text) << n;
}

TEST(StatsFigures, StatusCardsFillGapsWithDashes) {
    LocalizationsNotifier en("en");
    const QVariantList full = statusCards(QJsonObject{{"ok", true},
                                                      {"uptimeHuman", "3h 2m"},
                                                      {"db", "connected"},
                                                      {"memory", QJsonObject{{"heapUsedMb", 41}}},
                                                      {"nodeVersion", "v20.1.0"},
                                                      {"platform", "linux"},
                                                      {"version", "2.4.0"}},
                                          en);
    ASSERT_EQ(full.size(), 6);
    EXPECT_EQ(cardTitled(full, "Status").value("value"), "Online");
    EXPECT_EQ(cardTitled(full, "Status").value("color"), "#FF5CCBB4");
    EXPECT_EQ(cardTitled(full, "Database").value("value"), "Connected");
    EXPECT_EQ(cardTitled(full, "Memory").value("value"), "41 MB");
    EXPECT_EQ(cardTitled(full, "Runtime").value("subtitle"), "Node \u00B7 linux");
    EXPECT_EQ(cardTitled(full, "Version").value("value"), "v2.4.0");

    // Without "ok" the server counts as down. Other missing fields keep their surroundings: memory
    // its unit, the runtime its separator, and the version shows a question mark instead of a
    // dash.
    const QVariantList empty = statusCards(QJsonObject{{"db", "down"}}, en);
    EXPECT_EQ(cardTitled(empty, "Status").value("value"), "Down");
    EXPECT_NE(cardTitled(empty, "Status").value("color"), "#FF5CCBB4");
    EXPECT_EQ(cardTitled(empty, "Uptime").value("value"), "\u2014");
    EXPECT_EQ(cardTitled(empty, "Database").value("value"), "Offline");
    EXPECT_EQ(cardTitled(empty, "Memory").value("value"), "\u2014 MB");
    EXPECT_EQ(cardTitled(empty, "Runtime").value("subtitle"), "Node \u00B7 ");
    EXPECT_EQ(cardTitled(empty, "Version").value("value"), "v?");

    LocalizationsNotifier hu("hu");
    // The title is translated as well, so the lookup needs the Hungarian word. An empty answer
    // reads as down here too.
    EXPECT_EQ(cardTitled(statusCards({}, hu), "\u00C1llapot").value("value"), "Le\u00E1llt");
}

TEST(StatsFigures, UsageCardsAndTheBurnChart) {
    LocalizationsNotifier en("en");
    QJsonArray days;
    // Seven days from 2026-12-7 to 2026-12-13, unpadded. The fourth, with 5000 tokens, is the peak
    // and the others have half of it.
    for (int i = 0; i < 7; ++i)
        days.append(QJsonObject{{"day", QStringLiteral("2026-12-%1").arg(7 + i)},
                                {"totalTokens", i == 3 ? 5000 : 2500}});
    const QJsonObject stats{
        {"tokens", QJsonObject{{"today", QJsonObject{{"totalTokens", 1500}, {"requests", 7}}},
                               {"total", QJsonObject{{"totalTokens", 1000000}, {"requests", 99}}},
                               {"last7Days", days}}},
        {"balance", QJsonObject{{"totalBalance", "4.82"}, {"currency", "USD"}}},
        {"model", "deepseek-chat"}};
    const QVariantList cards = usageCards(stats, en);
    EXPECT_EQ(cardTitled(cards, "Tokens today").value("value"), "1.5k");
    EXPECT_EQ(cardTitled(cards, "Tokens today").value("subtitle"), "7 requests");
    EXPECT_EQ(cardTitled(cards, "Tokens all-time").value("value"), "1.00M");
    EXPECT_EQ(cardTitled(cards, "Balance").value("value"), "4.82 USD");
    EXPECT_EQ(cardTitled(cards, "Balance").value("subtitle"), "DeepSeek credit");
    EXPECT_EQ(cardTitled(cards, "Model").value("subtitle"), "lite: \u2014");

    // An empty answer gives zero tokens, but the balance is shown as unknown and not as zero.
    const QVariantList noBalance = usageCards(QJsonObject{}, en);
    EXPECT_EQ(cardTitled(noBalance, "Balance").value("value"), "\u2014");
    EXPECT_EQ(cardTitled(noBalance, "Balance").value("subtitle"), "unavailable");
    EXPECT_EQ(cardTitled(noBalance, "Tokens today").value("value"), "0");

    const QVariantList bars = burnBars(stats);
    ASSERT_EQ(bars.size(), 7);
    // The heights fit 4 + 80 * tokens / peak: 5000 of 5000 gives 84 and 2500 of 5000 gives 44.
    EXPECT_EQ(bars[3].toMap().value("height").toDouble(), 84);
    EXPECT_EQ(bars[0].toMap().value("height").toDouble(), 44);
    // The label drops the first five characters, the year and its dash: "2026-12-7" becomes
    // "12-7".
    EXPECT_EQ(bars[0].toMap().value("label"), "12-7");

    QJsonArray idle;
    // With only zeros the peak is zero as well, and dividing by it has to be avoided; every bar
    // keeps the base height of 4.
    for (int i = 0; i < 7; ++i) idle.append(QJsonObject{{"day", "2026-12-13"}, {"totalTokens", 0}});
    for (const QVariant& bar : burnBars(QJsonObject{{"tokens", QJsonObject{{"last7Days", idle}}}}))
        EXPECT_EQ(bar.toMap().value("height").toDouble(), 4);
    // A day that is not text is turned into text first.
    const QJsonArray numericDay{QJsonObject{{"day", 20261213}}};
    const QVariantList numeric =
        burnBars(QJsonObject{{"tokens", QJsonObject{{"last7Days", numericDay}}}});
    // The same cut on the text "20261213" leaves "213".
    EXPECT_EQ(numeric.first().toMap().value("label").toString(), "213");
}

TEST_F(StatsScreenTest, PollsEveryTwoSecondsAfterEachAnswerAndStopsWhenLeft) {
    showPage();
    ASSERT_TRUE(
        waitFor([&] { return stats->statusState() == "data" && stats->usageState() == "data"; }));
    // Real time alone must not start a poll: the virtual clock stands still here, so both counts
    // stay at one.
    settle(700);
    EXPECT_EQ(statusPolls(), 1);
    EXPECT_EQ(usagePolls(), 1);
    EXPECT_EQ(textOf("statsTitle"), "Server");
    EXPECT_EQ(cardTitled(stats->statusCardList(), "Status").value("value"), "Online");
    grab("stats_page_en.png");

    // One millisecond short of the interval, then the last one, pins the pause at exactly 2 s.
    advance(1999);
    EXPECT_EQ(statusPolls(), 1);
    advance(1);
    ASSERT_TRUE(waitFor([&] { return statusPolls() == 2 && usagePolls() == 2; }));

    // A slow answer delays the next poll: nothing new while it is on its way.
    server->control("delay-next", {{"path", "/api/status"}, {"ms", 1500}});
    // Created before the poll starts, so the delayed answer is sure to be counted.
    QSignalSpy answered(stats, &StatsScreenModel::statusChanged);
    advance(2000);
    ASSERT_TRUE(waitFor([&] { return statusPolls() == 3; }));
    advance(4000);
    EXPECT_EQ(statusPolls(), 3) << "a poll started before the previous answer came";
    // Usage keeps polling while the status answer is still on its way: one half does not hold up
    // the other.
    ASSERT_TRUE(waitFor([&] { return usagePolls() >= 4; }));
    ASSERT_TRUE(waitFor([&] { return answered.count() > 0; }));  // the slow answer, in real time
    settle(30);
    // The answer only starts the pause. The fourth status poll needs another 2 s on the clock,
    // counted from here and not from when the third was sent.
    EXPECT_EQ(statusPolls(), 3);
    advance(2000);
    ASSERT_TRUE(waitFor([&] { return statusPolls() == 4; }));

    // The page is already open, so its texts have to follow the language without being rebuilt by
    // the test.
    client->container.read(appLocalizationsProvider).setLocale("hu");
    settle(50);
    EXPECT_EQ(textOf("statsTitle"), "Szerver");
    grab("stats_page_hu.png");

    // Leaving: no request follows, however long the clock runs.
    closeView();
    delete stats;
    stats = nullptr;
    // Lets requests already under way arrive before the final counts are taken; the 10 s after
    // that would have room for several polls.
    settle(100);
    const int status = statusPolls();
    const int usage = usagePolls();
    advance(10000);
    settle(200);
    EXPECT_EQ(statusPolls(), status);
    EXPECT_EQ(usagePolls(), usage);
}

TEST_F(StatsScreenTest, ALaterFailureKeepsTheLastDataAndAFirstOneShowsTheErrorCard) {
    // Set before the page opens, so that the very first usage poll fails and there is no earlier
    // data to keep.
    server->control("fail-next", {{"path", "/api/nivora/stats"}, {"status", 500}});
    showPage();
    ASSERT_TRUE(
        waitFor([&] { return stats->statusState() == "data" && stats->usageState() == "failed"; }));
    settle(50);
    EXPECT_TRUE(shown("statsUsageNotice"));
    EXPECT_FALSE(shown("statsUsageGrid"));
    EXPECT_EQ(item("statsUsageNotice")->property("message").toString(), "Server data unavailable");
    grab("stats_usage_failed.png");

    // Kept to show that the failed second poll leaves the cards exactly as they were.
    const QVariantList before = stats->statusCardList();
    server->control("fail-next", {{"path", "/api/status"}, {"status", 500}});
    advance(2000);
    ASSERT_TRUE(waitFor([&] { return statusPolls() == 2; }));
    // The server counts a request before its answer is handled, so the model gets a moment to
    // react to the failure.
    settle(50);
    EXPECT_EQ(stats->statusState(), "data");
    EXPECT_EQ(stats->statusCardList(), before);
    EXPECT_TRUE(shown("statsStatusGrid"));

    // The failed half stays failed, without polling, until a refresh.
    advance(6000);
    // Still the one failed poll after 8 s in all on the virtual clock. refresh() then adds exactly
    // one more and brings the usage half back.
    EXPECT_EQ(usagePolls(), 1);
    stats->refresh();
    ASSERT_TRUE(waitFor([&] { return stats->usageState() == "data"; }));
    EXPECT_EQ(usagePolls(), 2);
}

TEST_F(StatsScreenTest, TheHomeTabPollsOnlyWhileItIsShown) {
    showPage(true);
    settle(200);
    // The page is loaded, but nothing is requested until the tab becomes active.
    EXPECT_EQ(statusPolls(), 0);
    stats->setActive(true);
    ASSERT_TRUE(waitFor([&] { return stats->statusState() == "data"; }));
    stats->setActive(false);
    // A poll already sent when the tab was hidden may still arrive, so the count is taken after
    // this pause.
    settle(100);
    const int polls = statusPolls();
    advance(8000);
    EXPECT_EQ(statusPolls(), polls);
}

TEST_F(StatsScreenTest, AFailedFirstStatusShowsItsErrorCard) {
    // Set before the page opens: the first status answer already lacks its figures, and with no
    // earlier data to keep, the state becomes failed.
    server->control("server-figures", {{"status", QJsonValue::Null}});
    showPage();
    ASSERT_TRUE(waitFor([&] { return stats->statusState() == "failed"; }));
    settle(50);
    EXPECT_EQ(item("statsStatusNotice")->property("message").toString(),
              "Could not reach the server");
}
