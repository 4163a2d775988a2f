#pragma once
// What the emoji views need to know of a Lottie animation before drawing it:
// its timing and named markers, read from the JSON once per asset.

#include <QList>
#include <QString>

#include <optional>

struct EmojiLottieMarker {
    QString name;
    double startFrame = 0;
};

struct EmojiLottieComposition {
    double startFrame = 0;    // "ip"
    double lengthFrames = 0;  // "op" - "ip"
    double frameRate = 30;    // "fr"
    double width = 0;         // "w": the drawing's own size, in pixels
    double height = 0;        // "h"
    QList<EmojiLottieMarker> markers;

    double durationMs() const { return frameRate > 0 ? lengthFrames * 1000.0 / frameRate : 0; }
    // Parses Lottie JSON; none when it is not a usable composition.
    static std::optional<EmojiLottieComposition> fromJson(const QByteArray& json);
    // The composition of an "assets/..." animation, read once per path and
    // shared by every view of it; none when it cannot be read or parsed.
    static std::optional<EmojiLottieComposition> forAsset(const QString& assetPath);
};

// Progress (0 to 1) of the frame the emoji rests on: the first marker named
// "rest" (trimmed, any letter case), else the last frame.
double emojiLottieRestProgress(const EmojiLottieComposition& composition);
