#pragma once
// What the system says about this process: its memory and how long it has
// run. Qt-free; one implementation per platform in platform/<os>/.

#include <cstdint>
#include <optional>

// The process's private pages, in kB (-1 unknown). The clean ones are mostly
// library code and data read from files that no other process maps right
// now, so they shrink when another Qt program runs beside; the dirty ones
// (heap, stacks, relocated data, graphics buffers) are the process's own.
// Where the system does not tell the two apart, everything counts as dirty.
struct PrivateMemory {
    long cleanKb = -1;
    long dirtyKb = -1;
};
PrivateMemory processPrivateMemory();

// The process's resident memory (working set) in bytes; none when unknown.
std::optional<std::int64_t> processResidentBytes();

// A monotonic clock in milliseconds, the one other programs on the machine
// read too (the start-up benchmark places our marks against its own).
double monotonicClockMs();

// Milliseconds since the process started; -1 when unknown.
double msSinceProcessStart();

// Returns the heap's free pages to the system, which the allocator would
// otherwise keep; what the process still uses stays where it is.
void releaseFreedHeapMemory();
