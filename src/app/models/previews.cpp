/*
 * Turns JSON objects into preview, sticker and animated emoji records, and writes the last two
 * back to JSON. Each JsonNode parser wraps its input in a RecordReader, which throws if the input
 * is not an object, then picks out fields by key. The QJsonObject overloads convert and delegate,
 * so both inputs follow the same rules. Missing or null keys give empty text, a default or no
 * value, so even an empty object yields a record, while text of the wrong type throws
 * RecordParseError.
 */
#include "models/previews.h"

#include "models/record_reader.h"

namespace {
// Skips the string check that optText() makes, so a count sent as the number 1200 does not fail
// the record. Only an absent or null key gives none.
std::optional<QString> anyAsText(const RecordReader& r, QStringView key) {
    const JsonNode* v = r.value(key);
    if (!v) return std::nullopt;
    return jsonTextForm(*v);
}
}  // namespace

LinkPreview LinkPreview::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    return LinkPreview{
        .url = r.textOr(u"url", QString()),
        .kind = r.textOr(u"kind", QStringLiteral("link")),
        .title = r.textOr(u"title", QString()),
        .description = r.optText(u"description"),
        .imageUrl = r.optText(u"imageUrl"),
        .siteName = r.optText(u"siteName"),
        .author = r.optText(u"author"),
    };
}

LinkPreview LinkPreview::fromJson(const QJsonObject& json) {
    return fromJson(JsonNode::fromQJson(json));
}

YoutubePreview YoutubePreview::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    return YoutubePreview{
        .videoId = r.textOr(u"videoId", QString()),
        .title = r.textOr(u"title", QString()),
        .thumbnail = r.optText(u"thumbnail"),
        .viewCount = anyAsText(r, u"viewCount"),
        .likeCount = anyAsText(r, u"likeCount"),
    };
}

YoutubePreview YoutubePreview::fromJson(const QJsonObject& json) {
    return fromJson(JsonNode::fromQJson(json));
}

ImdbPreview ImdbPreview::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    return ImdbPreview{
        .imdbId = r.textOr(u"imdbId", QString()),
        .title = r.textOr(u"title", QString()),
        .year = r.textOr(u"year", QString()),
        .released = r.textOr(u"released", QString()),
        .runtime = r.textOr(u"runtime", QString()),
        .genre = r.textOr(u"genre", QString()),
        .actors = r.textOr(u"actors", QString()),
        .plot = r.textOr(u"plot", QString()),
        .country = r.textOr(u"country", QString()),
        .poster = r.optText(u"poster"),
        .imdbRating = r.optText(u"imdbRating"),
    };
}

ImdbPreview ImdbPreview::fromJson(const QJsonObject& json) {
    return fromJson(JsonNode::fromQJson(json));
}

StickerRef StickerRef::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    StickerRef s{
        .packId = r.textOr(u"packId", QString()),
        .file = r.textOr(u"file", QString()),
        .url = QString(),
        .size = std::nullopt,
        .label = std::nullopt,
    };
    // Set after the braces because the fallback needs the parsed file name: file "cat.webp"
    // without a url gives "/api/stickers/file/cat.webp". An empty url string counts as present and
    // is kept.
    s.url = r.optText(u"url").value_or(QStringLiteral("/api/stickers/file/") + s.file);
    s.size = r.optNumber(u"size");
    s.label = r.optText(u"label");
    return s;
}

StickerRef StickerRef::fromJson(const QJsonObject& json) {
    return fromJson(JsonNode::fromQJson(json));
}

// Reading the result back rebuilds url from file and loses the label, so the copy may compare
// unequal to the original.
JsonNode StickerRef::toJsonNode() const {
    JsonNode::Object m{
        {QStringLiteral("packId"), JsonNode::string(packId)},
        {QStringLiteral("file"), JsonNode::string(file)},
    };
    if (size) m.append({QStringLiteral("size"), JsonNode::fraction(*size)});
    return JsonNode::object(std::move(m));
}

// Can set a size but not clear one, since newSize is a plain double.
StickerRef StickerRef::copyWith(double newSize) const {
    StickerRef copy = *this;
    copy.size = newSize;
    return copy;
}

AnimatedEmojiRef AnimatedEmojiRef::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    return AnimatedEmojiRef{
        .packId = r.textOr(u"packId", QString()),
        .id = r.textOr(u"id", QString()),
        .label = r.optText(u"label"),
    };
}

AnimatedEmojiRef AnimatedEmojiRef::fromJson(const QJsonObject& json) {
    return fromJson(JsonNode::fromQJson(json));
}

JsonNode AnimatedEmojiRef::toJsonNode() const {
    JsonNode::Object m{
        {QStringLiteral("packId"), JsonNode::string(packId)},
        {QStringLiteral("id"), JsonNode::string(id)},
    };
    // A label that is set but empty is still written, which keeps it distinct from no label.
    if (label) m.append({QStringLiteral("label"), JsonNode::string(*label)});
    return JsonNode::object(std::move(m));
}
