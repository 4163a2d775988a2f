#pragma once
// What the message menu offers for one message: the actions in their order,
// the three timestamp lines with the receipt state, and whether the reaction
// bar shows.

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
    std::optional<VantroReceiptState> receiptState;
};

// Three lines (sent, delivered, read); none when nobody is signed in.
QList<BubbleTimestampLine> bubbleMenuTimestamps(const Message& message, bool isMine,
                                                const QString& signedInUserId);
