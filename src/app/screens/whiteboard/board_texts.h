/*
 * Holds the board's wording as English and Hungarian pairs, or as one English text through
 * englishOnly. The entries are inline constants, so all source files that include the header share
 * the same objects. Texts with numbered placeholders must be filled with arg() before they are
 * shown.
 */
#pragma once
// The shared board's texts.

#include "l10n/text_pair.h"

namespace BoardTexts {
inline const TextPair title{"Board", "Tábla"};
inline const TextPair back{"Back", "Vissza"};
inline const TextPair retry{"Retry", "Újra"};
inline const TextPair pen{"Pen", "Toll"};
inline const TextPair eraser{"Eraser", "Radír"};
inline const TextPair addImage{"Add image layer", "Képréteg hozzáadása"};
inline const TextPair undo{"Undo", "Visszavonás"};
inline const TextPair exportPng{"Export PNG", "PNG export"};
inline const TextPair share{"Share in chat", "Megosztás chatbe"};
inline const TextPair more{"More", "Továbbiak"};
inline const TextPair width{"Width", "Vastagság"};
inline const TextPair clearMine{"Clear my drawings", "Saját rajzok törlése"};
inline const TextPair clearMineMessage{"Remove all strokes and images you placed on the board?",
                                       "Töröljük az összes saját vonaladat és képedet a tábláról?"};
inline const TextPair blank{"Start blank board", "Üres tábla"};
// Adjacent literals are joined without a separator, so the space closing each unfinished piece is
// needed. The text promises one step back: blank board A, then its successor B, and A can no
// longer be restored.
inline const TextPair blankMessage{
    "Archive the current board and start fresh. You can restore it once unless you start blank "
    "again.",
    "Az aktuális tábla archiválása és újrakezdés. Egyszer visszaállítható, hacsak újra nem "
    "indítasz üres táblát."};
inline const TextPair restore{"Restore previous board", "Előző tábla visszaállítása"};
inline const TextPair restoreMessage{"Replace the current board with the archived version?",
                                     "Felülírja az aktuális táblát az archivált verzióval?"};
inline const TextPair clearAll{"Clear whole board", "Egész tábla törlése"};
// Unlike clearMineMessage, this warns that other people's drawings go too and that there is no
// restore.
inline const TextPair clearAllMessage{
    "Erase everything on the board for everyone? This cannot be undone.",
    "Mindenki számára törli a teljes táblát? Ez nem vonható vissza."};
inline const TextPair cancel{"Cancel", "Mégse"};
inline const TextPair ok = TextPair::englishOnly("OK");
inline const TextPair saveTitle = TextPair::englishOnly("Save board");
// %1 takes the place the picture was saved to.
inline const TextPair savedTo = TextPair::englishOnly("Saved to %1");
inline const TextPair saveFailed = TextPair::englishOnly("Could not save the board");
inline const TextPair exportFailed{"Could not make a picture of the board",
                                   "Nem sikerült képet készíteni a tábláról"};
inline const TextPair placeTitle{"Place image", "Kép elhelyezése"};
inline const TextPair placeConfirm{"Add to board", "Hozzáadás a táblához"};
// The text states the stacking order, images below strokes, so it has to change if the painting
// order does.
inline const TextPair placeHelp{
    "Pinch to zoom and drag to move. Images stack as layers under your drawings.",
    "Csípéssel nagyíthatsz, húzással mozgathatod. A képek rétegként a rajzok alatt "
    "helyezkednek el."};
inline const TextPair uploading{"Uploading image…", "Kép feltöltése…"};
inline const TextPair layerAdded{"Image layer added", "Képréteg hozzáadva"};
inline const TextPair imageUnreadable{"This file is not an image that can be read",
                                      "Ez a fájl nem olvasható képként"};
// Same wording as addImage in both languages; a change to one leaves the other as it was.
inline const TextPair pickImage{"Add image layer", "Képréteg hozzáadása"};
// %1 is the number before the sign and %2 the one after it: 1280 and 720 give "1280×720 view".
inline const TextPair referenceView = TextPair::englishOnly("%1×%2 view");
}  // namespace BoardTexts
