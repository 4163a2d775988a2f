#pragma once
// Builders for record JSON in tests: start from a valid object and replace,
// add or drop one key, writing values as raw JSON text so that "12" and
// "12.0" stay what the case says.

#include "models/json/json_text.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace fixtures {

// A complete message using every field once.
inline const QByteArray kFullMessage = R"({
  "id": "m1", "conversationId": "c1", "senderId": "u1", "type": "image",
  "text": "caption",
  "media": {"url": "/api/media/1", "thumbUrl": "/t/1", "mimeType": "image/png", "size": 1024,
            "name": "a.png", "durationMs": 1500, "width": 640, "height": 480},
  "location": {"lat": 47.5, "lng": 19, "label": "Home", "accuracy": 5, "isLive": true,
               "sessionId": "s1", "expiresAt": "2030-01-01T00:00:00Z", "capturedAt": "whenever"},
  "contact": {"name": "Anna", "phones": ["+36 1"], "emails": ["a@example.org"]},
  "sticker": {"packId": "p", "file": "cat.webp", "size": 150, "label": "Cat"},
  "emoji": {"packId": "yellow_heads", "id": "smile", "label": "Smile"},
  "replyTo": {"messageId": "m0", "senderId": "u2", "preview": "hi", "type": "text"},
  "imdbPreviews": [{"imdbId": "tt1", "title": "Film", "year": "1999", "poster": "/p.jpg"}],
  "youtubePreviews": [{"videoId": "v1", "title": "Clip", "viewCount": 1234, "likeCount": "12"}],
  "linkPreviews": [{"url": "https://example.org", "title": "Example", "siteName": "Ex"}],
  "forwarded": true, "mentions": ["u2", "u3"], "editedAt": "2024-05-01T10:00:00Z",
  "deleted": false,
  "deliveredTo": [{"userId": "u2", "at": "2024-05-01T09:00:01Z"}],
  "readBy": [{"userId": "u2", "at": "2024-05-01T09:00:02.500Z"}],
  "reactions": [{"userId": "u2", "emoji": "\u2764\ufe0f", "at": "2024-05-01T09:01:00Z"}],
  "transcript": "spoken", "translations": {"hu": "felirat"},
  "createdAt": "2024-05-01T09:00:00.000Z",
  "encrypted": true, "ciphertext": "abc", "e2eHeader": {"v": 1, "nonce": "xyz"},
  "someFutureKey": {"anything": [1, 2, 3]}
})";

// The smallest valid message.
inline const QByteArray kMinimalMessage =
    R"({"id":"m1","conversationId":"c1","senderId":"u1","type":"text","createdAt":"2024-05-01T09:00:00Z"})";

// `base` (a JSON object text) with `key` set to the raw JSON `value`, or
// removed when `value` is empty. A dotted key ("media.size") edits a nested
// object, which must exist.
inline QByteArray edited(const QByteArray& base, const QString& key,
                         const std::optional<QByteArray>& value) {
    std::function<JsonNode(const JsonNode&, QStringList)> edit = [&](const JsonNode& node,
                                                                     QStringList path) {
        JsonNode::Object members = node.members();
        const QString head = path.takeFirst();
        for (qsizetype i = 0; i < members.size(); ++i) {
            if (members[i].first != head) continue;
            if (!path.isEmpty()) {
                members[i].second = edit(members[i].second, path);
            } else if (value) {
                members[i].second = parseJsonText(*value);
            } else {
                members.removeAt(i);
            }
            return JsonNode::object(members);
        }
        if (path.isEmpty() && value) members.append({head, parseJsonText(*value)});
        return JsonNode::object(members);
    };
    return toJsonText(edit(parseJsonText(base), key.split(u'.')));
}

}  // namespace fixtures
