/*
 * Queues the trim on Qt's global thread pool, so release() returns without waiting for it.
 */
#include "core/base/heap_release.h"

#include "platform/process_stats.h"

#include <QThreadPool>

void HeapRelease::release() {
    QThreadPool::globalInstance()->start([] { releaseFreedHeapMemory(); });
}

const Provider<HeapRelease> heapReleaseProvider{
    [](ProviderContainer&) { return std::make_unique<HeapRelease>(); }};
