// The offline debug log: which notes read as failures, the session's
// transitions, its cap and what it keeps across restarts; and the session's
// and socket's transitions when the dev server goes away and comes back.

#include "services/diagnostics/offline_debug_log.h"
#include "core/diagnostics/composer_send_debug_log.h"
#include "core/session/offline_retry.h"
#include "core/session/session_connectivity_log.h"
#include "dev_server.h"
#include "issue_log_fixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes to the offline debug log, directly and through the free logging functions, and compares
// its contents as Note values: a text and whether the entry counts as offline or failed. The first
// fixture needs no server, while the second stops and restarts one to provoke real transitions.
// Reading the bootstrap provider connects the free functions to the log, so it comes before
// anything is logged. Loading is asynchronous and notes made before it ends are lost, which is why
// tests wait for isLoaded(). Lists run newest first.
struct Note {
    QString text;
    bool failure;
    bool operator==(const Note&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Note's namespace with
// this signature. Without it a failed list comparison would print raw bytes instead of the texts.
void PrintTo(const Note& n, std::ostream* os) {
    *os << (n.failure ? "failure: " : "note: ") << n.text.toStdString();
}

class OfflineDebugLogTest : public ::testing::Test {
protected:
    void TearDown() override {
        app.reset();
        Prefs::overridePath({});
    }
    // The returned reference belongs to the container inside app and dangles once app is reset.
    OfflineDebugLogNotifier& start() {
        app = std::make_unique<DiagnosticsInstallation>(dir.path(), clock);
        app->container.read(offlineDebugLogBootstrapProvider);
        auto& log = app->container.read(offlineDebugLogProvider);
        EXPECT_TRUE(QTest::qWaitFor([&] { return log.isLoaded(); }, 5000));
        return log;
    }
    // Entries without a detail are the session's transitions; they get a placeholder text so that
    // they can be compared like the others.
    QList<Note> notes() {
        QList<Note> out;
        for (const auto& e : app->container.read(offlineDebugLogProvider).state())
            out << Note{e.detail.value_or(QStringLiteral("<transition>")), e.wentOffline};
        return out;
    }

    QTemporaryDir dir;
    FakeClock clock;
    std::unique_ptr<DiagnosticsInstallation> app;
};

}  // namespace

TEST_F(OfflineDebugLogTest, NotesAreMarkedAsFailuresByWhatTheySay) {
    auto& log = start();
    log.recordSocketEvent("socket connected");
    log.recordSocketEvent("socket error: Connection refused");
    log.recordSocketEvent("socket disconnected");
    logSessionConnectivity("tryGoOnline: online");
    logSessionConnectivity("tryGoOnline: refresh RefreshOutcome.invalid (no access token)");
    logSessionConnectivity("ensureRealtimeOnline: offline, no refresh token");
    logComposerSendSuspicious("queued in the outbox");
    // No threshold is passed, so the default applies: 2500 ms is enough to be noted, but not as a
    // failure.
    logComposerSendIfSlow(2500, "ack wait");
    // The text decides here: although false is passed, the expected list has this note as a
    // failure.
    log.recordComposerSendEvent("message:send ack timeout", false);
    // The expected list is the calls above in reverse order.
    EXPECT_EQ(notes(), (QList<Note>{
                           {"message:send ack timeout", true},
                           {"ack wait", false},
                           {"queued in the outbox", true},
                           {"ensureRealtimeOnline: offline, no refresh token", true},
                           {"tryGoOnline: refresh RefreshOutcome.invalid (no access token)", true},
                           {"tryGoOnline: online", false},
                           {"socket disconnected", true},
                           {"socket error: Connection refused", true},
                           {"socket connected", false},
                       }));
}

TEST_F(OfflineDebugLogTest, SlowSendsAreNotedFromTheirThreshold) {
    start();
    // Both limits are inclusive. With a threshold of 2000, 1999 ms leaves no note, 2000 and 2999
    // leave a plain one and 3000 a failure. A threshold of 3000 leaves no room for plain notes:
    // 2500 gives nothing and 3000 is a failure at once.
    const struct {
        qint64 elapsed;
        qint64 threshold;
        std::optional<bool> noted;  // none: nothing; else whether it is an error
    } cases[] = {{1999, 2000, std::nullopt}, {2000, 2000, false},        {2999, 2000, false},
                 {3000, 2000, true},         {2500, 3000, std::nullopt}, {3000, 3000, true}};
    for (const auto& c : cases) {
        const int before = notes().size();
        logComposerSendIfSlow(c.elapsed, QStringLiteral("send took %1 ms").arg(c.elapsed),
                              c.threshold);
        if (!c.noted) {
            EXPECT_EQ(notes().size(), before) << c.elapsed << "/" << c.threshold;
            continue;
        }
        // An assertion that stops the test, since first() below needs a non-empty list.
        ASSERT_EQ(notes().size(), before + 1) << c.elapsed << "/" << c.threshold;
        EXPECT_EQ(notes().first().failure, *c.noted) << c.elapsed << "/" << c.threshold;
    }

    // Without the log's wiring the notes are only printed.
    app->container.invalidate(offlineDebugLogBootstrapProvider);
    // Counted after the bootstrap provider is invalidated, so only the two calls below could
    // change it. The log itself can still be read.
    const int before = notes().size();
    logComposerSendSuspicious("after the log went");
    logSessionConnectivity("degraded: after the log went");
    EXPECT_EQ(notes().size(), before);
}

TEST_F(OfflineDebugLogTest, KeepsTheNewest120AcrossRestartsAndLosesNotesBeforeLoading) {
    {
        // The inner scope ends this reference before app.reset() destroys the log it points to.
        auto& log = start();
        // One note more than the cap: with 121 written, "note 1" drops out and "note 2" becomes
        // the oldest.
        for (int i = 1; i <= 121; ++i) log.recordSocketEvent(QStringLiteral("note %1").arg(i));
        ASSERT_EQ(notes().size(), 120);
        EXPECT_EQ(notes().first().text, "note 121");
        EXPECT_EQ(notes().last().text, "note 2");
    }
    app.reset();
    // Built by hand because start() would wait for loading, and this test has to write a note
    // before that.
    app = std::make_unique<DiagnosticsInstallation>(dir.path(), clock);
    app->container.read(offlineDebugLogBootstrapProvider);
    auto& log = app->container.read(offlineDebugLogProvider);
    log.recordSocketEvent("before loading");  // lost
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.isLoaded(); }, 5000));
    // Still 120 with "note 121" on top: the stored list took the place of the early note instead
    // of being merged with it.
    ASSERT_EQ(notes().size(), 120);
    EXPECT_EQ(notes().first().text, "note 121");

    log.clear();
    EXPECT_TRUE(notes().isEmpty());
    // Restarting shows that clear() emptied the stored list too, not just the one in memory.
    app.reset();
    start();
    EXPECT_TRUE(notes().isEmpty());
}

TEST_F(OfflineDebugLogTest, StoredFormAndUnreadableLines) {
    const OfflineDebugLogEntry note{QDateTime(QDate(2026, 12, 1), QTime(9, 30), Qt::UTC), true,
                                    QStringLiteral("socket error: x")};
    EXPECT_EQ(note.toJson().value("at").toString(), "2026-12-01T09:30:00.000Z");
    // A transition has no detail, and its JSON leaves the key out instead of writing null.
    const OfflineDebugLogEntry back{note.at, false, std::nullopt};
    EXPECT_FALSE(back.toJson().contains("detail"));

    Prefs::overridePath(dir.path() + "/prefs.ini");
    // Three stored lines: broken JSON, an object without a time, and one with only a time. The
    // first two are skipped one by one without losing the third, which is the single entry
    // expected below.
    Prefs::instance().setStringList(
        OfflineDebugLogNotifier::kKey,
        {"{", R"({"wentOffline":false})", R"({"at":"2026-12-01T09:30:00.000Z"})"});
    // Written out before start(), so that the installation finds the lines when it loads.
    Prefs::instance().sync();
    start();
    ASSERT_EQ(app->container.read(offlineDebugLogProvider).state().size(), 1);
    const auto& only = app->container.read(offlineDebugLogProvider).state().first();
    EXPECT_TRUE(only.wentOffline);  // missing means offline
    EXPECT_FALSE(only.detail);
}

namespace {

// Fixture for the test with a real server. Its notes() names the two directions of a transition
// separately, as the test depends on their order.
class OfflineTransitionsTest : public DevServerTest {
protected:
    void TearDown() override {
        app.reset();
        DeviceIssueLog::clearPending();
        Prefs::overridePath({});
    }
    QList<Note> notes() {
        QList<Note> out;
        for (const auto& e : app->container.read(offlineDebugLogProvider).state())
            out << Note{e.detail.value_or(e.wentOffline ? QStringLiteral("<went offline>")
                                                        : QStringLiteral("<back online>")),
                        e.wentOffline};
        return out;
    }
    bool has(const QString& text) {
        // notes() builds a new list on each call, so one copy is kept for begin and end to belong
        // together.
        const auto all = notes();
        return std::any_of(all.begin(), all.end(), [&](const Note& n) { return n.text == text; });
    }

    QTemporaryDir dir;
    FakeClock clock;
    std::unique_ptr<DiagnosticsInstallation> app;
};

}  // namespace

TEST_F(OfflineTransitionsTest, ServerStoppedAndStartedShowsSessionAndSocketTransitions) {
    app = std::make_unique<DiagnosticsInstallation>(dir.path(), clock, server().baseUrl());
    app->container.read(offlineDebugLogBootstrapProvider);
    auto& log = app->container.read(offlineDebugLogProvider);
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.isLoaded(); }, 5000));
    // Signing in comes after the log has loaded; otherwise the note of the socket connecting would
    // be lost.
    app->signIn(demo::kAdminEmail, demo::kPassword);
    EXPECT_TRUE(has("socket connected"));
    EXPECT_FALSE(has("<went offline>"));

    server().stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return has("socket disconnected"); }, 10000));
    // Requests that cannot reach the server degrade the session.
    for (int i = 0; i < 2; ++i) awaitFailure<ApiError>(app->api().get("/api/users"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->session().state().offline; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return has("<went offline>"); }, 2000));
    // One copy of the log: entries still arriving would make begin and end
    // belong to two different lists.
    const QList<Note> afterOffline = notes();
    // The note giving the reason is a plain one, even though it says "degraded"; the transition
    // entry is what marks the session as offline.
    EXPECT_TRUE(std::any_of(afterOffline.begin(), afterOffline.end(), [](const Note& n) {
        return n.text.startsWith("degraded: transient network") && !n.failure;
    }));

    ASSERT_TRUE(server().restart());
    // The reconnect loop's next attempt brings the session back.
    app->container.read(offlineRetryProvider);
    // Each check of the condition moves the virtual clock on by 4 s, so the retry delays pass
    // quickly while the connection itself gets up to 20 s of real time.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            clock.advance(4000);
            return !app->session().state().offline && app->socket().isConnected();
        },
        20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return has("<back online>"); }, 5000));

    // Newest first: back online after the server returned, offline before it.
    const QList<Note> all = notes();
    // Finds the newest note with this text, or -1. A missing note would count as newer than
    // everything in the comparisons below, so the waits above first make sure that all three texts
    // are present.
    const auto indexOf = [&](const QString& text) {
        for (int i = 0; i < all.size(); ++i)
            if (all[i].text == text) return i;
        return -1;
    };
    // The first disconnect is the oldest such note: failed reconnects may
    // add newer ones.
    const auto oldestIndexOf = [&](const QString& text) {
        for (int i = int(all.size()) - 1; i >= 0; --i)
            if (all[i].text == text) return i;
        return -1;
    };
    // A smaller index means a later event.
    EXPECT_LT(indexOf("<back online>"), indexOf("<went offline>"));
    EXPECT_LT(indexOf("<went offline>"), oldestIndexOf("socket disconnected"));
    // Further failures while already offline, from requests or reconnects, must not log the
    // transition again.
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const Note& n) { return n.text == "<went offline>"; }),
              1);
}
