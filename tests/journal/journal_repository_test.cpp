// The journal's store over the local database: local changes, the conflict
// rule for rows from the server, synced marks and the attachment copies.

#include "core/journal/journal_repository.h"
#include "await_task.h"
#include "core/db/local_db.h"
#include "fake_clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Turns a save into a task without a value, so that it can stand where a delete can. The parameter
// is taken by value because a coroutine keeps it in its own frame, which holds the inner task
// until it is done.
QCoro::Task<void> withoutValue(QCoro::Task<JournalItem> task) {
    co_await std::move(task);
}

class JournalRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(awaitTask(db.init())); }

    // The file is closed, and so written out, when the function returns, before a caller uses the
    // path.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = QDir(dir.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // A missing row is recorded as a failure and a blank one returned, so the caller's checks go
    // on instead of reading an empty optional.
    JournalItemRow stored(const QString& id) {
        auto row = awaitTask(db.loadJournalItem(id));
        EXPECT_TRUE(row.has_value()) << id.toStdString();
        return row.value_or(JournalItemRow{});
    }

    // The order matters: the database path comes from the directory, and the repository is built
    // on the database and the clock. They are destroyed the other way round, so the repository
    // goes first.
    QTemporaryDir dir;
    FakeClock clock;
    LocalDb db{LocalDbOptions{.path = dir.path() + "/quillo.db"}};
    JournalRepository repo{db, clock};
};

TEST_F(JournalRepositoryTest, AClosedDatabaseGivesAnEmptyView) {
    // A database under a plain file cannot be opened.
    LocalDb closed(LocalDbOptions{.path = writeFile("blocker", "x") + "/quillo.db"});
    JournalRepository nothing(closed, clock);
    // Loading does not fail without an open database but gives no items and a default profile,
    // which a caller can show as it is.
    const JournalViewState view = awaitTask(nothing.loadView());
    EXPECT_TRUE(view.items.isEmpty());
    EXPECT_EQ(view.profile, JournalProfile{});
}

// A deletion is itself a change that has to reach the server. So the row stays with its contents,
// marked deleted and dirty and stamped with the time of the delete, and is merely left out of the
// view.
TEST_F(JournalRepositoryTest, CreatedItemsAreDirtyAndDeletionKeepsTheRow) {
    JournalItem note = awaitTask(repo.createItem(JournalKind::note, QString()));
    EXPECT_TRUE(note.dirty);
    EXPECT_EQ(note.updatedAtMs, clock.now().toMSecsSinceEpoch());
    clock.advance(1000);
    note = awaitTask(repo.saveItem(note.copyWith({.title = "Keys", .body = "under the mat"})));
    ASSERT_EQ(awaitTask(repo.loadView()).items.size(), 1);

    clock.advance(1000);
    awaitTask(repo.deleteItem(note.localId));
    const JournalItemRow row = stored(note.localId);
    EXPECT_TRUE(row.deleted);
    EXPECT_TRUE(row.dirty);
    EXPECT_EQ(row.title, "Keys");
    EXPECT_EQ(row.updatedAtMs, clock.now().toMSecsSinceEpoch());
    EXPECT_TRUE(awaitTask(repo.loadView()).items.isEmpty());
    awaitTask(repo.deleteItem("no such id"));  // a no-op
}

// The local row wins when it is dirty and its stamp is strictly greater than the server's. So 200
// against 100 keeps "Local", 200 against 200 takes "Remote", and a clean row is replaced even by
// an older stamp. A winning row without a date still takes the server's, while a date of its own,
// the 9, stays.
TEST_F(JournalRepositoryTest, TheConflictRule) {
    const QString id = newJournalLocalId();
    // The date comes as text here and has to end up as the number 5000 in the row.
    const QVariantMap remote{{"title", "Remote"}, {"ticketDateMs", "5000"}};
    struct Case {
        const char* name;
        std::optional<JournalItemRow> local;
        qint64 remoteStamp;
        const char* title;
        bool dirty;
        std::optional<qint64> date;
    };
    JournalItemRow dirtyNewer;
    dirtyNewer.localId = id;
    dirtyNewer.kind = "ticket";
    dirtyNewer.title = "Local";
    dirtyNewer.updatedAtMs = 200;
    dirtyNewer.dirty = true;
    JournalItemRow dirtyEqual = dirtyNewer;
    JournalItemRow cleanNewer = dirtyNewer;
    cleanNewer.dirty = false;
    JournalItemRow datedNewer = dirtyNewer;
    datedNewer.ticketDateMs = 9;
    const Case cases[] = {
        {"no local row", std::nullopt, 100, "Remote", false, 5000},
        {"dirty and newer: local wins, gains the date", dirtyNewer, 100, "Local", true, 5000},
        {"dirty but equal stamps: remote wins", dirtyEqual, 200, "Remote", false, 5000},
        {"clean and newer: remote wins", cleanNewer, 100, "Remote", false, 5000},
        {"dirty, newer and dated: untouched", datedNewer, 100, "Local", true, 9},
    };
    for (const Case& c : cases) {
        // The cases with a local row share one id, so each save overwrites what the case before it
        // left. The case without one gets a fresh id, since a used id would already have a row.
        if (c.local) awaitTask(db.saveJournalItem(*c.local));
        const QString target = c.local ? id : newJournalLocalId();
        awaitTask(repo.applyRemoteItem(target, QString("srv"), JournalKind::ticket, false,
                                       c.remoteStamp, remote));
        const JournalItemRow row = stored(target);
        EXPECT_EQ(row.title, c.title) << c.name;
        EXPECT_EQ(row.dirty, c.dirty) << c.name;
        EXPECT_EQ(row.ticketDateMs, c.date) << c.name;
        // Where the server's row won, its id and stamp are taken over. The stamp has to be the
        // server's and not the local time, or the next comparison would be made against a moment
        // at which nothing was changed. A missing checklist is stored as an empty list.
        if (!c.dirty) {
            EXPECT_EQ(row.checklistJson, "[]") << c.name;
            EXPECT_EQ(row.serverId, QString("srv")) << c.name;
            EXPECT_EQ(row.updatedAtMs, c.remoteStamp) << c.name;
        }
    }
}

// Local ids become file names in the attachments directory, so one with path parts could lead out
// of it. The first call fails through its task and the second throws at once, hence the two kinds
// of check.
TEST_F(JournalRepositoryTest, RowsFromTheServerWithAForeignIdAreRefused) {
    awaitFailure<JournalStoreError>(
        repo.applyRemoteItem("../../x", std::nullopt, JournalKind::note, false, 1, {}));
    EXPECT_THROW(repo.attachmentPath("../secrets"), JournalStoreError);
}

// A push ends with a mark that carries the stamp it sent. The row becomes clean when its own stamp
// still equals that one; after a later edit it stays dirty and goes out with the next push. The
// server id is kept in both cases, because the server has the row by then.
TEST_F(JournalRepositoryTest, SyncedMarksKeepAChangeMadeDuringThePush) {
    JournalItem item = awaitTask(repo.createItem(JournalKind::note, "a"));
    const qint64 pushed = item.updatedAtMs;
    clock.advance(5);
    awaitTask(repo.saveItem(item.copyWith({.body = "typed while the PUT was out"})));
    awaitTask(repo.markItemSynced(item.localId, "srv-1", pushed));
    EXPECT_TRUE(stored(item.localId).dirty);
    EXPECT_EQ(stored(item.localId).serverId, QString("srv-1"));
    // The second mark carries the stamp of the edited row, so the dirty flag goes.
    awaitTask(repo.markItemSynced(item.localId, "srv-1", stored(item.localId).updatedAtMs));
    EXPECT_FALSE(stored(item.localId).dirty);

    // Within one millisecond of the push too: a delete right after the
    // create stays to be pushed, and the server's copy of the created row
    // does not bring it back.
    JournalItem quick = awaitTask(repo.createItem(JournalKind::note, "b"));
    const qint64 quickPushed = quick.updatedAtMs;
    // The clock has not moved since the create, yet the delete must get a greater stamp than the
    // create had. With the same stamp the mark below would match it, clear the flag, and the
    // delete would not be pushed.
    awaitTask(repo.deleteItem(quick.localId));
    awaitTask(repo.markItemSynced(quick.localId, "srv-2", quickPushed));
    EXPECT_TRUE(stored(quick.localId).dirty);
    // The server's copy carries the create's stamp. The deleted row is dirty and strictly newer,
    // so it wins by the conflict rule and stays deleted.
    awaitTask(repo.applyRemoteItem(quick.localId, "srv-2", JournalKind::note, false, quickPushed,
                                   {{"title", "b"}}));
    EXPECT_TRUE(stored(quick.localId).deleted);

    awaitTask(repo.saveProfile({"+36 1", "", 100, false}));
    awaitTask(repo.saveProfile({"+36 2", "", 101, false}));
    // Stamp 100 belongs to the first save and the stored profile has 101, so this mark leaves it
    // dirty. The profile follows the same rule as an item.
    awaitTask(repo.markProfileSynced(100));
    EXPECT_TRUE(awaitTask(db.loadJournalProfile())->dirty);
    awaitTask(repo.markProfileSynced(101));
    EXPECT_FALSE(awaitTask(db.loadJournalProfile())->dirty);
}

// Two operations on one row asked back to back, the second before the first
// has finished (a push's answer or a pulled row arriving while the user
// deletes or types): the row ends as the later one leaves it.
TEST_F(JournalRepositoryTest, OverlappingChangesOfOneRowEndInTheOrderTheyWereAsked) {
    // Each case pairs one change by the user with one step of a sync, and the names give the
    // order. In all of them the user's change has to survive.
    enum class Local { remove, edit };
    enum class Sync { syncedMark, serverCopy };
    struct Case {
        const char* name;
        Local local;
        Sync sync;
        bool localFirst;
    };
    const Case cases[] = {
        {"a delete, then the create's synced mark", Local::remove, Sync::syncedMark, true},
        {"a delete, then the server's copy of the create", Local::remove, Sync::serverCopy, true},
        {"the synced mark, then an edit", Local::edit, Sync::syncedMark, false},
        {"the server's copy, then an edit", Local::edit, Sync::serverCopy, false},
    };
    for (const Case& c : cases) {
        const JournalItem item = awaitTask(repo.createItem(JournalKind::note, "typed"));
        // The stamp of the create, which the sync side carries in every case, just as an answer to
        // a push sent before the user's change would.
        const qint64 pushed = item.updatedAtMs;
        const auto local = [&] {
            if (c.local == Local::remove) return repo.deleteItem(item.localId);
            // Both ways out of the lambda must have the same type, and saving would return the
            // item, so its value is dropped.
            return withoutValue(repo.saveItem(item.copyWith({.body = "typed later"})));
        };
        const auto sync = [&] {
            if (c.sync == Sync::syncedMark) return repo.markItemSynced(item.localId, "srv", pushed);
            return repo.applyRemoteItem(item.localId, QString("srv"), JournalKind::note, false,
                                        pushed, {{"title", "typed"}});
        };
        // A QCoro task starts running when it is called, not when it is awaited. Both are
        // therefore under way before the first await, and the repository has to keep their order
        // itself.
        QCoro::Task<void> first = c.localFirst ? local() : sync();
        QCoro::Task<void> second = c.localFirst ? sync() : local();
        awaitTask(std::move(first));
        awaitTask(std::move(second));
        const JournalItemRow row = stored(item.localId);
        // The clock stands still through the whole case, so the greater stamp has to come from the
        // repository and not from time passing. Dirty and newer together are what carry the user's
        // change into the next push.
        EXPECT_TRUE(row.dirty) << c.name;
        EXPECT_GT(row.updatedAtMs, pushed) << c.name;
        if (c.local == Local::remove)
            EXPECT_TRUE(row.deleted) << c.name;
        else
            EXPECT_EQ(row.body.toStdString(), "typed later") << c.name;
    }
}

// The same comparison as for items. The dirty profile with stamp 20 stands against 19, but equal
// stamps go to the server, so the second remote profile replaces it and leaves it clean.
TEST_F(JournalRepositoryTest, TheRemoteProfileLosesOnlyToANewerDirtyOne) {
    awaitTask(repo.applyRemoteProfile("1", "A", 10));
    EXPECT_EQ(awaitTask(db.loadJournalProfile())->phone, "1");
    awaitTask(repo.saveProfile({"2", "B", 20, true}));
    awaitTask(repo.applyRemoteProfile("3", "C", 19));
    EXPECT_EQ(awaitTask(db.loadJournalProfile())->phone, "2");
    awaitTask(repo.applyRemoteProfile("4", "D", 20));
    const JournalProfileRow p = *awaitTask(db.loadJournalProfile());
    EXPECT_EQ(p.phone, "4");
    EXPECT_FALSE(p.dirty);
}

TEST_F(JournalRepositoryTest, AttachmentsGetTheirOwnCopiesAndSavesNeverUploadThemAgain) {
    JournalItem ticket = awaitTask(repo.createItem(JournalKind::ticket, "Trip"));
    const QString source = writeFile("boarding.pdf", "PDF");
    const JournalAttachment a =
        awaitTask(repo.addAttachment("boarding.pdf", ticket.localId, "application/pdf", source));
    const JournalAttachment b =
        awaitTask(repo.addAttachment("boarding.pdf", ticket.localId, "application/pdf", source));
    // The same source added twice under one name gives two files. A copy is named by its local id
    // and not by the given name, so the two cannot overwrite each other. They lie in a directory
    // beside the database.
    EXPECT_NE(a.localPath, b.localPath);
    EXPECT_EQ(QFileInfo(a.localPath).fileName(), a.localId);
    EXPECT_EQ(QFileInfo(a.localPath).absolutePath(),
              QFileInfo(dir.path() + "/journal_attachments").absoluteFilePath());
    EXPECT_TRUE(a.dirty);

    awaitTask(repo.markAttachmentSynced(a.localId, "att-1"));
    // An editor that loaded the item before the upload saves its old copy.
    JournalItem stale = ticket.copyWith({.attachments = QList<JournalAttachment>{a, b}});
    // The list in this item still has the first attachment as dirty and without a server id.
    // Saving must not write that over the stored row, or the file would be uploaded a second time.
    awaitTask(repo.saveItem(stale));
    const QList<JournalAttachmentRow> rows = awaitTask(db.loadJournalAttachments(ticket.localId));
    ASSERT_EQ(rows.size(), 2);
    // The rows are told apart by id, so the check does not rest on the order in which they are
    // loaded. The second attachment has not been uploaded and has to stay dirty.
    for (const JournalAttachmentRow& row : rows) {
        if (row.localId == a.localId) {
            EXPECT_EQ(row.serverId, QString("att-1"));
            EXPECT_FALSE(row.dirty);
        } else {
            EXPECT_TRUE(row.dirty);
        }
    }
    awaitFailure<JournalStoreError>(
        repo.addAttachment("x", ticket.localId, "", dir.path() + "/absent"));
    // The failed copy must leave no row behind, since a row without its file would have nothing to
    // upload.
    EXPECT_EQ(awaitTask(db.loadJournalAttachments(ticket.localId)).size(), 2);
}

TEST_F(JournalRepositoryTest, AnotherAccountTakingTheDatabaseRemovesTheCopies) {
    ASSERT_TRUE(awaitTask(db.claimForAccount("server anna", true)));
    JournalItem note = awaitTask(repo.createItem(JournalKind::note, "mine"));
    const JournalAttachment a =
        awaitTask(repo.addAttachment("a.txt", note.localId, "text/plain", writeFile("a.txt", "x")));
    ASSERT_TRUE(QFile::exists(a.localPath));
    // Claiming the database again for the account that has it keeps the data and the files. The
    // next claim names another account, and then both the rows and the copies on disk have to go,
    // so that one user's attachments do not stay behind for the next.
    ASSERT_TRUE(awaitTask(db.claimForAccount("server anna", false)));
    EXPECT_TRUE(QFile::exists(a.localPath));
    ASSERT_TRUE(awaitTask(db.claimForAccount("server bence", false)));
    EXPECT_FALSE(QFile::exists(a.localPath));
    EXPECT_TRUE(awaitTask(repo.loadView()).items.isEmpty());
}

}  // namespace
