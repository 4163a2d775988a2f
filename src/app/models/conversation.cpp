/*
 * Parses conversations, their last-message summaries and the user's own settings of a
 * conversation. Reads whose result is dropped still matter, because they reject malformed values,
 * and removing one would let such a record through. The QJsonObject overloads convert and then use
 * the JsonNode parsers.
 */
#include "models/conversation.h"

#include "models/record_reader.h"

ConversationLastMessageEmoji ConversationLastMessageEmoji::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    // A missing id becomes an empty string, so the emoji record can exist without a usable id.
    ConversationLastMessageEmoji e{.id = r.textOr(u"id", QString())};
    r.optText(u"packId");  // checked, not kept
    return e;
}

ConversationLastMessageEmoji ConversationLastMessageEmoji::fromJson(const QJsonObject& json) {
    return fromJson(JsonNode::fromQJson(json));
}

// The three reads run only for their checks. The result has no fields, so any two stickers compare
// equal.
ConversationLastMessageSticker ConversationLastMessageSticker::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    r.optText(u"packId");
    r.optText(u"file");
    r.optText(u"url");
    return {};
}

ConversationLastMessageSticker ConversationLastMessageSticker::fromJson(const QJsonObject& json) {
    return fromJson(JsonNode::fromQJson(json));
}

// The id and type are mandatory. The type is kept as received, and isGroup() is true only for
// exactly "group".
Conversation Conversation::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    Conversation c{
        .id = r.text(u"id"),
        .type = r.text(u"type"),
        .members = r.textList(u"members", true),
        .name = r.optText(u"name"),
        .avatarUrl = r.optText(u"avatarUrl"),
        .admins = r.textList(u"admins"),
        .lastMessageAt = r.optTime(u"lastMessageAt"),
        .lastMessagePreview = r.optText(u"lastMessagePreview"),
        .lastMessageType = r.optText(u"lastMessageType"),
        .lastMessageEmoji = r.optRecord<ConversationLastMessageEmoji>(u"lastMessageEmoji"),
        .unreadCount = r.integerOr(u"unreadCount", 0),
        .e2eEnabled = r.flag(u"e2eEnabled", false),
        .hiddenFromChats = r.flag(u"hiddenFromChats", false),
        .clearedAt = r.optTime(u"clearedAt"),
    };
    // Checked, not kept.
    r.optText(u"createdBy");
    // Parses the nested sticker so that a malformed one rejects the whole conversation.
    r.optRecord<ConversationLastMessageSticker>(u"lastMessageSticker");
    r.optTime(u"e2eEnabledAt");
    r.optInteger(u"e2eVersion");
    return c;
}

Conversation Conversation::fromJson(const QJsonObject& json) {
    return fromJson(JsonNode::fromQJson(json));
}

ConversationMeState ConversationMeState::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    ConversationMeState s{
        .hiddenFromChats = r.flag(u"hiddenFromChats", false),
        .wallpaperId = r.optText(u"wallpaperId"),
    };
    // This clearing time is dropped; the one a Conversation carries is kept there.
    r.optTime(u"clearedAt");  // checked, not kept
    r.optTime(u"deletedAt");
    return s;
}

ConversationMeState ConversationMeState::fromJson(const QJsonObject& json) {
    return fromJson(JsonNode::fromQJson(json));
}
