/*
 * Prepares what a host needs before the engine runs: window geometry in device pixels, the
 * engine's file paths and their C view, and the start-up sequence that yields the exit code.
 */
#include "runner_setup.h"

namespace quillo::runner {

// A DPI of 0 counts as 96. At 144 the scale is 1.5, so 1280 by 720 at 10,10 becomes 1920 by 1080
// at 15,15.
WindowRect scaleForDpi(Point origin, Size size, uint32_t dpi) {
    const double scale = (dpi == 0 ? 96u : dpi) / 96.0;
    auto scaled = [scale](int32_t v) { return static_cast<int32_t>(v * scale); };
    return {{scaled(origin.x), scaled(origin.y)}, {scaled(size.width), scaled(size.height)}};
}

ProjectSettings makeProjectSettings(const std::string& dataFolder, std::vector<std::string> args) {
    ProjectSettings s;
    s.assetsPath = dataFolder + "/quillo_assets";
    s.icuDataPath = dataFolder + "/icudtl.dat";
    s.clientLibraryPath = dataFolder + "/app.so";
    s.entrypointArguments = std::move(args);
    return s;
}

CProjectSettings::CProjectSettings(const ProjectSettings& settings) {
    m_argv.reserve(settings.entrypointArguments.size());
    for (const auto& arg : settings.entrypointArguments) m_argv.push_back(arg.c_str());
    m_c.assetsPath = settings.assetsPath.c_str();
    m_c.icuDataPath = settings.icuDataPath.c_str();
    m_c.clientLibraryPath = settings.clientLibraryPath.c_str();
    // Taken once the array is complete; appending to m_argv afterwards could move its storage and
    // leave this pointer dangling.
    m_c.entrypointArgv = m_argv.data();
    m_c.entrypointArgc = static_cast<int32_t>(m_argv.size());
}

int runStartup(StartupHost& host) {
    if (!host.createWindow(kWindowTitle, kWindowOrigin, kWindowSize)) return 1;
    host.setQuitWhenClosed(true);
    return host.runMessageLoop();
}

}  // namespace quillo::runner
