#pragma once
// Start-up phases on one clock. Each mark is logged under "quillo.startup"
// (debug level) with the milliseconds since the process started and the
// private memory then. With QUILLO_STARTUP_PROBE set it is also printed for
// the start-up benchmark as "QUILLO_PHASE <name> <monotonic ms> <private kB>
// <private dirty kB>", so the benchmark can place it against the moment it
// started the process.

#include "platform/process_stats.h"

// Private_Clean + Private_Dirty of the whole process, in kB (-1 unknown).
long processPrivateKilobytes();

// `name` is one word (no spaces). Only the first mark of a name counts.
void markStartupPhase(const char* name);
