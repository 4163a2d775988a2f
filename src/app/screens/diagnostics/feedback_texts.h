#pragma once
// Texts the three feedback screens share, and the ticket facts each of them
// shows the same way.

#include "core/diagnostics/feedback_tickets.h"
#include "core/shell/localizations.h"

#include <QVariantMap>

inline const TextPair kFeedbackKindBug{"Bug", "Hiba"};
inline const TextPair kFeedbackKindFeature{"Feature request", "Funkci\u00F3k\u00E9r\u00E9s"};
inline const TextPair kFeedbackStatusOpen{"Open", "Nyitott"};
inline const TextPair kFeedbackStatusResolved{"Resolved", "Megoldva"};
inline const TextPair kFeedbackResolvedIn{"Resolved in version: %1",
                                          "Megoldva ebben a verzi\u00F3ban: %1"};
inline const TextPair kFeedbackLoadFailed{"Could not load tickets",
                                          "Nem siker\u00FClt bet\u00F6lteni"};
inline const TextPair kFeedbackSaveFailed{"Could not save ticket", "Nem siker\u00FClt menteni"};
inline const TextPair kFeedbackCancel{"Cancel", "M\u00E9gse"};

// "Resolved in version: <label>" for a resolved ticket with a version, else "".
QString feedbackResolvedLine(const FeedbackTicket& ticket, const LocalizationsNotifier& l10n);
// Abbreviated month, day and 24-hour time in local time ("Dec 16, 14:05").
QString feedbackShortTime(const QDateTime& time);
