/*
 * Works out how large the picture in a message cell is drawn, how wide it is decoded and which URL
 * it comes from. The functions keep no state and work only from their arguments, with fallbacks
 * for absent sizes and thumbnails. Image pictures may fall back to the full file, while video
 * pictures come from a thumbnail or not at all.
 */
#include "core/message_text/chat_media_thumbnail_layout.h"

#include <QtMath>

#include <algorithm>

namespace {

constexpr double kPortraitAspect = 0.5625;

bool hasText(const std::optional<QString>& s) {
    return s && !s->isEmpty();
}

}  // namespace

ChatMediaThumbnailLayout computeChatMediaThumbnailLayout(bool compact,
                                                         const std::optional<MediaInfo>& media) {
    ChatMediaThumbnailLayout out;
    out.width = compact ? 222 : 300;
    out.height = out.width / kPortraitAspect;
    if (media && media->width && media->height && *media->width > 0 && *media->height > 0) {
        const double aspect = double(*media->width) / double(*media->height);
        // The width stays fixed and only the height follows the picture: 1600x900 at width 300
        // gives 300 / 1.778 = 168.75. A 900x2000 portrait has aspect 0.45, below 0.5625, and keeps
        // the 533.3 high box set above.
        if (*media->width >= *media->height || aspect >= kPortraitAspect)
            out.height = out.width / aspect;
    }
    return out;
}

double stickerSide(const std::optional<StickerRef>& sticker) {
    const double size = sticker && sticker->size ? *sticker->size : 140;
    return std::clamp(size, 64.0, 260.0);
}

int stickerDecodeWidth(double side, double devicePixelRatio) {
    // A side of 140 at ratio 2 decodes at 280, while 260 at ratio 3 would be 780 and is held to
    // 512.
    return std::clamp(qRound(side * devicePixelRatio), 64, 512);
}

bool replyTypeHasThumb(const QString& type) {
    return type == QLatin1String("image") || type == QLatin1String("video") ||
           type == QLatin1String("sticker");
}

std::optional<QString> replyThumbUrlForMessage(const Message& message) {
    if (message.type == QLatin1String("image")) {
        if (!message.media) return std::nullopt;
        return message.media->thumbUrl ? *message.media->thumbUrl : message.media->url;
    }
    // A video's own URL would download the whole video for a 24-pixel square.
    if (message.type == QLatin1String("video")) {
        if (!message.media || !hasText(message.media->thumbUrl)) return std::nullopt;
        return *message.media->thumbUrl;
    }
    if (message.type == QLatin1String("sticker") && message.sticker) return message.sticker->url;
    return std::nullopt;
}

int replyThumbDecodeWidth(double side, double devicePixelRatio) {
    return std::clamp(qRound(side * devicePixelRatio), 48, 256);
}

VideoCellPicture videoCellPicture(const std::optional<MediaInfo>& media) {
    // The play badge comes only together with a thumbnail; the placeholder result leaves it off.
    if (media && hasText(media->thumbUrl)) return {*media->thumbUrl, true};
    return {};
}

QString imageCellReference(const std::optional<MediaInfo>& media) {
    if (!media) return {};
    return hasText(media->thumbUrl) ? *media->thumbUrl : media->url;
}
