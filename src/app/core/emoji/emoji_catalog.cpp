/*
 * Loads the emoji packs from their manifests on a worker thread and answers lookups about them:
 * the pack of an id, the id of a Unicode glyph, the place of an asset. A load builds a complete
 * CatalogState and swaps it in through one atomic pointer; a lookup takes a shared pointer to the
 * installed catalog and reads from that. Until one is installed, lookups find nothing or use a
 * short built-in id list. The text functions convert between :id: tokens, Unicode glyphs, plain
 * previews and one-character composer placeholders.
 */
#include "core/emoji/emoji_catalog.h"

#include <QCoroFuture>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QtConcurrent>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace {

// Everything the catalog knows once loaded; replaced whole, so a reader sees
// either the old or the new catalog.
struct CatalogState {
    QList<EmojiPack> packs;  // fixed order
    QSet<QString> knownIds;
    QHash<QString, QString> packOfId;   // later pack wins
    QHash<QString, QString> idOfGlyph;  // first registration wins
    QStringList orderedIds;
};

// Message texts are also laid out on worker threads, which read the catalog
// while a load may install a new one.
std::atomic<std::shared_ptr<const CatalogState>>& catalogSlot() {
    static std::atomic<std::shared_ptr<const CatalogState>> state;
    return state;
}

std::shared_ptr<const CatalogState> installedState() {
    // The returned pointer keeps its catalog alive, so a caller can go on reading it after a load
    // or a reset has replaced it.
    return catalogSlot().load();
}

QString& assetRoot() {
    // Empty selects the application's Qt resources; otherwise this is a folder ending in a slash,
    // because asset paths are appended to it directly.
    static QString root;
    return root;
}

const QStringList kSkinTones = {QStringLiteral("1f3fb"), QStringLiteral("1f3fc"),
                                QStringLiteral("1f3fd"), QStringLiteral("1f3fe"),
                                QStringLiteral("1f3ff")};

// Files the id under the glyph as given and again without U+FE0F, the variation selector, so text
// written without it still finds the entry. Keys already present are left alone, which is why the
// order of registration matters.
void registerGlyph(QHash<QString, QString>& index, const std::optional<QString>& glyph,
                   const QString& id) {
    if (!glyph || glyph->isEmpty()) return;
    if (!index.contains(*glyph)) index.insert(*glyph, id);
    QString bare = *glyph;
    bare.remove(QChar(0xFE0F));
    if (!bare.isEmpty() && !index.contains(bare)) index.insert(bare, id);
}

// A toned entry also answers for its toneless base and every tone of it,
// unless an earlier entry claimed them.
void registerUnicodeAliases(QHash<QString, QString>& index, const EmojiEntry& e) {
    registerGlyph(index, codepointStringToUnicode(e.codepoint), e.id);
    const QStringList parts = e.codepoint.split(QLatin1Char('_'));
    int toneAt = -1;
    for (int i = 0; i < parts.size(); ++i) {
        if (kSkinTones.contains(parts[i].toLower())) {
            toneAt = i;
            break;
        }
    }
    if (toneAt < 0) return;
    // For "1f44b_1f3fd" the tone is part 1 and the base is "1f44b"; the base and its five toned
    // forms are then offered to the index for this id.
    const QString base = parts.mid(0, toneAt).join(QLatin1Char('_'));
    // An entry that begins with a tone has no base to answer for.
    if (base.isEmpty()) return;
    registerGlyph(index, codepointStringToUnicode(base), e.id);
    for (const QString& tone : kSkinTones)
        registerGlyph(index, codepointStringToUnicode(base + QLatin1Char('_') + tone), e.id);
}

std::shared_ptr<const CatalogState> buildState(QList<EmojiPack> packs) {
    auto s = std::make_shared<CatalogState>();
    // Pack order, then manifest order, decides three things: the positions in orderedIds that
    // composer placeholders encode, which entry claims a shared glyph, and which pack packOfId
    // ends up with for a repeated id, since insert replaces the earlier value.
    for (const EmojiPack& pack : packs) {
        for (const EmojiEntry& e : pack.emojis) {
            s->knownIds.insert(e.id);
            s->packOfId.insert(e.id, e.packId);
            s->orderedIds.append(e.id);
            registerUnicodeAliases(s->idOfGlyph, e);
        }
    }
    s->packs = std::move(packs);
    return s;
}

std::optional<QString> optionalString(const QJsonObject& o, const QString& key,
                                      const QString& where) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isString())
        throw std::runtime_error(
            QStringLiteral("%1: \"%2\" is not a string").arg(where, key).toStdString());
    return v.toString();
}

QString requiredString(const QJsonObject& o, const QString& key, const QString& where) {
    auto v = optionalString(o, key, where);
    if (!v)
        throw std::runtime_error(
            QStringLiteral("%1: \"%2\" missing").arg(where, key).toStdString());
    return *v;
}

// Blocks on file reads, so it belongs on a worker thread. An unreadable file, invalid JSON or a
// single bad entry throws, which makes the whole load fail.
EmojiPack loadPackBlocking(const QString& folder) {
    const QString path =
        EmojiCatalog::assetFilePath(QStringLiteral("assets/emoji/%1/manifest.json").arg(folder));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Cannot read %1").arg(path).toStdString());
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        throw std::runtime_error(
            QStringLiteral("Invalid manifest %1: %2").arg(path, err.errorString()).toStdString());
    const QJsonObject o = doc.object();
    const QJsonValue emojis = o.value(QStringLiteral("emojis"));
    if (!emojis.isArray())
        throw std::runtime_error(QStringLiteral("%1: \"emojis\" missing").arg(path).toStdString());
    EmojiPack pack;
    pack.packId = optionalString(o, QStringLiteral("packId"), path).value_or(folder);
    pack.name = optionalString(o, QStringLiteral("name"), path).value_or(folder);
    // Entries receive the folder name, not the manifest's packId: asset paths and the index lookup
    // in entryFor both rely on the folder.
    for (const QJsonValue& v : emojis.toArray())
        pack.emojis.append(EmojiEntry::fromJson(folder, v));
    return pack;
}

struct LoadResult {
    QList<EmojiPack> packs;
    QString error;
};

// Carries a failure back as text, which loadAllPacks raises again on the awaiting side. Packs read
// before the failure are dropped, so a partial set is not handed on.
LoadResult loadAllBlocking() {
    LoadResult r;
    try {
        for (const QString& folder : EmojiCatalog::packOrder())
            r.packs.append(loadPackBlocking(folder));
    } catch (const std::exception& e) {
        r.error = QString::fromUtf8(e.what());
        r.packs.clear();
    }
    return r;
}

}  // namespace

QString EmojiEntry::assetPath() const {
    return QStringLiteral("assets/emoji/") + packId + QLatin1Char('/') + file;
}

QString EmojiEntry::stillAssetPath() const {
    return EmojiCatalog::stillAssetFor(packId, id);
}

// Throws when id, codepoint or file is missing, while a missing label is replaced by the id. The
// codepoint is not validated here: a malformed one passes and later yields no glyph.
EmojiEntry EmojiEntry::fromJson(const QString& packFolder, const QJsonValue& json) {
    const QString where = QStringLiteral("emoji entry in %1").arg(packFolder);
    if (!json.isObject())
        throw std::runtime_error(QStringLiteral("%1 is not an object").arg(where).toStdString());
    const QJsonObject o = json.toObject();
    EmojiEntry e;
    e.packId = packFolder;
    e.id = requiredString(o, QStringLiteral("id"), where);
    e.codepoint = requiredString(o, QStringLiteral("codepoint"), where);
    e.file = requiredString(o, QStringLiteral("file"), where);
    e.label = optionalString(o, QStringLiteral("label"), where).value_or(e.id);
    return e;
}

// The pointer leads into this pack's own list, so it is valid only while the pack exists and its
// list is unchanged. Null means no such id.
const EmojiEntry* EmojiPack::byId(const QString& id) const {
    for (const EmojiEntry& e : emojis)
        if (e.id == id) return &e;
    return nullptr;
}

// Capture 1 is the id without its colons. A match alone does not prove an emoji, since "12:30:45"
// contains ":30:"; callers therefore check the id with isKnownId.
const QRegularExpression& notoEmojiTokenPattern() {
    static const QRegularExpression re(QStringLiteral(":([a-z0-9-]+):"));
    return re;
}

// Two regional indicators are tried first, so a flag is one match instead of two. Otherwise a
// match is a symbol with an optional variation selector and further symbols joined to it by
// U+200D, which keeps a joined sequence in one piece.
const QRegularExpression& unicodeEmojiInTextPattern() {
    static const QRegularExpression re(QStringLiteral(
        "[\\x{1F1E6}-\\x{1F1FF}]{2}"
        "|[\\x{1F300}-\\x{1FAFF}\\x{2600}-\\x{27BF}\\x{1F1E6}-\\x{1F1FF}][\\x{FE0F}\\x{FE0E}]?"
        "(?:\\x{200D}[\\x{1F300}-\\x{1FAFF}\\x{2600}-\\x{27BF}\\x{1F1E6}-\\x{1F1FF}]\\x{FE0F}?)*"));
    return re;
}

// Parts separated by '_' are read as hex and appended in order: "1f600" gives one code point, held
// as two UTF-16 units. One bad part rejects the whole text, be it empty, longer than 8 digits,
// above 0x10FFFF or a surrogate, so "1f600_" gives nothing because its last part is empty.
std::optional<QString> codepointStringToUnicode(const QString& codepoint) {
    const QStringList parts = codepoint.split(QLatin1Char('_'));
    QString out;
    for (const QString& p : parts) {
        if (p.isEmpty() || p.size() > 8) return std::nullopt;
        bool ok = false;
        const uint cp = p.toUInt(&ok, 16);
        // toUInt accepts a sign and "0x"; a part must be plain hex digits.
        for (QChar c : p)
            if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c)) return std::nullopt;
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        const char32_t c32 = cp;
        out += QString::fromUcs4(&c32, 1);
    }
    if (out.isEmpty()) return std::nullopt;
    return out;
}

bool containsUnicodeEmoji(const QString& text) {
    return unicodeEmojiInTextPattern().match(text).hasMatch();
}

// A folder's position here is also its pack's index in the loaded catalog, which entryFor depends
// on.
const QStringList& EmojiCatalog::packOrder() {
    static const QStringList order = {
        QStringLiteral("yellow_heads"),   QStringLiteral("smileys_extra"),
        QStringLiteral("animals_nature"), QStringLiteral("food_drink"),
        QStringLiteral("celebrations"),   QStringLiteral("flags")};
    return order;
}

// Stands in for the catalog in isKnownId and orderedComposerIds until a load has finished.
const QStringList& EmojiCatalog::fallbackIds() {
    static const QStringList ids = {QStringLiteral("smile"),
                                    QStringLiteral("smile-with-big-eyes"),
                                    QStringLiteral("grin"),
                                    QStringLiteral("grinning"),
                                    QStringLiteral("laughing"),
                                    QStringLiteral("grin-sweat"),
                                    QStringLiteral("joy"),
                                    QStringLiteral("rofl"),
                                    QStringLiteral("loudly-crying"),
                                    QStringLiteral("wink"),
                                    QStringLiteral("kissing"),
                                    QStringLiteral("kissing-smiling-eyes"),
                                    QStringLiteral("kissing-closed-eyes"),
                                    QStringLiteral("kissing-heart"),
                                    QStringLiteral("heart-face"),
                                    QStringLiteral("heart-eyes"),
                                    QStringLiteral("star-struck"),
                                    QStringLiteral("partying-face"),
                                    QStringLiteral("melting"),
                                    QStringLiteral("upside-down-face"),
                                    QStringLiteral("slightly-happy"),
                                    QStringLiteral("happy-cry"),
                                    QStringLiteral("holding-back-tears"),
                                    QStringLiteral("blush")};
    return ids;
}

bool EmojiCatalog::isLoaded() {
    return installedState() != nullptr;
}

QCoro::Task<QList<EmojiPack>> EmojiCatalog::loadAllPacks() {
    if (auto s = installedState()) co_return s->packs;
    auto future = QtConcurrent::run(&loadAllBlocking);
    LoadResult result = co_await std::move(future);
    // Thrown before the store below, so a failed load leaves the slot as it was and a later call
    // reads the files again.
    if (!result.error.isEmpty()) throw std::runtime_error(result.error.toStdString());
    // Another load may have finished meanwhile; each installs a complete catalog.
    catalogSlot().store(buildState(result.packs));
    co_return result.packs;
}

QList<EmojiPack> EmojiCatalog::loadedPacks() {
    auto s = installedState();
    return s ? s->packs : QList<EmojiPack>{};
}

QString EmojiCatalog::assetFor(const QString& packId, const QString& id) {
    return QStringLiteral("assets/emoji/%1/%2.json").arg(packId, id);
}

// An id that no pack holds, or one asked for before the load, gets a path in the first pack;
// nothing checks that such a file exists.
QString EmojiCatalog::assetForId(const QString& id) {
    return assetFor(packIdForId(id).value_or(QStringLiteral("yellow_heads")), id);
}

QString EmojiCatalog::stillAssetFor(const QString& packId, const QString& id) {
    return QStringLiteral("assets/emoji/%1/stills/%2.png").arg(packId, id);
}

// Turns "assets/emoji/flags/x.json" into "assets/emoji/flags/stills/x.png"; the five characters
// chopped are ".json". A path with another ending or without a slash gives nothing.
std::optional<QString> EmojiCatalog::stillAssetFromLottieAsset(const QString& animationPath) {
    if (!animationPath.endsWith(QLatin1String(".json"))) return std::nullopt;
    const int slash = animationPath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return std::nullopt;
    QString name = animationPath.mid(slash + 1);
    name.chop(5);
    return animationPath.left(slash) + QStringLiteral("/stills/") + name + QStringLiteral(".png");
}

QCoro::Task<std::optional<QByteArray>> EmojiCatalog::stillPngBytesFor(QString id) {
    const auto pack = packIdForId(id);
    if (!pack) co_return std::nullopt;
    // Worked out before the worker starts, so the worker needs nothing but its copy of this
    // string.
    const QString path = assetFilePath(stillAssetFor(*pack, id));
    auto future = QtConcurrent::run([path]() -> std::optional<QByteArray> {
        QFile f(path);
        // A still that cannot be opened means no image and is not raised as an error.
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        return f.readAll();
    });
    std::optional<QByteArray> bytes = co_await std::move(future);
    co_return bytes;
}

std::optional<QString> EmojiCatalog::packIdForId(const QString& id) {
    auto s = installedState();
    if (!s) return std::nullopt;
    auto it = s->packOfId.constFind(id);
    if (it == s->packOfId.constEnd()) return std::nullopt;
    return *it;
}

std::optional<EmojiEntry> EmojiCatalog::entryFor(const QString& packId, const QString& id) {
    auto s = installedState();
    if (!s) return std::nullopt;
    // The packs are held in the fixed folder order.
    const int at = int(packOrder().indexOf(packId));
    if (at < 0 || at >= s->packs.size()) return std::nullopt;
    // Returned as a copy because the pointer leads into the catalog held by `s`, which may be
    // freed once this function returns.
    if (const EmojiEntry* e = s->packs[at].byId(id)) return *e;
    return std::nullopt;
}

std::optional<QString> EmojiCatalog::unicodeCharForId(const QString& id) {
    const auto pack = packIdForId(id);
    if (!pack) return std::nullopt;
    const auto entry = entryFor(*pack, id);
    if (!entry) return std::nullopt;
    return codepointStringToUnicode(entry->codepoint);
}

QString EmojiCatalog::labelForId(const QString& id) {
    if (const auto pack = packIdForId(id))
        if (const auto entry = entryFor(*pack, id)) return entry->label;
    // Without an entry the id itself is made readable: "heart-eyes" becomes "Heart Eyes". Empty
    // parts must be skipped, as p[0] needs at least one character; "a--b" would otherwise produce
    // an empty one.
    QStringList parts = id.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    for (QString& p : parts) p[0] = p[0].toUpper();
    return parts.join(QLatin1Char(' '));
}

bool EmojiCatalog::isKnownId(const QString& id) {
    auto s = installedState();
    return s ? s->knownIds.contains(id) : fallbackIds().contains(id);
}

bool EmojiCatalog::containsToken(const QString& text) {
    auto it = notoEmojiTokenPattern().globalMatch(text);
    while (it.hasNext())
        if (isKnownId(it.next().captured(1))) return true;
    return false;
}

bool EmojiCatalog::isAnimatedEmojiOnlyText(const std::optional<QString>& text) {
    if (!text) return false;
    const QString t = text->trimmed();
    // Blank text would skip the loop below and wrongly count as emoji only.
    if (t.isEmpty()) return false;
    int i = 0;
    while (i < t.size()) {
        if (t[i].isSpace()) {
            ++i;
            continue;
        }
        // The match has to begin exactly at i, so any other text between tokens fails the test:
        // ":joy: :wink:" passes and ":joy: hi" does not. A match is at least three characters
        // long, so i moves forward.
        const auto m = notoEmojiTokenPattern().match(t, i, QRegularExpression::NormalMatch,
                                                     QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch() || !isKnownId(m.captured(1))) return false;
        i = m.capturedEnd();
    }
    return true;
}

std::optional<QString> EmojiCatalog::primaryEmojiIdForMessage(const std::optional<QString>& emojiId,
                                                              const std::optional<QString>& text,
                                                              const QString& type) {
    // The id of an emoji message is returned without a catalog check, unlike an id found in text.
    if (type == QLatin1String("emoji") && emojiId && !emojiId->isEmpty()) return *emojiId;
    if (type != QLatin1String("text") || !text || text->isEmpty()) return std::nullopt;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (const QString& word : text->trimmed().split(space, Qt::SkipEmptyParts)) {
        const auto m = notoEmojiTokenPattern().match(word);
        // The token must fill the whole word: "hi :joy: :wink:" gives "joy", while "hi:joy:" is
        // passed over.
        if (m.hasMatch() && m.capturedStart() == 0 && m.capturedLength() == word.size() &&
            isKnownId(m.captured(1)))
            return m.captured(1);
    }
    return std::nullopt;
}

QString EmojiCatalog::expandTokensForPlainPreview(const QString& text) {
    QString out;
    int last = 0;
    auto it = notoEmojiTokenPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        const QString id = m.captured(1);
        // A known id becomes its glyph, or its label when there is no glyph to give, as before the
        // load: "I :heart-eyes: it" then reads "I Heart Eyes it". An unknown id keeps its text, so
        // "12:30:45" comes out unchanged.
        if (isKnownId(id))
            out += unicodeCharForId(id).value_or(labelForId(id));
        else
            out += m.captured(0);
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

std::optional<QString> EmojiCatalog::lookupUnicodeGlyph(const QString& glyph) {
    auto s = installedState();
    if (!s) return std::nullopt;
    // The glyph is tried exactly as written before the variation selector is ignored, so the
    // closest registration wins.
    if (auto it = s->idOfGlyph.constFind(glyph); it != s->idOfGlyph.constEnd()) return *it;
    QString bare = glyph;
    bare.remove(QChar(0xFE0F));
    if (glyph.contains(QChar(0xFE0F)))
        if (auto it = s->idOfGlyph.constFind(bare); it != s->idOfGlyph.constEnd()) return *it;
    if (auto it = s->idOfGlyph.constFind(bare + QChar(0xFE0F)); it != s->idOfGlyph.constEnd())
        return *it;
    return std::nullopt;
}

QString EmojiCatalog::upgradeUnicodeEmojisToTokens(const QString& text) {
    // Without a catalog no glyph has an id, so the text is returned as it is. After the load, a
    // glyph that no entry answers for stays in its place.
    if (!isLoaded() || !containsUnicodeEmoji(text)) return text;
    QString out;
    int last = 0;
    auto it = unicodeEmojiInTextPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        const auto id = lookupUnicodeGlyph(m.captured(0));
        out += id ? tokenFor(*id) : m.captured(0);
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

QStringList EmojiCatalog::orderedComposerIds() {
    auto s = installedState();
    return s ? s->orderedIds : fallbackIds();
}

// A placeholder is one character whose distance from kPlaceholderBase is the id's position in
// orderedComposerIds: position 3 gives kPlaceholderBase + 3. It has meaning only against the list
// it was made from, so that order must hold while text contains placeholders. An unknown id, or a
// position at or past kEncodedPlaceholders, gives an empty string.
QString EmojiCatalog::composerPlaceholderFor(const QString& id) {
    const int pos = orderedComposerIds().indexOf(id);
    if (pos < 0 || pos >= kEncodedPlaceholders) return {};
    return QString(QChar(char16_t(kPlaceholderBase + pos)));
}

QString EmojiCatalog::compressTokensForComposer(const QString& text) {
    // Taken once, so the positions written into this text all refer to the same list.
    const QStringList ids = orderedComposerIds();
    QString out;
    int last = 0;
    auto it = notoEmojiTokenPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        const QString id = m.captured(1);
        const int pos = isKnownId(id) ? int(ids.indexOf(id)) : -1;
        // An id that cannot be encoded stays as its full token, so nothing is lost from the text.
        if (pos >= 0 && pos < kEncodedPlaceholders)
            out += QChar(char16_t(kPlaceholderBase + pos));
        else
            out += m.captured(0);
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

QString EmojiCatalog::expandComposerPlaceholders(const QString& text) {
    const QStringList ids = orderedComposerIds();
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Placeholders are in the BMP; a surrogate pair is copied whole.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += text[i];
            out += text[++i];
            continue;
        }
        if (c >= kPlaceholderBase && c < kPlaceholderBase + ids.size())
            out += tokenFor(ids[c - kPlaceholderBase]);
        else
            out += text[i];
    }
    return out;
}

// Looks at the first UTF-16 unit only; whatever follows it is ignored.
std::optional<QString> EmojiCatalog::idFromComposerPlaceholder(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    const char16_t c = text[0].unicode();
    const QStringList ids = orderedComposerIds();
    if (c >= kPlaceholderBase && c < kPlaceholderBase + ids.size())
        return ids[c - kPlaceholderBase];
    return std::nullopt;
}

bool EmojiCatalog::textHasComposerPlaceholders(const QString& text) {
    const int n = int(orderedComposerIds().size());
    for (QChar ch : text)
        if (ch.unicode() >= kPlaceholderBase && ch.unicode() < kPlaceholderBase + n) return true;
    return false;
}

// Gives a path that QFile can open, hence the ":/" resource form; assetUrl names the same place in
// the "qrc:/" form that QUrl needs.
QString EmojiCatalog::assetFilePath(const QString& assetPath) {
    const QString root = assetRoot().isEmpty() ? QStringLiteral(":/qt/qml/Quillo/") : assetRoot();
    return root + assetPath;
}

QUrl EmojiCatalog::assetUrl(const QString& assetPath) {
    if (assetRoot().isEmpty()) return QUrl(QStringLiteral("qrc:/qt/qml/Quillo/") + assetPath);
    return QUrl::fromLocalFile(assetRoot() + assetPath);
}

void EmojiCatalog::setAssetRootForTesting(const QString& folder) {
    assetRoot() =
        folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

void EmojiCatalog::resetForTesting() {
    // Readers that already hold the catalog keep it; later lookups behave as they did before a
    // load.
    catalogSlot().store(nullptr);
}
