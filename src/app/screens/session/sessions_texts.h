/*
 * Defines the device sessions screen's strings as constants, from titles and buttons to dialog
 * texts, toast messages and the parts of a last-seen time. Each is made with
 * TextPair::englishOnly, so a language switch does not change them. Where %1 occurs, the text is a
 * pattern in QString::arg form and must be filled in before it is shown.
 */
#pragma once
// The device sessions screen's texts (English in both languages).

#include "l10n/text_pair.h"

namespace SessionsTexts {
inline const TextPair title = TextPair::englishOnly("Sessions");
inline const TextPair hint =
    TextPair::englishOnly("Devices where you are logged in. Sign out any you do not recognize.");
inline const TextPair retry = TextPair::englishOnly("Retry");
inline const TextPair refresh = TextPair::englishOnly("Refresh");
inline const TextPair here = TextPair::englishOnly("Here");
// The only pattern whose %1 follows other words with a separator; the row of the current device
// uses it in place of a bare subtitle.
inline const TextPair thisDevice = TextPair::englishOnly("This device · %1");
inline const TextPair signOutDeviceTooltip = TextPair::englishOnly("Sign out device");
// With a count of 2 this reads "Sign out other devices (2)".
inline const TextPair signOutOthersButton = TextPair::englishOnly("Sign out other devices (%1)");
inline const TextPair signOutAllButton = TextPair::englishOnly("Sign out all devices");
inline const TextPair cancel = TextPair::englishOnly("Cancel");
inline const TextPair deviceDialogTitle = TextPair::englishOnly("Sign out device?");
// The escaped quotes belong to the text and surround the device's label.
inline const TextPair deviceDialogBody = TextPair::englishOnly("Sign out \"%1\" remotely?");
inline const TextPair deviceDialogConfirm = TextPair::englishOnly("Sign out");
inline const TextPair othersDialogTitle = TextPair::englishOnly("Sign out other devices?");
// Unlike the text for all devices below, this one promises that the current session survives.
inline const TextPair othersDialogBody = TextPair::englishOnly(
    "Every other phone and computer will be signed out. This device stays logged in.");
inline const TextPair othersDialogConfirm = TextPair::englishOnly("Sign out others");
inline const TextPair allDialogTitle = TextPair::englishOnly("Sign out everywhere?");
inline const TextPair allDialogBody = TextPair::englishOnly(
    "All devices including this one will be signed out. You will need to log in again.");
inline const TextPair allDialogConfirm = TextPair::englishOnly("Sign out all");
inline const TextPair deviceSignedOut = TextPair::englishOnly("Device signed out");
inline const TextPair othersSignedOut = TextPair::englishOnly("Other devices signed out");
inline const TextPair activeNow = TextPair::englishOnly("Active now");
// A value of 5 gives "5m ago"; the unit is part of the pattern, so only the bare number is passed.
inline const TextPair minutesAgo = TextPair::englishOnly("%1m ago");
inline const TextPair daysAgo = TextPair::englishOnly("%1d ago");
}  // namespace SessionsTexts
