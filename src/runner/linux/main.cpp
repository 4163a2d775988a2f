#include "guarded_application.h"
#include "linux_startup.h"
#include "text_conversion.h"

int main(int argc, char** argv) {
    // Taken before Qt removes the options it understands: the client gets the
    // command line exactly as given.
    auto arguments = quillo::runner::argumentsFromUtf8(argc, argv);
    GuardedApplication app(argc, argv);
    return runLinuxRunner(QGuiApplication::applicationDirPath(), std::move(arguments));
}
