// Feedback tickets: the record as the server sends it, and the one list kept
// live on two signed-in clients against the dev server.

#include "core/diagnostics/feedback_tickets.h"

#include "chat_client_fixture.h"
#include "core/net/api_errors.h"
#include "models/record_parse_error.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// A complete, valid, open ticket. Tests start from it and change single fields through with(), so
// a refusal can be traced to the field that was changed.
QJsonObject ticketJson(const QString& id, const QString& kind = "bug") {
    return {{"id", id},
            {"userId", "u-bence"},
            {"authorName", "Bence"},
            {"kind", kind},
            {"body", "The cat icon is blurry"},
            {"status", "open"},
            {"createdAt", "2026-12-01T10:00:00.000Z"},
            {"updatedAt", "2026-12-01T10:00:00.000Z"}};
}

// `json` is a copy, so calls can be nested without touching the original. Only an undefined value
// removes the key. A default QJsonValue() is null, not undefined, and is stored as an explicit
// null, so the "no ..." rows further down test a null field.
QJsonObject with(QJsonObject json, const QString& key, const QJsonValue& value) {
    if (value.isUndefined())
        json.remove(key);
    else
        json.insert(key, value);
    return json;
}

}  // namespace

TEST(FeedbackTicketRecord, ReadsDefaultsAndRefusesMalformedTickets) {
    // Three soft cases at once: a null author name becomes "Unknown", a null status counts as
    // open, and media that is not an object is dropped. Media that is an object but has no url is
    // refused instead, as the last broken row shows.
    const FeedbackTicket plain = FeedbackTicket::fromJson(
        with(with(with(ticketJson("t1"), "authorName", QJsonValue::Null), "status", QJsonValue()),
             "media", "not an object"));
    EXPECT_EQ(plain.authorName, "Unknown");
    EXPECT_TRUE(plain.isOpen());
    EXPECT_FALSE(plain.media.has_value());
    EXPECT_EQ(plain.createdAt, QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC));

    // Words outside the usual set are accepted: the kind "idea" is simply not a bug, and the
    // status "done" is simply not open.
    const FeedbackTicket full = FeedbackTicket::fromJson(with(
        with(with(ticketJson("t2", "idea"), "status", "done"), "resolvedBuildVersion", "2.5.0"),
        "media", QJsonObject{{"url", "/uploads/a.png"}, {"mimeType", "image/png"}}));
    EXPECT_FALSE(full.isOpen());
    EXPECT_FALSE(full.isBug());
    EXPECT_EQ(full.resolvedBuildVersion, "2.5.0");
    ASSERT_TRUE(full.media);
    EXPECT_EQ(full.media->url, "/uploads/a.png");

    // Each row spoils one field. resolvedAt may be absent, as it is in ticketJson, but when it is
    // there with the wrong type the whole ticket is refused.
    const std::pair<const char*, QJsonObject> broken[] = {
        {"no id", with(ticketJson("x"), "id", QJsonValue())},
        {"no author id", with(ticketJson("x"), "userId", QJsonValue())},
        {"numeric body", with(ticketJson("x"), "body", 3)},
        {"no kind", with(ticketJson("x"), "kind", QJsonValue())},
        {"bad createdAt", with(ticketJson("x"), "createdAt", "yesterday")},
        {"no updatedAt", with(ticketJson("x"), "updatedAt", QJsonValue())},
        {"numeric resolvedAt", with(ticketJson("x"), "resolvedAt", 5)},
        {"media without url", with(ticketJson("x"), "media", QJsonObject{{"name", "a.png"}})},
    };
    for (const auto& [what, json] : broken)
        EXPECT_THROW(FeedbackTicket::fromJson(json), std::exception) << what;
}

TEST(FeedbackTicketRecord, ListTitleFoldsSpaceAndCutsAtNinetyCharacters) {
    const QString ninety(90, 'a');
    // Ninety characters pass unchanged. Ninety-one are cut to the first 87 plus one ellipsis
    // character, so a cut title is 88 long and not 90.
    const QString ninetyOne(91, 'b');
    const struct {
        std::optional<QString> summary;
        QString body;
        QString title;
    } cases[] = {
        {std::nullopt, "  Crash\n\n when\tsending  ", "Crash when sending"},
        {std::nullopt, ninety, ninety},
        {std::nullopt, ninetyOne, QString(87, 'b') + QChar(0x2026)},
        {std::nullopt, " \n\t ", ""},
        {"  Blurry icon ", "long body", "Blurry icon"},
        {"   ", "Body wins", "Body wins"},
    };
    // The summary wins when something is left after trimming; one made of spaces falls back to the
    // body. Inner runs of spaces, tabs and line breaks become one space, and a body of nothing
    // else gives an empty title.
    for (const auto& c : cases) {
        FeedbackTicket t;
        t.summary = c.summary;
        t.body = c.body;
        EXPECT_EQ(t.listTitle(), c.title) << c.body.toStdString();
    }
}

TEST(FeedbackTicketRecord, MediaCarriesOnlyWhatTheServerKeeps) {
    MediaInfo media;
    media.url = "/uploads/v.mp4";
    media.mimeType = "video/mp4";
    media.size = 1234;
    media.width = 640;
    // The size and width set above are left out, and the name that was not set leaves no key
    // behind.
    EXPECT_EQ(feedbackMediaJson(media),
              (QJsonObject{{"url", "/uploads/v.mp4"}, {"mimeType", "video/mp4"}}));
}

namespace {

// Anna is the founder and Bence an ordinary user. Each has a client with its own folder, so what
// one sees of the other's work has to come through the server.
class FeedbackTicketsTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        anna = std::make_unique<ChatClient>(dir.path() + "/anna", server().baseUrl());
        ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
        bence = std::make_unique<ChatClient>(dir.path() + "/bence", server().baseUrl());
        ASSERT_TRUE(bence->signIn(demo::kBenceEmail));
        // Both lists have to be loaded before a test starts. Otherwise a first load still on its
        // way could bring in a new ticket and hide whether the change event did its work.
        ASSERT_TRUE(waitFor([&] { return tickets(*anna).state().hasValue(); }));
        ASSERT_TRUE(waitFor([&] { return tickets(*bence).state().hasValue(); }));
    }
    static FeedbackTicketsNotifier& tickets(ChatClient& c) {
        return c.container.read(feedbackTicketsProvider);
    }
    // Keeps the order of the list, which several tests compare, and gives an empty list while
    // nothing has loaded.
    static QStringList ids(ChatClient& c) {
        QStringList out;
        for (const FeedbackTicket& t : tickets(c).state().value.value_or(QList<FeedbackTicket>{}))
            out << t.id;
        return out;
    }
    // A ticket made straight on the server by Bence (nobody's notifier asks).
    QString createOnServer(const QString& kind, const QString& body) {
        const QString token =
            server().signIn(demo::kBenceEmail).object().value("accessToken").toString();
        const auto made = server().request("POST", "/api/feedback",
                                           QJsonObject{{"kind", kind}, {"body", body}}, token);
        return made.object().value("ticket").toObject().value("id").toString();
    }

    QTemporaryDir dir;
    std::unique_ptr<ChatClient> anna;
    std::unique_ptr<ChatClient> bence;
};

}  // namespace

// The change event may reach the creator before or after the POST answer;
// either way its list, and the rail's counts, hold the ticket once.
TEST_F(FeedbackTicketsTest, ACreatedTicketIsListedOnceOnBothClientsWhicheverArrivesFirst) {
    for (const char* order : {"before", "after"}) {
        SCOPED_TRACE(order);
        server().control("feedback-event-order", {{"order", order}});
        // Taken anew on each turn, because both turns run on the same server and the second starts
        // with the first one's ticket in the list.
        const QStringList before = ids(*bence);
        MediaInfo media;
        media.url = "/uploads/shot.png";
        media.mimeType = "image/png";
        media.size = 10;
        const FeedbackTicket made =
            awaitTask(tickets(*bence).create(QString("Crash %1").arg(order), "bug", media));
        // There is no wait here: by the time create() returns, the ticket must already be at the
        // top, even if its event has yet to come.
        EXPECT_EQ(ids(*bence).first(), made.id);
        // Anna made no request, so she learns of the ticket from the change event.
        ASSERT_TRUE(waitFor([&] { return ids(*anna).contains(made.id); }));
        // Long enough for the later of the pair to have landed as well.
        QTest::qWait(400);
        EXPECT_EQ(ids(*bence).count(made.id), 1);
        EXPECT_EQ(ids(*bence).size(), before.size() + 1);
        EXPECT_EQ(ids(*anna).count(made.id), 1);
        const FeedbackTicket& seen = tickets(*anna).state().value->first();
        EXPECT_EQ(seen.authorName, "Bence");
        ASSERT_TRUE(seen.media);
        EXPECT_EQ(seen.media->url, "/uploads/shot.png");
    }
    // Each of the two turns filed a bug and nobody filed a feature, hence 2 and 0. A ticket listed
    // twice would show up here as well.
    EXPECT_EQ(openFeedbackCounts(tickets(*bence).state()), (OpenFeedbackCounts{2, 0}));
    EXPECT_EQ(openFeedbackCounts(tickets(*anna).state()), (OpenFeedbackCounts{2, 0}));
    // Looks at the request as it was sent: the size of 10 given to create() did not go out.
    const QJsonObject sent =
        lastRequest(server(), "POST", "/api/feedback").value("body").toObject();
    EXPECT_EQ(sent.value("media").toObject(),
              (QJsonObject{{"url", "/uploads/shot.png"}, {"mimeType", "image/png"}}));
}

TEST_F(FeedbackTicketsTest, TheFounderResolvesReopensAndDeletesAndEveryoneSeesIt) {
    const FeedbackTicket made =
        awaitTask(tickets(*bence).create("Dark mode please", "feature", {}));
    ASSERT_TRUE(waitFor([&] { return ids(*anna).contains(made.id); }));

    const FeedbackTicket resolved = awaitTask(tickets(*anna).resolve(made.id, "2.6.0 (Dec 16)"));
    EXPECT_FALSE(resolved.isOpen());
    EXPECT_EQ(resolved.resolvedBuildVersion, "2.6.0 (Dec 16)");
    // This is the only ticket on the server, so the first entry in Bence's list is the one to
    // watch.
    ASSERT_TRUE(waitFor([&] { return !tickets(*bence).state().value->first().isOpen(); }));
    // The counts cover open tickets only: the one feature request is still listed but no longer
    // counted.
    EXPECT_EQ(openFeedbackCounts(tickets(*bence).state()), (OpenFeedbackCounts{0, 0}));

    awaitTask(tickets(*anna).reopen(made.id));
    ASSERT_TRUE(waitFor([&] { return tickets(*bence).state().value->first().isOpen(); }));

    // An empty version label sends an empty object.
    awaitTask(tickets(*anna).resolve(made.id, ""));
    EXPECT_EQ(lastRequest(server(), "PATCH", "/api/feedback/" + made.id + "/resolve").value("body"),
              QJsonObject{});

    // Anybody but the founder is refused and nothing changes.
    const ApiError refused = awaitFailure<ApiError>(tickets(*bence).reopen(made.id));
    EXPECT_EQ(refused.statusCode, 403);
    // The ticket was resolved for the second time just above, so staying closed is what "nothing
    // changes" means here.
    EXPECT_FALSE(tickets(*bence).state().value->first().isOpen());

    awaitTask(tickets(*anna).remove(made.id));
    // remove() has already updated the caller's own list when it returns, while Bence has to wait
    // for the event.
    EXPECT_FALSE(ids(*anna).contains(made.id));
    ASSERT_TRUE(waitFor([&] { return !ids(*bence).contains(made.id); }));
}

TEST_F(FeedbackTicketsTest, ChangeEventsMergeRemoveOrReload) {
    const QString first = createOnServer("bug", "One");
    const QString second = createOnServer("feature", "Two");
    // The newest ticket comes first, so `first` sits at index 1 from here on.
    ASSERT_TRUE(waitFor([&] { return ids(*anna) == QStringList({second, first}); }));
    // Forgets the requests made so far, so that the count of list loads below starts at zero.
    server().control("clear-requests");
    // Sends Anna an invented event without changing the server's store. Her list can therefore
    // differ from the server's until a reload puts it right.
    auto emitChange = [&](const QJsonObject& payload) {
        server().control(
            "emit",
            {{"userId", demo::kAdminId}, {"event", "feedback:changed"}, {"payload", payload}});
    };

    // A changed ticket replaces its own place; an unknown one goes first.
    emitChange({{"ticket", with(with(ticketJson(first), "summary", "Summed up"), "kind", "bug")}});
    ASSERT_TRUE(
        waitFor([&] { return tickets(*anna).state().value->at(1).summary == "Summed up"; }));
    // This id exists only in the event, not on the server, which matters for the reload further
    // down.
    emitChange({{"ticket", ticketJson("fb-elsewhere")}});
    ASSERT_TRUE(waitFor([&] { return ids(*anna).value(0) == "fb-elsewhere"; }));
    EXPECT_EQ(ids(*anna), QStringList({"fb-elsewhere", second, first}));

    // A deletion by id needs no request; one without an id reloads.
    emitChange({{"deleted", true}, {"ticketId", second}});
    ASSERT_TRUE(waitFor([&] { return !ids(*anna).contains(second); }));
    EXPECT_EQ(requestCount(server(), "GET", "/api/feedback"), 0);
    emitChange({{"deleted", true}, {"ticketId", ""}});
    ASSERT_TRUE(waitFor([&] { return requestCount(server(), "GET", "/api/feedback") == 1; }));
    // The reload brings back the server's truth: `second`, deleted only by an invented event,
    // returns, and "fb-elsewhere" disappears.
    ASSERT_TRUE(waitFor([&] { return ids(*anna) == QStringList({second, first}); }));

    // A ticket that does not parse changes nothing.
    emitChange({{"ticket", with(ticketJson(first), "createdAt", "never")}});
    // A valid event follows the broken one on the same connection. Once "Last" shows, the broken
    // one has been dealt with too, so no blind wait is needed to prove that it did nothing.
    emitChange({{"ticket", with(ticketJson(first), "summary", "Last")}});
    ASSERT_TRUE(waitFor([&] { return tickets(*anna).state().value->at(1).summary == "Last"; }));
    EXPECT_EQ(ids(*anna), QStringList({second, first}));
}

TEST_F(FeedbackTicketsTest, AReconnectReloadsWhatWasMissedWhileAway) {
    server().control("drop-sockets");
    // The ticket may be made only once the connection is really down, or its event could still get
    // through.
    ASSERT_TRUE(waitFor([&] { return !anna->socket().isConnected(); }));
    const QString missed = createOnServer("bug", "Made while Anna was away");
    // Leaves time for news that must not come: while Anna is disconnected, the list stays as it
    // was.
    QTest::qWait(300);
    EXPECT_FALSE(ids(*anna).contains(missed));
    // The test connects again by hand, with the token Anna already holds. The event for the missed
    // ticket is long gone, so the list has to be loaded anew to contain it.
    anna->socket().connect(*anna->api().accessToken());
    ASSERT_TRUE(waitFor([&] { return ids(*anna).contains(missed); }));
}

TEST_F(FeedbackTicketsTest, EntriesFromTheDeviceAreFiledAsOneBugAndPassedThrough) {
    const QList<QJsonObject> entries{
        {{"id", "e1"}, {"source", "api_error"}, {"message", "GET /api/x failed"}, {"count", 2}},
        {{"id", "e2"}, {"source", "zone_error"}, {"message", "Null check"}, {"count", 1}}};
    // Two entries go in and one ticket comes out. The caller names no kind; the ticket is a bug
    // all the same.
    const FeedbackTicket made = awaitTask(tickets(*bence).createFromDebug(entries));
    EXPECT_TRUE(made.isBug());
    EXPECT_EQ(ids(*bence).first(), made.id);
    const QJsonArray uploads = server().control("feedback").value("fromDebug").toArray();
    ASSERT_EQ(uploads.size(), 1);
    const QJsonArray sent = uploads[0].toObject().value("entries").toArray();
    ASSERT_EQ(sent.size(), 2);
    // Whole objects are compared, so the fields, their values such as the count of 2, and the
    // order of the entries must all arrive unchanged.
    EXPECT_EQ(sent[0].toObject(), entries[0]);
    EXPECT_EQ(sent[1].toObject(), entries[1]);
}

TEST_F(FeedbackTicketsTest, FailedRequestsPublishNothingAndRaise) {
    const QStringList before = ids(*bence);
    // A 2xx answer without a ticket is a failure too.
    server().control("fail-next", {{"path", "/api/feedback"},
                                   {"method", "POST"},
                                   {"status", 200},
                                   {"body", QJsonObject{{"ok", true}}}});
    awaitFailure<ApiError>(tickets(*bence).create("Lost", "bug", {}));
    // Each planned failure is set up right before the call that should meet it.
    server().control("fail-next", {{"path", "/api/feedback"}, {"method", "POST"}, {"status", 500}});
    awaitFailure<ApiError>(tickets(*bence).create("Lost", "bug", {}));
    EXPECT_EQ(awaitFailure<ApiError>(tickets(*bence).fetchOne("fb-nope")).statusCode, 404);
    // After three failures the list is exactly what it was: no trace of "Lost" is left behind.
    EXPECT_EQ(ids(*bence), before);

    // A failed reload keeps the held list.
    const QString made = createOnServer("bug", "Held");
    ASSERT_TRUE(waitFor([&] { return ids(*bence).contains(made); }));
    server().control("fail-next", {{"path", "/api/feedback"}, {"method", "GET"}, {"status", 503}});
    awaitFailure<ApiError>(tickets(*bence).refresh());
    // The error goes to the caller of refresh() alone; the published state keeps its value and the
    // ticket in it.
    EXPECT_TRUE(tickets(*bence).state().hasValue());
    EXPECT_TRUE(ids(*bence).contains(made));
}
