/*
 * Holds the wording of notifications as English and Hungarian pairs, of which the service shows
 * the one for the active language. Placeholders are filled by number, so a translation may reorder
 * them but has to keep them all.
 */
#pragma once
// The texts of message and reaction notifications.

#include "l10n/text_pair.h"

namespace NotificationTexts {
inline const TextPair someone{"Someone", "Valaki"};
inline const TextPair group{"Group", "Csoport"};
// Sender, group.
inline const TextPair groupTitle{"%1 in %2", "%1 itt: %2"};
// Name, emoji.
inline const TextPair reacted{"%1 reacted %2 to your message",
                              "%1 %2 reakciót adott az üzenetedre"};
inline const TextPair newMessage{"New message", "Új üzenet"};
// The one text here without a Hungarian form.
inline const TextPair emoji = TextPair::englishOnly("Emoji");
inline const TextPair photo{"Photo", "Fotó"};
inline const TextPair video{"Video", "Videó"};
inline const TextPair voiceMessage{"Voice message", "Hangüzenet"};
inline const TextPair file{"File", "Fájl"};
inline const TextPair location{"Location", "Hely"};
inline const TextPair contact{"Contact", "Névjegy"};
inline const TextPair sticker{"Sticker", "Matrica"};
}  // namespace NotificationTexts
