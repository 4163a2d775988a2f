/*
 * Parses the timing and markers of a Lottie animation, remembers the outcome per asset path, and
 * turns a marker's frame into a progress value.
 */
#include "core/emoji/emoji_lottie.h"

#include "core/emoji/emoji_catalog.h"

#include <QFile>
#include <QHash>

std::optional<EmojiLottieComposition> EmojiLottieComposition::fromJson(const QByteArray& json) {
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    if (!o.value("ip").isDouble() || !o.value("op").isDouble()) return std::nullopt;
    EmojiLottieComposition c;
    c.startFrame = o.value("ip").toDouble();
    c.lengthFrames = o.value("op").toDouble() - c.startFrame;
    c.frameRate = o.value("fr").toDouble(30);
    c.width = o.value("w").toDouble(0);
    c.height = o.value("h").toDouble(0);
    // An empty or negative span is refused here, so whoever gets a parsed composition can divide
    // by its length.
    if (c.lengthFrames <= 0) return std::nullopt;
    for (const QJsonValue& m : o.value("markers").toArray()) {
        const QJsonObject mo = m.toObject();
        if (!mo.value("tm").isDouble()) continue;
        c.markers.append({mo.value("cm").toString(), mo.value("tm").toDouble()});
    }
    return c;
}

std::optional<EmojiLottieComposition> EmojiLottieComposition::forAsset(const QString& assetPath) {
    static QHash<QString, std::optional<EmojiLottieComposition>> cache;
    if (auto it = cache.constFind(assetPath); it != cache.constEnd()) return *it;
    QFile f(EmojiCatalog::assetFilePath(assetPath));
    std::optional<EmojiLottieComposition> c;
    if (f.open(QIODevice::ReadOnly)) c = fromJson(f.readAll());
    // Failures are stored too, so a missing or broken asset is tried once and then keeps giving
    // none.
    cache.insert(assetPath, c);
    return c;
}

double emojiLottieRestProgress(const EmojiLottieComposition& c) {
    for (const EmojiLottieMarker& m : c.markers) {
        if (m.name.trimmed().compare(QLatin1String("rest"), Qt::CaseInsensitive) != 0) continue;
        if (c.lengthFrames <= 0) return 1.0;
        // Frames count from the composition's own start: with start 10, length 60 and the marker
        // at 40, the result is 30 / 60 = 0.5.
        return (m.startFrame - c.startFrame) / c.lengthFrames;
    }
    return 1.0;
}
