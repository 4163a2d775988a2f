#pragma once
// The pet-health feature status as last read from or written to the local
// pet-health cache (the "kelvix:status" row of the database's kelvix_cache
// table), kept in memory so that the first screens know at once whether to
// show the feature, before the server has answered.

#include "core/db/local_db.h"
#include "models/kelvix_models.h"

#include <QCoroTask>

#include <optional>

inline constexpr char kKelvixStatusCacheKey[] = "kelvix:status";

// The memo: the last status read from or written to the cache, if any.
std::optional<KelvixStatus> kelvixHealthStatusMemo();
void setKelvixHealthStatusMemo(std::optional<KelvixStatus> status);

// Reads the cached status into the memo (none when no row is stored). Uses a
// handle of its own on the database file, closed again when done. A row that
// is no status object leaves the memo empty and prints
// "preloadKelvixHealthStatusFromDisk failed: <error>"; it never fails.
QCoro::Task<void> preloadKelvixHealthStatusFromDisk(LocalDbOptions options = {});
