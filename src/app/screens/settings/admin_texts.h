#pragma once
// The texts of the administrator menu and the admin panel.

#include "l10n/text_pair.h"

namespace AdminTexts {
inline const TextPair menuTitle{"Administrator", "Adminisztr\u00E1tor"};
inline const TextPair notAllowed = TextPair::englishOnly("\u2014");
inline const TextPair panelTitle = TextPair::englishOnly("Admin panel");
inline const TextPair panelSubtitle{"Users", "Felhaszn\u00E1l\u00F3k"};
inline const TextPair labelsTitle{"Sticker labels", "Matrica c\u00EDmk\u00E9k"};
inline const TextPair labelsSubtitle{
    "Teach Nivora what each sticker means",
    "Tan\u00EDtsd meg Nivor\u00E1nak, mit jelentenek a matric\u00E1k"};
inline const TextPair nivoraTitle{"Nivora raw responses", "Nivora nyers v\u00E1laszok"};
inline const TextPair nivoraSubtitle{
    "Failures, timing, tool calls",
    "Hib\u00E1k, id\u0151z\u00EDt\u00E9s, eszk\u00F6zh\u00EDv\u00E1sok"};
inline const TextPair crashTitle{"Server crash reports",
                                 "Szerver \u00F6sszeoml\u00E1si jelent\u00E9sek"};
inline const TextPair crashSubtitle{
    "Browse uploaded errors from all devices",
    "Minden eszk\u00F6zr\u0151l felt\u00F6lt\u00F6tt hib\u00E1k b\u00F6ng\u00E9sz\u00E9se"};

inline const TextPair usersSection{"Users", "Felhaszn\u00E1l\u00F3k"};
// Each mark brings its own leading separator, so marks can be appended one after another: " -
// admin" and then " - deactivated" give " - admin - deactivated".
inline const TextPair founderMark{" - founder admin", " - alap\u00EDt\u00F3 admin"};
inline const TextPair adminMark = TextPair::englishOnly(" - admin");
inline const TextPair deactivatedMark{" - deactivated", " - deaktiv\u00E1lva"};
inline const TextPair you{"You", "Te"};
inline const TextPair activate{"Activate", "Aktiv\u00E1l\u00E1s"};
inline const TextPair deactivate{"Deactivate", "Deaktiv\u00E1l\u00E1s"};
inline const TextPair demote{"Remove admin", "Admin jog elv\u00E9tele"};
inline const TextPair promote{"Make admin", "Admin jog ad\u00E1sa"};
inline const TextPair reset{"Reset password", "Jelsz\u00F3 vissza\u00E1ll\u00EDt\u00E1sa"};
// The minimum is plain text in both languages, here and in password, so changing it means editing
// four strings.
inline const TextPair newPassword{"New password (min 8 chars)",
                                  "\u00DAj jelsz\u00F3 (min. 8 kar.)"};
inline const TextPair passwordUpdated{"Password updated", "Jelsz\u00F3 friss\u00EDtve"};
inline const TextPair addUser{"Add user", "Felhaszn\u00E1l\u00F3 hozz\u00E1ad\u00E1sa"};
inline const TextPair displayName{"Display name", "Megjelen\u00EDtett n\u00E9v"};
inline const TextPair email{"Email", "E-mail"};
inline const TextPair password{"Password (min 8 chars)", "Jelsz\u00F3 (min. 8 kar.)"};
inline const TextPair add{"Add", "Hozz\u00E1ad\u00E1s"};
inline const TextPair userAdded{"User added", "Felhaszn\u00E1l\u00F3 hozz\u00E1adva"};
inline const TextPair cancel{"Cancel", "M\u00E9gse"};
inline const TextPair ok = TextPair::englishOnly("OK");
inline const TextPair stickersSection{"Stickers", "Matric\u00E1k"};
inline const TextPair uploadPack{"Upload sticker pack", "Matrica csomag felt\u00F6lt\u00E9se"};
inline const TextPair uploadPackSubtitle{"PNG, GIF or WebP files",
                                         "PNG, GIF vagy WebP f\u00E1jlok"};
inline const TextPair packName{"Sticker pack name", "Matrica csomag neve"};
// The pack's name goes between the two halves.
inline const TextPair uploadedBefore{"Uploaded pack \"", "Felt\u00F6ltve: \u201E"};
// Closes the quotation mark opened in uploadedBefore: a pack called Cats reads Uploaded pack
// "Cats". The Hungarian halves use a different pair of marks, so change both halves together.
inline const TextPair uploadedAfter{"\"", "\u201D"};
}  // namespace AdminTexts
