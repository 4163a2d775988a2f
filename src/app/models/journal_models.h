#pragma once
// Row records of the journal tables: what the local database stores for the
// journal, with the conversions between a row's column map and the record.

#include <QString>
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
