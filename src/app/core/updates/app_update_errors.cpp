/*
 * Maps the raw text of a failure to one of a few fixed bilingual messages. The text is lower-cased
 * and compared with groups of known fragments from top to bottom, and the first group that matches
 * decides, so narrow causes must stay above broad ones. Text that matches nothing, and a missing
 * or blank text, ends in the generic message.
 */
#include "core/updates/app_update_errors.h"

#include "core/net/api_errors.h"
#include "l10n/text_pair.h"

#include <initializer_list>

namespace {
namespace UpdateErrorTexts {
// English comes first in each pair and Hungarian second; the order is positional, so swapping the
// two would show the wrong language.
const TextPair previousGone{"Previous version is no longer available on the server.",
                            "Az el\u0151z\u0151 verzi\u00F3 m\u00E1r nem \u00E9rhet\u0151 el a "
                            "szerveren."};
const TextPair interrupted{
    "Download was interrupted. Check your connection and tap Download to try again.",
    "A let\u00F6lt\u00E9s megszakadt. Ellen\u0151rizd a kapcsolatot, majd koppints a "
    "Let\u00F6lt\u00E9s gombra."};
const TextPair noSpace{"Not enough storage space to save the update.",
                       "Nincs el\u00E9g t\u00E1rhely a friss\u00EDt\u00E9s ment\u00E9s\u00E9hez."};
const TextPair verification{
    "Downloaded file failed verification. Tap Download to try again.",
    "A let\u00F6lt\u00F6tt f\u00E1jl ellen\u0151rz\u00E9se sikertelen. Koppints a "
    "Let\u00F6lt\u00E9s gombra \u00E9s pr\u00F3b\u00E1ld \u00FAjra."};
const TextPair timedOut{
    "Download timed out. Try again \u2014 Wi\u2011Fi works best for large updates.",
    "A let\u00F6lt\u00E9s id\u0151t\u00FAll\u00E9p\u00E9s miatt meg\u00E1llt. "
    "Pr\u00F3b\u00E1ld \u00FAjra \u2014 Wi\u2011Fi-n megb\u00EDzhat\u00F3bb a nagy "
    "friss\u00EDt\u00E9s."};
const TextPair unreachable{
    "Can't reach the download server. Check your connection and try again.",
    "Nem \u00E9rhet\u0151 el a let\u00F6lt\u0151szerver. Ellen\u0151rizd a kapcsolatot "
    "\u00E9s pr\u00F3b\u00E1ld \u00FAjra."};
const TextPair updateGone{"This update is no longer available on the server.",
                          "Ez a friss\u00EDt\u00E9s m\u00E1r nem \u00E9rhet\u0151 el a "
                          "szerveren."};
const TextPair generic{"Something went wrong. Tap Download to try again.",
                       "Valami hiba t\u00F6rt\u00E9nt. Koppints a Let\u00F6lt\u00E9s gombra "
                       "\u00E9s pr\u00F3b\u00E1ld \u00FAjra."};
}  // namespace UpdateErrorTexts

// The comparison is case-sensitive, so the caller passes text already lower-cased and needles
// written in lower case.
bool containsAnyOf(const QString& text, std::initializer_list<const char*> needles) {
    for (const char* needle : needles)
        if (text.contains(QLatin1String(needle))) return true;
    return false;
}

}  // namespace

QString formatAppUpdateErrorMessage(const AppLocalizations& l10n,
                                    const std::optional<QString>& raw) {
    using namespace UpdateErrorTexts;
    // Tested first because everything below dereferences raw.
    if (!raw || raw->trimmed().isEmpty()) return l10n.text(generic);
    const QString lower = raw->toLower();
    // Must come before the 404 test below: such a text also contains "not found", but it concerns
    // the rollback target and not the offered update.
    if (containsAnyOf(lower, {"previous build not found", "previous_build_not_found"}))
        return l10n.text(previousGone);
    if (containsAnyOf(lower, {"connection closed while receiving data", "connection reset",
                              "software caused connection abort", "broken pipe"}))
        return l10n.text(interrupted);
    if (containsAnyOf(lower, {"no space", "disk full", "enospc", "not enough space"}))
        return l10n.text(noSpace);
    // kAppUpdateChecksumMismatch ends here: "Checksum mismatch" is lower-cased and then contains
    // "checksum".
    if (containsAnyOf(lower, {"checksum", "sha256", "integrity", "hash mismatch"}))
        return l10n.text(verification);
    if (containsAnyOf(lower,
                      {"receive timeout", "connection timeout", "timed out", "took too long"}))
        return l10n.text(timedOut);
    // The socket errors of the network library name themselves "SocketError".
    if (isTransientNetworkFailureMessage(*raw) ||
        containsAnyOf(lower, {"failed host lookup", "network is unreachable", "connection refused",
                              "can't reach", "connection error", "socketerror", "host not found"}))
        return l10n.text(unreachable);
    // Both fragments are required, since "not found" alone also occurs in failures that have
    // nothing to do with a missing release.
    if (lower.contains(QLatin1String("not found")) && lower.contains(QLatin1String("404")))
        return l10n.text(updateGone);
    // Broad error names are tried late so that a more telling fragment wins: "HttpError:
    // connection refused" has already returned the unreachable message above.
    if (containsAnyOf(lower, {"httperror", "protocolerror", "error: null"}))
        return l10n.text(interrupted);
    return l10n.text(generic);
}
