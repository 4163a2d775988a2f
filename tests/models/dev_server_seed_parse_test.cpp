// The records accept what the dev server really sends: the seeded household's
// users, conversations, history and device sessions, parsed from the raw
// response bytes (so integers written as fractions would be caught).

#include "dev_server.h"
#include "models/app_user.h"
#include "models/conversation.h"
#include "models/json/json_text.h"
#include "models/message.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class DevServerSeedRecords : public DevServerTest {
protected:
    // GET `path` as the demo administrator; the answer's raw body as a node.
    JsonNode getAsAdmin(const QString& path) {
        // Each call signs in again, so a test needs no login step of its own and can fetch several
        // paths in a row.
        const DevServer::Response login = server().signIn(demo::kAdminEmail);
        // EXPECT is used because ASSERT needs a function returning void; after a failed sign-in
        // the request still runs and reports its own status.
        EXPECT_EQ(login.status, 200) << login.body.constData();
        const QString token = login.object().value("accessToken").toString();
        const DevServer::Response r = server().request("GET", path, QJsonValue::Null, token);
        EXPECT_EQ(r.status, 200) << r.body.constData();
        return parseJsonObjectText(r.body);
    }

    // Reads the array under `key` into records of type R, which needs a static fromJson that
    // throws RecordParseError. A record that fails is reported with its JSON and left out, and the
    // loop goes on, so one run lists every bad record.
    template <class R>
    QList<R> parseList(const JsonNode& answer, QStringView key) {
        QList<R> out;
        // This points into `answer`, which the caller keeps alive for the whole call; the returned
        // records are separate objects.
        const JsonNode* list = answer.find(key);
        EXPECT_TRUE(list && list->isArray());
        if (!list) return out;
        for (const JsonNode& item : list->items()) {
            try {
                out.append(R::fromJson(item));
            } catch (const RecordParseError& e) {
                ADD_FAILURE() << e.what() << " in " << toJsonText(item).constData();
            }
        }
        return out;
    }
};

TEST_F(DevServerSeedRecords, UsersParse) {
    const QList<AppUser> users = parseList<AppUser>(getAsAdmin("/api/users"), u"users");
    ASSERT_GE(users.size(), 4);
    const auto anna = std::find_if(users.begin(), users.end(),
                                   [](const AppUser& u) { return u.id == demo::kAdminId; });
    // The check must stop the test here, because the lines below dereference the iterator.
    ASSERT_NE(anna, users.end());
    EXPECT_TRUE(anna->isAdmin());
    EXPECT_TRUE(anna->isFounder);
    const auto bot = std::find_if(users.begin(), users.end(),
                                  [](const AppUser& u) { return u.id == demo::kBotId; });
    ASSERT_NE(bot, users.end());
    EXPECT_TRUE(bot->isBot);
}

TEST_F(DevServerSeedRecords, SignedInUserParses) {
    const JsonNode me = getAsAdmin("/api/auth/me");
    // find gives null for a missing key, so this has to hold before the result is dereferenced.
    ASSERT_TRUE(me.find(u"user"));
    EXPECT_EQ(AppUser::fromJson(*me.find(u"user")).id, demo::kAdminId);
}

TEST_F(DevServerSeedRecords, ConversationsAndTheirHistoryParse) {
    const QList<Conversation> conversations =
        parseList<Conversation>(getAsAdmin("/api/conversations"), u"conversations");
    // The exact count ties this test to the seed: adding a conversation there means changing it
    // here.
    ASSERT_EQ(conversations.size(), 2);
    for (const Conversation& c : conversations) {
        // Adds the conversation's id to failures inside the loop, which otherwise would not tell
        // which one broke.
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_FALSE(c.members.isEmpty());
        const QList<Message> messages = parseList<Message>(
            getAsAdmin("/api/conversations/" + c.id + "/messages?limit=50"), u"messages");
        EXPECT_FALSE(messages.isEmpty());
        for (const Message& m : messages) {
            EXPECT_EQ(m.conversationId, c.id);
            EXPECT_TRUE(m.createdAt.isValid());
        }
    }
}

TEST_F(DevServerSeedRecords, DeviceSessionsParse) {
    const QList<AuthSession> sessions =
        parseList<AuthSession>(getAsAdmin("/api/auth/sessions"), u"sessions");
    ASSERT_FALSE(sessions.isEmpty());
    // The request itself runs on a session that getAsAdmin has just opened, so the list must mark
    // one as current.
    EXPECT_TRUE(std::any_of(sessions.begin(), sessions.end(),
                            [](const AuthSession& s) { return s.current; }));
}

}  // namespace
