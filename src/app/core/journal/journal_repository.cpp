/*
 * Reads and writes journal items, attachments and the profile through LocalDb, one operation at a
 * time. Each coroutine opens the same way: it copies the alive flag, creates a Turn, queues it and
 * awaits the turn before it. After every further await it calls throwIfOwnerGone before touching a
 * member again. Local edits mark rows dirty, the apply methods bring in server rows as clean, and
 * the mark methods clear the flag once a push is done. A new operation should follow the same
 * opening, or its steps could interleave with the others.
 */
#include "core/journal/journal_repository.h"

#include "core/base/clock.h"
#include "core/base/owner_gone.h"
#include "core/db/local_db.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPromise>

#include <algorithm>

// Ties the end of an operation to the scope of a local variable. The destructor finishes the
// promise on a normal return, an early co_return or an exception, so a failing operation still
// lets the next one start. Copying is disabled because one promise must be finished by one owner.
class JournalRepository::Turn {
public:
    Turn() { m_done.start(); }
    ~Turn() { m_done.finish(); }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    QFuture<void> future() { return m_done.future(); }

private:
    QPromise<void> m_done;
};

JournalRepository::JournalRepository(LocalDb& db, Clock& clock) : m_db(db), m_clock(clock) {}

JournalRepository::~JournalRepository() {
    *m_alive = false;
}

// Swaps the tail of the chain: the caller gets the previous tail to wait for, and its own future
// becomes what the next caller waits for. This must run before the caller's first co_await, so
// that turns are handed out in the order of the calls.
QFuture<void> JournalRepository::queue(Turn& turn) {
    QFuture<void> before = m_lastTurn;
    m_lastTurn = turn.future();
    return before;
}

qint64 JournalRepository::nextStamp(qint64 after) {
    // With the clock at 1000, a last stamp of 1000 and a replaced row at 1005, the result is
    // max(1000, 1001, 1006) = 1006. If the clock then reads 1001, the next stamp is still 1007, so
    // stamps keep rising even when the clock stands still or goes back.
    m_lastStamp = std::max({m_clock.now().toMSecsSinceEpoch(), m_lastStamp + 1, after + 1});
    return m_lastStamp;
}

QString JournalRepository::attachmentsDir() const {
    const QString dir = m_db.journalAttachmentsDir();
    QDir().mkpath(dir);
    return dir;
}

QString JournalRepository::attachmentPath(const QString& attachmentLocalId) const {
    if (!isJournalLocalId(attachmentLocalId))
        throw JournalStoreError(QStringLiteral("Attachment id has the wrong form"));
    // The id itself is the file name, without an extension; the user's file name is kept only in
    // the row.
    return QDir(attachmentsDir()).filePath(attachmentLocalId);
}

QCoro::Task<JournalViewState> JournalRepository::loadView() {
    const std::shared_ptr<bool> alive = m_alive;
    Turn turn;
    QFuture<void> before = queue(turn);
    co_await before;
    // The repository may have been destroyed while this coroutine waited. The local copy of the
    // flag outlives it, so this check has to come before m_db is used.
    throwIfOwnerGone(alive);
    auto loadingProfile = m_db.loadJournalProfile();
    const std::optional<JournalProfileRow> profile = co_await std::move(loadingProfile);
    throwIfOwnerGone(alive);
    auto loadingItems = m_db.loadJournalItems();
    const QList<JournalItemRow> rows = co_await std::move(loadingItems);
    throwIfOwnerGone(alive);
    auto loadingAttachments = m_db.loadAllJournalAttachments();
    const QList<JournalAttachmentRow> attachmentRows = co_await std::move(loadingAttachments);
    throwIfOwnerGone(alive);

    // Grouping the attachments by item first needs a single read of the table instead of one for
    // each item. An item without attachments gets an empty list from value() below.
    QHash<QString, QList<JournalAttachment>> byItem;
    for (const JournalAttachmentRow& row : attachmentRows)
        byItem[row.itemLocalId].append(JournalAttachment::fromRow(row));
    JournalViewState view;
    if (profile) view.profile = JournalProfile::fromRow(*profile);
    view.items.reserve(rows.size());
    for (const JournalItemRow& row : rows)
        if (!row.deleted) view.items.append(JournalItem::fromRow(row, byItem.value(row.localId)));
    co_return view;
}

QCoro::Task<JournalItem> JournalRepository::createItem(JournalKind kind, QString title) {
    const std::shared_ptr<bool> alive = m_alive;
    Turn turn;
    QFuture<void> before = queue(turn);
    co_await before;
    throwIfOwnerGone(alive);
    JournalItem item;
    item.localId = newJournalLocalId();
    item.kind = kind;
    item.title = title;
    item.updatedAtMs = nextStamp();
    item.dirty = true;
    auto saving = m_db.saveJournalItem(item.toRow());
    co_await std::move(saving);
    throwIfOwnerGone(alive);
    co_return item;
}

QCoro::Task<JournalItem> JournalRepository::saveItem(JournalItem item) {
    const std::shared_ptr<bool> alive = m_alive;
    Turn turn;
    QFuture<void> before = queue(turn);
    co_await before;
    throwIfOwnerGone(alive);
    // The stamp is made later than the one the caller's copy carries, and the changed copy is both
    // stored and returned. Callers should go on with the returned item, since their own still has
    // the old stamp.
    item = item.copyWith({.updatedAtMs = nextStamp(item.updatedAtMs), .dirty = true});
    auto saving = m_db.saveJournalItem(item.toRow());
    co_await std::move(saving);
    throwIfOwnerGone(alive);
    if (item.attachments.isEmpty()) co_return item;
    auto loading = m_db.loadJournalAttachments(item.localId);
    const QList<JournalAttachmentRow> stored = co_await std::move(loading);
    throwIfOwnerGone(alive);
    // The caller's attachments may be older than the stored rows, for example when an upload
    // finished after the item was read. The stored server id and dirty flag therefore win, and an
    // attachment with no row yet keeps the values it came with.
    QHash<QString, JournalAttachmentRow> storedById;
    for (const JournalAttachmentRow& row : stored) storedById.insert(row.localId, row);
    for (JournalAttachment& attachment : item.attachments) {
        attachment.itemLocalId = item.localId;
        const auto it = storedById.constFind(attachment.localId);
        if (it != storedById.constEnd()) {
            attachment.serverId = it->serverId;
            attachment.dirty = it->dirty;
        }
        auto writing = m_db.saveJournalAttachment(attachment.toRow());
        co_await std::move(writing);
        throwIfOwnerGone(alive);
    }
    co_return item;
}

QCoro::Task<void> JournalRepository::deleteItem(QString localId) {
    const std::shared_ptr<bool> alive = m_alive;
    Turn turn;
    QFuture<void> before = queue(turn);
    co_await before;
    throwIfOwnerGone(alive);
    auto loading = m_db.loadJournalItem(localId);
    std::optional<JournalItemRow> row = co_await std::move(loading);
    throwIfOwnerGone(alive);
    // An unknown id ends quietly without a write. Otherwise the row stays in the table, flagged
    // deleted and dirty, so that the deletion can still be pushed; loadView leaves such rows out.
    if (!row) co_return;
    row->updatedAtMs = nextStamp(row->updatedAtMs);
    row->deleted = true;
    row->dirty = true;
    auto saving = m_db.saveJournalItem(*row);
    co_await std::move(saving);
    throwIfOwnerGone(alive);
}

QCoro::Task<JournalAttachment> JournalRepository::addAttachment(QString fileName,
                                                                QString itemLocalId,
                                                                QString mimeType,
                                                                QString sourcePath) {
    const std::shared_ptr<bool> alive = m_alive;
    Turn turn;
    QFuture<void> before = queue(turn);
    co_await before;
    throwIfOwnerGone(alive);
    JournalAttachment attachment;
    attachment.localId = newJournalLocalId();
    attachment.itemLocalId = itemLocalId;
    attachment.localPath = attachmentPath(attachment.localId);
    attachment.fileName = fileName;
    attachment.mimeType =
        mimeType.isEmpty() ? QStringLiteral("application/octet-stream") : mimeType;
    attachment.updatedAtMs = m_clock.now().toMSecsSinceEpoch();
    attachment.dirty = true;
    // The file is copied before the row is written, so a failed copy leaves no row pointing at a
    // missing file. The remove clears whatever part of the copy may have been written under the
    // new id.
    if (!QFile::copy(sourcePath, attachment.localPath)) {
        QFile::remove(attachment.localPath);
        throw JournalStoreError(QStringLiteral("Could not copy the file"));
    }
    auto saving = m_db.saveJournalAttachment(attachment.toRow());
    co_await std::move(saving);
    throwIfOwnerGone(alive);
    co_return attachment;
}

QCoro::Task<void> JournalRepository::saveProfile(JournalProfile profile) {
    const std::shared_ptr<bool> alive = m_alive;
    Turn turn;
    QFuture<void> before = queue(turn);
    co_await before;
    throwIfOwnerGone(alive);
    profile.dirty = true;
    auto saving = m_db.saveJournalProfile(profile.toRow());
    co_await std::move(saving);
    throwIfOwnerGone(alive);
}

QCoro::Task<void> JournalRepository::applyRemoteItem(QString localId,
                                                     std::optional<QString> serverId,
                                                     JournalKind kind, bool deleted,
                                                     qint64 updatedAtMs, QVariantMap payload) {
    // Checked before a turn is taken, so a malformed id fails without waiting for the operations
    // ahead of it.
    if (!isJournalLocalId(localId))
        throw JournalStoreError(QStringLiteral("Item id has the wrong form"));
    const std::shared_ptr<bool> alive = m_alive;
    Turn turn;
    QFuture<void> before = queue(turn);
    co_await before;
    throwIfOwnerGone(alive);
    auto loading = m_db.loadJournalItem(localId);
    std::optional<JournalItemRow> local = co_await std::move(loading);
    throwIfOwnerGone(alive);
    const std::optional<qint64> ticketDate =
        parseJournalTicketDateMs(payload.value(QStringLiteral("ticketDateMs")));
    // A dirty local row stamped 2000 survives a remote 1500, but a remote 2000 replaces it, since
    // equal stamps go to the server. A clean local row is replaced whatever the stamps say,
    // because it holds no unpushed change.
    if (local && local->dirty && local->updatedAtMs > updatedAtMs) {
        if (kind == JournalKind::ticket && !local->ticketDateMs && ticketDate) {
            // Only the date and, when given, the server id are taken over. The local stamp and
            // dirty flag stay untouched, so the local edit is still waiting to be pushed.
            local->ticketDateMs = ticketDate;
            if (serverId) local->serverId = serverId;
            auto saving = m_db.saveJournalItem(*local);
            co_await std::move(saving);
            throwIfOwnerGone(alive);
        }
        co_return;
    }
    JournalItemRow row;
    row.localId = localId;
    row.serverId = serverId;
    row.kind = journalKindName(kind);
    row.title = payload.value(QStringLiteral("title")).toString();
    row.body = payload.value(QStringLiteral("body")).toString();
    const QJsonValue checklist =
        QJsonValue::fromVariant(payload.value(QStringLiteral("checklistItems")));
    // The checklist is parsed and written out again rather than stored as received, so the row
    // holds the form this code's own serializer produces.
    row.checklistJson =
        QString::fromUtf8(QJsonDocument(journalChecklistToJson(journalChecklistFromJson(checklist)))
                              .toJson(QJsonDocument::Compact));
    const QVariant category = payload.value(QStringLiteral("ticketCategory"));
    row.ticketCategory = category.isNull() ? QStringLiteral("other") : category.toString();
    row.ticketDateMs = ticketDate;
    // The server's stamp is stored as it came, not passed through nextStamp, so later comparisons
    // use the server's own time. The row is clean because it has nothing to push.
    row.updatedAtMs = updatedAtMs;
    row.deleted = deleted;
    row.dirty = false;
    auto saving = m_db.saveJournalItem(row);
    co_await std::move(saving);
    throwIfOwnerGone(alive);
}

QCoro::Task<void> JournalRepository::applyRemoteProfile(QString phone, QString address,
                                                        qint64 updatedAtMs) {
    const std::shared_ptr<bool> alive = m_alive;
    Turn turn;
    QFuture<void> before = queue(turn);
    co_await before;
    throwIfOwnerGone(alive);
    auto loading = m_db.loadJournalProfile();
    const std::optional<JournalProfileRow> stored = co_await std::move(loading);
    throwIfOwnerGone(alive);
    // A remote profile is ignored only when the stored one is dirty and strictly newer; on equal
    // stamps the remote one is written, as for items.
    if (stored && stored->dirty && updatedAtMs < stored->updatedAtMs) co_return;
    auto saving = m_db.saveJournalProfile({phone, address, updatedAtMs, false});
    co_await std::move(saving);
    throwIfOwnerGone(alive);
}

QCoro::Task<void> JournalRepository::markItemSynced(QString localId, QString serverId,
                                                    qint64 pushedUpdatedAtMs) {
    const std::shared_ptr<bool> alive = m_alive;
    Turn turn;
    QFuture<void> before = queue(turn);
    co_await before;
    throwIfOwnerGone(alive);
    auto loading = m_db.loadJournalItem(localId);
    std::optional<JournalItemRow> row = co_await std::move(loading);
    throwIfOwnerGone(alive);
    if (!row) co_return;
    row->serverId = serverId;
    // If the push carried stamp 1000 and an edit was stored as 1001 meanwhile, the row takes the
    // server id but stays dirty, so the edit goes out with a later push.
    if (row->updatedAtMs == pushedUpdatedAtMs) row->dirty = false;
    auto saving = m_db.saveJournalItem(*row);
    co_await std::move(saving);
    throwIfOwnerGone(alive);
}

QCoro::Task<void> JournalRepository::markAttachmentSynced(QString localId, QString serverId) {
    const std::shared_ptr<bool> alive = m_alive;
    Turn turn;
    QFuture<void> before = queue(turn);
    co_await before;
    throwIfOwnerGone(alive);
    auto loading = m_db.loadAllJournalAttachments();
    const QList<JournalAttachmentRow> rows = co_await std::move(loading);
    throwIfOwnerGone(alive);
    // The row is looked up by scanning all attachments, and is copied in the loop because the list
    // is const. Unlike items, no stamp is compared: the first match becomes clean, and an unknown
    // id writes nothing.
    for (JournalAttachmentRow row : rows) {
        if (row.localId != localId) continue;
        row.serverId = serverId;
        row.dirty = false;
        auto saving = m_db.saveJournalAttachment(row);
        co_await std::move(saving);
        throwIfOwnerGone(alive);
        co_return;
    }
}

QCoro::Task<void> JournalRepository::markProfileSynced(qint64 pushedUpdatedAtMs) {
    const std::shared_ptr<bool> alive = m_alive;
    Turn turn;
    QFuture<void> before = queue(turn);
    co_await before;
    throwIfOwnerGone(alive);
    auto loading = m_db.loadJournalProfile();
    std::optional<JournalProfileRow> row = co_await std::move(loading);
    throwIfOwnerGone(alive);
    // A missing profile, or one whose stamp differs from the pushed one, is left as it is.
    if (!row || row->updatedAtMs != pushedUpdatedAtMs) co_return;
    row->dirty = false;
    auto saving = m_db.saveJournalProfile(*row);
    co_await std::move(saving);
    throwIfOwnerGone(alive);
}

// The repository keeps references to the database and the clock, so both must outlive it.
const Provider<JournalRepository> journalRepositoryProvider{[](ProviderContainer& c) {
    return std::make_unique<JournalRepository>(c.read(localDbProvider),
                                               c.read(clockProvider).clock());
}};
