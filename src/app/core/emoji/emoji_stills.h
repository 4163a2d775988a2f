#pragma once
// Still PNGs of the animated emoji: whether a still is fit to show in place of
// the animation's rest frame, and one verdict per still path for the whole run.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <QCoroTask>

#include <optional>

// Whether the bytes hold a usable still: at least 2000 bytes, a decodable image
// of at least 32x32 with 8000 or more opaque pixels (alpha above 12) whose box
// is at least 96x96, and not a band under 180 rows high starting in the top 24.
bool emojiStillLooksValid(const QByteArray& bytes);

class EmojiStillCache {
public:
    // The validated bytes of the still at `assetPath` ("assets/..."), or none
    // when it cannot be read, does not decode or fails validation. Each path is
    // read and judged once per run; the verdict, negative too, is kept.
    static QCoro::Task<std::optional<QByteArray>> resolve(QString assetPath);
    // The verdict already reached for a path, without reading anything.
    static std::optional<std::optional<QByteArray>> cached(const QString& assetPath);
    // How many times a still was read from the assets (for tests and benchmarks).
    static int readCount();
    static void resetForTesting();
};
