/*
 * Keeps the English and Hungarian wording for uploads in one place, as TextPair constants from
 * which AppLocalizations::text picks, as mediaUploadKindLabel does for the kinds. Being inline,
 * they can sit in a header that several sources include.
 */
#pragma once
// Texts of the upload queue and its progress views.

#include "l10n/text_pair.h"

namespace UploadTexts {
inline const TextPair kindImage{"Photo", "Fotó"};
inline const TextPair kindVideo{"Video", "Videó"};
// Given to every audio file, an .mp3 as well as a recording, because mediaUploadKindLabel sees
// only the kind.
inline const TextPair kindAudio{"Voice message", "Hangüzenet"};
inline const TextPair kindFile{"File", "Fájl"};

inline const TextPair preparingVideo{"Preparing video…", "Videó előkészítése…"};
// Followed by the percentage: "Preparing video… 42%".
inline const TextPair preparingVideoAt{"Preparing video… ", "Videó előkészítése… "};
inline const TextPair uploadingOneOfOne{"Uploading 1/1 — ", "Feltöltés 1/1 — "};
inline const TextPair barFallback{"Uploading…", "Feltöltés…"};
inline const TextPair background{"Background", "Háttér"};
inline const TextPair cancel{"Cancel", "Mégse"};
inline const TextPair waiting{"Waiting…", "Várakozás…"};
inline const TextPair uploadingAt{"Uploading… ", "Feltöltés… "};
inline const TextPair backgroundUploads{"Background uploads", "Háttérfeltöltések"};
inline const TextPair mediaBankUploading{"Uploading…", "Feltöltés…"};
inline const TextPair cancelAll{"Cancel all", "Összes megszakítása"};
}  // namespace UploadTexts
