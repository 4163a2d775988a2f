/*
 * Holds the wording of the journal pages as pairs of one English and one Hungarian text, which the
 * models turn into the current language through the localizations provider. The models look the
 * pairs up when a property is read, so a language switch needs just a change signal. Some entries
 * are not whole sentences but pieces completed by the caller, with a placeholder or a leading
 * space. The function at the end links a ticket category to its pair.
 */
#pragma once
// The journal screens' texts, English and Hungarian side by side.

#include "l10n/text_pair.h"
#include "models/journal_models.h"

namespace JournalTexts {
// As inline constants these are one object each for the whole program, however many sources
// include the header. Accented letters are written as escapes, which keeps the source plain ASCII.
inline const TextPair screenTitle{"Notes and more", "Jegyzetek \u00E9s t\u00F6bb"};
inline const TextPair notes{"Notes", "Jegyzetek"};
inline const TextPair checklists{"Checklists", "List\u00E1k"};
inline const TextPair tickets{"Tickets", "Jegyek"};
inline const TextPair notesEmpty{"No notes yet \u2014 tap + to create one.",
                                 "M\u00E9g nincs jegyzet \u2014 koppints a + gombra."};
inline const TextPair checklistsEmpty{
    "No checklists yet \u2014 tap + for groceries or to-dos.",
    "M\u00E9g nincs lista \u2014 bev\u00E1s\u00E1rl\u00F3list\u00E1khoz koppints a + gombra."};
inline const TextPair ticketsEmpty{
    "No tickets yet \u2014 save boarding passes and bookings here.",
    "M\u00E9g nincs jegy \u2014 mentsd ide a besz\u00E1ll\u00F3k\u00E1rty\u00E1kat."};
// The note editor shows this when both the title and the first line of the trimmed body are blank.
inline const TextPair untitled{"Untitled", "N\u00E9vtelen"};
inline const TextPair noItems{"No items yet", "M\u00E9g nincs elem"};
inline const TextPair upcoming{"Upcoming", "K\u00F6zelg\u0151"};
inline const TextPair past{"Past", "Kor\u00E1bbi"};
inline const TextPair retry{"Retry", "\u00DAjra"};
inline const TextPair add{"Add", "Hozz\u00E1ad\u00E1s"};
// Used by the note editor and the ticket editor alike, so a new wording changes both.
inline const TextPair back{"Back", "Vissza"};

// Item menus.
inline const TextPair copy{"Copy to clipboard", "M\u00E1sol\u00E1s a v\u00E1g\u00F3lapra"};
inline const TextPair copied{"Copied to clipboard", "V\u00E1g\u00F3lapra m\u00E1solva"};
inline const TextPair share{"Share", "Megoszt\u00E1s"};
// Names the menu row and is also the title of the page that lists the chats.
inline const TextPair shareToChat{"Share to chat", "Megoszt\u00E1s chatbe"};
// The constant cannot be called "delete", as that is a C++ keyword.
inline const TextPair remove{"Delete", "T\u00F6rl\u00E9s"};
inline const TextPair cancel{"Cancel", "M\u00E9gse"};
inline const TextPair shareFailed{"Could not share", "Nem siker\u00FClt megosztani"};
inline const TextPair menu{"More", "Tov\u00E1bbiak"};

// Ticket categories.
inline const TextPair flight{"Flight", "Rep\u00FCl\u0151"};
inline const TextPair ferry{"Ferry", "Komp"};
inline const TextPair train{"Train", "Vonat"};
inline const TextPair other{"Other", "Egy\u00E9b"};

// Note editor.
inline const TextPair edit{"Edit", "Szerkeszt\u00E9s"};
inline const TextPair noteTitleHint{"Note title", "Jegyzet c\u00EDme"};
inline const TextPair noteBodyHint{"Write a note\u2026", "\u00CDrj egy jegyzetet\u2026"};

// Checklist editor.
inline const TextPair checklistNameHint{"Checklist name", "Lista neve"};
inline const TextPair allDone{"All done!", "K\u00E9sz is!"};
inline const TextPair addItemHint{"Add item\u2026", "Elem hozz\u00E1ad\u00E1sa\u2026"};

// Ticket editor and preview.
inline const TextPair ticketNameHint{"Ticket name", "Jegy neve"};
inline const TextPair category{"Category", "Kateg\u00F3ria"};
inline const TextPair dateTime{"Date & time", "D\u00E1tum \u00E9s id\u0151"};
inline const TextPair noDate{"No date set", "Nincs d\u00E1tum"};
// Has the same Hungarian word as the "Delete" row but another English one, so the two need
// separate pairs.
inline const TextPair clear{"Clear", "T\u00F6rl\u00E9s"};
inline const TextPair attachments{"Attachments", "Csatolm\u00E1nyok"};
// The leading space is part of the text, since the ticket editor puts the count straight in front:
// 3 attachments read "3 files".
inline const TextPair filesSuffix{" files", " f\u00E1jl"};
inline const TextPair noAttachments{
    "No attachments yet \u2014 tap attach to add photos or PDFs.",
    "M\u00E9g nincs csatolm\u00E1ny \u2014 adj hozz\u00E1 fot\u00F3t vagy PDF-et."};
inline const TextPair attach{"Attach", "Csatol\u00E1s"};
inline const TextPair attachTitle{"Attach a photo or PDF", "Fot\u00F3 vagy PDF csatol\u00E1sa"};
inline const TextPair attachFailed{"Could not attach the file",
                                   "Nem siker\u00FClt csatolni a f\u00E1jlt"};
inline const TextPair previewTitle{"Ticket preview", "Jegy el\u0151n\u00E9zet"};
inline const TextPair openTicket{"Open ticket", "Jegy megnyit\u00E1sa"};
// The two Hungarian literals are joined by the compiler, so the space before the break has to
// stay.
inline const TextPair previewHint{
    "Tap an attachment to open it full screen for scanning or inspection.",
    "Koppints a mell\u00E9kletre a teljes k\u00E9perny\u0151s megnyit\u00E1shoz \u2014 QR-k\u00F3d "
    "vagy ellen\u0151rz\u00E9s."};
inline const TextPair ok{"OK", "Rendben"};
inline const TextPair pickDate{"Choose a day", "V\u00E1lassz napot"};
inline const TextPair pickTime{"Choose a time", "V\u00E1lassz id\u0151pontot"};
// The day picker's heading: %1 the month's name, %2 the year.
inline const TextPair monthOfYear{"%1 %2", "%2. %1"};

// Share to chat.
inline const TextPair group{"Group", "Csoport"};
// The chat's title replaces %1 before the toast is shown: for "Family" it reads "Shared with
// Family". Both languages need the placeholder.
inline const TextPair sharedWith{"Shared with %1", "Megosztva: %1"};

// Quick reference.
inline const TextPair phoneTitle{"Phone number", "Telefonsz\u00E1m"};
inline const TextPair addressTitle{"Address", "C\u00EDm"};
inline const TextPair addPhone{"Add phone number", "Telefonsz\u00E1m hozz\u00E1ad\u00E1sa"};
inline const TextPair addAddress{"Add address", "C\u00EDm hozz\u00E1ad\u00E1sa"};
inline const TextPair save{"Save", "Ment\u00E9s"};
inline const TextPair close{"Close", "Bez\u00E1r\u00E1s"};
}  // namespace JournalTexts

// Returns a reference to a constant that lives as long as the program, so callers may keep it. The
// category "other" leaves the switch and shares the last return with values outside the enum.
inline const TextPair& journalTicketCategoryLabel(TicketCategory category) {
    switch (category) {
        case TicketCategory::flight:
            return JournalTexts::flight;
        case TicketCategory::ferry:
            return JournalTexts::ferry;
        case TicketCategory::train:
            return JournalTexts::train;
        case TicketCategory::other:
            break;
    }
    return JournalTexts::other;
}
