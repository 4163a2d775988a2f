/*
 * Parses sticker packs and media bank items, with the JsonNode overloads doing the work. Ids,
 * names, types and times are required here, so a gap throws instead of leaving an empty field.
 */
#include "models/server_items.h"

#include "models/record_reader.h"

namespace {
// A pack's sticker entries are stricter than a message's sticker.
struct PackEntry {
    QString file;
    QString url;
    std::optional<QString> label;

    static PackEntry fromJson(const JsonNode& json) {
        const RecordReader r(json);
        return PackEntry{r.text(u"file"), r.text(u"url"), r.optText(u"label")};
    }
};
}  // namespace

StickerPack StickerPack::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    StickerPack pack{.id = r.text(u"id"), .name = r.text(u"name"), .stickers = {}};
    // An absent list gives a pack without stickers, but one bad entry fails the whole pack, with a
    // path such as "stickers[1].url".
    const QList<PackEntry> entries = r.list<PackEntry>(u"stickers");
    pack.stickers.reserve(entries.size());
    for (const PackEntry& e : entries) {
        // Entries are not read for a pack id, so each sticker takes it from the enclosing pack.
        pack.stickers.append(StickerRef{.packId = pack.id,
                                        .file = e.file,
                                        .url = e.url,
                                        .size = std::nullopt,
                                        .label = e.label});
    }
    return pack;
}

StickerPack StickerPack::fromJson(const QJsonObject& json) {
    return fromJson(JsonNode::fromQJson(json));
}

MediaBankItem MediaBankItem::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    // Runs before the other fields, so an absent, null or non-object payload gives this one
    // message, even if the id is missing too.
    const JsonNode* media = json.find(u"media");
    if (!media || !media->isObject()) {
        throw RecordParseError(QStringLiteral("media"),
                               QStringLiteral("Media bank item missing media payload"));
    }
    return MediaBankItem{
        .id = r.text(u"id"),
        .type = r.text(u"type"),
        .media = r.record<MediaInfo>(u"media"),
        .createdAt = r.time(u"createdAt"),
    };
}

MediaBankItem MediaBankItem::fromJson(const QJsonObject& json) {
    return fromJson(JsonNode::fromQJson(json));
}
