/*
 * Parses the smaller records nested in a chat message and writes some of them back to JSON. The
 * QJsonObject overloads convert to a JsonNode and share the one real parser of their type. User
 * ids and reaction emoji pass through recurringText, which lets equal strings share storage across
 * messages. TranslationMap is a small ordered list searched from the front, because the order of
 * its entries carries meaning.
 */
#include "models/message_parts.h"

#include "models/record_reader.h"

#include <array>

namespace {
// Missing values become an explicit null here, for records that write all their keys.
JsonNode optionalText(const std::optional<QString>& v) {
    return v ? JsonNode::string(*v) : JsonNode::null();
}
JsonNode optionalInteger(const std::optional<qint64>& v) {
    return v ? JsonNode::integer(*v) : JsonNode::null();
}
JsonNode textArray(const QStringList& list) {
    JsonNode::Array items;
    items.reserve(list.size());
    for (const QString& s : list) items.append(JsonNode::string(s));
    return JsonNode::array(std::move(items));
}
}  // namespace

QString recurringText(QString value) {
    // Ids and emoji are short; a long text is not worth holding on to.
    constexpr qsizetype kLongest = 64;
    if (value.size() > kLongest) return value;
    // Each thread has its own 16 slots, so no lock is needed. QString shares its data between
    // copies, so returning a stored string lets the newly parsed duplicate be freed.
    thread_local std::array<QString, 16> recent;
    thread_local size_t next = 0;
    for (const QString& seen : recent)
        if (seen.size() == value.size() && seen == value) return seen;
    // Slots are overwritten in turn: the 17th new value replaces the first. A hit does not renew a
    // slot, so even a frequent value is dropped eventually and stored again when next seen.
    recent[next++ % recent.size()] = value;
    return value;
}

MediaInfo MediaInfo::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    // Only the url is required; the other fields may be absent.
    return MediaInfo{
        .url = r.text(u"url"),
        .thumbUrl = r.optText(u"thumbUrl"),
        .mimeType = r.optText(u"mimeType"),
        .size = r.optInteger(u"size"),
        .name = r.optText(u"name"),
        .durationMs = r.optInteger(u"durationMs"),
        .width = r.optInteger(u"width"),
        .height = r.optInteger(u"height"),
    };
}

MediaInfo MediaInfo::fromJson(const QJsonObject& json) {
    return fromJson(JsonNode::fromQJson(json));
}

JsonNode MediaInfo::toJsonNode() const {
    return JsonNode::object({
        {QStringLiteral("url"), JsonNode::string(url)},
        {QStringLiteral("thumbUrl"), optionalText(thumbUrl)},
        {QStringLiteral("mimeType"), optionalText(mimeType)},
        {QStringLiteral("size"), optionalInteger(size)},
        {QStringLiteral("name"), optionalText(name)},
        {QStringLiteral("durationMs"), optionalInteger(durationMs)},
        {QStringLiteral("width"), optionalInteger(width)},
        {QStringLiteral("height"), optionalInteger(height)},
    });
}

LocationInfo LocationInfo::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    // Fetched raw so that it can be read leniently: only a JSON true counts as live, while a text
    // "true" or the number 1 means not live instead of failing the record.
    const JsonNode* live = r.value(u"isLive");
    return LocationInfo{
        .lat = r.number(u"lat"),
        .lng = r.number(u"lng"),
        .label = r.optText(u"label"),
        .accuracy = r.optNumber(u"accuracy"),
        .altitude = r.optNumber(u"altitude"),
        .speed = r.optNumber(u"speed"),
        .heading = r.optNumber(u"heading"),
        .capturedAt = r.optText(u"capturedAt"),
        .isLive = live && live->isBool() && live->toBool(),
        .sessionId = r.optText(u"sessionId"),
        .expiresAt = r.optTime(u"expiresAt"),
        .endedAt = r.optTime(u"endedAt"),
        .updatedAt = r.optTime(u"updatedAt"),
    };
}

LocationInfo LocationInfo::fromJson(const QJsonObject& json) {
    return fromJson(JsonNode::fromQJson(json));
}

JsonNode LocationInfo::toJsonNode() const {
    JsonNode::Object m{
        {QStringLiteral("lat"), JsonNode::fraction(lat)},
        {QStringLiteral("lng"), JsonNode::fraction(lng)},
    };
    // These helpers append to m by reference and skip empty values. They must all have run before
    // m is moved into the result.
    auto addText = [&m](const char* key, const std::optional<QString>& v) {
        if (v) m.append({QString::fromLatin1(key), JsonNode::string(*v)});
    };
    auto addNumber = [&m](const char* key, const std::optional<double>& v) {
        if (v) m.append({QString::fromLatin1(key), JsonNode::fraction(*v)});
    };
    auto addTime = [&m](const char* key, const std::optional<QDateTime>& v) {
        if (v) m.append({QString::fromLatin1(key), JsonNode::string(isoDateTimeText(*v))});
    };
    addText("label", label);
    addNumber("accuracy", accuracy);
    addNumber("altitude", altitude);
    addNumber("speed", speed);
    addNumber("heading", heading);
    // Written only when true, since a missing key reads back as false.
    if (isLive) m.append({QStringLiteral("isLive"), JsonNode::boolean(true)});
    addText("sessionId", sessionId);
    addTime("expiresAt", expiresAt);
    addTime("endedAt", endedAt);
    addTime("updatedAt", updatedAt);
    addText("capturedAt", capturedAt);
    return JsonNode::object(std::move(m));
}

bool LocationInfo::isLiveActive(const QDateTime& now) const {
    // An end time stops the share as soon as it is set, whatever its value compared with `now`. A
    // share without an expiry runs until it is ended.
    if (!isLive || endedAt) return false;
    return !expiresAt || now <= *expiresAt;
}

ContactInfo ContactInfo::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    // A missing name becomes an empty one here, but inside a message a contact without a name is
    // dropped before this parser is reached.
    return ContactInfo{
        .name = r.textOr(u"name", QString()),
        .phones = r.textList(u"phones"),
        .emails = r.textList(u"emails"),
    };
}

ContactInfo ContactInfo::fromJson(const QJsonObject& json) {
    return fromJson(JsonNode::fromQJson(json));
}

JsonNode ContactInfo::toJsonNode() const {
    // All three keys are written even when empty; a contact without phones gets an empty array,
    // not null.
    return JsonNode::object({
        {QStringLiteral("name"), JsonNode::string(name)},
        {QStringLiteral("phones"), textArray(phones)},
        {QStringLiteral("emails"), textArray(emails)},
    });
}

ReplyRef ReplyRef::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    // Only the quoted message's id is required; a missing type is taken as "text" and a missing
    // preview as empty.
    return ReplyRef{
        .messageId = r.text(u"messageId"),
        .senderId = r.optText(u"senderId"),
        .preview = r.textOr(u"preview", QString()),
        .type = r.textOr(u"type", QStringLiteral("text")),
        .thumbUrl = r.optText(u"thumbUrl"),
    };
}

ReplyRef ReplyRef::fromJson(const QJsonObject& json) {
    return fromJson(JsonNode::fromQJson(json));
}

Reaction Reaction::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    Reaction reaction{.userId = recurringText(r.text(u"userId")),
                      .emoji = recurringText(r.text(u"emoji"))};
    r.optText(u"at");  // checked, not kept
    return reaction;
}

Reaction Reaction::fromJson(const QJsonObject& json) {
    return fromJson(JsonNode::fromQJson(json));
}

Receipt Receipt::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    // Unlike a reaction's time, this one is required and parsed, so a receipt without it fails.
    return Receipt{.userId = recurringText(r.text(u"userId")), .at = r.time(u"at")};
}

Receipt Receipt::fromJson(const QJsonObject& json) {
    return fromJson(JsonNode::fromQJson(json));
}

TranslationMap::TranslationMap(std::initializer_list<std::pair<QString, QString>> entries) {
    // Going through insert keeps locales unique: de "A", fr "B", de "C" ends as de "C", fr "B",
    // and last() returns "B".
    for (const auto& [locale, text] : entries) insert(locale, text);
}

void TranslationMap::insert(const QString& locale, const QString& text) {
    for (auto& entry : m_entries) {
        // Replaced in place, so refreshing an older translation does not make it the last one.
        if (entry.first == locale) {
            entry.second = text;
            return;
        }
    }
    m_entries.append({locale, text});
}

QString TranslationMap::value(const QString& locale) const {
    for (const auto& entry : m_entries)
        if (entry.first == locale) return entry.second;
    // An unknown locale gives the same empty result as a stored empty text; use entries() to tell
    // them apart.
    return {};
}
