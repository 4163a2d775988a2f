#pragma once
// Sizes and sources of the pictures inside message cells: the thumbnail box
// of an image or video, the side of a sticker, the square of a reply
// thumbnail, and the decode widths that keep big pictures out of memory.

#include "models/message.h"

#include <QString>

#include <optional>

struct ChatMediaThumbnailLayout {
    double width = 0;
    double height = 0;
    QString fit = QStringLiteral("cover");
    bool operator==(const ChatMediaThumbnailLayout&) const = default;
};

// 300 wide (222 compact); a portrait taller than 9:16, or a media without
// usable dimensions, gets a 9:16 box.
ChatMediaThumbnailLayout computeChatMediaThumbnailLayout(bool compact,
                                                         const std::optional<MediaInfo>& media);

// Chat pictures are never decoded wider than this.
inline constexpr int kChatMediaDecodeWidth = 720;

// A sticker's side: its chosen size (140 when absent) within 64 .. 260.
double stickerSide(const std::optional<StickerRef>& sticker);
// The decode width of a sticker of `side` at `devicePixelRatio`, 64 .. 512.
int stickerDecodeWidth(double side, double devicePixelRatio);

bool replyTypeHasThumb(const QString& type);
// The quoted picture of a message, or none (a video without a thumbnail has
// none: its file is never fetched for a thumbnail).
std::optional<QString> replyThumbUrlForMessage(const Message& message);
// The decode width of a reply thumbnail of `side`, 48 .. 256.
int replyThumbDecodeWidth(double side, double devicePixelRatio);

// What a video cell shows as its picture. Only a thumbnail is ever fetched:
// the video file itself is never downloaded to draw a cell.
struct VideoCellPicture {
    QString reference;  // a thumbnail URL, or "" for the placeholder
    bool playBadge = false;
    bool operator==(const VideoCellPicture&) const = default;
};
VideoCellPicture videoCellPicture(const std::optional<MediaInfo>& media);

// The picture of an image cell: the thumbnail, else the image itself.
QString imageCellReference(const std::optional<MediaInfo>& media);
