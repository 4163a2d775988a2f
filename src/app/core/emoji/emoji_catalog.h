#pragma once
// The app's own animated emoji: six packs read once per run from the assets,
// and the three text forms they live in (":id:" tokens in stored and sent
// text, private-use placeholders inside the composer, plain Unicode emoji that
// are upgraded to tokens on send).

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <optional>

struct EmojiEntry {
    // The folder the pack was loaded from, whatever its manifest says.
    QString packId;
    QString id;
    QString codepoint;
    QString file;
    QString label;

    QString assetPath() const;       // "assets/emoji/<pack>/<file>"
    QString stillAssetPath() const;  // "assets/emoji/<pack>/stills/<id>.png"

    // Throws std::runtime_error for a missing required key or a mistyped value.
    static EmojiEntry fromJson(const QString& packFolder, const QJsonValue& json);

    bool operator==(const EmojiEntry&) const = default;
};

struct EmojiPack {
    QString packId;
    QString name;
    QList<EmojiEntry> emojis;

    const EmojiEntry* byId(const QString& id) const;
};

// "(" id ")" between colons; group 1 is the id.
const QRegularExpression& notoEmojiTokenPattern();
// A flag (two regional indicators), or one emoji of the three ranges with an
// optional variation selector and zero-width-joined followers.
const QRegularExpression& unicodeEmojiInTextPattern();

// The glyph string of "1f44d_1f3fb"-style code points, or none.
std::optional<QString> codepointStringToUnicode(const QString& codepoint);
bool containsUnicodeEmoji(const QString& text);

class EmojiCatalog {
public:
    EmojiCatalog() = delete;

    static const QStringList& packOrder();
    // Known ids and placeholder order while the packs are not loaded yet; the
    // first pack begins with these ids in this order.
    static const QStringList& fallbackIds();
    static constexpr char16_t kPlaceholderBase = 0xE100;
    static constexpr int kEncodedPlaceholders = 128;

    static bool isLoaded();
    // Reads and parses the six manifests off the UI thread, then installs the
    // packs and every index in one step. Throws std::runtime_error on a
    // missing asset or bad JSON; nothing is installed then.
    static QCoro::Task<QList<EmojiPack>> loadAllPacks();
    static QList<EmojiPack> loadedPacks();

    static QString assetFor(const QString& packId, const QString& id);
    static QString assetForId(const QString& id);
    static QString stillAssetFor(const QString& packId, const QString& id);
    static std::optional<QString> stillAssetFromLottieAsset(const QString& animationPath);
    static QCoro::Task<std::optional<QByteArray>> stillPngBytesFor(QString id);

    static std::optional<QString> packIdForId(const QString& id);
    static std::optional<EmojiEntry> entryFor(const QString& packId, const QString& id);
    static std::optional<QString> unicodeCharForId(const QString& id);
    static QString labelForId(const QString& id);
    static bool isKnownId(const QString& id);
    static QString tokenFor(const QString& id) { return QLatin1Char(':') + id + QLatin1Char(':'); }

    static bool containsToken(const QString& text);
    static bool isAnimatedEmojiOnlyText(const std::optional<QString>& text);
    static std::optional<QString> primaryEmojiIdForMessage(const std::optional<QString>& emojiId,
                                                           const std::optional<QString>& text,
                                                           const QString& type);
    static QString expandTokensForPlainPreview(const QString& text);
    static QString upgradeUnicodeEmojisToTokens(const QString& text);

    static QString compressTokensForComposer(const QString& text);
    static QString composerPlaceholderFor(const QString& id);
    static QString expandComposerPlaceholders(const QString& text);
    static std::optional<QString> idFromComposerPlaceholder(const QString& text);
    static bool isComposerPlaceholder(const QString& text) {
        return idFromComposerPlaceholder(text).has_value();
    }
    static bool textHasComposerPlaceholders(const QString& text);
    static QStringList orderedComposerIds();

    // Where "assets/..." paths are read from: the app's resources, or a folder
    // of test packs. The URL form is what the QML players load.
    static QString assetFilePath(const QString& assetPath);
    static QUrl assetUrl(const QString& assetPath);
    static void setAssetRootForTesting(const QString& folder);
    static void resetForTesting();

private:
    static std::optional<QString> lookupUnicodeGlyph(const QString& glyph);
};
