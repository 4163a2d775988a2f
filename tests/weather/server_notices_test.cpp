// What the server says around a chat against the dev server: the persona's
// activity per conversation ("nivora:activity"), the deploy warning applied
// after the next frame ("server:deploy-warning"), and the founder's persona
// setting, loaded once and put back when a save is refused.
#include "core/base/async.h"
#include "core/prefs/nivora_settings_prefs.h"
#include "core/weather/deploy_warning.h"
#include "core/weather/nivora_server_activity.h"
#include "weather_fixture.h"

#include <QJsonDocument>

namespace {

const QString kPersonaSettingsPath = QStringLiteral("/api/nivora/settings");

JsonNode noticeJson(const char* text) {
    return parseJsonText(QByteArray(text));
}

// Catches what reaches the uncaught-error hook while it lives.
class NoticeUncaughtErrors {
public:
    // The lambda holds this object's address, so the destructor has to put the previous hook back
    // before the object is gone. Only the context of an error is kept; its message is dropped.
    NoticeUncaughtErrors() {
        m_previous = setUncaughtErrorHook(
            [this](const QString& context, const QString&) { contexts << context; });
    }
    ~NoticeUncaughtErrors() { setUncaughtErrorHook(m_previous); }
    QStringList contexts;

private:
    UncaughtErrorHook m_previous;
};

class ServerNoticesTest : public WeatherFixture {
protected:
    NivoraServerActivityNotifier& activity() {
        return anna->container.read(nivoraServerActivityProvider);
    }
    // Signs in straight at the server, apart from the client's session, for requests a test makes
    // by hand.
    QString tokenOf(const char* email) {
        return server().signIn(QString::fromLatin1(email)).object().value("accessToken").toString();
    }
    void emitTo(const char* userId, const char* event, const QJsonObject& payload) {
        server().control("emit", {{"event", event}, {"userId", userId}, {"payload", payload}});
    }
};

}  // namespace

TEST_F(ServerNoticesTest, ActivityEventsFromTheServerAddReplaceAndEndAConversationsEntry) {
    // Read before the sign-in, so that the notifier is there before the first event can arrive.
    activity();
    ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    emitTo("u-anna", "nivora:activity",
           {{"category", "server"},
            {"conversationId", "c-1"},
            {"active", true},
            {"title", "  Checking the weather  "},
            {"detail", " two tools "}});
    ASSERT_TRUE(waitFor([&] { return activity().activityFor("c-1").has_value(); }));
    // Title and detail both lose the blanks around them.
    EXPECT_EQ(activity().activityFor("c-1")->title, "Checking the weather");
    EXPECT_EQ(activity().activityFor("c-1")->detail, std::optional<QString>("two tools"));

    // Another category, then a replacement: only the replacement counts.
    emitTo("u-anna", "nivora:activity",
           {{"category", "tools"}, {"conversationId", "c-1"}, {"active", false}});
    emitTo("u-anna", "nivora:activity",
           {{"category", "server"},
            {"conversationId", "c-1"},
            {"active", true},
            {"title", "Writing"}});
    // The inactive event of the other category was sent first. Had it counted, it would have taken
    // the entry of c-1 away.
    ASSERT_TRUE(waitFor([&] { return activity().activityFor("c-1")->title == "Writing"; }));
    // An event replaces the entry as a whole. The new one names no detail, so the old "two tools"
    // is not carried over.
    EXPECT_EQ(activity().activityFor("c-1")->detail, std::nullopt);

    emitTo("u-anna", "nivora:activity",
           {{"category", "server"}, {"conversationId", "c-1"}, {"active", false}});
    // Ending an activity removes its entry; the map is empty again rather than holding an inactive
    // one.
    EXPECT_TRUE(waitFor([&] { return activity().state().isEmpty(); }));
}

TEST_F(ServerNoticesTest, ActivityPayloadsAreReadByTheRulesAndBadOnesChangeNothing) {
    struct Case {
        const char* payload;
        // The entry of "c-9" afterwards (title, detail) or none; the map
        // starts with c-9 {"Before", none}.
        std::optional<std::pair<QString, std::optional<QString>>> entry;
        // Whether the listener is called, which can happen even when the entry of c-9 stays the
        // same.
        bool published;
        // Whether the payload reaches the uncaught-error hook.
        bool reported;
    };
    const std::optional<std::pair<QString, std::optional<QString>>> before =
        std::pair{QStringLiteral("Before"), std::optional<QString>()};
    // A foreign category or a missing conversation is ignored in silence, while a wrong type for
    // the conversation, title or detail is reported; in both cases nothing changes. Only a real
    // true counts as active, so "yes" and a missing value end the entry. A blank title becomes an
    // empty text, and a blank detail is present but empty, unlike one that was never sent. Ending
    // c-8, which has no entry, still publishes once.
    const std::vector<Case> cases{
        {R"({"category":"other","conversationId":"c-9","active":false})", before, false, false},
        {R"({"category":"server","active":false})", before, false, false},
        {R"({"category":"server","conversationId":"c-9","active":true,"title":"   "})",
         std::pair{QString(), std::optional<QString>()}, true, false},
        {R"({"category":"server","conversationId":"c-9","active":true,"detail":"  "})",
         std::pair{QString(), std::optional<QString>(QString())}, true, false},
        {R"({"category":"server","conversationId":"c-9","active":"yes"})", std::nullopt, true,
         false},
        {R"({"category":"server","conversationId":"c-9"})", std::nullopt, true, false},
        {R"({"category":"server","conversationId":"c-8","active":false})", before, true, false},
        {R"({"category":"server","conversationId":"c-9","active":true,"title":5})", before, false,
         true},
        {R"({"category":"server","conversationId":"c-9","active":true,"detail":[1]})", before,
         false, true},
        {R"({"category":"server","conversationId":9,"active":true})", before, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        // Each row gets a client of its own, and the old one is gone before the new one is made,
        // so no entry passes from row to row.
        anna.reset();
        makeClient();
        // The starting entry is set before the hook and the listener are in place, so it counts
        // neither as a change nor as an error.
        activity().handle(noticeJson(R"({"category":"server","conversationId":"c-9","active":true,
                                   "title":" Before "})"));
        NoticeUncaughtErrors errors;
        int changes = 0;
        QObject context;
        activity().listen(&context, [&](const auto&, const auto&) { ++changes; });
        activity().handle(noticeJson(c.payload));
        const auto entry = activity().activityFor("c-9");
        if (c.entry) {
            ASSERT_TRUE(entry.has_value());
            EXPECT_EQ(entry->title, c.entry->first);
            EXPECT_EQ(entry->detail, c.entry->second);
        } else {
            EXPECT_FALSE(entry.has_value());
        }
        EXPECT_EQ(changes, c.published ? 1 : 0);
        EXPECT_EQ(errors.contexts.size(), c.reported ? 1 : 0);
    }
}

TEST_F(ServerNoticesTest, ADeployWarningFromTheServerTakesEffectWithoutAWindow) {
    anna->container.read(deployWarningProvider);
    ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    auto& warning = anna->container.read(deployWarningProvider);
    emitTo("u-anna", "server:deploy-warning", {{"active", true}, {"detail", " v2.5 "}});
    ASSERT_TRUE(waitFor([&] { return warning.state().active; }));
    // The event names no phase, and pending is what an active warning then falls back to.
    EXPECT_EQ(warning.state().phase, DeployWarningPhase::pending);
    EXPECT_EQ(warning.state().detail, std::optional<QString>("v2.5"));
    emitTo("u-anna", "server:deploy-warning", {{"active", true}, {"phase", "success"}});
    ASSERT_TRUE(waitFor([&] { return warning.state().phase == DeployWarningPhase::success; }));
    // Without "active" the warning is not active, so the phase sent along has no effect and the
    // state returns to its default.
    emitTo("u-anna", "server:deploy-warning", {{"phase", "success"}});
    EXPECT_TRUE(waitFor([&] { return warning.state() == DeployWarning{}; }));
}

TEST_F(ServerNoticesTest, DeployPayloadsWaitForTheFrameAndTheLastGoodOneOfABurstStands) {
    QList<std::pair<QPointer<QObject>, std::function<void()>>> frames;
    // This notifier gets a scheduler that only collects its steps, so the test itself decides when
    // a frame comes.
    auto& warning = anna->container.overrideWith(
        deployWarningProvider,
        std::make_unique<DeployWarningNotifier>(
            anna->container, [&](QObject* context, std::function<void()> step) {
                // The QPointer turns null when the context object is destroyed, and nextFrame then
                // leaves the step out instead of calling into a dead object.
                frames.append({QPointer<QObject>(context), std::move(step)});
            }));
    const auto nextFrame = [&] {
        // The list is emptied before the steps run, so a step scheduled by one of them waits for
        // the following frame and doesn't change the list being walked.
        for (auto& [context, step] : std::exchange(frames, {}))
            if (context) step();
    };
    NoticeUncaughtErrors errors;

    // "deploying" is not a phase the notifier knows; it is read as pending and not reported.
    warning.receive(noticeJson(R"({"active":true,"phase":"deploying"})"));
    EXPECT_FALSE(warning.state().active) << "applied before the frame";
    nextFrame();
    EXPECT_TRUE(warning.state().active);
    EXPECT_EQ(warning.state().phase, DeployWarningPhase::pending);

    // A burst: one step for the frame; the malformed one is skipped and
    // reported, the last good one stands.
    warning.receive(noticeJson(R"({"active":true,"phase":"success"})"));
    warning.receive(noticeJson(R"({"active":true,"phase":"success","detail":7})"));
    warning.receive(noticeJson(R"({"active":true,"phase":null})"));
    // Three payloads share one step. The first good one says success, the second has a number as
    // its detail and drops out, and the third, with a null phase, gives the pending seen below.
    EXPECT_EQ(frames.size(), 1);
    nextFrame();
    EXPECT_EQ(warning.state().phase, DeployWarningPhase::pending);
    EXPECT_EQ(errors.contexts, QStringList{"server:deploy-warning"});

    // A malformed payload alone leaves the warning as it was.
    warning.receive(noticeJson(R"({"active":true,"phase":1})"));
    nextFrame();
    EXPECT_TRUE(warning.state().active);
    EXPECT_EQ(errors.contexts.size(), 2);
    // An inactive one hides it, whatever else it says.
    warning.receive(noticeJson(R"({"active":"true","phase":3})"));
    nextFrame();
    EXPECT_EQ(warning.state(), DeployWarning{});
    EXPECT_EQ(errors.contexts.size(), 2);
}

TEST_F(ServerNoticesTest, ADeployPayloadStillWaitingWhenTheNotifierGoesIsDropped) {
    auto& warning = anna->container.read(deployWarningProvider);
    warning.receive(noticeJson(R"({"active":true})"));
    // The notifier goes here while its step is still waiting, so the reference above must not be
    // used any more; the check below reads the provider again.
    anna->container.invalidate(deployWarningProvider);
    // Gives the waiting step its chance to run if it had outlived the notifier.
    QCoreApplication::processEvents();
    EXPECT_FALSE(anna->container.read(deployWarningProvider).state().active);
}

TEST_F(ServerNoticesTest, TheFoundersSettingLoadsOnceAndOthersCauseNoRequest) {
    auto& settings = anna->container.read(nivoraSettingsProvider);
    ASSERT_TRUE(anna->signIn(demo::kBenceEmail));
    awaitTask(settings.loadIfNeeded());
    EXPECT_EQ(requestCount(server(), "GET", kPersonaSettingsPath), 0);
    EXPECT_FALSE(settings.state().loaded);
    // The server refuses anybody but the founder.
    EXPECT_EQ(
        server()
            .request("GET", kPersonaSettingsPath, QJsonValue::Null, tokenOf(demo::kBenceEmail))
            .status,
        403);
    EXPECT_EQ(
        server()
            .request("PATCH", kPersonaSettingsPath, QJsonObject{{"weeklyHealthSummaryPro", false}},
                     tokenOf(demo::kBenceEmail))
            .status,
        403);

    // The new client has a container of its own, so the notifier is read again from it and the
    // earlier reference is left alone.
    makeClient();
    auto& founder = anna->container.read(nivoraSettingsProvider);
    ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    server().control("nivora-settings", {{"weeklyHealthSummaryPro", false}});
    // The request made by hand above is in the server's log too, so the load is counted from here
    // and not from zero.
    const int before = requestCount(server(), "GET", kPersonaSettingsPath);
    awaitTask(founder.loadIfNeeded());
    // The first field says loaded and the last is weeklyHealthSummaryPro, which the server was
    // just told to hold as false.
    EXPECT_EQ(founder.state(), (NivoraSettingsState{true, false, false}));
    awaitTask(founder.loadIfNeeded());
    EXPECT_EQ(requestCount(server(), "GET", kPersonaSettingsPath), before + 1);
}

TEST_F(ServerNoticesTest, ASettingsAnswerOfTheWrongShapeCountsAsLoadedWithTheOldValue) {
    struct Case {
        QJsonObject stored;
        std::optional<int> failStatus;
        // The value expected after the load. It is true before any answer, so the first four rows
        // keep it, and only the last row, with a real false, changes it.
        bool pro;
    };
    const std::vector<Case> cases{
        {{}, std::nullopt, true},
        {{{"weeklyHealthSummaryPro", QJsonValue::Null}}, std::nullopt, true},
        {{{"weeklyHealthSummaryPro", "no"}}, std::nullopt, true},
        {{{"weeklyHealthSummaryPro", false}}, 500, true},
        {{{"weeklyHealthSummaryPro", false}}, std::nullopt, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QJsonDocument(c.stored).toJson().toStdString());
        // The count of 1 at the end of a row is an absolute one, so the requests of earlier rows
        // must be gone by then.
        server().control("reset");
        makeClient(std::nullopt, true);
        auto& settings = anna->container.read(nivoraSettingsProvider);
        ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
        server().control("nivora-settings", c.stored);
        if (c.failStatus)
            server().control("fail-next",
                             {{"path", kPersonaSettingsPath}, {"status", *c.failStatus}});
        awaitTask(settings.loadIfNeeded());
        EXPECT_EQ(settings.state(), (NivoraSettingsState{true, false, c.pro}));
        // Not tried again in this run.
        awaitTask(settings.loadIfNeeded());
        // A failed load counts as the one try as well: even after the 500 the second call asks
        // nothing.
        EXPECT_EQ(requestCount(server(), "GET", kPersonaSettingsPath), 1);
    }
}

TEST_F(ServerNoticesTest, ASaveShowsAtOnceAndARefusalPutsThePreviousValueBack) {
    auto& settings = anna->container.read(nivoraSettingsProvider);
    ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    awaitTask(settings.loadIfNeeded());
    ASSERT_TRUE(settings.state().weeklyHealthSummaryPro);

    auto saving = settings.setWeeklyHealthSummaryPro(false);
    // Checked before the task is awaited: the new value has to be there while the save is still on
    // its way.
    EXPECT_FALSE(settings.state().weeklyHealthSummaryPro) << "the switch waits for the server";
    awaitTask(std::move(saving));
    EXPECT_FALSE(settings.state().weeklyHealthSummaryPro);
    // Asks the server itself, not the client's state. The default of true makes a missing or
    // wrongly typed value fail the check.
    EXPECT_FALSE(
        server()
            .request("GET", kPersonaSettingsPath, QJsonValue::Null, tokenOf(demo::kAdminEmail))
            .object()
            .value("weeklyHealthSummaryPro")
            .toBool(true));

    server().control("fail-next",
                     {{"path", kPersonaSettingsPath}, {"method", "PATCH"}, {"status", 500}});
    auto refused = settings.setWeeklyHealthSummaryPro(true);
    EXPECT_TRUE(settings.state().weeklyHealthSummaryPro);
    awaitTask(std::move(refused));
    // The value goes false, true, false: what comes back is the value before this save, not the
    // initial true.
    EXPECT_FALSE(settings.state().weeklyHealthSummaryPro);
}
