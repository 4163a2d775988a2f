// Parse rules of the people, conversation and smaller server records, as one
// table: each case is a JSON text for one record type and either the key path
// the error must name or a check of the parsed record.

#include "models/app_user.h"
#include "models/conversation.h"
#include "models/json/json_text.h"
#include "models/server_items.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One row of the table. The parse function hides the record type, so rows for different records
// fit in one vector, and failsAt decides which branch of the test body runs.
struct Case {
    // Used as the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores.
    std::string name;
    QByteArray json;
    // Set for rows that must fail, holding the full key path such as "members[1]"; empty for rows
    // that must parse.
    std::optional<QString> failsAt;
    // Parses `json` as the case's record and runs its check.
    std::function<void(const QByteArray&)> parse;
};

// Builds a row that must parse. The record type is named by the caller, because it cannot be
// deduced from a lambda passed as a std::function.
template <class R>
Case ok(std::string name, QByteArray json, std::function<void(const R&)> check) {
    // The check is captured by copy, since the row is run long after this call has returned.
    return {std::move(name), std::move(json), std::nullopt,
            [check](const QByteArray& text) { check(recordFromJsonText<R>(text)); }};
}

// Builds a row that must be refused. The parsed record is dropped: if parsing returns at all, the
// test body reports the failure.
template <class R>
Case bad(std::string name, QByteArray json, const char* path) {
    return {std::move(name), std::move(json), QString::fromLatin1(path),
            [](const QByteArray& text) { recordFromJsonText<R>(text); }};
}

// The same instant as "2024-05-01T09:00:00Z" in the rows. It has static storage, so the checks can
// read it without capturing it.
const QDateTime kMay1 = QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);

// The checks run outside the test body, yet a failed EXPECT in them still counts against the
// running test. Rows come in groups per record type, and a new parse rule is best given both an
// accepted and a refused row.
std::vector<Case> cases() {
    return {
        // AppUser.
        ok<AppUser>("UserDefaults", R"({"id":"u1"})",
                    [](const AppUser& u) {
                        EXPECT_EQ(u.displayName, "?");
                        EXPECT_EQ(u.email, "");
                        EXPECT_EQ(u.role, "user");
                        // Activity defaults to true, unlike the other flags, so a user counts as
                        // inactive only when the JSON says so.
                        EXPECT_TRUE(u.isActive);
                        EXPECT_FALSE(u.isAdmin());
                        // An unknown battery level stays unset, which keeps it apart from a real
                        // level of 0.
                        EXPECT_FALSE(u.batteryPercent);
                    }),
        ok<AppUser>("UserFull",
                    R"({"id":"u1","email":"a@b","displayName":"Anna","role":"admin","isBot":true,
                        "isActive":false,"isFounder":true,"avatarUrl":"/a","lastSeenAt":"2024-05-01T09:00:00Z",
                        "lastClientLabel":" Quillo Windows ","online":true,"batteryPercent":55,"batteryCharging":true})",
                    [](const AppUser& u) {
                        EXPECT_TRUE(u.isAdmin());
                        EXPECT_TRUE(u.isBot);
                        EXPECT_FALSE(u.isActive);
                        EXPECT_TRUE(u.isFounder);
                        EXPECT_EQ(u.lastSeenAt, kMay1);
                        // The label is kept exactly, with its outer spaces; the parser does not
                        // trim it.
                        EXPECT_EQ(u.lastClientLabel, " Quillo Windows ");
                        // The integer 55 is accepted here while 55.0 is refused in the next row,
                        // so the parser must keep the two number kinds apart.
                        EXPECT_EQ(u.batteryPercent, 55);
                        EXPECT_TRUE(u.batteryCharging);
                    }),
        bad<AppUser>("UserBatteryFraction", R"({"id":"u1","batteryPercent":55.0})",
                     "batteryPercent"),
        bad<AppUser>("UserIdMissing", R"({"displayName":"Anna"})", "id"),
        bad<AppUser>("UserOnlineText", R"({"id":"u1","online":"true"})", "online"),
        ok<AppUser>("UserLastSeenMalformed", R"({"id":"u1","lastSeenAt":"never"})",
                    [](const AppUser& u) { EXPECT_FALSE(u.lastSeenAt); }),
        bad<AppUser>("UserLastSeenNumber", R"({"id":"u1","lastSeenAt":0})", "lastSeenAt"),
        // Conversation.
        bad<Conversation>("ConversationMembersMissing", R"({"id":"c1","type":"direct"})",
                          "members"),
        bad<Conversation>("ConversationMembersNull",
                          R"({"id":"c1","type":"direct","members":null})", "members"),
        bad<Conversation>("ConversationMemberNumber",
                          R"({"id":"c1","type":"direct","members":["u1",2]})", "members[1]"),
        ok<Conversation>("ConversationDefaults",
                         R"({"id":"c1","type":"group","members":["u1","u2"],"unreadCount":null})",
                         [](const Conversation& c) {
                             EXPECT_TRUE(c.isGroup());
                             EXPECT_TRUE(c.admins.isEmpty());
                             // The row sends an explicit null for the count, and it is read as 0
                             // just as an absent key would be.
                             EXPECT_EQ(c.unreadCount, 0);
                             EXPECT_FALSE(c.e2eEnabled);
                             // An absent emoji leaves the field unset instead of producing an
                             // empty reference.
                             EXPECT_FALSE(c.lastMessageEmoji);
                         }),
        ok<Conversation>(
            "ConversationFull",
            R"({"id":"c1","type":"direct","members":["u1","u2"],"name":"N","avatarUrl":"/g",
                "admins":["u1"],"lastMessageAt":"2024-05-01T09:00:00Z","lastMessagePreview":"hi",
                "lastMessageType":"emoji","lastMessageEmoji":{"id":"smile","packId":"p"},
                "unreadCount":3,"e2eEnabled":true,"hiddenFromChats":true,"clearedAt":"2024-05-01T09:00:00Z",
                "createdBy":"u1","lastMessageSticker":{"packId":"p","file":"f","url":"/u"},
                "e2eEnabledAt":"not a date","e2eVersion":2})",
            [](const Conversation& c) {
                // The row also carries createdBy, a sticker, e2eEnabledAt and e2eVersion, which
                // have no expectation of their own; that the row parses is the check. The text
                // "not a date" is let through for e2eEnabledAt, while the number 5 in a later row
                // is refused: a wrong kind of value is an error, an unreadable date text is not.
                EXPECT_FALSE(c.isGroup());
                EXPECT_EQ(c.admins, QStringList{"u1"});
                // The arrow reads the emoji without testing for it, which relies on the row's JSON
                // supplying one.
                EXPECT_EQ(c.lastMessageEmoji->id, "smile");
                EXPECT_EQ(c.unreadCount, 3);
                EXPECT_TRUE(c.e2eEnabled);
                EXPECT_TRUE(c.hiddenFromChats);
                EXPECT_EQ(c.clearedAt, kMay1);
            }),
        bad<Conversation>("ConversationUnreadFraction",
                          R"({"id":"c1","type":"direct","members":[],"unreadCount":2.0})",
                          "unreadCount"),
        bad<Conversation>(
            "ConversationStickerFileNumber",
            R"({"id":"c1","type":"direct","members":[],"lastMessageSticker":{"file":5}})",
            "lastMessageSticker.file"),
        bad<Conversation>("ConversationCreatedByNumber",
                          R"({"id":"c1","type":"direct","members":[],"createdBy":1})", "createdBy"),
        bad<Conversation>("ConversationE2eVersionFraction",
                          R"({"id":"c1","type":"direct","members":[],"e2eVersion":1.5})",
                          "e2eVersion"),
        bad<Conversation>("ConversationE2eEnabledAtNumber",
                          R"({"id":"c1","type":"direct","members":[],"e2eEnabledAt":5})",
                          "e2eEnabledAt"),
        bad<Conversation>(
            "ConversationEmojiPackNumber",
            R"({"id":"c1","type":"direct","members":[],"lastMessageEmoji":{"packId":1}})",
            "lastMessageEmoji.packId"),
        // UserConnection.
        ok<UserConnection>(
            "ConnectionDisplayStatus",
            R"({"id":"k1","displayStatus":"accepted","requesterId":"u1","targetId":"u2",
                "createdAt":"2024-05-01T09:00:00Z","otherUser":{"id":"u2"}})",
            [](const UserConnection& c) {
                // The row has no "status" key, so the value is taken from "displayStatus".
                EXPECT_EQ(c.status, "accepted");
                // No direction is sent in this row, and the record must still report one.
                EXPECT_EQ(c.direction, "outgoing");
                EXPECT_EQ(c.otherUser.id, "u2");
                EXPECT_FALSE(c.isIncoming());
            }),
        ok<UserConnection>("ConnectionPendingIncoming",
                           R"({"id":"k1","direction":"incoming","requesterId":"u2","targetId":"u1",
                               "createdAt":"2024-05-01T09:00:00Z","otherUser":{"id":"u2"}})",
                           [](const UserConnection& c) {
                               // With neither status key present the connection counts as pending,
                               // and a pending one with the direction "incoming" is incoming.
                               EXPECT_EQ(c.status, "pending");
                               EXPECT_TRUE(c.isIncoming());
                           }),
        ok<UserConnection>(
            "ConnectionStatusWinsOverDisplayStatus",
            R"({"id":"k1","status":"accepted","displayStatus":"pending","direction":"incoming",
                "requesterId":"u2","targetId":"u1","createdAt":"2024-05-01T09:00:00Z","otherUser":{"id":"u2"}})",
            [](const UserConnection& c) {
                // Both keys are present and disagree, so this fixes their order: "status" first,
                // "displayStatus" only in its absence.
                EXPECT_EQ(c.status, "accepted");
                // The direction is still "incoming", but an accepted connection no longer counts
                // as an incoming request. The row before differs in its status and gives true.
                EXPECT_FALSE(c.isIncoming());
            }),
        bad<UserConnection>("ConnectionRequesterMissing",
                            R"({"id":"k1","targetId":"u1","createdAt":"2024-05-01T09:00:00Z",
                                "otherUser":{"id":"u2"}})",
                            "requesterId"),
        bad<UserConnection>("ConnectionCreatedAtMalformed",
                            R"({"id":"k1","requesterId":"u2","targetId":"u1","createdAt":"x",
                                "otherUser":{"id":"u2"}})",
                            "createdAt"),
        bad<UserConnection>("ConnectionOtherUserMissing",
                            R"({"id":"k1","requesterId":"u2","targetId":"u1",
                                "createdAt":"2024-05-01T09:00:00Z"})",
                            "otherUser"),
        bad<UserConnection>("ConnectionOtherUserBad",
                            R"({"id":"k1","requesterId":"u2","targetId":"u1",
                                "createdAt":"2024-05-01T09:00:00Z","otherUser":{"id":"u2","online":1}})",
                            "otherUser.online"),
        bad<UserConnection>("ConnectionDisplayStatusNumber",
                            R"({"id":"k1","displayStatus":3,"requesterId":"u2","targetId":"u1",
                                "createdAt":"2024-05-01T09:00:00Z","otherUser":{"id":"u2"}})",
                            "displayStatus"),
        // AuthSession.
        ok<AuthSession>(
            "SessionDefaults",
            R"({"id":"s1","lastSeenAt":"2024-05-01T09:00:00Z","createdAt":"2024-04-01T00:00:00Z"})",
            [](const AuthSession& s) {
                // Missing labels get readable defaults, but both dates are required here. A
                // malformed lastSeenAt fails a session, whereas for AppUser it is merely left
                // unset.
                EXPECT_EQ(s.deviceLabel, "Unknown device");
                EXPECT_EQ(s.platform, "unknown");
                EXPECT_EQ(s.lastSeenAt, kMay1);
                EXPECT_FALSE(s.current);
            }),
        bad<AuthSession>("SessionCreatedAtMissing",
                         R"({"id":"s1","lastSeenAt":"2024-05-01T09:00:00Z"})", "createdAt"),
        bad<AuthSession>("SessionLastSeenMalformed",
                         R"({"id":"s1","lastSeenAt":"x","createdAt":"2024-04-01T00:00:00Z"})",
                         "lastSeenAt"),
        // ConversationMeState.
        ok<ConversationMeState>("MeStateLenientDates",
                                R"({"wallpaperId":"w3","clearedAt":"garbage","deletedAt":null})",
                                [](const ConversationMeState& s) {
                                    // Reaching this check shows that the unreadable clearedAt text
                                    // and the null deletedAt did no harm. The next row shows the
                                    // limit: a number in clearedAt is refused.
                                    EXPECT_FALSE(s.hiddenFromChats);
                                    EXPECT_EQ(s.wallpaperId, "w3");
                                }),
        bad<ConversationMeState>("MeStateClearedAtNumber", R"({"clearedAt":5})", "clearedAt"),
        // LinkState.
        ok<LinkState>("LinkStateDefaults", R"({})",
                      [](const LinkState& s) {
                          // An empty object is a valid link state, so this record has no required
                          // key.
                          EXPECT_EQ(s.status, "none");
                          EXPECT_FALSE(s.connected);
                          EXPECT_FALSE(s.connectionId);
                      }),
        bad<LinkState>("LinkStateConnectedText", R"({"connected":"false"})", "connected"),
        // StickerPack.
        ok<StickerPack>(
            "PackStickersTakePackId",
            R"({"id":"p1","name":"Cats","stickers":[{"file":"a.webp","url":"/s/a","label":"A"}]})",
            [](const StickerPack& p) {
                // ASSERT leaves the lambda on failure, which keeps the next line from indexing an
                // empty list.
                ASSERT_EQ(p.stickers.size(), 1);
                // The sticker's JSON has no packId, so "p1" must come from the enclosing pack. The
                // extra parentheses keep the commas inside the braces from being read as separate
                // macro arguments.
                EXPECT_EQ(p.stickers[0], (StickerRef{.packId = "p1",
                                                     .file = "a.webp",
                                                     .url = "/s/a",
                                                     .size = std::nullopt,
                                                     .label = "A"}));
            }),
        ok<StickerPack>("PackWithoutStickers", R"({"id":"p1","name":"Cats","stickers":null})",
                        [](const StickerPack& p) { EXPECT_TRUE(p.stickers.isEmpty()); }),
        bad<StickerPack>("PackStickerWithoutUrl",
                         R"({"id":"p1","name":"Cats","stickers":[{"file":"a.webp"}]})",
                         "stickers[0].url"),
        bad<StickerPack>("PackNameMissing", R"({"id":"p1"})", "name"),
        // MediaBankItem.
        ok<MediaBankItem>(
            "BankItem",
            R"({"id":"b1","type":"image","media":{"url":"/m"},"createdAt":"2024-05-01T09:00:00Z"})",
            [](const MediaBankItem& b) {
                // The media object needs nothing but its url; the last row shows that without it
                // the error names the nested path "media.url".
                EXPECT_EQ(b.media.url, "/m");
                EXPECT_EQ(b.createdAt, kMay1);
            }),
        bad<MediaBankItem>("BankItemMediaNull", R"({"id":"b1","type":"image","media":null})",
                           "media"),
        bad<MediaBankItem>(
            "BankItemMediaWithoutUrl",
            R"({"id":"b1","type":"image","media":{},"createdAt":"2024-05-01T09:00:00Z"})",
            "media.url"),
    };
}

// Adds nothing to the base class; it exists to tie the table's rows to the test below.
class ServerRecordParseRules : public ::testing::TestWithParam<Case> {};

// Runs once for each row. Rows with a path must throw RecordParseError carrying exactly that path;
// the others must parse, and their checks run inside the call.
TEST_P(ServerRecordParseRules, ParsesOrNamesTheKey) {
    const Case& c = GetParam();
    if (c.failsAt) {
        // Written out instead of using EXPECT_THROW because the path inside the error has to be
        // compared. An exception of another type is not caught here and fails the test.
        try {
            c.parse(c.json);
            // Reached only when nothing was thrown. FAIL returns from the test, so the handler
            // below does not see it.
            FAIL() << "parsed, expected a failure at " << c.failsAt->toStdString();
        } catch (const RecordParseError& e) {
            EXPECT_EQ(e.path(), *c.failsAt) << e.what();
        }
    } else {
        // Catches exceptions only; wrong field values are reported by the EXPECTs in the check
        // itself. The JSON is printed so that the row can be recognised.
        ASSERT_NO_THROW(c.parse(c.json)) << c.json.constData();
    }
}

// The generator turns each row's name into the test name, as in
// "Table/ServerRecordParseRules.ParsesOrNamesTheKey/UserDefaults", so a single row can be picked
// with a filter.
INSTANTIATE_TEST_SUITE_P(Table, ServerRecordParseRules, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

TEST(MediaBankItemParse, MissingMediaIsReportedBeforeAnythingElse) {
    // The id is missing too, yet the media payload is what gets reported.
    try {
        recordFromJsonText<MediaBankItem>(R"({"media":"x"})");
        FAIL();
    } catch (const RecordParseError& e) {
        // The text is compared instead of the path, so changing the wording of this message breaks
        // the test.
        EXPECT_EQ(e.reason(), "Media bank item missing media payload");
    }
}

TEST(AppUserCopy, PresenceUpdatesKeepEverythingElse) {
    const AppUser user = recordFromJsonText<AppUser>(
        R"({"id":"u1","displayName":"Anna","lastSeenAt":"2024-05-01T09:00:00Z","batteryPercent":40,"batteryCharging":true})");
    // One minute after the stored time, 09:01 against 09:00, so a kept value and a replaced one
    // cannot be confused.
    const QDateTime later = kMay1.addSecs(60);

    // The first argument sets the online flag; leaving out the second means that every other field
    // is kept.
    const AppUser online = user.copyWith(true);
    EXPECT_TRUE(online.online);
    EXPECT_EQ(online.lastSeenAt, kMay1);
    EXPECT_EQ(online.batteryPercent, 40);

    const AppUser seen = user.copyWith(false, {.lastSeenAt = later});
    EXPECT_EQ(seen.lastSeenAt, later);

    // An unset lastSeenAt in the options means "keep", so emptying the field needs a flag of its
    // own. When both are given, as here, the flag wins over the new time.
    const AppUser cleared = user.copyWith(false, {.lastSeenAt = later, .clearLastSeenAt = true});
    EXPECT_FALSE(cleared.lastSeenAt);

    // One flag clears level and charging state together, and leaves the name and the last seen
    // time alone.
    const AppUser noBattery = user.copyWith(true, {.clearBattery = true});
    EXPECT_FALSE(noBattery.batteryPercent);
    EXPECT_FALSE(noBattery.batteryCharging);
    EXPECT_EQ(noBattery.displayName, "Anna");
    EXPECT_EQ(noBattery.lastSeenAt, kMay1);
}

}  // namespace
