#pragma once
// Records carried inside a chat message: its media, location, contact card,
// quoted reply, reactions and receipts.
//
// Every record parses with `R::fromJson(node)` from a JsonNode (keeps the
// integer/fraction distinction; see json_text.h) or `R::fromJson(object)`
// from a QJsonObject, and throws RecordParseError on any malformed value.
// Records are plain values: build them directly for local copies.

#include "models/json/json_node.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <utility>

struct MediaInfo {
    QString url = {};
    std::optional<QString> thumbUrl = {};
    std::optional<QString> mimeType = {};
    std::optional<qint64> size = {};
    std::optional<QString> name = {};
    std::optional<qint64> durationMs = {};
    std::optional<qint64> width = {};
    std::optional<qint64> height = {};

    static MediaInfo fromJson(const JsonNode& json);
    static MediaInfo fromJson(const QJsonObject& json);
    // All eight keys, in field order; a missing value is written as null.
    JsonNode toJsonNode() const;
    QJsonObject toJson() const { return toJsonNode().toQJsonObject(); }

    bool operator==(const MediaInfo&) const = default;
};

struct LocationInfo {
    double lat = 0;
    double lng = 0;
    std::optional<QString> label = {};
    std::optional<double> accuracy = {};
    std::optional<double> altitude = {};
    std::optional<double> speed = {};
    std::optional<double> heading = {};
    // Kept as the text it arrived in; never parsed.
    std::optional<QString> capturedAt = {};
    bool isLive = false;
    std::optional<QString> sessionId = {};
    std::optional<QDateTime> expiresAt = {};
    std::optional<QDateTime> endedAt = {};
    std::optional<QDateTime> updatedAt = {};

    static LocationInfo fromJson(const JsonNode& json);
    static LocationInfo fromJson(const QJsonObject& json);
    // "lat" and "lng" always (as fractions), then only the fields that are set.
    JsonNode toJsonNode() const;
    QJsonObject toJson() const { return toJsonNode().toQJsonObject(); }

    // A live share still running at `now`: not ended and not past its expiry
    // (a share expiring exactly now still counts).
    bool isLiveActive(const QDateTime& now) const;
    bool isLiveActive() const { return isLiveActive(QDateTime::currentDateTimeUtc()); }

    bool operator==(const LocationInfo&) const = default;
};

struct ContactInfo {
    QString name = {};
    QStringList phones = {};
    QStringList emails = {};

    static ContactInfo fromJson(const JsonNode& json);
    static ContactInfo fromJson(const QJsonObject& json);
    JsonNode toJsonNode() const;
    QJsonObject toJson() const { return toJsonNode().toQJsonObject(); }

    bool operator==(const ContactInfo&) const = default;
};

// The quoted message of a reply.
struct ReplyRef {
    QString messageId = {};
    std::optional<QString> senderId = {};
    QString preview = {};
    QString type = QStringLiteral("text");
    std::optional<QString> thumbUrl = {};

    static ReplyRef fromJson(const JsonNode& json);
    static ReplyRef fromJson(const QJsonObject& json);

    bool operator==(const ReplyRef&) const = default;
};

// `value`, or an equal string read shortly before on this thread: the few
// values that recur in every message of a history (its conversation, the
// people, the type, the reaction emoji) are then held once, not once per
// message.
QString recurringText(QString value);

// One reaction. The server also sends when it was made; that time is checked
// to be text but not kept.
struct Reaction {
    QString userId = {};
    QString emoji = {};

    static Reaction fromJson(const JsonNode& json);
    static Reaction fromJson(const QJsonObject& json);

    bool operator==(const Reaction&) const = default;
};

// One delivery or read receipt.
struct Receipt {
    QString userId = {};
    QDateTime at = {};

    static Receipt fromJson(const JsonNode& json);
    static Receipt fromJson(const QJsonObject& json);

    bool operator==(const Receipt&) const = default;
};

// Translated texts keyed by target locale, in the order they were added (the
// server's order, then each translation asked for here): the bubble shows the
// one added last. A locale given again gets the new text at its old place.
class TranslationMap {
public:
    TranslationMap() = default;
    TranslationMap(std::initializer_list<std::pair<QString, QString>> entries);

    void insert(const QString& locale, const QString& text);
    QString value(const QString& locale) const;
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    // The text added last; empty when there is none.
    QString last() const { return m_entries.isEmpty() ? QString() : m_entries.last().second; }
    const QList<std::pair<QString, QString>>& entries() const { return m_entries; }

    bool operator==(const TranslationMap&) const = default;

private:
    QList<std::pair<QString, QString>> m_entries;
};
