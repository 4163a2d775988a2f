// Message.fromJson against one table of edits to a valid message: each case
// changes or drops one key and says whether the message still parses (and
// what it then holds) or which key path the error names.

#include "models/message.h"
#include "record_fixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Check = std::function<void(const Message&)>;

// The key is a dotted path such as "media.size", and the value is raw JSON text, so a row can tell
// 1024 from 1024.0. The path in failsAt may go deeper than the key: setting contact.phones to
// [361] fails at contact.phones[0].
struct Case {
    const char* name;
    const char* base;  // "full" or "min"
    const char* key;
    std::optional<QByteArray> value;  // nullopt removes the key
    const char* failsAt;              // nullptr: parses
    Check check;
};

// Any base other than "full" selects the minimal message. Rows about required keys use the minimal
// one, and rows that edit nested parts need the full one.
const QByteArray& baseOf(const Case& c) {
    return QByteArrayView(c.base) == "full" ? fixtures::kFullMessage : fixtures::kMinimalMessage;
}

// Dropping a key and setting it to null are separate cases: a row with "null" writes that literal
// into the text.
const std::optional<QByteArray> kRemove = std::nullopt;

// Rows with a null failsAt must parse and then pass their check; the others must fail at exactly
// the named path. A new row needs a name of its own, since the names become test names.
std::vector<Case> cases() {
    // A wrong type is usually an error, but some keys are lenient. A malformed createdAt or
    // receipt time fails, while a malformed editedAt or location.expiresAt only leaves the field
    // empty; a number in either still fails. isLive is true only for the literal true and
    // otherwise false, whereas forwarded refuses "true" and 1. A location, contact, sticker or
    // emoji without its deciding key is dropped whole, but once "lat" is there, a missing "lng" is
    // an error.
    return {
        // Required texts.
        {"IdMissing", "min", "id", kRemove, "id", {}},
        {"IdNull", "min", "id", "null", "id", {}},
        {"IdNumber", "min", "id", "7", "id", {}},
        {"ConversationIdMissing", "min", "conversationId", kRemove, "conversationId", {}},
        {"SenderIdNumber", "min", "senderId", "1", "senderId", {}},
        {"TypeMissing", "min", "type", kRemove, "type", {}},
        // Creation time is strict.
        {"CreatedAtMissing", "min", "createdAt", kRemove, "createdAt", {}},
        {"CreatedAtMalformed", "min", "createdAt", R"("2024-13-01T00:00:00Z")", "createdAt", {}},
        {"CreatedAtNotText", "min", "createdAt", "1714550400000", "createdAt", {}},
        {"CreatedAtWithOffset", "min", "createdAt", R"("2024-05-01T11:00:00+02:00")", nullptr,
         [](const Message& m) {
             // 11:00 at an offset of +02:00 is 09:00 UTC. QDateTime compares instants, so the
             // check does not depend on how the offset is stored.
             EXPECT_EQ(m.createdAt, QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC));
         }},
        // Optional text.
        {"TextNull", "full", "text", "null", nullptr,
         [](const Message& m) { EXPECT_FALSE(m.text); }},
        {"TextNumber", "full", "text", "5", "text", {}},
        {"CiphertextBool", "full", "ciphertext", "true", "ciphertext", {}},
        // Media: parsed whenever present.
        {"MediaNull", "full", "media", "null", nullptr,
         [](const Message& m) { EXPECT_FALSE(m.media); }},
        {"MediaNotObject", "full", "media", R"("x")", "media", {}},
        {"MediaWithoutUrl", "full", "media.url", kRemove, "media.url", {}},
        {"MediaSizeFraction", "full", "media.size", "1024.0", "media.size", {}},
        {"MediaSizeExponent", "full", "media.size", "1e3", "media.size", {}},
        {"MediaSizeText", "full", "media.size", R"("1024")", "media.size", {}},
        {"MediaDurationFraction", "full", "media.durationMs", "1.5", "media.durationMs", {}},
        {"MediaWidthNull", "full", "media.width", "null", nullptr,
         [](const Message& m) { EXPECT_FALSE(m.media->width); }},
        {"MediaSizeLarge", "full", "media.size", "5000000000", nullptr,
         [](const Message& m) { EXPECT_EQ(m.media->size, 5000000000LL); }},
        // Location: only with "lat".
        {"LocationWithoutLat", "full", "location", R"({"label":"Home","lng":1})", nullptr,
         [](const Message& m) { EXPECT_FALSE(m.location); }},
        {"LocationLatNull", "full", "location.lat", "null", nullptr,
         [](const Message& m) { EXPECT_FALSE(m.location); }},
        {"LocationWithoutLng", "full", "location.lng", kRemove, "location.lng", {}},
        {"LocationLatText", "full", "location.lat", R"("47.5")", "location.lat", {}},
        {"LocationNotObject", "full", "location", R"("here")", "location", {}},
        {"LocationIsLiveText", "full", "location.isLive", R"("true")", nullptr,
         [](const Message& m) { EXPECT_FALSE(m.location->isLive); }},
        {"LocationIsLiveNumber", "full", "location.isLive", "1", nullptr,
         [](const Message& m) { EXPECT_FALSE(m.location->isLive); }},
        {"LocationExpiryMalformed", "full", "location.expiresAt", R"("soon")", nullptr,
         [](const Message& m) { EXPECT_FALSE(m.location->expiresAt); }},
        {"LocationExpiryNotText", "full", "location.expiresAt", "5", "location.expiresAt", {}},
        {"LocationAccuracyText", "full", "location.accuracy", R"("5")", "location.accuracy", {}},
        // Contact: only with "name".
        {"ContactWithoutName", "full", "contact.name", kRemove, nullptr,
         [](const Message& m) { EXPECT_FALSE(m.contact); }},
        {"ContactPhoneNumber", "full", "contact.phones", "[361]", "contact.phones[0]", {}},
        {"ContactPhonesText", "full", "contact.phones", R"("+36 1")", "contact.phones", {}},
        {"ContactEmailsNull", "full", "contact.emails", "null", nullptr,
         [](const Message& m) { EXPECT_TRUE(m.contact->emails.isEmpty()); }},
        // Sticker: only with "file"; size any number.
        {"StickerWithoutFile", "full", "sticker.file", kRemove, nullptr,
         [](const Message& m) { EXPECT_FALSE(m.sticker); }},
        {"StickerSizeInteger", "full", "sticker.size", "1024", nullptr,
         [](const Message& m) { EXPECT_EQ(m.sticker->size, 1024.0); }},
        {"StickerSizeFraction", "full", "sticker.size", "1024.5", nullptr,
         [](const Message& m) { EXPECT_EQ(m.sticker->size, 1024.5); }},
        {"StickerSizeText", "full", "sticker.size", R"("150")", "sticker.size", {}},
        {"StickerUrlFallback", "full", "sticker.url", kRemove, nullptr,
         [](const Message& m) { EXPECT_EQ(m.sticker->url, "/api/stickers/file/cat.webp"); }},
        {"StickerUrlGiven", "full", "sticker.url", R"("/s/x")", nullptr,
         [](const Message& m) { EXPECT_EQ(m.sticker->url, "/s/x"); }},
        // Animated emoji: only with "id".
        {"EmojiWithoutId", "full", "emoji.id", kRemove, nullptr,
         [](const Message& m) { EXPECT_FALSE(m.emoji); }},
        {"EmojiLabelNumber", "full", "emoji.label", "3", "emoji.label", {}},
        // Reply.
        {"ReplyWithoutMessageId", "full", "replyTo.messageId", kRemove, "replyTo.messageId", {}},
        {"ReplyDefaults", "full", "replyTo", R"({"messageId":"m0"})", nullptr,
         [](const Message& m) {
             // The edited reply holds nothing but messageId. Preview and type then fall back to
             // fixed texts, while senderId stays empty, so callers can tell an unknown sender from
             // a known one.
             EXPECT_EQ(m.replyTo->preview, "");
             EXPECT_EQ(m.replyTo->type, "text");
             EXPECT_FALSE(m.replyTo->senderId);
         }},
        // Flags take only the literals.
        {"ForwardedText", "full", "forwarded", R"("true")", "forwarded", {}},
        {"ForwardedNumber", "full", "forwarded", "1", "forwarded", {}},
        {"DeletedZero", "full", "deleted", "0", "deleted", {}},
        {"EncryptedNull", "full", "encrypted", "null", nullptr,
         [](const Message& m) { EXPECT_FALSE(m.encrypted); }},
        // Lists.
        {"MentionsNotList", "full", "mentions", R"("u2")", "mentions", {}},
        {"MentionsNullElement", "full", "mentions", "[null]", "mentions[0]", {}},
        {"MentionsNull", "full", "mentions", "null", nullptr,
         [](const Message& m) { EXPECT_TRUE(m.mentions.isEmpty()); }},
        {"DeliveredWithoutAt",
         "full",
         "deliveredTo",
         R"([{"userId":"u2"}])",
         "deliveredTo[0].at",
         {}},
        {"ReadAtMalformed",
         "full",
         "readBy",
         R"([{"userId":"u2","at":"later"}])",
         "readBy[0].at",
         {}},
        {"DeliveredNotList", "full", "deliveredTo", R"({"userId":"u2"})", "deliveredTo", {}},
        {"ReactionAtNumber",
         "full",
         "reactions",
         R"([{"userId":"u2","emoji":"x","at":5}])",
         "reactions[0].at",
         {}},
        {"ReactionWithoutAt", "full", "reactions", R"([{"userId":"u2","emoji":"x"}])", nullptr,
         [](const Message& m) {
             // The size is asserted first because indexing an empty list would be out of range. A
             // reaction may lack its time, unlike a receipt, where the same gap fails at
             // deliveredTo[0].at; a time of the wrong type fails for both.
             ASSERT_EQ(m.reactions.size(), 1);
             EXPECT_EQ(m.reactions[0].emoji, "x");
         }},
        {"ReactionWithoutEmoji",
         "full",
         "reactions",
         R"([{"userId":"u2"}])",
         "reactions[0].emoji",
         {}},
        {"ReactionsElementNotObject", "full", "reactions", R"(["x"])", "reactions[0]", {}},
        {"SecondReactionBad",
         "full",
         "reactions",
         R"([{"userId":"u2","emoji":"x"},{"userId":3,"emoji":"y"}])",
         "reactions[1].userId",
         {}},
        {"ImdbTitleNumber",
         "full",
         "imdbPreviews",
         R"([{"title":5}])",
         "imdbPreviews[0].title",
         {}},
        {"LinkKindNull", "full", "linkPreviews", R"([{"kind":null}])", nullptr,
         [](const Message& m) {
             // An explicit null takes the default here, and so does the url, which is missing
             // altogether.
             EXPECT_EQ(m.linkPreviews[0].kind, "link");
             EXPECT_EQ(m.linkPreviews[0].url, "");
         }},
        {"YoutubeCountsAnyValue", "full", "youtubePreviews",
         R"([{"viewCount":12.50,"likeCount":true}])", nullptr,
         [](const Message& m) {
             // The counts are texts made from any JSON value. 12.50 is read as a fraction and
             // written in its shortest form, so the trailing zero is lost.
             EXPECT_EQ(m.youtubePreviews[0].viewCount, "12.5");
             EXPECT_EQ(m.youtubePreviews[0].likeCount, "true");
         }},
        // Lenient edit time.
        {"EditedAtMalformed", "full", "editedAt", R"("yesterday")", nullptr,
         [](const Message& m) { EXPECT_FALSE(m.editedAt); }},
        {"EditedAtNotText", "full", "editedAt", "5", "editedAt", {}},
        // Translations: any value becomes text.
        {"TranslationNumber", "full", "translations", R"({"de":5,"fr":2.50,"it":null})", nullptr,
         [](const Message& m) {
             // Fractions are shortened as above, from 2.50 to "2.5". A null is not skipped but
             // becomes the four-letter text "null", so the language key stays in the map.
             EXPECT_EQ(m.translations.value("de"), "5");
             EXPECT_EQ(m.translations.value("fr"), "2.5");
             EXPECT_EQ(m.translations.value("it"), "null");
         }},
        {"TranslationsNotObject", "full", "translations", R"(["hu"])", "translations", {}},
        // Envelope header.
        {"HeaderNull", "full", "e2eHeader", "null", nullptr,
         [](const Message& m) { EXPECT_FALSE(m.e2eHeader); }},
        {"HeaderNotObject", "full", "e2eHeader", R"("x")", "e2eHeader", {}},
    };
}

class MessageParseRules : public ::testing::TestWithParam<Case> {};

// Runs one row: it edits the base message, parses the result and follows one of two branches,
// depending on whether the row names a failing path.
TEST_P(MessageParseRules, ParsesOrNamesTheKey) {
    const Case& c = GetParam();
    const QByteArray json = fixtures::edited(baseOf(c), QString::fromLatin1(c.key), c.value);
    if (c.failsAt) {
        try {
            // Only RecordParseError is caught, so a JsonTextError from a badly edited text would
            // fail the test instead of passing as the expected refusal.
            Message::fromJsonText(json);
            FAIL() << "parsed, expected a failure at " << c.failsAt;
        } catch (const RecordParseError& e) {
            // The whole path is compared, so naming just the outer key, such as "media" for
            // "media.size", is not enough.
            EXPECT_EQ(e.path(), QString::fromLatin1(c.failsAt)) << e.what();
        }
    } else {
        // Declared outside the macro, because the check after it needs the parsed message.
        Message m;
        ASSERT_NO_THROW(m = Message::fromJsonText(json)) << json.constData();
        // Calling an empty std::function throws, so a row may leave its check out and only demand
        // that the text parses.
        if (c.check) c.check(m);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MessageParseRules, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MessageParse, FullMessageKeepsEveryField) {
    const Message m = Message::fromJsonText(fixtures::kFullMessage);
    EXPECT_EQ(m.id, "m1");
    EXPECT_EQ(m.conversationId, "c1");
    EXPECT_EQ(m.senderId, "u1");
    EXPECT_EQ(m.type, "image");
    EXPECT_EQ(m.text, "caption");
    // ASSERT stops the test before the optional part is read, which would be undefined when it is
    // empty. The same guard stands before each of the other optional parts.
    ASSERT_TRUE(m.media);
    EXPECT_EQ(m.media->size, 1024);
    EXPECT_EQ(m.media->height, 480);
    ASSERT_TRUE(m.location);
    EXPECT_EQ(m.location->lng, 19.0);
    EXPECT_TRUE(m.location->isLive);
    // capturedAt is kept as the text it came in, unlike expiresAt, which has to be a valid time to
    // be kept.
    EXPECT_EQ(m.location->capturedAt, "whenever");
    ASSERT_TRUE(m.contact);
    EXPECT_EQ(m.contact->emails, QStringList{"a@example.org"});
    ASSERT_TRUE(m.sticker);
    // The sticker size is a floating-point number and takes integers and fractions, while
    // media.size takes integers only.
    EXPECT_EQ(m.sticker->size, 150.0);
    EXPECT_EQ(m.sticker->url, "/api/stickers/file/cat.webp");
    ASSERT_TRUE(m.emoji);
    EXPECT_EQ(m.emoji->id, "smile");
    ASSERT_TRUE(m.replyTo);
    EXPECT_EQ(m.replyTo->senderId, "u2");
    // value(0) gives a default record when the list is empty, so a lost preview shows up as a
    // failed comparison and not as a crash.
    EXPECT_EQ(m.imdbPreviews.value(0).year, "1999");
    EXPECT_EQ(m.imdbPreviews.value(0).poster, "/p.jpg");
    EXPECT_EQ(m.youtubePreviews.value(0).viewCount, "1234");
    EXPECT_EQ(m.youtubePreviews.value(0).likeCount, "12");
    EXPECT_EQ(m.linkPreviews.value(0).kind, "link");
    EXPECT_TRUE(m.forwarded);
    EXPECT_EQ(m.mentions, (QStringList{"u2", "u3"}));
    EXPECT_EQ(m.editedAt, QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
    // The half second has to survive: the expected time is 09:00:02.500.
    EXPECT_EQ(m.readBy.value(0).at, QDateTime(QDate(2024, 5, 1), QTime(9, 0, 2, 500), Qt::UTC));
    EXPECT_EQ(m.reactions.value(0).emoji, QString::fromUtf8("\u2764\ufe0f"));
    EXPECT_EQ(m.transcript, "spoken");
    EXPECT_EQ(m.translations.value("hu"), "felirat");
    EXPECT_TRUE(m.encrypted);
    EXPECT_EQ(m.ciphertext, "abc");
    ASSERT_TRUE(m.e2eHeader);
    // The header is kept as a JSON object with its values in their own types, here a string and an
    // integer, instead of being turned into fields.
    EXPECT_EQ(m.e2eHeader->value("nonce").toString(), "xyz");
    EXPECT_EQ(m.e2eHeader->value("v").toInteger(), 1);
    // The two local flags start out false after a parse.
    EXPECT_FALSE(m.pending);
    EXPECT_FALSE(m.failed);
}

TEST(MessageParse, MinimalMessageHasTheDefaults) {
    const Message m = Message::fromJsonText(fixtures::kMinimalMessage);
    // Direct construction names only the required fields; the rest take the
    // same defaults a parse gives.
    const Message expected{.id = "m1",
                           .conversationId = "c1",
                           .senderId = "u1",
                           .type = "text",
                           .createdAt = QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC)};
    EXPECT_EQ(m, expected);
}

TEST(MessageParse, QJsonObjectEntryGivesTheSameRecord) {
    const QJsonObject obj = QJsonDocument::fromJson(fixtures::kFullMessage).object();
    // Both entries must lead to equal records, although one text went through Qt's parser and the
    // other through JsonNode.
    EXPECT_EQ(Message::fromJson(obj), Message::fromJsonText(fixtures::kFullMessage));
    // Qt cannot tell 1024.0 from 1024, so a QJsonObject of such a message can
    // only be refused when the value really has a fraction.
    QJsonObject bad = obj;
    // toObject() returns a copy, so the changed media has to be stored back into the outer object
    // for the edit to count.
    QJsonObject media = bad["media"].toObject();
    media["size"] = 1024.5;
    bad["media"] = media;
    EXPECT_THROW(Message::fromJson(bad), RecordParseError);
}

TEST(MessageParse, NotJsonOrNotAnObjectIsRefused) {
    EXPECT_THROW(Message::fromJsonText("{\"id\":"), JsonTextError);
    // This is valid JSON, yet a message needs an object at the root. The text entry reports that
    // as JsonTextError, whereas fromJson below reports a wrong root as RecordParseError.
    EXPECT_THROW(Message::fromJsonText("[1,2]"), JsonTextError);
    EXPECT_THROW(Message::fromJsonText(""), JsonTextError);
    try {
        Message::fromJson(JsonNode::string("x"));
        FAIL();
    } catch (const RecordParseError& e) {
        // The path is empty because the root itself is wrong and there is no key to name.
        EXPECT_TRUE(e.path().isEmpty());
    }
}

TEST(MessageParse, ErrorTextNamesThePathButNotTheValue) {
    // A text in place of the integer makes the parse fail at media.size, and its wording is
    // distinctive enough to search for in the error.
    const QByteArray json =
        fixtures::edited(fixtures::kFullMessage, "media.size", QByteArray(R"("secret-body")"));
    try {
        Message::fromJsonText(json);
        FAIL();
    } catch (const RecordParseError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("media.size"), std::string::npos);
        // The offending value must not appear, so writing the error to a log does not repeat the
        // contents of a message. Keep this in mind when extending the error text.
        EXPECT_EQ(text.find("secret-body"), std::string::npos);
    }
}

}  // namespace
