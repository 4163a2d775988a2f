// A database that cannot be opened, is damaged or is locked never throws:
// every operation gives its empty result, with a log line where it reports.

#include "await_task.h"
#include "local_db_fixture.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace {

// One LocalDb call together with the test of its result. givesEmpty runs the call to its end and
// is true for the empty value of its kind: false, an empty list, no value or a count of 0. The
// name also goes into the expected log line, so it must be spelled as LocalDb prints it.
struct Operation {
    const char* name;
    // When false, the tests with a damaged or locked file do not look for a line at all.
    bool logged;  // prints "LocalDb <name> failed: ..." on failure
    std::function<bool(LocalDb&)> givesEmpty;
};

template <typename T>
T run(QCoro::Task<T>&& task, std::source_location where = std::source_location::current()) {
    // The default argument is evaluated where run is called, so a failure points at the calling
    // line and not at this one. The operations below are free lambdas outside the fixture and
    // cannot use its protected wait().
    return awaitTask(std::move(task), where);
}

QJsonObject message(const QString& id) {
    // Messages made here differ in nothing but their id; they share one conversation and one time.
    return {{"id", id},
            {"conversationId", "c1"},
            {"createdAt", "2024-05-01T10:00:00.000Z"},
            {"text", "hello"}};
}

// Must stay equal to the conversationId in message(), or the loads by conversation would be empty
// without any failure.
const QString kConv = QStringLiteral("c1");

std::vector<Operation> everyOperation() {
    // Both rows are captured by copy below, because the returned functions outlive this call. The
    // reads in the table ask for what fill() stores, such as m1, j1 and k, so on a working file
    // they would return something and the check would fail. A read added to the table needs a
    // matching row in fill().
    JournalItemRow item;
    item.localId = QStringLiteral("j1");
    item.kind = QStringLiteral("note");
    JournalAttachmentRow attachment;
    attachment.localId = QStringLiteral("a1");
    attachment.itemLocalId = QStringLiteral("j1");
    attachment.localPath = QStringLiteral("/tmp/a1");
    return {
        {"upsertMessages", true,
         [](LocalDb& db) { return !run(db.upsertMessages({message("m9")})); }},
        {"loadMessages", true,
         [](LocalDb& db) { return run(db.loadMessages(kConv, 50)).isEmpty(); }},
        {"hasMessageId", true, [](LocalDb& db) { return !run(db.hasMessageId("m1")); }},
        {"deleteMessage", true, [](LocalDb& db) { return !run(db.deleteMessage("m1")); }},
        {"purgeConversation", true, [](LocalDb& db) { return !run(db.purgeConversation(kConv)); }},
        {"saveSnapshot", true, [](LocalDb& db) { return !run(db.saveSnapshot("users", {})); }},
        {"loadSnapshot", true, [](LocalDb& db) { return !run(db.loadSnapshot("users")); }},
        {"enqueueOutbox", true,
         [](LocalDb& db) { return !run(db.enqueueOutbox(kConv, "t2", std::nullopt, {})); }},
        {"loadOutbox", true, [](LocalDb& db) { return run(db.loadOutbox()).isEmpty(); }},
        {"outboxCount", false, [](LocalDb& db) { return run(db.outboxCount()) == 0; }},
        {"bumpOutboxAttempt", true,
         [](LocalDb& db) { return !run(db.bumpOutboxAttempt("t1", "x")); }},
        {"removeOutbox", true, [](LocalDb& db) { return !run(db.removeOutbox("t1")); }},
        {"loadDraft", false, [](LocalDb& db) { return !run(db.loadDraft(kConv)); }},
        {"saveDraft", true,
         [](LocalDb& db) { return !run(db.saveDraft(kConv, std::nullopt, std::nullopt, "hi")); }},
        {"clearDraft", true, [](LocalDb& db) { return !run(db.clearDraft(kConv)); }},
        {"clear", true, [](LocalDb& db) { return !run(db.clear()); }},
        {"vacuum", true, [](LocalDb& db) { return !run(db.vacuum()); }},
        {"loadJournalProfile", true, [](LocalDb& db) { return !run(db.loadJournalProfile()); }},
        {"saveJournalProfile", true, [](LocalDb& db) { return !run(db.saveJournalProfile({})); }},
        {"loadJournalItems", true,
         [](LocalDb& db) { return run(db.loadJournalItems()).isEmpty(); }},
        {"loadJournalItem", false, [](LocalDb& db) { return !run(db.loadJournalItem("j1")); }},
        {"saveJournalItem", true, [item](LocalDb& db) { return !run(db.saveJournalItem(item)); }},
        {"loadDirtyJournalItems", false,
         [](LocalDb& db) { return run(db.loadDirtyJournalItems()).isEmpty(); }},
        {"loadAllJournalAttachments", false,
         [](LocalDb& db) { return run(db.loadAllJournalAttachments()).isEmpty(); }},
        {"loadJournalAttachments", false,
         [](LocalDb& db) { return run(db.loadJournalAttachments("j1")).isEmpty(); }},
        {"loadDirtyJournalAttachments", false,
         [](LocalDb& db) { return run(db.loadDirtyJournalAttachments()).isEmpty(); }},
        {"saveJournalAttachment", true,
         [attachment](LocalDb& db) { return !run(db.saveJournalAttachment(attachment)); }},
        {"journalSyncMeta", false, [](LocalDb& db) { return !run(db.journalSyncMeta("k")); }},
        {"setJournalSyncMeta", true,
         [](LocalDb& db) { return !run(db.setJournalSyncMeta("k", "v")); }},
        {"loadPreUpdateRelease", true,
         [](LocalDb& db) { return !run(db.loadPreUpdateRelease("windows")); }},
        {"savePreUpdateRelease", true,
         [](LocalDb& db) { return !run(db.savePreUpdateRelease(1, "v1", "windows")); }},
        {"loadKelvixCache", true, [](LocalDb& db) { return !run(db.loadKelvixCache("k")); }},
        {"saveKelvixCache", true, [](LocalDb& db) { return !run(db.saveKelvixCache("k", 1)); }},
        {"clearKelvixCache", true, [](LocalDb& db) { return !run(db.clearKelvixCache()); }},
    };
}

// Fills every table so that an empty answer means the failure, not the data.
void fill(LocalDb& db) {
    // A failed ASSERT leaves fill() but not the test that called it. The steps use the same calls
    // as the tests, so they need an opened database.
    ASSERT_TRUE(run(db.upsertMessages({message("m1")})));
    ASSERT_TRUE(run(db.saveSnapshot("users", QJsonArray{QJsonObject{{"id", "u1"}}})));
    ASSERT_TRUE(run(db.enqueueOutbox(kConv, "t1", std::nullopt, {{"type", "text"}})));
    ASSERT_TRUE(run(db.saveDraft(kConv, std::nullopt, std::nullopt, "draft")));
    ASSERT_TRUE(run(db.saveJournalProfile({QStringLiteral("1"), QStringLiteral("2"), 3, true})));
    JournalItemRow item;
    item.localId = QStringLiteral("j1");
    item.kind = QStringLiteral("note");
    // Without the flag loadDirtyJournalItems would have nothing to return even on a working file.
    item.dirty = true;
    ASSERT_TRUE(run(db.saveJournalItem(item)));
    JournalAttachmentRow attachment;
    attachment.localId = QStringLiteral("a1");
    // Ties the attachment to the item above, which is how loadJournalAttachments("j1") finds it.
    attachment.itemLocalId = QStringLiteral("j1");
    attachment.localPath = QStringLiteral("/tmp/a1");
    attachment.dirty = true;
    ASSERT_TRUE(run(db.saveJournalAttachment(attachment)));
    ASSERT_TRUE(run(db.setJournalSyncMeta("k", "v")));
    ASSERT_TRUE(run(db.savePreUpdateRelease(1, "v1", "windows")));
    ASSERT_TRUE(run(db.saveKelvixCache("k", 1)));
}

void writeGarbage(const QString& path, QByteArray* written = nullptr) {
    // Random bytes in place of the fixed header that a SQLite file begins with, so the file is no
    // longer taken for a database.
    QByteArray bytes(8192, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    }
    QFile file(path);
    // Truncate rewrites the file in place instead of putting a new one beside it, so a database
    // that already has it open meets the damage too.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    // Lets the caller compare the bytes later with those that were kept.
    if (written) {
        *written = bytes;
    }
}

}  // namespace

TEST_F(LocalDbTest, UnavailableDatabaseGivesEmptyResultsWithoutTouchingAFile) {
    // The folder of the file is a plain file, so nothing can be opened there.
    QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto db = makeDb(m_dir.filePath(QStringLiteral("blocker/quillo.db")));

    LogCapture log;
    // Here init() itself reports the trouble and gives false. The calls after it have no open
    // database to work on.
    EXPECT_FALSE(wait(db->init()));
    EXPECT_TRUE(log.contains(QStringLiteral("LocalDb unavailable: ")));
    // Drops the line from init(), so that the check at the end covers the operations alone.
    log.clear();
    for (const Operation& op : everyOperation()) {
        EXPECT_TRUE(op.givesEmpty(*db)) << op.name;
    }
    // Even the operations marked as logged stay silent: the failed init() has already reported the
    // cause.
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

TEST_F(LocalDbTest, UninitialisedDatabaseGivesEmptyResults) {
    // Built but not opened; init() is deliberately left out.
    auto db = makeDb();
    for (const Operation& op : everyOperation()) {
        EXPECT_TRUE(op.givesEmpty(*db)) << op.name;
    }
    // Shows that no operation opens or creates the file by itself.
    EXPECT_FALSE(QFile::exists(dbPath()));
}

TEST_F(LocalDbTest, DamagedFileIsMovedAsideAndANewOneIsMade) {
    QByteArray garbage;
    writeGarbage(dbPath(), &garbage);
    LogCapture log;
    // openDb expects init() to give true, so a damaged file is no failure for the caller: the
    // first attempt is logged, the file is moved away and a new one takes its place.
    auto db = openDb();
    EXPECT_TRUE(log.contains(QStringLiteral("LocalDb init failed: ")))
        << log.lines().join('\n').toStdString();

    // The damaged bytes are kept beside the new file, unchanged.
    const QStringList aside = QDir(m_dir.path()).entryList({QStringLiteral("quillo.db.damaged-*")});
    // The end of the name varies, hence the pattern. The test stops here unless there is exactly
    // one match, because the next line takes the first entry.
    ASSERT_EQ(aside.size(), 1);
    QFile kept(m_dir.filePath(aside[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), garbage);

    RawDb raw(dbPath());
    // A new SQLite file reads 0 here, so 6 shows that LocalDb has set its own version on the
    // replacement. The number has to follow when that version is raised.
    EXPECT_EQ(raw.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 6);
    EXPECT_TRUE(wait(db->upsertMessages({message("m1")})));
    EXPECT_EQ(wait(db->loadMessages(kConv, 50)).size(), 1);
}

TEST_F(LocalDbTest, FileDamagedWhileOpenGivesEmptyResultsAndLogLines) {
    auto db = openDb();
    // Filled while the file is still good, so the empty answers below come from the damage.
    fill(*db);
    writeGarbage(dbPath());
    LogCapture log;
    for (const Operation& op : everyOperation()) {
        // Cleared before each call, so a line from an earlier operation cannot stand in for a
        // missing one. Unlike after a failed init(), the database counts as open here and the
        // operations report for themselves.
        log.clear();
        EXPECT_TRUE(op.givesEmpty(*db)) << op.name;
        if (op.logged) {
            EXPECT_TRUE(log.contains(QStringLiteral("LocalDb %1 failed: ").arg(op.name)))
                << op.name << ": " << log.lines().join('\n').toStdString();
        }
    }
}

TEST_F(LocalDbTest, LockedFileGivesEmptyResultsAndRecoversWhenReleased) {
    auto db = openDb();
    fill(*db);
    RawDb other(dbPath());
    // The lock has to keep out reads as well as writes: hasMessageId("m1") is false while it is
    // held and true again after the COMMIT. A blocked call gives up after the short busy timeout
    // set in makeDb.
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));

    LogCapture log;
    for (const Operation& op : everyOperation()) {
        log.clear();
        EXPECT_TRUE(op.givesEmpty(*db)) << op.name;
        if (op.logged) {
            EXPECT_TRUE(log.contains(QStringLiteral("LocalDb %1 failed: ").arg(op.name)))
                << op.name << ": " << log.lines().join('\n').toStdString();
        }
    }

    other.exec(QStringLiteral("COMMIT"));
    // Nothing was lost or moved aside while the file was locked.
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("quillo.db.damaged-*")}).isEmpty());
    EXPECT_TRUE(wait(db->hasMessageId("m1")));
    // Still the one entry from fill(). Had the refused calls gone through, enqueueOutbox would
    // have made it 2 and clear() would have emptied it.
    EXPECT_EQ(wait(db->outboxCount()), 1);
    EXPECT_EQ(wait(db->loadJournalItems()).size(), 1);
}

TEST_F(LocalDbTest, InitOnALockedFileFailsAndALaterInitSucceeds) {
    // The lock is taken before LocalDb is built, so its very first access meets it.
    RawDb other(dbPath());
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    auto db = makeDb();
    LogCapture log;
    EXPECT_FALSE(wait(db->init()));
    // A locked file is reported as unavailable and left where it is; moving it aside is kept for
    // damage, as the last check confirms.
    EXPECT_TRUE(log.contains(QStringLiteral("LocalDb unavailable: ")));
    EXPECT_TRUE(run(db->loadMessages(kConv, 50)).isEmpty());

    other.exec(QStringLiteral("COMMIT"));
    // The same object is used again: a failed init() is not final, and the next call starts
    // afresh.
    EXPECT_TRUE(wait(db->init()));
    EXPECT_TRUE(wait(db->upsertMessages({message("m1")})));
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("quillo.db.damaged-*")}).isEmpty());
}

TEST_F(LocalDbTest, DestroyingTheDatabaseFinishesWhatWasAskedFirst) {
    auto db = openDb();
    QList<QJsonObject> list;
    for (int i = 0; i < 500; ++i) {
        list << message(QStringLiteral("m%1").arg(i));
    }
    // Neither task is awaited yet, so both can still be under way when the database is destroyed
    // below.
    auto write = db->upsertMessages(list);
    auto read = db->loadMessages(kConv, 50);
    // Must not drop the pending work. The tasks are awaited only afterwards, so their results have
    // to outlive the LocalDb object.
    db.reset();
    EXPECT_TRUE(awaitTask(std::move(write)));
    // The limit of 50 out of 500. The file was empty before, so a full page also shows that the
    // read ran after the write.
    EXPECT_EQ(awaitTask(std::move(read)).size(), 50);
    RawDb raw(dbPath());
    // Counted over a separate connection, which shows that the whole batch reached the file.
    EXPECT_EQ(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM messages")).toInt(), 500);
}
