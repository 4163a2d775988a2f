/*
 * Signs in as the demo administrator, fetches users, conversations and messages, and compares each
 * record with a table of required keys and their JSON types. The tables are plain data that
 * expectShape() walks through, asking matches() about each value, so a new required key needs just
 * a new row. Further tests check the counts of the seeded records, their order and the paging
 * through older messages.
 */
#include "dev_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

// The seeded records must satisfy the client's strict parsers: every key
// present, each with its JSON type (null allowed only where the value is
// optional). Checked on the wire, as the client receives them.
namespace {

// The JSON types a key may have. The OrNull kinds accept an explicit null, not an absent key,
// which expectShape() reports before the type is looked at.
enum class Kind {
    Text,
    TextOrNull,
    Bool,
    Integer,
    IntegerOrNull,
    Time,
    TimeOrNull,
    Array,
    ObjectOrNull,
    Object
};

struct Key {
    const char* name;
    Kind kind;
};

// An empty string or text that does not parse as an ISO date fails here, as does a number.
bool isTime(const QJsonValue& v) {
    return v.isString() && QDateTime::fromString(v.toString(), Qt::ISODateWithMs).isValid();
}

bool matches(const QJsonValue& v, Kind kind) {
    switch (kind) {
        case Kind::Text:
            return v.isString();
        case Kind::TextOrNull:
            return v.isString() || v.isNull();
        case Kind::Bool:
            return v.isBool();
        case Kind::Integer:
            // JSON has a single number type, so whole numbers are found by converting there and
            // back: 85 returns as 85 and passes, while no integer equals 85.5 and it fails.
            return v.isDouble() && v.toDouble() == double(v.toInteger());
        case Kind::IntegerOrNull:
            return v.isNull() || (v.isDouble() && v.toDouble() == double(v.toInteger()));
        case Kind::Time:
            return isTime(v);
        case Kind::TimeOrNull:
            return v.isNull() || isTime(v);
        case Kind::Array:
            return v.isArray();
        case Kind::ObjectOrNull:
            return v.isNull() || v.isObject();
        case Kind::Object:
            return v.isObject();
    }
    // The switch has no default, which lets compilers warn when a new Kind lacks a case. Only a
    // value outside the enum gets here.
    return false;
}

// A missing key ends the check of this record only, because ASSERT returns from this function and
// not from the test; a wrong type is reported and the loop goes on. Keys that are not in the table
// pass unnoticed, so unwanted ones need a check of their own.
void expectShape(const QJsonObject& record, const std::vector<Key>& keys, const std::string& what) {
    for (const Key& k : keys) {
        ASSERT_TRUE(record.contains(QLatin1String(k.name))) << what << " lacks " << k.name;
        EXPECT_TRUE(matches(record.value(QLatin1String(k.name)), k.kind)) << what << "." << k.name;
    }
}

const std::vector<Key> kUserKeys = {
    {"id", Kind::Text},
    {"email", Kind::Text},
    {"displayName", Kind::Text},
    {"role", Kind::Text},
    {"isBot", Kind::Bool},
    {"isActive", Kind::Bool},
    {"isFounder", Kind::Bool},
    {"avatarUrl", Kind::TextOrNull},
    {"lastSeenAt", Kind::TimeOrNull},
    {"lastClientLabel", Kind::TextOrNull},
    {"online", Kind::Bool},
    {"batteryPercent", Kind::IntegerOrNull},
    {"batteryCharging", Kind::Bool},
};

const std::vector<Key> kConversationKeys = {
    {"id", Kind::Text},
    {"type", Kind::Text},
    {"members", Kind::Array},
    {"name", Kind::TextOrNull},
    {"avatarUrl", Kind::TextOrNull},
    {"admins", Kind::Array},
    {"createdBy", Kind::TextOrNull},
    {"lastMessageAt", Kind::TimeOrNull},
    {"lastMessagePreview", Kind::TextOrNull},
    {"lastMessageType", Kind::TextOrNull},
    {"lastMessageEmoji", Kind::ObjectOrNull},
    {"lastMessageSticker", Kind::ObjectOrNull},
    {"unreadCount", Kind::Integer},
    {"e2eEnabled", Kind::Bool},
    {"e2eEnabledAt", Kind::TextOrNull},
    {"e2eVersion", Kind::IntegerOrNull},
    {"hiddenFromChats", Kind::Bool},
    {"clearedAt", Kind::TimeOrNull},
};

// Content keys such as media or location must be present in messages of other types too, as null.
// Lists must be arrays even when empty, and translations must be an object; null is refused for
// these.
const std::vector<Key> kMessageKeys = {
    {"id", Kind::Text},
    {"conversationId", Kind::Text},
    {"senderId", Kind::Text},
    {"type", Kind::Text},
    {"text", Kind::TextOrNull},
    {"media", Kind::ObjectOrNull},
    {"location", Kind::ObjectOrNull},
    {"contact", Kind::ObjectOrNull},
    {"sticker", Kind::ObjectOrNull},
    {"emoji", Kind::ObjectOrNull},
    {"replyTo", Kind::ObjectOrNull},
    {"imdbPreviews", Kind::Array},
    {"youtubePreviews", Kind::Array},
    {"linkPreviews", Kind::Array},
    {"forwarded", Kind::Bool},
    {"mentions", Kind::Array},
    {"editedAt", Kind::TimeOrNull},
    {"deleted", Kind::Bool},
    {"deliveredTo", Kind::Array},
    {"readBy", Kind::Array},
    {"reactions", Kind::Array},
    {"transcript", Kind::TextOrNull},
    {"translations", Kind::Object},
    {"createdAt", Kind::Time},
    {"encrypted", Kind::Bool},
    {"ciphertext", Kind::TextOrNull},
    {"e2eHeader", Kind::ObjectOrNull},
};

const std::vector<Key> kReceiptKeys = {{"userId", Kind::Text}, {"at", Kind::Time}};
// A reaction's emoji is a plain string, unlike the emoji key of a message, which holds an object
// or null.
const std::vector<Key> kReactionKeys = {{"userId", Kind::Text}, {"emoji", Kind::Text}};

class DevServerSeed : public DevServerTest {
protected:
    // Each call is a new sign-in, so tests that send several requests fetch the token once and
    // keep it.
    QString token() {
        return server()
            .signIn(QLatin1String(demo::kAdminEmail))
            .object()
            .value(QStringLiteral("accessToken"))
            .toString();
    }
    QJsonObject getAs(const QString& path, const QString& bearer) {
        const DevServer::Response r = server().request("GET", path, {}, bearer);
        EXPECT_EQ(r.status, 200) << path.toStdString();
        return r.object();
    }
};

TEST_F(DevServerSeed, UsersCarryEveryKey) {
    const QJsonArray users =
        getAs(QStringLiteral("/api/users"), token()).value(QStringLiteral("users")).toArray();
    ASSERT_EQ(users.size(), 4);  // three people and the assistant's bot
    int admins = 0;
    int bots = 0;
    for (const QJsonValue& v : users) {
        const QJsonObject u = v.toObject();
        expectShape(u, kUserKeys, "user " + u.value(QStringLiteral("id")).toString().toStdString());
        // Needs its own line, since expectShape() ignores extra keys.
        EXPECT_FALSE(u.contains(QStringLiteral("passwordHash")));
        // Adds the result of the comparison, which counts as 1 or 0.
        admins += u.value(QStringLiteral("role")).toString() == QStringLiteral("admin");
        bots += u.value(QStringLiteral("isBot")).toBool();
    }
    EXPECT_EQ(admins, 1);
    EXPECT_EQ(bots, 1);
}

TEST_F(DevServerSeed, ConversationsAndMessagesCarryEveryKey) {
    const QString bearer = token();
    const QJsonArray conversations = getAs(QStringLiteral("/api/conversations"), bearer)
                                         .value(QStringLiteral("conversations"))
                                         .toArray();
    ASSERT_EQ(conversations.size(), 2);
    QStringList types;
    for (const QJsonValue& cv : conversations) {
        const QJsonObject c = cv.toObject();
        const QString id = c.value(QStringLiteral("id")).toString();
        expectShape(c, kConversationKeys, "conversation " + id.toStdString());
        types << c.value(QStringLiteral("type")).toString();
        EXPECT_EQ(c.value(QStringLiteral("unreadCount")).toInt(), 1) << id.toStdString();

        const QJsonArray messages =
            getAs(QStringLiteral("/api/conversations/%1/messages?limit=50").arg(id), bearer)
                .value(QStringLiteral("messages"))
                .toArray();
        ASSERT_GE(messages.size(), 3);
        // Creation time of the message before this one in the list, empty for the first. Times are
        // compared as text, which works for ISO times of one format: "09:05" sorts before "10:00".
        // Equal times fail too.
        QString newer;
        for (const QJsonValue& mv : messages) {
            const QJsonObject m = mv.toObject();
            const std::string what =
                "message " + m.value(QStringLiteral("id")).toString().toStdString();
            expectShape(m, kMessageKeys, what);
            EXPECT_EQ(m.value(QStringLiteral("conversationId")).toString(), id);
            for (const char* list : {"deliveredTo", "readBy"}) {
                for (const QJsonValue& r : m.value(QLatin1String(list)).toArray())
                    expectShape(r.toObject(), kReceiptKeys, what);
            }
            for (const QJsonValue& r : m.value(QStringLiteral("reactions")).toArray())
                expectShape(r.toObject(), kReactionKeys, what);
            // Newest first.
            const QString createdAt = m.value(QStringLiteral("createdAt")).toString();
            if (!newer.isEmpty()) {
                EXPECT_LT(createdAt, newer) << what;
            }
            newer = createdAt;
        }
    }
    // Sorted first, so the test does not depend on the order of the conversations.
    types.sort();
    EXPECT_EQ(types, QStringList({QStringLiteral("direct"), QStringLiteral("group")}));
}

TEST_F(DevServerSeed, HistoryPagesBackwards) {
    const QString bearer = token();
    const QString path = QStringLiteral("/api/conversations/%1/messages")
                             .arg(QLatin1String(demo::kGroupConversationId));
    const QJsonArray first = getAs(path + QStringLiteral("?limit=2"), bearer)
                                 .value(QStringLiteral("messages"))
                                 .toArray();
    ASSERT_EQ(first.size(), 2);
    // The last entry is the oldest on this page. The group has three messages: limit=2 returns the
    // newest two, and before= this time leaves one. If the cursor message itself were included,
    // the second page would hold two.
    const QString cursor = first.last().toObject().value(QStringLiteral("createdAt")).toString();
    const QJsonArray older = getAs(path + QStringLiteral("?limit=2&before=") + cursor, bearer)
                                 .value(QStringLiteral("messages"))
                                 .toArray();
    ASSERT_EQ(older.size(), 1);
    EXPECT_LT(older.at(0).toObject().value(QStringLiteral("createdAt")).toString(), cursor);
    // A cursor that is no time must be refused, not ignored, or the client would get the newest
    // page again.
    EXPECT_EQ(
        server().request("GET", path + QStringLiteral("?before=yesterday"), {}, bearer).status,
        400);
}

}  // namespace
