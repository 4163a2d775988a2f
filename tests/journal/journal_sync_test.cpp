// The journal's sync against the dev server: sealed pushes, pulls by another
// device of the same identity, a device of another identity stopping at the
// vault, damaged and hostile rows, the one-time import of the old notes and
// the pull cursor.

#include "chat_client_fixture.h"
#include "core/journal/journal_crypto.h"
#include "core/journal/journal_repository.h"
#include "e2e/device_key_store.h"
#include "services/journal/journal_sync_service.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Plays several devices against one dev server and compares what each holds with what the server
// stores. A client is one device with its own folder: the repository writes locally and marks rows
// dirty, sync() pushes and pulls, and dump() shows the server's side. Sealing depends on the
// device's identity and not just on the account, so a second device has to go through link()
// before its sync to share the first one's journal. The server's control calls plant, damage and
// open rows, to make states that a client would not produce itself.
class JournalSyncTest : public DevServerTest {
protected:
    // The name picks the data folder, so two names with one email are two devices of the same
    // account, each with its own identity until linked. It returns a value, which rules out
    // ASSERT, so a failed sign-in is only recorded.
    std::unique_ptr<ChatClient> client(const QString& name, const char* email) {
        auto c = std::make_unique<ChatClient>(dir.path() + "/" + name, server().baseUrl());
        EXPECT_TRUE(c->signIn(QString::fromLatin1(email)));
        return c;
    }
    static JournalRepository& repo(ChatClient& c) {
        return c.container.read(journalRepositoryProvider);
    }
    // Returns only when the run is over, so what follows sees its full result.
    static void sync(ChatClient& c) {
        awaitTask(c.container.read(journalSyncServiceProvider).sync());
    }
    static QByteArray seed(ChatClient& c) {
        return c.container.read(deviceKeyStoreProvider).exportIdentitySeed();
    }
    // Goes one way: the second client takes over the identity of the first.
    static void link(ChatClient& from, ChatClient& to) {
        to.container.read(deviceKeyStoreProvider).importIdentity(seed(from));
    }
    // The file is closed as the function returns, so its bytes are on disk when the caller
    // attaches it.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = QDir(dir.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Asks the server anew on each call, so compare a state before and after a sync by keeping the
    // earlier result.
    QJsonObject dump(const char* userId = demo::kAdminId) {
        return server().control("journal-dump", {{"userId", userId}});
    }
    // A ticket with a checklist-free payload and one attachment, made locally.
    JournalItem makeTicket(ChatClient& c, const QString& title) {
        JournalItem t = awaitTask(repo(c).createItem(JournalKind::ticket, title));
        // Each field gets a distinct text, so that the sealing test can search the server's data
        // for every one of them.
        t = awaitTask(repo(c).saveItem(t.copyWith({.body = "Seat 12A private body",
                                                   .ticketCategory = TicketCategory::ferry,
                                                   .ticketDateMs = 1800000000000LL})));
        awaitTask(repo(c).addAttachment("boarding-pass.pdf", t.localId, "application/pdf",
                                        writeFile("pass.pdf", "SECRET-FILE-BYTES")));
        // This value was taken before the attachment was added; read the attachments through
        // items().
        return t;
    }
    static QList<JournalItem> items(ChatClient& c) { return awaitTask(repo(c).loadView()).items; }

    QTemporaryDir dir;
};

// One device pushes two items, a file and a profile; the server must hold none of it in readable
// form, and a linked device must end up with the same journal.
TEST_F(JournalSyncTest, LocalItemsGoUpSealedAndAnotherDeviceOfTheIdentityPullsThemIdentically) {
    auto anna = client("anna", demo::kAdminEmail);
    const JournalItem ticket = makeTicket(*anna, "Ferry to Split");
    JournalItem list = awaitTask(repo(*anna).createItem(JournalKind::checklist, "Packing"));
    awaitTask(repo(*anna).saveItem(list.copyWith(
        {.checklistItems = QList<JournalChecklistEntry>{{"e1", "Sunscreen", true}}})));
    awaitTask(repo(*anna).saveProfile({"", "Fő utca 1", 1000, true}));
    // Local writes alone send nothing; the rows appear only after the sync below.
    EXPECT_TRUE(dump().value("items").toArray().isEmpty());

    sync(*anna);
    const QByteArray stored = QJsonDocument(dump()).toJson();
    EXPECT_EQ(dump().value("items").toArray().size(), 2);
    EXPECT_EQ(dump().value("attachments").toArray().size(), 1);
    // Covers not just titles and bodies but also the file name, its type and the ticket's
    // category. The JSON text is UTF-8, so the accented address would be found if it were there.
    for (const char* secret : {"Ferry to Split", "Seat 12A", "Sunscreen", "boarding-pass",
                               "application/pdf", "Fő utca", "ferry"}) {
        EXPECT_FALSE(stored.contains(QByteArray(secret))) << secret;
    }
    // JSON can't hold raw bytes, so file content stored unsealed would show up as base64, not as
    // the plain text.
    EXPECT_FALSE(stored.contains(QByteArray("SECRET-FILE-BYTES").toBase64()));
    const QJsonObject profile = dump().value("profile").toObject();
    // An empty field goes up as empty, with no nonce either, and is not sealed as an empty text.
    EXPECT_EQ(profile.value("phoneCiphertext").toString(), "");
    EXPECT_EQ(profile.value("phoneNonce").toString(), "");
    for (const JournalItem& i : items(*anna)) {
        EXPECT_FALSE(i.dirty);
        EXPECT_TRUE(i.serverId.has_value());
        for (const JournalAttachment& a : i.attachments) EXPECT_FALSE(a.dirty);
    }

    // The same identity on another computer.
    auto laptop = client("laptop", demo::kAdminEmail);
    // Done before the laptop's first sync, as a device with another identity would stop at the
    // vault.
    link(*anna, *laptop);
    sync(*laptop);
    // Removes what may rightly differ between devices: the order of the list and the path of the
    // local copy. It takes the list by value, so it can sort and change it freely.
    auto strip = [](QList<JournalItem> list) {
        std::sort(list.begin(), list.end(),
                  [](const JournalItem& a, const JournalItem& b) { return a.localId < b.localId; });
        for (JournalItem& i : list) {
            for (JournalAttachment& a : i.attachments) a.localPath.clear();
        }
        return list;
    };
    EXPECT_EQ(strip(items(*laptop)), strip(items(*anna)));
    const JournalViewState pulled = awaitTask(repo(*laptop).loadView());
    EXPECT_EQ(pulled.profile.address, "Fő utca 1");
    EXPECT_EQ(pulled.profile.phone, "");
    for (const JournalItem& i : pulled.items) {
        if (i.localId != ticket.localId) continue;
        ASSERT_EQ(i.attachments.size(), 1);
        // The copy lies under the second device's own path, so matching bytes prove that the file
        // was downloaded and opened with the shared identity.
        QFile copy(i.attachments[0].localPath);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), "SECRET-FILE-BYTES");
        EXPECT_EQ(i.attachments[0].fileName, "boarding-pass.pdf");
        EXPECT_EQ(i.attachments[0].mimeType, "application/pdf");
    }
    // Nothing was left behind of the sealed upload.
    const QStringList left = QDir(dir.path() + "/anna/journal_attachments").entryList(QDir::Files);
    for (const QString& name : left) EXPECT_FALSE(name.endsWith(".upload.enc"));
}

// The same account with a different identity must neither replace the vault nor push or lose its
// own items; after linking, both sides' items come together.
TEST_F(JournalSyncTest, AnotherIdentityStopsAtTheVaultUntilLinked) {
    auto anna = client("anna", demo::kAdminEmail);
    makeTicket(*anna, "Train to Vienna");
    sync(*anna);
    // Kept for comparison, to show that the second device leaves the vault as it was.
    const QJsonObject vault = dump().value("vault").toObject();

    auto stranger = client("stranger", demo::kAdminEmail);
    JournalItem own = awaitTask(repo(*stranger).createItem(JournalKind::note, "Made apart"));
    sync(*stranger);
    EXPECT_EQ(dump().value("vault").toObject(), vault);
    EXPECT_EQ(dump().value("items").toArray().size(), 1);
    ASSERT_EQ(items(*stranger).size(), 1);
    // The note stays dirty, which is what lets it go up once the device is linked.
    EXPECT_TRUE(items(*stranger)[0].dirty);

    link(*anna, *stranger);
    sync(*stranger);
    EXPECT_EQ(dump().value("items").toArray().size(), 2);
    EXPECT_EQ(items(*stranger).size(), 2);
    for (const JournalItem& i : items(*stranger)) EXPECT_FALSE(i.dirty) << i.title.toStdString();
    // The server opens the rows with the first device's seed. Both titles coming back proves that
    // the note made before linking was sealed for the shared identity too.
    const QJsonObject opened = server().control(
        "journal-open", {{"userId", demo::kAdminId},
                         {"identitySeed", QString::fromLatin1(seed(*anna).toBase64())}});
    QStringList titles;
    for (const QJsonValue& v : opened.value("items").toArray())
        titles << v.toObject().value("payload").toObject().value("title").toString();
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Made apart", "Train to Vienna"}));
    Q_UNUSED(own);
}

// Plants one good row, one damaged row and one attachment with a path for an id. The sync must
// keep the good row and still push the local note.
TEST_F(JournalSyncTest, ADamagedRowIsSkippedAndTheRestStillSync) {
    auto anna = client("anna", demo::kAdminEmail);
    sync(*anna);
    const QString seedText = QString::fromLatin1(seed(*anna).toBase64());
    const QString good = newJournalLocalId();
    const QString bad = newJournalLocalId();
    // Both rows are sealed the same way and differ only in id and title, so the damage done to one
    // afterwards is the only reason for it to be skipped.
    for (const QString& id : {good, bad}) {
        server().control("journal-seal",
                         {{"userId", demo::kAdminId},
                          {"identitySeed", seedText},
                          {"item", QJsonObject{{"clientId", id},
                                               {"kind", "note"},
                                               {"title", id == good ? "good" : "bad"},
                                               {"updatedAtMs", 5000}}}});
    }
    server().control("journal-damage", {{"userId", demo::kAdminId}, {"clientId", bad}});
    // A hostile attachment id must not become a path outside the folder.
    server().control("journal-plant-attachment",
                     {{"userId", demo::kAdminId},
                      {"attachment", QJsonObject{{"id", "ja-evil"},
                                                 {"attachmentClientId", "../../evil"},
                                                 {"itemClientId", good},
                                                 {"fileNameCiphertext", "x"},
                                                 {"fileNameNonce", "y"},
                                                 {"mimeCiphertext", "x"},
                                                 {"mimeNonce", "y"},
                                                 {"updatedAtMs", 6000}}},
                      {"contentBase64", "AAAA"}});
    // Still unsent when the bad rows are pulled, so it shows that they don't stop the push.
    JournalItem mine = awaitTask(repo(*anna).createItem(JournalKind::note, "pushed anyway"));

    sync(*anna);
    QStringList titles;
    for (const JournalItem& i : items(*anna)) titles << i.title;
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"good", "pushed anyway"}));
    // Looks in the database itself: the damaged row must not be stored at all, not merely left out
    // of the view.
    EXPECT_FALSE(awaitTask(anna->db().loadJournalItem(bad)).has_value());
    EXPECT_FALSE(awaitTask(anna->db().loadJournalItem(mine.localId))->dirty);
    // From anna/journal_attachments, "../../evil" leads two folders up, to evil directly in the
    // test's folder. No file may appear there, and no attachment row may be kept.
    EXPECT_FALSE(QFile::exists(dir.path() + "/evil"));
    EXPECT_TRUE(awaitTask(anna->db().loadAllJournalAttachments()).isEmpty());
}

// A deletion travels as a marked row, and an outdated cursor leads to one full pull.
TEST_F(JournalSyncTest, DeletionsAndTheCursor) {
    auto anna = client("anna", demo::kAdminEmail);
    JournalItem note = awaitTask(repo(*anna).createItem(JournalKind::note, "short-lived"));
    sync(*anna);
    // Moves the clock on, so that the deletion has a later time than the creation.
    anna->clock.advance(1000);
    awaitTask(repo(*anna).deleteItem(note.localId));
    sync(*anna);
    const QJsonArray rows = dump().value("items").toArray();
    ASSERT_EQ(rows.size(), 1);
    // The row stays on the server with its mark, which is how other devices can learn of the
    // deletion. The local row stays as well, no longer dirty.
    EXPECT_TRUE(rows[0].toObject().value("deleted").toBool());
    const JournalItemRow local = *awaitTask(anna->db().loadJournalItem(note.localId));
    EXPECT_TRUE(local.deleted);
    EXPECT_FALSE(local.dirty);

    // A cursor of an older meaning is reset once: everything is pulled again.
    auto& db = anna->db();
    awaitTask(db.setJournalSyncMeta("journal_sync_cursor_version", "1"));
    // Far in the future: if this cursor were used, the server would have nothing newer to send.
    // The old version number must make the sync discard it.
    awaitTask(db.setJournalSyncMeta("journal_last_sync_ms", "99999999999999"));
    server().control("clear-requests");
    sync(*anna);
    QStringList queries;
    for (const QJsonValue& r : server().requests()) {
        if (r.toObject().value("path").toString() == "/api/journal/sync")
            queries << r.toObject().value("query").toString();
    }
    // The first pull starts from zero, not from the cursor planted above.
    EXPECT_EQ(queries.value(0), "sinceMs=0");
    // The new cursor comes from the newest row, here the deleted note, and so lies below the
    // discarded value.
    EXPECT_EQ(awaitTask(db.journalSyncMeta("journal_last_sync_ms")),
              QString::number(local.updatedAtMs));
    EXPECT_EQ(awaitTask(db.journalSyncMeta("journal_sync_cursor_version")), QString("2"));
}

// Starts a second sync while the first is still under way and counts the requests to see that only
// one run took place.
TEST_F(JournalSyncTest, ASecondSyncDuringARunDoesNothing) {
    auto anna = client("anna", demo::kAdminEmail);
    sync(*anna);
    server().control("clear-requests");
    auto& service = anna->container.read(journalSyncServiceProvider);
    // Held without waiting, so that the run is still open when the second call is made; syncing()
    // must be true at once.
    auto first = service.sync();
    EXPECT_TRUE(service.syncing());
    auto second = service.sync();
    awaitTask(std::move(second));
    awaitTask(std::move(first));
    // A run fetches the vault once, so a single request means that the second call ended without a
    // run of its own.
    EXPECT_EQ(requestCount(server(), "GET", "/api/journal/vault"), 1);
}

// Notes of the earlier kind become journal items at the first sync and are not imported again,
// neither by this device nor by another.
TEST_F(JournalSyncTest, TheOldNotesAreImportedOnce) {
    auto csilla = client("csilla", demo::kCsillaEmail);
    sync(*csilla);
    QMap<QString, QString> bodies;
    for (const JournalItem& i : items(*csilla)) bodies.insert(i.title, i.body);
    // The second note shows the rule: its title comes without the outer spaces, while its body
    // keeps them.
    EXPECT_EQ(bodies, (QMap<QString, QString>{{"Shopping", "milk\nbread"},
                                              {"Call the vet", "  Call the vet  "}}));
    const QJsonObject notes = server()
                                  .request("GET", "/api/notes", QJsonValue::Null,
                                           csilla->api().accessToken().value_or(QString()))
                                  .object();
    // The old notes remain on the server, marked obsolete.
    for (const QJsonValue& n : notes.value("notes").toArray())
        EXPECT_TRUE(n.toObject().value("obsolete").toBool())
            << n.toObject().value("id").toString().toStdString();
    EXPECT_EQ(dump(demo::kCsillaId).value("items").toArray().size(), 2);
    // Another run on the same device must leave two items, not four.
    sync(*csilla);
    EXPECT_EQ(items(*csilla).size(), 2);

    // Another device of hers finds journal items on the server and imports nothing.
    auto phone = client("phone", demo::kCsillaEmail);
    link(*csilla, *phone);
    server().control("clear-requests");
    sync(*phone);
    // With journal items already there, the second device doesn't even ask for the old notes; its
    // two items come from the normal pull.
    EXPECT_EQ(requestCount(server(), "GET", "/api/notes"), 0);
    EXPECT_EQ(items(*phone).size(), 2);
}

}  // namespace
