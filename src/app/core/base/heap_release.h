#pragma once
// Hands the pages the program has freed back to the system. The allocator
// keeps freed memory for later use, so after a burst of work that freed much
// (a chat's history paged through, its rows gone again) the process would
// hold it long after. Asked once such a burst is over, never per frame.
#include "core/base/providers.h"

class HeapRelease {
public:
    virtual ~HeapRelease() = default;
    // Trims on a worker thread: a large heap takes milliseconds to walk.
    virtual void release();
};

extern const Provider<HeapRelease> heapReleaseProvider;
