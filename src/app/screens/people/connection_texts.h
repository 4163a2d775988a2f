/*
 * Holds the wording that the connection flow puts into its dialogs, toasts and sheet; where a text
 * has %1, the flow fills in the person's display name with QString::arg.
 */
#pragma once
// The connection requests flow's texts (English in both languages).

#include "l10n/text_pair.h"

namespace ConnectionTexts {
inline const TextPair sheetHeader = TextPair::englishOnly("Connection requests");
inline const TextPair wantsToConnect = TextPair::englishOnly("Wants to connect");
inline const TextPair silentlyDecline = TextPair::englishOnly("Silently decline");
inline const TextPair decline = TextPair::englishOnly("Decline");
inline const TextPair accept = TextPair::englishOnly("Accept");
inline const TextPair requestTitle = TextPair::englishOnly("Request connection");
inline const TextPair requestBody =
    TextPair::englishOnly("Send a connection request to %1? You can chat once they accept.");
inline const TextPair cancel = TextPair::englishOnly("Cancel");
inline const TextPair sendRequest = TextPair::englishOnly("Send request");
// Shown after a request is sent and also when a tap finds one still pending, so the wording has to
// fit both.
inline const TextPair requestSent = TextPair::englishOnly("Connection request sent to %1");
inline const TextPair incomingTitle = TextPair::englishOnly("Connection request");
inline const TextPair incomingBody = TextPair::englishOnly("%1 wants to connect with you.");
inline const TextPair connectedWith = TextPair::englishOnly("Connected with %1");
// Serves as the toast after the user declines someone and as the title of the dialog that says the
// other person declined, so it names neither side.
inline const TextPair declined = TextPair::englishOnly("Connection declined");
inline const TextPair declinedBody =
    TextPair::englishOnly("%1 declined your connection request. Send another request?");
inline const TextPair requestAgain = TextPair::englishOnly("Request again");
}  // namespace ConnectionTexts
