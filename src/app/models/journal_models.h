#pragma once
// The journal's records: the row records the local database stores, with the
// conversions between a row's column map and the record, and the immutable
// in-memory records every journal view and service works with.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

// Raised by a row conversion when a required column does not hold text.
class JournalRowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A ticket date as stored or received: an integer unchanged, another number
// truncated, a text trimmed and read as a decimal integer; anything else none.
std::optional<qint64> parseJournalTicketDateMs(const QVariant& value);

// One row of journal_items.
struct JournalItemRow {
    QString localId;
    std::optional<QString> serverId;
    QString kind;
    QString title;
    QString body;
    QString checklistJson = QStringLiteral("[]");
    QString ticketCategory = QStringLiteral("other");
    std::optional<qint64> ticketDateMs;
    qint64 updatedAtMs = 0;
    bool deleted = false;
    bool dirty = false;

    // Throws JournalRowError when localId or kind is not text.
    static JournalItemRow fromMap(const QVariantMap& map);
    // The eleven columns; serverId and ticketDateMs are null when absent.
    QVariantMap toMap() const;

    bool operator==(const JournalItemRow&) const = default;
};

// One row of journal_attachments.
struct JournalAttachmentRow {
    QString localId;
    std::optional<QString> serverId;
    QString itemLocalId;
    QString localPath;
    QString fileName;
    QString mimeType = QStringLiteral("application/octet-stream");
    qint64 updatedAtMs = 0;
    bool dirty = false;

    // Throws JournalRowError when localId, itemLocalId or localPath is not text.
    static JournalAttachmentRow fromMap(const QVariantMap& map);
    QVariantMap toMap() const;

    bool operator==(const JournalAttachmentRow&) const = default;
};

// The single journal_profile row (id 1). A table without a row reads as the
// default-constructed, empty profile.
struct JournalProfileRow {
    QString phone;
    QString address;
    qint64 updatedAtMs = 0;
    bool dirty = false;

    bool operator==(const JournalProfileRow&) const = default;
};

// Helpers shared by the row conversions and the database: a stored flag is
// set only when the column holds exactly 1; a missing integer reads as 0.
bool journalFlagFromColumn(const QVariant& value);
qint64 journalIntFromColumn(const QVariant& value);

// ---- in-memory records ----

enum class JournalKind { note, checklist, ticket };
// "checklist" and "ticket" by name; anything else, absent included, is a note.
JournalKind journalKindFromString(const QString& name);
QString journalKindName(JournalKind kind);

enum class TicketCategory { flight, ferry, train, other };
// The first three by name; anything else is other.
TicketCategory ticketCategoryFromString(const QString& name);
QString ticketCategoryName(TicketCategory category);

// A new client id: 16 secure random bytes in URL-safe base64 with padding
// (24 characters, ending "==").
QString newJournalLocalId();

// True for text of the shape newJournalLocalId makes. Ids from the server
// become file names and request paths, so only this shape is taken from it.
bool isJournalLocalId(const QString& id);

struct JournalChecklistEntry {
    QString id;
    QString text;
    bool checked = false;

    JournalChecklistEntry copyWith(std::optional<bool> checked) const {
        return {id, text, checked.value_or(this->checked)};
    }
    QJsonObject toJson() const;
    // Throws JournalRowError when "id" is not text.
    static JournalChecklistEntry fromJson(const QJsonObject& json);

    bool operator==(const JournalChecklistEntry&) const = default;
};

// The entries of a stored or received checklist. A value that is not an
// array reads as no entries, and entries that are not objects with a text
// id are left out: one damaged row never hides the rest of the journal.
QList<JournalChecklistEntry> journalChecklistFromJson(const QJsonValue& value);
QList<JournalChecklistEntry> journalChecklistFromText(const QString& json);
QJsonArray journalChecklistToJson(const QList<JournalChecklistEntry>& entries);

struct JournalAttachment {
    QString localId;
    std::optional<QString> serverId;
    QString itemLocalId;
    QString localPath;
    QString fileName;
    QString mimeType = QStringLiteral("application/octet-stream");
    qint64 updatedAtMs = 0;
    bool dirty = false;

    static JournalAttachment fromRow(const JournalAttachmentRow& row);
    JournalAttachmentRow toRow() const;

    bool operator==(const JournalAttachment&) const = default;
};

struct JournalItem {
    QString localId;
    std::optional<QString> serverId;
    JournalKind kind = JournalKind::note;
    QString title;
    QString body;
    QList<JournalChecklistEntry> checklistItems;
    TicketCategory ticketCategory = TicketCategory::other;
    std::optional<qint64> ticketDateMs;
    QList<JournalAttachment> attachments;
    qint64 updatedAtMs = 0;
    bool deleted = false;
    bool dirty = false;

    struct Changes {
        std::optional<QString> title;
        std::optional<QString> body;
        std::optional<QList<JournalChecklistEntry>> checklistItems;
        std::optional<TicketCategory> ticketCategory;
        std::optional<qint64> ticketDateMs;
        std::optional<QList<JournalAttachment>> attachments;
        std::optional<qint64> updatedAtMs;
        std::optional<bool> dirty;
        // Wins over a given ticketDateMs.
        bool clearTicketDate = false;
    };
    // localId, serverId, kind and deleted never change through it.
    JournalItem copyWith(const Changes& changes) const;

    // The item as plain text for copying and sharing.
    QString shareText(const QTimeZone& zone = QTimeZone::systemTimeZone()) const;

    static JournalItem fromRow(const JournalItemRow& row,
                               QList<JournalAttachment> attachments = {});
    JournalItemRow toRow() const;

    bool operator==(const JournalItem&) const = default;
};

struct JournalProfile {
    QString phone;
    QString address;
    qint64 updatedAtMs = 0;
    bool dirty = false;

    bool isEmpty() const { return phone.trimmed().isEmpty() && address.trimmed().isEmpty(); }
    JournalProfile copyWith(std::optional<QString> phone, std::optional<QString> address,
                            std::optional<qint64> updatedAtMs, std::optional<bool> dirty) const {
        return {phone.value_or(this->phone), address.value_or(this->address),
                updatedAtMs.value_or(this->updatedAtMs), dirty.value_or(this->dirty)};
    }
    static JournalProfile fromRow(const JournalProfileRow& row) {
        return {row.phone, row.address, row.updatedAtMs, row.dirty};
    }
    JournalProfileRow toRow() const { return {phone, address, updatedAtMs, dirty}; }

    bool operator==(const JournalProfile&) const = default;
};

// What the journal's screens show: the profile and the items not deleted.
struct JournalViewState {
    JournalProfile profile;
    QList<JournalItem> items;

    JournalViewState copyWith(std::optional<JournalProfile> profile,
                              std::optional<QList<JournalItem>> items) const {
        return {profile.value_or(this->profile), items.value_or(this->items)};
    }
    // A deleted item is removed; otherwise replaced in place or appended.
    JournalViewState upsertItem(const JournalItem& item) const;
    JournalViewState removeItem(const QString& localId) const;
    // The items of that kind, not deleted, newest updatedAtMs first.
    QList<JournalItem> itemsOfKind(JournalKind kind) const;

    bool operator==(const JournalViewState&) const = default;
};
