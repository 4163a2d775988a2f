/*
 * Holds the wording of the two picker panels as English and Hungarian pairs, in that order, which
 * the panel models turn into text through the localizations notifier.
 */
#pragma once
// What the emoji and sticker panels say.

#include "l10n/text_pair.h"

namespace EmojiPickerTexts {
inline const TextPair recentlyUsedEmojis{"Recently used emojis", "Nemrég használt emojik"};
inline const TextPair couldNotLoadPack{"Could not load emoji pack",
                                       "Nem sikerült betölteni az emoji csomagot"};
// The address of this pair and of the five after it is kept by emojiPickerSections(), so they must
// stay objects that live as long as the program.
inline const TextPair yellowHeads{"Yellow heads", "Sárga fejek"};
inline const TextPair heartsAndHands{"Hearts & hands", "Szívek és kezek"};
inline const TextPair animalsAndNature{"Animals & nature", "Állatok és természet"};
inline const TextPair foodAndDrink{"Food & drink", "Étel és ital"};
inline const TextPair celebrations{"Celebrations", "Ünneplés"};
inline const TextPair flags{"Flags", "Zászlók"};
}  // namespace EmojiPickerTexts

namespace StickerPickerTexts {
inline const TextPair recentlyUsed{"Recently used", "Nemrég használt"};
inline const TextPair allStickers{"All stickers", "Összes matrica"};
// Used offline when there are no packs; noPacksYet is its counterpart for an online pack list that
// loaded empty.
inline const TextPair noneCached{"No stickers cached on this device",
                                 "Nincs matrica gyorsítótárazva ezen az eszközön"};
inline const TextPair noPacksYet{"No sticker packs yet", "Még nincs matrica csomag"};
inline const TextPair couldNotLoad{"Could not load stickers",
                                   "Nem sikerült betölteni a matricákat"};
inline const TextPair resizeSticker{"Resize sticker", "Matrica méretezése"};
inline const TextPair cancel{"Cancel", "Mégse"};
inline const TextPair send{"Send", "Küldés"};
}  // namespace StickerPickerTexts
