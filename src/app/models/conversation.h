#pragma once
// A conversation of the conversation list, the summaries of its last message
// and this user's own settings of it. Parse with `R::fromJson` (JsonNode or
// QJsonObject); malformed values throw RecordParseError.

#include "models/json/json_node.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The animated emoji of a conversation's last message, for the list tile.
struct ConversationLastMessageEmoji {
    QString id = {};

    static ConversationLastMessageEmoji fromJson(const JsonNode& json);
    static ConversationLastMessageEmoji fromJson(const QJsonObject& json);

    bool operator==(const ConversationLastMessageEmoji&) const = default;
};

// The sticker of a conversation's last message: validated, nothing kept.
struct ConversationLastMessageSticker {
    static ConversationLastMessageSticker fromJson(const JsonNode& json);
    static ConversationLastMessageSticker fromJson(const QJsonObject& json);

    bool operator==(const ConversationLastMessageSticker&) const = default;
};

struct Conversation {
    QString id = {};
    // "direct" or "group".
    QString type = {};
    QStringList members = {};
    std::optional<QString> name = {};
    std::optional<QString> avatarUrl = {};
    QStringList admins = {};
    std::optional<QDateTime> lastMessageAt = {};
    std::optional<QString> lastMessagePreview = {};
    std::optional<QString> lastMessageType = {};
    std::optional<ConversationLastMessageEmoji> lastMessageEmoji = {};
    qint64 unreadCount = 0;
    bool e2eEnabled = false;
    bool hiddenFromChats = false;
    // Only messages created after this point are shown to this user.
    std::optional<QDateTime> clearedAt = {};

    static Conversation fromJson(const JsonNode& json);
    static Conversation fromJson(const QJsonObject& json);

    bool isGroup() const { return type == QLatin1String("group"); }

    bool operator==(const Conversation&) const = default;
};

// This user's own settings of one conversation.
struct ConversationMeState {
    bool hiddenFromChats = false;
    std::optional<QString> wallpaperId = {};

    static ConversationMeState fromJson(const JsonNode& json);
    static ConversationMeState fromJson(const QJsonObject& json);

    bool operator==(const ConversationMeState&) const = default;
};
