/*
 * Holds the home's display strings as constants, in English and Hungarian or, where made with
 * englishOnly(), in English alone. Code hands a constant to the localizations' text() when it
 * needs the string, so a language switch needs no change here. Being inline, each constant is one
 * object for the whole program and its address can be kept, as the ticket card does while it picks
 * a category label.
 */
#pragma once
// The home's own texts.

#include "l10n/text_pair.h"

namespace HomeTexts {
inline const TextPair homeTab{"Home", "Kezdőlap"};
inline const TextPair serverTab{"Server", "Szerver"};
inline const TextPair people = TextPair::englishOnly("People");
inline const TextPair wantsToConnect = TextPair::englishOnly("%1 wants to connect");
inline const TextPair connectionRequests = TextPair::englishOnly("%1 connection requests");
inline const TextPair oneIssue{"Discovered 1 issue", "1 felfedezett hiba"};
// The caller has to fill in %1 with the count; one issue has its own text because the English noun
// changes.
inline const TextPair manyIssues{"Discovered %1 issues", "%1 felfedezett hiba"};
inline const TextPair activity{"ACTIVITY", "AKTIVITÁS"};
// The leading space belongs to the text: a count of 5 put straight before it gives "5 messages".
inline const TextPair messagesSuffix{" messages", " üzenet"};
inline const TextPair todaySuffix{" today", " ma"};
inline const TextPair chatsSuffix{" chats", " csevegés"};
inline const TextPair membersSuffix{" members", " tag"};
inline const TextPair mediaSuffix{" media", " média"};
inline const TextPair newGroupTitle{"Start a group chat", "Csoportos beszélgetés indítása"};
inline const TextPair newGroupBody{"Bring several people into one conversation",
                                   "Több embert egy beszélgetésbe hívj"};
inline const TextPair upcomingTicket{"Upcoming ticket", "Közelgő jegy"};
inline const TextPair recentTicket{"Recent ticket", "Friss jegy"};
inline const TextPair untitled{"Untitled", "Névtelen"};
inline const TextPair dismiss{"Dismiss", "Elrejtés"};
inline const TextPair flight{"Flight", "Repülő"};
inline const TextPair ferry{"Ferry", "Komp"};
inline const TextPair train{"Train", "Vonat"};
inline const TextPair other{"Other", "Egyéb"};
inline const TextPair close{"Close", "Bezárás"};
inline const TextPair mediaBank{"Media Bank", "Média bank"};
inline const TextPair notes{"Notes", "Jegyzetek"};
inline const TextPair board{"Board", "Tábla"};
inline const TextPair comingSoon{"This part of the home is coming soon.",
                                 "A kezdőlapnak ez a része hamarosan elkészül."};
}  // namespace HomeTexts
