// Creating, upgrading and opening the database file.

#include "local_db_fixture.h"

#include <QFile>
#include <QSqlRecord>

namespace {

struct Column {
    const char* name;
    const char* type;
    // True only where NOT NULL is written out. SQLite does not imply it for a TEXT PRIMARY KEY, so
    // the key columns in kTables carry false here.
    bool notNull;
    // This is the SQL text of the default, quotes included: an empty string default is two quote
    // characters, and a numeric zero is plain 0.
    const char* defaultValue;  // as PRAGMA table_info shows it; nullptr when none
    bool primaryKey;
};

// Columns must be listed in the order the file stores them, because describeSchema reads them back
// in that order and the two lists are compared element by element.
struct Table {
    const char* name;
    std::vector<Column> columns;
};

// The schema both a new file and an upgraded file must end up with. ticketDateMs comes last in
// journal_items because ALTER TABLE ADD COLUMN can only append, so a new file has to create it in
// that place too. The order of the tables themselves is free, since both sides of the comparison
// walk this same list.
const std::vector<Table> kTables = {
    {"snapshots", {{"key", "TEXT", false, nullptr, true}, {"json", "TEXT", true, nullptr, false}}},
    {"messages",
     {{"id", "TEXT", false, nullptr, true},
      {"conversationId", "TEXT", true, nullptr, false},
      {"createdAtMs", "INTEGER", true, nullptr, false},
      {"json", "TEXT", true, nullptr, false}}},
    {"outbox",
     {{"id", "TEXT", false, nullptr, true},
      {"conversationId", "TEXT", true, nullptr, false},
      {"payloadJson", "TEXT", true, nullptr, false},
      {"createdAtMs", "INTEGER", true, nullptr, false},
      {"attempts", "INTEGER", true, "0", false},
      {"lastError", "TEXT", false, nullptr, false}}},
    {"drafts",
     {{"conversationId", "TEXT", false, nullptr, true},
      {"text", "TEXT", true, "''", false},
      {"replyToId", "TEXT", false, nullptr, false},
      {"editingId", "TEXT", false, nullptr, false},
      {"updatedAtMs", "INTEGER", true, nullptr, false}}},
    {"app_update_previous",
     {{"platform", "TEXT", false, nullptr, true},
      {"version", "TEXT", true, nullptr, false},
      {"buildNumber", "INTEGER", true, nullptr, false},
      {"label", "TEXT", true, nullptr, false},
      {"savedAtMs", "INTEGER", true, nullptr, false}}},
    {"journal_profile",
     {{"id", "INTEGER", false, nullptr, true},
      {"phone", "TEXT", true, "''", false},
      {"address", "TEXT", true, "''", false},
      {"updatedAtMs", "INTEGER", true, "0", false},
      {"dirty", "INTEGER", true, "0", false}}},
    {"journal_items",
     {{"localId", "TEXT", false, nullptr, true},
      {"serverId", "TEXT", false, nullptr, false},
      {"kind", "TEXT", true, nullptr, false},
      {"title", "TEXT", true, "''", false},
      {"body", "TEXT", true, "''", false},
      {"checklistJson", "TEXT", true, "'[]'", false},
      {"ticketCategory", "TEXT", true, "'other'", false},
      {"updatedAtMs", "INTEGER", true, nullptr, false},
      {"deleted", "INTEGER", true, "0", false},
      {"dirty", "INTEGER", true, "0", false},
      {"ticketDateMs", "INTEGER", false, nullptr, false}}},
    {"journal_attachments",
     {{"localId", "TEXT", false, nullptr, true},
      {"serverId", "TEXT", false, nullptr, false},
      {"itemLocalId", "TEXT", true, nullptr, false},
      {"localPath", "TEXT", true, nullptr, false},
      {"fileName", "TEXT", true, nullptr, false},
      {"mimeType", "TEXT", true, nullptr, false},
      {"updatedAtMs", "INTEGER", true, nullptr, false},
      {"dirty", "INTEGER", true, "0", false}}},
    {"journal_sync_meta",
     {{"key", "TEXT", false, nullptr, true}, {"value", "TEXT", true, nullptr, false}}},
    {"kelvix_cache",
     {{"key", "TEXT", false, nullptr, true},
      {"json", "TEXT", true, nullptr, false},
      {"updatedAtMs", "INTEGER", true, nullptr, false}}},
};

struct IndexColumn {
    const char* name;
    bool descending;
};
// Column order is part of the check, since an index on the same columns in another order serves
// different queries.
struct Index {
    const char* name;
    const char* table;
    std::vector<IndexColumn> columns;
};

// Holds only the named indexes. The ones SQLite builds itself for TEXT primary keys are filtered
// out in sortedNames.
const std::vector<Index> kIndexes = {
    {"idx_messages_conv", "messages", {{"conversationId", false}, {"createdAtMs", true}}},
    {"idx_outbox_conv", "outbox", {{"conversationId", false}, {"createdAtMs", false}}},
    {"idx_journal_items_kind", "journal_items", {{"kind", false}, {"updatedAtMs", true}}},
    {"idx_journal_attach_item", "journal_attachments", {{"itemLocalId", false}}},
};

// The statements older clients ran, one list per version.
const std::vector<std::vector<const char*>> kOldSteps = {
    {
        "CREATE TABLE snapshots (key TEXT PRIMARY KEY, json TEXT NOT NULL)",
        "CREATE TABLE messages (id TEXT PRIMARY KEY, conversationId TEXT NOT NULL, "
        "createdAtMs INTEGER NOT NULL, json TEXT NOT NULL)",
        "CREATE INDEX idx_messages_conv ON messages (conversationId, createdAtMs DESC)",
    },
    {
        "CREATE TABLE IF NOT EXISTS outbox (id TEXT PRIMARY KEY, conversationId TEXT NOT NULL, "
        "payloadJson TEXT NOT NULL, createdAtMs INTEGER NOT NULL, attempts INTEGER NOT NULL "
        "DEFAULT 0, lastError TEXT)",
        "CREATE TABLE IF NOT EXISTS drafts (conversationId TEXT PRIMARY KEY, text TEXT NOT NULL "
        "DEFAULT '', replyToId TEXT, editingId TEXT, updatedAtMs INTEGER NOT NULL)",
        "CREATE INDEX IF NOT EXISTS idx_outbox_conv ON outbox (conversationId, createdAtMs ASC)",
    },
    {
        "CREATE TABLE IF NOT EXISTS app_update_previous (platform TEXT PRIMARY KEY, version TEXT "
        "NOT NULL, buildNumber INTEGER NOT NULL, label TEXT NOT NULL, savedAtMs INTEGER NOT "
        "NULL)",
    },
    {
        "CREATE TABLE IF NOT EXISTS journal_profile (id INTEGER PRIMARY KEY CHECK (id = 1), "
        "phone TEXT NOT NULL DEFAULT '', address TEXT NOT NULL DEFAULT '', updatedAtMs INTEGER "
        "NOT NULL DEFAULT 0, dirty INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE IF NOT EXISTS journal_items (localId TEXT PRIMARY KEY, serverId TEXT, kind "
        "TEXT NOT NULL, title TEXT NOT NULL DEFAULT '', body TEXT NOT NULL DEFAULT '', "
        "checklistJson TEXT NOT NULL DEFAULT '[]', ticketCategory TEXT NOT NULL DEFAULT "
        "'other', updatedAtMs INTEGER NOT NULL, deleted INTEGER NOT NULL DEFAULT 0, dirty "
        "INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE IF NOT EXISTS journal_attachments (localId TEXT PRIMARY KEY, serverId "
        "TEXT, itemLocalId TEXT NOT NULL, localPath TEXT NOT NULL, fileName TEXT NOT NULL, "
        "mimeType TEXT NOT NULL, updatedAtMs INTEGER NOT NULL, dirty INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE IF NOT EXISTS journal_sync_meta (key TEXT PRIMARY KEY, value TEXT NOT "
        "NULL)",
        "CREATE INDEX IF NOT EXISTS idx_journal_items_kind ON journal_items (kind, updatedAtMs "
        "DESC)",
        "CREATE INDEX IF NOT EXISTS idx_journal_attach_item ON journal_attachments "
        "(itemLocalId)",
    },
    {
        "ALTER TABLE journal_items ADD COLUMN ticketDateMs INTEGER",
    },
};

// One row for each table an old version has, written the way that version did.
const std::vector<std::vector<const char*>> kOldRows = {
    {
        "INSERT INTO snapshots VALUES ('users', '[{\"id\":\"u1\"}]')",
        "INSERT INTO messages VALUES ('m1', 'c1', 1000, "
        "'{\"id\":\"m1\",\"conversationId\":\"c1\",\"createdAt\":\"1970-01-01T00:00:01Z\"}')",
    },
    {
        "INSERT INTO outbox (id, conversationId, payloadJson, createdAtMs, attempts) VALUES "
        "('temp_1', 'c1', '{\"type\":\"text\"}', 5, 2)",
        "INSERT INTO drafts VALUES ('c1', 'half typed', NULL, NULL, 7)",
    },
    {
        "INSERT INTO app_update_previous VALUES ('windows', '1.6.2', 10602, 'v1.6.2', 9)",
    },
    {
        "INSERT INTO journal_profile (id, phone) VALUES (1, '+36 1 234')",
        "INSERT INTO journal_items (localId, kind, title, updatedAtMs) VALUES ('j1', 'note', "
        "'Keys', 11)",
        "INSERT INTO journal_sync_meta VALUES ('journal_sync_cursor_version', '2')",
    },
    {},
};

// Turns the real schema into text lines, so a mismatch shows up as readable strings. The id column
// of messages becomes "messages.id TEXT notnull=0 default=none pk=1". It asks only about names in
// kTables and kIndexes, so extra tables or indexes are caught by the name comparison in
// expectFullSchema instead.
std::vector<std::string> describeSchema(RawDb& raw) {
    std::vector<std::string> out;
    for (const Table& table : kTables) {
        QSqlQuery q(raw.db());
        // table_info gives no rows, and no error, for a table that does not exist, so a missing
        // table appears as missing lines in the result. EXPECT is used because the ASSERT macros
        // cannot be used in a function that returns a value.
        EXPECT_TRUE(q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table.name)));
        while (q.next()) {
            out.push_back(
                QStringLiteral("%1.%2 %3 notnull=%4 default=%5 pk=%6")
                    .arg(table.name, q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toString(),
                         q.value(4).isNull() ? QStringLiteral("none") : q.value(4).toString(),
                         q.value(5).toString())
                    .toStdString());
        }
    }
    // Index lines follow all table lines; expectedSchema must keep the same order.
    for (const Index& index : kIndexes) {
        QSqlQuery q(raw.db());
        EXPECT_TRUE(q.exec(QStringLiteral("PRAGMA index_xinfo(%1)").arg(index.name)));
        while (q.next()) {
            // index_xinfo also returns the rowid that SQLite appends to the index, with 0 in this
            // field. Without the test idx_messages_conv would give three lines instead of two.
            if (q.value(5).toInt() == 1) {  // key columns only
                out.push_back(QStringLiteral("%1: %2 desc=%3")
                                  .arg(index.name, q.value(2).toString(), q.value(3).toString())
                                  .toStdString());
            }
        }
    }
    return out;
}

// Builds from kTables and kIndexes the lines describeSchema should produce. The format strings in
// the two functions must stay identical, so change them together. The attempts column of outbox
// becomes "outbox.attempts INTEGER notnull=1 default=0 pk=0".
std::vector<std::string> expectedSchema() {
    std::vector<std::string> out;
    for (const Table& table : kTables) {
        for (const Column& c : table.columns) {
            out.push_back(QStringLiteral("%1.%2 %3 notnull=%4 default=%5 pk=%6")
                              .arg(table.name, c.name, c.type, c.notNull ? "1" : "0",
                                   c.defaultValue ? c.defaultValue : "none",
                                   c.primaryKey ? "1" : "0")
                              .toStdString());
        }
    }
    for (const Index& index : kIndexes) {
        for (const IndexColumn& c : index.columns) {
            out.push_back(QStringLiteral("%1: %2 desc=%3")
                              .arg(index.name, c.name, c.descending ? "1" : "0")
                              .toStdString());
        }
    }
    return out;
}

// Lists what the file really contains for a type of "table" or "index". The NOT LIKE condition
// drops SQLite's own entries, such as the sqlite_autoindex entries behind TEXT primary keys. The
// percent sign in that pattern survives arg() because no digit follows it.
QStringList sortedNames(RawDb& raw, const char* type) {
    QStringList names = raw.column(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = '%1' AND name NOT LIKE "
                       "'sqlite_%'")
            .arg(type));
    names.sort();
    return names;
}

// Checks the version, then the exact set of names, then the details of each column and index. The
// name check is what makes an unexpected extra table or index fail.
void expectFullSchema(RawDb& raw) {
    // kOldSteps covers versions 1 to 5, and kelvix_cache is in none of them, so it belongs to
    // version 6. A new schema version means changing this number along with the tables above.
    EXPECT_EQ(raw.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 6);
    QStringList tables;
    for (const Table& t : kTables) {
        tables << t.name;
    }
    // kTables is not in alphabetical order, so it is sorted here to match the sorted list from
    // sortedNames.
    tables.sort();
    QStringList indexes;
    for (const Index& i : kIndexes) {
        indexes << i.name;
    }
    indexes.sort();
    EXPECT_EQ(sortedNames(raw, "table"), tables);
    EXPECT_EQ(sortedNames(raw, "index"), indexes);
    EXPECT_EQ(describeSchema(raw), expectedSchema());
}

}  // namespace

TEST_F(LocalDbTest, NewFileHasEveryTableAndIndexAtVersionSix) {
    auto db = openDb();
    // Must come before RawDb, because opening an SQLite database creates a missing file by default
    // and the check would then prove nothing.
    ASSERT_TRUE(QFile::exists(dbPath()));
    RawDb raw(dbPath());
    expectFullSchema(raw);
}

// Calls init again on an object that is already open, then writes through one object and reads
// through the other to show that both use the same file.
TEST_F(LocalDbTest, InitTwiceIsHarmlessAndTwoObjectsShareTheFile) {
    auto db = openDb();
    EXPECT_TRUE(wait(db->init()));
    auto second = openDb();
    ASSERT_TRUE(wait(db->saveSnapshot(QStringLiteral("users"), QJsonArray{QJsonObject{}})));
    EXPECT_TRUE(wait(second->loadSnapshot(QStringLiteral("users"))).has_value());
}

// Adds an int parameter, the old version number, to the normal fixture so that TEST_P can use
// openDb, wait and dbPath.
class LocalDbUpgradeTest : public LocalDbTest, public ::testing::WithParamInterface<int> {};

// Builds a file as version N left it, opens it through openDb, then checks the schema, the old
// rows and new writes. Each block of row checks is guarded by the version that introduced its
// table, as older files had no such row to keep.
TEST_P(LocalDbUpgradeTest, OlderFileUpgradesAndKeepsItsRows) {
    const int version = GetParam();
    {
        // The inner scope destroys this raw object before openDb touches the file.
        RawDb raw(dbPath());
        // Version N means the first N lists: version 3 runs steps 0, 1 and 2, and so has
        // snapshots, messages, outbox, drafts and app_update_previous.
        for (int step = 0; step < version; ++step) {
            for (const char* sql : kOldSteps[step]) {
                raw.exec(QString::fromLatin1(sql));
            }
            // Rows go in right after their own step and before the next one, so j1 is written
            // while journal_items still lacks ticketDateMs.
            for (const char* sql : kOldRows[step]) {
                raw.exec(QString::fromLatin1(sql));
            }
        }
        raw.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
    }
    auto db = openDb();
    RawDb raw(dbPath());
    expectFullSchema(raw);

    // Every row the old version held is still there and readable.
    const auto messages = wait(db->loadMessages(QStringLiteral("c1"), 50));
    // ASSERT stops the test here, since the next line reads element 0.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].value(QLatin1String("id")).toString(), QStringLiteral("m1"));
    EXPECT_EQ(wait(db->loadSnapshot(QStringLiteral("users")))->size(), 1);
    if (version >= 2) {
        const auto outbox = wait(db->loadOutbox());
        ASSERT_EQ(outbox.size(), 1);
        // The old row stored 2 and not the column default of 0, so a row rebuilt from defaults
        // would be noticed.
        EXPECT_EQ(outbox[0].attempts, 2);
        EXPECT_EQ(wait(db->loadDraft(QStringLiteral("c1")))->text, QStringLiteral("half typed"));
    }
    if (version >= 3) {
        const auto release = wait(db->loadPreUpdateRelease(QStringLiteral("windows")));
        ASSERT_TRUE(release.has_value());
        EXPECT_EQ(release->value(QLatin1String("buildNumber")).toInteger(), 10602);
    }
    if (version >= 4) {
        EXPECT_EQ(wait(db->loadJournalProfile())->phone, QStringLiteral("+36 1 234"));
        const auto item = wait(db->loadJournalItem(QStringLiteral("j1")));
        ASSERT_TRUE(item.has_value());
        EXPECT_EQ(item->title, QStringLiteral("Keys"));
        // A column added without a default is NULL in rows that already exist, and that must read
        // back as no value, not as 0.
        EXPECT_FALSE(item->ticketDateMs.has_value());
        EXPECT_EQ(wait(db->journalSyncMeta(QStringLiteral("journal_sync_cursor_version"))),
                  QStringLiteral("2"));
    }
    // The upgraded file takes writes of every table.
    JournalItemRow ticket;
    ticket.localId = QStringLiteral("j2");
    ticket.kind = QStringLiteral("ticket");
    // Fills the column that files from versions 1 to 4 gain only during the upgrade.
    ticket.ticketDateMs = 1234;
    EXPECT_TRUE(wait(db->saveJournalItem(ticket)));
    // None of the old versions created kelvix_cache, so this write works only if the upgrade added
    // the table.
    EXPECT_TRUE(wait(db->saveKelvixCache(QStringLiteral("k"), QJsonValue(1))));
}

// Values must stay between 1 and the number of lists in kOldSteps and kOldRows, which are indexed
// by step without a bounds check. Covering version 6 as an old version needs a new entry in both
// lists first.
INSTANTIATE_TEST_SUITE_P(EachOlderVersion, LocalDbUpgradeTest, ::testing::Values(1, 2, 3, 4, 5));

// The file is stamped 4 but already has the column that step 5 adds. SQLite has no IF NOT EXISTS
// for ADD COLUMN and rejects a duplicate, so running that ALTER again blindly would fail. Opening
// must still reach the full schema.
TEST_F(LocalDbTest, VersionFourFileThatAlreadyHasTheTicketDateColumnOpens) {
    {
        RawDb raw(dbPath());
        for (int step = 0; step < 5; ++step) {
            for (const char* sql : kOldSteps[step]) {
                raw.exec(QString::fromLatin1(sql));
            }
        }
        raw.exec(QStringLiteral("PRAGMA user_version = 4"));
    }
    // Created before openDb so that it is in place while the file is opened and upgraded.
    LogCapture log;
    auto db = openDb();
    RawDb raw(dbPath());
    expectFullSchema(raw);
    // The existing column has to be handled quietly: no captured message may contain this text.
    EXPECT_FALSE(log.contains(QStringLiteral("LocalDb")));
}

// A file with a higher version than 6 must open with its version number and its unknown table left
// in place.
TEST_F(LocalDbTest, NewerFileIsUsedUnchanged) {
    {
        RawDb raw(dbPath());
        for (const auto& step : kOldSteps) {
            for (const char* sql : step) {
                raw.exec(QString::fromLatin1(sql));
            }
        }
        // kOldSteps ends at version 5, so the version 6 table is added by hand to give the file
        // everything in kTables.
        raw.exec(QStringLiteral(
            "CREATE TABLE kelvix_cache (key TEXT PRIMARY KEY, json TEXT NOT NULL, updatedAtMs "
            "INTEGER NOT NULL)"));
        // Stands for something a later version added that kTables does not know.
        raw.exec(QStringLiteral("CREATE TABLE future_table (x INTEGER)"));
        raw.exec(QStringLiteral("PRAGMA user_version = 7"));
    }
    auto db = openDb();
    RawDb raw(dbPath());
    // expectFullSchema cannot be used here, as it demands version 6 and no extra tables. A lowered
    // number would show that the file had been treated as an older one.
    EXPECT_EQ(raw.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 7);
    EXPECT_TRUE(raw.column(QStringLiteral("SELECT name FROM sqlite_master"))
                    .contains(QStringLiteral("future_table")));
}
