// Real files damaged the way a disk or a crash damages them. After the first
// start meets the damage and the next start repairs it, every row that could
// still be read from the damaged file is there, nothing crashed, and the new
// file is sound and private.

#include "local_db_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sys/stat.h>

#include <functional>
#include <set>

namespace {

using Ids = std::set<QString>;

constexpr int kPageSize = 4096;  // SQLite's default here; checked below

// A new kind also needs a case in damageName, in damage() and in the switch of the test, and an
// entry in the list that instantiates the suite.
enum class Damage {
    TruncatedToHalf,
    TruncatedToQuarter,
    GarbagePageInMessages,
    GarbageSnapshotPage,
    GarbageHeader,
    ZeroLength,
    LostWal,
};

// GoogleTest makes these texts part of the test names, so they must be unique and hold no blanks
// or punctuation.
const char* damageName(Damage d) {
    switch (d) {
        case Damage::TruncatedToHalf:
            return "TruncatedToHalf";
        case Damage::TruncatedToQuarter:
            return "TruncatedToQuarter";
        case Damage::GarbagePageInMessages:
            return "GarbagePageInMessages";
        case Damage::GarbageSnapshotPage:
            return "GarbageSnapshotPage";
        case Damage::GarbageHeader:
            return "GarbageHeader";
        case Damage::ZeroLength:
            return "ZeroLength";
        case Damage::LostWal:
            return "LostWal";
    }
    return "?";
}

const QStringList kConversations = {QStringLiteral("c1"), QStringLiteral("c2")};
const QStringList kSnapshotKeys = {QStringLiteral("users"), QStringLiteral("conversations"),
                                   QStringLiteral("sticker_packs")};

// The whole message follows from n, so a checker can take the number out of an id (m0007 gives 7),
// build the message again and compare it whole. Even numbers go to c1, odd ones to c2. The
// 300-letter text spreads the table over many pages.
QJsonObject message(int n) {
    return {{"id", QStringLiteral("m%1").arg(n, 4, 10, QLatin1Char('0'))},
            {"conversationId", kConversations[n % 2]},
            {"createdAt", QDateTime::fromMSecsSinceEpoch(1714557600000LL + n * 1000LL, Qt::UTC)
                              .toString(Qt::ISODateWithMs)},
            {"type", "text"},
            {"text", QString(300, QLatin1Char('a' + n % 26))}};
}

// Forty names of 120 letters are 4,800 bytes before any keys or quotes, more than one page of
// 4,096. The row must therefore continue on overflow pages, which GarbageSnapshotPage aims at.
QJsonArray snapshot(const QString& key) {
    QJsonArray list;
    for (int i = 0; i < 40; ++i) {
        list.append(QJsonObject{{"id", QStringLiteral("%1-%2").arg(key).arg(i)},
                                {"name", QString(120, QLatin1Char('s'))}});
    }
    return list;
}

// What the file held before it was damaged.
struct Contents {
    Ids messages, outbox, drafts, snapshots;
};

// The rows of each table that can still be read on their own from a damaged
// file, with the content they were written with: each looked up by its rowid
// (tables are filled in insertion order, so rowids run 1..n), with no scan and
// no index.
struct Intact {
    Ids messages, outbox, drafts, snapshots;
};

// Text that is no JSON gives an empty array, which equals neither a message object nor a
// forty-entry snapshot, so it counts as unsound.
QJsonValue parsed(const QVariant& text) {
    const QJsonDocument doc = QJsonDocument::fromJson(text.toString().toUtf8());
    return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
}

Ids readableByRowid(RawDb& raw, const QString& table, const QString& key, int rows,
                    const std::function<bool(const QSqlQuery&)>& sound) {
    Ids ids;
    for (int rowid = 1; rowid <= rows; ++rowid) {
        // A fresh query for each rowid keeps one failure from ending the search: row 8 is tried
        // even if row 7 sits on a garbage page.
        QSqlQuery q(raw.db());
        q.prepare(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(table));
        q.addBindValue(rowid);
        // SQLite can hand over damaged content without an error, so a row counts only if sound
        // also accepts what was read.
        if (q.exec() && q.next() && !q.lastError().isValid() && sound(q)) {
            ids.insert(q.value(key).toString());
        }
    }
    return ids;
}

// Sets as one line each, so a failure shows which rows differ.
std::string text(const Ids& ids) {
    QStringList list(ids.begin(), ids.end());
    return list.join(QLatin1Char(' ')).toStdString();
}

void writeAt(const QString& path, qint64 offset, const QByteArray& bytes) {
    QFile f(path);
    // ReadWrite keeps the existing bytes; WriteOnly alone would empty the file on opening.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(offset));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The fixed seed gives the same bytes in each run, so a failure can be repeated.
QByteArray garbage(int size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random.bounded(256));
    return bytes;
}

int mode(const QString& path) {
    struct stat st {};
    // Keeps the nine permission bits. A file that cannot be examined gives -1, which equals no
    // expected mode.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

class LocalDbSalvageTest : public LocalDbTest, public ::testing::WithParamInterface<Damage> {
protected:
    // fill() writes these numbers of rows and intactRows() tries rowids up to them, so both must
    // go by the same constants.
    static constexpr int kMessages = 300;
    static constexpr int kOutbox = 20;
    static constexpr int kDrafts = 20;

    // Fills every table the way the client does, the kinds of rows
    // interleaved so that a cut through the file leaves some of each.
    Contents fill() {
        Contents c;
        // The database is local to fill() and goes away on return, before the damage is done. The
        // checks in here are EXPECTs because ASSERT needs a function that returns void.
        auto db = openDb();
        for (int half = 0; half < 2; ++half) {
            QList<QJsonObject> batch;
            // The first pass writes messages 0 to 149, the second 150 to 299; outbox rows and
            // drafts go 0 to 9, then 10 to 19.
            for (int n = half * kMessages / 2; n < (half + 1) * kMessages / 2; ++n) {
                batch << message(n);
                c.messages.insert(message(n)["id"].toString());
            }
            EXPECT_TRUE(wait(db->upsertMessages(batch)));
            for (int n = half * kOutbox / 2; n < (half + 1) * kOutbox / 2; ++n) {
                const QString id = QStringLiteral("temp_%1").arg(n);
                EXPECT_TRUE(wait(db->enqueueOutbox(kConversations[n % 2], id, std::nullopt,
                                                   {{"text", QStringLiteral("unsent %1").arg(n)},
                                                    {"conversationId", kConversations[n % 2]}})));
                c.outbox.insert(id);
                const QString draft = QStringLiteral("d%1").arg(n);
                EXPECT_TRUE(wait(db->saveDraft(draft, std::nullopt, std::nullopt,
                                               QStringLiteral("draft of ") + draft)));
                c.drafts.insert(draft);
            }
            if (half == 0) {
                for (const QString& key : kSnapshotKeys) {
                    EXPECT_TRUE(wait(db->saveSnapshot(key, snapshot(key))));
                    c.snapshots.insert(key);
                }
            }
        }
        return c;
    }

    QList<int> pagesOf(const QString& table, const QString& type) {
        RawDb raw(dbPath());
        QList<int> pages;
        QSqlQuery q(raw.db());
        // dbstat is a virtual table that SQLite has only when built with it. Without it the query
        // fails, and the failure is reported by name rather than showing up as an empty list of
        // pages.
        if (!q.exec(
                QStringLiteral("SELECT pageno FROM dbstat WHERE name = '%1' AND pagetype = '%2' "
                               "ORDER BY pageno")
                    .arg(table, type))) {
            ADD_FAILURE() << "dbstat: " << q.lastError().text().toStdString();
        }
        while (q.next()) pages << q.value(0).toInt();
        return pages;
    }

    void damage(Damage d) {
        const qint64 size = QFileInfo(dbPath()).size();
        switch (d) {
            case Damage::TruncatedToHalf:
            case Damage::TruncatedToQuarter: {
                QFile f(dbPath());
                // The header still states the full size after the cut, which intactRows() has to
                // allow for.
                ASSERT_TRUE(f.resize(size / (d == Damage::TruncatedToHalf ? 2 : 4)));
                break;
            }
            case Damage::GarbagePageInMessages: {
                const QList<int> leaves = pagesOf("messages", "leaf");
                // With at least five leaves, spoiling one leaves most of the messages, as the test
                // later expects.
                ASSERT_GT(leaves.size(), 4);
                // SQLite numbers pages from 1, so page 10 starts at 9 * 4096 = 36864. Without the
                // -1 the page after it would be overwritten, perhaps one of another table.
                writeAt(dbPath(), qint64(leaves[leaves.size() / 2] - 1) * kPageSize,
                        garbage(kPageSize, 11));
                break;
            }
            case Damage::GarbageSnapshotPage: {
                // An overflow page holds the continuation of one long row and nothing of other
                // rows, so this hits a single list.
                const QList<int> overflow = pagesOf("snapshots", "overflow");
                ASSERT_FALSE(overflow.isEmpty());
                writeAt(dbPath(), qint64(overflow[overflow.size() / 2] - 1) * kPageSize,
                        garbage(kPageSize, 12));
                break;
            }
            case Damage::GarbageHeader:
                // SQLite's file header is the first 100 bytes; the rest of page 1 stays as it was.
                writeAt(dbPath(), 0, garbage(100, 13));
                break;
            case Damage::ZeroLength: {
                QFile f(dbPath());
                ASSERT_TRUE(f.resize(0));
                break;
            }
            case Damage::LostWal: {
                // Later writes sit in the -wal; the file is copied without it,
                // as if the -wal was lost in a crash.
                const QString copy = dbPath() + QStringLiteral(".copy");
                {
                    RawDb raw(dbPath());
                    ASSERT_EQ(raw.scalar("PRAGMA journal_mode = WAL").toString(), "wal");
                    // Turns off automatic checkpoints, so the two changes below stay in the -wal
                    // and do not reach the file.
                    raw.exec("PRAGMA wal_autocheckpoint = 0");
                    raw.exec(
                        "INSERT INTO outbox (id, conversationId, payloadJson, createdAtMs) "
                        "VALUES ('temp_wal', 'c1', '{}', 1)");
                    // Changes rows written earlier: if this came through, keptRows() would find a
                    // text that does not start with "draft of".
                    raw.exec("UPDATE drafts SET text = 'changed in the wal'");
                    // Has to be copied while the connection is open, because closing the last one
                    // writes the -wal back into the file.
                    ASSERT_TRUE(QFile::copy(dbPath(), copy));
                }
                // The -wal and -shm must go with the old file, or SQLite would find them beside
                // the copy. The main file goes too, since QFile::rename does not overwrite.
                for (const char* side : {"", "-wal", "-shm"}) QFile::remove(dbPath() + side);
                ASSERT_TRUE(QFile::rename(copy, dbPath()));
                break;
            }
        }
    }

    // To be called after the damage and before the next start, which may repair the file. What it
    // returns is both the least and the most that the repaired database may hold.
    Intact intactRows() {
        // Works on a copy so that looking does not change the damaged file. An older copy is
        // removed first because QFile::copy does not overwrite.
        const QString copy = m_dir.filePath(QStringLiteral("oracle.db"));
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(dbPath(), copy));
        Intact in;
        RawDb raw(copy);
        raw.exec("PRAGMA writable_schema = ON");  // reads a file shorter than its header says
        in.messages = readableByRowid(raw, "messages", "id", kMessages, [](const QSqlQuery& q) {
            const QString id = q.value("id").toString();
            return parsed(q.value("json")) == QJsonValue(message(id.mid(1).toInt()));
        });
        in.outbox = readableByRowid(raw, "outbox", "id", kOutbox, [](const QSqlQuery& q) {
            return parsed(q.value("payloadJson")).isObject();
        });
        in.drafts =
            readableByRowid(raw, "drafts", "conversationId", kDrafts, [](const QSqlQuery& q) {
                return q.value("text").toString() ==
                       "draft of " + q.value("conversationId").toString();
            });
        in.snapshots = readableByRowid(
            raw, "snapshots", "key", int(kSnapshotKeys.size()), [](const QSqlQuery& q) {
                return parsed(q.value("json")) == QJsonValue(snapshot(q.value("key").toString()));
            });
        return in;
    }

    // What the client reads back through its own operations.
    Intact keptRows(LocalDb& db) {
        Intact kept;
        for (const QString& conv : kConversations) {
            for (const QJsonObject& m : wait(db.loadMessages(conv, 100000))) {
                // A row given back must equal what was written; this applies to the first start on
                // the damaged file as well.
                EXPECT_EQ(m, message(m["id"].toString().mid(1).toInt()));
                kept.messages.insert(m["id"].toString());
            }
        }
        for (const OutboxEntry& e : wait(db.loadOutbox())) kept.outbox.insert(e.id);
        for (int n = 0; n < kDrafts; ++n) {
            const QString conv = QStringLiteral("d%1").arg(n);
            if (const auto draft = wait(db.loadDraft(conv))) {
                EXPECT_EQ(draft->text, QStringLiteral("draft of ") + conv);
                kept.drafts.insert(conv);
            }
        }
        for (const QString& key : kSnapshotKeys) {
            if (const auto list = wait(db.loadSnapshot(key))) {
                EXPECT_EQ(*list, snapshot(key));
                kept.snapshots.insert(key);
            }
        }
        return kept;
    }
};

TEST_P(LocalDbSalvageTest, EveryIntactRowSurvivesTheRestart) {
    const Contents before = fill();
    ASSERT_EQ(RawDb(dbPath()).scalar("PRAGMA page_size").toInt(), kPageSize);
    damage(GetParam());
    const Intact intact = intactRows();

    // The first start meets the damage, at opening or in a query.
    {
        LogCapture log;
        auto db = makeDb();
        // The result is not checked, because this start may be the one that fails on the damage.
        // keptRows() then reads from the four tables, so that damage which opening does not touch
        // can be met too.
        wait(db->init());
        keptRows(*db);
    }
    // The next start finds every intact row.
    LogCapture log;
    auto db = openDb();
    const Intact kept = keptRows(*db);
    // Equality works both ways: no readable row may be lost, and none may appear that the damaged
    // file did not hold.
    EXPECT_EQ(text(kept.messages), text(intact.messages));
    EXPECT_EQ(text(kept.outbox), text(intact.outbox));
    EXPECT_EQ(text(kept.drafts), text(intact.drafts));
    EXPECT_EQ(text(kept.snapshots), text(intact.snapshots));
    std::printf(
        "[ rows kept ] %s: messages %zu/%zu, outbox %zu/%zu, drafts %zu/%zu, "
        "snapshots %zu/%zu\n",
        damageName(GetParam()), kept.messages.size(), before.messages.size(), kept.outbox.size(),
        before.outbox.size(), kept.drafts.size(), before.drafts.size(), kept.snapshots.size(),
        before.snapshots.size());

    // What each kind of damage must leave, whatever the page layout.
    switch (GetParam()) {
        case Damage::GarbagePageInMessages:
            // More than 150 of the 300 must be left, while the check after it shows that the
            // garbage really hit messages.
            EXPECT_GT(kept.messages.size(), before.messages.size() / 2);
            EXPECT_LT(kept.messages.size(), before.messages.size());
            EXPECT_EQ(text(kept.outbox), text(before.outbox));
            EXPECT_EQ(text(kept.drafts), text(before.drafts));
            EXPECT_EQ(text(kept.snapshots), text(before.snapshots));
            break;
        case Damage::GarbageSnapshotPage:
            EXPECT_EQ(text(kept.messages), text(before.messages));
            EXPECT_EQ(text(kept.outbox), text(before.outbox));
            EXPECT_EQ(text(kept.drafts), text(before.drafts));
            EXPECT_EQ(kept.snapshots.size(), before.snapshots.size() - 1);
            break;
        case Damage::TruncatedToHalf:
            EXPECT_FALSE(kept.messages.empty());
            // The half cut must also pass the checks of the quarter cut.
            [[fallthrough]];
        case Damage::TruncatedToQuarter:
            // Whether messages survive a cut to a quarter depends on where
            // SQLite put their pages; the small tables sit near the start.
            EXPECT_FALSE(kept.outbox.empty());
            EXPECT_FALSE(kept.drafts.empty());
            break;
        case Damage::LostWal:
            // Everything written before the -wal took over.
            EXPECT_EQ(text(kept.messages), text(before.messages));
            // Equal to what fill() wrote, so temp_wal, queued in the lost -wal, must not turn up.
            EXPECT_EQ(text(kept.outbox), text(before.outbox));
            EXPECT_EQ(text(kept.drafts), text(before.drafts));
            break;
        case Damage::GarbageHeader:
        case Damage::ZeroLength:
            EXPECT_TRUE(kept.messages.empty());
            break;
    }
    if (GetParam() == Damage::GarbageSnapshotPage) {
        // Garbage in the middle of a long row reads as that row's (unreadable)
        // content, not as an error. Replacing the row, as the client does when
        // the list comes from the server again, frees the damaged page, or
        // meets the damage and the start after that repairs the file.
        for (const QString& key : kSnapshotKeys) wait(db->saveSnapshot(key, snapshot(key)));
        // Closes the database first, so that the next openDb is a real start, which is when a
        // repair can happen.
        db.reset();
        db = openDb();
        EXPECT_EQ(keptRows(*db).snapshots.size(), kSnapshotKeys.size());
    }
    const QStringList aside = QDir(m_dir.path()).entryList({"quillo.db.damaged-*"});
    // A file of zero bytes is an empty database to SQLite, and one without its -wal is just an
    // older state.
    if (GetParam() == Damage::ZeroLength || GetParam() == Damage::LostWal) {
        EXPECT_TRUE(aside.isEmpty());  // nothing SQLite could call damaged
    } else if (GetParam() != Damage::GarbageSnapshotPage) {
        // Exactly one copy shows that the damage was set aside once over both starts.
        EXPECT_EQ(aside.size(), 1) << aside.join(' ').toStdString();
    }

    // The new file is sound and takes new rows.
    EXPECT_TRUE(wait(db->upsertMessages({message(kMessages)})));
    EXPECT_TRUE(wait(db->hasMessageId(message(kMessages)["id"].toString())));
    db.reset();
    // This file asks the next start to salvage; left behind, it would put a sound database through
    // another repair.
    EXPECT_FALSE(QFile::exists(dbPath() + QStringLiteral("-salvage")));
    RawDb raw(dbPath());
    EXPECT_EQ(raw.scalar("PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(raw.scalar("PRAGMA user_version").toInt(), LocalDb::kSchemaVersion);
}

INSTANTIATE_TEST_SUITE_P(Damage, LocalDbSalvageTest,
                         ::testing::Values(Damage::TruncatedToHalf, Damage::TruncatedToQuarter,
                                           Damage::GarbagePageInMessages,
                                           Damage::GarbageSnapshotPage, Damage::GarbageHeader,
                                           Damage::ZeroLength, Damage::LostWal),
                         [](const auto& info) { return std::string(damageName(info.param)); });

}  // namespace

namespace {

class LocalDbDamagedCopiesTest : public LocalDbTest {
protected:
    QString copyMadeDaysAgo(double days, const char* side = "") {
        // The age is carried by the name, as the file itself is made now. 6.9 days are 596,160,000
        // ms, just under the 604,800,000 of a week.
        const qint64 ms = nowMs() - qint64(days * 24 * 3600 * 1000);
        const QString path = dbPath() + QStringLiteral(".damaged-%1%2").arg(ms).arg(side);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old bytes");
        return path;
    }
};

TEST_F(LocalDbDamagedCopiesTest, CopiesGoAfterAWeekAndAllAtSignOut) {
    const QString old = copyMadeDaysAgo(8);
    // The suffix follows the number here, so the age must still be readable from the name for this
    // file to go with its copy.
    const QString oldJournal = copyMadeDaysAgo(8, "-journal");
    const QString recent = copyMadeDaysAgo(6.9);
    // Starts like the name of a damaged copy, but what follows is no number, so a clean-up by
    // prefix alone would delete it.
    const QString other = m_dir.filePath(QStringLiteral("quillo.db.damaged-by-hand"));
    QFile(other).open(QIODevice::WriteOnly);

    auto db = openDb();
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_FALSE(QFile::exists(oldJournal));
    EXPECT_TRUE(QFile::exists(recent));

    // Sign-out empties the tables and drops every damaged copy with them.
    EXPECT_TRUE(wait(db->clear()));
    EXPECT_FALSE(QFile::exists(recent));
    EXPECT_TRUE(QFile::exists(other));  // not a copy this client made
    EXPECT_TRUE(QFile::exists(dbPath()));
}

TEST_F(LocalDbTest, UnreadableOutboxPayloadIsSkippedLoggedOnceAndRemovable) {
    // Some of these are valid JSON, such as the array and null; a payload has to be an object to
    // count as readable.
    const char* unreadable[] = {"{\"text\": \"cut off", "[1, 2]", "", "null", "\"text\""};
    for (const char* payload : unreadable) {
        SCOPED_TRACE(payload);
        // A database of its own per payload, so the rows t1 to t3 of one pass do not mix with
        // those of the next.
        auto db = makeDb(m_dir.filePath(QStringLiteral("%1.db").arg(qHash(QByteArray(payload)))));
        ASSERT_TRUE(wait(db->init()));
        for (const char* id : {"t1", "t2", "t3"}) {
            ASSERT_TRUE(wait(db->enqueueOutbox("c1", id, std::nullopt, {{"text", id}})));
            m_clock.advance(1);
        }
        {
            RawDb raw(db->path());
            // Spoils the middle row, so the loader must skip it and go on to t3.
            raw.exec("UPDATE outbox SET payloadJson = ? WHERE id = 't2'", {payload});
        }
        LogCapture log;
        // Three loads skip the row three times, yet the log checked below may name t2 just once.
        for (int flush = 0; flush < 3; ++flush) {
            QStringList ids;
            for (const OutboxEntry& e : wait(db->loadOutbox())) ids << e.id;
            EXPECT_EQ(ids, QStringList({"t1", "t3"}));
        }
        EXPECT_EQ(log.lines().filter("t2").size(), 1) << log.lines().join('\n').toStdString();
        // The count takes in the unreadable row, so it is 3 while loadOutbox returns 2.
        EXPECT_EQ(wait(db->outboxCount()), 3);
        EXPECT_TRUE(wait(db->removeOutbox("t2")));
        EXPECT_EQ(wait(db->outboxCount()), 2);
    }
}

TEST_F(LocalDbTest, FolderAndFilesArePrivateAfterARecoveryAndARestart) {
    // Someone else made the folder first, readable by all.
    const QString folder = m_dir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    const QString path = folder + QStringLiteral("/quillo.db");
    {
        auto db = makeDb(path);
        ASSERT_TRUE(wait(db->init()));
        ASSERT_TRUE(wait(db->upsertMessages({message(1)})));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);  // an older build's file
    // Garbage in the header makes pass 0 of the loop a recovery; pass 1 is then an ordinary
    // restart held to the same modes.
    writeAt(path, 0, garbage(100, 5));
    for (int start = 0; start < 2; ++start) {
        auto db = makeDb(path);
        ASSERT_TRUE(wait(db->init()));
        ASSERT_TRUE(wait(db->upsertMessages({message(2 + start)})));
        db.reset();
        EXPECT_EQ(mode(folder), 0700);
        // Hidden files are listed too, so that none in the folder escapes the mode check.
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        EXPECT_GE(files.size(), 2)
            << files.join(' ').toStdString();  // the file and its damaged copy
        for (const QString& file : files) {
            EXPECT_EQ(mode(folder + '/' + file), 0600) << file.toStdString();
        }
    }
}

}  // namespace

namespace {

TEST_F(LocalDbTest, SalvageCarriesTablesAndColumnsThisBuildDoesNotKnow) {
    {
        auto db = openDb();
        // message(1) belongs to c2 and message(2) to c1, hence the single row expected from c2
        // below.
        ASSERT_TRUE(wait(db->upsertMessages({message(1), message(2)})));
        ASSERT_TRUE(wait(db->enqueueOutbox("c1", "t1", std::nullopt, {{"text", "x"}})));
    }
    {
        // A newer build's additions to the file.
        RawDb raw(dbPath());
        raw.exec("ALTER TABLE messages ADD COLUMN accountId TEXT");
        raw.exec("UPDATE messages SET accountId = 'u1'");
        raw.exec("CREATE TABLE held_outbox (id TEXT PRIMARY KEY, accountId TEXT NOT NULL)");
        raw.exec("CREATE INDEX idx_held_account ON held_outbox (accountId)");
        raw.exec("INSERT INTO held_outbox VALUES ('t9', 'u2')");
        // A version above this build's own, which the salvage must carry over: the file keeps the
        // newer tables, so a lower number would misstate it.
        raw.exec("PRAGMA user_version = 7");
    }
    // A query of the last run met damage: this start salvages the file.
    ASSERT_TRUE(QFile(dbPath() + "-salvage").open(QIODevice::WriteOnly));
    // Set up before openDb, because the salvage logs while opening.
    LogCapture log;
    auto db = openDb();
    EXPECT_TRUE(log.contains("rows kept: outbox 1, drafts 0, snapshots 0, messages 2"))
        << log.lines().join('\n').toStdString();
    EXPECT_EQ(wait(db->loadMessages("c2", 10)).size(), 1);
    EXPECT_EQ(wait(db->outboxCount()), 1);
    db.reset();
    RawDb raw(dbPath());
    EXPECT_EQ(raw.column("SELECT accountId FROM messages"), QStringList({"u1", "u1"}));
    // The || joins the two columns, t9 and u2, so one string checks both.
    EXPECT_EQ(raw.column("SELECT id || accountId FROM held_outbox"), QStringList{"t9u2"});
    // SQLite stores no SQL text for the indexes it makes itself for PRIMARY KEY columns, and the
    // filter leaves those out. What remains are this build's own and the added idx_held_account.
    EXPECT_EQ(raw.column("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                         "ORDER BY name"),
              QStringList({"idx_held_account", "idx_journal_attach_item", "idx_journal_items_kind",
                           "idx_messages_conv", "idx_outbox_conv"}));
    EXPECT_EQ(raw.scalar("PRAGMA user_version").toInt(), 7);
    EXPECT_FALSE(QFile::exists(dbPath() + "-salvage"));
}

}  // namespace
