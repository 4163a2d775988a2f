/*
 * Pairs each English text of the chat screen with its Hungarian one. The constants are inline, so
 * all files that include them share one object, and code can hand out references to a pair.
 */
#pragma once
// The chat screen's texts.

#include "l10n/text_pair.h"

namespace ChatScreenTexts {
inline const TextPair emptyTitle{"No messages yet", "Még nincsenek üzenetek"};
inline const TextPair emptySubtitle{"Say hello and start the conversation.",
                                    "Köszönj és indítsd el a beszélgetést."};
inline const TextPair scrollToLatest{"Scroll to latest", "Ugrás a legújabbhoz"};
inline const TextPair newMessages{"New messages", "Új üzenetek"};
inline const TextPair today{"Today", "Ma"};
inline const TextPair yesterday{"Yesterday", "Tegnap"};
inline const TextPair unreadOne{"1 new message", "1 új üzenet"};
// %1 takes the number of messages; exactly one has its own pair because the English noun changes.
inline const TextPair unreadMany{"%1 new messages", "%1 új üzenet"};
inline const TextPair back{"Back", "Vissza"};
inline const TextPair composerHint{"Message", "Üzenet"};
inline const TextPair send{"Send", "Küldés"};
inline const TextPair chat{"Chat", "Beszélgetés"};
inline const TextPair messageHidden{"That message is hidden on this device",
                                    "Ez az üzenet rejtve van ezen az eszközön"};
inline const TextPair originalNotFound{"Couldn't find the original message",
                                       "Az eredeti üzenet nem található"};
inline const TextPair goToMessage{"Go to message", "Ugrás az üzenetre"};
// Serves two places in the reply preview: the name of a sender who isn't found and the label of
// types without their own. A new wording must suit both.
inline const TextPair unknownSender{"message", "üzenet"};
inline const TextPair location{"Location", "Hely"};
inline const TextPair file{"File", "Fájl"};
}  // namespace ChatScreenTexts
