#include <malloc.h>

#include "guarded_application.h"
#include "linux_startup.h"
#include "text_conversion.h"

int main(int argc, char** argv) {
    // One malloc arena for every thread: the render, rasteriser, pool and
    // database threads each kept an arena of their own, several MB of
    // private memory for little gain; the per-thread caches still serve
    // most allocations without the lock.
    mallopt(M_ARENA_MAX, 1);
    // Taken before Qt removes the options it understands: the client gets the
    // command line exactly as given.
    auto arguments = quillo::runner::argumentsFromUtf8(argc, argv);
    GuardedApplication app(argc, argv);
    return runLinuxRunner(QGuiApplication::applicationDirPath(), std::move(arguments));
}
