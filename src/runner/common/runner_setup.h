#pragma once
// What the runner decides before any window exists: the engine's project
// settings, the first window's place and size, and the start-up sequence.

#include <cstdint>
#include <string>
#include <vector>

#include "engine_api.h"

namespace quillo::runner {

inline constexpr char kDataFolder[] = "data";
inline constexpr char kWindowTitle[] = "Quillo";

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Point&) const = default;
};
struct Size {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const Size&) const = default;
};

// Logical units (96 DPI); the host scales them for the monitor.
inline constexpr Point kWindowOrigin{10, 10};
inline constexpr Size kWindowSize{1280, 720};

struct WindowRect {
    Point origin;
    Size size;
    bool operator==(const WindowRect&) const = default;
};

// Scales a logical rectangle to device pixels for a monitor's DPI; each
// product is truncated toward zero, as window creation expects integers.
WindowRect scaleForDpi(Point origin, Size size, uint32_t dpi);

struct ProjectSettings {
    std::string assetsPath;
    std::string icuDataPath;
    std::string clientLibraryPath;
    std::vector<std::string> entrypointArguments;
};

// Paths relative to the executable's folder, e.g. "data/app.so".
ProjectSettings makeProjectSettings(const std::string& dataFolder, std::vector<std::string> args);

// A C view of the settings for the engine interface; valid while `settings`
// and this object live.
class CProjectSettings {
public:
    explicit CProjectSettings(const ProjectSettings& settings);
    const QuilloProjectSettings* get() const { return &m_c; }

private:
    std::vector<const char*> m_argv;
    QuilloProjectSettings m_c{};
};

// The part of a host that start-up drives.
class StartupHost {
public:
    virtual ~StartupHost() = default;
    virtual bool createWindow(const std::string& title, Point origin, Size size) = 0;
    virtual void setQuitWhenClosed(bool quit) = 0;
    // Returns the loop's exit code.
    virtual int runMessageLoop() = 0;
};

// Creates the window and runs the loop. Exit code 1 when the window or the
// engine could not be created, else the loop's (0 after the window closed).
int runStartup(StartupHost& host);

}  // namespace quillo::runner
