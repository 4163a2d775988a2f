#pragma once
// Start-up of the Linux runner, kept out of main() so tests can drive it.

#include <QString>

#include <string>
#include <vector>

#include "runner_setup.h"

class HostWindow;

class LinuxStartupHost : public quillo::runner::StartupHost {
public:
    explicit LinuxStartupHost(HostWindow& window) : m_window(window) {}
    bool createWindow(const std::string& title, quillo::runner::Point origin,
                      quillo::runner::Size size) override;
    void setQuitWhenClosed(bool quit) override;
    int runMessageLoop() override;

private:
    HostWindow& m_window;
};

// Loads the client library from `appDir`, opens the window and runs until it
// is closed. Needs a QGuiApplication. Exit code 1 when the library, the
// window or the engine cannot be brought up.
int runLinuxRunner(const QString& appDir, std::vector<std::string> arguments);
