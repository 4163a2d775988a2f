/*
 * Holds the composer's wording as constants, most of them an English and Hungarian pair, which
 * ComposerModel turns into a single string through its tr(). Being inline, each constant is one
 * object shared by every source that includes the header. Some texts carry a %1 that the caller
 * fills after the language is chosen, so both languages must keep it.
 */
#pragma once
// The composer's texts.

#include "l10n/text_pair.h"

namespace ComposerTexts {
inline const TextPair hintMessage{"Message", "Üzenet"};
inline const TextPair hintOffline{"Offline", "Offline módban"};
inline const TextPair hintAirplane{"Airplane mode", "Repülőgép üzemmód"};
inline const TextPair attach{"Attach", "Csatolás"};
inline const TextPair close{"Close", "Bezárás"};
inline const TextPair animatedEmoji{"Animated emoji", "Animált emoji"};
inline const TextPair textFormatting{"Text formatting", "Szövegformázás"};
inline const TextPair stickers{"Stickers", "Matricák"};
// An englishOnly text has no Hungarian form.
inline const TextPair showKeyboard = TextPair::englishOnly("Show keyboard");
inline const TextPair queuedOne{"1 message queued", "1 üzenet várakozik"};
// %1 is the number of waiting messages; the text above has its number written out.
inline const TextPair queuedMany{"%1 messages queued", "%1 üzenet várakozik"};
inline const TextPair editingMessage = TextPair::englishOnly("Editing message");
// replyTitle() puts the sender's name in place of %1, or the word below when the sender is not
// found.
inline const TextPair replyingTo{"Replying to %1", "Válasz neki: %1"};
inline const TextPair replySenderUnknown{"message", "üzenet"};
inline const TextPair bold{"Bold", "Félkövér"};
inline const TextPair italic{"Italic", "Dőlt"};
inline const TextPair strike{"Strikethrough", "Áthúzott"};
inline const TextPair mono = TextPair::englishOnly("Monospace");
inline const TextPair mediaBank{"Media Bank", "Média bank"};
inline const TextPair file{"File", "Fájl"};
inline const TextPair location{"Location", "Hely"};
// Shown by showSendError() when a send fails with E2ePartnerKeysMissing.
inline const TextPair partnerKeysMissing{
    "Your contact needs to open Quillo once before encrypted messages can be sent.",
    "A partnerednek legalább egyszer meg kell nyitnia a Quillo-t, mielőtt titkosított üzenetet "
    "küldhetsz."};
inline const TextPair chooseFile{"Choose a file", "Fájl kiválasztása"};
inline const TextPair choosePhotoOrVideo{"Choose a photo or video", "Fotó vagy videó kiválasztása"};
inline const TextPair choosePhoto{"Choose a photo", "Fotó kiválasztása"};
// The location texts and the label stay English in every language.
inline const TextPair locationDenied = TextPair::englishOnly("Location permission denied");
inline const TextPair locationGetting = TextPair::englishOnly("Getting your location...");
inline const TextPair locationFailed = TextPair::englishOnly("Could not get your location");
}  // namespace ComposerTexts
