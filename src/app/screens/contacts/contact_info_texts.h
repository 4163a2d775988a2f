/*
 * Holds the contact page's wording as constant pairs, English first and Hungarian second, from row
 * labels and their sub lines to dialog questions, buttons and toasts. contactInfoTextMap() takes
 * the app's localizations object and hands out the view's texts as a map. That map is returned by
 * value, so one built before a language switch has to be built again to show the new language.
 * Each constant is inline, so the sources that include this header share one object. Accented
 * letters stand in the literals as they are, so the file must stay UTF-8.
 */
#pragma once
// The contact page's texts, English and Hungarian.
#include "l10n/text_pair.h"

#include <QVariantMap>

// A forward declaration is enough because the function below takes the notifier by reference; a
// source that calls its methods needs its full header.
class LocalizationsNotifier;

namespace ContactInfoTexts {
// Only %1 is a placeholder, the second percent sign is printed: with QString::arg, 80 gives "80%
// battery" or "80% akku".
inline const TextPair batteryLine{"%1% battery", "%1% akku"};
inline const TextPair activeClients{"Active clients", "Aktív kliensek"};
inline const TextPair morningRoutine{"Morning routine", "Reggeli rutin"};
// The hours are written into the wording without a placeholder, so a change of the morning window
// has to be made in both languages.
inline const TextPair morningRoutineSub{
    "Nivora sends a friendly morning message when you open the app between 4 and 10 AM.",
    "Nivora reggeli üzenetet küld, amikor 4 és 10 óra között megnyitod az alkalmazást."};
inline const TextPair hideFromChats{"Hide conversation from Chats",
                                    "Csevegés elrejtése a listából"};
// Neighbouring literals are joined with nothing between them, so a piece that breaks mid-sentence
// keeps its trailing space; without it this would read "you canstill reach them". The comma
// outside the quotes splits English from Hungarian, and losing it would merge both into a single
// argument.
inline const TextPair hideFromChatsSub{
    "Removes this chat from the Chats list only — your conversation stays open and you can "
    "still reach them from People",
    "Csak a Csevegések listából tűnik el — a beszélgetés megmarad, az Emberek menüből "
    "továbbra is elérhető"};
inline const TextPair encryption{"End-to-end encryption", "Végponttól végpontig titkosítás"};
inline const TextPair encryptionSub{
    "One of you turns this on for the chat. Both of you need to have opened Quillo at least "
    "once so encryption keys can sync.",
    "Egyikőtök bekapcsolja a beszélgetéshez. Mindketten nyissátok meg legalább egyszer a "
    "Quillo-t, hogy a titkosítási kulcsok szinkronizálódjanak."};
inline const TextPair nicknameTitle{"Nickname", "Becenév"};
inline const TextPair nicknameHint{"Display name for this chat",
                                   "Megjelenített név ehhez a csevegéshez"};
inline const TextPair hideSeenTitle{"Hide seen status", "Láttam státusz elrejtése"};
inline const TextPair hideSeenSub{
    "This person will not see when you are online or last active in this chat",
    "Ez a személy nem látja, ha online vagy vagy mikor voltál utoljára aktív ebben a "
    "csevegésben"};
inline const TextPair allMedia{"ALL MEDIA", "ÖSSZES MÉDIA"};
inline const TextPair seeAll{"See all", "Összes"};
inline const TextPair noMedia{"No photos or videos in this chat yet.",
                              "Még nincs fotó vagy videó ebben a csevegésben."};
inline const TextPair cachedHere{"Cached on this device", "Gyorsítótárazva ezen az eszközön"};
inline const TextPair calculating{"Calculating…", "Számítás…"};
inline const TextPair deleteAllMedia{"Delete all media", "Összes média törlése"};
inline const TextPair wallpaper{"Wallpaper", "Háttér"};
inline const TextPair wallpaperSub{"Only visible to you — others in this chat won't see it",
                                   "Csak neked látszik — a beszélgetés többi tagja nem látja"};
inline const TextPair emptyChatRow{"Empty chat", "Csevegés ürítése"};
inline const TextPair emptyChatSub{"Delete all messages and media on your device only",
                                   "Összes üzenet és média törlése csak a te eszközödről"};
inline const TextPair deleteRow{"Delete conversation", "Csevegés törlése"};
inline const TextPair deleteRowSub{
    "Hides this chat from your list and clears messages on this device",
    "Elrejti a csevegést a listádról és törli az üzeneteket ezen az eszközön"};
// The group page keeps its own Cancel and Save pairs, so new wording here does not reach that
// page.
inline const TextPair cancel{"Cancel", "Mégse"};
inline const TextPair save{"Save", "Mentés"};
inline const TextPair deleteButton{"Delete", "Törlés"};
inline const TextPair emptyTitle{"Empty this chat?", "Üríted ezt a csevegést?"};
inline const TextPair emptyBody{
    "All messages and media will be removed from this chat on your device only. The "
    "conversation stays in your chat list. Other participants are not affected.",
    "Minden üzenet és média törlődik erről az eszközről. A csevegés megmarad a listában. A "
    "többi résztvevőt nem érinti."};
inline const TextPair deleteTitle{"Delete this conversation?", "Törlöd ezt a csevegést?"};
inline const TextPair deleteBody{
    "This chat will be removed from your Chats list and all messages and media will be "
    "deleted on your device only. You can still message this person from People. Other "
    "participants are not affected.",
    "A csevegés eltűnik a listából, és minden üzenet és média törlődik a te eszközödről. Az "
    "Emberek menüből továbbra is írhatsz neki. A többi résztvevőt nem érinti."};
inline const TextPair sureTitle{"Are you sure?", "Biztos vagy benne?"};
// Fits deleting only: it says the chat disappears from Chats until someone writes again, while
// emptyBody promises that the conversation stays in the list.
inline const TextPair sureBody{
    "This cannot be undone on your device. The chat will disappear from Chats until you "
    "message them again or they message you.",
    "A te eszközödről nem vonható vissza. A csevegés addig nem jelenik meg újra, amíg újra "
    "nem írsz neki, vagy ő nem ír neked."};
inline const TextPair deleteMediaTitle{"Delete media from this device?",
                                       "Média törlése erről az eszközről?"};
// Speaks of photos and videos only, so it does not fit emptying the chat, which takes the messages
// too.
inline const TextPair deleteMediaBody{
    "Photos and videos will be removed from this chat on your device only. Other "
    "participants are not affected.",
    "A fotók és videók csak a te eszközödről törlődnek ebből a csevegésből. A többi "
    "résztvevőt nem érinti."};
inline const TextPair hiddenFromChatsToast{"Hidden from Chats list",
                                           "Elrejtve a Csevegések listában"};
inline const TextPair shownInChatsToast{"Shown in Chats list again",
                                        "Újra látható a Csevegések listában"};
inline const TextPair emptiedToast{"Chat emptied on your device",
                                   "Csevegés ürítve a te eszközödről"};
inline const TextPair deletedToast{"Conversation deleted on your device",
                                   "Csevegés törölve a te eszközödről"};
inline const TextPair mediaRemovedToast{"Media removed from this device",
                                        "Média eltávolítva erről az eszközről"};
// Asks for encryption to be turned on again later, since the other side has no keys yet; this is
// the condition encryptionSub announces, that both have opened the app at least once.
inline const TextPair partnerHasNoKeys{
    "Your contact has not opened Quillo yet. Ask them to sign in, then turn encryption on "
    "again.",
    "A partnered még nem nyitotta meg a Quillo-t. Kérd meg, hogy jelentkezzen be, majd "
    "kapcsold be újra a titkosítást."};
inline const TextPair pickTitle{"Choose a picture", "Válassz képet"};
}  // namespace ContactInfoTexts

// Every text the view shows, by key.
QVariantMap contactInfoTextMap(const LocalizationsNotifier& l10n);
