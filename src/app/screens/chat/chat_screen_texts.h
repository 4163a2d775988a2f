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
inline const TextPair unreadOne{"1 unread message", "1 olvasatlan üzenet"};
inline const TextPair unreadMany{"%1 unread messages", "%1 olvasatlan üzenet"};
inline const TextPair back{"Back", "Vissza"};
inline const TextPair composerHint{"Message", "Üzenet"};
inline const TextPair send{"Send", "Küldés"};
inline const TextPair chat{"Chat", "Beszélgetés"};
}  // namespace ChatScreenTexts
