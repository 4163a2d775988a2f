// Messages, snapshots, outbox, drafts and the sign-out wipe.

#include "local_db_fixture.h"
#include "models/app_user.h"
#include "models/json/json_text.h"
#include "models/message.h"

#include <QDateTime>

#include <algorithm>
#include <random>

namespace {

const QString kConv = QStringLiteral("c1");
// Parsed from a UTC string, so it does not depend on the machine's time zone. The test with stored
// text relies on this very second: its 10:00:03 row is kBaseMs + 3000.
const qint64 kBaseMs =
    QDateTime::fromString(QStringLiteral("2024-05-01T10:00:00.000Z"), Qt::ISODateWithMs)
        .toMSecsSinceEpoch();

// createdAt is written in UTC with milliseconds, which createdMs reads back to the same number.
// Without the milliseconds, rows 10 ms apart would fall together and the paging tests could not
// tell them apart.
QJsonObject message(const QString& id, qint64 createdAtMs, const QString& conv = kConv) {
    return {{"id", id},
            {"conversationId", conv},
            {"senderId", "u1"},
            {"type", "text"},
            {"text", "body of " + id},
            {"createdAt",
             QDateTime::fromMSecsSinceEpoch(createdAtMs, Qt::UTC).toString(Qt::ISODateWithMs)}};
}

QStringList ids(const QList<QJsonObject>& messages) {
    QStringList out;
    for (const QJsonObject& m : messages) {
        out << m.value(QLatin1String("id")).toString();
    }
    return out;
}

qint64 createdMs(const QJsonObject& m) {
    return QDateTime::fromString(m.value(QLatin1String("createdAt")).toString(), Qt::ISODateWithMs)
        .toMSecsSinceEpoch();
}

class LocalDbMessagesTest : public LocalDbTest {
protected:
    void SetUp() override {
        LocalDbTest::SetUp();
        m_db = openDb();
    }
    // Ten messages m0..m9, one second apart, m9 newest.
    void storeTen() {
        QList<QJsonObject> list;
        for (int i = 0; i < 10; ++i) {
            list << message(QStringLiteral("m%1").arg(i), kBaseMs + i * 1000);
        }
        ASSERT_TRUE(wait(m_db->upsertMessages(list)));
    }
    // A derived member is destroyed before those of the base class, so the database goes before
    // the fixture's folder and clock.
    std::unique_ptr<LocalDb> m_db;
};

}  // namespace

TEST_F(LocalDbMessagesTest, TenThousandMessagesReadBackInPagesOfFiftyNewestFirst) {
    constexpr int kCount = 10'000;
    QList<QJsonObject> list;
    for (int i = 0; i < kCount; ++i) {
        // Ids are padded to five digits (42 gives m00042) to match the check at the end. Steps of
        // 10 ms give each message its own time, so a time alone is enough as the cursor.
        list << message(QStringLiteral("m%1").arg(i, 5, 10, QLatin1Char('0')), kBaseMs + i * 10);
    }
    // Stored out of order, and with another conversation's rows in between.
    std::shuffle(list.begin(), list.end(), std::mt19937(7));
    // These share their times with the first hundred messages of c1. A query that cut to 50 rows
    // before filtering by conversation would return short pages.
    for (int i = 0; i < 100; ++i) {
        list << message(QStringLiteral("other%1").arg(i), kBaseMs + i * 10, QStringLiteral("c2"));
    }
    ASSERT_TRUE(wait(m_db->upsertMessages(list)));

    QStringList seen;
    std::optional<qint64> before;
    int pages = 0;
    // Walks from newest to oldest until a page comes back empty. Since 10,000 divides by 50, the
    // 200th page is full, and the empty one after it is not counted.
    for (;;) {
        const auto page = wait(m_db->loadMessages(kConv, 50, before));
        if (page.isEmpty()) {
            break;
        }
        ++pages;
        ASSERT_EQ(page.size(), 50);
        seen << ids(page);
        // The last row of a page is its oldest. The bound excludes that time itself, so the next
        // page starts at the row after it, with neither a repeat nor a gap.
        before = createdMs(page.last());
    }
    EXPECT_EQ(pages, kCount / 50);
    // Has to be an ASSERT, because the loop below indexes seen up to kCount.
    ASSERT_EQ(seen.size(), kCount);
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(seen[i], QStringLiteral("m%1").arg(kCount - 1 - i, 5, 10, QLatin1Char('0')));
    }
    // The map comes back whole.
    const auto first = wait(m_db->loadMessages(kConv, 1));
    EXPECT_EQ(first[0].value(QLatin1String("text")).toString(), QStringLiteral("body of m09999"));
}

TEST_F(LocalDbMessagesTest, PagingBoundaries) {
    storeTen();
    struct Case {
        const char* name;
        int limit;
        std::optional<qint64> beforeMs;
        QStringList expected;
    };
    // m5 sits at kBaseMs + 5000. A bound equal to that excludes it and starts at m4, while + 5500
    // starts at m5. With + 2000 just m1 and m0 are older, so a limit of 50 returns two rows. A
    // limit of 0 means no rows, not no limit.
    const std::vector<Case> cases = {
        {"newest page", 3, std::nullopt, {"m9", "m8", "m7"}},
        {"before equal to a row excludes it", 2, kBaseMs + 5000, {"m4", "m3"}},
        {"before between rows", 2, kBaseMs + 5500, {"m5", "m4"}},
        {"last partial page", 50, kBaseMs + 2000, {"m1", "m0"}},
        {"before the oldest", 50, kBaseMs, {}},
        {"zero limit", 0, std::nullopt, {}},
        {"limit above the count",
         50,
         std::nullopt,
         {"m9", "m8", "m7", "m6", "m5", "m4", "m3", "m2", "m1", "m0"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ids(wait(m_db->loadMessages(kConv, c.limit, c.beforeMs))), c.expected) << c.name;
    }
    EXPECT_TRUE(wait(m_db->loadMessages(QStringLiteral("nobody"), 50)).isEmpty());
}

TEST_F(LocalDbMessagesTest, MessagesOfTheSameMillisecondArePagedWithoutLoss) {
    QList<QJsonObject> list;
    for (const char* id : {"a", "b", "c", "d", "e"}) {
        list << message(QString::fromLatin1(id), kBaseMs);
    }
    list << message(QStringLiteral("older"), kBaseMs - 1);
    ASSERT_TRUE(wait(m_db->upsertMessages(list)));

    QStringList seen;
    std::optional<qint64> beforeMs;
    // Time alone would lose rows: after the first page (e, d), a bound of kBaseMs would exclude c,
    // b and a as well. The id settles ties in descending order, giving the pages (e, d), (c, b),
    // (a, older) and then an empty one.
    std::optional<QString> beforeId;
    for (;;) {
        const auto page = wait(m_db->loadMessages(kConv, 2, beforeMs, beforeId));
        if (page.isEmpty()) {
            break;
        }
        seen << ids(page);
        beforeMs = createdMs(page.last());
        beforeId = page.last().value(QLatin1String("id")).toString();
    }
    EXPECT_EQ(seen, (QStringList{"e", "d", "c", "b", "a", "older"}));
}

TEST_F(LocalDbMessagesTest, UpsertReplacesTheWholeMap) {
    storeTen();
    // The new time is later than m9's at kBaseMs + 9000, so the row must also move to the front. A
    // save that changed the JSON but not the time used for sorting would leave it in its old
    // place.
    QJsonObject edited = message(QStringLiteral("m3"), kBaseMs + 20'000);
    edited.insert(QStringLiteral("text"), QStringLiteral("edited"));
    ASSERT_TRUE(wait(m_db->upsertMessages({edited})));
    const auto page = wait(m_db->loadMessages(kConv, 50));
    ASSERT_EQ(page.size(), 10);
    EXPECT_EQ(page[0], edited);
    EXPECT_FALSE(ids(page).mid(1).contains(QStringLiteral("m3")));
}

TEST_F(LocalDbMessagesTest, CreationTimeWithAnOffsetIsStoredAsItsInstant) {
    QJsonObject m = message(QStringLiteral("tz"), 0);
    // 12:00 at +02:00 is 10:00 UTC, that is kBaseMs, one millisecond before z. Were the offset
    // ignored, tz would be two hours later and come first.
    m.insert(QStringLiteral("createdAt"), QStringLiteral("2024-05-01T12:00:00+02:00"));
    ASSERT_TRUE(wait(m_db->upsertMessages({m, message(QStringLiteral("z"), kBaseMs + 1)})));
    EXPECT_EQ(ids(wait(m_db->loadMessages(kConv, 50))), (QStringList{"z", "tz"}));
    EXPECT_EQ(ids(wait(m_db->loadMessages(kConv, 50, kBaseMs + 1))), (QStringList{"tz"}));
}

TEST_F(LocalDbMessagesTest, OneBadMapStoresNoneOfTheList) {
    struct Case {
        const char* name;
        const char* key;
        QJsonValue value;  // undefined removes the key
    };
    const std::vector<Case> cases = {
        {"no createdAt", "createdAt", QJsonValue(QJsonValue::Undefined)},
        {"unreadable createdAt", "createdAt", "yesterday"},
        {"no id", "id", QJsonValue(QJsonValue::Undefined)},
        {"numeric conversationId", "conversationId", 5},
    };
    for (const Case& c : cases) {
        // The bad map goes between two good ones: good1 comes before it in the list and still may
        // not be stored.
        QJsonObject bad = message(QStringLiteral("bad"), kBaseMs);
        if (c.value.isUndefined()) {
            bad.remove(QLatin1String(c.key));
        } else {
            bad.insert(QLatin1String(c.key), c.value);
        }
        // One capture per case, so a line logged by an earlier case cannot satisfy this one.
        LogCapture log;
        EXPECT_FALSE(wait(m_db->upsertMessages(
            {message(QStringLiteral("good1"), kBaseMs), bad, message("good2", kBaseMs + 1)})))
            << c.name;
        EXPECT_TRUE(log.contains(QStringLiteral("LocalDb upsertMessages failed: "))) << c.name;
        // This also keeps the cases apart: with nothing stored, no clean-up is needed between
        // them.
        EXPECT_TRUE(wait(m_db->loadMessages(kConv, 50)).isEmpty()) << c.name;
    }
    EXPECT_TRUE(wait(m_db->upsertMessages({})));
}

TEST_F(LocalDbMessagesTest, HasDeleteAndPurge) {
    storeTen();
    // Both conversations get a message, a queued entry and a draft, so the purge can be checked
    // for what it removes and for what it must leave.
    ASSERT_TRUE(wait(m_db->upsertMessages({message(QStringLiteral("x1"), kBaseMs, "c2")})));
    ASSERT_TRUE(wait(m_db->enqueueOutbox(kConv, "t1", std::nullopt, {{"type", "text"}})));
    ASSERT_TRUE(wait(m_db->enqueueOutbox("c2", "t2", std::nullopt, {{"type", "text"}})));
    ASSERT_TRUE(wait(m_db->saveDraft(kConv, std::nullopt, std::nullopt, "d1")));
    ASSERT_TRUE(wait(m_db->saveDraft("c2", std::nullopt, std::nullopt, "d2")));

    EXPECT_TRUE(wait(m_db->hasMessageId("m4")));
    EXPECT_FALSE(wait(m_db->hasMessageId("nope")));
    EXPECT_FALSE(wait(m_db->hasMessageId(QString())));
    ASSERT_TRUE(wait(m_db->deleteMessage("m4")));
    EXPECT_FALSE(wait(m_db->hasMessageId("m4")));
    EXPECT_EQ(wait(m_db->loadMessages(kConv, 50)).size(), 9);

    ASSERT_TRUE(wait(m_db->purgeConversation(kConv)));
    EXPECT_TRUE(wait(m_db->loadMessages(kConv, 50)).isEmpty());
    EXPECT_EQ(wait(m_db->outboxCount(kConv)), 0);
    EXPECT_FALSE(wait(m_db->loadDraft(kConv)).has_value());
    // The other conversation is untouched.
    EXPECT_TRUE(wait(m_db->hasMessageId("x1")));
    EXPECT_EQ(wait(m_db->outboxCount(QStringLiteral("c2"))), 1);
    EXPECT_TRUE(wait(m_db->loadDraft("c2")).has_value());
}

TEST_F(LocalDbMessagesTest, SnapshotsRoundTripAndRefuseWhatIsNotAList) {
    // The list is not sorted by id, so reading it back equal shows that a snapshot keeps the order
    // it was given.
    const QJsonArray users{QJsonObject{{"id", "u2"}, {"name", "Béla"}},
                           QJsonObject{{"id", "u1"}, {"online", true}}};
    EXPECT_FALSE(wait(m_db->loadSnapshot("users")).has_value());
    ASSERT_TRUE(wait(m_db->saveSnapshot("users", users)));
    EXPECT_EQ(wait(m_db->loadSnapshot("users")), users);
    // An empty list is a stored value and must read back as one, unlike a key that was not saved.
    ASSERT_TRUE(wait(m_db->saveSnapshot("users", QJsonArray{})));
    EXPECT_EQ(wait(m_db->loadSnapshot("users")), QJsonArray{});

    RawDb raw(dbPath());
    // The first text is valid JSON but an object, the second is no JSON; both must read as no
    // snapshot, with a log line. The inserts name no columns, so they depend on the table having
    // just the key and the JSON, in that order.
    raw.exec(QStringLiteral("INSERT INTO snapshots VALUES ('conversations', '{\"a\":1}')"));
    raw.exec(QStringLiteral("INSERT INTO snapshots VALUES ('sticker_packs', 'not json')"));
    for (const char* key : {"conversations", "sticker_packs"}) {
        LogCapture log;
        EXPECT_FALSE(wait(m_db->loadSnapshot(QString::fromLatin1(key))).has_value()) << key;
        EXPECT_TRUE(log.contains(QStringLiteral("LocalDb loadSnapshot failed: "))) << key;
    }
}

TEST_F(LocalDbMessagesTest, OutboxKeepsQueuingOrderAndCountsAttempts) {
    const QJsonObject payload{{"type", "text"}, {"text", "hi"}, {"conversationId", "c1"}};
    ASSERT_TRUE(wait(m_db->enqueueOutbox(kConv, "t1", std::nullopt, payload)));
    m_clock.advance(10);
    ASSERT_TRUE(wait(m_db->enqueueOutbox("c2", "t2", QStringLiteral("timeout"), payload)));
    // Same millisecond as t2: still after it.
    ASSERT_TRUE(wait(m_db->enqueueOutbox(kConv, "t3", std::nullopt, payload)));

    auto all = wait(m_db->loadOutbox());
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].id, QStringLiteral("t1"));
    EXPECT_EQ(all[1].id, QStringLiteral("t2"));
    EXPECT_EQ(all[2].id, QStringLiteral("t3"));
    EXPECT_EQ(all[0].payload, payload);
    EXPECT_EQ(all[1].lastError, QStringLiteral("timeout"));
    EXPECT_FALSE(all[0].lastError.has_value());
    EXPECT_EQ(all[1].createdAtMs, nowMs());

    const auto mine = wait(m_db->loadOutbox(kConv));
    ASSERT_EQ(mine.size(), 2);
    EXPECT_EQ(mine[1].id, QStringLiteral("t3"));
    EXPECT_EQ(wait(m_db->outboxCount()), 3);
    EXPECT_EQ(wait(m_db->outboxCount(kConv)), 2);

    ASSERT_TRUE(wait(m_db->bumpOutboxAttempt("t1", "offline")));
    ASSERT_TRUE(wait(m_db->bumpOutboxAttempt("t1", "500")));
    all = wait(m_db->loadOutbox(kConv));
    EXPECT_EQ(all[0].attempts, 2);
    EXPECT_EQ(all[0].lastError, QStringLiteral("500"));

    // Queuing the same id again replaces the row: attempts restart, time is now.
    m_clock.advance(100);
    ASSERT_TRUE(wait(m_db->enqueueOutbox(kConv, "t1", std::nullopt, payload)));
    all = wait(m_db->loadOutbox(kConv));
    ASSERT_EQ(all.size(), 2);
    // t1 was queued first but now follows t3, because queuing it again gives it a new time and
    // with it a new place.
    EXPECT_EQ(all[1].id, QStringLiteral("t1"));
    EXPECT_EQ(all[1].attempts, 0);
    EXPECT_EQ(all[1].createdAtMs, nowMs());

    ASSERT_TRUE(wait(m_db->removeOutbox("t1")));
    EXPECT_EQ(wait(m_db->outboxCount()), 2);
}

TEST_F(LocalDbMessagesTest, AMessageQueuedWithItsAnchorIsKeptWithIt) {
    // The first message of an empty conversation has nothing before it.
    const struct {
        const char* id;
        // An anchor with an empty id and a time of 0 is still an anchor. Storage must keep it
        // apart from nullopt, so empty fields cannot serve as the sign for having none.
        std::optional<OutboxAnchor> anchor;
    } cases[] = {
        {"nothing-before", OutboxAnchor{QString(), 0}},
        {"empty-before", OutboxAnchor{QStringLiteral(""), 1700000000000}},
        {"after-m1", OutboxAnchor{QStringLiteral("m1"), 1700000000500}},
        {"no-anchor", std::nullopt},
    };
    const QJsonObject payload{{"type", "text"}, {"text", "hi"}};
    // The clock stands still here, so the rows share one time and their order rests on the order
    // of queuing.
    for (const auto& c : cases)
        ASSERT_TRUE(wait(m_db->enqueueOutbox(kConv, c.id, std::nullopt, payload, c.anchor)))
            << c.id;
    const auto queued = wait(m_db->loadOutbox(kConv));
    ASSERT_EQ(queued.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(queued[i].id, QString::fromLatin1(cases[i].id));
        EXPECT_EQ(queued[i].anchor, cases[i].anchor) << cases[i].id;
    }
}

TEST_F(LocalDbMessagesTest, DraftsKeepTextUntrimmedAndDropBlankOnes) {
    struct Case {
        const char* name;
        std::optional<QString> editingId;
        std::optional<QString> replyToId;
        QString text;
        bool kept;
    };
    // A draft is kept if its text has something besides white space, or if it has a non-empty
    // reply or editing id. So "   " with a reply to m1 stays, and " " with two empty ids goes.
    const std::vector<Case> cases = {
        {"text with blanks", std::nullopt, std::nullopt, "  hi  ", true},
        {"blank text alone", std::nullopt, std::nullopt, "  \n ", false},
        {"empty text alone", std::nullopt, std::nullopt, "", false},
        {"blank text with a reply", std::nullopt, QStringLiteral("m1"), "   ", true},
        {"empty text while editing", QStringLiteral("m2"), std::nullopt, "", true},
        {"empty ids count as none", QStringLiteral(""), QStringLiteral(""), " ", false},
    };
    for (const Case& c : cases) {
        // With an earlier draft in place, a blank save must delete it; merely skipping the write
        // would leave "previous" to be found.
        ASSERT_TRUE(wait(m_db->saveDraft(kConv, std::nullopt, std::nullopt, "previous")));
        ASSERT_TRUE(wait(m_db->saveDraft(kConv, c.editingId, c.replyToId, c.text))) << c.name;
        const auto draft = wait(m_db->loadDraft(kConv));
        ASSERT_EQ(draft.has_value(), c.kept) << c.name;
        if (c.kept) {
            EXPECT_EQ(draft->text, c.text) << c.name;
            EXPECT_EQ(draft->replyToId, c.replyToId) << c.name;
            EXPECT_EQ(draft->editingId, c.editingId) << c.name;
        }
    }
    ASSERT_TRUE(wait(m_db->clearDraft(kConv)));
    EXPECT_FALSE(wait(m_db->loadDraft(kConv)).has_value());
}

TEST_F(LocalDbMessagesTest, ClearEmptiesEveryTableButThePetHealthCache) {
    // At least one row goes into each table checked below, so a zero count afterwards means that
    // clear emptied it. A new table needs a row here and its name in the list.
    storeTen();
    ASSERT_TRUE(wait(m_db->saveSnapshot("users", QJsonArray{QJsonObject{}})));
    ASSERT_TRUE(wait(m_db->enqueueOutbox(kConv, "t1", std::nullopt, {})));
    ASSERT_TRUE(wait(m_db->saveDraft(kConv, std::nullopt, std::nullopt, "x")));
    ASSERT_TRUE(wait(m_db->savePreUpdateRelease(1, "v", "windows")));
    ASSERT_TRUE(wait(m_db->saveJournalProfile({"p", "a", 1, true})));
    JournalItemRow item;
    item.localId = "j1";
    item.kind = "note";
    ASSERT_TRUE(wait(m_db->saveJournalItem(item)));
    ASSERT_TRUE(wait(m_db->saveJournalAttachment({"a1", {}, "j1", "/p", "f", "m", 1, false})));
    ASSERT_TRUE(wait(m_db->setJournalSyncMeta("k", "v")));
    ASSERT_TRUE(wait(m_db->saveKelvixCache("status", QJsonObject{{"ok", true}})));

    ASSERT_TRUE(wait(m_db->clear()));
    ASSERT_TRUE(wait(m_db->vacuum()));

    RawDb raw(dbPath());
    for (const char* table :
         {"snapshots", "messages", "outbox", "drafts", "app_update_previous", "journal_profile",
          "journal_items", "journal_attachments", "journal_sync_meta"}) {
        EXPECT_EQ(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 0)
            << table;
    }
    EXPECT_EQ(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM kelvix_cache")).toInt(), 1);
    // Clearing keeps the schema version. The 6 is written out, so a schema change must update it
    // here.
    EXPECT_EQ(raw.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 6);
}

// Stored rows reach the records through the strict reader: a number the
// server wrote with a fraction stays one, whether the row was written from a
// node or found in the file as text.
TEST_F(LocalDbMessagesTest, StoredRowsKeepHowNumbersWereWritten) {
    // %1 is the id, used twice, %2 the last digit of the seconds and %3 the size as written. The
    // seconds order the rows from oldest to newest: whole, fraction, text.
    const QString row = QStringLiteral(
        R"({"id":"%1","conversationId":"c1","senderId":"u1","type":"image",)"
        R"("createdAt":"2024-05-01T10:00:0%2.000Z","media":{"url":"/m/%1","size":%3}})");
    ASSERT_TRUE(wait(
        m_db->upsertMessageNodes({parseJsonText(row.arg("whole", "1", "1024").toUtf8()),
                                  parseJsonText(row.arg("fraction", "2", "1024.0").toUtf8())})));
    {
        RawDb raw(dbPath());
        // Goes in as plain text through another connection, past the node writer, with createdAtMs
        // set to the 10:00:03 that its JSON states.
        raw.exec(QStringLiteral("INSERT INTO messages (id, conversationId, createdAtMs, json) "
                                "VALUES ('text', 'c1', ?, ?)"),
                 {kBaseMs + 3000, row.arg("text", "3", "2048.0")});
    }
    QStringList parsed, refused;
    for (const JsonNode& node : wait(m_db->loadMessageNodes(kConv, 50))) {
        try {
            // Rows arrive newest first: text, fraction, whole. The size 1024 parses, while 2048.0
            // and 1024.0 are refused although equal to whole numbers, which works only if the node
            // keeps the written form.
            parsed << Message::fromJson(node).id;
        } catch (const RecordParseError&) {
            refused << node.find(u"id")->toString();
        }
    }
    EXPECT_EQ(parsed, QStringList{"whole"});
    EXPECT_EQ(refused, (QStringList{"text", "fraction"}));

    // Snapshots follow the same rule: 55.0 must still be 55.0 when read back, so that the record
    // refuses it.
    ASSERT_TRUE(wait(
        m_db->saveSnapshotNode("users", parseJsonText(R"([{"id":"u1","batteryPercent":55.0}])"))));
    const std::optional<JsonNode> users = wait(m_db->loadSnapshotNode("users"));
    ASSERT_TRUE(users);
    EXPECT_THROW(AppUser::fromJson(users->items().first()), RecordParseError);
}
