#pragma once
// The assistant persona's once-a-day morning request: between 04:00 and
// 09:59 local time, at most once per local calendar day (asked or failed),
// only while the routine is switched on, someone is signed in and online,
// and the server has a bot user to greet with. The weather is handed to the
// server first. The home calls it 2 s after it opens; nothing else does.

#include "core/base/providers.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <optional>

// "2026-12-13": the local calendar date of `now`.
QString localDateKey(const QDateTime& now);
// 04:00:00 to 09:59:59 local time.
bool isMorningRoutineWindow(const QDateTime& now);
// The date of the last morning request ("nivora_last_morning_routine_date").
std::optional<QString> lastMorningRoutineDate();
void setLastMorningRoutineDate(const QString& date);

QCoro::Task<void> maybeTriggerMorningRoutine(ProviderContainer* container);
