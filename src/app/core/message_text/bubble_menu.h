#pragma once
// What the message menu offers for one message: the actions in their order,
// the three timestamp lines with the receipt state, the media lines of
// pictures and videos, and whether the reaction bar shows.

#include "core/message_text/message_meta.h"
#include "l10n/text_pair.h"
#include "models/message.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// What the chat screen carries out for the bubble.
enum class MessageAction {
    reply,
    forward,
    select,
    save,
    transcribe,
    translate,
    edit,
    remove,
    retry
};

// One row of the menu. Copying the text is done by the bubble itself, so it
// has no MessageAction.
struct BubbleMenuEntry {
    std::optional<MessageAction> action;  // none: copy the raw text
    const TextPair* label = nullptr;
    QString icon;
    QColor colour;
    bool destructive = false;
};

namespace BubbleMenuTexts {
inline const TextPair reply{"Reply", "Válasz"};
inline const TextPair forward{"Forward", "Továbbítás"};
inline const TextPair select{"Select", "Kijelölés"};
inline const TextPair copyText{"Copy text", "Szöveg másolása"};
inline const TextPair save{"Save to device", "Mentés az eszközre"};
inline const TextPair transcribe{"Transcribe", "Leiratozás"};
inline const TextPair translate{"Translate", "Fordítás"};
inline const TextPair edit{"Edit", "Szerkesztés"};
inline const TextPair remove{"Delete", "Törlés"};
inline const TextPair cancel{"Cancel", "Mégse"};
inline const TextPair sent{"Sent", "Elküldve"};
inline const TextPair delivered{"Delivered", "Kézbesítve"};
inline const TextPair deliveredToYou{"Delivered to you", "Neked kézbesítve"};
inline const TextPair read{"Read", "Elolvasva"};
inline const TextPair readByYou{"Read by you", "Te elolvastad"};
inline const TextPair notSent{"Not sent", "Nem küldve"};
inline const TextPair sending{"Sending…", "Küldés…"};
inline const TextPair notYet{"Not yet", "Még nem"};
}  // namespace BubbleMenuTexts

// Empty for a deleted message.
QList<BubbleMenuEntry> bubbleMenuEntries(const Message& message, bool isMine);

// Pending and failed messages cannot be reacted to.
bool bubbleMenuHasReactionBar(const Message& message);
// The emoji of the first reaction by `userId`, or "".
QString activeReactionOf(const Message& message, const QString& userId);

struct BubbleTimestampLine {
    const TextPair* label = nullptr;
    std::optional<QDateTime> at;        // none: `missing` says why
    const TextPair* missing = nullptr;  // "Not sent", "Sending…" or "Not yet"
    QColor accent;
    bool pending = false;
    std::optional<VantroReceiptState> receiptState{};
};

// Three lines (sent, delivered, read); none when nobody is signed in.
QList<BubbleTimestampLine> bubbleMenuTimestamps(const Message& message, bool isMine,
                                                const QString& signedInUserId);

// The media facts under the timestamp lines of a picture's or a video's
// menu: pixel size (with a quality grade for videos), file size and length,
// from what the message itself says of its media. The file is not read.
namespace MediaInfoTexts {
inline const TextPair dimensions{"Dimensions", "Felbontás"};
inline const TextPair fileSize{"File size", "Fájlméret"};
inline const TextPair duration{"Duration", "Hossz"};
}  // namespace MediaInfoTexts

struct MediaInfoLine {
    const TextPair* label = nullptr;
    QString value;
    QString icon;  // an icon name of assets/icons
    QColor accent;
};

// Nothing for a type other than "image" and "video". A picture gets
// Dimensions and File size; a video Dimensions with its grade, File size and
// Duration. A line whose value is unknown is left out.
QList<MediaInfoLine> buildMediaMetadataMenuLines(const QString& type, const MediaInfo& media);

// "1920 × 1080", with " · Full HD" (the shorter side's grade) when asked;
// none unless both sides are above 0.
std::optional<QString> formatMediaDimensions(std::optional<qint64> width,
                                             std::optional<qint64> height, bool withGrade);
// "512 B", "1.5 KB", "2.0 MB", "1.25 GB"; none unless above 0.
std::optional<QString> formatMediaFileSize(std::optional<qint64> bytes);
// "0:07", "12:34", "1:02:03" (seconds rounded); none unless above 0.
std::optional<QString> formatMediaDuration(std::optional<qint64> ms);
