/*
 * Keeps the local journal and the server in step, with contents sealed before they leave the
 * device. A run settles the vault key, imports the older notes once, resets an outdated cursor,
 * then pulls, pushes and pulls again. m_syncing lets one run loop go at a time, and m_again asks
 * that loop for one more round. Pulling starts from a cursor kept in the local database, while
 * pushing goes by the rows marked dirty. Since the service may be destroyed during any wait, the
 * coroutines hold a share of m_alive and check it before they touch members again.
 */
#include "services/journal/journal_sync_service.h"

#include "core/base/async.h"
#include "core/base/owner_gone.h"
#include "core/base/prefs.h"
#include "core/db/local_db.h"
#include "core/journal/journal_api.h"
#include "core/journal/journal_crypto.h"
#include "core/journal/journal_repository.h"
#include "core/net/api_client.h"
#include "core/session/offline.h"
#include "core/session/session.h"
#include "e2e/e2e_crypto.h"
#include "models/journal_models.h"

#include <QCoroSignal>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <algorithm>

Q_LOGGING_CATEGORY(lcJournalSync, "quillo.journal.sync")

namespace {

// JSON numbers are doubles, which hold millisecond stamps exactly. A missing or non-numeric stamp
// gives 0, which cannot move the cursor forward.
qint64 integerOf(const QJsonValue& value) {
    return value.isDouble() ? static_cast<qint64>(value.toDouble()) : 0;
}

// A single sealed text: {"v": value}; an empty pair is the empty text.
QString openValue(JournalCrypto& crypto, const QString& ciphertext, const QString& nonce) {
    // The counterpart of push(), which sends an empty pair for an empty phone or address instead
    // of sealing an empty text.
    if (ciphertext.isEmpty() || nonce.isEmpty()) return {};
    return crypto.decryptJson(ciphertext, nonce).value(QStringLiteral("v")).toString();
}

JournalSealed sealValue(JournalCrypto& crypto, const QString& value) {
    return crypto.encryptJson({{QStringLiteral("v"), value}});
}

// A missing key gives an undefined value, which is no string, so this tests presence and type
// together.
bool isText(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).isString();
}

}  // namespace

JournalSyncService::JournalSyncService(ProviderContainer& container)
    : m_container(container)
    , m_api(container.read(apiProvider))
    , m_db(container.read(localDbProvider))
    , m_repository(container.read(journalRepositoryProvider))
    , m_crypto(container.read(journalCryptoProvider)) {
    // Both listeners act only on the change to connected or to online. When both fire for one
    // reconnection, the second sync() finds m_syncing set and returns.
    container.read(socketConnectedProvider).listen(this, [this](bool was, bool connected) {
        if (connected && !was) fireAndForget(sync(), QStringLiteral("journal sync"));
    });
    container.read(isOfflineProvider).listen(this, [this](bool was, bool offline) {
        if (was && !offline) fireAndForget(sync(), QStringLiteral("journal sync"));
    });
}

// The flag itself is shared, so a coroutine that resumes after this can still read it, although
// the members are gone.
JournalSyncService::~JournalSyncService() {
    *m_alive = false;
}

// Scoped to the account, so an import done for one account does not count as done for another.
// Without a loaded account the bare name is used.
QString JournalSyncService::legacyMigratedKey() const {
    const auto& me = m_container.read(sessionProvider).state().me;
    return me ? accountScopedKey(me->id, kLegacyMigratedName) : kLegacyMigratedName;
}

QCoro::Task<void> JournalSyncService::sync() {
    // A call during a run is dropped and asks for no further round; a caller who needs its latest
    // changes covered uses syncAndWait().
    if (m_syncing) co_return;
    if (m_container.read(isOfflineProvider).state()) co_return;
    auto running = runLoop();
    co_await std::move(running);
}

QCoro::Task<void> JournalSyncService::syncAndWait() {
    if (m_syncing) {
        // The current round may already have passed the caller's change, so another is requested
        // before waiting. Several callers during one round share a single extra round, and all
        // resume at runsFinished.
        m_again = true;
        const std::shared_ptr<bool> alive = m_alive;
        auto finishing = qCoro(this, &JournalSyncService::runsFinished);
        co_await std::move(finishing);
        co_return;
    }
    auto syncing = sync();
    co_await std::move(syncing);
}

QCoro::Task<void> JournalSyncService::runLoop() {
    const std::shared_ptr<bool> alive = m_alive;
    // Set before the first wait, so that a sync() called while this one is suspended sees it.
    m_syncing = true;
    do {
        // Cleared before the round and not after it, since a request that arrives during the round
        // must survive until the loop condition reads it.
        m_again = false;
        auto running = runOnce();
        co_await std::move(running);
        // After destruction neither the flags nor the signal may be touched, so this leaves
        // without resetting them.
        if (!*alive) co_return;
    } while (m_again && !m_container.read(isOfflineProvider).state());
    // The loop can also end because the client went offline with a request still open. That
    // request is dropped here, and its waiters are released by the signal below.
    m_again = false;
    m_syncing = false;
    emit runsFinished();
}

// One full round. Errors end here and do not reach runLoop(), which therefore gets to clear
// m_syncing and release the waiters even after a failed round. The vault comes first because every
// later step seals or opens with its key.
QCoro::Task<void> JournalSyncService::runOnce() {
    const std::shared_ptr<bool> alive = m_alive;
    try {
        auto vault = ensureVault();
        co_await std::move(vault);
        if (!*alive) co_return;
        auto legacy = importLegacyNotes();
        co_await std::move(legacy);
        if (!*alive) co_return;
        auto cursor = resetCursorIfNeeded();
        co_await std::move(cursor);
        auto pulling = pull();
        co_await std::move(pulling);
        if (!*alive) co_return;
        auto pushing = push();
        co_await std::move(pushing);
        if (!*alive) co_return;
        // Asks again from the cursor the first pull stored, to take in what reached the server in
        // the meantime.
        auto again = pull();
        co_await std::move(again);
    } catch (const OwnerGone&) {
        co_return;
    } catch (const std::exception& e) {
        qCWarning(lcJournalSync).noquote() << "JournalSyncService failed:" << e.what();
    }
}

// Agrees on one vault key with the server. A vault stored there wins and its key is unwrapped;
// only when there is none is the local key wrapped and uploaded. Failures pass to runOnce() and
// end the round before anything is sealed.
QCoro::Task<void> JournalSyncService::ensureVault() {
    const std::shared_ptr<bool> alive = m_alive;
    m_crypto.ensureVaultKey();
    // Carries the decision out of the try block, because co_await is not allowed inside a catch
    // handler.
    bool storeOurs = false;
    try {
        auto reading = JournalApi::vault(&m_api);
        const std::optional<QJsonObject> vault = co_await std::move(reading);
        throwIfOwnerGone(alive);
        if (vault) {
            m_crypto.unwrapVaultKeyFromServer(
                vault->value(QStringLiteral("wrappedCiphertext")).toString(),
                vault->value(QStringLiteral("wrappedNonce")).toString());
            co_return;
        }
        storeOurs = true;
    } catch (const ApiError& e) {
        // Only 404 means that there is no vault. Taking, say, a 500 for the same would upload the
        // local key although the server may hold another one.
        if (e.statusCode != 404) throw;
        storeOurs = true;
    }
    if (!storeOurs) co_return;
    const JournalSealed wrapped = m_crypto.wrapVaultKeyForServer();
    auto putting = JournalApi::putVault(&m_api, wrapped.ciphertext, wrapped.nonce);
    co_await std::move(putting);
    throwIfOwnerGone(alive);
}

// Brings the older notes into the journal once per account. The stored flag ends the matter when
// the journal already has items, when there are no notes, or when all were imported. An error
// before that leaves the flag unset, so a later round tries again, and the current round goes on
// to its normal sync.
QCoro::Task<void> JournalSyncService::importLegacyNotes() {
    const std::shared_ptr<bool> alive = m_alive;
    const QString key = legacyMigratedKey();
    if (Prefs::instance().boolean(key, false)) co_return;
    try {
        // Cursor 0 asks for everything. Any item in the answer means the account already uses the
        // journal, for example from another device, and importing here would add the notes a
        // second time.
        auto checking = JournalApi::changesSince(&m_api, 0);
        const QJsonObject existing = co_await std::move(checking);
        throwIfOwnerGone(alive);
        const QJsonValue items = existing.value(QStringLiteral("items"));
        if (items.isArray() && !items.toArray().isEmpty()) {
            Prefs::instance().setBool(key, true);
            co_return;
        }
        auto reading = JournalApi::legacyNotes(&m_api);
        const std::optional<QJsonArray> notes = co_await std::move(reading);
        throwIfOwnerGone(alive);
        if (!notes || notes->isEmpty()) {
            Prefs::instance().setBool(key, true);
            co_return;
        }
        for (const QJsonValue& value : *notes) {
            const QJsonObject note = value.toObject();
            const QString text = note.value(QStringLiteral("text")).toString();
            if (note.value(QStringLiteral("obsolete")).toBool() || text.trimmed().isEmpty())
                continue;
            // "Shopping\nmilk\neggs" gives the title "Shopping" and the body "milk\neggs". A note
            // of one line, such as "Call home", has no rest, so the whole text serves as both
            // title and body.
            const QStringList lines = text.split(QLatin1Char('\n'));
            const QString title = lines.first().trimmed();
            QString body = lines.mid(1).join(QLatin1Char('\n')).trimmed();
            if (body.isEmpty()) body = text;
            auto creating = m_repository.createItem(JournalKind::note, title);
            const JournalItem item = co_await std::move(creating);
            throwIfOwnerGone(alive);
            auto saving = m_repository.saveItem(item.copyWith({.body = body}));
            co_await std::move(saving);
            throwIfOwnerGone(alive);
        }
        // A second loop, so that no note is retired on the server until all of them are in the
        // local store.
        for (const QJsonValue& value : *notes) {
            const QJsonObject note = value.toObject();
            const QJsonValue id = note.value(QStringLiteral("id"));
            if (note.value(QStringLiteral("obsolete")).toBool()) continue;
            // Ids may be text or numbers; the conversion below turns both into text, so 42 is sent
            // as "42".
            if (!id.isString() && !id.isDouble()) continue;
            try {
                auto retiring = JournalApi::retireLegacyNote(&m_api, id.toVariant().toString());
                co_await std::move(retiring);
                throwIfOwnerGone(alive);
            } catch (const std::exception&) {
                // The note stays on the server; it is imported already.
            }
        }
        // Set before the push, because the notes are in the local store by now: a failed push must
        // not lead to a second import.
        Prefs::instance().setBool(key, true);
        auto pushing = push();
        co_await std::move(pushing);
        throwIfOwnerGone(alive);
    } catch (const std::exception& e) {
        qCInfo(lcJournalSync).noquote() << "journal legacy import postponed:" << e.what();
    }
}

// Makes the next pull start from the beginning when the stored cursor version is missing or
// differs from kCursorVersion, so raising that constant has each client fetch everything once
// more.
QCoro::Task<void> JournalSyncService::resetCursorIfNeeded() {
    const std::shared_ptr<bool> alive = m_alive;
    auto reading = m_db.journalSyncMeta(kCursorVersionKey);
    const std::optional<QString> version = co_await std::move(reading);
    throwIfOwnerGone(alive);
    if (version == kCursorVersion) co_return;
    // The cursor goes first. If the work stops between the two writes, the old version still
    // stands and the reset is repeated; the other order would lose it.
    auto resetting = m_db.setJournalSyncMeta(kCursorKey, QStringLiteral("0"));
    co_await std::move(resetting);
    throwIfOwnerGone(alive);
    auto marking = m_db.setJournalSyncMeta(kCursorVersionKey, kCursorVersion);
    co_await std::move(marking);
    throwIfOwnerGone(alive);
}

// Fetches the changes after the stored cursor and applies profile, items and attachments in that
// order. The cursor grows in memory and is stored only at the end, so an error that ends the pull
// midway makes the next one ask from the same place and apply the entries again.
QCoro::Task<void> JournalSyncService::pull() {
    const std::shared_ptr<bool> alive = m_alive;
    auto reading = m_db.journalSyncMeta(kCursorKey);
    const std::optional<QString> stored = co_await std::move(reading);
    throwIfOwnerGone(alive);
    bool ok = false;
    qint64 cursor = stored ? stored->toLongLong(&ok) : 0;
    // Covers a cursor not stored yet as well as text that is no number: in both cases ok is false
    // and everything is fetched.
    if (!ok) cursor = 0;

    auto fetching = JournalApi::changesSince(&m_api, cursor);
    const QJsonObject body = co_await std::move(fetching);
    throwIfOwnerGone(alive);

    const QJsonValue profileValue = body.value(QStringLiteral("profile"));
    if (profileValue.isObject()) {
        const QJsonObject p = profileValue.toObject();
        const qint64 stamp = integerOf(p.value(QStringLiteral("updatedAtMs")));
        // A profile that does not open or cannot be applied is logged and left out, and the items
        // below are still handled.
        try {
            const QString phone =
                openValue(m_crypto, p.value(QStringLiteral("phoneCiphertext")).toString(),
                          p.value(QStringLiteral("phoneNonce")).toString());
            const QString address =
                openValue(m_crypto, p.value(QStringLiteral("addressCiphertext")).toString(),
                          p.value(QStringLiteral("addressNonce")).toString());
            auto applying = m_repository.applyRemoteProfile(phone, address, stamp);
            co_await std::move(applying);
            throwIfOwnerGone(alive);
            // The highest stamp counts, whatever the order of the entries: from 1000, a stamp of
            // 1500 gives 1500, and a later 900 leaves it there.
            cursor = std::max(cursor, stamp);
        } catch (const std::exception& e) {
            qCWarning(lcJournalSync).noquote() << "journal profile skipped:" << e.what();
        }
    }

    for (const QJsonValue& value : body.value(QStringLiteral("items")).toArray()) {
        if (!value.isObject()) continue;
        const QJsonObject item = value.toObject();
        const QString clientId = item.value(QStringLiteral("clientId")).toString();
        // Checked before decrypting, as the client id is the key under which the item is stored
        // locally.
        if (!isJournalLocalId(clientId) || !isText(item, "ciphertext") || !isText(item, "nonce")) {
            qCWarning(lcJournalSync) << "journal item skipped: it has the wrong form";
            continue;
        }
        const qint64 stamp = integerOf(item.value(QStringLiteral("updatedAtMs")));
        QVariantMap payload;
        // Covers the decryption alone. One item that does not open is skipped, while a failure of
        // the store below ends the pull with the cursor unsaved.
        try {
            payload = m_crypto.decryptJson(item.value(QStringLiteral("ciphertext")).toString(),
                                           item.value(QStringLiteral("nonce")).toString());
        } catch (const std::exception& e) {
            qCWarning(lcJournalSync).noquote()
                << "journal item" << clientId << "skipped: it does not open:" << e.what();
            continue;
        }
        const QJsonValue id = item.value(QStringLiteral("id"));
        // The kind, the deleted mark and the stamp come from outside the sealed payload, where
        // push() puts them. A server id that is no text is passed as absent.
        auto applying = m_repository.applyRemoteItem(
            clientId, id.isString() ? std::optional<QString>(id.toString()) : std::nullopt,
            journalKindFromString(item.value(QStringLiteral("kind")).toString()),
            item.value(QStringLiteral("deleted")).toBool(false), stamp, payload);
        co_await std::move(applying);
        throwIfOwnerGone(alive);
        cursor = std::max(cursor, stamp);
    }

    for (const QJsonValue& value : body.value(QStringLiteral("attachments")).toArray()) {
        if (!value.isObject()) continue;
        const QJsonObject attachment = value.toObject();
        // Deleted attachments are passed over: nothing is downloaded or changed for them, and
        // their stamps do not count for the cursor.
        if (attachment.value(QStringLiteral("deleted")).toBool(false)) continue;
        if (!attachment.value(QStringLiteral("id")).isString()) continue;
        auto pulling = pullAttachment(attachment);
        co_await std::move(pulling);
        throwIfOwnerGone(alive);
        cursor = std::max(cursor, integerOf(attachment.value(QStringLiteral("updatedAtMs"))));
    }

    auto storing = m_db.setJournalSyncMeta(kCursorKey, QString::number(cursor));
    co_await std::move(storing);
    throwIfOwnerGone(alive);
}

// Stores one attachment, file first and row second, so the saved row points to a file that is
// already written. An entry that is malformed or does not open is skipped with a normal return;
// network and store errors pass on and end the pull.
QCoro::Task<void> JournalSyncService::pullAttachment(QJsonObject attachment) {
    const std::shared_ptr<bool> alive = m_alive;
    const QString serverId = attachment.value(QStringLiteral("id")).toString();
    const QString localId = attachment.value(QStringLiteral("attachmentClientId")).toString();
    const QString itemLocalId = attachment.value(QStringLiteral("itemClientId")).toString();
    // The local id also decides the path of the file through attachmentPath(), so its form is
    // checked before any download.
    if (!isJournalLocalId(localId) || !isJournalLocalId(itemLocalId)) {
        qCWarning(lcJournalSync) << "journal attachment skipped: its ids have the wrong form";
        co_return;
    }
    for (const char* key : {"fileNameCiphertext", "fileNameNonce", "mimeCiphertext", "mimeNonce"}) {
        if (!isText(attachment, key)) {
            qCWarning(lcJournalSync) << "journal attachment skipped: it has the wrong form";
            co_return;
        }
    }
    QString fileName;
    QString mimeType;
    try {
        fileName =
            openValue(m_crypto, attachment.value(QStringLiteral("fileNameCiphertext")).toString(),
                      attachment.value(QStringLiteral("fileNameNonce")).toString());
        mimeType =
            openValue(m_crypto, attachment.value(QStringLiteral("mimeCiphertext")).toString(),
                      attachment.value(QStringLiteral("mimeNonce")).toString());
    } catch (const std::exception& e) {
        qCWarning(lcJournalSync).noquote()
            << "journal attachment skipped: it does not open:" << e.what();
        co_return;
    }
    QString path;
    try {
        auto downloading = downloadAttachment(serverId, localId);
        path = co_await std::move(downloading);
        throwIfOwnerGone(alive);
    } catch (const JournalCryptoError& e) {
        qCWarning(lcJournalSync).noquote() << "journal attachment skipped:" << e.what();
        co_return;
    } catch (const E2eCryptoError& e) {
        qCWarning(lcJournalSync).noquote() << "journal attachment skipped:" << e.what();
        co_return;
    }
    JournalAttachmentRow row;
    row.localId = localId;
    row.serverId = serverId;
    row.itemLocalId = itemLocalId;
    row.localPath = path;
    row.fileName = fileName;
    // An empty type, sealed or not, falls back to the general binary one, so the row has a usable
    // MIME type.
    row.mimeType = mimeType.isEmpty() ? QStringLiteral("application/octet-stream") : mimeType;
    row.updatedAtMs = integerOf(attachment.value(QStringLiteral("updatedAtMs")));
    // The server has this version already; a dirty row would be uploaded again by the next push().
    row.dirty = false;
    auto saving = m_db.saveJournalAttachment(row);
    co_await std::move(saving);
    throwIfOwnerGone(alive);
}

QCoro::Task<QString> JournalSyncService::downloadAttachment(QString serverId,
                                                            QString attachmentLocalId) {
    const std::shared_ptr<bool> alive = m_alive;
    const QString target = m_repository.attachmentPath(attachmentLocalId);
    // A file already present is taken as complete and is not fetched again. This spares the
    // download when a pull is repeated from an older cursor.
    if (QFileInfo::exists(target)) co_return target;
    auto fetching = JournalApi::downloadAttachment(&m_api, serverId, kMaxAttachmentBytes);
    const QByteArray blob = co_await std::move(fetching);
    throwIfOwnerGone(alive);
    // Decrypted before the file is opened, so a blob that does not open leaves nothing on disk.
    const QByteArray plain = m_crypto.decryptBytes(blob);
    // QSaveFile writes to a temporary file and puts it in place only on commit. A write cut short
    // thus leaves no partial file for the existence check above to accept.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(plain) != plain.size() || !file.commit())
        throw JournalStoreError(QStringLiteral("Could not write the attachment: ") +
                                file.errorString());
    co_return target;
}

// Sends the dirty profile, items and attachments, marking each as synced only after the server has
// answered. An error ends the push; what was marked stays so, and the rest is still dirty for the
// next round.
QCoro::Task<void> JournalSyncService::push() {
    const std::shared_ptr<bool> alive = m_alive;
    auto readingProfile = m_db.loadJournalProfile();
    const std::optional<JournalProfileRow> profile = co_await std::move(readingProfile);
    throwIfOwnerGone(alive);
    if (profile && profile->dirty) {
        // An emptied field is sent as an empty pair, which openValue() reads back as empty text,
        // so clearing a phone number reaches the other devices too.
        const JournalSealed phone =
            profile->phone.isEmpty() ? JournalSealed{} : sealValue(m_crypto, profile->phone);
        const JournalSealed address =
            profile->address.isEmpty() ? JournalSealed{} : sealValue(m_crypto, profile->address);
        auto putting = JournalApi::putProfile(
            &m_api, {{QStringLiteral("phoneCiphertext"), phone.ciphertext},
                     {QStringLiteral("phoneNonce"), phone.nonce},
                     {QStringLiteral("addressCiphertext"), address.ciphertext},
                     {QStringLiteral("addressNonce"), address.nonce},
                     {QStringLiteral("updatedAtMs"), profile->updatedAtMs}});
        co_await std::move(putting);
        throwIfOwnerGone(alive);
        // The stamp is that of the row sent, not a newly read one, because the profile may have
        // been edited while the request was under way.
        auto marking = m_repository.markProfileSynced(profile->updatedAtMs);
        co_await std::move(marking);
        throwIfOwnerGone(alive);
    }

    auto readingItems = m_db.loadDirtyJournalItems();
    const QList<JournalItemRow> items = co_await std::move(readingItems);
    throwIfOwnerGone(alive);
    for (const JournalItemRow& row : items) {
        const JournalItem item = JournalItem::fromRow(row);
        // These fields are sealed together. A ticket without a date sends an explicit null, so the
        // key is present either way.
        const QVariantMap payload{
            {QStringLiteral("title"), item.title},
            {QStringLiteral("body"), item.body},
            {QStringLiteral("checklistItems"),
             journalChecklistToJson(item.checklistItems).toVariantList()},
            {QStringLiteral("ticketCategory"), row.ticketCategory},
            {QStringLiteral("ticketDateMs"),
             row.ticketDateMs ? QVariant(*row.ticketDateMs) : QVariant::fromValue(nullptr)},
        };
        const JournalSealed sealed = m_crypto.encryptJson(payload);
        // Deleted items are sent like the others, with the mark set, which is how a deletion gets
        // to the server.
        auto putting = JournalApi::putItem(&m_api, row.localId,
                                           {{QStringLiteral("kind"), row.kind},
                                            {QStringLiteral("ciphertext"), sealed.ciphertext},
                                            {QStringLiteral("nonce"), sealed.nonce},
                                            {QStringLiteral("updatedAtMs"), row.updatedAtMs},
                                            {QStringLiteral("deleted"), row.deleted}});
        const QJsonObject answer = co_await std::move(putting);
        throwIfOwnerGone(alive);
        const QJsonValue id = answer.value(QStringLiteral("id"));
        // Without an id in the answer the item is not marked, stays dirty and is sent again by the
        // next push.
        if (!id.isString()) continue;
        auto marking = m_repository.markItemSynced(row.localId, id.toString(), row.updatedAtMs);
        co_await std::move(marking);
        throwIfOwnerGone(alive);
    }

    auto readingAttachments = m_db.loadDirtyJournalAttachments();
    const QList<JournalAttachmentRow> attachments = co_await std::move(readingAttachments);
    throwIfOwnerGone(alive);
    for (const JournalAttachmentRow& row : attachments) {
        QFile source(row.localPath);
        // A missing or unreadable file holds up only its own attachment: the row stays dirty and
        // the loop goes on.
        if (!source.exists()) continue;
        if (!source.open(QIODevice::ReadOnly)) continue;
        const QByteArray blob = m_crypto.encryptBytes(source.readAll());
        source.close();
        // The upload takes a path and not bytes, so the sealed blob needs a file of its own,
        // placed next to the original.
        const QString sealedPath = row.localPath + QStringLiteral(".upload.enc");
        {
            // The inner block ends the life of the QSaveFile before the upload opens the finished
            // file.
            QSaveFile sealedFile(sealedPath);
            if (!sealedFile.open(QIODevice::WriteOnly) || sealedFile.write(blob) != blob.size() ||
                !sealedFile.commit())
                throw JournalStoreError(QStringLiteral("Could not write the sealed copy"));
        }
        const JournalSealed name = sealValue(m_crypto, row.fileName);
        const JournalSealed mime = sealValue(m_crypto, row.mimeType);
        QJsonObject answer;
        try {
            auto uploading = JournalApi::uploadAttachment(
                &m_api,
                {{QStringLiteral("itemClientId"), row.itemLocalId},
                 {QStringLiteral("attachmentClientId"), row.localId},
                 {QStringLiteral("fileNameCiphertext"), name.ciphertext},
                 {QStringLiteral("fileNameNonce"), name.nonce},
                 {QStringLiteral("mimeCiphertext"), mime.ciphertext},
                 {QStringLiteral("mimeNonce"), mime.nonce},
                 {QStringLiteral("updatedAtMs"), QString::number(row.updatedAtMs)}},
                sealedPath);
            answer = co_await std::move(uploading);
            throwIfOwnerGone(alive);
        } catch (...) {
            // Runs for any failure, the owner's end included, so no sealed copy is left behind;
            // the error then goes on to end the push.
            QFile::remove(sealedPath);
            throw;
        }
        QFile::remove(sealedPath);
        const QJsonValue id = answer.value(QStringLiteral("id"));
        // As with items, an answer without an id leaves the row dirty, and the file is sealed and
        // uploaded anew next time.
        if (!id.isString()) continue;
        auto marking = m_repository.markAttachmentSynced(row.localId, id.toString());
        co_await std::move(marking);
        throwIfOwnerGone(alive);
    }
}

const Provider<JournalSyncService> journalSyncServiceProvider{
    [](ProviderContainer& c) { return std::make_unique<JournalSyncService>(c); }};
