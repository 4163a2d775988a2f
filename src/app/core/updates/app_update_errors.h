#pragma once
// What the user reads for a failed check, download or install: the raw text
// of the failure mapped to one of a few messages in the active language.

#include "l10n/app_localizations.h"

#include <QString>

#include <optional>

// The raw texts the update feature itself raises.
inline const QString kAppUpdateChecksumMismatch = QStringLiteral("Checksum mismatch");
inline const QString kAppUpdateDownloadFailed = QStringLiteral("Download failed");
inline const QString kAppUpdatePreviousBuildNotFound = QStringLiteral("previous_build_not_found");

QString formatAppUpdateErrorMessage(const AppLocalizations& l10n,
                                    const std::optional<QString>& raw);
