/*
 * Holds the media bank's wording as pairs of English and Hungarian text, which
 * MediaBankScreenModel resolves to the app's current language each time it needs one. The inline
 * constants let several source files include the header without defining them twice. Where a text
 * has a %1, both languages must keep it, because the number is filled in after the language is
 * chosen.
 */
#pragma once
// The media bank's texts: its screen, selection, item menu and dialogs.
#include "l10n/text_pair.h"

namespace MediaBankTexts {
inline const TextPair title{"Media Bank", "Média bank"};
inline const TextPair select{"Select", "Kijelölés"};
inline const TextPair addMedia{"Add media", "Média hozzáadása"};
inline const TextPair retry{"Retry", "Újra"};
inline const TextPair empty{"Add photos or videos here — they sync to all your devices.",
                            "Ide tehetsz fotókat és videókat — minden eszközödön megjelennek."};
inline const TextPair back{"Back", "Vissza"};
inline const TextPair cancel{"Cancel", "Mégse"};
inline const TextPair background{"Background", "Háttér"};
inline const TextPair uploading{"Uploading…", "Feltöltés…"};
// This label and the next go into the grid's day headings, so they change on screen only when the
// lines are rebuilt.
inline const TextPair today{"Today", "Ma"};
inline const TextPair yesterday{"Yesterday", "Tegnap"};
inline const TextPair selected{"%1 selected", "%1 kijelölve"};
inline const TextPair saveToDevice{"Save to device", "Mentés az eszközre"};
// Serves both as the menu row and as the confirm button of the delete dialogs.
inline const TextPair deleteAction{"Delete", "Törlés"};
inline const TextPair copy{"Copy to clipboard", "Másolás a vágólapra"};
inline const TextPair removeAll{"Remove all", "Összes törlése"};
inline const TextPair deleteSelectedTitle{"Delete selected?", "Kijelöltek törlése?"};
inline const TextPair deleteSelectedBody{"Delete %1 items from Media Bank?",
                                         "Törlöd a(z) %1 elemet a média bankból?"};
inline const TextPair deleted{"Deleted %1 items", "%1 elem törölve"};
// Shown only for two or more files, so it needs no singular form.
inline const TextPair saved{"Saved %1 files", "%1 fájl mentve"};
inline const TextPair deleteOneTitle{"Delete from Media Bank?", "Törlöd a média bankból?"};
inline const TextPair removeAllTitle{"Remove all from Media Bank?",
                                     "Minden törlése a média bankból?"};
inline const TextPair removeAllBody{
    "Every photo and video in your Media Bank will be deleted on all devices.",
    "A média bank minden fotója és videója törlődik minden eszközön."};
inline const TextPair removeAllAgainTitle{"Delete everything?", "Mindent törlünk?"};
inline const TextPair removeAllAgainBody{
    "This cannot be undone. %1 items will be permanently deleted.",
    "Ez nem vonható vissza. %1 elem véglegesen törlődik."};
}  // namespace MediaBankTexts
