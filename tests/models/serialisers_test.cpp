// The few serialisers: exact text (key order, fractions, omitted keys) and
// round trips through the parsers.

#include "models/json/json_text.h"
#include "models/message_parts.h"
#include "models/previews.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Three of the eight fields are set, so the other five have to show up as explicit nulls.
// LocationInfo and StickerRef below drop unset keys instead, so the two styles must not be merged.
TEST(MediaInfoJson, WritesAllEightKeysInOrderWithNulls) {
    const MediaInfo media{.url = "/m/1", .size = 1024, .width = 640};
    EXPECT_EQ(toJsonText(media.toJsonNode()),
              R"({"url":"/m/1","thumbUrl":null,"mimeType":null,"size":1024,"name":null,)"
              R"("durationMs":null,"width":640,"height":null})");
    // QJsonObject does not keep insertion order, so key order can only be checked on the text;
    // here the count and a value are checked.
    const QJsonObject obj = media.toJson();
    EXPECT_EQ(obj.size(), 8);
    // A missing key would give Undefined, for which isNull() is false, so this also proves that
    // the key is present.
    EXPECT_TRUE(obj.value("height").isNull());
}

TEST(MediaInfoJson, RoundTrips) {
    // The size is above 4294967295, so any narrowing to 32 bits on the way would show, and the
    // quotes in the name need escaping in the text.
    const MediaInfo media{.url = "/m/1",
                          .thumbUrl = "/t/1",
                          .mimeType = "video/mp4",
                          .size = 5000000000LL,
                          .name = "clip \"1\".mp4",
                          .durationMs = 61000,
                          .width = 1920,
                          .height = 1080};
    EXPECT_EQ(MediaInfo::fromJson(parseJsonText(toJsonText(media.toJsonNode()))), media);
    EXPECT_EQ(MediaInfo::fromJson(media.toJson()), media);
}

// The whole number 47 must come out as 47.0, because the node text tells integers and fractions
// apart.
TEST(LocationInfoJson, MinimalWritesLatAndLngAsFractions) {
    const LocationInfo loc{.lat = 47, .lng = 19.25};
    EXPECT_EQ(toJsonText(loc.toJsonNode()), R"({"lat":47.0,"lng":19.25})");
}

TEST(LocationInfoJson, FullWritesSetFieldsInOrderWithUtcTimes) {
    const QDateTime expires(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC);
    // 11:00 at an offset of 7200 seconds is 09:00 UTC, which is the time expected in the text.
    const QDateTime updated = QDateTime(QDate(2024, 5, 1), QTime(11, 0), QTimeZone(7200));
    const LocationInfo loc{.lat = 47.5,
                           .lng = 19,
                           .label = "Home",
                           .accuracy = 5,
                           .heading = 270.5,
                           .capturedAt = "2024-05-01 10:00",
                           .isLive = true,
                           .sessionId = "s1",
                           .expiresAt = expires,
                           .updatedAt = updated};
    // The capturedAt text is copied as it stands, with no conversion to UTC, and is written last
    // although it is set earlier.
    EXPECT_EQ(toJsonText(loc.toJsonNode()),
              R"({"lat":47.5,"lng":19.0,"label":"Home","accuracy":5.0,"heading":270.5,)"
              R"("isLive":true,"sessionId":"s1","expiresAt":"2030-01-01T00:00:00.000Z",)"
              R"("updatedAt":"2024-05-01T09:00:00.000Z","capturedAt":"2024-05-01 10:00"})");
    // QDateTime compares instants, so 09:00 UTC read back equals the original 11:00 at two hours
    // ahead.
    EXPECT_EQ(LocationInfo::fromJson(parseJsonText(toJsonText(loc.toJsonNode()))), loc);
}

TEST(LocationInfoJson, NotLiveWritesNoIsLiveKey) {
    // A string "true" is not the literal, so the share is not live and the
    // key disappears on the way out.
    const LocationInfo loc =
        LocationInfo::fromJson(parseJsonText(R"({"lat":1,"lng":2,"isLive":"true"})"));
    EXPECT_FALSE(loc.isLive);
    EXPECT_FALSE(loc.toJson().contains("isLive"));
}

TEST(ContactInfoJson, AlwaysWritesAllThreeKeys) {
    const ContactInfo empty{};
    // Unset lists become empty arrays and the unset name an empty string, not null.
    EXPECT_EQ(toJsonText(empty.toJsonNode()), R"({"name":"","phones":[],"emails":[]})");
    const ContactInfo full{.name = "Anna", .phones = {"+36 1", "+36 2"}, .emails = {"a@b"}};
    EXPECT_EQ(ContactInfo::fromJson(full.toJson()), full);
}

TEST(StickerRefJson, NeverWritesUrlOrLabel) {
    const StickerRef sticker = StickerRef::fromJson(
        parseJsonText(R"({"packId":"p","file":"cat.webp","url":"/x","size":150,"label":"Cat"})"));
    // The size arrives as 150 and leaves as 150.0, since it is held as a fraction.
    EXPECT_EQ(toJsonText(sticker.toJsonNode()), R"({"packId":"p","file":"cat.webp","size":150.0})");
    const StickerRef unsized{.packId = "p", .file = "f"};
    EXPECT_EQ(toJsonText(unsized.toJsonNode()), R"({"packId":"p","file":"f"})");
}

TEST(StickerRefJson, RoundTripRestoresTheFallbackUrl) {
    const StickerRef sticker = StickerRef::fromJson(parseJsonText(R"({"file":"cat.webp"})"));
    EXPECT_EQ(sticker.url, "/api/stickers/file/cat.webp");
    const StickerRef back = StickerRef::fromJson(sticker.toJson());
    // The URL is not written, so the copies are equal only because the parser builds the same
    // fallback from the file name again.
    EXPECT_EQ(back, sticker);
}

TEST(StickerRefJson, CopyWithChangesOnlyTheSize) {
    const StickerRef sticker{.packId = "p", .file = "f", .url = "/u", .size = 150, .label = "L"};
    const StickerRef bigger = sticker.copyWith(300);
    EXPECT_EQ(bigger.size, 300.0);
    // Setting the size back and comparing whole records shows that the other fields survived both
    // copies.
    EXPECT_EQ(bigger.copyWith(150), sticker);
}

TEST(AnimatedEmojiRefJson, WritesLabelOnlyWhenSet) {
    EXPECT_EQ(toJsonText(AnimatedEmojiRef{.packId = "p", .id = "smile"}.toJsonNode()),
              R"({"packId":"p","id":"smile"})");
    const AnimatedEmojiRef labelled{.packId = "p", .id = "smile", .label = "Smile"};
    EXPECT_EQ(toJsonText(labelled.toJsonNode()), R"({"packId":"p","id":"smile","label":"Smile"})");
    EXPECT_EQ(AnimatedEmojiRef::fromJson(labelled.toJson()), labelled);
}

}  // namespace
