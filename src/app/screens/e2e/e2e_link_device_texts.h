/*
 * Holds the screen's wording as pairs, English first and Hungarian second, from which the
 * localizations pick one when the model asks. The order matters, since nothing else marks the
 * language.
 */
#pragma once
// The texts of the link-device screen.

#include "l10n/text_pair.h"

namespace E2eLinkDeviceTexts {
inline const TextPair title{"Link a device", "Eszköz csatolása"};
inline const TextPair showSegment{"Show code", "Kód mutatása"};
inline const TextPair linkSegment{"Link device", "Eszköz csatolása"};
inline const TextPair instruction{
    "On your other device, open this screen and scan this code to share your encryption key.",
    "A másik eszközödön nyisd meg ezt a képernyőt, és olvasd be ezt a kódot a titkosítási kulcs "
    "megosztásához."};
// The model appends a space and the time, so neither text ends in a space: "A kód lejár: 0:07".
inline const TextPair countdown{"Code expires in", "A kód lejár:"};
inline const TextPair regenerate{"Generate new code", "Új kód készítése"};
inline const TextPair sendToVault{"Send through personal vault",
                                  "Küldés személyes táron keresztül"};
// Quotes the screen's title in both languages, so a change to title belongs here too.
inline const TextPair uploadDone{
    "Code sent to your personal vault — open Link a device on your other device",
    "Kód elküldve a személyes tárolóba — nyisd meg az Eszköz csatolása képernyőt a másik "
    "eszközön"};
inline const TextPair uploadFailed{"Could not send code to personal vault",
                                   "Nem sikerült elküldeni a kódot a személyes tárolóba"};
inline const TextPair sealFailed{"Could not create a transfer code. Please try again.",
                                 "Nem sikerült átviteli kódot létrehozni. Próbáld újra."};
inline const TextPair linkHint{
    "Load the code from your personal vault or pick a saved image file.",
    "Töltsd be a kódot a személyes tárból, vagy válassz egy mentett képfájlt."};
inline const TextPair loadFromVault{"Load from personal vault", "Betöltés személyes tárból"};
inline const TextPair loadImage{"Load a code image", "Kódkép betöltése"};
// Shared by a failed vault download, a file that cannot be opened and a picture without a readable
// code.
inline const TextPair unreadable{
    "Couldn't read the code. Try again with better lighting and hold steady.",
    "Nem sikerült beolvasni a kódot. Próbáld újra jobb fényviszonyok mellett, stabilan tartva."};
// Shown when the vault answers but has no active picture; a download that fails shows unreadable
// instead.
inline const TextPair vaultExpired{
    "The vault code expired — generate a new one on your other device",
    "A tárolt kód lejárt — készíts újat a másik eszközön"};
inline const TextPair pinTitle{"Enter PIN", "Add meg a PIN-t"};
// The number matches the length submitPin() insists on.
inline const TextPair pinHint{"6-digit code", "6 jegyű kód"};
inline const TextPair pinCancel{"Cancel", "Mégse"};
inline const TextPair pinConfirm{"Link device", "Eszköz csatolása"};
inline const TextPair imported{
    "This device can now read your encrypted chats and notes",
    "Ez az eszköz mostantól olvashatja a titkosított csevegéseidet és jegyzeteidet"};
// One text for every failure after the PIN was entered, as the model does not tell the causes
// apart.
inline const TextPair importFailed{"Wrong PIN or the code expired. Try again.",
                                   "Hibás PIN, vagy a kód lejárt. Próbáld újra."};
// The patterns in brackets are file dialog syntax and must stay the same in both languages; only
// the word before them is translated.
inline const TextPair imageFilter{"Images (*.png *.jpg *.jpeg *.bmp *.webp)",
                                  "Képek (*.png *.jpg *.jpeg *.bmp *.webp)"};
}  // namespace E2eLinkDeviceTexts
